// The train table, its reset and the train-type lookup.
#include "state/train_record.h"

#include <cstring>

#include "state/byte_order.h"
#include "state/game_data.h"

TrainRecord trainTable[kTrainTableSize];
int32_t trainLimit = kTrainTableSize;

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
