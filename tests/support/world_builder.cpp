// The test station: world data, paths, locks, types, vehicles and timetable trains in gD.
#include "tests/support/world_builder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kit/sound.h"
#include "kit/win32.h"
#include "tables/display_tables.h"
#include "tests/support/init_file_writer.h"
#include "tables/sound_play.h"
#include "sim/locks.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/record_text.h"
#include "state/save_files.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace world {

namespace {

// The table is zeroed first so entries setBuiltInTrainTypes leaves alone read as 0.
void setTypes() {
    std::memset(gD.shubetsuTable, 0, sizeof gD.shubetsuTable);
    setBuiltInTrainTypes();
    for (int i = 12; i < 16; ++i) gD.shubetsuTable[i].typeAttrA = -2;  // unused slots
}

// Platform or track data of one location with a node block.
void setBlockLocation(int16_t loc, int16_t platformCars, int16_t usable, int16_t group) {
    // Each location owns a 60-node block from b to b + 59; platform 1 (b 100) gets 110 and 149 as
    // its two ends, 147 as exit. Entry 0 of the stop nodes asks for 13 cars, the over-12 case of
    // stopNodeFor.
    int16_t b = blockOf(loc);
    gD.bansenKind[loc] = platformCars;
    gD.rosenLength[loc] = usable;
    gD.baSjo[loc] = (int16_t)(b + 10);
    gD.baNjo[loc] = (int16_t)(b + 49);
    gD.rosenDir[loc] = 1;
    gD.rosenStart[loc] = group;
    gD.rosenHome[loc] = (int16_t)(b + 49);
    gD.rosenDirCheck[loc] = 0;
    gD.rosenExit[loc] = (int16_t)(b + 47);
    for (int k = 0; k <= 12; ++k) {
        gD.stopNodeN[loc][k] = stopNodeFor(loc, k == 0 ? 13 : k, 1);
        gD.stopNodeS[loc][k] = stopNodeFor(loc, k == 0 ? 13 : k, -1);
    }
}

// Successors fill from entry 0 in list order; later entries keep the -1 set by buildStation.
void setNext(int16_t loc, std::initializer_list<int16_t> next) {
    int k = 0;
    for (int16_t n : next) gD.rosenNext[loc][k++] = n;
}

// The first two numbers of each inner list are a run's first and last node; at most 8 runs fit.
void addRuns(int16_t from, int16_t to, std::initializer_list<std::initializer_list<int16_t>> runs) {
    int16_t pairs[8][2];
    int n = 0;
    for (auto& r : runs) {
        pairs[n][0] = *r.begin();
        pairs[n][1] = *(r.begin() + 1);
        ++n;
    }
    addPath(from, to, pairs, n);
}

}  // namespace

// Block bases: platform 1 at 100, platform 2 at 200, platform 3 at 300, track 12 at 400; any other
// location has no block.
int16_t blockOf(int16_t location) {
    switch (location) {
        case kPlatform1: return 100;
        case kPlatform2: return 200;
        case kPlatform3: return 300;
        case kTrack12: return 400;
        default: return -1;
    }
}

// Over 12 cars counts as 0, the far-end case. On track 12 going 1, 0 gives 447 and 4 cars 418;
// going -1, 0 gives 412 and 4 cars 441. Elsewhere only the direction matters: b + 47 or b + 12.
int16_t stopNodeFor(int16_t location, int cars, int direction) {
    int16_t b = blockOf(location);
    if (b < 0) return -1;
    int k = cars > 12 ? 0 : cars;
    if (location == kTrack12) {
        // The first train runs to the far end; a second one stops behind it, its tail at the near end.
        if (direction == 1) return (int16_t)(k == 0 ? b + 47 : b + 10 + 2 * k);
        return (int16_t)(k == 0 ? b + 12 : b + 49 - 2 * k);
    }
    return (int16_t)(direction == 1 ? b + 47 : b + 12);
}

