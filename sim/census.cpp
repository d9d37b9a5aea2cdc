// Counting the trains that are active, still working, and due next.
#include "sim/census.h"

#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

constexpr int kLatestMinute = 4320;

int isActive(const TrainRecord& t) { return isActiveState(t.state); }

// Whether an active train still has work. A category-9 train going to its partner (state 13) has
// work for countRunningTrains (running 1) but not for countActiveTrains (running 0).
int hasWork(const TrainRecord& t, int running) {
    int s = t.state;
    if (t.category == 9) {
        if (s == kTrainAtHomeSignal || s == kTrainAwaitingDeparture || s == kTrainAwaitingShunt) return 0;
        if (s == kTrainShuntingToPlatform) return running;
        return 1;
    }
    int32_t c = t.category;
    if (c == 10 || c == 11 || c == kStandInCategory + 10 || c == kStandInCategory + 11) return 0;
    return s != kTrainAwaitingCoupling && s != kTrainAwaitingPartner && s != kTrainAwaitingShunt;
}

}  // namespace

int categoryDroppedAt(int32_t category, int rinjiOpt) {
    static const int32_t dropped[4][5] = {
        {6, 7, 8, -1, -1},
        {5, 6, 7, -1, -1},
        {2, 5, 6, 8, -1},
        {1, 2, 5, 8, 11},
    };
    if (rinjiOpt < 0 || rinjiOpt > 3) return 0;
    for (int32_t c : dropped[rinjiOpt]) {
        if (c < 0) break;
        if (category == c || category == c + kStandInCategory) return 1;
    }
    return 0;
}

namespace {

// Counts the active trains and those of them that still have work (hasWork with the given kind).
// With allWorking 0 the working count stops at 1: enough to tell whether any train has work.
void countTrains(int workKind, int allWorking, int* active, int* working) {
    *active = 0;
    *working = 0;
    int count = trainsInUse();
    for (int i = 0; i < count; ++i) {
        if (i + 4 < kTrainTableSize) __builtin_prefetch(&trainTable[i + 4]);
        const TrainRecord& t = trainTable[i];
        if (!isActive(t)) continue;
        *active += 1;
        if ((allWorking || *working == 0) && hasWork(t, workKind)) *working += 1;
    }
}

}  // namespace

int countActiveTrains() {
    int active, working;
    countTrains(0, 0, &active, &working);
    if (active == 0) return -1;
    if (working == 0) return -2;
    return active;
}

int anyTrainWithWork() {
    // Where the last one was found: it is most likely still there, and the answer does not depend on
    // where the search starts.
    static int lastFound = 0;
    int count = trainsInUse();
    if (lastFound >= count) lastFound = 0;
    for (int k = 0; k < count; ++k) {
        int i = lastFound + k < count ? lastFound + k : lastFound + k - count;
        const TrainRecord& t = trainTable[i];
        if (isActive(t) && hasWork(t, 0)) {
            lastFound = i;
            return 1;
        }
    }
    return 0;
}

int countRunningTrains() {
    int active, working;
    countTrains(1, 1, &active, &working);
    if (active == 0) return -1;
    if (working == 0) return -2;
    return working;
}

int getNextAppearanceTime() {
    if (gD.trainCount <= 0) return -1;
    int best = kLatestMinute;
    int count = trainsInUse();
    for (int i = 0; i < count; ++i) {
        const TrainRecord& t = trainTable[i];
        if (t.state == kTrainFree) continue;
        if (gD.clockMinute < 1440 && categoryDroppedAt(t.category, gC.rinjiOpt)) continue;
        int s = t.state;
        int idle = s == kTrainNotAppeared || s == kTrainAwaitingCoupling || s == kTrainAwaitingPartner ||
                   s == kTrainAwaitingDeparture || s == kTrainAwaitingShunt || s == kTrainShuntingToPlatform ||
                   s == kTrainFinished;
        if (!idle || t.activateMinute > kLatestMinute) return 0;
        int candidate;
        if (t.activateMinute > 0) candidate = t.activateMinute;
        else if (t.schedArrival - 4 > 0) candidate = t.schedArrival - 4;
        else continue;
        if (candidate < best) best = candidate;
    }
    return best == kLatestMinute ? -1 : best;
}
