// The end of a game and the result screen: the end logs, the outcome, the fade, the ending music and
// movie, then the result loop with its slideshow, evaluation, tables, score panel, buttons and the
// operation-log save list, until the player leaves or closes the window.
#include "shell/ending.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "kit/sound.h"
#include "shell/digits.h"
#include "shell/game_loop.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/loop_state.h"
#include "shell/run_state.h"
#include "shell/slot_list_view.h"
#include "shell/start_pictures.h"
#include "shell/tool_snapshots.h"
#include "shell/window.h"
#include "sim/scoring.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"

namespace {

// [SECTION] rules

constexpr int kEndMarker = 9999;
// Indexes into soundHandle: runEnding takes the first for a completion ending and the second for
// an early end.
constexpr int kCompletionMusic = 11;  // tr02
constexpr int kEarlyMusic = 19;       // tr10
// Frames the "saved" message stays up; drawResultFrame takes one off opLogSaved each frame, and at
// the loop's minimum of 18 ms a frame 667 frames last at least about 12 seconds.
constexpr int kSavedMessageFrames = 667;

// Run modes 2 and 4 use the delay-recovery layout; runModeWord gives mode 2 the same word as mode
// 1, and mode 4 the same as mode 3.
int recoveryRun() { return gC.runFlg == 2 || gC.runFlg == 4; }

// Scales the music volume 1..9 by k/of onto 0..255, and mute gives 0; volume 3 with (1, 9) gives 3
// * 255 / 9 = 85, and volume 9 gives 255.
int musicLevel(int k, int of) { return gC.seMute ? 0 : gC.bgmVolume * k * 255 / of; }
// The same scaling on a 0..10000 range, converted for the movie player; mute gives 0.
int movieLevel(int k, int of) { return gC.seMute ? 0 : convertMovieVolume(gC.bgmVolume * k * 10000 / of); }

// The word that the end logs and the caption append; any other run mode adds no word.
const char* runModeWord() {
    switch (gC.runFlg) {
    case 0: return "自動１";
    case 1:
    case 2: return "自動２";
    case 3:
    case 4: return "手動";
    default: return "";
    }
}

// [SECTION] pictures

int loadAsset(const char* name) {
    char path[160];
    // Builds "<code><letter>\<code><name>" under the program folder; snprintf cuts a longer path
    // at 159 characters, and LoadGraph then returns -1 for a file that is not there.
    std::snprintf(path, sizeof path, "%s%s\\%s%s", baseProductCode, dataSetLetter, baseProductCode, name);
    return LoadGraph(path);
}

int loadUser(const char* name) {
    char path[160];
    // User pictures come from the user folder and are named with the run prefix that WinMain
    // derived.
    std::snprintf(path, sizeof path, "user\\%s%s", runPrefix, name);
    return LoadGraph(path);
}

// What the result screen draws, loaded for it and released with the kit's end.
struct ResultPictures {
    // The ending picture E: a user picture in user-data builds, else M91 or M92.
    int ending = -1;             // E
    // A copy of the last game frame, the starting picture of the fade into the ending.
    int lastFrame = -1;          // the last game frame
    // Slide handles in slide order, so slide i of endingSlides shows pics.slide[i]; unused places
    // stay -1.
    int slide[7] = {-1, -1, -1, -1, -1, -1, -1};
    // Three sets of eleven 24-pixel digit pictures cut from sheet A; drawTime uses set 1.
    int digit[3][11];
    // End02 cut into 28 rows 36 pixels high; evaluateEnding picks rows by index.
    int strip[28];
    int end01 = -1, end02 = -1, menu0 = -1, menu6 = -1;
    int platformTable = -1, upperNormal = -1, upperRecovery = -1, tile = -1;
    int button253 = -1, button254 = -1, button255 = -1, dimmer = -1, backButton = -1;
    int savePanel = -1, saveStrip[3] = {-1, -1, -1}, emptySlot = -1;
    int heading = -1, scorePanel = -1, scorePanelNarrow = -1;
    // Played into a picture only on a completion; it stays -1 otherwise, and movieIsPlaying then
    // reports nothing playing.
    int movie = -1;
    // Borrowed from soundHandle, not loaded here.
    int music = -1;
};

// Shared by every drawing function of the result screen; runEnding resets it before each ending.
ResultPictures pics;

void cutResultPictures() {
    for (int k = 0; k < 3; ++k)
        for (int g = 0; g < 11; ++g) pics.digit[k][g] = DerivationGraph(560 + 24 * g, 560 + 24 * k, 24, 24, sheetHandle[kSheetA]);
    // End01, End02, MenuData0 and MenuData6 are kept loaded, because the pictures cut below are
    // parts of them.
    pics.end01 = loadAsset("End01.png");
    pics.end02 = loadAsset("End02.png");
    // Strip k covers rows 36k to 36k + 35, so 28 strips span 1008 pixels of End02.
    for (int k = 0; k < 28; ++k) pics.strip[k] = DerivationGraph(0, 36 * k, 800, 36, pics.end02);
    pics.platformTable = DerivationGraph(0, 0, 800, 576, pics.end01);
    pics.upperNormal = DerivationGraph(0, 600, 800, 198, pics.end01);
    pics.upperRecovery = DerivationGraph(0, 800, 800, 142, pics.end01);
    pics.tile = DerivationGraph(820, 0, 128, 128, pics.end01);
    pics.menu0 = loadAsset("MenuData0.png");
    pics.button253 = DerivationGraph(0, 864, 384, 80, pics.menu0);
    pics.button255 = DerivationGraph(0, 784, 384, 80, pics.menu0);
    pics.button254 = DerivationGraph(0, 160, 384, 80, pics.menu0);
    pics.dimmer = DerivationGraph(384, 256, 640, 128, pics.menu0);
    pics.backButton = DerivationGraph(0, 352, 256, 48, pics.menu0);
    pics.menu6 = loadAsset("MenuData6.png");
    pics.savePanel = DerivationGraph(0, 256, 1024, 768, pics.menu6);
    for (int k = 0; k < 3; ++k) pics.saveStrip[k] = DerivationGraph(0, 100 + 52 * k, 1024, 52, pics.menu6);
    pics.emptySlot = DerivationGraph(0, 48, 240, 52, pics.menu6);
    pics.heading = sheetPicture(kSheetC, 384, 420, 544, 25);
    pics.scorePanel = sheetPicture(kSheetA, 768, 912, 224, 96);
    pics.scorePanelNarrow = sheetPicture(kSheetA, 774, 912, 212, 96);
}

// A slide composed once into a drawing target: the base picture, then an overlay at (0, y).
int composeSlide(int base, int overlay, int y, int movieWindow) {
    // A 1920 x 1024 target; when it cannot be made the slide is -1 and nothing is composed.
    int target = MakeScreen(1920, 1024, 0);
    if (target == -1) return -1;
    SetDrawScreen(target);
    ClearDrawScreen();
    DrawGraph(0, 0, base, 1);
    DrawGraph(0, y, overlay, 1);
    // Blacks out the rectangle where drawSlideshow draws the movie, so the composite shows an
    // empty window under it.
    if (movieWindow) DrawBox(928, 162, 1888, 702, GetColor(0, 0, 0), 1);
    // Drawing has to go back to the back buffer, else every later frame would be drawn into this
    // slide.
    SetDrawScreen(DX_SCREEN_BACK);
    return target;
}

// overlayY is -108 when the score panel is shown and 0 otherwise, so M95a and M95b are shifted up
// by 108 pixels to make room for it.
void buildSlides(int completion, int overlayY) {
    const char* second = userDataBuild == 1 ? "M95c.png" : "M95b.png";
    int m95a = loadAsset("M95a.png"), m95b = loadAsset(second);
    if (completion) {
        int m95 = loadAsset("M95.png");
        int composite = composeSlide(pics.ending, m95, 0, 1);
        // A user-data build tries its own last picture first and falls back to M93.
        int last = userDataBuild == 1 ? loadUser("Ending02.png") : -1;
        if (last == -1) last = loadAsset("M93.png");
        int withA = composeSlide(composite, m95a, overlayY, 0);
        int withB = composeSlide(composite, m95b, overlayY, 0);
        // Matches the completion order of endingSlides {0, 1, 2, 1, 3, 1, 4}: E, C, C with M95a,
        // C, C with the second overlay, C, last.
        const int slides[7] = {pics.ending, composite, withA, composite, withB, composite, last};
        std::memcpy(pics.slide, slides, sizeof slides);
        // The composite holds its own pixels, so the overlay sources can be deleted once composed.
        DeleteGraph(m95);
    } else {
        int withA = composeSlide(pics.ending, m95a, overlayY, 0);
        int withB = composeSlide(pics.ending, m95b, overlayY, 0);
        // Matches the early order {0, 5, 0, 6, 0}; places 5 and 6 are never reached, since the
        // early slideshow ends after five slides.
        const int slides[7] = {pics.ending, withA, pics.ending, withB, pics.ending, -1, -1};
        std::memcpy(pics.slide, slides, sizeof slides);
    }
    DeleteGraph(m95a);
    DeleteGraph(m95b);
}

// [SECTION] drawing of one result frame

// hh:mm of a game minute in the 24-pixel digits of set 1, each stretched to 24 x 28.
void drawTime(int minute, int y) {
    // Wraps past midnight: minute 1500 gives 25 % 24 = 1 and 0, drawn as 01:00.
    int h = minute / 60 % 24, m = minute % 60;
    // The 18-pixel gap between 675 and 693 separates hours from minutes.
    const int xs[4] = {627, 651, 693, 717};
    const int glyphs[4] = {h / 10, h % 10, m / 10, m % 10};
    for (int k = 0; k < 4; ++k) DrawExtendGraph(xs[k], y, xs[k] + 24, y + 28, pics.digit[1][glyphs[k]], 1);
}

void drawEvaluation(int completion) {
    EndingEvaluation e = evaluateEnding(completion);
    for (int row = 0; row < 3; ++row)
        if (e.strip[row] >= 0 && e.strip[row] < 28) DrawGraph(109, evaluationRowY(row), pics.strip[e.strip[row]], 1);
    if (e.timeMinute >= 0) drawTime(e.timeMinute, e.timeY);
}

void drawUpperPanel(int completion) {
    DrawExtendGraph(95, 40, 915, 388, pics.tile, 1);
    int recovery = recoveryRun();
    // The delay-recovery layout starts 56 pixels lower, and the filled band above it ends 12
    // pixels above either start (224 or 168).
    int y = recovery ? 236 : 180;
    DrawGraph(105, y, recovery ? pics.upperRecovery : pics.upperNormal, 1);
    DrawGraph(225, y, pics.heading, 1);
    drawScoreTableLarge(y);
    int bottom = recovery ? 224 : 168;
    DrawExtendGraph(105, 50, 905, bottom, pics.tile, 1);
    DrawExtendGraph(105, 50, 905, bottom, pics.tile, 1);
    drawEvaluation(completion);
}

void drawScorePanel() {
    DrawGraph(940, 910, pics.scorePanel, 1);
    DrawGraph(1240, 910, pics.scorePanel, 1);
    DrawGraph(1160, 910, pics.scorePanelNarrow, 1);
    DrawBox(1160, 914, 1461, 1002, GetColor(248, 248, 222), 1);
    // Total score in a fixed six-place field of large digits.
    drawNumber28(gD.hdr[kHdrScore + 0], 960, 962, 0);
    const char* first = nullptr;
    const char* second = nullptr;
    int mark = gD.hdr[kHdrScoreMark];
    // Mark 2 labels a replayed run; mark 1 with at most one operation labels an automatic run, and
    // mark 1 otherwise a partly automatic one; any other mark draws no label.
    if (mark == 2) {
        first = "再現";
        second = "実行";
    } else if (mark == 1 && gD.opCount <= 1) {
        first = "自動";
        second = "実行";
    } else if (mark == 1) {
        first = "一部";
        second = "自動";
    }
    unsigned int grey = GetColor(183, 183, 183);
    if (first) {
        DrawStringToHandle(947, 921, first, grey, fontHandle[2]);
        DrawStringToHandle(947, 938, second, grey, fontHandle[2]);
    }
    unsigned int black = GetColor(0, 0, 0);
    DrawStringToHandle(1186, 920, "定時運行分：", black, fontHandle[3]);
    DrawStringToHandle(1186, 949, "着発番線分：", black, fontHandle[3]);
    DrawStringToHandle(1186, 978, "列車接続分：", black, fontHandle[3]);
    // The three sub-scores sit two pixels above their labels' rows (918 against 920, and so on).
    drawNumber20(gD.hdr[kHdrScore + 1], 918);
    drawNumber20(gD.hdr[kHdrScore + 2], 947);
    drawNumber20(gD.hdr[kHdrScore + 3], 976);
}

void drawPlatformTable() {
    DrawExtendGraph(95, 410, 915, 1006, pics.tile, 1);
    DrawGraph(105, 420, pics.platformTable, 1);
    DrawGraph(225, 420, pics.heading, 1);
    // One 48-pixel row per platform 1..11 that has a track length, at y 468 for platform 1 through
    // 948 for platform 11; a platform without one leaves its row empty.
    for (int p = 1; p <= 11; ++p) {
        if (gD.rosenLength[p] <= 0) continue;
        int y = 468 + 48 * (p - 1);
        const int32_t* s = gD.platformStats[p];
        // Column c reads s[2c] and s[2c+1] for its left pair and s[10+2c] and s[11+2c] for its
        // right pair; c = 4 has x0 = 837 and reads s[8], s[9], s[18] and s[19].
        for (int c = 0; c < 5; ++c) {
            int x0 = 293 + 136 * c;
            drawNumber18(x0 - 68, y, s[2 * c], 0);
            drawNumber18(x0, y, s[10 + 2 * c], 0);
            drawNumber18(x0 - 60, y + 24, s[2 * c + 1], 1);
            drawNumber18(x0 + 8, y + 24, s[11 + 2 * c], 1);
        }
    }
}

// [SECTION] the result loop

struct ResultScreen {
    // Set once per ending from endingIsCompletion.
    int completion = 0;
    int slideIndex = 0;
    // transition is 1 while the previous slide fades out; border is the blend threshold, and it
    // advances by 4 each frame.
    int transition = 0, border = 0;
    int previous = -1, current = -1;
    // GetNowCount at the moment the ending music starts; slide start times count from it.
    int startMs = 0;            // t0
    // focus is the lit button (253..255 on the main screen, 100..110 in the save list, -1 for
    // none); keyMode is 1 while the keys own the focus.
    int focus = -1, keyMode = 0;
    // A button that reported a hit without a click yet; a second hit on it, or mouseB equal to 1,
    // clicks it.
    int pendingPress = -1;
    int hover = -1;
    // The key code read last frame; a key acts when this code changes, that is, when the key is
    // released.
    int lastKey = -1;
    // leave ends the loop, and result becomes runEnding's result.
    int leave = 0;
    int result = 0;
    EndingSlides slides{};
};

ResultScreen rs;
// Switches both input (keyReleased, readResultInput, settleFocus) and drawing between the main
// buttons and the save list.
int menuScreen = 0;  // 0 main, 2 the operation-log save list

// Only state 1 of the movie counts as playing, so a finished or never-loaded movie counts as
// stopped.
int movieIsPlaying() { return pics.movie != -1 && GetMovieStateToGraph(pics.movie) == 1; }

void drawSlideshow() {
    DrawGraph(0, 0, rs.current, 1);
    if (!rs.transition) {
        if (movieIsPlaying()) DrawExtendGraph(928, 162, 1888, 702, pics.movie, 0);
        // startSeconds[slideIndex + 1] is the next slide's start, and the end marker behind the
        // last slide stops advancing; in the completion slideshow slide 1 starts at 0 s, so the
        // first frame already begins fading from E to the composite.
        int next = rs.slides.startSeconds[rs.slideIndex + 1];
        if (next < kEndMarker && GetNowCount() - rs.startMs >= next * 1000) {
            rs.slideIndex += 1;
            rs.previous = rs.current;
            rs.current = pics.slide[rs.slideIndex];
            rs.transition = 1;
            rs.border = 0;
        }
        return;
    }
    ClearDrawScreen();
    DrawGraph(0, 0, rs.current, 1);
    // On slide 1 the movie goes under the fading picture, so it shows through the composite's
    // black window as E fades away; on the other slides it is drawn on top.
    if (rs.slideIndex == 1 && movieIsPlaying()) DrawExtendGraph(928, 162, 1888, 702, pics.movie, 0);
    DrawBlendGraph(0, 0, rs.previous, 1, blendMask, rs.border, 255);
    if (rs.slideIndex != 1 && movieIsPlaying()) DrawExtendGraph(928, 162, 1888, 702, pics.movie, 0);
    rs.border += 4;
    // The border runs 4, 8, ... and passes 256 on the 65th frame, at 260, which ends the
    // transition.
    if (rs.border > 256) rs.transition = 0;
}

void drawButtons() {
    DrawGraph(1496, 926, pics.button254, 1);
    DrawGraph(1496, 826, pics.button255, 1);
    // The save button is offered only outside a replay; runEnding sets replayState to 1 when the
    // game had no operations.
    if (replayState == 0) DrawGraph(1496, 726, pics.button253, 1);
    if (opLogSaved > 0)
        DrawStringToHandle(1510, 704, "操作データをセーブしました", GetColor(240, 128, 64), fontHandle[3]);
    // The save list draws its own focus, so the main buttons are not lit beneath it.
    if (menuScreen != 0) return;
    int shown = rs.focus;
    if (shown == 253 && replayState == 0) DrawGraph(1496, 726, pics.button253, 1);
    if (shown == 254) DrawGraph(1496, 926, pics.button254, 1);
    if (shown == 255) DrawGraph(1496, 826, pics.button255, 1);
}

void drawSaveList() {
    // saveLogToSlot clears opLogListReady after a save, so the next frame lists the files again
    // and shows the new log.
    if (opLogListReady == 0) listOpLogFiles();
    DrawExtendGraph(0, 0, 1920, 1024, pics.dimmer, 1);
    DrawGraph(640, 192, pics.savePanel, 1);
    if (userDataBuild == 1) DrawGraph(640, 192, listOverlay[1], 1);
    unsigned int plain = GetColor(240, 240, 240), hovered = GetColor(kHoverR, kHoverG, kHoverB);
    int lit = rs.focus;
    // The slots that hold a log as the title menu's list shows them; any slot can take the log, so
    // an empty one under the mouse (or the focus) is lit too, with its label.
    for (int k = 1; k <= 10; ++k) {
        const MenuButton& b = menuButton(100 + k);
        // Slot k's button is button 100 + k of the title menu's layout, offset by the panel's
        // top-left corner (640, 192).
        int x = 640 + b.x, y = 192 + b.y;
        if (opLogFileList.info[k].used == 1) {
            drawSlotCell(opLogFileList, k, x, y, lit == 100 + k ? hovered : plain);
        } else if (lit == 100 + k) {
            DrawBox(x, y, x + b.w, y + b.h, hovered, 1);
            DrawGraph(x + 2, y + 44, pics.emptySlot, 1);
        }
    }
    // Button 100 is the list's back button; it is drawn only while it holds the focus.
    if (lit == 100) DrawGraph(1388, 242, pics.backButton, 1);
    DrawGraph(640, 450, pics.saveStrip[0], 1);
    DrawGraph(640, 662, pics.saveStrip[1], 1);
    DrawGraph(640, 874, pics.saveStrip[2], 1);
}

void applyMusicVolume() {
    ChangeVolumeSoundMem(musicLevel(1, 9), pics.music);
    // Only non-user builds carry the movie's sound; runEnding mutes the movie in user-data builds.
    if (userDataBuild == 0 && movieIsPlaying()) SetMovieVolumeToGraph(movieLevel(1, 9), pics.movie);
}

void saveLogToSlot(int k) {
    char slot[8];
    // Slot k becomes a two-digit name: k = 3 gives "03".
    std::snprintf(slot, sizeof slot, "%02d", k);
    if (saveOpLog(slot) == 0) {
        opLogSaved = kSavedMessageFrames;
        opLogListReady = 0;
    }
    // The list closes whether the save worked or not; only a success shows the message and reloads
    // the list.
    menuScreen = 0;
}

void clickMain(int id) {
    if (id == 255 || id == 254) {
        // 255 returns 1, going back to the title, and 254 returns 0, ending the program.
        rs.result = id == 255 ? 1 : 0;
        rs.leave = 1;
    } else if (id == 253 && replayState == 0) {
        // Opening the list drops the main screen's focus, hover and pending press, so none of them
        // carry over as a list id.
        menuScreen = 2;
        rs.focus = -1;
        rs.hover = -1;
        rs.pendingPress = -1;
    }
}

void clickList(int id) {
    if (id == 100) {
        menuScreen = 0;
    } else if (id >= 101 && id <= 110) {
        saveLogToSlot(id - 100);
    }
    // Cleared after every list action, so the next screen starts with nothing lit.
    rs.focus = -1;
    rs.hover = -1;
    rs.pendingPress = -1;
}

void keyReleased(int code) {
    if (menuScreen == 2) {
        if (code == kOpMenu) {
            menuScreen = 0;
            rs.focus = -1;
        } else if (code == kOpTab) {
            rs.keyMode = 1;
            // Tab walks 100, 101, ..., 110 and wraps: a focus of 110, or one outside the list,
            // goes to 100.
            rs.focus = rs.focus >= 100 && rs.focus < 110 ? rs.focus + 1 : 100;
        } else if (code == kOpEnter) {
            if (rs.focus >= 100 && rs.focus <= 110) clickList(rs.focus);
        } else {
            rs.keyMode = 0;
        }
        return;
    }
    switch (code) {
    case kOpMusicUp:
    case kOpMusicDown:
        // Clamped to 1..9; the new music volume is applied at once, while the effect volume below
        // is only stored.
        gC.bgmVolume += code == kOpMusicUp ? 1 : -1;
        if (gC.bgmVolume < 1) gC.bgmVolume = 1;
        if (gC.bgmVolume > 9) gC.bgmVolume = 9;
        applyMusicVolume();
        break;
    case kOpEffectUp:
    case kOpEffectDown:
        gC.seVolume += code == kOpEffectUp ? 1 : -1;
        if (gC.seVolume < 1) gC.seVolume = 1;
        if (gC.seVolume > 9) gC.seVolume = 9;
        break;
    case kOpMute:
        gC.seMute = gC.seMute ? 0 : 1;
        applyMusicVolume();
        break;
    case kOpTab:
        rs.keyMode = 1;
        // Tab cycles 255, 254, 253 and back to 255, skipping 253 while the save button is not
        // offered.
        if (rs.focus == 255) rs.focus = 254;
        else if (rs.focus == 254) rs.focus = replayState == 0 ? 253 : 255;
        else rs.focus = 255;
        break;
    case kOpEnter:
        if (rs.focus >= 253) clickMain(rs.focus);
        break;
    case kOpMenu:
        // The menu key leaves to the title only once both the music and the movie have stopped.
        if (CheckSoundMem(pics.music) != 1 && !movieIsPlaying()) {
            rs.result = 1;
            rs.leave = 1;
        }
        break;
    default: rs.keyMode = 0; break;
    }
}

void readResultInput() {
    int code = readKeyOperation(2);
    if (code != rs.lastKey) {
        int released = rs.lastKey;
        rs.lastKey = code;
        // The previous code is handled only on a change, so a held key acts once, on release, and
        // a jump from one key to another also releases the first.
        if (released != -1) keyReleased(released);
    }
    // Codes at or above kHoverOffset only report the mouse over a button, negative codes report
    // nothing under it, and any other code is a hit on that button.
    int hit = menuScreen == 2 ? hitMenuButton(4) : hitSideButton();
    if (hit >= kHoverOffset) {
        int hovered = hit - kHoverOffset;
        if (hovered == 250) hovered = -1;  // the mouse moved, over no button
        rs.hover = hovered;
        // Moving off the pending button cancels its press.
        if (rs.pendingPress != hovered) rs.pendingPress = -1;
        return;
    }
    if (hit < 0) {
        rs.hover = -1;
        return;
    }
    rs.hover = hit;
    // In the list, hits outside 100..110 light the button but do nothing.
    if (menuScreen == 2 && (hit < 100 || hit > 110)) return;
    // A press clicks at once when mouseB is 1, or on a second hit of the same button; otherwise it
    // is remembered for the next frame.
    if (mouseB == 1 || rs.pendingPress == hit) {
        rs.pendingPress = -1;
        if (menuScreen == 2) clickList(hit);
        else clickMain(hit);
    } else {
        rs.pendingPress = hit;
    }
}

// The focus and the mode of a frame, settled before it is drawn so that the button lit is the one
// Enter takes: a button under the mouse other than the keys' focus returns to mouse mode and becomes
// the focus; in mouse mode off every button there is none; in keyboard mode off every button the
// focus stays where the keys put it.
void settleFocus() {
    const int onScreen = menuScreen == 2 ? rs.hover >= 100 && rs.hover <= 110 : rs.hover >= 253 && rs.hover <= 255;
    const int h = onScreen ? rs.hover : -1;
    // Example: with the keys' focus on 254 and the mouse over 255, keyMode drops to 0 and 255
    // becomes the focus.
    if (rs.keyMode != 0 && h >= 0 && h != rs.focus) rs.keyMode = 0;
    if (h >= 0) rs.focus = h;
    else if (rs.keyMode == 0) rs.focus = -1;
}

void drawResultFrame() {
    // Counts down the frames left for the saved message.
    if (opLogSaved > 0) opLogSaved -= 1;
    settleFocus();
    // Layers from back to front: slides, upper panel, score panel, platform table, buttons, then
    // the save list over everything.
    drawSlideshow();
    drawUpperPanel(rs.completion);
    if (endingScoreShown()) drawScorePanel();
    drawPlatformTable();
    drawButtons();
    if (menuScreen == 2) drawSaveList();
}

// The fade from a copy of the screen to a picture: 30 steps of 10 ms, the music (and the movie) with it.
// The fade into the ending starts each step from black; the farewell of the exit draws over the step
// before, as the other farewells do, so a picture that did not load leaves what was there.
void fadeFromScreen(int copy, int picture, int music, int withMovie, int fromBlack) {
    // Thirty steps: the blend threshold rises 0, 8, ..., 232, while the music falls with k; at
    // volume 9 the first step plays 9 * 29 * 255 / 300 = 221 and the last plays 0.
    for (int k = 29; k >= 0; --k) {
        ChangeVolumeSoundMem(musicLevel(k, 300), music);
        if (withMovie && userDataBuild == 0 && movieIsPlaying()) SetMovieVolumeToGraph(movieLevel(k, 300), pics.movie);
        if (fromBlack) DrawBox(0, 0, 1920, 1080, GetColor(0, 0, 0), 1);
        DrawGraph(0, 0, picture, 1);
        // As the threshold rises, more of the screen copy drops out and the picture beneath shows
        // through.
        DrawBlendGraph(0, 0, copy, 0, blendMask, 8 * (29 - k), 255);
        ScreenFlip();
        WaitTimer(10);
    }
}

int copyOfScreen() {
    // Copies the current draw screen into a new picture, which the caller owns.
    int copy = MakeGraph(1920, 1024);
    GetDrawScreenGraph(0, 0, 1920, 1024, copy);
    return copy;
}

}  // namespace

