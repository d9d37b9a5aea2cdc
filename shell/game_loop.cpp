// The game loop: its iterations, the screen it draws, its schedules and its pacing.
#include "shell/game_loop.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/kit.h"
#include "kit/sound.h"
#include "shell/digits.h"
#include "shell/game_setup.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/loop_calls.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "shell/tool_snapshots.h"
#include "sim/game_clock.h"
#include "sim/occupancy.h"
#include "sim/census.h"
#include "sim/scoring.h"
#include "sim/step.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"

// Runs the game screen one iteration at a time: each drawing iteration tests the end condition,
// steps the simulation, draws the whole screen in layers, takes at most one operation, runs the
// background and music schedules, flips and advances the clock. pace() decides through
// inputOnlyPass whether the next iteration draws or only polls input. gameLoop holds the state
// that the schedules, the end countdown and the pacing share, and beginGameLoop must fill it
// before runGameLoop's first iteration. Nodes are drawn in three passes: a first pass collects the
// car and mark nodes, and the later passes draw only those.
GameLoopState gameLoop;

namespace {

// Frame period in ms, indexed by game speed 1..9; entry 0 is never read because framePeriodFor
// refuses speed 0. Speed 5 gives 100 ms.
constexpr int kPeriods[10] = {0, 167, 133, 117, 100, 83, 67, 55, 44, 33};
constexpr int kFastDebugPeriod = 11;
// When 60 ms or more of the period remain and no redraw was asked for, pace waits 30 ms and the
// next iteration only polls input.
constexpr int kInputOnlyThreshold = 60;
constexpr int kInputOnlyWait = 30;
// The fade volume is fadeCounter * bgmVolume * 255 / 450, so with bgmVolume 10 it starts at
// 45*10*255/450 = 255 and falls one step each drawing iteration.
constexpr int kMusicFadeSteps = 45;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct Snapshot {
    const char* name;
    int minute;
};
// Minutes of the day at which the tool writes each snapshot, for example 260 is 04:20; the mutable
// copy below is what setSnapshotMinutes moves.
constexpr Snapshot kToolSnapshots[7] = {{"U0", 260}, {"U1", 480}, {"U2", 600}, {"U3", 720},
                                        {"U4", 900}, {"U5", 1080}, {"U6", 1190}};
Snapshot snapshots[7] = {kToolSnapshots[0], kToolSnapshots[1], kToolSnapshots[2], kToolSnapshots[3],
                         kToolSnapshots[4], kToolSnapshots[5], kToolSnapshots[6]};

// The mode label written to the log, chosen by gC.runFlg; any other value gives an empty label.
const char* modeName() {
    switch (gC.runFlg) {
        case 0: return "自動１";
        case 1: case 2: return "自動２";
        case 3: case 4: return "手動";
        default: return "";
    }
}

// [SECTION] schedules

void runBackgroundSchedule() {
    // A switch happens only when no blend is running and fewer than 7 switches have passed. If the
    // clock is 2 minutes past the switch, the blend starts at border 60. The border grows by 1
    // every third tick, and the blend ends once it passes 256.
    GameLoopState& s = gameLoop;
    int next = backgroundSwitchMinute(s.backgroundIndex);
    if (!s.blending && s.backgroundIndex < 7 && gD.clockMinute >= next) {
        s.backgroundPrevious = s.backgroundCurrent;
        s.backgroundCurrent = backgroundTable[s.backgroundIndex];
        s.backgroundIndex += 1;
        s.blending = 1;
        // Reached late (after an idle jump): the blend is as far on as it would have been.
        int late = 30 * (gD.clockMinute - next);
        s.blendBorder = late > 250 ? 250 : late;
    }
    DrawGraph(0, 0, s.backgroundCurrent, 1);
    if (s.blending) {
        // The previous picture is drawn over the current one through blendMask at the present
        // border.
        DrawBlendGraph(0, 0, s.backgroundPrevious, 1, blendMask, s.blendBorder, 255);
        if (gD.clockTick % 3 == 0) s.blendBorder += 1;
        if (s.blendBorder > 256) s.blending = 0;
    }
}

void runMusicSchedule() {
    GameLoopState& s = gameLoop;
    // Beyond index 8 there is no switch left.
    if (s.musicIndex > 8) return;
    int next = musicSwitchMinute(s.musicIndex);
    int playing = soundHandle[9 + s.musicIndex];
    // The fade starts one minute before the switch, once for each index: fadedIndex stops it from
    // starting again after the counter reaches 0.
    if (s.fadeCounter == 0 && s.fadedIndex != s.musicIndex && gD.clockMinute >= next - 1) {
        s.fadeCounter = kMusicFadeSteps;
        s.fadedIndex = s.musicIndex;
    }
    if (s.fadeCounter > 0) {
        ChangeVolumeSoundMem(gC.seMute ? 0 : s.fadeCounter * gC.bgmVolume * 255 / 450, playing);
        s.fadeCounter -= 1;
        // The old track stops on the last fade step.
        if (s.fadeCounter == 0) StopSoundMem(playing);
    }
    // This runs after the decrement, so the next track can start in the same iteration in which
    // the fade ends, but never before the switch minute. Index 8 gets no further track.
    if (s.fadeCounter == 0 && gD.clockMinute >= next && s.musicIndex < 8) {
        int track = soundHandle[9 + s.musicIndex + 1];
        ChangeVolumeSoundMem(musicVolume(), track);
        PlaySoundMem(track, DX_PLAYTYPE_BACK, 1);
        s.musicIndex += 1;
    }
}

// [SECTION] drawing

void drawClockBox() {
    int x = gD.hdr[kHdrClockBoxX], y = gD.hdr[kHdrClockBoxY];
    DrawBox(x, y, x + 234, y + 90, GetColor(221, 222, 217), 1);
    // The text changes once a game minute: it is made again only then.
    static int shownMinute = -1;
    static char text[16];
    if (gD.clockMinute != shownMinute || text[0] == '\0') {
        // The hour wraps at 24: minute 1510 gives 25 % 24 = 1 and shows "01:10".
        std::snprintf(text, sizeof text, "%02d:%02d", gD.clockMinute / 60 % 24, gD.clockMinute % 60);
        shownMinute = gD.clockMinute;
    }
    DrawStringToHandle(x + 20, y + 6, text, GetColor(16, 80, 48), fontHandle[4]);
}

int nodeSprite(int state) {
    // States 0 and 254 share a sprite, and 253 shares one with every state from 10000 up; -1 means
    // nothing is drawn.
    if (state == 0 || state == 254) return smallMark[0];
    if (state == 251) return smallMark[1];
    if (state == 252) return smallMark[2];
    if (state == 253 || state >= 10000) return smallMark[3];
    return -1;
}

// Node states of the second pass (cars by vehicle code) and of the third (route marks and the glyphs of
// closed platforms); both lie in 1..248.
int isCarOrMark(int s) { return (unsigned)(s - 1) < 248u; }
int isCar(int s) { return s >= 1 && s <= 199; }
int isMark(int s) { return (s >= 201 && s <= 208) || (s >= 241 && s <= 248); }

// The nodes the second and third passes draw, found by the first: the map does not change between
// the passes, and most nodes hold no car or mark.
int16_t carNodes[kNodes], markNodes[kNodes];

// Node i, in state s, onto the car or the mark list when it holds either.
void noteCarOrMark(int i, int s, int16_t* carList, int16_t* markList, NodePassLists& found) {
    // States 200 and 209..240 pass the range test but go to neither list.
    if (!isCarOrMark(s)) return;
    if (isCar(s)) carList[found.cars++] = (int16_t)i;
    else if (isMark(s)) markList[found.marks++] = (int16_t)i;
}

}  // namespace

