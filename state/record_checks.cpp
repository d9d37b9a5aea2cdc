// The bounds of the counts in gD.
#include "state/record_checks.h"

#include <cstdio>

namespace {

struct CountRule {
    const char* field;
    int value;
    int max;
};

}  // namespace

int checkGameDataCounts(const GameData& d, const char** field, int* value) {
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
