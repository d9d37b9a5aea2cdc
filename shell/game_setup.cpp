// The game set-up between the title menu and the game loop.
#include "shell/game_setup.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "shell/sound_loading.h"
#include "shell/start_pictures.h"
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/scoring.h"
#include "sim/step.h"
#include "sim/trains.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "state/train_record.h"
#include "tables/sound_play.h"

// Starts in the state resetBackgrounds restores. Entries 0..6 hold no picture (-1) and entry 7 is
// 0.
int32_t backgroundTable[8] = {-1, -1, -1, -1, -1, -1, -1, 0};

// loadBackgrounds calls this before each load, so any slot no set fills stays at -1.
void resetBackgrounds() {
    for (int i = 0; i < 7; ++i) backgroundTable[i] = -1;
    backgroundTable[7] = 0;
}

namespace {

// These are the clock minutes at which the background index steps up. backgroundIndexAt reads only
// entries 1..6, and 9999 lies past any minute of the day.
constexpr int kBackgroundSwitch[8] = {0, 277, 360, 1060, 1086, 1112, 1717, 9999};
// musicIndexAt reads only entries 3..7. The zeros at 0..2 are never compared, and 9999 is the
// sentinel returned past the last switch.
constexpr int kMusicSwitch[9] = {0, 0, 0, 480, 720, 960, 1140, 1320, 9999};
constexpr int kStartMinute = 180;  // 03:00, the clock of a game without a snapshot
// "%02d:%02d" needs 6 bytes with its terminator. Every label buffer handed to setLabel must hold
// this many, because snprintf is told this size.
constexpr int kLabelBytes = 32;

// A null marks pointer reads as every option unmarked.
int mark(const int32_t* marks, int n) { return marks != nullptr && marks[n] != 0 ? 1 : 0; }

// These are the delay-recovery modes: 2 is set by marks 8 and 9 together, 4 by mark 9 alone.
int recoveryRunMode() { return gC.runFlg == 2 || gC.runFlg == 4; }

// For example, minute 540 gives "09:00" and minute 260 gives "04:20".
void setLabel(char* label, int minute) { std::snprintf(label, kLabelBytes, "%02d:%02d", minute / 60, minute % 60); }

// The label of a delay-recovery start minute, or nothing for another minute.
void setRecoveryLabel(char* label) {
    // Only the four minutes that applyStartOptions can set are labelled. Any other chienTime
    // leaves the caller's default label, such as 04:20, in place.
    switch (gC.chienTime) {
        case 480: case 600: case 720: case 900: setLabel(label, gC.chienTime); break;
        default: break;
    }
}

// The label of start time n (1..6) in this build.
void setStartTimeLabel(char* label, int n) {
    // snapshotStartMinute is indexed from 0, so start time n reads entry n - 1. An n outside 1..6
    // leaves the label as it was.
    if (n < 1 || n > 6) return;
    setLabel(label, activeProfile().snapshotStartMinute[n - 1]);
}

// A fatal error of the set-up: logged, the kit ended, then shown.
int fatal(const char* message, int cleanTemp) {
    // The message is logged before the kit ends. The box is shown only after the kit and, when
    // cleanTemp is set, the temporary files are gone. Returning -1 lets callers write return
    // fatal(...).
    putLog("%s", message);
    DxLib_End();
    if (cleanTemp) cleanTempFiles();
    showErrorMessageBox(message, windowCaption);
    return -1;
}

// Setting -1 after deleting lets checks such as splashPicture == -1 see that the picture is gone.
void deleteGraph(int32_t& graph) {
    DeleteGraph(graph);
    graph = -1;
}

// The splash over the last title frame, in 16 frames.
void fadeTitleToSplash() {
    // The splash is loaded only if no handle is held. The current title frame is captured once,
    // and each of the 16 passes (border 0, 16, ..., 240) redraws the splash and blends the capture
    // over it through blendMask at the rising border.
    if (splashPicture == -1) splashPicture = loadSplashPicture();
    GetDrawScreenGraph(0, 0, 1920, 1024, screenCapture);
    for (int border = 0; border <= 240; border += 16) {
        DrawGraph(0, 0, splashPicture, 1);
        DrawBlendGraph(0, 0, screenCapture, 1, blendMask, border, 255);
        ScreenFlip();
    }
}

// The title menu's pictures the game does not use, and the splash.
void dropTitlePictures() {
    // splashPicture is deleted here, so setUpGame must run fadeTitleToSplash before this.
    for (int32_t& p : menuPicture) deleteGraph(p);
    deleteGraph(creditsPicture);
    for (int s = 0; s <= 4; ++s) deleteGraph(menuSheet[s]);
    deleteGraph(splashPicture);
}

// Loads pictures 1..5 of one set into backgroundTable[1..5]. The format's arguments differ by
// source: a user set takes (a, n), a year set (a, b, year, n), and the product set (a, b, a, n).
// Only a missing first picture fails the set with -1; later misses stay -1 in their slot.
int loadBackgroundSet(const char* format, const char* a, const char* b, int year, int user) {
    char path[256];
    for (int n = 1; n <= 5; ++n) {
        if (user) std::snprintf(path, sizeof path, format, a, n);
        else if (year) std::snprintf(path, sizeof path, format, a, b, year, n);
        else std::snprintf(path, sizeof path, format, a, b, a, n);
        backgroundTable[n] = LoadGraph(path);
        if (n == 1 && backgroundTable[1] == -1) return -1;
    }
    return 0;
}

// The sources are tried in order: the user's files, then the system-data year files (both only in
// user-data builds), then the product's files. When the build is not user-data, loaded stays -1,
// so the product set is always loaded.
void loadBackgrounds() {
    resetBackgrounds();
    int loaded = -1;
    if (userDataBuild == 1) {
        loaded = loadBackgroundSet("user\\%sB-0%d.png", runPrefix, nullptr, 0, 1);
        if (loaded != 0) loaded = loadBackgroundSet("%s%s\\Vd%dB-0%d.png", baseProductCode, dataSetLetter, systemDataYear, 0);
    }
    if (loaded != 0) loadBackgroundSet("%s%s\\%sB-0%d.png", productCode, dataSetLetter, 0, 0);
    // Both ends of the day reuse existing handles. Minute 100 gives index 1, shown by [0] (picture
    // 5), and minute 1800 gives index 7, shown by [6] (picture 1).
    backgroundTable[0] = backgroundTable[5];
    backgroundTable[6] = backgroundTable[1];
}

void fadeOutTitleMusic() {
    int title = soundHandle[10];
    // Returns at once unless the title music is reported playing (1).
    if (CheckSoundMem(title) != 1) return;
    // There are 30 steps of 20 ms, about 0.6 s of blocking. With bgmVolume 9 the first step is
    // 9*29*255/300 = 221 and the last is 0. seMute also silences this fade.
    for (int k = 29; k >= 0; --k) {
        ChangeVolumeSoundMem(gC.seMute ? 0 : gC.bgmVolume * k * 255 / 300, title);
        WaitTimer(20);
    }
    StopSoundMem(title);
}

void startGameMusic() {
    // Must run after gD.clockMinute is final. Minute 180 gives music index 3 and so
    // soundHandle[12]; the handles used are soundHandle[12..17].
    int m = musicIndexAt(gD.clockMinute);
    int handle = soundHandle[9 + m];
    ChangeVolumeSoundMem(musicVolume(), handle);
    PlaySoundMem(handle, DX_PLAYTYPE_BACK, 1);
}

const char* modeName() {
    // Names the run mode for the start log line. Unknown flags give an empty name.
    switch (gC.runFlg) {
        case 0: return "自動１";
        case 1: case 2: return "自動２";
        case 3: case 4: return "手動";
        default: return "";
    }
}

void setStartCaption() {
    const char* replay = replayMark();
    setGameCaption();
    putLog("ゲームを開始しました。%s start:%02d:%02d  %s%s", gameDescription, gD.clockMinute / 60, gD.clockMinute % 60,
           modeName(), replay);
}

// A loaded state without panel positions: the built-in ones, and the instruction buttons packed
// against the box so that the next save keeps them.
void packButtonPositions() {
    // A positive clock-box x marks a state that already holds panel positions, so it is left
    // alone.
    if (gD.hdr[kHdrClockBoxX] > 0) return;
    setBuiltInPanelPositions();
    int bx = gD.hdr[kHdrInstrBoxX], by = gD.hdr[kHdrInstrBoxY];
    for (int j = 0; j < 10; ++j) {
        const InstrButton& b = instrButton[j];
        // Each position is stored relative to the instruction box. A button at (769, 760) with the
        // box at (749, 753) stores 20*10000 + 7 + 10001000 = 10201007. Buttons with x <= 0 keep
        // their entry.
        if (b.x > 0) gD.hdr[kHdrButtonPos + j] = (b.x - bx) * 10000 + (b.y - by) + 10001000;
    }
}

// These tables are not kept in the loaded state, so every set-up rebuilds them from it.
void rebuildUnsavedTables() {
    rebuildRunNumberTable();
    rebuildPairTable();
    clearScorePopups();
}

void forceScoring() {
    // A data-generation run with xScore writes the header mark. A user-data build turns xScore on
    // when the loaded header carries that mark, and xScore 1 always shows the score.
    if (dataGenBuild == 1) {
        if (xScore == 1) {
            gD.hdr[kHdrScoreForcedMark] = 1;
            gC.hideScore = 0;
        }
    } else if (userDataBuild == 1) {
        if (xScore == 0 && gD.hdr[kHdrScoreForcedMark] == 1) xScore = 1;
        if (xScore == 1) gC.hideScore = 0;
    }
}

// The first train registered at platform 11 leaves the game, with the run numbers it holds.
void removePlatform11Train() {
    // Takes the first of platform 11's four slots that holds a train, and stops when the index
    // falls outside trainTable.
    const ZaisenEntry& e = gD.zaisenTable[11];
    int16_t t = -1;
    for (int s = 0; s < 4 && t < 0; ++s)
        if (e.slot[s].train >= 0) t = e.slot[s].train;
    if (t < 0 || t >= kTrainTableSize) return;
    TrainRecord& r = trainTable[t];
    // Each positive run number the train holds clears the first matching runNumberTable entry
    // before the train is removed.
    for (int k = 0; k < 2; ++k) {
        if (r.heldRunNo[k] <= 0) continue;
        for (RunNumberEntry& n : runNumberTable) {
            if (n.runNo == r.heldRunNo[k]) {
                n = {0, 0, 0};
                break;
            }
        }
        r.runNoCountdown = 0;
    }
    removeTrain(t);
}

template <typename T>
int clampLevel(T& v, int lo, int hi) {
    // Returns 1 after moving v to the nearer bound. For example, gameSpeed 12 becomes 9 and
    // gameSpeed 0 becomes 1.
    if (v >= lo && v <= hi) return 0;
    v = (T)(v < lo ? lo : hi);
    return 1;
}

// Zeroes record bytes [from, to] of a train.
void clearBytes(TrainRecord& t, int from, int to) { std::memset(reinterpret_cast<uint8_t*>(&t) + from, 0, (size_t)(to - from + 1)); }

}  // namespace