// The SSE2 path covers blocks of 64, then blocks of 16; the scalar loop takes the rest, or every
// node without SSE2. Each list is filled in ascending node order.
NodePassLists findCarAndMarkNodes(const int16_t* states, int n, int16_t* carList, int16_t* markList) {
    NodePassLists found{0, 0};
    auto note = [&](int i) { noteCarOrMark(i, states[i], carList, markList, found); };
    int i = 0;
#if defined(__SSE2__)
    // Most nodes hold no car or mark, though many are not free (signals, reserved routes): the states
    // are narrowed to a byte (0..255, saturated) and sixteen compared with the range 1..248 at once,
    // 64 nodes skipped with one test, and only the nodes in range looked at one by one, in their order.
    const __m128i one = _mm_set1_epi8(1), span = _mm_set1_epi8((char)247), zero = _mm_setzero_si128();
    // Saturation maps negatives to 0 and anything above 255 to 255. 0 - 1 wraps to 255 and gives 8
    // after the saturating subtraction of 247; 249 gives 1, and 10000 gives 7. Only 1..248 give 0,
    // which matches isCarOrMark.
    auto outside = [&](int first) {  // a byte a node, 0 for the nodes in 1..248: s - 1 is 0..247
        const __m128i* at = reinterpret_cast<const __m128i*>(states + first);
        __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
        return _mm_subs_epu8(_mm_sub_epi8(bytes, one), span);
    };
    auto visit = [&](int first, __m128i away) {
        // Each set mask bit is an in-range node; m &= m - 1 clears the lowest bit, so the nodes
        // are noted in ascending order.
        for (uint32_t m = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(away, zero)); m != 0; m &= m - 1)
            note(first + __builtin_ctz(m));
    };
    for (; i + 64 <= n; i += 64) {
        __m128i a = outside(i), b = outside(i + 16), c = outside(i + 32), d = outside(i + 48);
        __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        // A zero byte in the minimum of the four means at least one in-range node among the 64.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) == 0) continue;
        visit(i, a);
        visit(i + 16, b);
        visit(i + 32, c);
        visit(i + 48, d);
    }
    for (; i + 16 <= n; i += 16) visit(i, outside(i));
