// The occupancy operations over gD.zaisenTable.
#include "sim/occupancy.h"

#include "tables/display_tables.h"
#include "sim/locks.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// Locations run from 0 to kLocations - 1; the kEveryLocation marker is not a location here and is
// handled only by delZaisen.
int isLocation(int location) { return location >= 0 && location < kLocations; }

// The slots in use; a count outside 0..4 in loaded data is read as what fits.
int slotsInUse(const ZaisenEntry& e) {
    if (e.count < 0 || e.count > kZaisenSlots) {
        putDebugLog("【範囲外】在線数：%d", e.count);
        // A negative count reads as empty and a count above kZaisenSlots as full, so no loop below
        // reads past the slot array.
        return e.count < 0 ? 0 : kZaisenSlots;
    }
    return e.count;
}

// The state of a train named by a slot; a bad index reads as a train that is gone.
int stateOf(int train) { return validTrain(train) ? trainTable[train].state : kTrainFree; }

// The removal rule: the other trains keep their order and move up; an emptied location forgets its
// length. 1 when the train was entered there.
int removeFrom(int location, int train) {
    ZaisenEntry& e = gD.zaisenTable[location];
    int used = slotsInUse(e);
    // Every slot naming the train is dropped, not just the first, and the other slots are kept in
    // their old order in keep.
    int found = 0, kept = 0;
    ZaisenSlot keep[kZaisenSlots];
    for (int s = 0; s < used; ++s) {
        if (e.slot[s].train == train) found = 1;
        else keep[kept++] = e.slot[s];
    }
    // Nothing is rewritten when the train is absent, so the entry's count and remembered length
    // stay as they were.
    if (!found) return 0;
    // Freed slots past the kept ones are reset to train -1, mode 0. For example, removing the
    // middle train of three leaves the first two slots filled and count 2.
    for (int s = 0; s < kZaisenSlots; ++s) e.slot[s] = s < kept ? keep[s] : ZaisenSlot{-1, 0};
    e.count = (int16_t)kept;
    if (kept == 0) gD.zaisenAux[location] = 0;
    return 1;
}

// Appends in mode 1 (whatever was asked: the clean-up derives the mode again); -1 when full.
int append(ZaisenEntry& e, int used, int16_t train) {
    if (used >= kZaisenSlots) {
        putDebugLog("【範囲外】在線枠あふれ：列車%d", train);
        return -1;
    }
    // The slot is always written as standing, whatever mode the caller asked for.
    e.slot[used] = {train, kZaisenStanding};
    e.count = (int16_t)(used + 1);
    return used;
}

// The decision of addZaisen for an occupied location: the slot index the train now holds, or -1.
int enterOccupied(ZaisenEntry& e, int used, int16_t train, int16_t mode) {
    // The slots are examined in order and the first one that decides returns, so a rule firing on
    // an earlier slot settles the result before a later slot of the same train is seen.
    for (int s = 0; s < used; ++s) {
        ZaisenSlot& slot = e.slot[s];
        if (slot.train == train) {
            // Already entered: only a reservation takes the requested mode.
            if (slot.mode == kZaisenReserved && mode != kZaisenReserved)
                slot.mode = mode == kZaisenRegister ? kZaisenStanding : mode;
            return s;
        }
        switch (mode) {
            case kZaisenReserved:
                // A reservation is refused once an earlier slot holds a standing train or one
                // standing to be coupled.
                if (slot.mode == kZaisenStanding || slot.mode == kZaisenCoupling) return -1;
                if (slot.mode == kZaisenReserved) {
                    int other = stateOf(slot.train);
                    // Another train's reservation is taken over only when that train is in neither
                    // state 3 nor state 8.
                    if (other == 3 || other == 8) return -1;
                    slot = {train, kZaisenReserved};
                    return s;
                }
                break;
            case kZaisenRegister:
                if (slot.mode == kZaisenReserved) {
                    slot = {train, kZaisenStanding};
                    return s;
                }
                break;
            default:  // standing, or standing to be coupled
                if (slot.mode == kZaisenStanding || slot.mode == kZaisenLeaving) return -1;
                // A slot standing to be coupled admits only another coupling request; a plain
                // standing request is refused.
                if (slot.mode == kZaisenCoupling && mode != kZaisenCoupling) return -1;
                if (slot.mode == kZaisenReserved) {
                    slot = {train, mode};
                    return s;
                }
                break;
        }
    }
    // No slot decided, so the train joins behind the others, or -1 when all slots are used.
    return append(e, used, train);
}

}  // namespace

