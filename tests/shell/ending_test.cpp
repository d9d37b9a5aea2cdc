// The ending and the result screen under the headless kit: the outcome and evaluation rules as tables
// of cases, and the result screen run whole with scripted clicks and keys: the operation log saved
// from it to a slot and loaded back, the ways out (title, end, Esc, the closed window), the movie of
// the completion ending, a replay's screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "shell/ending.h"
#include "shell/game_setup.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "shell/window.h"
#include "sim/scoring.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "tests/shell/panel_fixture.h"
#include "tests/support/picture_files.h"

namespace {

class EndingTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        userDataBuild = 0;
        dataGenBuild = 0;
        xScore = 0;
        mouseB = 0;
        replayState = 0;
        opLogSaved = 0;
        lastEventMinute = 0;
        gC.runFlg = 3;
        gC.hideScore = 0;
        gC.bgmVolume = 9;
        gC.seVolume = 5;
        gC.seMute = 0;
        std::memset(gC.closedPlatform, 0, sizeof gC.closedPlatform);
        std::memset(gD.scoreCount, 0, sizeof gD.scoreCount);
        std::memset(gD.platformStats, 0, sizeof gD.platformStats);
        gD.clockMinute = 1500;
        gD.recoveryTime = 0;
        gD.opCount = 0;
        std::memset(&gL, 0, sizeof gL);
        clearOpLogFileList();
        for (int& h : soundHandle) h = -1;
        std::filesystem::create_directory(dir.path() + "/SaveData");
        nullQueueInput({0, kNullMouseMove, 10, 10, 0});  // away from every button
    }
    void TearDown() override {
        for (int& h : soundHandle) h = -1;
        fontHandle[1] = -1;
        PanelTest::TearDown();
    }
    void setOperations(int n) {
        gD.opCount = (int16_t)n;
        for (int k = 0; k < n; ++k) gD.opLog[k] = {(int16_t)(300 + k), (int16_t)(k % 33), (int16_t)(k % 11 + 1)};
    }
    // The ending music and the completion movie as files the kit can load.
    void giveMusic() {
        dir.write("tr.ogg", "music");
        soundHandle[11] = LoadSoundMem("tr.ogg");
        soundHandle[19] = LoadSoundMem("tr.ogg");
    }
    static void click(int frame, int x, int y) {
        nullQueueInput({frame, kNullMouseMove, x, y, 0});
        nullQueueInput({frame + 1, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
        nullQueueInput({frame + 2, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    }
    static void key(int frame, int code) {
        nullQueueInput({frame, kNullKeyDown, code, 0, 0});
        nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
    }
    // Where a slot 1..10 of the save list lies on the screen (its centre).
    static void slotCentre(int k, int* x, int* y) {
        const MenuButton& b = menuButton(100 + k);
        *x = 640 + b.x + b.w / 2;
        *y = 192 + b.y + b.h / 2;
    }
    static int drewText(const std::string& text) {
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kDrawText && r.text == text) return 1;
        return 0;
    }
    static int drewPictureAt(int handle, int x, int y) {
        for (const NullDrawRecord& r : nullDrawLog())
            if ((r.kind == kDrawGraph || r.kind == kDrawExtend) && r.handle == handle && r.x1 == x && r.y1 == y) return 1;
        return 0;
    }
    static int drewAnythingAt(int kind, int x1, int y1, int x2, int y2) {
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kind && r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2) return 1;
        return 0;
    }
    // The frame on which the result loop starts: the fade's 30 frames and the ending picture's.
    static constexpr int kFirstResultFrame = 31;
};

struct EvaluationCase {
    const char* what;
    int runFlg, clock, recovery, ops, lastEvent;
    int a, b, c, c01;  // row 1, 3 and 4 sums of scoreCount (c01: row 4 columns 0 and 1)
    int closed;        // closed platforms that exist
    int completion;
    int strip[3];
    int timeMinute, timeY;
};

}  // namespace