#endif
    for (; i < n; ++i) note(i);
    return found;
}

namespace {

// One pop-up: its points beside its node (the first entry right of it, the second left), then a tick
// older; cleared when its time is up.
void drawScorePopup(int k) {
    // Entry k is the flattened scorePopup array. Even k is drawn 40 px right of the node, odd k 48
    // px left of it. A node outside 0..kNodes-1 is drawn at node 0.
    ScorePopup& p = (&scorePopup[0][0])[k];
    int node = p.node >= 0 && p.node < kNodes ? p.node : 0;
    int y = gD.nodeY[node] - 22;
    if (k % 2 == 0) drawNumber28(p.points, gD.nodeX[node] + 40, y, 2);
    else drawNumber28(p.points, gD.nodeX[node] - 48, y, 1);
    p.timer -= 1;
    if (p.timer == 0) p = {0, 0, 0};
}

}  // namespace

void drawScorePopups() {
    // Location by location, the first entry before the second; most are idle.
    constexpr int kEntries = kLocations * 2;
    ScorePopup* entries = &scorePopup[0][0];
    int k = 0;
#if defined(__SSE2__)
    // Eight entries are 24 16-bit lanes, three loads; entry e's timer is its lane 3e + 1. The timers
    // above 0 of eight entries are found at once, and only those entries are drawn, in their order.
    static_assert(sizeof(ScorePopup) == 3 * sizeof(int16_t) && offsetof(ScorePopup, timer) == sizeof(int16_t));
    // movemask gives two bits per 16-bit lane, so lane L sets bits 2L and 2L+1. Entry e's timer
    // lane 3e + 1 sets bits 6e + 2 and 6e + 3.
    constexpr uint64_t kTimerLanes = [] {
        uint64_t bits = 0;
        for (int e = 0; e < 8; ++e) bits |= 3ull << (2 * (3 * e + 1));  // two mask bits a lane
        return bits;
    }();
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= kEntries; k += 8) {
        const __m128i* at = reinterpret_cast<const __m128i*>(&entries[k]);
        uint64_t m = (uint64_t)_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_loadu_si128(at), zero)) |
                     (uint64_t)_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_loadu_si128(at + 1), zero)) << 16 |
                     (uint64_t)_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_loadu_si128(at + 2), zero)) << 32;
        // Both bits of a timer are cleared in one step. The lowest bit divided by 6 gives the
        // entry: entry 2 sets bit 14, and 14 / 6 = 2.
        for (m &= kTimerLanes; m != 0; m &= m - 1, m &= m - 1) drawScorePopup(k + __builtin_ctzll(m) / 6);
    }
#endif
    // The entries after the last full group of eight, or all of them without SSE2.
    for (; k < kEntries; ++k)
        if (entries[k].timer > 0) drawScorePopup(k);
}