int addZaisen(int16_t location, int16_t train, int16_t mode) {
    // A bad location returns -1 before the lock is taken, so nothing has to be released.
    if (!isLocation(location)) return -1;
    int lock = takeLock(kOccupancyLock);
    int result = -1;
    ZaisenEntry& e = gD.zaisenTable[location];
    int used = slotsInUse(e);
    int valid = mode == kZaisenStanding || mode == kZaisenCoupling || mode == kZaisenRegister ||
                mode == kZaisenLeaving || mode == kZaisenReserved;
    if (valid && !isClosedPlatform(location)) {
        int slot = -1;
        // Leaving only re-marks a slot the train already holds; it never creates one and gives -1
        // for a train not entered there.
        if (mode == kZaisenLeaving) {
            for (int s = 0; s < used; ++s) {
                if (e.slot[s].train == train) {
                    e.slot[s].mode = kZaisenLeaving;
                    slot = s;
                    break;
                }
            }
            result = slot < 0 ? -1 : 0;
        } else {
            if (used == 0) {
                // A register request on an empty location enters the train as standing.
                e.slot[0] = {train, mode == kZaisenRegister ? kZaisenStanding : mode};
                e.count = 1;
                slot = 0;
            } else {
                slot = enterOccupied(e, used, train, mode);
            }
            // Results: -1 refused, 0 entered, and on tracks 12 and 13 also 1 for a train entered
            // behind the first one.
            if (slot < 0) {
                result = -1;
            } else if (location == 12 || location == 13) {
                // A station track that holds two trains one behind the other remembers the first one's length.
                if (slot == 0) {
                    // This runs whenever the train holds slot 0, including a repeated entry, so
                    // the remembered length is written again each time.
                    gD.zaisenAux[location] = validTrain(train) ? trainTable[train].trainLength : 0;
                    result = 0;
                } else {
                    result = 1;
                }
            } else {
                result = 0;
            }
        }
    }
    releaseLock(lock);
    return result;
}

int checkZaisen(int16_t location) {
    if (!isLocation(location)) return -1;
    int lock = takeLock(kOccupancyLock);
    int result;
    const ZaisenEntry& e = gD.zaisenTable[location];
    int used = slotsInUse(e);
    // Results: -1 closed or full, 0 empty, 1 a train there is in state 6, 2 reserved only,
    // otherwise the room left on track 12 or 13.
    if (isClosedPlatform(location)) {
        result = -1;
    } else if (used == 0) {
        result = 0;
    } else {
        int coupling = 0;
        for (int s = 0; s < used; ++s) {
            if (stateOf(e.slot[s].train) == 6) coupling = 1;
        }
        if (coupling) {
            result = 1;
        } else {
            // cls stays 1 once a standing or leaving slot is seen, so 9 survives only when there
            // is a reservation and no standing or leaving slot.
            int cls = 0, holding = 0;
            for (int s = 0; s < used; ++s) {
                switch (e.slot[s].mode) {
                    case kZaisenReserved:
                        if (cls != 1) cls = 9;
                        break;
                    case kZaisenLeaving:
                        // After the first standing or leaving slot, further leaving slots add
                        // nothing: slots leaving, leaving give holding 1.
                        if (cls != 1) {
                            cls = 1;
                            holding += 1;
                        }
                        break;
                    case kZaisenStanding:
                        cls = 1;
                        holding += 1;
                        break;
                    case kZaisenCoupling:
                        holding += 1;
                        break;
                    default:
                        break;
                }
            }
            if (cls == 9) {
                result = 2;
            } else if (location == 12 || location == 13) {
                int aux = gD.zaisenAux[location];
                // Worked case: one standing train of length 4 leaves 109 - 4 = 105; a second held
                // slot or a length of 9 or more gives -1.
                if (holding >= 2 || aux >= 9) result = -1;
                else result = 109 - aux;
            } else {
                result = -1;
            }
        }
    }
    releaseLock(lock);
    return result;
}