void buildStation() {
    // gD and the train table start empty, and the whole table may be used.
    std::memset(&gD, 0, sizeof gD);
    clearTrainTable();
    gD.trainCount = 0;
    trainLimit = kTrainTableSize;
    lastPlatform = 11;
    userDataBuild = 0;

    // Game options.
    setOptionDefaults();
    gC.runFlg = 0;
    gC.rinjiOpt = 0;
    gC.seVolume = 10;
    gC.bgmVolume = 9;
    gC.seMute = 0;
    gC.extraSeOff = 0;
    gC.logLevel = 0;

    // The three named locks are made here, before any path or train is set up.
    createNamedLock(kNodeMapLock);
    createNamedLock(kOccupancyLock);
    createNamedLock(kTrainTableLock);

    // Every location starts without a place on the track.
    for (int l = 0; l < kLocations; ++l) {
        gD.bansenKey[l] = -1;
        for (int k = 0; k < 13; ++k) gD.stopNodeS[l][k] = gD.stopNodeN[l][k] = -1;
        for (int k = 0; k < 14; ++k) gD.rosenNext[l][k] = -1;
        gD.baSjo[l] = gD.baNjo[l] = -1;
        gD.rosenStart[l] = gD.rosenHome[l] = gD.rosenExit[l] = -1;
        ZaisenEntry& z = gD.zaisenTable[l];
        z.count = 0;
        z.aux = 0;
        for (ZaisenSlot& s : z.slot) s = {-1, 0};
    }

    // Platform cars, usable length and group per location; track 12 has no platform (0 cars).
    setBlockLocation(kPlatform1, 6, 8, 1);
    setBlockLocation(kPlatform2, 4, 6, 1);
    setBlockLocation(kPlatform3, 10, 12, 2);
    setBlockLocation(kTrack12, 0, 9, 3);

    gD.rosenDir[kLineIn] = 1;
    gD.rosenStart[kLineIn] = kLineInAppear;
    gD.rosenHome[kLineIn] = kLineInHome;
    gD.rosenLength[kLineIn] = 16;
    gD.rosenDir[kSingleTrack] = 1;
    gD.rosenStart[kSingleTrack] = kSingleTrackAppear;
    gD.rosenHome[kSingleTrack] = kSingleTrackHome;
    gD.rosenLength[kSingleTrack] = 16;
    gD.rosenDir[kLineOut] = -1;
    gD.rosenStart[kLineOut] = 1159;
    gD.rosenHome[kLineOut] = kLineOutHome;
    gD.rosenExit[kLineOut] = kLineOutExit;
    gD.rosenLength[kLineOut] = 16;

    // External turnaround: its line data name locations, and its home entry a station name.
    gD.bansenKind[kTurnaround] = -30;
    gD.rosenLength[kTurnaround] = 16;
    gD.rosenExit[kTurnaround] = kLineOut;
    gD.rosenStart[kTurnaround] = kLineIn;  // the returning train comes in over the entrance
    gD.rosenHome[kTurnaround] = 2;  // "北浜"
    gD.rosenDirCheck[kTurnaround] = 1;

    // Successors: the entrance leads to the three platforms, the single track only to platform 3,
    // and track 12 back to each platform or out.
    setNext(kLineIn, {kPlatform1, kPlatform2, kPlatform3});
    setNext(kSingleTrack, {kPlatform3});
    setNext(kPlatform1, {kLineOut, kTrack12});
    setNext(kPlatform2, {kLineOut, kTrack12});
    setNext(kPlatform3, {kLineOut, kTrack12});
    setNext(kTrack12, {kPlatform1, kPlatform2, kPlatform3, kLineOut});

    // Entrance to platform: nodes 0..49, then the platform's block b..b+59, 110 nodes in all
    // unless cut at kPathNodes.
    for (int16_t p : {kPlatform1, kPlatform2, kPlatform3}) {
        int16_t b = blockOf(p);
        addRuns(kLineIn, p, {{0, 49}, {b, (int16_t)(b + 59)}});
    }
    for (int16_t p : {kPlatform1, kPlatform2, kPlatform3}) {
        int16_t b = blockOf(p);
        // Platform out: from b + 10 up to b + 59, then the exit line's nodes 1100..1159.
        addRuns(p, kLineOut, {{(int16_t)(b + 10), (int16_t)(b + 59)}, {1100, 1159}});
    }
    for (int16_t p : {kPlatform1, kPlatform2, kPlatform3}) {
        int16_t b = blockOf(p);
        addRuns(p, kTrack12, {{(int16_t)(b + 10), (int16_t)(b + 59)}, {400, 459}});
    }
    for (int16_t p : {kPlatform1, kPlatform2, kPlatform3}) {
        int16_t b = blockOf(p);
        // Back from track 12 the runs descend: 459 down to 400, then b + 59 down to b.
        addRuns(kTrack12, p, {{459, 400}, {(int16_t)(b + 59), b}});
    }
    addRuns(kTrack12, kLineOut, {{410, 459}, {1100, 1159}});
    addRuns(kSingleTrack, kPlatform3, {{600, 649}, {300, 359}});

    gD.lockA[0] = kLockA;
    gD.lockB[0] = kLockB;
    gD.lockCount = 1;

    // 1160 nodes reach 1159, the highest node the paths use. Nodes sit on a grid of 100 per row:
    // node 418 is at x 388, y 340.
    gD.nodeCount = 1160;
    for (int n = 0; n < kNodes; ++n) {
        gD.nodeX[n] = (int16_t)(100 + n % 100 * 16);
        gD.nodeY[n] = (int16_t)(100 + n / 100 * 60);
        gD.nodeTrain[n] = -1;
    }

    for (int i = 0; i < 5; ++i) setText(gD.stationName[i], kStationNames[i]);
    gD.stationNameCount = 5;
    for (int i = 0; i < 3; ++i) setText(gD.trainName[i], kTrainNames[i]);
    gD.trainNameCount = 3;
    setTypes();
    gD.sharyoClass[kVehicleEmu][0] = 18;
    gD.sharyoClass[kVehicleEmu][1] = 27;
    gD.sharyoClass[kVehicleDmu][0] = 14;
    gD.sharyoClass[kVehicleDmu][1] = 14;

    gD.singleTrack[0] = -4;
    gD.clockMinute = 360;
    gD.clockTick = 0;
    gD.hdr[kHdrTickerX] = 1224;
    gD.hdr[kHdrTickerY] = 15;

    // The display tables and run numbers are cleared, and the pair table is rebuilt last, after
    // the rest of gD is filled.
    resetDisplayTables();
    lastEventMinute = 0;
    extraTicksPerMinute = 3;
    closedPlatformCount = 0;
    for (int32_t& w : lineWaitStart) w = 0;
    clearRunNumberTable();
    rebuildPairTable();
}