namespace {

void drawNodes() {
    // The node count is clamped to 0..kNodes.
    int n = gD.nodeCount < 0 ? 0 : gD.nodeCount > kNodes ? kNodes : gD.nodeCount;
    const int sprites = smallMark[0] != -1 || smallMark[1] != -1 || smallMark[2] != -1 || smallMark[3] != -1;
    NodePassLists found{0, 0};
    // With no small-mark sprite loaded, the first pass draws nothing and only collects the lists.
    // Otherwise it draws each sprite and collects in the same loop.
    if (!sprites) {
        found = findCarAndMarkNodes(gD.nodeState, n, carNodes, markNodes);
    } else {
        for (int i = 0; i < n; ++i) {
            int s = gD.nodeState[i];
            noteCarOrMark(i, s, carNodes, markNodes, found);
            int g = nodeSprite(s);
            if (g != -1) DrawRotaGraph(gD.nodeX[i], gD.nodeY[i], 1.0, gD.nodeAngle[i] * kDegree, g, 1);
        }
    }
    DrawGraph(0, 0, beforePicture, 1);
    loopDrawPlatformPanels();
    for (int k = 0; k < found.cars; ++k) {
        int i = carNodes[k];
        // Cars are drawn at half scale, turned by the node angle plus the draw angle, with
        // trainImage indexed by the car code.
        DrawRotaGraph(gD.nodeX[i], gD.nodeY[i], 0.5, (gD.nodeAngle[i] + gD.nodeDrawAngle[i]) * kDegree,
                      trainImage[gD.nodeState[i]], 1);
    }
    for (int k = 0; k < found.marks; ++k) {
        int i = markNodes[k];
        int s = gD.nodeState[i];
        int g = nodeMarkPicture(s);
        if (g != -1) DrawRotaGraph(gD.nodeX[i], gD.nodeY[i], 0.5, gD.nodeAngle[i] * kDegree, g, 1);
    }
}

void drawFrames() {
    DrawGraph(gD.hdr[kHdrInstrBoxX] - 4, gD.hdr[kHdrInstrBoxY] - 4, pictureA[kInstrBoxFrame], 1);
    DrawGraph(5, 697, pictureA[recoveryMode() ? kModePlateRecovery : kModePlate], 1);
    DrawGraph(113, 703, pictureC[0], 1);
    DrawGraph(0, 0, afterPicture, 1);
    if (dataGenBuild == 1) DrawGraph(788, 2, pictureB[1], 1);
}

void drawRecovery() {
    unsigned int blue = GetColor(175, 210, 235);
    if (gD.recoveryTime != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", gD.recoveryTime / 60 % 24, gD.recoveryTime % 60);
        DrawStringToHandle(967, -10, text, blue, fontHandle[4]);
        DrawGraph(764, 2, pictureA[kClockPicture], 1);
    }
    breakStreakOnLateDepartures();
    if (recoveryMode() && gD.recoveryTime == 0 && gD.onTimeStreak > 0) {
        char text[512] = "定刻：";
        size_t used = std::strlen(text);
        // Each mark is two bytes, with a space after every fifth. The test keeps room for a mark,
        // a space and the terminator, so a long streak is cut short: a streak of 7 shows five
        // marks, a space, then two.
        for (int k = 0; k < gD.onTimeStreak && used + 4 < sizeof text; ++k) {
            std::memcpy(text + used, "■", 2);
            used += 2;
            if (k % 5 == 4) text[used++] = ' ';
        }
        text[used] = '\0';
        DrawStringToHandle(766, 10, text, blue, fontHandle[3]);
    }
}

void drawScorePanel() {
    int edition = timetableYear >= 2023 && userDataBuild == 0;
    // The panel is shown only for a 2023-or-later non-user edition, or with xScore 1. It is never
    // shown in recovery mode or when the score is hidden, and the pop-ups are drawn only with it.
    if (!(edition || xScore == 1) || recoveryMode() || gC.hideScore != 0) return;
    DrawGraph(511, 724, pictureA[kScorePanel], 1);
    drawNumber28(gD.hdr[kHdrScore], 531, 776, 0);
    unsigned int grey = GetColor(183, 183, 183);
    int markValue = gD.hdr[kHdrScoreMark];
    const char* top = nullptr;
    const char* bottom = nullptr;
    if (markValue == 2) top = "再現", bottom = "実行";
    else if (markValue == 1 && gD.opCount <= 1) top = "自動", bottom = "実行";
    else if (markValue == 1) top = "一部", bottom = "自動";
    if (top != nullptr) {
        DrawStringToHandle(518, 735, top, grey, fontHandle[2]);
        DrawStringToHandle(518, 752, bottom, grey, fontHandle[2]);
    }
    drawScorePopups();
}

// The full 1920x1024 screen is scaled to 240x128 on thumbTarget and read into thumbImage; drawing
// then goes back to the back screen.
void takeThumbnail() {
    GetDrawScreenGraph(0, 0, 1920, 1024, screenCapture);
    SetDrawScreen(thumbTarget);
    DrawExtendGraph(0, 0, 240, 128, screenCapture, 0);
    GetDrawScreenSoftImage(0, 0, 240, 128, thumbImage);
    SetDrawScreen(DX_SCREEN_BACK);
}

void writeSnapshot() {
    if (dataGenBuild != 1) return;
    const char* name = snapshotNameAt(gD.clockMinute, gD.clockTick);
    if (name == nullptr) return;
    // At U0 the score counts and platform statistics are cleared, so the day's figures start from
    // that snapshot.
    if (std::strcmp(name, "U0") == 0) {
        std::memset(gD.scoreCount, 0, sizeof gD.scoreCount);
        std::memset(gD.platformStats, 0, sizeof gD.platformStats);
    }
    // The digit of "U0".."U6" gives the snapshot index 0..6.
    writeToolSnapshot(name[1] - '0');
}

// [SECTION] the ways out

int windowClosed(int* runResult) {
    // Except in the tool, the game is saved under "11" and the environment file is written before
    // the kit ends; the run's result is -1.
    if (dataGenBuild == 0) {
        writeSaveData("11");
        saveEnvFile();
    }
    const char* replay = replayMark();
    putLog("ゲーム画面が閉じられました。  %s%s%s", gameDescription, modeName(), replay);
    DxLib_End();
    cleanTempFiles();
    *runResult = -1;
    return kLoopRunEnded;
}

// spent builds up across input-only passes. With a 100 ms period and 21 ms used, rest is 79, so
// the loop waits 30 ms and spent becomes 51. If the next pass uses 2 ms, rest is 47: the loop
// waits that long, and the period starts again.
void pace() {
    GameLoopState& s = gameLoop;
    WaitTimer(1);
    s.spent += GetNowCount() - s.iterationStart;
    int rest = s.framePeriod - s.spent;
    if (rest >= kInputOnlyThreshold && redrawRequest == 0) {
        inputOnlyPass = 1;
        WaitTimer(kInputOnlyWait);
        s.spent += kInputOnlyWait;
    } else {
        s.spent = 0;
        inputOnlyPass = 0;
        redrawRequest = 0;
        if (rest > 0) WaitTimer(rest);
    }
    s.iterationStart = GetNowCount();
}

// [SECTION] one drawing iteration

int drawingIteration(int* runResult) {
    GameLoopState& s = gameLoop;
    if (opLogSaved > 0) opLogSaved -= 1;
    // The end countdown is shown in the window caption only while endCountdownShown gives a
    // nonzero number.
    int shown = endCountdownShown(s.endCounter);
    if (shown != 0) {
        char caption[250];
        std::snprintf(caption, sizeof caption, "%s for Windows - %s - まもなくゲーム終了 %d", windowCaption, versionText, shown);
        SetMainWindowText(caption);
    }
    checkRecoveryAtEndCount(s.endCounter);
    // The counter counts drawing iterations in a row; runLoopIteration ends the loop when it
    // reaches kEndCountdown.
    if (endConditionHolds()) s.endCounter += 1;
    else s.endCounter = 0;
    if (isReviveMoment()) reviveFinishedTrains();

    ClearDrawScreen();
    // The caption is renewed every ten game minutes at tick 11, only while the end counter is 0.
    if (s.endCounter == 0 && gD.clockMinute % 10 == 0 && gD.clockTick == 11) setGameCaption();
    stepSimulation();
    runBackgroundSchedule();
    drawClockBox();
    drawNodes();
    drawFrames();
    drawRecovery();
    if (gD.clockTick % 30 == 25) rollBoards();
    loopDrawDisplays();
    drawScoreTable();
    drawScorePanel();

    // The operation is polled after the screen is drawn. loopCommand may end the run, and the rest
    // of the iteration is then skipped.
    int op = pollOperation();
    drawInstructionBox();
    DrawGraph(gD.hdr[kHdrPanel2X], gD.hdr[kHdrPanel2Y], pictureB[0], 1);
    if (loopCommand(op, runResult) != 0) return kLoopRunEnded;
    // The pause menu's time is no time spent in this iteration: its period starts again on closing.
    if (op == kOpMenu) s.iterationStart = GetNowCount();
    // The period is read again each drawing iteration, so a speed change takes effect at once.
    s.framePeriod = framePeriodFor(gC.gameSpeed, dbgspd, s.framePeriod);
    runMusicSchedule();
    writeSnapshot();
    resetStatisticsAtDayStart();
    ScreenFlip();
    if (gD.clockTick % ticksPerMinute() == 1) takeThumbnail();

    // The clock advances last, so every tick test above saw this iteration's tick. A jump moves
    // the blend on by 30 for each jumped minute, capped at 250 as a late switch is.
    ClockAdvance a = advanceGameClock();
    if (a.jump > 0 && s.blending) {
        int border = s.blendBorder + 30 * a.jump;
        s.blendBorder = border > 250 ? 250 : border;
    }
    if (a.idle == kIdleEnded) {
        idleMessageTimer = 0;  // the idle text is gone: the instruction box shows no empty box for it
    } else if (a.idle != kIdleNone && s.endCounter == 0) {
        setGameCaption();
        idleMessageTimer = 150;
    }
    s.drawIterations += 1;
    return kLoopGoesOn;
}

}  // namespace