TEST_F(EndingTest, OutcomeAndEvaluationTable) {
    const EvaluationCase cases[] = {
        // Early ending (before 24:00 without recovery): by the operations only.
        {"early, no operations", 3, 1300, 0, 0, 0, 0, 0, 0, 0, 0, 0, {1, 0, -1}, -1, 0},
        {"early, 30 operations", 3, 1300, 0, 30, 0, 0, 0, 0, 0, 0, 0, {18, 0, -1}, -1, 0},
        {"early, 31 operations", 3, 1300, 0, 31, 0, 0, 0, 0, 0, 0, 0, {13, 0, 7}, -1, 0},
        // Completion in the normal modes.
        {"few operations", 3, 1500, 0, 0, 0, 0, 0, 0, 0, 0, 1, {1, 15, -1}, -1, 0},
        {"70 operations", 3, 1500, 0, 70, 0, 9, 9, 99, 0, 0, 1, {18, 15, -1}, -1, 0},
        {"no delays", 3, 1500, 0, 71, 1490, 0, 0, 0, 0, 0, 1, {5, 8, 16}, 1490, 54},
        {"no delays, late close", 3, 1741, 0, 71, 1490, 0, 0, 0, 0, 0, 1, {19, 22, 16}, -1, 0},
        {"closed, only long delays", 3, 1500, 0, 71, 1490, 0, 2, 20, 0, 1, 1, {5, 21, 16}, 1490, 54},
        {"closed, small delays", 3, 1500, 0, 71, 1490, 4, 8, 56, 0, 2, 1, {5, 9, 16}, 1490, 54},
        {"closed, small delays, late", 3, 1741, 0, 71, 1490, 4, 8, 56, 0, 2, 1, {19, 23, 16}, -1, 0},
        {"closed, big delays", 3, 1500, 0, 71, 1490, 4, 9, 56, 0, 1, 1, {5, 21, 16}, 1490, 54},
        {"open, few small delays", 3, 1500, 0, 71, 1490, 50, 3, 21, 0, 0, 1, {5, 9, 16}, 1490, 54},
        {"open, more small delays", 3, 1500, 0, 71, 1490, 51, 3, 21, 0, 0, 1, {5, 14, 16}, 1490, 54},
        {"open, small delays, late", 3, 1741, 0, 71, 1490, 51, 3, 21, 0, 0, 1, {19, 23, 16}, -1, 0},
        {"fast trains' share above 30%", 3, 1500, 0, 71, 1490, 10, 9, 100, 31, 0, 1, {5, 10, 16}, 1490, 54},
        {"share 30%, moderate", 3, 1500, 0, 71, 1490, 10, 20, 200, 60, 0, 1, {5, 11, 16}, 1490, 54},
        {"share 30%, heavy", 3, 1500, 0, 71, 1490, 10, 21, 200, 60, 0, 1, {5, 12, 16}, 1490, 54},
        // Long delays without any minutes counted: the share is 0, not a division by zero.
        {"no minutes to share", 3, 1500, 0, 71, 1490, 0, 9, 0, 0, 0, 1, {5, 11, 16}, 1490, 54},
        // Delay-recovery modes.
        {"recovery reached, many", 4, 1300, 700, 71, 0, 0, 0, 0, 0, 0, 1, {3, 4, 7}, 700, 96},
        {"recovery reached, none", 2, 1300, 700, 0, 0, 0, 0, 0, 0, 0, 1, {1, 4, -1}, 700, 96},
        {"recovery reached, some", 2, 1300, 700, 70, 0, 0, 0, 0, 0, 0, 1, {18, 4, -1}, 700, 96},
        {"recovery, early", 4, 1300, 0, 31, 0, 0, 0, 0, 0, 0, 0, {13, 0, 7}, -1, 0},
        {"recovery, 24:00 without it", 4, 1440, 0, 70, 0, 0, 0, 0, 0, 0, 1, {18, 6, 15}, -1, 0},
        {"recovery, 24:00, many", 4, 1500, 0, 71, 1470, 0, 0, 0, 0, 0, 1, {5, 6, 16}, 1470, 54},
        {"recovery, late close", 2, 1741, 0, 71, 1470, 0, 0, 0, 0, 0, 1, {19, 6, 16}, -1, 0},
    };
    for (const EvaluationCase& c : cases) {
        gC.runFlg = (int16_t)c.runFlg;
        gD.clockMinute = (int16_t)c.clock;
        gD.recoveryTime = (int16_t)c.recovery;
        gD.opCount = (int16_t)c.ops;
        lastEventMinute = (int16_t)c.lastEvent;
        std::memset(gD.scoreCount, 0, sizeof gD.scoreCount);
        // Spread over the columns the sums take (0..3); column 4 holds totals the rules never read.
        gD.scoreCount[1][2] = c.a;
        gD.scoreCount[1][4] = 999;
        gD.scoreCount[3][3] = c.b;
        gD.scoreCount[4][0] = c.c01;
        gD.scoreCount[4][3] = c.c - c.c01;
        std::memset(gC.closedPlatform, 0, sizeof gC.closedPlatform);
        for (int p = 1; p <= c.closed; ++p) gC.closedPlatform[p] = 1;
        ASSERT_EQ(closedPlatformCount(), c.closed) << c.what;
        EXPECT_EQ(endingIsCompletion(), c.completion) << c.what;
        EndingEvaluation e = evaluateEnding(endingIsCompletion());
        for (int row = 0; row < 3; ++row) EXPECT_EQ(e.strip[row], c.strip[row]) << c.what << " row " << row + 1;
        EXPECT_EQ(e.timeMinute, c.timeMinute) << c.what;
        if (c.timeMinute >= 0) {
            EXPECT_EQ(e.timeY, c.timeY) << c.what;
        }
    }
}

