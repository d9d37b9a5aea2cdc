// The run-number table: reservation when a train appears, release when it leaves.
#include "sim/run_numbers.h"

#include <cassert>

#include "sim/step.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/train_record.h"

RunNumberEntry runNumberTable[kRunNumberEntries];

namespace {

int carries(const RunNumberEntry& e, int16_t runNo) { return runNo > 0 && e.runNo == runNo; }

// Enters one run number in the first free entry; 1 when written.
int enter(int16_t train, int16_t runNo, const char* overflowTrace) {
    for (RunNumberEntry& e : runNumberTable) {
        if (e.runNo == 0) {
            e = {runNo, train, 1};
            return 1;
        }
    }
    putTrainLog(train, "%s", overflowTrace);
    return 0;
}

// The positive run numbers the table holds, one bit each; whether an entry holds a negative one (no
// timetable gives one) or a unit out at an external turnaround: the plain scan answers then.
struct HeldRunNumbers {
    int valid;
    int unusual;
    uint64_t bits[32768 / 64];
    int16_t held[kRunNumberEntries];
    int count;
};
HeldRunNumbers heldRunNumbers;

void buildHeldRunNumbers() {
    HeldRunNumbers& h = heldRunNumbers;
    for (int k = 0; k < h.count; ++k) h.bits[h.held[k] >> 6] = 0;
    h.count = 0;
    h.unusual = 0;
    for (const RunNumberEntry& e : runNumberTable) {
        if (e.runNo < 0 || (e.runNo > 0 && e.state == 3)) h.unusual = 1;
        if (e.runNo <= 0) continue;
        h.bits[e.runNo >> 6] |= uint64_t{1} << (e.runNo & 63);
        h.held[h.count++] = e.runNo;
    }
    h.valid = 1;
}

int isHeld(int16_t runNo) { return runNo > 0 && (heldRunNumbers.bits[runNo >> 6] >> (runNo & 63) & 1) != 0; }

}  // namespace

void clearRunNumberTable() {
    for (RunNumberEntry& e : runNumberTable) e = {0, 0, 0};
}

int runNumbersHeld() {
    for (const RunNumberEntry& e : runNumberTable)
        if (e.runNo > 0) return 1;
    return 0;
}

int isExternalTurnaroundTrain(int16_t train) {
    if (!validTrain(train)) return 0;
    int place = trainTable[train].viaExtra[23];
    if (place < 0) return 0;
    if (!validLocation(place)) return 0;
    return gD.bansenKind[place] < -1;
}

int checkRunNumbers(int16_t train) {
    if (!validTrain(train)) return 0;
    const TrainRecord& t = trainTable[train];
    if (t.state != kTrainNotAppeared) return 0;
    if (t.runNo[0] <= 0 && t.runNo[1] <= 0) return 0;
    // Each of the two numbers is looked for only when the timetable gives it.
    auto needed = [&](const RunNumberEntry& e) {
        return e.runNo != 0 && (e.runNo == t.runNo[0] || e.runNo == t.runNo[1]);
    };
    if (!isExternalTurnaroundTrain(train)) {
        for (const RunNumberEntry& e : runNumberTable) {
            if (needed(e)) return -1;
        }
        return 0;
    }
    // The returning train may appear while its unit is out at the turnaround.
    int busy = 0;
    for (const RunNumberEntry& e : runNumberTable) {
        if (!needed(e)) continue;
        if (e.state == 3) return 0;
        busy += 1;
    }
    return busy > 0 ? -1 : 0;
}

int appearanceWaitsForUnit(int16_t train) {
    if (!validTrain(train)) return 0;
    const TrainRecord& t = trainTable[train];
    if (t.state != kTrainNotAppeared || (t.runNo[0] <= 0 && t.runNo[1] <= 0)) return 0;
    if (!heldRunNumbers.valid) buildHeldRunNumbers();
    // Without a unit out at a turnaround a returning train waits for its units like any other.
    int waits = heldRunNumbers.unusual ? checkRunNumbers(train) < 0 : isHeld(t.runNo[0]) || isHeld(t.runNo[1]);
    assert(waits == (checkRunNumbers(train) < 0));  // a table changed without runNumbersChanged
    return waits;
}