int framePeriodFor(int speed, int debugSpeed, int current) {
    // Speeds outside 1..9 keep the current period; speed 9 with debugSpeed 1 gives 11 ms.
    if (speed < 1 || speed > 9) return current;
    if (speed == 9 && debugSpeed == 1) return kFastDebugPeriod;
    return kPeriods[speed];
}

const char* snapshotNameAt(int minute, int tick) {
    if (tick != 0) return nullptr;
    // If two snapshots share a minute, only the first in the table is written.
    for (const Snapshot& s : snapshots)
        if (s.minute == minute) return s.name;
    return nullptr;
}

void setSnapshotMinutes(const int32_t* minutes) {
    // U0 is never moved.
    for (int k = 1; k <= 6; ++k) snapshots[k].minute = minutes ? minutes[k - 1] : kToolSnapshots[k].minute;
}

int snapshotMinute(int k) { return k >= 0 && k < 7 ? snapshots[k].minute : -1; }

int gameMusicHandle() {
    int i = gameLoop.musicIndex;
    // musicIndex moves on only after a fade, so while fading it still names the fading track;
    // indexes below 3 give -1.
    return i >= 3 && i <= 8 ? soundHandle[9 + i] : -1;
}

int gameMusicFading() { return gameLoop.fadeCounter > 0 ? 1 : 0; }

