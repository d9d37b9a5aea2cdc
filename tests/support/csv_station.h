// The step scenarios' test station (world_builder.h, buildScenarioStation: its platforms and station
// tracks have no home signal of their own, so a shunting move runs through to its stop) written as
// the data-generation tool's user CSV files, with a timetable of plain, shunting and splitting trains,
// so the tool's readers and its automatic run can be tried on a station the simulation tests know.
#pragma once

namespace world {

// The first trains follow addBusyDay's pattern (6:10 to 6:43, three minutes apart); plain trains then
// run every 20 minutes from 4:00 to 21:00 outside the busy hour, so the tool's automatic run goes
// tick by tick through every minute that takes a start-time snapshot.
constexpr int kCsvStationMorningTrains = 12;
constexpr int kCsvStationTrains = kCsvStationMorningTrains + 47;

// Builds the test station and writes "user\\<year>User*.csv" (and the user's own vehicle set
// "user\\<runPrefix>PngDataT.png", so no shipped vehicle list is needed) into the current folder.
// gD and the train table are left as the station built them, without the trains.
void writeCsvStation(int year, const char* runPrefix);

}  // namespace world