int unitsWaitedFor(int16_t a, int16_t b) {
    if (a <= 0 && b <= 0) return 0;
    if (!heldRunNumbers.valid) buildHeldRunNumbers();
    if (heldRunNumbers.unusual) return -1;
    return isHeld(a) || isHeld(b);
}

void runNumbersChanged() { heldRunNumbers.valid = 0; }

int registerRunNumbers(int16_t train) {
    if (!validTrain(train)) return -1;
    TrainRecord& t = trainTable[train];
    if (isExternalTurnaroundTrain(train) && (t.runNo[0] > 0 || t.runNo[1] > 0)) {
        int taken = 0;
        for (int which = 0; which < 2; ++which) {
            for (RunNumberEntry& e : runNumberTable) {
                if (e.state != 3 || !carries(e, t.runNo[which])) continue;
                if (validTrain(e.train)) trainTable[e.train].runNoCountdown = 0;
                e.train = train;
                e.state = 1;
                taken += 1;
            }
        }
        if (taken > 0) return 0;
        putTrainLog(train, "【W】運番テーブル 外部折返指定レコード処理失敗");
    }
    int written = 0;
    if (t.runNo[0] > 0) {
        if (t.heldRunNo[0] <= 0) t.heldRunNo[0] = t.runNo[0];
        written += enter(train, t.runNo[0], "【エラー】運番テーブル オーバーフロー（１）");
    }
    if (t.runNo[1] > 0) {
        if (t.heldRunNo[1] <= 0) t.heldRunNo[1] = t.runNo[1];
        written += enter(train, t.runNo[1], "【エラー】運番テーブル オーバーフロー（２）");
    }
    return written > 0 ? 0 : -1;
}

int finishRunNumbers(int16_t train) {
    if (!validTrain(train)) return -1;
    TrainRecord& t = trainTable[train];
    int turnaround = isExternalTurnaroundTrain(train);
    int found = 0;
    for (int which = 0; which < 2; ++which) {
        int16_t runNo = t.heldRunNo[which];
        if (runNo <= 0) continue;
        for (RunNumberEntry& e : runNumberTable) {
            if (carries(e, runNo)) {
                e.state = turnaround ? 3 : 2;
                found = 1;
                break;
            }
        }
        // Deadheads and test runs free their unit sooner than trains that carry passengers.
        int attr = 0;
        if (inRange(t.outType, 16, "列車種別")) attr = gD.shubetsuTable[t.outType].typeAttrA;
        if (turnaround) t.runNoCountdown = (int16_t)(train + 2000);
        else t.runNoCountdown = attr < 3 ? 30 : 14;
    }
    return found ? 0 : -1;
}

int rebuildRunNumberTable() {
    clearRunNumberTable();
    if (gD.hdr[kHdrRunNumbersSaved] != 1) return 0;
    int used = 0;
    const int count = trainsInUse();
    for (int i = 0; i < count && used < kRunNumberEntries; ++i) {
        const TrainRecord& t = trainTable[i];
        int16_t held = t.heldRunNo[0] > 0 ? t.heldRunNo[0] : t.heldRunNo[1];
        if (held <= 0) continue;
        int16_t state;
        if (t.state > kTrainNotAppeared) state = 1;
        else if (t.state == kTrainFree && t.runNoCountdown > 0) state = t.runNoCountdown >= 2000 ? 3 : 2;
        else continue;
        runNumberTable[used++] = {held, (int16_t)i, state};
    }
    gD.hdr[kHdrRunNumbersSaved] = 0;
    forgetTriggerRoster();  // a load has put the records back
    return used;
}
