// The operation flow: reading one operation a tick, the replay's filters and feed, recording, and
// the platform and train choices.
#include "shell/operation.h"

#include "shell/input.h"
#include "shell/loop_state.h"
#include "shell/run_state.h"
#include "tables/sound_play.h"
#include "sim/admission.h"
#include "sim/occupancy.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

int32_t replayCount = 0;

namespace {

constexpr int16_t kSelectedMark = 200;     // the selected location and the platforms its train may enter
constexpr int16_t kSecondChoiceMark = 210; // platforms it may enter as a second choice
constexpr int16_t kInstructionMark = 300;  // the platform of the train chosen for an instruction
constexpr int16_t kFlash = 5;
constexpr int16_t kErrorSound = 11;


void clearTimers() {
    for (int16_t& t : gD.trackTimer) t = 0;
}

// Operations that change the game go into the live log.
int isRecorded(int op) {
    return (op >= 0 && op < kLocations) || op == kOpHold || op == kOpCancel || op == kOpModeChange;
}

// A selection that names no location and no train (a damaged save) means none.
void checkSelection() {
    const int s = gD.selection;
    if (s == -1 || (s >= 0 && s < kLocations)) return;
    if (s <= -100 && -100 - s < kTrainTableSize) return;
    putDebugLog("【範囲外】選択：%d", s);
    gD.selection = -1;
}

// Selects a location whose train waits for the player to choose its platform, and marks the
// platforms it may enter.
void selectRequest(int r) {
    gD.selection = (int16_t)r;
    clearTimers();
    gD.trackTimer[r] = kSelectedMark;
    const int16_t train = gD.platformRequest[r];
    for (int p = 0; p <= lastPlatform && p < kLocations; ++p) {
        const int answer = canEnterPlatform(train, (int16_t)p);
        if (answer == 0) gD.trackTimer[p] = kSelectedMark;
        if (answer == 1) gD.trackTimer[p] = kSecondChoiceMark;
    }
}

// A station track or line: select it when its train waits for a platform, else the operation did
// nothing.
void chooseRequest(int r) {
    if (gD.platformRequest[r] >= 0) selectRequest(r);
    else undoOpLog();
}

// A platform while no location is selected: in the manual modes the train standing there is chosen
// for an instruction.
void choosePlatformTrain(int r) {
    if (!isManualMode(gC.runFlg) || gD.trackTimer[r] != 0 || isClosedPlatform(r)) {
        undoOpLog();
        return;
    }
    const int t = findStandingTrain((int16_t)r);
    if (t >= 0) {
        gD.selection = (int16_t)(-100 - t);
        clearTimers();
        gD.trackTimer[r] = kInstructionMark;
        return;
    }
    gD.selection = -1;
    for (int p = 0; p <= lastPlatform && p < kLocations; ++p)
        if (gD.trackTimer[p] >= 100) gD.trackTimer[p] = 0;
    playSound(kErrorSound);
    undoOpLog();
}

// An open platform for the train of the selected location.
void assignPlatform(int r) {
    const int16_t train = gD.platformRequest[gD.selection];
    const int answer = canEnterPlatform(train, (int16_t)r);
    if (answer != 0 && answer != 1) {
        setText(gD.gameMessage, "エラー：選択された番線には入ることができません");
        gD.gameMessageTimer = 10;
        playSound(kErrorSound);
        undoOpLog();
        gD.trackTimer[r] = kFlash;  // the selection stays: another platform can be tried at once
        return;
    }
    TrainRecord& t = trainTable[train];  // canEnterPlatform has checked the index
    t.destination = t.plannedPlatform = (int16_t)r;
    if (t.state == kTrainHalted) {
        t.state = t.location < kFirstLine ? kTrainShuntingToPlatform : kTrainAtHomeSignal;
        t.waitCounter = 0;
    }
    gD.platformRequest[gD.selection] = -1;
    gD.selection = -1;
    clearTimers();
    gD.trackTimer[r] = kFlash;
}

// The choice flows of a location operation r; the result of pollOperation.
int chooseLocation(int r) {
    checkSelection();
    if (isManualMode(gC.runFlg) && gD.selection <= -100 && r > lastPlatform && r <= lastPlatform + 8) return r;
    if (r > lastPlatform) {
        chooseRequest(r);
    } else if (gD.selection < 0) {
        choosePlatformTrain(r);
    } else if (!isClosedPlatform(r)) {
        assignPlatform(r);
    }
    return 0;
}

// The replay's end: from now the player may take over.
void endReplay() {
    replayState = 2;
    writeLogLine("※※※※※ 再現データが終了しました ※※※※※");
    setGameCaption();
}

// The recorded operation of this tick, or -1. Ends the replay once its last entry was taken.
int feedReplay() {
    const int count = replayCount < 0 ? 0 : replayCount > kOpLogMax ? kOpLogMax : replayCount;
    if (replayPos < 0 || replayPos > count) replayPos = 0;
    int op = -1, taken = -1;
    for (int i = replayPos; i < count; ++i) {
        const OpLogRecord& e = replayLog[i];
        if (e.minute > gD.clockMinute) break;
        if (e.minute == gD.clockMinute && e.tick == gD.clockTick) {
            op = e.op;
            taken = i;
            replayPos = i;
            break;
        }
    }
    if (count == 0 || taken == count - 1) endReplay();
    return op;
}

}  // namespace

