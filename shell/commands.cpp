// The in-game commands.
#include "shell/commands.h"

#include "kit/kit.h"
#include "kit/sound.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/pause_menu.h"
#include "sim/route.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

// No track playing: handle -1 and no fade; resetGameMusic puts back the same pair.
GameMusic gameMusic = {-1, 0};

namespace {

// holdOrRelease reads this value as the mark of a held departure: a train whose activateMinute
// equals it is released, any other is held by setting it.
constexpr int16_t kHeldMinute = 7200;        // activateMinute of a train whose departure is held
constexpr int16_t kInstructionMark = 300;    // trackTimer of the platform of the train chosen
constexpr int16_t kShuntable = 51;           // via[22] of a train that may go to a station track
constexpr int kStateCoupling = 6, kStateHalted = 5, kStateAtPlatform = 11;

// Clamps to kLevelMin..kLevelMax, so 9 + 1 stays 9 and 1 - 1 stays 1.
void changeLevel(int32_t& value, int step) {
    int v = value + step;
    value = v < kLevelMin ? kLevelMin : v > kLevelMax ? kLevelMax : v;
}

// Widens, clamps through the int32_t version, then narrows; a clamped level of 1..9 always fits.
void changeLevel(int16_t& value, int step) {
    int32_t v = value;
    changeLevel(v, step);
    value = (int16_t)v;
}

void changeRunMode() {
    static const struct {
        int from, to;
        const char* line;
    } kCycle[] = {
        {0, 3, "※※※※※ 【手動】に切り替えました。（通常実行） ※※※※※"},
        {1, 3, "※※※※※ 【手動】に切り替えました。（通常実行） ※※※※※"},
        {2, 4, "※※※※※ 【手動】に切り替えました。（遅延回復） ※※※※※"},
        {3, 1, "※※※※※ 【自動２】に切り替えました。（通常実行） ※※※※※"},
        {4, 2, "※※※※※ 【自動２】に切り替えました。（遅延回復） ※※※※※"},
    };
    // The first row matching runFlg wins: 0 or 1 goes to 3, 3 to 1, and 2 and 4 swap. A runFlg not
    // in the table stays as it is and logs nothing, but the caption and redraw still follow.
    for (const auto& c : kCycle) {
        if (gC.runFlg != c.from) continue;
        gC.runFlg = (int16_t)c.to;
        putLog("%s", c.line);
        break;
    }
    setGameCaption();
    redrawRequest = 1;
}

// The level digits beside the speed and volume buttons: 22 x 32 glyphs.
int digitPicture(int level) { return level >= 0 && level <= 10 ? glyph22[level] : -1; }

void drawLevels() {
    DrawGraph(39, 898, digitPicture(gC.gameSpeed), 1);
    DrawGraph(1859, 912, digitPicture(gC.bgmVolume), 1);
    DrawGraph(1859, 974, digitPicture(gC.seVolume), 1);
    if (gC.seMute) DrawGraph(1830, 859, pictureA[kMutePicture], 1);
}

// The platform whose highlight marks the train chosen for an instruction, -1 none.
int markedPlatform() {
    // The first platform whose timer holds the instruction mark wins; the loop stops at
    // lastPlatform and never reads past kLocations.
    for (int p = 0; p <= lastPlatform && p < kLocations; ++p)
        if (gD.trackTimer[p] == kInstructionMark) return p;
    return -1;
}

// Board b belongs to platform b, board 0 to platform 11.
int16_t& boardMark(int platform) { return gD.boardState[platform == 11 ? 0 : platform][3]; }

void clearMark(int c) {
    // With no marked platform (-1) there is nothing to clear.
    if (c < 0) return;
    boardMark(c) = 0;
    gD.trackTimer[c] = 0;
}

void holdOrRelease(TrainRecord& t, int c) {
    // Only a coupling or at-platform train is held or released; for others the mark is dropped, or
    // with no mark the operation is taken back.
    if (t.state == kStateCoupling || t.state == kStateAtPlatform) {
        if (t.activateMinute == kHeldMinute) {
            // A release departs at the scheduled minute if it is still ahead, else the next
            // minute: clock 600 and schedule 595 give 601.
            t.activateMinute = t.schedDeparture > gD.clockMinute ? t.schedDeparture : (int16_t)(gD.clockMinute + 1);
            clearMark(c);
        } else {
            if (c >= 0) {
                // -1 is the held mark, which the boards draw as a red strip.
                boardMark(c) = -1;
                gD.trackTimer[c] = 0;
            }
            t.activateMinute = kHeldMinute;
            t.progress = 0;
        }
    } else if (c >= 0) {
        gD.trackTimer[c] = 0;
    } else {
        undoOpLog();
    }
}

void moveToStationTrack(int16_t train, TrainRecord& t, int s, int c) {
    if (t.state != kStateAtPlatform && t.state != kStateHalted) {
        undoOpLog();
        return;
    }
    // s runs from lastPlatform + 1 to lastPlatform + 8, so the index is 0..7; the track takes the
    // train only while its button shows.
    if (instrButton[s - lastPlatform - 1].shown == 1) {
        int rc = addViaPathEx(train, (int16_t)s);
        putLog("%d 番線の %d 列車を %d 線に退避　rc=%d", t.location, t.trainNo, s, rc);
        clearMark(c);
        gD.trackTimer[s] = 5;
    } else if (c >= 0) {
        gD.trackTimer[c] = 0;
    } else {
        undoOpLog();
    }
}

}  // namespace

