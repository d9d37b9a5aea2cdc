// Phase 1 of the step, the time triggers: extra trains dropped, run numbers, departure announcements,
// the six-tick cycle, appearance on the entrance line, first moves, partners found, and the list of
// the trains that wait for a route.
#include <cassert>
#include <cstddef>
#include <cstring>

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
int droppedCategoriesFor = -1;  // the level the table was filled for, -1 none yet

void fillDroppedCategories() {
    if (droppedCategoriesFor == gC.rinjiOpt) return;
    for (int c = 0; c < kCategoryTable; ++c) droppedCategory[c] = (uint8_t)categoryDroppedAt(c, gC.rinjiOpt);
    droppedCategoriesFor = gC.rinjiOpt;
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

// Set when a train appeared in this phase 1: the records after it see a changed railway, and the
// roster (below) no longer describes the table.
int appearedInPass = 0;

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
    if (t.state != kTrainNotAppeared) {
        appearedInPass = 1;
        runNumbersChanged();  // it holds its units now
    }
}

// Phase 1's share of one record, whatever its state.
void visitRecord(int i, int cycle) {
    TrainRecord& t = trainTable[i];
    reprocessMark[i] = 0;
    if (t.state == kTrainFree) return;  // a free record has nothing to do here
    if (t.state == kTrainNotAppeared) {
        // Nor has a train that is not due within two minutes.
        if (t.activateMinute > gD.clockMinute + 2) return;
        triggerDueTrain((int16_t)i, t, cycle);
    } else {
        triggerTrain((int16_t)i, t);
    }
    if (t.state > kTrainNotAppeared || reprocessMark[i] != 0) setTrainInPlay(i);
}

// Every record from `first` on, in table order.
void visitAllFrom(int first, int cycle) {
    for (int i = first; i < trainsInUse(); ++i) {
        if (i + 8 < kTrainTableSize) __builtin_prefetch(&trainTable[i + 8]);
        if (i + 4 < kTrainTableSize && trainTable[i + 4].state == kTrainNotAppeared &&
            trainTable[i + 4].activateMinute <= gD.clockMinute + 2) {
            // The lines a due train is read at besides its first: the turnaround place, the run
            // numbers, the category.
            const char* ahead = reinterpret_cast<const char*>(&trainTable[i + 4]);
            __builtin_prefetch(ahead + offsetof(TrainRecord, viaExtra[23]));
            __builtin_prefetch(ahead + offsetof(TrainRecord, runNo));
            __builtin_prefetch(ahead + offsetof(TrainRecord, category));
        }
        visitRecord(i, cycle);
    }
}

// The roster of phase 1 for the rest of a game minute. Within one minute a free record stays free, a
// train not due within two minutes stays so, and a train due but not yet appeared keeps its timetable
// fields, unless the step itself makes a train appear or makes a record, or writes the returning train
// of a turnaround, which has not appeared (brought forward as the outgoing train's route is set, or
// given the other turnaround track): each of these drops the roster where it happens. Nothing outside
// the step writes such records in the middle of a minute (the player's commands, the 28:00 rule and
// the end test act on trains in play; loads and the clock's minute work come with a new clock). So a
// pass over every record at the first tick of a minute, or after any of those events, tells the rest
// of the minute's ticks which records to look at and, for the due trains, what decides their
// appearance. The roster holds for the next tick only while the clock goes on by one tick in the same
// minute with the same number of records and extra-train level; else the next phase 1 looks at every
// record again. The debug builds check at every tick that the roster still describes the table.
constexpr int kBeforeTick10 = 0;
constexpr int kTickClasses = 5;  // before tick 10, then by tick mod 6: odd, 2, 4, 0

int tickClass(int tick) {
    if (tick < 10) return kBeforeTick10;
    int m = tick % 6;
    return m % 2 != 0 ? 1 : m == 2 ? 2 : m == 4 ? 3 : 4;
}

struct DueTrain {
    int16_t activateMinute;
    int16_t direction;
    int16_t runNo[2];
    uint8_t turnsOutside;  // its turnaround place is an external-turnaround platform
};

struct TriggerRoster {
    int valid;
    int16_t minute;
    int16_t tick;  // of the last phase 1
    int16_t trainCount;
    int16_t rinjiOpt;
    int entries;
    int16_t train[kTrainTableSize];
    uint8_t due[kTrainTableSize];  // 1 a due train described by dueTrain, 0 looked at whole
    DueTrain dueTrain[kTrainTableSize];
    // For each tick class, the entries that may do anything in such a tick, in table order.
    int16_t visit[kTickClasses][kTrainTableSize];
    int visits[kTickClasses];
    // The same without the due trains that waited for a unit when the roster was made, and the
    // run-number table then: while the table is the same, they wait still.
    int16_t unitFreeVisit[kTickClasses][kTrainTableSize];
    int unitFreeVisits[kTickClasses];
    RunNumberEntry units[kRunNumberEntries];
};
TriggerRoster roster;

int rosterHolds() {
    return roster.valid && roster.minute == gD.clockMinute && gD.clockTick == roster.tick + 1 &&
           roster.trainCount == gD.trainCount && roster.rinjiOpt == gC.rinjiOpt;
}

