// The game-data record gD: the station's world and the state of the game in play, stored whole in
// the initial-settings file and in every save-type file, so its layout is a file format.
#pragma once

#include <cstddef>
#include <cstdint>

// Every per-location array below is 30 int16 values, 60 bytes. For example, bansenKind at 2050
// plus 60 gives bansenKey at 2110.
constexpr int kLocations = 30;  // LocationCode 0..29: 1-11 platforms, 12-19 station tracks, 20-29 lines
// Each node array is 1200 × 2 = 2400 bytes: nodeX at 88078 plus 2400 gives nodeY at 90478.
// reserved102478 has the same size.
constexpr int kNodes = 1200;
constexpr int kPaths = 160;
// pathNode and pathAngle are 160 × 128 × 2 = 40960 bytes each: 6156 + 40960 = 47116.
constexpr int kPathNodes = 128;
constexpr int kLocks = 36;
// opLog is 4096 records of 6 bytes, 24576 bytes: 155816 + 24576 = 180392, where opCount sits.
constexpr int kOpLogSize = 4096;
constexpr int kOpLogMax = 4095;
// sharyoClass is 200 × 2 × 2 = 800 bytes: 180400 + 800 = 181200, the offset of hdr.
constexpr int kVehicleCodes = 200;

struct ZaisenSlot {
    int16_t train;  // -1 none
    int16_t mode;
};

// 2 + 2 + 4 slots × 4 bytes = 20. The 30 entries of zaisenTable span 104880..105479.
struct ZaisenEntry {
    int16_t count;
    int16_t aux;
    ZaisenSlot slot[4];
};
static_assert(sizeof(ZaisenEntry) == 20);

// Three int16 values with no padding. Ten tickers take 60 bytes: 107430 + 60 = 107490.
struct TickerEntry {
    int16_t train;  // -1 none
    int16_t timer;  // drawing ticks left, 0 a free entry
    int16_t kind;   // 0 departure, 1 arrival
};
static_assert(sizeof(TickerEntry) == 6);

struct ApproachQueue {
    int16_t current;
    int16_t waiting;
};

struct LabelTrain {
    int16_t slot1;
    int16_t slot2;
};

// The two texts are fixed-width fields at 3 and 128, each followed by a separate byte at 127 and
// 255. labelText is 20 × 2 × 256 = 10240 bytes: 110570 + 10240 = 120810.
struct TrackLabel {
    uint8_t destIndex;
    uint8_t typeIndex;
    uint8_t status;
    char numberText[124];
    uint8_t reserved127;
    char timeText[127];
    uint8_t reserved255;
};
static_assert(sizeof(TrackLabel) == 256);
static_assert(offsetof(TrackLabel, numberText) == 3);
static_assert(offsetof(TrackLabel, timeText) == 128);

// Bytes 0..6 hold the destination, four time digits, a zero byte and the name index. The 246
// reserved bytes push typeIndex to 253, and the two go bytes fill 254 and 255.
struct BoardSlot {
    uint8_t destIndex;
    uint8_t hourTens, hourUnits, minuteTens, minuteUnits;  // 10: blank
    uint8_t zero5;
    uint8_t trainNameIndex;  // 191 none
    uint8_t reserved7[246];
    uint8_t typeIndex;
    uint8_t goHundreds;
    uint8_t goRest;
};
static_assert(sizeof(BoardSlot) == 256);
static_assert(offsetof(BoardSlot, trainNameIndex) == 6);
static_assert(offsetof(BoardSlot, typeIndex) == 253);

// A 32-byte name, a 4-byte mark and 24 reserved bytes put the three attributes at 60..62. The 16
// types take 1024 bytes: 152940 + 1024 = 153964.
struct ShubetsuType {
    char name[32];
    char mark[4];
    uint8_t reserved36[24];
    int8_t typeAttrA;  // below -1: an unused type slot
    int8_t typeAttrB;
    int8_t typeAttrC;
    uint8_t reserved63;
};
static_assert(sizeof(ShubetsuType) == 64);
static_assert(offsetof(ShubetsuType, mark) == 32);
static_assert(offsetof(ShubetsuType, typeAttrA) == 60);

struct OpLogRecord {
    int16_t minute;
    int16_t tick;
    int16_t op;
};
static_assert(sizeof(OpLogRecord) == 6);

