// The arrival of a train at its stop within the movement pass: its occupancy and queue places, the
// first arrival at a platform (sound, delay, platform group, the pair wait, the score), the arrival
// line or ticker entry, and then the arrival work.
#include <cstdint>

#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/approach.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/scoring.h"
#include "sim/step_phases.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kPairSlots = 4;
constexpr int16_t kPairWaitMinutes = 32;

int32_t& pairSlot(int k) { return gD.hdr[kHdrPairSlot + k]; }

// A train that arrives at a platform group ends the older wait of another train there (at most one).
void endOlderPairWait(int16_t homeGroup) {
    for (int e = 0; e < kPairEntries; ++e) {
        PairEntry& p = pairTable[e];
        if (p.countdown <= 0 || p.homeGroup != homeGroup) continue;
        for (int k = 0; k < kPairSlots; ++k) {
            if (pairSlot(k) == e) pairSlot(k) = 0;
        }
        p.countdown = 0;
        int16_t waiting = p.arriving;
        int16_t pairId = 0;
        if (validTrain(waiting)) {
            trainTable[waiting].pairCountdown = 0;
            pairId = trainTable[waiting].pairIdIn;
        }
        putTrainLog(waiting, "△ ペア待機強制終了 (%d, ホーム:%d)", pairId, homeGroup);
        return;
    }
}

// The arriving train of a connection waits for its departing trains, in one of the four pair slots.
void startPairWait(int16_t i, TrainRecord& t) {
    endOlderPairWait(t.homeGroup);
    int e = pairEntryOf(t.pairIdIn);
    if (e < 0) return;
    int slot = -1;
    for (int k = 0; k < kPairSlots; ++k) {
        if (pairSlot(k) < 1 || pairSlot(k) == e) {
            slot = k;
            break;
        }
    }
    if (slot < 0) {
        putTrainLog(i, "【E】■■■ ペアテーブル オーバーフロー (%d)", t.pairIdIn);
        return;
    }
    pairSlot(slot) = e;
    PairEntry& p = pairTable[e];
    p.active = 1;
    p.arriving = i;
    p.homeGroup = t.homeGroup;
    p.countdown = kPairWaitMinutes;
    t.pairCountdown = kPairWaitMinutes;
    putTrainLog(i, "▽ ペア待機開始 (%d, ホーム:%d)", t.pairIdIn, t.homeGroup);
}

void firstArrivalAtPlatform(int16_t i, TrainRecord& t) {
    playArrivalSound(i);
    int delay = t.actualMinute - t.schedArrival;
    if (delay < 0) {
        // An early train counts as arriving on time.
        delay = 0;
        t.actualMinute = t.schedArrival;
    }
    t.homeGroup = gD.rosenStart[t.destination];
    if (t.pairIdIn > 0) startPairWait(i, t);
    scoreArrival(i, delay);
}

}  // namespace

void handleArrival(int16_t i, int stopKind, int reprocess, int16_t other) {
    TrainRecord& t = trainTable[i];
    int runIn = 0;
    if (reprocess) {
        putTrainLog(i, "到着処理（再処理）");
        t.destination = t.location;
        t.plannedPlatform = t.location;
    } else {
        putTrainLog(i, "到着処理");
        t.waitCounter = 0;
        runIn = stopKind == kStopRunIn;
        // A train in front that is itself counting its own wait is not run into for a coupling.
        if (runIn && other >= 0 && other < kTrainTableSize) {
            int32_t w = trainTable[other].waitCounter;
            if (w != 0 && w != i) runIn = 0;
        }
        if (t.fixedFlag == 1 && t.destination == t.fixedDestination) {
            putTraceLog("＊＊＊＊＊ %d 固定目的番線(%d)に到着。固定先フラグをクリア。", i, t.fixedDestination);
            t.fixedDestination = -1;
            t.fixedFlag = 0;
        }
        delZaisen(t.location, i);
        dequeueApproach(i, t.location);
        t.progress = 0;
        if (t.actualMinute == 0) {
            t.actualMinute = gD.clockMinute;
            if (t.destination >= 0 && t.destination <= lastPlatform && t.destination < kLocations && t.inType != 9)
                firstArrivalAtPlatform(i, t);
        }
        if (t.location <= 20) {
            putLog("%02d:%02d(%d) △ %d番からの 入換列車(%d)が %d番に到着《入換》", hourOf(gD.clockMinute),
                   gD.clockMinute % 60, gD.clockTick, t.location, t.trainNo, t.destination);
        } else {
            postTrainEvent(i, 1);
        }
        t.location = t.destination;
        compactFormation(i);
        t.frontCorrection = 0;
    }
    doArrivalWork(i, runIn, reprocess);
}