// After a pass over every record: the roster for the following ticks of this minute.
void buildRoster() {
    TriggerRoster& r = roster;
    r.entries = 0;
    for (int& n : r.visits) n = 0;
    for (int& n : r.unitFreeVisits) n = 0;
    std::memcpy(r.units, runNumberTable, sizeof r.units);
    runNumbersChanged();
    auto add = [&r](int c, int e, int waitsForUnit) {
        r.visit[c][r.visits[c]++] = (int16_t)e;
        if (!waitsForUnit) r.unitFreeVisit[c][r.unitFreeVisits[c]++] = (int16_t)e;
    };
    const int minute = gD.clockMinute;
    for (int i = 0; i < trainsInUse(); ++i) {
        const TrainRecord& t = trainTable[i];
        if (t.state == kTrainFree) continue;
        if (t.state == kTrainNotAppeared && t.activateMinute > minute + 2) continue;
        int e = r.entries++;
        r.train[e] = (int16_t)i;
        int due = t.state == kTrainNotAppeared && !isDropped(t.category);
        r.due[e] = (uint8_t)due;
        if (!due) {
            for (int c = 0; c < kTickClasses; ++c) add(c, e, 0);
            continue;
        }
        DueTrain& d = r.dueTrain[e];
        d = {t.activateMinute, t.direction, {t.runNo[0], t.runNo[1]}, (uint8_t)hasExternalTurnaround(t)};
        // A train due later in the minute's two-minute window does nothing before the next minute.
        if (d.activateMinute > minute) continue;
        int waits = unitsWaitedFor(d.runNo[0], d.runNo[1]) == 1;
        if (d.turnsOutside) add(1, e, waits);
        if (d.direction <= 0) add(2, e, waits);
        if (d.direction > 0) add(3, e, waits);
        add(4, e, waits);
    }
    r.minute = gD.clockMinute;
    r.trainCount = gD.trainCount;
    r.rinjiOpt = gC.rinjiOpt;
    r.valid = 1;
}

// What the pass over every record would find: every record left out is free or not due within two
// minutes, and every due train is as the roster describes it.
[[maybe_unused]] int rosterDescribesTable() {
    static uint8_t listed[kTrainTableSize];
    for (uint8_t& m : listed) m = 0;
    for (int e = 0; e < roster.entries; ++e) {
        int i = roster.train[e];
        listed[i] = 1;
        if (!roster.due[e]) continue;
        const TrainRecord& t = trainTable[i];
        const DueTrain& d = roster.dueTrain[e];
        if (t.state != kTrainNotAppeared || t.activateMinute != d.activateMinute || t.direction != d.direction ||
            t.runNo[0] != d.runNo[0] || t.runNo[1] != d.runNo[1] || hasExternalTurnaround(t) != d.turnsOutside ||
            isDropped(t.category))
            return 0;
    }
    for (int i = 0; i < trainsInUse(); ++i) {
        const TrainRecord& t = trainTable[i];
        if (listed[i] || t.state == kTrainFree) continue;
        if (t.state != kTrainNotAppeared || t.activateMinute <= gD.clockMinute + 2) return 0;
    }
    return 1;
}

// A due train of the roster in a tick whose class may let it appear (from tick 10, the cycle looking
// at it), as triggerDueTrain would treat it.
void triggerListedDueTrain(int16_t i, const DueTrain& d) {
    if (gD.trainDone[i] != 0) return;
    int waits = unitsWaitedFor(d.runNo[0], d.runNo[1]);
    if (waits < 0) waits = appearanceWaitsForUnit(i);
    if (waits) return;
    TrainRecord& t = trainTable[i];
    appear(i, t);
    if (t.state != kTrainNotAppeared) {
        appearedInPass = 1;
        runNumbersChanged();
        setTrainInPlay(i);
    }
}

}  // namespace

void forgetTriggerRoster() { roster.valid = 0; }

void runTimeTriggers() {
    runNumbersChanged();
    fillDroppedCategories();
    keepEntranceRoutes(1);
    appearedInPass = 0;
    const int cycle = gD.clockTick % 6;
    if (!rosterHolds()) {
        visitAllFrom(0, cycle);
        if (appearedInPass) roster.valid = 0;
        else buildRoster();
    } else {
        assert(rosterDescribesTable());
        const int c = tickClass(gD.clockTick);
        const int sameUnits = std::memcmp(runNumberTable, roster.units, sizeof roster.units) == 0;
        const int16_t* visit = sameUnits ? roster.unitFreeVisit[c] : roster.visit[c];
        const int n = sameUnits ? roster.unitFreeVisits[c] : roster.visits[c];
        for (int v = 0; v < n; ++v) {
            int e = visit[v];
            int i = roster.train[e];
            if (roster.due[e]) triggerListedDueTrain((int16_t)i, roster.dueTrain[e]);
            else visitRecord(i, cycle);
            if (appearedInPass) {
                // The railway changed under the roster: the rest of the table is looked at whole.
                roster.valid = 0;
                visitAllFrom(i + 1, cycle);
                break;
            }
        }
    }
    roster.tick = gD.clockTick;
    keepEntranceRoutes(0);
    runNumbersChanged();  // the clock and the shell change the table before the next question
}