// The base station with no home nodes on the platforms and track 12, and one more route: platform
// 2 back out over the entrance, nodes 259 down to 200, then 49 down to 0.
void buildScenarioStation() {
    buildStation();
    for (int16_t l : {kPlatform1, kPlatform2, kPlatform3, kTrack12}) gD.rosenHome[l] = -1;
    gD.rosenExit[kLineIn] = kLineInExit;
    gD.rosenDirCheck[kLineOut] = 1;
    gD.rosenNext[kPlatform2][2] = kLineIn;
    addRuns(kPlatform2, kLineIn, {{259, 200}, {49, 0}});
}

// Train n arrives at 370 + spacing·n at platforms 1, 2, 3 in turn; every n with n % 4 == 3 shunts
// to track 12, every n with n % 6 == 2 has 6 cars and a successor. With spacing 5, n = 3 arrives
// at 385 at platform 1, is on track 12 at 387, back at 392, departs 395.
int addBusyDay(int trains, int spacing) {
    int first = -1;
    const int16_t platforms[3] = {kPlatform1, kPlatform2, kPlatform3};
    for (int n = 0; n < trains; ++n) {
        int16_t arrive = (int16_t)(370 + spacing * n);
        int16_t platform = platforms[n % 3];
        int shunts = n % 4 == 3;
        int splits = n % 6 == 2;
        TrainSpec spec;
        spec.number = (int16_t)(1000 + 2 * n);
        spec.planned = platform;
        spec.arrive = arrive;
        spec.depart = (int16_t)(arrive + (shunts ? 10 : 4));
        spec.cars = (int16_t)(splits ? 6 : 4);
        spec.vehicle = n % 2 == 0 ? kVehicleEmu : kVehicleDmu;
        spec.runNo0 = (int16_t)(1 + n % 12);
        spec.arrivalWork = (int16_t)(splits ? 22 : 0);
        int t = addTrain(spec);
        // A full table stops the day early; the first index is still returned, -1 when no train
        // fit.
        if (t < 0) return first;
        if (first < 0) first = t;
        TrainRecord& r = trainTable[t];
        if (shunts) {
            r.via[0] = kTrack12;
            r.viaTime[0] = (int16_t)(arrive + 2);
            r.viaExtra[0] = 10000;
            r.via[1] = platform;
            r.viaTime[1] = (int16_t)(arrive + 7);
            r.viaExtra[1] = 10000;
        }
        if (splits) {
            // The successor takes the next number, one above the train's own even number.
            r.succNumber = (int16_t)(spec.number + 1);
            setText(r.succTypeName, "普");
            setText(r.succDestination, "北浜");
            r.bVia[0] = kLineOut;
            r.bViaTime[0] = (int16_t)(spec.depart + 3);
        }
    }
    return first;
}

