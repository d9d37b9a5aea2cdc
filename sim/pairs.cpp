// Rebuilding the pair table from the trains' pair ids.
#include "sim/pairs.h"

#include <cstring>

#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/train_record.h"

PairEntry pairTable[kPairEntries];

int pairEntryOf(int pairId) {
    if (pairId <= 0) return -1;
    int e = pairId % 1000;
    if (e == 0) {
        // The pair slots hold entry numbers with 0 meaning a free slot: entry 0 cannot wait.
        putDebugLog("【範囲外】ペアID：%d", pairId);
        return -1;
    }
    return e < kPairEntries ? e : -1;
}

int rebuildPairTable() {
    for (PairEntry& e : pairTable) {
        e = {-1, -1, -1, -1, -1, {-1, -1, -1}, -1};
    }
    if (gD.trainCount < 1) return gD.trainCount;
    int count = trainsInUse();
    for (int i = 0; i < count; ++i) {
        const TrainRecord& t = trainTable[i];
        int in = pairEntryOf(t.pairIdIn);
        if (in >= 0) {
            PairEntry& e = pairTable[in];
            if (e.active == -1) e.active = 0;
            if (e.special == -1) e.special = 0;
            if (e.departingCount == -1) e.departingCount = 0;
            if (e.countdown == -1) e.countdown = 0;
            // A countdown means an earlier train was waiting when the game was saved: it keeps the entry.
            if (e.countdown <= 0) {
                e.active = 1;
                e.arriving = (int16_t)i;
                if (t.pairIdIn > 1000) e.special = 1;
                if (t.pairCountdown > 0) {
                    e.countdown = t.pairCountdown;
                    e.homeGroup = t.homeGroup;
                }
            }
        }
        int out = pairEntryOf(t.pairIdOut);
        if (out >= 0) {
            PairEntry& e = pairTable[out];
            if (e.active == -1) e.active = 0;
            if (e.special == -1) e.special = 0;
            if (e.countdown == -1) e.countdown = 0;
            int n = (e.departingCount < 0 ? 0 : e.departingCount) + 1;
            if (n > 3) n = 3;
            e.departingCount = (int16_t)n;
            e.departing[n - 1] = (int16_t)i;  // a fourth departing train takes the third's place
            if (t.pairIdOut > 1000) e.special = 1;
        }
    }
    return gD.trainCount;
}

void clearPairTable() { std::memset(pairTable, 0, sizeof pairTable); }
