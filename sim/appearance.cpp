// Phase 1 of the step, the time triggers: extra trains dropped, run numbers, departure announcements,
// the six-tick cycle, appearance on the entrance line, first moves, partners found, and the list of
// the trains that wait for a route.
#include <cassert>
#include <cstddef>

#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/census.h"
#include "sim/route.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "sim/step_phases.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// A short train without work of its own at its via steps may be sent to a station track by the player.
void grantShuntingPermission(TrainRecord& t) {
    if (t.via[0] == -1) {
        if (isShuntFreeWork(t.arrivalWork) && t.trainLength < 11) t.via[kViaShuntPermit] = kShuntingPermitted;
        return;
    }
    if (t.via[9] != -1 || t.trainLength >= 11) return;
    int n = isShuntFreeWork(t.arrivalWork) ? 0 : 1;
    for (int k = 0; k <= 9 && t.via[k] != -1; ++k) {
        if (isPartnerRef(t.via[k])) n = 1;
        if (t.viaExtra[k] != 0 && t.viaExtra[k] != kWorkReverse) n += 1;
    }
    if (n == 0) t.via[kViaShuntPermit] = kShuntingPermitted;
}

// In the manual modes the player leads such a train: its via steps move to slots 10..19, where the
// player's move to a station track finds them, and its first arrival prepares the departure.
void shiftViasForThePlayer(TrainRecord& t) {
    if (t.via[kViaShuntPermit] != kShuntingPermitted || !isManualMode(gC.runFlg)) return;
    for (int k = 0; k <= 9 && t.via[k] != -1; ++k) {
        t.via[k + 10] = t.via[k];
        t.viaTime[k + 10] = t.viaTime[k];
        t.viaExtra[k + 10] = t.viaExtra[k];
        t.via[k] = -1;
        t.viaTime[k] = 0;
        t.viaExtra[k] = 0;
    }
}

void announceDeparture(TrainRecord& t) {
    t.progress = 100;
    int b = boardOfPlatform(t.location);
    if (t.outType != 9) {
        if (inRange(b, 12, "発車標")) gD.boardState[b][3] = 1;
    }
    if ((t.outType < 4 || t.outType == 8 || t.outType > 9) && gC.extraSeOff == 0) playSound(25);
}

int waitsForShuntOrPartner(int s) {
    return s == kTrainAwaitingPartner || s == kTrainAwaitingShunt || s == kTrainShuntingToPlatform;
}

// The six-tick cycle: 1 when the train is done for phase 1 in this tick.
int restsThisTick(const TrainRecord& t) {
    int m = gD.clockTick % 6;
    if (m % 2 != 0) {
        // Trains that turn round outside the station are looked at in every tick, by the rule of m = 0.
        if (!hasExternalTurnaround(t)) return 1;
        m = 0;
    }
    int s = t.state;
    switch (m) {
        case 2: return waitsForShuntOrPartner(s) || t.direction > 0;
        case 4: return waitsForShuntOrPartner(s) || t.direction <= 0;
        default: return s == kTrainAtHomeSignal || s == kTrainAwaitingDeparture;
    }
}

void appear(int16_t i, TrainRecord& t) {
    if (gD.clockTick < 10) return;
    gD.trainDone[i] = 1;
    if (createPath(i) < 0) return;  // tried again in a later tick
    t.state = kTrainAppeared;
    if (t.category == 9) {
        // A train of category 9 on the line replaces the trains that stand in for it.
        int count = trainsInUse();
        for (int k = 0; k < count; ++k) {
            TrainRecord& o = trainTable[k];
            if (o.category >= kStandInCategory && o.state == kTrainNotAppeared) o.state = kTrainFree;
        }
    }
    registerRunNumbers(i);
    grantShuntingPermission(t);
    shiftViasForThePlayer(t);
    playTrainSound(9, i);
    putTrainLog(i, "createPath終了");
}

void startMoving(int16_t i, TrainRecord& t) {
    if (gD.clockTick < 10) return;
    // Three minutes before its arrival a train keeps to its timetable slot a little longer.
    if (gD.clockMinute == t.schedArrival - 3 && gD.clockTick < extraTicksPerMinute * 4 + 10) return;
    gD.trainDone[i] = 1;
    if (t.homeNode == -1) {
        t.state = kTrainAwaitingShunt;
        t.waitCounter = 0;
        putTrainLog(i, "初動時刻到達（入換）");
    } else {
        t.state = kTrainFirstMove;
        putTrainLog(i, "初動時刻到達");
    }
}

void listForRoute(int16_t i, TrainRecord& t) {
    gD.trainDone[i] = 1;
    appendToWaitList(i);
    int l = t.location;
    if (l > 20 && l < kLocations && lineWaitStart[l] == 0) lineWaitStart[l] = gD.clockMinute * 30 + gD.clockTick;
}