// [SECTION] schedules

int backgroundIndexAt(int minute) {
    // Counts the switches reached. Minute 400 passes 277 and 360 and gives index 3; minute 1800
    // gives 7.
    int i = 1;
    for (int k = 1; k <= 6; ++k)
        if (minute >= kBackgroundSwitch[k]) i += 1;
    return i;
}

int musicIndexAt(int minute) {
    // Minute 1000 passes 480, 720 and 960 and gives index 6; any minute below 480 gives 3.
    int m = 3;
    for (int k = 3; k <= 7; ++k)
        if (minute >= kMusicSwitch[k]) m += 1;
    return m;
}

// Out-of-range indexes return the same 9999 as the sentinel entries.
int backgroundSwitchMinute(int index) { return index >= 0 && index < 8 ? kBackgroundSwitch[index] : 9999; }
int musicSwitchMinute(int index) { return index >= 0 && index < 9 ? kMusicSwitch[index] : 9999; }

// [SECTION] options

void applyStartOptions(const int32_t* marks, char* label) {
    // Manual (3) is the default. Mark 7 gives 0, but mark 8 overrides it with 1, or 2 when mark 9
    // is also set. Mark 9 alone gives 4.
    gC.runFlg = 3;
    if (mark(marks, 7)) gC.runFlg = 0;
    if (mark(marks, 8)) gC.runFlg = mark(marks, 9) ? 2 : 1;
    else if (mark(marks, 9)) gC.runFlg = 4;
    gC.amaiFlg = (int16_t)mark(marks, 64);
    // User-data builds always hide the score. Builds with a score switch keep the previous choice
    // in hideScoreKept and set showScoreSet as the inverse of mark 67.
    if (userDataBuild == 1) {
        gC.hideScore = 1;
    } else if (activeProfile().scoreDisplaySwitch) {
        hideScoreKept = gC.hideScore;
        gC.hideScore = (int16_t)mark(marks, 67);
        gC.showScoreSet = (int16_t)(mark(marks, 67) ? 0 : 1);
    } else {
        gC.hideScore = (int16_t)mark(marks, 67);
    }
    gC.seMute = (int16_t)mark(marks, 55);
    gC.extraSeOff = 1;
    gC.closedPlatform[0] = 0;
    // Platforms 1..10 read marks 15..24 and platform 11 reads mark 14. A platform with no rosen
    // length is never closed.
    for (int p = 1; p <= 10; ++p) gC.closedPlatform[p] = (int16_t)(gD.rosenLength[p] > 0 ? mark(marks, 14 + p) : 0);
    gC.closedPlatform[11] = (int16_t)(gD.rosenLength[11] > 0 ? mark(marks, 14) : 0);
    // The last marked of marks 10..13 wins. With none marked, rinjiOpt keeps its earlier value.
    for (int k = 0; k < 4; ++k)
        if (mark(marks, 10 + k)) gC.rinjiOpt = (int16_t)k;
    for (int k = 0; k < 4; ++k) gD.hdr[kHdrScore + k] = 0;

    // The default is 03:00. sdataFlg 0 means no start time was chosen, and setUpGame later turns
    // it into 10 when no save is loaded.
    setLabel(label, kStartMinute);
    gC.sdataFlg = 0;
    if (recoveryRunMode()) {
        static const int16_t kRecoveryStart[4] = {480, 600, 720, 900};
        // Marks 1..4 choose 480, 600, 720 or 900, and a later mark wins. With none marked,
        // chienTime keeps its earlier value.
        for (int n = 1; n <= 4; ++n) {
            if (!mark(marks, n)) continue;
            gC.chienTime = kRecoveryStart[n - 1];
            setLabel(label, gC.chienTime);
        }
    } else if (dataGenBuild == 0) {
        // Start times 1..6 become sdataFlg 11..16; setUpGame later loads snapshot sdataFlg - 10.
        for (int n = 1; n <= 6; ++n) {
            if (!mark(marks, n)) continue;
            gC.sdataFlg = (int16_t)(10 + n);
            setStartTimeLabel(label, n);
        }
    }
    gD.singleTrack[0] = -4;
    gD.singleTrack[1] = 0;
    gD.singleTrack[2] = 0;
    // Called after every option above is set.
    fillOpLogHeader();
}