TEST_F(EndingTest, ClosedPlatformsCountOnlyWhereTheyExist) {
    gC.closedPlatform[2] = 1;
    gC.closedPlatform[5] = 1;
    gC.closedPlatform[11] = 1;
    gD.bansenKind[5] = -1;  // no platform 5 at this station
    gC.closedPlatform[0] = 1;  // not a platform
    EXPECT_EQ(closedPlatformCount(), gD.bansenKind[2] != -1 ? 1 + (gD.bansenKind[11] != -1) : 0);
    gD.bansenKind[2] = 0;
    gD.bansenKind[11] = 0;
    EXPECT_EQ(closedPlatformCount(), 2);
}

TEST_F(EndingTest, ScoreShownAndRowPositions) {
    struct Case {
        int year, user, x, runFlg, hide, shown;
    };
    const Case cases[] = {
        {2023, 0, 0, 3, 0, 1}, {2023, 0, 0, 1, 0, 1}, {2023, 0, 0, 2, 0, 0}, {2023, 0, 0, 4, 0, 0},
        {2023, 0, 0, 3, 1, 0}, {2022, 0, 0, 3, 0, 0}, {2022, 1, 1, 3, 0, 1}, {2023, 1, 0, 3, 0, 0},
    };
    int year = timetableYear;
    for (const Case& c : cases) {
        timetableYear = c.year;
        userDataBuild = c.user;
        xScore = c.x;
        gC.runFlg = (int16_t)c.runFlg;
        gC.hideScore = (int16_t)c.hide;
        EXPECT_EQ(endingScoreShown(), c.shown) << c.year << " " << c.user << " " << c.x << " " << c.runFlg << " " << c.hide;
    }
    timetableYear = year;
    userDataBuild = 0;
    gC.runFlg = 3;
    EXPECT_EQ(evaluationRowY(0), 54);
    EXPECT_EQ(evaluationRowY(1), 91);
    EXPECT_EQ(evaluationRowY(2), 128);
    gC.runFlg = 4;
    EXPECT_EQ(evaluationRowY(1), 95);
    EXPECT_EQ(evaluationRowY(2), 136);
}

