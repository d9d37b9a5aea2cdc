// A small station made in code for the simulation tests: an entrance line, the single-track line 21,
// three platforms, a station track, an external-turnaround platform and an exit line, with their nodes, base paths and
// a lock, the built-in train types, two vehicles and a helper for timetable trains. It fills gD and
// the train table the way the loaders do, so a test builds its world in a few lines:
//
//     world::buildStation();
//     int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 372});
//     world::standAt(t, world::kPlatform1);
//
// Layout (every train of the timetable runs in direction +1, south to north):
//
//   line 23  nodes 0..49      appears on node 30, home signal on node 40 (the entrance)
//   line 21  nodes 600..649   appears on node 630, home signal on node 640 (single track, to platform 3)
//   platform 1  block 100..159   platform 2  block 200..259   platform 3  block 300..359
//   track 12    block 400..459 (two trains one behind the other, 9 cars in all)
//   line 22  nodes 1100..1159  start of the route out 1110, exit stop node 1150
//
// A block B has its south throat B..B+9, the track body B+10..B+49 (baSjo B+10, baNjo B+49) and its
// north throat B+50..B+59. Paths join the blocks in travel order: 23 -> p runs 0..49 then B..B+59
// (21 -> 3 runs 600..649 then 300..359);
// p -> 22 runs B+10..B+59 then 1100..1159; p -> 12 runs B+10..B+59 then 400..459; 12 -> p runs
// 459..400 then B+59..B (direction -1, back into the platform from its north end); 12 -> 22 runs
// 410..459 then 1100..1159. One lock pair: node 105 (platform 1's throat) locks node 205.
#pragma once

#include <cstdint>

namespace world {

constexpr int16_t kLineIn = 23;
constexpr int16_t kSingleTrack = 21;
constexpr int16_t kLineOut = 22;
constexpr int16_t kPlatform1 = 1;   // platform of 6 cars, usable length 8, group 1
constexpr int16_t kPlatform2 = 2;   // platform of 4 cars, usable length 6, group 1
constexpr int16_t kPlatform3 = 3;   // platform of 10 cars, usable length 12, group 2
constexpr int16_t kTrack12 = 12;    // station track without a platform, usable length 9
constexpr int16_t kTurnaround = 16; // external-turnaround platform: 30 minutes, out over 22, back over 23

constexpr int16_t kLineInAppear = 30;
constexpr int16_t kLineInHome = 40;
constexpr int16_t kSingleTrackAppear = 630;
constexpr int16_t kSingleTrackHome = 640;
constexpr int16_t kLineOutHome = 1110;
constexpr int16_t kLineOutExit = 1150;
constexpr int16_t kLockA = 105;
constexpr int16_t kLockB = 205;

constexpr uint8_t kVehicleEmu = 1;  // sound numbers 18 and 27
constexpr uint8_t kVehicleDmu = 2;  // sound numbers 14 and 14

// Station names 0..4 and train names 0..2 of the world.
inline constexpr const char* kStationNames[5] = {"霧岬", "港町", "北浜", "南浜", "霧岬車庫"};
inline constexpr const char* kTrainNames[3] = {"ホームライナー", "エアポート", "みさき"};

// The first node of a location's block (100, 200, 300, 400), -1 for a location without one.
int16_t blockOf(int16_t location);
// The stop node of a train of the given cars and direction at a platform or track, as the world
// holds it in stopNodeN / stopNodeS (entry 0 for 13 or more cars).
int16_t stopNodeFor(int16_t location, int cars, int direction);

// Resets gD, gC's game options, the train table, the display tables, the run-number and pair tables,
// creates the named locks, and builds the station. Clock 06:00 tick 0, run mode 0, log level 0.
void buildStation();
// The station of the step scenarios: the test station, whose platforms and station tracks then have no
// home signal of their own (rosenHome -1, so a shunting move from them runs through to its stop), line
// 22 takes trains in direction +1 only (a train facing the other way turns round as its route is set),
// and a way back out from platform 2 over line 23 for trains that turn round there: path 2 -> 23 runs
// 259..200 then 49..0, with line 23's exit stop node on node 10.
void buildScenarioStation();
// Where a player clicks on the scenario station's screen: the departure boards of platforms 1 to 3
// and the location panel of line 23, and the instruction box's place.
constexpr int kBoardX[4] = {0, 100, 400, 700};
constexpr int kBoardY = 100;
constexpr int kLineInX = 600, kLineInY = 560;
void layOutScenarioScreen();
constexpr int16_t kLineInExit = 10;

// Appends a base path from the node runs given as {first, last} pairs (a run may count down). Its
// index, -1 when the path table is full.
int addPath(int16_t from, int16_t to, const int16_t (*runs)[2], int runCount);
// The index of the n-th path from one location to another, -1 none.
int pathIndex(int16_t from, int16_t to, int n = 0);
// Writes a placeholder file for every sound number 01..32 into the current folder (a test's own) and
// loads it into soundHandle (headless: nothing is decoded).
void loadTestSounds();
// Empties the node-state map (timed holds stay) as a step does before it paints.
void clearNodeMap();

// A train of the timetable as the train database gives it; identities inbound and outbound alike.
struct TrainSpec {
    int16_t number = 100;
    const char* mark = "普";           // type mark
    int16_t type = 0;                  // index into shubetsuTable
    int16_t entrance = kLineIn;
    int16_t planned = kPlatform1;      // planned platform
    int16_t exitLine = kLineOut;
    int16_t arrive = 370;              // scheduled arrival minute (06:10)
    int16_t depart = 372;              // scheduled departure minute, 0 none
    int16_t cars = 4;
    uint8_t vehicle = kVehicleEmu;
    const char* name = "";
    const char* destination = "港町";  // destination text
    const char* origin = "南浜";       // where it comes from (the ticker's "%sからの")
    int16_t runNo0 = 0;
    int16_t runNo1 = 0;
    int16_t arrivalWork = 0;
    int32_t category = 1;
};
// Appends the train at trainCount (state 0, not yet appeared). Its index, -1 when the table is full.
int addTrain(const TrainSpec& spec);

// A busy stretch of the day in the scenario station: `trains` timetable trains from line 23, one every
// `spacing` minutes (three unless said) from 06:10, to platforms 1, 2 and 3 in turn, each standing four minutes and leaving
// over line 22. Every fourth train goes on to station track 12 after its arrival and comes back to its
// platform (turning round at the track and again at the platform) before it leaves six minutes later;
// every sixth train, a six-car train at platform 3, leaves its rear two cars behind as a train of its
// own. Every twelfth train takes the run number of the one before it. The index of the first train, -1 when the table is full.
int addBusyDay(int trains, int spacing = 3);

// Puts a train at a platform or track as if it had arrived: its route runs along the block in its
// direction, its head on the stop node for its length (on track 12 the first train at the far end),
// and it is entered there as standing (mode 2 in state 6). 0, or -1 for a location without a block.
int standAt(int16_t train, int16_t location, int16_t state = 11);
// Puts a train at the home signal of line 23 (state 7) with the entrance route that the placement
// gives it, entered there as standing.
int waitAtHomeSignal(int16_t train);

// What saving and loading a game need beyond the records, as a start-up leaves them: the SaveData
// folder, an initial-settings file written and read (a load restores its second block from the one
// that file kept) and the save files' links to the run numbers and the pair table. 0, or -1 when the
// file was not written or not read back.
int prepareSaves();

}  // namespace world