void beginReplay() {
    replayCount = gL.XopCnt < 0 ? 0 : gL.XopCnt > kOpLogMax ? kOpLogMax : gL.XopCnt;
    replayPos = 0;
    replayState = 1;
}

int pollOperation() {
    // 1. Reading: one operation of each source; an input-only iteration keeps it for the next drawing.
    int keyOp = -1, mouseOp = -1;
    if (inputOnlyPass || pendingOp == 0) {
        const int m = readMouseOperation();
        if (m >= 0) {
            if (mouseB == 1) {
                mouseOp = m;
            } else if (m == lastMouseOp) {
                mouseOp = m;  // released on the target it was pressed on
                lastMouseOp = -1;
            } else {
                lastMouseOp = m;
            }
        }
        int k = readKeyOperation(1);
        if (k == 0) k = 10;  // the key 0 selects platform 10
        if (lastKeyOp == -1) {
            if (k != -1) lastKeyOp = k;
        } else if (k != lastKeyOp) {
            keyOp = lastKeyOp;  // a key acts when it is released
            lastKeyOp = -1;
        }
        if (inputOnlyPass) {
            if (keyOp >= 0) pendingOp = keyOp;
            else if (mouseOp >= 0) pendingOp = mouseOp;
            return 0;
        }
    } else {
        keyOp = pendingOp;
        pendingOp = 0;
    }

    // 2. Replay filters and the feed.
    auto blocked = [](int op) {
        if (replayState == 2) return op == kOpModeChange || op == kOpSaveOpLog;
        if (replayState == 1)
            return (op >= 0 && op < 201) || op == kOpHold || op == kOpCancel || op == kOpModeChange ||
                   op == kOpSaveOpLog;
        return false;
    };
    if (keyOp >= 0 && blocked(keyOp)) {
        keyOp = -1;
        lastKeyOp = -1;
    }
    if (mouseOp >= 0 && blocked(mouseOp)) {
        mouseOp = -1;
        lastMouseOp = -1;
    }
    if (replayState == 1) {
        const int fed = feedReplay();
        if (fed >= 0) {
            keyOp = fed;
            lastKeyOp = -1;
        }
    }

    // 3. The key (or recorded) operation wins over the mouse.
    const int op = keyOp >= 0 ? keyOp : mouseOp;
    if (op < 0) return 0;

    // 4. Recording. A full log takes nothing more: an operation that acted without its record would
    // make the replay differ from the game.
    if (isRecorded(op)) {
        if (gD.opCount < 0 || gD.opCount >= kOpLogMax) {
            putLog("操作ログが一杯（%d 件）なので、操作（%d）は受け付けませんでした。", gD.opCount, op);
            return 0;
        }
        gD.opLog[gD.opCount] = {gD.clockMinute, gD.clockTick, (int16_t)op};
        gD.opCount += 1;
        putTraceLog("%d ＞＞＞＞＞＞＞＞＞＞ 操作（%d）", 0, op);
    }

    // 5. Commands go back to the loop; other codes do nothing.
    if (op > 200) return op;
    if (op >= kLocations) return 0;
    // 6. Locations.
    return chooseLocation(op);
}

void resetReplayCount() { replayCount = 0; }