TEST_F(EndingTest, SlidesAndTheirStartTimes) {
    EndingSlides full = endingSlides(1);
    ASSERT_EQ(full.count, 7);
    const int fullStarts[8] = {0, 0, 116, 122, 124, 130, 139, 9999};
    const int fullPictures[7] = {0, 1, 2, 1, 3, 1, 4};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(full.startSeconds[k], fullStarts[k]) << k;
    for (int k = 0; k < 7; ++k) EXPECT_EQ(full.picture[k], fullPictures[k]) << k;
    EndingSlides early = endingSlides(0);
    ASSERT_EQ(early.count, 5);
    const int earlyStarts[6] = {0, 81, 87, 89, 95, 9999};
    const int earlyPictures[5] = {0, 5, 0, 6, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(early.startSeconds[k], earlyStarts[k]) << k;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(early.picture[k], earlyPictures[k]) << k;
}

TEST_F(EndingTest, TheLogIsSavedFromTheResultScreenAndLoadsBack) {
    giveMusic();
    setOperations(5);
    gL.runFlg = 3;  // the options the game started under, from its set-up
    gL.sdataFlg = 2;
    gD.clockMinute = 1300;  // early ending: the music tr10 plays
    std::snprintf(gameDescription, sizeof gameDescription, "（テスト）");
    int first = kFirstResultFrame + 5;
    click(first, 1600, 760);  // save the operation log
    int sx = 0, sy = 0;
    slotCentre(3, &sx, &sy);
    click(first + 10, sx, sy);
    click(first + 20, 1600, 860);  // back to the title
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.kitEnded, 0);
    EXPECT_EQ(programPhase, 3);
    EXPECT_EQ(gL.XopCnt, 5);
    EXPECT_TRUE(logHas("ゲームを終了しました。  （テスト）手動"));
    EXPECT_TRUE(logHas("ゲーム本体の実行を終了しました。"));
    EXPECT_NE(nullWindowState().title.find(cp932ToUtf8("ゲーム終了  （テスト）手動")), std::string::npos);
    // The early ending's music was played at the music volume.
    ASSERT_GE(soundPlayCount(), 1);
    SoundPlayRecord play{};
    soundPlayAt(soundPlayCount() - 1, &play);
    EXPECT_EQ(play.handle, soundHandle[19]);
    EXPECT_EQ(play.volume, 255);
    // The message after the save, and the save list was drawn with its slots.
    EXPECT_TRUE(drewText("操作データをセーブしました"));
    EXPECT_GT(opLogSaved, 600);
    EXPECT_EQ(opLogListReady, 0);  // read again next time

    ASSERT_TRUE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG03.bin"));
    OpLogRecord saved[5];
    std::memcpy(saved, gD.opLog, sizeof saved);
    std::memset(&gL, 0, sizeof gL);
    ASSERT_EQ(loadOpLog("03"), 0);
    EXPECT_EQ(gL.XopCnt, 5);
    EXPECT_EQ(gL.runFlg, 3);
    EXPECT_EQ(gL.sdataFlg, 2);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(replayLog[k].minute, saved[k].minute) << k;
        EXPECT_EQ(replayLog[k].tick, saved[k].tick) << k;
        EXPECT_EQ(replayLog[k].op, saved[k].op) << k;
    }
}

