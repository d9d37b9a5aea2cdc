// The simulation step: the order of its stages, the per-step clearing and the clean-up, and the small
// rules the phases share.
#include "sim/step.h"

#include <cassert>
#include <cstring>

#include "kit/kit.h"
#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/step_phases.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/train_record.h"

int32_t extraTicksPerMinute = 3;
int32_t closedPlatformCount = 0;
int32_t lineWaitStart[kLocations];
int16_t reprocessMark[kTrainTableSize];
uint64_t trainInPlay[kTrainTableSize / 64];

namespace {

constexpr int kWaitListSize = sizeof gD.waitList / sizeof gD.waitList[0];
static_assert(kWaitListSize == 100);

// Every train that stands or moves is among the records in play: what the passes that look at those
// records alone rely on. Checked in the debug builds after every step.
[[maybe_unused]] int inPlayCoversTheTrains() {
    for (int i = 0; i < trainsInUse(); ++i)
        if (trainTable[i].state > kTrainNotAppeared && !isTrainInPlay(i)) return 0;
    return 1;
}

}  // namespace

void resetStepState() {
    extraTicksPerMinute = 3;
    closedPlatformCount = 0;
    for (int32_t& w : lineWaitStart) w = 0;
    for (int16_t& m : reprocessMark) m = 0;
    for (uint64_t& w : trainInPlay) w = 0;
    forgetTriggerRoster();
}

int nextTrainInPlay(int i, int end) {
    if (end > kTrainTableSize) end = kTrainTableSize;
    if (i < 0) i = 0;
    while (i < end) {
        // The records from i to the end of its word, then a whole word at a time.
        uint64_t word = trainInPlay[i >> 6] >> (i & 63);
        if (word != 0) {
            i += __builtin_ctzll(word);
            return i < end ? i : end;
        }
        i = (i | 63) + 1;
    }
    return end;
}

void markTrainInPlay(int record) {
    if (record >= 0 && record < kTrainTableSize) setTrainInPlay(record);
    forgetTriggerRoster();  // a new record is not on phase 1's roster
}

void clearStepTables() {
    static_assert(sizeof gD.trainDone == sizeof reprocessMark && sizeof gD.nodeTrain == kNodes * sizeof(int16_t));
    std::memset(gD.trainDone, 0, sizeof gD.trainDone);
    std::memset(reprocessMark, 0, sizeof reprocessMark);
    for (uint64_t& w : trainInPlay) w = 0;
    std::memset(gD.waitList, 0, sizeof gD.waitList);
    gD.waitCount = 0;
    for (int n = 0; n < kNodes; ++n) {
        // A timed hold counts down by one per tick; everything else is painted again from the trains.
        int16_t state = gD.nodeState[n];
        gD.nodeState[n] = state > kNodeHoldBase ? (int16_t)(state - 1) : kNodeFree;
    }
    std::memset(gD.nodeDrawAngle, 0, sizeof gD.nodeDrawAngle);
    std::memset(gD.nodeTrain, 0xff, sizeof gD.nodeTrain);  // -1 in every entry
}

int appendToWaitList(int16_t train) {
    int n = gD.waitCount;
    if (n < 0 || n >= kWaitListSize) {
        // More trains wait than the list holds: this one waits unlisted and is tried in a later tick.
        putDebugLog("【範囲外】待ち列車リストあふれ：列車%d", train);
        return -1;
    }
    gD.waitList[n] = train;
    gD.waitCount = (int16_t)(n + 1);
    return 0;
}

int hasExternalTurnaround(const TrainRecord& t) {
    int place = t.viaExtra[23];
    if (place < 0) return 0;
    if (!validLocation(place)) return 0;
    return gD.bansenKind[place] < -1;
}

int boardOfPlatform(int location) {
    if (location == 11) return 0;
    return location >= 0 && location < 11 ? location : -1;
}

int isFixedDestination(const TrainRecord& t) { return t.fixedFlag != 0 && t.fixedDestination == t.destination; }

int hourOf(int minute) { return minute / 60 % 24; }

int stepSimulation() {
    clearStepTables();
    runTimeTriggers();
    paintInPlayNodeMap(1);
    runMovement();

    // Clean-up: the map of every train as it now stands, the locks on it, the occupancy modes.
    paintInPlayNodeMap(0);
    applyLocks();
    cleanZaisen();
    WaitTimer(1);

    int routes = runNormalRoutes();
    WaitTimer(1);
    if (routes == 0) runShuntingRoutes();
    assert(inPlayCoversTheTrains());
    return 0;
}