// [SECTION] rules, as the result screen shows them

int endingIsCompletion() { return gD.clockMinute >= 1440 || gD.recoveryTime != 0; }

// All three conditions must hold for the panel to be drawn and for the slide overlays to shift up.
int endingScoreShown() { return scoringOn() && !recoveryRun() && gC.hideScore == 0; }

int closedPlatformCount() {
    int n = 0;
    for (int p = 1; p <= 11; ++p)
        if (gC.closedPlatform[p] && gD.bansenKind[p] != -1) ++n;
    return n;
}

int evaluationRowY(int row) {
    static const int kNormal[3] = {54, 91, 128}, kRecovery[3] = {54, 95, 136};
    // A row outside 0..2 gives 0.
    if (row < 0 || row > 2) return 0;
    return recoveryRun() ? kRecovery[row] : kNormal[row];
}

EndingEvaluation evaluateEnding(int completion) {
    // Starts with no strips and no time.
    EndingEvaluation e{{-1, -1, -1}, -1, 0};
    const int n = gD.opCount;
    // A clock past minute 1740 swaps the busy rows and the pass row for their late-close strips
    // (19, 22, 23).
    const int lateClose = gD.clockMinute > 1740;
    int a = 0, b = 0, c = 0;
    for (int col = 0; col < 4; ++col) {
        // a, b and c add the four columns of score rows 1, 3 and 4; c01 takes only the first two
        // columns of row 4.
        a += gD.scoreCount[1][col];
        b += gD.scoreCount[3][col];
        c += gD.scoreCount[4][col];
    }
    const int c01 = gD.scoreCount[4][0] + gD.scoreCount[4][1];
    auto busyFirstRow = [&] {
        if (lateClose) {
            e.strip[0] = 19;
        } else {
            e.strip[0] = 5;
            e.timeMinute = lastEventMinute;
            e.timeY = 54;
        }
    };
    if (!completion) {
        // An early end: more than 30 operations gives {13, 0, 7}, none gives {1, 0, -1}, and any
        // other count gives {18, 0, -1}.
        e.strip[0] = n > 30 ? 13 : n == 0 ? 1 : 18;
        if (n > 30) e.strip[2] = 7;
        e.strip[1] = 0;
        return e;
    }
    if (recoveryRun()) {
        // The recovery goal was reached: its time is drawn over the second row at y 96.
        if (gD.recoveryTime != 0) {
            e.strip[0] = n > 70 ? 3 : n == 0 ? 1 : 18;
            if (n > 70) e.strip[2] = 7;
            e.strip[1] = 4;
            e.timeMinute = gD.recoveryTime;
            e.timeY = 96;
            return e;
        }
        // A recovery run whose goal was not reached: more than 70 operations gives the busy first
        // row with 16 in row 3, otherwise 15 in row 3.
        if (n > 70) busyFirstRow();
        else e.strip[0] = n == 0 ? 1 : 18;
        e.strip[2] = n > 70 ? 16 : 15;
        e.strip[1] = 6;
        return e;
    }
    // A normal completion with at most 70 operations gets no third row.
    if (n <= 70) {
        e.strip[0] = n == 0 ? 1 : 18;
        e.strip[1] = 15;
        return e;
    }
    busyFirstRow();
    e.strip[2] = 16;
    const int closed = closedPlatformCount();
    // Example: a = 10, b = 2, c = 20, no closed platform and no late close gives strip 9; with a =
    // 60 it gives 14.
    if (a == 0 && b == 0) {
        e.strip[1] = lateClose ? 22 : 8;
    } else if (closed > 0) {
        if (a == 0) e.strip[1] = 21;
        else if (b <= 8 && c <= 56) e.strip[1] = lateClose ? 23 : 9;
        else e.strip[1] = 21;
    } else if (a > 0 && b <= 8 && c <= 56) {
        e.strip[1] = lateClose ? 23 : a <= 50 && b <= 3 && c <= 21 ? 9 : 14;
    } else {
        // No delay minutes at all gives no share of them (rather than a division by zero).
        const int share = c != 0 ? c01 * 100 / c : 0;
        // Example: c01 = 40 of c = 100 is a share of 40 > 30, giving strip 10; with a share of 20,
        // b = 15 and c = 150 it gives 11.
        e.strip[1] = share > 30 ? 10 : b <= 20 && c <= 200 ? 11 : 12;
    }
    return e;
}