int applyReplayOptions(int opLogSlot, char* label) {
    char slot[16];
    // For example, slot 3 gives "03".
    std::snprintf(slot, sizeof slot, "%02d", opLogSlot);
    // A log that cannot be read at all is as fatal as a damaged one: the game would start in replay
    // state with nothing, or something else, to replay.
    if (loadOpLog(slot) != 0) return fatal("【再現視聴】操作ログデータ回復中に継続不能なエラーが発生しました。", 0);
    // The log's recorded options replace those that applyStartOptions set.
    applyOpLogHeader();
    beginReplay();
    // The label defaults to 04:20. It is replaced only by a recovery start minute or by a start
    // time 1..6.
    setLabel(label, 260);
    if (recoveryRunMode()) {
        gC.extraSeOff = 1;
        setRecoveryLabel(label);
    } else if (gC.sdataFlg >= 11 && gC.sdataFlg <= 16) {
        setStartTimeLabel(label, gC.sdataFlg - 10);
    }
    putDebugLog("《再現モード》sdataFlg=%d,chienTime=%d,runFlg=%d,amaiFlg=%d,rinjiOpt=%d,XopCnt=%d", gC.sdataFlg,
                gC.chienTime, gC.runFlg, gC.amaiFlg, gC.rinjiOpt, replayCount);
    return 0;
}