TEST_F(EndingTest, TheSaveListShowsTheLogsThereAndLightsAnEmptySlotUnderTheMouse) {
    giveMusic();
    setOperations(3);
    gD.clockMinute = 1300;
    std::snprintf(gC.savedGameDescription, sizeof gC.savedGameDescription, "%s",
                  "（通常実行，04:20開始，臨時列車：少，番線：[○○○－－－－－－－－]）");
    ASSERT_EQ(saveOpLog("02"), 0);
    fontHandle[1] = CreateFontToHandle("ＭＳＰ明朝", 13, -1, DX_FONTTYPE_ANTIALIASING);
    dir.write("Vd2023a/Vd2023MenuData6.png", solidPng(1024, 1024, 0xFF808080));
    int first = kFirstResultFrame + 5;
    click(first, 1600, 760);  // the save list
    int ex = 0, ey = 0;
    slotCentre(5, &ex, &ey);
    nullQueueInput({first + 10, kNullMouseMove, ex, ey, 0});  // over empty slot 5, no click
    click(first + 20, 640 + 748 + 128, 192 + 50 + 24);      // the list's back button
    click(first + 30, 1600, 960);                            // end
    EXPECT_EQ(runEnding(-1).result, 0);

    const unsigned int plain = GetColor(240, 240, 240), lit = GetColor(247, 194, 241);
    auto cell = [](int k, int* x, int* y) {
        const MenuButton& b = menuButton(100 + k);
        *x = 640 + b.x;
        *y = 192 + b.y;
    };
    auto boxes = [](int x, int y, unsigned int colour) {
        int n = 0;
        for (const NullDrawRecord& r : nullDrawLog())
            n += r.kind == kDrawBox && r.x1 == x && r.y1 == y && r.x2 == x + 244 && r.y2 == y + 210 && r.color == colour;
        return n;
    };
    int x = 0, y = 0;
    cell(2, &x, &y);
    EXPECT_GT(boxes(x, y, plain), 0);                         // the slot with the log
    EXPECT_TRUE(drewAnythingAt(kDrawBox, x + 2, y + 6, x + 242, y + 134));  // no thumbnail: the grey box
    int texts = 0;
    for (const NullDrawRecord& r : nullDrawLog())
        if (r.kind == kDrawText && r.x1 == x + 72 && r.y1 == y + 161) {
            EXPECT_EQ(r.color, GetColor(16, 128, 128));  // 手動, the mode the log was saved in
            texts += 1;
        }
    EXPECT_GT(texts, 0);  // its title's first line, in the colour of its mode
    cell(5, &x, &y);
    EXPECT_GT(boxes(x, y, lit), 0);  // the empty slot under the mouse, with its label
    int labels = 0;
    for (const NullDrawRecord& r : nullDrawLog()) labels += r.kind == kDrawGraph && r.x1 == x + 2 && r.y1 == y + 44;
    EXPECT_GT(labels, 0);
    EXPECT_EQ(boxes(x, y, plain), 0);
    // An empty slot away from the mouse is not drawn.
    cell(1, &x, &y);
    EXPECT_EQ(boxes(x, y, plain) + boxes(x, y, lit), 0);
}

TEST_F(EndingTest, KeysWorkTheScreenAndEscWaitsForTheMusic) {
    giveMusic();
    setOperations(2);
    gD.clockMinute = 1300;
    nullHoldSounds(1);  // the ending music goes on until it is stopped
    int first = kFirstResultFrame + 5;
    key(first, KEY_INPUT_DOWN);
    key(first + 4, KEY_INPUT_DOWN);
    key(first + 8, KEY_INPUT_LEFT);
    key(first + 12, KEY_INPUT_M);
    key(first + 16, KEY_INPUT_ESCAPE);  // ignored: the music plays
    key(first + 20, KEY_INPUT_TAB);     // focus 255 (back to the title)
    key(first + 24, KEY_INPUT_TAB);     // 254 (end)
    key(first + 28, KEY_INPUT_RETURN);
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(gC.bgmVolume, 7);
    EXPECT_EQ(gC.seVolume, 4);
    EXPECT_EQ(gC.seMute, 1);
    int volume = -1, pan = 0;
    soundSettingsOf(soundHandle[19], &volume, &pan);
    EXPECT_EQ(volume, 0);  // muted, and faded out on the way out
    EXPECT_EQ(CheckSoundMem(soundHandle[19]), 0);  // stopped at the end
}

// What each frame of the result screen drew lit: a side button 253..255 by its picture drawn a second
// time at its place, a slot k of the save list by its box in the hover colour (100 + k), the list's
// back button by its picture (100).
std::vector<std::vector<int>> litPerFrame() {
    const unsigned int lit = GetColor(247, 194, 241);
    std::vector<std::vector<int>> frames(1);
    int side[3] = {0, 0, 0};
    auto endFrame = [&] {
        for (int i = 0; i < 3; ++i)
            if (side[i] >= 2) frames.back().push_back(253 + i);
        for (int& n : side) n = 0;
    };
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.kind == kDrawFlip) {
            endFrame();
            frames.emplace_back();
            continue;
        }
        if (r.kind == kDrawGraph && r.x1 == 1496)
            for (int i = 0; i < 3; ++i) side[i] += r.y1 == (i == 0 ? 726 : i == 1 ? 926 : 826);
        if (r.kind == kDrawGraph && r.x1 == 1388 && r.y1 == 242) frames.back().push_back(100);
        if (r.kind == kDrawBox && r.color == lit)
            for (int k = 1; k <= 10; ++k) {
                const MenuButton& b = menuButton(100 + k);
                if (r.x1 == 640 + b.x && r.y1 == 192 + b.y) frames.back().push_back(100 + k);
            }
    }
    endFrame();
    return frames;
}