void applyGameMusicVolume() {
    // A level of 9 gives 255 and 5 gives 1275 / 9 = 141 in integer division.
    if (!gameMusic.fading) ChangeVolumeSoundMem(gC.seMute ? 0 : gC.bgmVolume * 255 / 9, gameMusic.handle);
}

void handleInstruction(int op) {
    const int isTrack = op > lastPlatform && op <= lastPlatform + 8;
    if (op != kOpHold && op != kOpCancel && !isTrack) return;
    // A chosen train is held in selection as -100 - index, so -103 is train 3 and any value above
    // -100 is no train.
    const int train = -100 - gD.selection;
    // runFlg 3 and 4 are the manual modes; instructions in the others are taken back.
    if (gC.runFlg < 3 || gD.selection > -100 || train < 0 || train >= kTrainTableSize) {
        undoOpLog();
        return;
    }
    TrainRecord& t = trainTable[train];
    const int c = markedPlatform();
    if (op == kOpHold) {
        holdOrRelease(t, c);
    } else if (op == kOpCancel) {
        if (c >= 0) gD.trackTimer[c] = 0;
        else undoOpLog();
    } else {
        moveToStationTrack((int16_t)train, t, op, c);
    }
    // Every instruction that gets this far uses up the choice, whether it applied or not.
    gD.selection = -1;
    redrawRequest = 1;
}

int handleGameCommand(int op, int* runResult) {
    switch (op) {
        case 0: break;  // no operation this iteration: the levels are drawn all the same
        case kOpModeChange: changeRunMode(); break;
        case kOpSpeedUp:
        case kOpSpeedDown:
            changeLevel(gC.gameSpeed, op == kOpSpeedUp ? 1 : -1);
            break;
        case kOpMusicUp:
        case kOpMusicDown:
            changeLevel(gC.bgmVolume, op == kOpMusicUp ? 1 : -1);
            applyGameMusicVolume();
            break;
        case kOpEffectUp:
        case kOpEffectDown:
            changeLevel(gC.seVolume, op == kOpEffectUp ? 1 : -1);
            break;
        case kOpMute:
            gC.seMute = gC.seMute ? 0 : 1;
            applyGameMusicVolume();
            break;
        case kOpMenu: break;
        default: handleInstruction(op); break;
    }
    // Before the pause menu, which keeps the screen as it stands for its background.
    drawLevels();
    // The menu's result replaces the game's only when it ended the run; resuming keeps the loop
    // going.
    if (op == kOpMenu) {
        int result = runPauseMenu();
        if (result != kPauseResumed) {
            *runResult = result;
            return 1;
        }
    }
    return 0;
}

void resetGameMusic() { gameMusic = {-1, 0}; }