void buildGameDescription(const char* label) {
    static const char* const kLevel[4] = {"最大，番線：[", "多，番線：[", "中，番線：[", "少，番線：["};
    char text[256];
    // snprintf returns the full length it wanted. Once the text is cut short, n reaches sizeof
    // text and the guards stop the appends.
    int n = std::snprintf(text, sizeof text, "%s%s開始，臨時列車：%s", recoveryRunMode() ? "（遅延回復，" : "（通常実行，",
                          label, gC.rinjiOpt >= 0 && gC.rinjiOpt <= 3 ? kLevel[gC.rinjiOpt] : "");
    for (int p = 1; p <= 11 && n > 0 && n < (int)sizeof text; ++p) {
        // Platforms with no rosen length show "－", closed ones "×" and open ones "○"; all eleven
        // are appended in order.
        const char* m = gD.rosenLength[p] <= 0 ? "－" : gC.closedPlatform[p] ? "×" : "○";
        n += std::snprintf(text + n, sizeof text - (size_t)n, "%s", m);
    }
    if (n > 0 && n < (int)sizeof text) std::snprintf(text + n, sizeof text - (size_t)n, "]）  ");
    cp932Copy(gameDescription, sizeof gameDescription, text);
    cp932Copy(gC.savedGameDescription, sizeof gC.savedGameDescription, gameDescription);
}