int addPath(int16_t from, int16_t to, const int16_t (*runs)[2], int runCount) {
    int p = gD.pathCount;
    // A path is refused once pathCount reaches kPaths - 1, or when it is negative.
    if (p < 0 || p >= kPaths - 1) return -1;
    gD.pathFrom[p] = from;
    gD.pathTo[p] = to;
    gD.pathNo[p] = (int16_t)p;
    int k = 0;
    for (int r = 0; r < runCount; ++r) {
        int step = runs[r][1] >= runs[r][0] ? 1 : -1;
        // Each run walks from its first to its last node inclusive, up or down by 1; nodes past
        // kPathNodes are dropped but the walk still ends. The angle cycles 0..3 by position.
        for (int n = runs[r][0];; n += step) {
            if (k < kPathNodes) {
                gD.pathNode[p][k] = (int16_t)n;
                gD.pathAngle[p][k] = (int16_t)(k % 4);
                ++k;
            }
            if (n == runs[r][1]) break;
        }
    }
    for (; k < kPathNodes; ++k) {
        gD.pathNode[p][k] = -1;
        gD.pathAngle[p][k] = 0;
    }
    gD.pathCount = (int16_t)(p + 1);
    return p;
}

int pathIndex(int16_t from, int16_t to, int n) {
    for (int p = 0; p < gD.pathCount; ++p) {
        // The n-th match counting from 0; n is only decremented on a matching pair, so n = 1 skips
        // the first path between the two places.
        if (gD.pathFrom[p] == from && gD.pathTo[p] == to && n-- == 0) return p;
    }
    return -1;
}

void loadTestSounds() {
    InitSoundMem();
    clearSoundPlays();
    for (int i = 0; i < kSoundSlots; ++i) soundHandle[i] = 0;
    // The files must exist; headless their bytes are not decoded.
    mkdir("Vd2023a", 0755);
    for (int nn = 1; nn <= 32; ++nn) {
        char path[64];
        std::snprintf(path, sizeof path, "Vd2023a/Vd2023tr%02d.ogg", nn);
        if (FILE* f = std::fopen(path, "wb")) {
            std::fputs("OggS", f);
            std::fclose(f);
        }
        std::snprintf(path, sizeof path, "Vd2023a\\Vd2023tr%02d.ogg", nn);
        soundHandle[nn + 9] = LoadSoundMem(path, 3);
    }
}

void clearNodeMap() {
    for (int n = 0; n < kNodes; ++n) {
        // Node states above 10000 are kept; all others drop to 0.
        if (gD.nodeState[n] <= 10000) gD.nodeState[n] = 0;
        gD.nodeDrawAngle[n] = 0;
        gD.nodeTrain[n] = -1;
    }
}

int addTrain(const TrainSpec& s) {
    int i = gD.trainCount;
    // Trains append at trainCount; a full table gives -1 and leaves the count unchanged.
    if (i < 0 || i >= kMaxTrainCount) return -1;
    TrainRecord& t = trainTable[i];
    t.state = 0;
    t.trainNo = s.number;
    // Direction comes from the entrance line, and the train activates four minutes before its
    // arrival.
    t.direction = gD.rosenDir[s.entrance];
    t.activateMinute = (int16_t)(s.arrive - 4);
    t.entrance = s.entrance;
    t.exitLine = s.exitLine;
    t.plannedPlatform = s.planned;
    t.inPlatform = s.planned;
    t.outPlatform = s.planned;
    t.schedArrival = s.arrive;
    t.schedDeparture = s.depart;
    setText(t.trainText, s.origin);
    t.inType = t.outType = s.type;
    t.inNumber = t.outNumber = s.number;
    setText(t.inTypeName, s.mark);
    setText(t.outTypeName, s.mark);
    setText(t.inName, s.name);
    setText(t.outName, s.name);
    setText(t.inDestination, s.destination);
    setText(t.outDestination, s.destination);
    t.runNo[0] = s.runNo0;
    t.runNo[1] = s.runNo1;
    // Cars are clamped to 0..16; the formation holds the vehicle in the first `cars` places and 0
    // after.
    int cars = s.cars < 0 ? 0 : s.cars > 16 ? 16 : s.cars;
    for (int k = 0; k < 16; ++k) t.formation[k] = k < cars ? s.vehicle : 0;
    t.cars = (int16_t)cars;
    t.trainLength = (int16_t)cars;
    t.arrivalWork = s.arrivalWork;
    t.category = s.category;
    gD.trainCount = (int16_t)(i + 1);
    return i;
}

