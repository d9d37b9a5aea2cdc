// The bounds of the counts in gD.
#include "state/record_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/bounds.h"
#include "state/record_codes.h"
#include "state/settings.h"

namespace {

// One count to check: the name reported on failure, the value read from the record, and its
// largest allowed value; the smallest is always 0.
struct CountRule {
    const char* field;
    int value;
    int max;
};

}  // namespace

// Returns at the first count outside 0..max. The occupancy counts are checked only after every
// named count has passed. For example, a count of 5 at location 3 gives "zaisenTable[3].count", 5
// and -1.
int checkGameDataCounts(const GameData& d, const char** field, int* value) {
    // Static so the name handed back through *field outlives the call; the next failing occupancy
    // check overwrites it.
    static char zaisenField[32];
    const CountRule rules[] = {
        {"trainCount", d.trainCount, kMaxTrainCount},
        {"opCount", d.opCount, kOpLogMax},
        {"nodeCount", d.nodeCount, kNodes - 1},
        {"pathCount", d.pathCount, kPaths - 1},
        {"lockCount", d.lockCount, kLocks - 1},
        {"waitCount", d.waitCount, (int)(sizeof d.waitList / sizeof d.waitList[0])},
        {"stationNameCount", d.stationNameCount, 128},
        {"trainNameCount", d.trainNameCount, 128},
        // The user names fill slots 64..123; their count is the first byte of slot 124.
        {"stationNameUserCount", (int8_t)d.stationName[kUserNameCountSlot][0], 60},
        {"trainNameUserCount", (int8_t)d.trainName[kUserNameCountSlot][0], 60},
    };
    for (const CountRule& r : rules) {
        if (r.value < 0 || r.value > r.max) {
            *field = r.field;
            *value = r.value;
            return -1;
        }
    }
    for (int l = 0; l < kLocations; ++l) {
        int count = d.zaisenTable[l].count;
        if (count < 0 || count > 4) {
            std::snprintf(zaisenField, sizeof zaisenField, "zaisenTable[%d].count", l);
            *field = zaisenField;
            *value = count;
            return -1;
        }
    }
    *field = "";
    *value = 0;
    return 0;
}

int freeDamagedTrains(int count, int* firstBad, int* firstState) {
    if (firstBad) *firstBad = -1;
    if (firstState) *firstState = 0;
    // A count beyond the table is clipped so the loop never reads past trainTable.
    if (count > kTrainTableSize) count = kTrainTableSize;
    int freed = 0;
    for (int i = 0; i < count; ++i) {
        TrainRecord& t = trainTable[i];
        if (trainStateInRange(t.state)) continue;
        // Only the first record freed is reported; later ones just add to the count.
        if (freed == 0) {
            if (firstBad) *firstBad = i;
            if (firstState) *firstState = t.state;
        }
        freeTrainRecord(t);
        ++freed;
    }
    return freed;
}

void freeTrainsNotRun() {
    const int count = trainsInUse();
    int recovery = isRecoveryMode(gC.runFlg);
    for (int i = 0; i < count; ++i) {
        TrainRecord& t = trainTable[i];
        if (t.category == 3 || t.category == kStandInCategory + 3) t.state = kTrainFree;
        if (recovery && t.category == 9) t.state = kTrainFree;
    }
}

int applyGameDataImage(const uint8_t* plain, int plainLength, int forcedTrainCount, const char** field, int* value) {
    *field = "";
    *value = 0;
    // A null block or a negative or oversized length is refused before any memory is taken.
    if (!plain || plainLength < 0 || plainLength > (int)sizeof(GameData)) return -1;
    GameData* loaded = static_cast<GameData*>(std::malloc(sizeof(GameData)));
    if (!loaded) return -1;
    // Starting from a whole copy of gD means a block shorter than GameData keeps gD's remaining
    // bytes.
    std::memcpy(loaded, &gD, sizeof(GameData));
    std::memcpy(loaded, plain, (size_t)plainLength);
    if (forcedTrainCount >= 0) loaded->trainCount = (int16_t)forcedTrainCount;
    if (checkGameDataCounts(*loaded, field, value) != 0) {
        std::free(loaded);
        return -2;
    }
    // gD is overwritten only here, after the counts passed, so a refused block leaves it
    // untouched.
    std::memcpy(&gD, loaded, sizeof(GameData));
    std::free(loaded);
    return 0;
}