void removeTrainsByCategory() {
    // The count is clamped to 0..kTrainTableSize so bad loaded data cannot index past trainTable.
    // state -1 marks the train as removed.
    int n = gD.trainCount < 0 ? 0 : gD.trainCount > kTrainTableSize ? kTrainTableSize : gD.trainCount;
    for (int i = 0; i < n; ++i) {
        TrainRecord& t = trainTable[i];
        if (t.category == 3 || t.category == 10003 || (recoveryRunMode() && t.category == 9)) t.state = -1;
    }
}

int clampSettingLevels() {
    // All four are clamped even after one changes. |= makes the result 1 when any was out of
    // range.
    int changed = 0;
    changed |= clampLevel(gC.gameSpeed, 1, 9);
    changed |= clampLevel(gC.bgmVolume, 1, 9);
    changed |= clampLevel(gC.seVolume, 1, 9);
    changed |= clampLevel(gC.seMute, 0, 1);
    return changed;
}

void setBuiltInPanelPositions() {
    // Timetables before 2016 place the clock box at x 200, later ones at 280.
    gD.hdr[kHdrClockBoxX] = timetableYear < 2016 ? 200 : 280;
    gD.hdr[kHdrClockBoxY] = 570;
    gD.hdr[kHdrPanel2X] = 480;
    gD.hdr[kHdrPanel2Y] = 11;
    gD.hdr[kHdrInstrBoxX] = 749;
    gD.hdr[kHdrInstrBoxY] = 753;
    gD.hdr[kHdrTickerX] = 1224;
    gD.hdr[kHdrTickerY] = 15;
}

void convertOldData() {
    int version = gD.hdr[kHdrLoadedVersion];
    putLog("データバージョン：(%d)", version);
    // Clamped like removeTrainsByCategory, so the conversion loops stay inside trainTable.
    int n = gD.trainCount < 0 ? 0 : gD.trainCount > kTrainTableSize ? kTrainTableSize : gD.trainCount;
    // Data of version 0 or below gets the location keys and the routes of locations 16..18 written
    // in.
    if (version <= 0) {
        static const int16_t kKeys[kLocations] = {-1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 44, 18, -1,
                                                   -1, 45, 33, 19, -1, -1, 16, 30, -1, -1, -1, 32, 46, -1, -1};
        std::memcpy(gD.bansenKey, kKeys, sizeof kKeys);
        static const int16_t kStart[3] = {22, 26, 26}, kDirCheck[3] = {-1, 1, 1}, kExit[3] = {23, 25, 25},
                             kHome[3] = {10, 12, 12};
        for (int k = 0; k < 3; ++k) {
            gD.bansenKind[16 + k] = -15;
            gD.rosenStart[16 + k] = kStart[k];
            gD.rosenDirCheck[16 + k] = kDirCheck[k];
            gD.rosenExit[16 + k] = kExit[k];
            gD.rosenHome[16 + k] = kHome[k];
        }
    }
    if (version < 1320) {
        int changed = 0;
        for (int i = 0; i < n; ++i) {
            char* d = trainTable[i].inDestination;
            // Only destinations matching the byte patterns at offsets 0 and 6 are rewritten. The
            // count goes to the log only when some matched.
            if (std::memcmp(d, "霧岬", 4) == 0 && std::memcmp(d + 6, "止", 2) == 0) {
                cp932Copy(d, sizeof trainTable[i].inDestination, "当駅止まり");
                changed += 1;
            }
        }
        if (changed > 0)
            putLog("旧形式(%d)のデータを %d / %d 件 正常に変換しました。(%d)", version, changed, gD.trainCount, dataVersion);
        setBuiltInTrainTypes();
    }
    // Destination name 11 is set on every load, whatever the version.
    cp932Copy(gD.stationName[11], sizeof gD.stationName[11], "当駅止まり");
    // Data before 2500 has these train fields reset to zero or -1 and the score hidden.
    if (version < 2500) {
        for (int i = 0; i < n; ++i) {
            TrainRecord& t = trainTable[i];
            t.pairCountdown = 0;
            t.runNoCountdown = 0;
            t.homeGroup = 0;
            clearBytes(t, 228, 229);
            clearBytes(t, 330, 337);
            clearBytes(t, 434, 441);
            clearBytes(t, 1084, 1091);
            clearBytes(t, 1128, 1135);
            t.runNo[0] = t.runNo[1] = 0;
            t.heldRunNo[0] = t.heldRunNo[1] = 0;
            t.pairIdIn = 0;
            t.pairIdOut = 0;
            t.inPlatform = -1;
            t.outPlatform = -1;
        }
        gC.hideScore = 1;
    }
}