int standAt(int16_t train, int16_t location, int16_t state) {
    int16_t b = blockOf(location);
    if (b < 0 || train < 0 || train >= kTrainTableSize) return -1;
    TrainRecord& t = trainTable[train];
    // The route is the location's block in travel order, the rest -1.
    int dir = t.direction == -1 ? -1 : 1;
    for (int k = 0; k < 128; ++k) {
        t.route[k] = k < 60 ? (int16_t)(dir == 1 ? b + k : b + 59 - k) : -1;
        t.routeAttr[k] = 0;
    }
    t.state = state;
    t.location = location;
    t.destination = location;
    // On tracks 12 and 13 the first train runs to the far end, a second one stops behind it.
    int first = (location == 12 || location == 13) && gD.zaisenTable[location].count == 0;
    t.headNode = stopNodeFor(location, first ? 13 : t.cars, dir);
    // routePos is the head node's place in the route; the tail sits 2·length − 2 places behind.
    // Platform 1, direction 1, 4 cars: head 147, position 47, tail route[41] = 141.
    t.routePos = (int16_t)(dir == 1 ? t.headNode - b : b + 59 - t.headNode);
    t.tailNode = t.route[t.routePos + 2 - 2 * t.trainLength];
    t.homeNode = gD.rosenHome[location];
    t.stopNode = t.headNode;
    t.pS = t.pE = 0;
    t.progress = 0;
    // An actual minute already set is kept; 0 takes the scheduled arrival.
    if (t.actualMinute == 0) t.actualMinute = t.schedArrival;
    // State 6 stands as coupling, any other state as standing.
    addZaisen(location, train, state == 6 ? kZaisenCoupling : kZaisenStanding);
    return 0;
}

int waitAtHomeSignal(int16_t train) {
    if (train < 0 || train >= kTrainTableSize) return -1;
    TrainRecord& t = trainTable[train];
    for (int k = 0; k < 128; ++k) {
        // The route is nodes 0 up to two past the entrance's home node, the train stopped at that
        // home node in state 7.
        t.route[k] = k <= kLineInHome + 2 ? (int16_t)k : -1;
        t.routeAttr[k] = 0;
    }
    t.state = 7;
    t.location = t.entrance;
    t.destination = t.plannedPlatform;
    t.direction = 1;
    t.routePos = kLineInHome;
    t.headNode = kLineInHome;
    t.tailNode = t.route[t.routePos + 2 - 2 * t.trainLength];
    t.homeNode = kLineInHome;
    t.stopNode = kLineInHome;
    addZaisen(t.entrance, train, kZaisenStanding);
    return 0;
}

int prepareSaves() {
    createFolder("SaveData");
    // The empty init file is written and loaded back; either failing gives -1 before the links are
    // set.
    if (writeEmptyInitFile() != 0 || loadInitFile() != 0) return -1;
    saveSimLinks = {runNumbersHeld, rebuildPairTable};
    return 0;
}

void layOutScenarioScreen() {
    // Boards 1 to 3 share a y and the same three remaining values, differing only in x.
    for (int b = 1; b <= 3; ++b) {
        int16_t* r = gD.boardLayout[b];
        r[0] = (int16_t)kBoardX[b], r[1] = kBoardY, r[2] = 200, r[3] = 60, r[4] = 10;
    }
    gD.locLayout[kLineIn][0] = kLineInX, gD.locLayout[kLineIn][1] = kLineInY;
    gD.locLayout[kLineIn][4] = 192, gD.locLayout[kLineIn][5] = 64;
    gD.hdr[kHdrInstrBoxX] = 749;
    gD.hdr[kHdrInstrBoxY] = 753;
}

}  // namespace world