// The buttons lit in the last frame that lit any, and whether a frame ever lit two.
std::vector<int> lastLit(int* twoAtOnce) {
    std::vector<int> last;
    *twoAtOnce = 0;
    for (const std::vector<int>& f : litPerFrame()) {
        if (f.size() > 1) *twoAtOnce = 1;
        if (!f.empty()) last = f;
    }
    return last;
}

// The mouse resting on a side button while Tab is pressed, then Enter: the hovered button is lit and
// is the focus, so Enter takes it. Off every button Tab's focus is lit and taken.
TEST_F(EndingTest, EnterTakesTheSideButtonLitWhileTheMouseRestsOnOne) {
    struct Case {
        const char* what;
        int y;     // the pointer at x 1600; 0: on no button
        int acts;  // 255 back to the title, 254 end, 253 the save list
    } cases[] = {
        {"on 255", 860, 255},
        {"on 254", 960, 254},
        {"on 253", 760, 253},
        {"on no button", 0, 255},
    };
    for (const Case& c : cases) {
        if (!DxLib_IsInit()) {
            ASSERT_EQ(DxLib_Init(), 0);
        }
        dir.write("Vd2023a/Vd2023MenuData0.png", solidPng(1024, 1024, 0xFF808080));
        giveMusic();
        setOperations(2);
        gD.clockMinute = 1300;
        opLogListReady = 0;
        const int f = nullFrameCount() + kFirstResultFrame;
        nullQueueInput({f + 1, kNullMouseMove, c.y ? 1600 : 1200, c.y ? c.y : 500, 0});
        key(f + 5, KEY_INPUT_TAB);
        key(f + 9, KEY_INPUT_RETURN);
        nullRecordDraws(1);
        nullClearDrawLog();
        testing::internal::CaptureStderr();
        const EndingResult r = runEnding(-1);
        testing::internal::GetCapturedStderr();
        const int acted = r.result == 1 ? 255 : r.result == 0 ? 254 : r.result == -1 ? 253 : -1;
        EXPECT_EQ(acted, c.acts) << c.what;
        int twoAtOnce = 0;
        EXPECT_EQ(lastLit(&twoAtOnce), std::vector<int>{c.acts}) << c.what;
        EXPECT_EQ(twoAtOnce, 0) << c.what;
        nullRecordDraws(0);
    }
}