int findStandingTrain(int16_t location) {
    if (!isLocation(location)) return -1;
    int lock = takeLock(kOccupancyLock);
    int result = -1;
    const ZaisenEntry& e = gD.zaisenTable[location];
    int used = slotsInUse(e);
    for (int s = 0; s < used; ++s) {
        int state = stateOf(e.slot[s].train);
        // Only the first slot that qualifies is returned; a reservation or leaving slot never
        // counts, whatever its train's state.
        if (e.slot[s].mode == kZaisenStanding &&
            (state == kTrainHalted || state == kTrainAwaitingCoupling || state == kTrainAwaitingDeparture)) {
            result = e.slot[s].train;
            break;
        }
    }
    releaseLock(lock);
    return result;
}

int delZaisen(int16_t location, int16_t train) {
    if (!isLocation(location) && location != kEveryLocation) return -1;
    int lock = takeLock(kOccupancyLock);
    if (location == kEveryLocation) {
        for (int l = 0; l < kLocations; ++l) removeFrom(l, train);
    } else {
        removeFrom(location, train);
    }
    releaseLock(lock);
    // The location panels follow the table.
    clearTrackLabel(train, location);
    // The result is 0 whether or not the train was entered anywhere.
    return 0;
}

int cleanZaisen() {
    int lock = takeLock(kOccupancyLock);
    int16_t gone[kLocations * kZaisenSlots];
    int goneCount = 0;
    for (int l = 0; l < kLocations; ++l) {
        if (gD.bansenKind[l] < -1) continue;  // external-turnaround platforms keep their modes
        ZaisenEntry& e = gD.zaisenTable[l];
        int used = slotsInUse(e);
        for (int s = 0; s < used; ++s) {
            ZaisenSlot& slot = e.slot[s];
            // Reservations keep their mode and their train is never checked for being gone.
            if (slot.mode == kZaisenReserved) continue;
            int state = stateOf(slot.train);
            // Every slot that is not a reservation gets its mode derived again from its train's
            // state, so a leaving mark falls back to standing.
            if (state == kTrainAwaitingCoupling) slot.mode = kZaisenCoupling;
            else if (state == kTrainFree) gone[goneCount++] = slot.train;
            else slot.mode = kZaisenStanding;
        }
    }
    // Gone trains are removed only after the scan, because removeFrom moves slots up and would
    // shift the indices the scan walks. They are removed from every location, skipped ones
    // included.
    for (int g = 0; g < goneCount; ++g) {
        for (int l = 0; l < kLocations; ++l) removeFrom(l, gone[g]);
    }
    releaseLock(lock);
    return 0;
}

int countLateDepartures() {
    int late = 0;
    // Only platform locations 0 to lastPlatform are counted.
    for (int l = 0; l <= lastPlatform && l < kLocations; ++l) {
        const ZaisenEntry& e = gD.zaisenTable[l];
        // The count is clamped here as slotsInUse does, but without a log line.
        int used = e.count < 0 ? 0 : e.count > kZaisenSlots ? kZaisenSlots : e.count;
        for (int s = 0; s < used; ++s) {
            if (e.slot[s].mode != kZaisenStanding) continue;
            int t = e.slot[s].train;
            if (t < 0 || t >= kTrainTableSize) continue;
            const TrainRecord& r = trainTable[t];
            if (isOnRoute(r.state)) continue;
            // A departure counts as late once it is more than one minute past: at clock minute
            // 600, 598 counts and 599 does not; 0 means no scheduled departure.
            if (r.schedDeparture > 0 && r.schedDeparture < gD.clockMinute - 1) late += 1;
        }
    }
    // The total is returned negated: three late trains give -3.
    return -late;
}
