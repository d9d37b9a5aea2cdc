// The train table, its reset and the train-type lookup.
#include "state/train_record.h"

#include <cstdio>
#include <cstring>

#include "state/byte_order.h"
#include "state/game_data.h"

TrainRecord trainTable[kTrainTableSize];
int32_t trainLimit = kTrainTableSize;

// Zeroing leaves state 0, then every field that marks empty with -1 gets it: all via, route and
// bVia entries (route[0] -1 is an empty route), both platforms and originNumber. The train's
// gD.trainDone entry becomes -1 too.
void clearTrainTable() {
    for (int i = 0; i < kTrainTableSize; ++i) {
        gD.trainDone[i] = -1;
        TrainRecord& t = trainTable[i];
        std::memset(&t, 0, sizeof t);
        for (int k = 0; k < 24; ++k) t.via[k] = -1;
        for (int k = 0; k < 128; ++k) t.route[k] = -1;
        for (int k = 0; k < 8; ++k) t.bVia[k] = -1;
        t.inPlatform = -1;
        t.outPlatform = -1;
        t.originNumber = -1;
    }
}

namespace {

struct BuiltInType {
    const char* name;
    const char* mark;
    int8_t attrA, attrB;
};

// Index order is the type number in gD.shubetsuTable; 附属 alone has attrA -1.
const BuiltInType kBuiltInTypes[12] = {
    {"普通", "普", 2, 0},     {"快速", "快", 1, 2}, {"急行", "急", 0, 1},     {"特急", "特", 0, 1},
    {"回送", "回", 3, 0},     {"試運転", "試", 3, 0}, {"単行", "単", 2, 0},   {"貨物", "貨", 2, 0},
    {"区間快速", "区", 1, 2}, {"附属", "附", -1, 0}, {"臨時", "臨", 2, 0},     {"特別快速", "速", 1, 1},
};

}  // namespace

// Name and mark are zeroed before the copy so no old bytes follow the text; typeAttrC is set only
// for entries 12 to 15.
void setBuiltInTrainTypes() {
    for (int i = 0; i < 16; ++i) {
        ShubetsuType& t = gD.shubetsuTable[i];
        std::memset(t.name, 0, sizeof t.name);
        std::memset(t.mark, 0, sizeof t.mark);
        if (i < 12) {
            std::snprintf(t.name, sizeof t.name, "%s", kBuiltInTypes[i].name);
            std::snprintf(t.mark, sizeof t.mark, "%s", kBuiltInTypes[i].mark);
            t.typeAttrA = kBuiltInTypes[i].attrA;
            t.typeAttrB = kBuiltInTypes[i].attrB;
        } else {
            t.typeAttrA = -1;
            t.typeAttrB = 0;
            t.typeAttrC = 0;
        }
    }
}

// Lengths must match, so the start of a longer stored mark never matches. Entries 12 to 15 hold an
// empty mark and cannot match a non-empty text. A miss gives 0, the index of 普通.
int findShubetsuByMark(const char* mark) {
    if (!mark || mark[0] == '\0') return 0;
    size_t length = std::strlen(mark);
    for (int i = 0; i < 16; ++i) {
        const ShubetsuType& type = gD.shubetsuTable[i];
        if (type.typeAttrA < -1) continue;
        // The stored mark may fill its four bytes without a terminator; compare as unsigned bytes.
        size_t stored = strnlen(type.mark, sizeof type.mark);
        if (stored == length && std::memcmp(type.mark, mark, length) == 0) return i;
    }
    return 0;
}

// No -1 empty marks and no change to gD, unlike clearTrainTable.
void resetTrainTable() {
    std::memset(trainTable, 0, sizeof trainTable);
    trainLimit = kTrainTableSize;
}