void lookForPartner(int16_t i, TrainRecord& t) {
    gD.trainDone[i] = 1;
    int p = findPartnerPlatform(i);
    if (p == -1) return;
    int16_t at = trainTable[p].location;
    t.plannedPlatform = t.destination = t.fixedDestination = at;
    t.fixedFlag = 1;
    t.state = kTrainShuntingToPlatform;
    t.waitCounter = 0;
    putTrainLog(i, "相手列車発見");
    setTrackLabel(i, t.location);
}

}  // namespace

namespace {

// The categories that the game's extra-train level drops, by category (stand-ins folded onto the
// category they stand in for): categoryDroppedAt as a table, filled at the start of each phase 1.
constexpr int kCategoryTable = 16;
uint8_t droppedCategory[kCategoryTable];

void fillDroppedCategories() {
    for (int c = 0; c < kCategoryTable; ++c) droppedCategory[c] = (uint8_t)categoryDroppedAt(c, gC.rinjiOpt);
}

int isDropped(int32_t category) {
    int32_t c = category >= kStandInCategory ? category - kStandInCategory : category;
    int dropped = c >= 0 && c < kCategoryTable && droppedCategory[c] != 0;
    assert(dropped == categoryDroppedAt(category, gC.rinjiOpt));
    return dropped;
}

// The share in phase 1 of a train that has appeared (state above 0).
void triggerTrain(int16_t train, TrainRecord& t) {
    int s = t.state;
    int waits = s == kTrainAtHomeSignal || s == kTrainAwaitingPartner || s == kTrainAwaitingDeparture ||
                s == kTrainAwaitingShunt || s == kTrainShuntingToPlatform;
    if (waits && t.plannedPlatform == kViaReprocessHere) {
        reprocessMark[train] = 1;
        putTrainLog(train, "再処理列車検出");
    }

    // The extra-train level of this game leaves some categories out altogether.
    if (t.state != kTrainFree && t.activateMinute <= gD.clockMinute + 2 && isDropped(t.category)) t.state = kTrainFree;

    if (t.state == kTrainAwaitingDeparture && t.progress == 0 && t.activateMinute == gD.clockMinute + 1) announceDeparture(t);

    if (t.state == kTrainFree || t.activateMinute > gD.clockMinute || gD.trainDone[train] != 0) return;
    if (restsThisTick(t)) return;

    switch (t.state) {
        case kTrainAppeared: startMoving(train, t); break;
        case kTrainHalted:
        case kTrainAwaitingCoupling: gD.trainDone[train] = 1; break;
        case kTrainAtHomeSignal:
        case kTrainAwaitingDeparture: listForRoute(train, t); break;
        case kTrainAwaitingPartner: lookForPartner(train, t); break;
        case kTrainAwaitingShunt:
        case kTrainShuntingToPlatform:
            gD.trainDone[train] = 1;
            appendToWaitList(train);
            break;
        default: break;  // the moving states are handled by the movement pass
    }
}

// A train that has not appeared yet and is due within two minutes, with the six-tick cycle of this
// tick (`cycle`, tick mod 6) worked out once; most of a crowded day's records are such trains. It is
// dropped by the extra-train level, or, from tick 10 of its minute on and when the cycle looks at it,
// it appears unless a unit it needs is still busy. The unit check only reads the tables, so it is
// made where it decides something.
void triggerDueTrain(int16_t train, TrainRecord& t, int cycle) {
    if (isDropped(t.category)) {
        t.state = kTrainFree;
        return;
    }
    if (t.activateMinute > gD.clockMinute || gD.trainDone[train] != 0 || gD.clockTick < 10) return;
    int rests;
    if (cycle % 2 != 0) rests = !hasExternalTurnaround(t);
    else if (cycle == 2) rests = t.direction > 0;
    else if (cycle == 4) rests = t.direction <= 0;
    else rests = 0;
    if (rests || appearanceWaitsForUnit(train)) return;
    appear(train, t);
    runNumbersChanged();
}

}  // namespace

void runTimeTriggers() {
    runNumbersChanged();
    fillDroppedCategories();
    const int cycle = gD.clockTick % 6;
    for (int i = 0; i < trainsInUse(); ++i) {
        if (i + 4 < kTrainTableSize) {
            // The lines the next records are read at: the head, the turnaround place, the run
            // numbers, the category.
            const char* ahead = reinterpret_cast<const char*>(&trainTable[i + 4]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + offsetof(TrainRecord, viaExtra[23]));
            __builtin_prefetch(ahead + offsetof(TrainRecord, runNo));
            __builtin_prefetch(ahead + offsetof(TrainRecord, category));
        }
        TrainRecord& t = trainTable[i];
        reprocessMark[i] = 0;
        if (t.state == kTrainFree) continue;  // a free record has nothing to do here
        if (t.state == kTrainNotAppeared) {
            // Nor has a train that is not due within two minutes.
            if (t.activateMinute > gD.clockMinute + 2) continue;
            triggerDueTrain((int16_t)i, t, cycle);
        } else {
            triggerTrain((int16_t)i, t);
        }
        if (t.state > kTrainNotAppeared || reprocessMark[i] != 0) trainInPlay[i] = 1;
    }
    runNumbersChanged();  // the clock and the shell change the table before the next question
}