EndingSlides endingSlides(int completion) {
    EndingSlides s{};
    if (completion) {
        // Completion: seven slides starting at 0, 0, 116, 122, 124, 130 and 139 seconds after the
        // music starts.
        const EndingSlides full = {7, {0, 1, 2, 1, 3, 1, 4}, {0, 0, 116, 122, 124, 130, 139, kEndMarker}};
        s = full;
    } else {
        // Early end: five slides starting at 0, 81, 87, 89 and 95 seconds.
        const EndingSlides early = {5, {0, 5, 0, 6, 0, -1, -1}, {0, 81, 87, 89, 95, kEndMarker, kEndMarker, kEndMarker}};
        s = early;
    }
    return s;
}

// [SECTION] the ending

EndingResult runEnding(int gameMusic) {
    // End logs and caption.
    char caption[512];
    // The data-generation build writes no environment file.
    if (dataGenBuild == 1) {
        putLog("データ生成を終了しました。  %s%s%s", gameDescription, runModeWord(), replayMark());
    } else {
        saveEnvFile();
        putLog("ゲームを終了しました。  %s%s%s", gameDescription, runModeWord(), replayMark());
    }
    // snprintf cuts the caption at 511 characters.
    std::snprintf(caption, sizeof caption, "%s for Windows - %s - ゲーム終了  %s%s%s", windowCaption, versionText,
                  gameDescription, runModeWord(), replayMark());
    SetMainWindowText(caption);
    // The operation count is recorded only outside a replay.
    if (replayState == 0) gL.XopCnt = gD.opCount;
    if (gD.opCount == 0) replayState = 1;  // nothing to save: the save button is not offered
    putLog("ゲーム本体の実行を終了しました。");
    if (dataGenBuild == 1) {
        // The kit ends before the snapshots and temp files are handled, and kitEnded is 1, so the
        // caller does not end it again.
        DxLib_End();
        // A snapshot or a log line that could not be written fails the run: the user's next step (the
        // runtime) would otherwise start from a state that is not there.
        const int snapshots = finishToolSnapshots();
        cleanTempFiles();
        return {snapshots < 0 ? -1 : 0, 1};
    }
    programPhase = 3;
    releaseGameScreenPictures();
    pics = ResultPictures{};
    // Copied after the game pictures are released but before anything new is drawn, so the fade
    // starts from the last game frame.
    pics.lastFrame = copyOfScreen();

    // Ending set-up.
    rs = ResultScreen{};
    rs.completion = endingIsCompletion();
    if (userDataBuild == 1) pics.ending = loadUser(rs.completion ? "Ending01.png" : "Ending11.png");
    if (pics.ending == -1) pics.ending = loadAsset(rs.completion ? "M91.png" : "M92.png");
    // Needs pics.ending first, since every slide is built on it.
    buildSlides(rs.completion, endingScoreShown() ? -108 : 0);
    rs.slides = endingSlides(rs.completion);

    // Fade to the ending, then the ending music.
    fadeFromScreen(pics.lastFrame, pics.ending, gameMusic, 0, 1);
    StopSoundMem(gameMusic);
    pics.music = soundHandle[rs.completion ? kCompletionMusic : kEarlyMusic];
    ChangeVolumeSoundMem(musicLevel(1, 9), pics.music);
    // A completion plays this music only in user-data builds; otherwise the movie, whose volume is
    // set below, carries the sound.
    if (!rs.completion || userDataBuild == 1) PlaySoundMem(pics.music, DX_PLAYTYPE_BACK, 1);
    // Taken after the fade, so slide times count from the first shown ending picture.
    rs.startMs = GetNowCount();
    ClearDrawScreen();
    DrawGraph(0, 0, pics.ending, 1);
    ScreenFlip();

    // Result graphics and the movie.
    cutResultPictures();
    if (rs.completion) {
        if (userDataBuild == 1) pics.movie = loadUser("MpgData.mp4");
        if (pics.movie == -1) pics.movie = loadAsset(userDataBuild == 1 ? "u.mp4" : "w.mp4");
        SetMovieVolumeToGraph(userDataBuild == 1 ? 0 : movieLevel(1, 9), pics.movie);
        PlayMovieToGraph(pics.movie);
    }
    menuScreen = 0;
    opLogSaved = 0;
    rs.current = pics.slide[0];
    // frameEnd marks the end of the last frame; the loop pads each frame to at least 18 ms after
    // it.
    int frameEnd = GetNowCount();
    int idleFrames = 0;

    // The result loop.
    for (;;) {
        drawResultFrame();
        readResultInput();
        ScreenFlip();
        WaitTimer(1);
        int spent = GetNowCount() - frameEnd;
        // Example: a frame that took 5 ms waits another 13 ms.
        if (spent < 18) WaitTimer(18 - spent);
        frameEnd = GetNowCount();
        int closed = ProcessMessage() == -1;
        if (!closed && !rs.leave) {
            // Without a display and with no script left nobody can leave the result screen: end as a
            // closed window, once the last scripted key has had its frame to act.
            idleFrames = InputCanArrive() || rs.lastKey != -1 ? 0 : idleFrames + 1;
            if (idleFrames >= 2) {
                std::fprintf(stderr,
                             "Nothing to play headless: the result screen waits for a player, and the input "
                             "script (VD_NULL_INPUT) has nothing left.\n");
                closed = 1;
            }
        }
        // Closing ends the kit and cleans the temp files here, and kitEnded 1 tells the caller not
        // to repeat that.
        if (closed) {
            putLog("エンディング画面が閉じられました。");
            DxLib_End();
            cleanTempFiles();
            return {-1, 1};
        }
        if (rs.leave) break;
    }

    // The exit sequence.
    DeleteGraph(rs.previous);
    // Only the two slides last on screen are deleted here; the rest go with the kit's end.
    DeleteGraph(rs.current);
    int copy = copyOfScreen();
    int farewell = loadAsset("M97.png");
    // Draws over the previous step without black, with the music and movie fading together.
    fadeFromScreen(copy, farewell, pics.music, 1, 0);
    StopSoundMem(pics.music);
    // kitEnded 0: the caller runs its own shutdown.
    return {rs.result, 0};
}

void resetEndingState() {
    // Only forgets the handles; it deletes no picture.
    pics = ResultPictures{};
    rs = ResultScreen{};
    menuScreen = 0;
}