// Every field up to selection is int16 or bytes. selection ends at 154728, which is a multiple of
// 4, so the int32 fields that follow need no padding and the record stays exactly the bytes the
// files hold.
struct GameData {
    int16_t trainDone[1024];
    int16_t trainCount;
    int16_t bansenKind[kLocations];
    int16_t bansenKey[kLocations];
    int16_t stopNodeS[kLocations][13];
    int16_t stopNodeN[kLocations][13];
    int16_t baSjo[kLocations];
    int16_t baNjo[kLocations];
    int16_t rosenDir[kLocations];
    int16_t rosenStart[kLocations];
    int16_t rosenHome[kLocations];
    int16_t rosenDirCheck[kLocations];
    int16_t rosenExit[kLocations];
    int16_t rosenLength[kLocations];
    int16_t rosenNext[kLocations][14];
    int16_t lockA[kLocks];
    int16_t lockB[kLocks];
    int16_t lockCount;
    int16_t pathFrom[kPaths];
    int16_t pathTo[kPaths];
    int16_t pathNo[kPaths];
    int16_t pathNode[kPaths][kPathNodes];
    int16_t pathAngle[kPaths][kPathNodes];
    int16_t pathCount;
    int16_t nodeX[kNodes];
    int16_t nodeY[kNodes];
    int16_t nodeAngle[kNodes];
    int16_t nodeState[kNodes];
    int16_t nodeDrawAngle[kNodes];
    int16_t nodeTrain[kNodes];
    uint8_t reserved102478[2400];
    int16_t nodeCount;
    ZaisenEntry zaisenTable[kLocations];
    int16_t zaisenAux[kLocations];
    int16_t waitList[100];
    int16_t waitCount;
    int16_t clockMinute;
    int16_t clockTick;
    uint8_t reserved105746[1202];
    int16_t locLayout[kLocations][6];
    int16_t boardLayout[12][5];
    int16_t gameMessageTimer;
    TickerEntry ticker[10];
    ApproachQueue approachQueue[10];
    LabelTrain labelTrain[20];
    int16_t boardState[12][6];
    char gameMessage[256];
    char tickerText[10][256];
    TrackLabel labelText[20][2];
    BoardSlot boardText[12][3];
    char stationName[128][64];
    int16_t stationNameCount;
    char trainName[128][64];
    uint8_t reserved146412[6528];
    ShubetsuType shubetsuTable[16];
    uint8_t reserved153964[640];
    int16_t trainNameCount;
    int16_t platformRequest[kLocations];
    int16_t trackTimer[kLocations];
    int16_t selection;
    int32_t scoreCount[6][5];
    int32_t platformStats[12][20];
    int32_t onTimeStreak;
    int32_t recoveryTime;
    OpLogRecord opLog[kOpLogSize];
    int16_t opCount;
    int16_t singleTrack[3];
    int16_t sharyoClass[kVehicleCodes][2];
    int32_t hdr[32];
};

