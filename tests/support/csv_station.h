// The test station (world_builder.h) written as the data-generation tool's user CSV files, with a
// timetable of plain, shunting and splitting trains, so the tool's readers and its automatic run
// can be tried on a station the simulation tests know.
#pragma once

namespace world {

constexpr int kCsvStationTrains = 12;

// Builds the test station and writes "user\\<year>User*.csv" (and the user's own vehicle set
// "user\\<runPrefix>PngDataT.png", so no shipped vehicle list is needed) into the current folder.
// The trains of the timetable follow addBusyDay's pattern. gD and the train table are left as the
// station built them, without the trains.
void writeCsvStation(int year, const char* runPrefix);

}  // namespace world