// The same in the list where the log is saved: the mouse resting on slot 3 while Tab is pressed, then
// Enter, saves the log in slot 3.
TEST_F(EndingTest, InTheSaveListEnterTakesTheSlotLitUnderTheMouse) {
    giveMusic();
    setOperations(3);
    gD.clockMinute = 1300;
    int sx = 0, sy = 0;
    slotCentre(3, &sx, &sy);
    const int f = kFirstResultFrame + 5;
    click(f, 1600, 760);  // the save list
    nullQueueInput({f + 6, kNullMouseMove, sx, sy, 0});
    key(f + 8, KEY_INPUT_TAB);
    key(f + 12, KEY_INPUT_RETURN);
    click(f + 20, 1600, 960);  // end
    nullRecordDraws(1);
    EXPECT_EQ(runEnding(-1).result, 0);
    int twoAtOnce = 0;
    std::vector<std::vector<int>> frames = litPerFrame();
    std::vector<int> lastInList;
    for (const std::vector<int>& fr : frames) {
        for (int id : fr) {
            if (id >= 100 && id <= 110) lastInList = fr;
        }
    }
    EXPECT_EQ(lastInList, std::vector<int>{103});
    lastLit(&twoAtOnce);
    EXPECT_EQ(twoAtOnce, 0);
    nullRecordDraws(0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG03.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG04.bin"));
}

// The fade into the ending starts each of its steps from black; the farewell of the exit draws the
// farewell picture and the copied screen over the step before, clearing nothing.
TEST_F(EndingTest, TheExitFadeDrawsOverTheStepBefore) {
    giveMusic();
    gD.clockMinute = 1300;
    click(kFirstResultFrame + 5, 1600, 960);  // end
    nullRecordDraws(1);
    EXPECT_EQ(runEnding(-1).result, 0);
    const std::vector<NullDrawRecord>& log = nullDrawLog();
    size_t exitCopy = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == kDrawCopyToGraph) exitCopy = i;
    ASSERT_GT(exitCopy, 0u);
    int blackBefore = 0, blackAfter = 0, clearsAfter = 0, flipsAfter = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const NullDrawRecord& r = log[i];
        const int black = r.kind == kDrawBox && r.x1 == 0 && r.y1 == 0 && r.x2 == 1920 && r.y2 == 1080;
        if (i < exitCopy) {
            blackBefore += black;
        } else {
            blackAfter += black;
            clearsAfter += r.kind == kDrawClear;
            flipsAfter += r.kind == kDrawFlip;
        }
    }
    nullRecordDraws(0);
    EXPECT_EQ(blackBefore, 30);  // the fade into the ending
    EXPECT_EQ(flipsAfter, 30);
    EXPECT_EQ(blackAfter, 0);
    EXPECT_EQ(clearsAfter, 0);
}

TEST_F(EndingTest, EscGoesBackToTheTitleOnceTheMusicHasEnded) {
    giveMusic();
    gD.clockMinute = 1300;
    key(kFirstResultFrame + 5, KEY_INPUT_ESCAPE);
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.kitEnded, 0);
}

TEST_F(EndingTest, TheCompletionMoviePlaysInItsWindow) {
    giveMusic();
    setOperations(80);
    gD.clockMinute = 1500;
    gC.bgmVolume = 5;
    dir.write("Vd2023a/Vd2023w.mp4", mp4Skeleton(960, 540, 1000, 60000));
    nullHoldSounds(1);
    key(kFirstResultFrame + 10, KEY_INPUT_UP);
    key(kFirstResultFrame + 20, KEY_INPUT_ESCAPE);  // ignored: the movie plays
    click(kFirstResultFrame + 30, 1600, 960);       // end
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(gC.bgmVolume, 6);
    // The movie was drawn stretched into its window, without transparency.
    int movieDraws = 0;
    for (const NullDrawRecord& rec : nullDrawLog())
        if (rec.kind == kDrawExtend && rec.x1 == 928 && rec.y1 == 162 && rec.x2 == 1888 && rec.y2 == 702) ++movieDraws;
    EXPECT_GT(movieDraws, 20);
    // The completion ending of an edition plays no music of its own.
    for (int k = 0; k < soundPlayCount(); ++k) {
        SoundPlayRecord play{};
        soundPlayAt(k, &play);
        EXPECT_NE(play.handle, soundHandle[11]);
    }
    // The evaluation: many operations, no delays: strip 5 with the last event's time, and strip 16.
    EXPECT_TRUE(drewAnythingAt(kDrawExtend, 627, 54, 651, 82));  // the time's first digit, 24 x 28
}

TEST_F(EndingTest, TheMovieVolumeFollowsTheMusicLevel) {
    // Checked on the movie itself: loaded the way the result screen loads it.
    dir.write("Vd2023a/Vd2023w.mp4", mp4Skeleton(960, 540, 1000, 60000));
    int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    ASSERT_NE(movie, -1);
    SetMovieVolumeToGraph(convertMovieVolume(5 * 10000 / 9), movie);
    EXPECT_EQ(GetMovieVolumeToGraph(movie), convertMovieVolume(5555));
    SetMovieVolumeToGraph(convertMovieVolume(0), movie);
    EXPECT_EQ(GetMovieVolumeToGraph(movie), 0);
}