int countClosedPlatforms() {
    int n = 0;
    // Index 0 is not a platform and is skipped.
    for (int p = 1; p <= 11; ++p)
        if (gC.closedPlatform[p] != 0) n += 1;
    return n;
}

// [SECTION] the set-up

int setUpGame(const GameChoice& choice) {
    char label[kLabelBytes];
    applyStartOptions(choice.marks, label);
    // An opLogSlot of -1, or any value below 1, means no replay.
    int replay = choice.opLogSlot >= 1;
    if (replay && applyReplayOptions(choice.opLogSlot, label) != 0) return -1;

    if (dataGenBuild == 0) saveEnvFile();
    putDebugLog("メニュー画面の表示を終了しました。");
    // Must run before dropTitlePictures, which deletes the splash it draws.
    fadeTitleToSplash();
    buildGameDescription(label);
    programPhase = 2;
    // Acts on the table present before any load. The snapshot branch repeats it on the loaded
    // table.
    removeTrainsByCategory();
    dropTitlePictures();
    loadBackgrounds();

    // Waits for the sound thread before the music calls below use soundHandle.
    waitSoundThreadEnd();
    putDebugLog("ゲーム本体の準備を完了しました。");
    // Recovery modes start at chienTime, all others at 03:00.
    gD.clockMinute = (int16_t)(recoveryRunMode() ? gC.chienTime : kStartMinute);
    for (int32_t& h : locationHover) h = 0;
    gD.clockTick = 0;
    int slot = choice.saveSlot >= 1 ? choice.saveSlot : -1;
    // With no save and no start time chosen, the basic snapshot 10 is used, and its file name ends
    // in 0 ("X0", or "U0" in user-data builds).
    if (dataGenBuild == 0 && gC.sdataFlg == 0 && slot < 0) gC.sdataFlg = 10;

    if (slot >= 1) {
        // The load replaces gC. These player settings are copied first and written back after
        // repairSettings.
        int32_t bgm = gC.bgmVolume, se = gC.seVolume;
        int16_t mute = gC.seMute, extraOff = gC.extraSeOff, level = gC.logLevel;
        char name[16];
        std::snprintf(name, sizeof name, "%02d", slot);
        // A save that cannot be read at all ends the set-up too: the game would otherwise start from a
        // state the player did not choose.
        if (loadSaveData(name) != 0) return fatal("セーブデータ回復中に継続不能なエラーが発生しました。", 0);
        repairSettings();
        // From the era year 2025 on, the 2025 edition's save holds the kept choice of the earlier rules
        // where hideScore stands; the game's own choice is showScoreSet, which rules it as at START.
        if (activeProfile().scoreDisplaySwitch && timetableYear >= 2025) {
            hideScoreKept = gC.hideScore;
            gC.hideScore = (int16_t)(gC.showScoreSet == 0 ? 1 : 0);
        }
        gC.bgmVolume = bgm, gC.seVolume = se, gC.seMute = mute, gC.logLevel = level;
        // Recovery modes always turn the extra sound effects off.
        gC.extraSeOff = recoveryRunMode() ? 1 : extraOff;
        cp932Copy(gameDescription, sizeof gameDescription, gC.savedGameDescription);
        fillResumedOpLogHeader();
    } else if (gC.sdataFlg >= 10 && gC.sdataFlg <= 16 && dataGenBuild == 0) {
        int32_t bgm = gC.bgmVolume, se = gC.seVolume;
        int16_t mute = gC.seMute, extraOff = gC.extraSeOff, rinji = gC.rinjiOpt, runFlg = gC.runFlg;
        int n = gC.sdataFlg - 10;
        char name[16];
        std::snprintf(name, sizeof name, "%s%d", userDataBuild == 1 ? "U" : "X", n);
        int r = loadSaveData(name);
        if (r < -1) return fatal("ゲームデータ初期設定中に継続不能なエラーが発生しました。", 1);
        if (r == -1) {
            char message[256];
            if (userDataBuild == 1)
                std::snprintf(message, sizeof message, "必須ユーザゲームファイル：user\\%sU%d.binが存在しないか異常です。%d",
                              runPrefix, n, -1);
            else
                std::snprintf(message, sizeof message, "必須ゲームファイル：%seX%d.binが存在しないか異常です。%d",
                              productCode, n, -1);
            return fatal(message, 1);
        }
        repairSettings();
        // Keeps the run mode and extra-train level chosen at START. Closed platforms come from gL,
        // where the start options were kept.
        gC.bgmVolume = bgm, gC.seVolume = se, gC.seMute = mute, gC.rinjiOpt = rinji, gC.runFlg = runFlg;
        gC.extraSeOff = recoveryRunMode() ? 1 : extraOff;
        for (int p = 1; p <= 11; ++p) gC.closedPlatform[p] = gL.closedPlatform[p];
        // Only for the basic snapshot are the run options taken from gL. The label and description
        // are rebuilt, and in recovery modes the clock moves to chienTime.
        if (gC.sdataFlg == 10) {
            gC.chienTime = gL.chienTime;
            gC.runFlg = gL.runFlg;
            gC.amaiFlg = gL.amaiFlg;
            gC.rinjiOpt = gL.rinjiOpt;
            setLabel(label, 260);
            if (recoveryRunMode()) {
                gC.extraSeOff = 1;
                setRecoveryLabel(label);
                gD.clockMinute = gC.chienTime;
            }
            buildGameDescription(label);
        }
        removeTrainsByCategory();
    }
    // Clamps after any load, since loaded settings may lie out of range. The result is not used.
    clampSettingLevels();

    if (dataGenBuild == 1) gC.gameSpeed = 9;
    inputOnlyPass = 0;
    redrawRequest = 0;
    pendingOp = 0;
    opLogSaved = 0;
    resetIdleState();
    // Counted after the loads, which can replace closedPlatform.
    closedPlatformCount = countClosedPlatforms();

    // The title music must end before the start-time music is chosen from the now final clock
    // minute.
    fadeOutTitleMusic();
    startGameMusic();
    setStartCaption();
    if (userDataBuild == 1) applyHeaderButtonLayout();
    packButtonPositions();

    // Reads kHdrLoadedVersion, so it must run before that entry is overwritten at the end.
    convertOldData();
    logOutOfRangeTrackKeys();
    rebuildUnsavedTables();
    forceScoring();
    // User-data builds add 3 ticks only for timetables after 2020 (2020 gives 0). Other builds
    // always add 3.
    if (userDataBuild == 1) extraTicksPerMinute = timetableYear > 2020 ? 3 : 0;
    else extraTicksPerMinute = 3;
    // Runs only for a fresh start from the basic snapshot, with extra trains on, in profiles that
    // enable it.
    if (activeProfile().removePlatform11AtDayStart && gC.sdataFlg == 10 && slot < 0 && gC.rinjiOpt != 0)
        removePlatform11Train();
    // Each set-up raises a value below -4 by one, so -6 becomes -5. The -4 written at START is
    // left unchanged.
    if (activeProfile().laterEditionRules && gD.singleTrack[0] < -4) gD.singleTrack[0] += 1;
    // From here on, the state carries the current data version.
    gD.hdr[kHdrLoadedVersion] = dataVersion;
    return 0;
}
