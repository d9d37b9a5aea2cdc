// One train of the timetable and of the running game, and the table that holds them. The record is
// stored byte for byte in the train blocks of the data files, so its layout is a file format.
#pragma once

#include <cstddef>
#include <cstdint>

struct TrainRecord {
    int16_t state;               // TrainState: -1 free, 0 not yet appeared, ... 21 finished
    int16_t location;            // LocationCode where the train is
    int16_t destination;         // where it goes; 255 program chooses, 256 player chooses, >10000 partner
    int16_t trainNo;             // number in play (a deadhead number is 10000 higher)
    int16_t headNode;
    int16_t tailNode;
    int16_t direction;           // +1 or -1
    int16_t pS;                  // start node of the current route
    int16_t pE;                  // end node of the current route
    int16_t progress;            // 1 past pS, 2 at pE, 100 announced
    int16_t activateMinute;      // scheduled arrival - 4; 7200 while held; 14400 an invalid record
    int16_t entrance;
    int16_t exitLine;
    int16_t via[24];             // -1 empty; [22] 51 when the train may be shunted; [23] linked train
    int16_t viaTime[24];
    int16_t viaExtra[24];        // [23] terminal or turnaround location
    int16_t trViaP;              // index of the current via entry
    int16_t plannedPlatform;     // >10000: the partner's number + 10000
    int16_t schedArrival;
    int16_t schedDeparture;      // 0 none
    int16_t actualMinute;
    int16_t routeMinute;
    int16_t entryDelay;
    int16_t fixedDestination;
    uint8_t reserved186[2];
    int16_t fixedFlag;
    char trainText[36];          // origin text ("%s からの")
    int16_t pairCountdown;
    uint8_t reserved228[2];
    int16_t runNoCountdown;
    int16_t homeGroup;
    // inbound identity
    int16_t inType;
    int16_t inGo;
    int16_t inNumber;
    char inSuffix[2];
    char inTypeName[8];
    char inName[36];
    int16_t runNo[2];
    int16_t pairIdIn;
    int16_t inPlatform;
    char inDestination[36];
    uint8_t reserved330[8];
    // outbound identity
    int16_t outType;
    int16_t outGo;
    int16_t outNumber;
    char outSuffix[2];
    char outTypeName[8];
    char outName[36];
    int16_t heldRunNo[2];
    int16_t pairIdOut;
    int16_t outPlatform;
    char outDestination[36];
    uint8_t reserved434[8];
    int16_t originNumber;        // train this one was split off or made from; -1 a timetable train
    int16_t trainLength;
    uint8_t formation[16];       // 0 no car, 255 unknown vehicle, 1..199 a vehicle
    int16_t frontCorrection;
    int16_t cars;
    int16_t route[128];          // -1 ends it
    int16_t routeAttr[128];
    int16_t routePos;
    int16_t homeNode;
    int16_t stopNode;
    int16_t arrivalWork;         // 999 none
    int16_t bVia[8];
    int16_t bViaTime[8];
    int16_t bViaExtra[8];
    // successor identity (taken by the train split off from this one)
    int16_t succGo;
    int16_t succNumber;          // 0: no successor identity
    char succSuffix[2];
    char succTypeName[8];
    char succName[36];
    uint8_t reserved1084[8];
    char succDestination[36];
    uint8_t reserved1128[8];
    int32_t category;            // row letter of the train database: 1 H, 2 S, 3 D, 5 G, 6 -, 7 =, 8 Q, 10 X, 11 Y
    int32_t waitCounter;
};

