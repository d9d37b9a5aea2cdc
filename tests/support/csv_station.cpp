// The test station as CSV source files.
#include "tests/support/csv_station.h"

#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "state/game_data.h"
#include "state/train_record.h"
#include "tests/support/world_builder.h"

namespace world {

namespace {

struct CsvFile {
    FILE* f;
    // Opens user/<year>User<name>.csv for writing, truncating any earlier file; the destructor
    // closes it, so each writer's file is complete when its scope ends.
    CsvFile(int year, const char* name) {
        char path[96];
        std::snprintf(path, sizeof path, "user/%dUser%s.csv", year, name);
        f = std::fopen(path, "w");
    }
    ~CsvFile() {
        if (f) std::fclose(f);
    }
};

void writeLines(int year) {
    CsvFile out(year, "RosenDB");
    std::fprintf(out.f, "name,loc,dir,start,home,check,exit,length,next...\n");
    for (int l = 0; l < kLocations; ++l) {
        std::fprintf(out.f, "L%d,%d,%d,%d,%d,%d,%d,%d", l, l, gD.rosenDir[l], gD.rosenStart[l], gD.rosenHome[l],
                     gD.rosenDirCheck[l], gD.rosenExit[l], gD.rosenLength[l]);
        // The 14 successor entries follow, then a closing x column.
        for (int k = 0; k < 14; ++k) std::fprintf(out.f, ",%d", gD.rosenNext[l][k]);
        std::fprintf(out.f, ",x\n");
    }
}

void writePlatforms(int year) {
    CsvFile out(year, "BansenDB");
    std::fprintf(out.f, "loc,kind,key,south...\n,,,north...\n");
    for (int l = 0; l < kLocations; ++l) {
        std::fprintf(out.f, "%d,%d,%d,%d", l, gD.bansenKind[l], gD.bansenKey[l], gD.stopNodeS[l][0]);
        // After entry 0 the stop nodes are written from 12 down to 1, on both the south and the
        // north side.
        for (int k = 1; k <= 12; ++k) std::fprintf(out.f, ",%d", gD.stopNodeS[l][13 - k]);
        std::fprintf(out.f, ",%d", gD.stopNodeN[l][0]);
        for (int k = 1; k <= 12; ++k) std::fprintf(out.f, ",%d", gD.stopNodeN[l][13 - k]);
        std::fprintf(out.f, ",%d,%d,x\n", gD.baNjo[l], gD.baSjo[l]);
    }
}

void writePaths(int year) {
    CsvFile out(year, "PathBase");
    std::fprintf(out.f, "from,to,no,kind,nodes...\n");
    for (int p = 0; p < gD.pathCount; ++p) {
        // Every entry is written, -1 included, so the list needs no closing zeros.
        std::fprintf(out.f, "%d,%d,%d,-,", gD.pathFrom[p], gD.pathTo[p], gD.pathNo[p]);
        for (int k = 0; k < kPathNodes; ++k) std::fprintf(out.f, "%d,", gD.pathNode[p][k]);
        // Each path takes a second row with its angle corrections under the same node columns.
        std::fprintf(out.f, "\n,,,角度補正,");
        for (int k = 0; k < kPathNodes; ++k) std::fprintf(out.f, "%d,", gD.pathAngle[p][k]);
        std::fprintf(out.f, "\n");
    }
}

void writeNodes(int year) {
    {
        CsvFile out(year, "ZahyouBase");
        std::fprintf(out.f, "node,x,y,angle,note\n");
        for (int n = 0; n < gD.nodeCount; ++n)
            std::fprintf(out.f, "%d,%d,%d,%d,x\n", n, gD.nodeX[n], gD.nodeY[n] - 46, gD.nodeAngle[n]);
    }
    {
        CsvFile out(year, "LockDB");
        std::fprintf(out.f, "a,b,note\n");
        for (int k = 0; k < gD.lockCount; ++k) std::fprintf(out.f, "%d,%d,x\n", gD.lockA[k], gD.lockB[k]);
    }
    {
        CsvFile out(year, "MSG3");
        // Message 34 carries the ticker position from the header words.
        std::fprintf(out.f, "id,values...\n34,%d,%d,0,0,0,0,x\n", gD.hdr[kHdrTickerX], gD.hdr[kHdrTickerY]);
    }
    {
        CsvFile out(year, "MSG5");
        std::fprintf(out.f, "id,values...\n");
    }
}

void writeVehicles(int year, const char* runPrefix) {
    CsvFile out(year, "SharyoDB");
    std::fprintf(out.f, "EMU,%d,%d,0,0\nDMU,%d,%d,0,0\nEND,0,0,0,0\n", gD.sharyoClass[kVehicleEmu][0],
                 gD.sharyoClass[kVehicleEmu][1], gD.sharyoClass[kVehicleDmu][0], gD.sharyoClass[kVehicleDmu][1]);
    char path[96];
    std::snprintf(path, sizeof path, "user/%sPngDataT.png", runPrefix);
    // An empty image file is created under the run prefix, truncating any that exists.
    if (FILE* f = std::fopen(path, "wb")) std::fclose(f);
}

std::string clock(int minute) {
    char text[16];
    // Minutes to H:MM: 370 gives 6:10, and 1500 gives 25:00.
    std::snprintf(text, sizeof text, "%d:%02d", minute / 60, minute % 60);
    return text;
}

// The all-day trains: one every 20 minutes from 4:00, the busy hour 6:00 to 7:40 left to the others.
constexpr int kFirstDayTrain = 240, kMorningFirst = 360, kMorningLast = 460;
int dayTrainArrival(int k) {
    int minute = kFirstDayTrain + 20 * k;
    // Trains come 20 minutes apart; from 6:00 on they are pushed 100 minutes later, past the busy
    // hour: k = 5 arrives at 5:40, k = 6 at 7:40.
    return minute < kMorningFirst ? minute : minute + (kMorningLast - kMorningFirst);
}

// The timetable: addBusyDay's pattern as train rows, with a successor row for the splitting trains,
// then plain trains through the day. Every train is a regular one ("A", category 0), which runs at
// every level of extra trains, the tool's fewest included.
void writeTrains(int year) {
    CsvFile out(year, "TrainDB");
    std::fprintf(out.f, "kind,arrive,depart,platform,entrance,exit,origin,...\n(second header line)\n");
    std::fprintf(out.f, "#,a comment row\n");
    const int platforms[3] = {kPlatform1, kPlatform2, kPlatform3};
    for (int n = 0; n < kCsvStationMorningTrains; ++n) {
        // Morning train n arrives 3n minutes after 6:10 with the platforms taking turns; n % 4 ==
        // 3 shunts and stays 10 minutes, n % 6 == 2 splits and runs 6 cars, so n = 2 arrives 6:16,
        // leaves 6:20, and its successor 1005 leaves 6:23.
        int arrive = 370 + 3 * n, platform = platforms[n % 3];
        int shunts = n % 4 == 3, splits = n % 6 == 2;
        int depart = arrive + (shunts ? 10 : 4), cars = splits ? 6 : 4;
        const char* vehicle = n % 2 == 0 ? "EMU" : "DMU";
        std::ostringstream row;
        row << "A," << clock(arrive) << "," << clock(depart) << "," << platform << "," << kLineIn << "," << kLineOut
            << ",南浜,普," << 1000 + 2 * n << ",-,港町,-,普,,-,港町,-," << cars << ",0";
        for (int c = 0; c < 14; ++c) row << "," << (c < cars ? vehicle : "");
        row << "," << (splits ? 22 : 0);
        // A shunting train moves to kTrack12 two minutes after arriving and returns to its
        // platform at minute 7.
        if (shunts)
            row << "," << kTrack12 << "," << clock(arrive + 2) << ",10000," << platform << "," << clock(arrive + 7)
                << ",10000,";
        else
            row << ",,,,,,";
        std::fprintf(out.f, "%s\n", row.str().c_str());
        if (splits)
            std::fprintf(out.f, "1,,,,,,,,,,,,普,%d,-,北浜,-,,,,,,,,,,,,,,,,,,%d,%s,0,\n", 1000 + 2 * n + 1, kLineOut,
                         clock(depart + 3).c_str());
    }
    // The remaining day trains are numbered from 2000 in steps of 2, four EMU cars each, with a
    // 4-minute stop.
    for (int k = 0; k < kCsvStationTrains - kCsvStationMorningTrains; ++k) {
        int arrive = dayTrainArrival(k);
        std::fprintf(out.f, "A,%s,%s,%d,%d,%d,南浜,普,%d,-,港町,-,普,,-,港町,-,4,0,EMU,EMU,EMU,EMU,,,,,,,,,,,0,,,,,,,\n",
                     clock(arrive).c_str(), clock(arrive + 4).c_str(), platforms[k % 3], kLineIn, kLineOut, 2000 + 2 * k);
    }
}

}  // namespace

void writeCsvStation(int year, const char* runPrefix) {
    // The station is built into gD first, since the writers read it; mkdir's result is ignored, so
    // an existing user folder is reused.
    buildScenarioStation();
    mkdir("user", 0755);
    writeLines(year);
    writePlatforms(year);
    writePaths(year);
    writeNodes(year);
    writeVehicles(year, runPrefix);
    writeTrains(year);
}

}  // namespace world