void beginGameLoop() {
    GameLoopState& s = gameLoop;
    s = {};
    s.framePeriod = framePeriodFor(gC.gameSpeed, dbgspd, kPeriods[5]);
    s.backgroundIndex = backgroundIndexAt(gD.clockMinute);
    // The current background is the entry before the next switch, so backgroundIndexAt must give
    // at least 1.
    s.backgroundCurrent = backgroundTable[s.backgroundIndex - 1];
    s.backgroundPrevious = -1;
    s.musicIndex = musicIndexAt(gD.clockMinute);
    s.fadedIndex = 0;
    inputOnlyPass = 0;
    redrawRequest = 0;
    pendingOp = 0;
    s.iterationStart = GetNowCount();
    if (dataGenBuild == 1) beginToolSnapshots();
}

void releaseGameScreenPictures() {
    // Entries 0 and 6 repeat B-05 and B-01: each picture is deleted once.
    for (int i = 1; i <= 5; ++i) DeleteGraph(backgroundTable[i]);
    resetBackgrounds();
    gameLoop.backgroundCurrent = -1;
    gameLoop.backgroundPrevious = -1;
}

int runLoopIteration(int* runResult) {
    // An input-only pass polls an operation but draws nothing and leaves the clock where it is.
    if (inputOnlyPass == 1) {
        pollOperation();
    } else {
        int r = drawingIteration(runResult);
        if (r != kLoopGoesOn) return r;
    }
    pace();
    // Window messages are processed after the pacing wait; a closed window ends the run with -1.
    if (ProcessMessage() == -1) return windowClosed(runResult);
    return gameLoop.endCounter >= kEndCountdown ? kLoopEnded : kLoopGoesOn;
}

int runGameLoop(int* runResult) {
    for (;;) {
        int r = runLoopIteration(runResult);
        if (r != kLoopGoesOn) return r;
    }
}

// Value-initialisation sets every field to 0.
void resetGameLoop() { gameLoop = GameLoopState{}; }