static_assert(sizeof(TrainRecord) == 1144);
static_assert(offsetof(TrainRecord, state) == 0);
static_assert(offsetof(TrainRecord, location) == 2);
static_assert(offsetof(TrainRecord, destination) == 4);
static_assert(offsetof(TrainRecord, trainNo) == 6);
static_assert(offsetof(TrainRecord, headNode) == 8);
static_assert(offsetof(TrainRecord, tailNode) == 10);
static_assert(offsetof(TrainRecord, direction) == 12);
static_assert(offsetof(TrainRecord, pS) == 14);
static_assert(offsetof(TrainRecord, pE) == 16);
static_assert(offsetof(TrainRecord, progress) == 18);
static_assert(offsetof(TrainRecord, activateMinute) == 20);
static_assert(offsetof(TrainRecord, entrance) == 22);
static_assert(offsetof(TrainRecord, exitLine) == 24);
static_assert(offsetof(TrainRecord, via) == 26);
static_assert(offsetof(TrainRecord, viaTime) == 74);
static_assert(offsetof(TrainRecord, viaExtra) == 122);
static_assert(offsetof(TrainRecord, trViaP) == 170);
static_assert(offsetof(TrainRecord, plannedPlatform) == 172);
static_assert(offsetof(TrainRecord, schedArrival) == 174);
static_assert(offsetof(TrainRecord, schedDeparture) == 176);
static_assert(offsetof(TrainRecord, actualMinute) == 178);
static_assert(offsetof(TrainRecord, routeMinute) == 180);
static_assert(offsetof(TrainRecord, entryDelay) == 182);
static_assert(offsetof(TrainRecord, fixedDestination) == 184);
static_assert(offsetof(TrainRecord, reserved186) == 186);
static_assert(offsetof(TrainRecord, fixedFlag) == 188);
static_assert(offsetof(TrainRecord, trainText) == 190);
static_assert(offsetof(TrainRecord, pairCountdown) == 226);
static_assert(offsetof(TrainRecord, reserved228) == 228);
static_assert(offsetof(TrainRecord, runNoCountdown) == 230);
static_assert(offsetof(TrainRecord, homeGroup) == 232);
static_assert(offsetof(TrainRecord, inType) == 234);
static_assert(offsetof(TrainRecord, inGo) == 236);
static_assert(offsetof(TrainRecord, inNumber) == 238);
static_assert(offsetof(TrainRecord, inSuffix) == 240);
static_assert(offsetof(TrainRecord, inTypeName) == 242);
static_assert(offsetof(TrainRecord, inName) == 250);
static_assert(offsetof(TrainRecord, runNo) == 286);
static_assert(offsetof(TrainRecord, pairIdIn) == 290);
static_assert(offsetof(TrainRecord, inPlatform) == 292);
static_assert(offsetof(TrainRecord, inDestination) == 294);
static_assert(offsetof(TrainRecord, reserved330) == 330);
static_assert(offsetof(TrainRecord, outType) == 338);
static_assert(offsetof(TrainRecord, outGo) == 340);
static_assert(offsetof(TrainRecord, outNumber) == 342);
static_assert(offsetof(TrainRecord, outSuffix) == 344);
static_assert(offsetof(TrainRecord, outTypeName) == 346);
static_assert(offsetof(TrainRecord, outName) == 354);
static_assert(offsetof(TrainRecord, heldRunNo) == 390);
static_assert(offsetof(TrainRecord, pairIdOut) == 394);
static_assert(offsetof(TrainRecord, outPlatform) == 396);
static_assert(offsetof(TrainRecord, outDestination) == 398);
static_assert(offsetof(TrainRecord, reserved434) == 434);
static_assert(offsetof(TrainRecord, originNumber) == 442);
static_assert(offsetof(TrainRecord, trainLength) == 444);
static_assert(offsetof(TrainRecord, formation) == 446);
static_assert(offsetof(TrainRecord, frontCorrection) == 462);
static_assert(offsetof(TrainRecord, cars) == 464);
static_assert(offsetof(TrainRecord, route) == 466);
static_assert(offsetof(TrainRecord, routeAttr) == 722);
static_assert(offsetof(TrainRecord, routePos) == 978);
static_assert(offsetof(TrainRecord, homeNode) == 980);
static_assert(offsetof(TrainRecord, stopNode) == 982);
static_assert(offsetof(TrainRecord, arrivalWork) == 984);
static_assert(offsetof(TrainRecord, bVia) == 986);
static_assert(offsetof(TrainRecord, bViaTime) == 1002);
static_assert(offsetof(TrainRecord, bViaExtra) == 1018);
static_assert(offsetof(TrainRecord, succGo) == 1034);
static_assert(offsetof(TrainRecord, succNumber) == 1036);
static_assert(offsetof(TrainRecord, succSuffix) == 1038);
static_assert(offsetof(TrainRecord, succTypeName) == 1040);
static_assert(offsetof(TrainRecord, succName) == 1048);
static_assert(offsetof(TrainRecord, reserved1084) == 1084);
static_assert(offsetof(TrainRecord, succDestination) == 1092);
static_assert(offsetof(TrainRecord, reserved1128) == 1128);
static_assert(offsetof(TrainRecord, category) == 1136);
static_assert(offsetof(TrainRecord, waitCounter) == 1140);

constexpr int kTrainTableSize = 1024;
// The last record is the blank template copied into every train the simulation creates.
constexpr int kTemplateTrain = kTrainTableSize - 1;
constexpr int kMaxTrainCount = 1023;

extern TrainRecord trainTable[kTrainTableSize];
// The table's capacity as the train-creating code reads it; set to 1024 at the start of every run.
extern int32_t trainLimit;

// Resets all 1,024 records and the per-train step flags; trainCount is left as it is.
void clearTrainTable();
// The table as a program starts: every byte 0 (not yet cleared), the whole table in use.
void resetTrainTable();
// The twelve built-in train types into gD's type table (entries 12 to 15 empty, typeAttrA -1), for
// data saved before the types were part of it.
void setBuiltInTrainTypes();
// The index 0..15 of the first used train type whose mark is the text, or 0 (also for "").
int findShubetsuByMark(const char* mark);