TEST_F(EndingTest, AReplayOffersNoSaveAndKeepsItsCount) {
    giveMusic();
    setOperations(9);
    replayState = 2;
    gL.XopCnt = 12;
    gD.clockMinute = 1300;
    click(kFirstResultFrame + 5, 1600, 760);   // where 253 would be: nothing
    click(kFirstResultFrame + 15, 1600, 960);  // end
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(gL.XopCnt, 12);
    EXPECT_TRUE(logHas("【再現終了】"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG01.bin"));
}

TEST_F(EndingTest, NoOperationsMeansNoSaveButton) {
    giveMusic();
    gD.clockMinute = 1300;
    click(kFirstResultFrame + 15, 1600, 960);
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(replayState, 1);
}

// The ending gives the game screen's pictures, the day's backgrounds, back as it begins: at the first
// frame of its fade the kit holds five graphics fewer than in the same ending with no background
// loaded, and none of the five is live.
TEST_F(EndingTest, TheEndingGivesTheBackgroundsBack) {
    giveMusic();
    gD.clockMinute = 1300;
    int made[2] = {0, 0}, backgroundsLive = -1;
    for (int withBackgrounds = 0; withBackgrounds <= 1; ++withBackgrounds) {
        resetBackgrounds();
        int32_t backgrounds[5] = {-1, -1, -1, -1, -1};
        if (withBackgrounds) {
            for (int n = 1; n <= 5; ++n) backgrounds[n - 1] = backgroundTable[n] = MakeGraph(64, 64);
            backgroundTable[0] = backgroundTable[5];
            backgroundTable[6] = backgroundTable[1];
        }
        const int before = kitLiveGraphCount();
        int atFade = -1;
        kitSetScreenHook([&](int event, int) {
            if (event != kKitScreenFlipped || atFade >= 0) return 0;
            atFade = kitLiveGraphCount();
            backgroundsLive = 0;
            for (int32_t b : backgrounds) {
                int w = 0, h = 0;
                backgroundsLive += b != -1 && GetGraphSize(b, &w, &h) == 0;
            }
            return 0;
        });
        click(nullFrameCount() + kFirstResultFrame + 15, 1600, 960);
        EXPECT_EQ(runEnding(-1).result, 0);
        kitSetScreenHook({});
        made[withBackgrounds] = atFade - before;
        for (int n = 0; n < 7; ++n) {
            EXPECT_EQ(backgroundTable[n], -1) << n;
        }
    }
    EXPECT_EQ(made[1], made[0] - 5);
    EXPECT_EQ(backgroundsLive, 0);
}

TEST_F(EndingTest, ClosingTheWindowEndsTheRun) {
    giveMusic();
    nullQueueInput({kFirstResultFrame + 5, kNullClose, 0, 0, 0});
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.kitEnded, 1);
    EXPECT_EQ(DxLib_IsInit(), 0);
    EXPECT_TRUE(logHas("エンディング画面が閉じられました。"));
}

TEST_F(EndingTest, HeadlessWithNothingLeftToPlayEndsAsAClosedWindow) {
    giveMusic();
    setOperations(2);
    gD.clockMinute = 1300;
    key(kFirstResultFrame + 5, KEY_INPUT_DOWN);  // the script's last event, acted on before the end
    testing::internal::CaptureStderr();
    EndingResult r = runEnding(-1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.kitEnded, 1);
    EXPECT_EQ(gC.bgmVolume, 8);
    EXPECT_NE(err.find("VD_NULL_INPUT"), std::string::npos);
    EXPECT_TRUE(logHas("エンディング画面が閉じられました。"));
}

TEST_F(EndingTest, TheDataToolOnlyLogsAndEnds) {
    dataGenBuild = 1;
    EndingResult r = runEnding(-1);
    dataGenBuild = 0;
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.kitEnded, 1);
    EXPECT_TRUE(logHas("データ生成を終了しました。"));
    EXPECT_EQ(DxLib_IsInit(), 0);
}