// These asserts fix the file format. Adding, removing or resizing any field breaks the build here
// instead of silently shifting every later field in stored files. The total, 181328, is hdr's
// 181200 plus 32 × 4.
static_assert(sizeof(GameData) == 181328);
static_assert(offsetof(GameData, trainDone) == 0);
static_assert(offsetof(GameData, trainCount) == 2048);
static_assert(offsetof(GameData, bansenKind) == 2050);
static_assert(offsetof(GameData, bansenKey) == 2110);
static_assert(offsetof(GameData, stopNodeS) == 2170);
static_assert(offsetof(GameData, stopNodeN) == 2950);
static_assert(offsetof(GameData, baSjo) == 3730);
static_assert(offsetof(GameData, baNjo) == 3790);
static_assert(offsetof(GameData, rosenDir) == 3850);
static_assert(offsetof(GameData, rosenStart) == 3910);
static_assert(offsetof(GameData, rosenHome) == 3970);
static_assert(offsetof(GameData, rosenDirCheck) == 4030);
static_assert(offsetof(GameData, rosenExit) == 4090);
static_assert(offsetof(GameData, rosenLength) == 4150);
static_assert(offsetof(GameData, rosenNext) == 4210);
static_assert(offsetof(GameData, lockA) == 5050);
static_assert(offsetof(GameData, lockB) == 5122);
static_assert(offsetof(GameData, lockCount) == 5194);
static_assert(offsetof(GameData, pathFrom) == 5196);
static_assert(offsetof(GameData, pathTo) == 5516);
static_assert(offsetof(GameData, pathNo) == 5836);
static_assert(offsetof(GameData, pathNode) == 6156);
static_assert(offsetof(GameData, pathAngle) == 47116);
static_assert(offsetof(GameData, pathCount) == 88076);
static_assert(offsetof(GameData, nodeX) == 88078);
static_assert(offsetof(GameData, nodeY) == 90478);
static_assert(offsetof(GameData, nodeAngle) == 92878);
static_assert(offsetof(GameData, nodeState) == 95278);
static_assert(offsetof(GameData, nodeDrawAngle) == 97678);
static_assert(offsetof(GameData, nodeTrain) == 100078);
static_assert(offsetof(GameData, reserved102478) == 102478);
static_assert(offsetof(GameData, nodeCount) == 104878);
static_assert(offsetof(GameData, zaisenTable) == 104880);
static_assert(offsetof(GameData, zaisenAux) == 105480);
static_assert(offsetof(GameData, waitList) == 105540);
static_assert(offsetof(GameData, waitCount) == 105740);
static_assert(offsetof(GameData, clockMinute) == 105742);
static_assert(offsetof(GameData, clockTick) == 105744);
static_assert(offsetof(GameData, reserved105746) == 105746);
static_assert(offsetof(GameData, locLayout) == 106948);
static_assert(offsetof(GameData, boardLayout) == 107308);
static_assert(offsetof(GameData, gameMessageTimer) == 107428);
static_assert(offsetof(GameData, ticker) == 107430);
static_assert(offsetof(GameData, approachQueue) == 107490);
static_assert(offsetof(GameData, labelTrain) == 107530);
static_assert(offsetof(GameData, boardState) == 107610);
static_assert(offsetof(GameData, gameMessage) == 107754);
static_assert(offsetof(GameData, tickerText) == 108010);
static_assert(offsetof(GameData, labelText) == 110570);
static_assert(offsetof(GameData, boardText) == 120810);
static_assert(offsetof(GameData, stationName) == 130026);
static_assert(offsetof(GameData, stationNameCount) == 138218);
static_assert(offsetof(GameData, trainName) == 138220);
static_assert(offsetof(GameData, reserved146412) == 146412);
static_assert(offsetof(GameData, shubetsuTable) == 152940);
static_assert(offsetof(GameData, reserved153964) == 153964);
static_assert(offsetof(GameData, trainNameCount) == 154604);
static_assert(offsetof(GameData, platformRequest) == 154606);
static_assert(offsetof(GameData, trackTimer) == 154666);
static_assert(offsetof(GameData, selection) == 154726);
static_assert(offsetof(GameData, scoreCount) == 154728);
static_assert(offsetof(GameData, platformStats) == 154848);
static_assert(offsetof(GameData, onTimeStreak) == 155808);
static_assert(offsetof(GameData, recoveryTime) == 155812);
static_assert(offsetof(GameData, opLog) == 155816);
static_assert(offsetof(GameData, opCount) == 180392);
static_assert(offsetof(GameData, singleTrack) == 180394);
static_assert(offsetof(GameData, sharyoClass) == 180400);
static_assert(offsetof(GameData, hdr) == 181200);

// The 32 header ints of gD.hdr.
enum : int {
    // Indices 0..31 fill exactly the 32 ints of hdr; 28 and 29 have no name here.
    kHdrClockBoxX = 0, kHdrClockBoxY = 1,
    kHdrPanel2X = 2, kHdrPanel2Y = 3,
    kHdrInstrBoxX = 4, kHdrInstrBoxY = 5,
    kHdrTickerX = 6, kHdrTickerY = 7,
    // For example, dx 2 and dy 5 pack to 2 × 10000 + 5 + 10001000 = 10021005.
    kHdrButtonPos = 8,          // 8..17, packed as dx * 10000 + dy + 10001000
    kHdrScore = 18,             // 18..21: total, punctuality, platform, connection
    kHdrPairSlot = 22,          // 22..25
    kHdrRunNumbersSaved = 26,
    kHdrScoreMark = 27,
    kHdrScoreForcedMark = 30,
    kHdrLoadedVersion = 31,
};

// Offsets inside a name slot table: the first byte of slot 124 counts the user names in 64..123.
constexpr int kUserNameCountSlot = 124;

// Defined once in game_data.cpp; resetGameData clears it to all zero bytes.
extern GameData gD;
// gD as a program starts: every byte 0.
void resetGameData();
