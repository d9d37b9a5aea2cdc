// The game loop with its commands and pause menu, headless on the null kit's virtual clock: the level
// digits in every drawing iteration, the idle text's timer when a train moves, the pause's length
// outside the tick's time, the pause menu's pictures in every edition and the pictures the menu and
// the ends of a game give back, counted by the kit's live graphic handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/game_loop.h"
#include "shell/game_setup.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/loop_state.h"
#include "shell/pause_menu.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "shell/title_menu.h"
#include "sim/game_clock.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/headless_kit.h"
#include "tests/support/picture_files.h"
#include "tests/support/world_test.h"

namespace {

class InGameTest : public WithHeadlessKit<WorldTest> {
protected:
    void SetUp() override {
        WithHeadlessKit::SetUp();
        if (HasFatalFailure()) return;
        world::buildScenarioStation();
        world::loadTestSounds();
        gC.logLevel = 0;
        gC.gameSpeed = 9;  // 33 ms a tick: no input-only iterations, every iteration draws
        gC.bgmVolume = 7;
        gC.seVolume = 4;
        gC.seMute = 0;
        replayState = 0;
        dataGenBuild = 0;
        mouseB = 0;
        resetIdleState();
        idleMessageTimer = 0;
        nullQueueInput({0, kNullMouseMove, 5, 5, 0});  // on no button
    }
    void TearDown() override {
        for (int32_t& g : glyph22) g = -1;
        pictureA[kMutePicture] = -1;
        sheetHandle[kSheetC] = -1;
        resetBackgrounds();
        resetPauseMenu();
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        WithHeadlessKit::TearDown();
    }
    static void key(int frame, int code) {
        nullQueueInput({frame, kNullKeyDown, code, 0, 0});
        nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
    }
    // The five backgrounds of the day in the table as the set-up fills it (0 and 6 repeat 5 and 1).
    static void giveBackgrounds() {
        for (int n = 1; n <= 5; ++n) backgroundTable[n] = MakeGraph(1920, 1024);
        backgroundTable[0] = backgroundTable[5];
        backgroundTable[6] = backgroundTable[1];
    }
    static int live(int graph) {
        int w = 0, h = 0;
        return GetGraphSize(graph, &w, &h) == 0;
    }
    // The pause menu's pictures as files under the given product code.
    void giveMenuPictures(const char* code) {
        const std::string at = std::string(code) + "a/" + code;
        dir.write(at + "M98.png", solidPng(1920, 1024, 0x80102030));
        dir.write(at + "MenuData5.png", solidPng(1024, 1024, 0xFF808080));
        dir.write(at + "MenuData6.png", solidPng(1024, 1024, 0xFF808080));
    }
    static int drew(int kind, int x1, int y1, int srcX, int srcY, int srcW, int srcH) {
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kind && r.x1 == x1 && r.y1 == y1 && r.srcX == srcX && r.srcY == srcY && r.srcW == srcW &&
                r.srcH == srcH)
                return 1;
        return 0;
    }
};

}  // namespace

// The speed, the two volumes and the mute mark are on the screen in every drawing iteration, not only
// in one that carried an operation.
TEST_F(InGameTest, TheLevelsAreDrawnInEveryDrawingIteration) {
    world::addBusyDay(4);
    for (int d = 0; d < 11; ++d) glyph22[d] = MakeGraph(22, 32);
    pictureA[kMutePicture] = MakeGraph(26, 26);
    gC.gameSpeed = 8;
    gC.bgmVolume = 3;
    gC.seVolume = 6;
    beginGameLoop();
    for (int mute = 0; mute <= 1; ++mute) {
        gC.seMute = (int16_t)mute;
        nullClearDrawLog();
        nullRecordDraws(1);
        int result = 0;
        const int before = gameLoop.drawIterations;
        while (gameLoop.drawIterations == before) ASSERT_EQ(runLoopIteration(&result), kLoopGoesOn);
        nullRecordDraws(0);
        auto drawnAt = [](int graph, int x, int y) {
            int n = 0;
            for (const NullDrawRecord& r : nullDrawLog()) n += r.kind == kDrawGraph && r.handle == graph && r.x1 == x && r.y1 == y;
            return n;
        };
        EXPECT_EQ(drawnAt(glyph22[8], 39, 898), 1) << mute;
        EXPECT_EQ(drawnAt(glyph22[3], 1859, 912), 1) << mute;
        EXPECT_EQ(drawnAt(glyph22[6], 1859, 974), 1) << mute;
        EXPECT_EQ(drawnAt(pictureA[kMutePicture], 1830, 859), mute) << mute;
    }
}

// A train that moves after idle minutes ends the idle stretch, and with it the time the instruction
// box has left to show the (now empty) idle text.
TEST_F(InGameTest, AMovingTrainEndsTheIdleTextsTime) {
    int t = world::addTrain({.arrive = 700, .depart = 702});
    trainTable[t].activateMinute = 5000;  // beyond the day: counts as a train that moves
    gD.clockMinute = 600;
    gD.clockTick = 0;
    idleMinutes = 3;
    idleTarget = 690;
    std::snprintf(idleMessage, sizeof idleMessage, "%s", "　※ しばらく列車が動かないため時刻を少し進めます");
    idleMessageTimer = 150;
    beginGameLoop();
    int result = 0;
    while (gD.clockMinute == 600) ASSERT_EQ(runLoopIteration(&result), kLoopGoesOn);
    EXPECT_EQ(idleMinutes, 0);
    EXPECT_EQ(idleTarget, 0);
    EXPECT_STREQ(idleMessage, "");
    EXPECT_EQ(idleMessageTimer, 0);
}

// The pause menu's time is not spent by the tick it opened in: after it closes, that tick still
// takes its whole frame period.
TEST_F(InGameTest, ThePausesLengthIsNoTimeSpentByTheTick) {
    world::addBusyDay(4);
    beginGameLoop();
    key(nullFrameCount() + 5, KEY_INPUT_ESCAPE);   // opens the menu
    key(nullFrameCount() + 40, KEY_INPUT_ESCAPE);  // closes it, some 30 menu frames later
    int result = 0, paused = 0;
    for (int i = 0; i < 80 && !paused; ++i) {
        const int t0 = GetNowCount(), f0 = nullFrameCount();
        ASSERT_EQ(runLoopIteration(&result), kLoopGoesOn);
        const int menuFrames = nullFrameCount() - f0 - 1;  // the menu's flips, beside the tick's own
        if (menuFrames <= 0) continue;
        paused = 1;
        // Each menu frame waits 33 ms; the tick then waits out its 33 ms period from the closing (had
        // the pause counted as time spent, the tick would wait nothing more).
        EXPECT_GT(menuFrames, 20);
        EXPECT_GE(GetNowCount() - t0 - 33 * menuFrames, 33);
    }
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(menuScreen, 0);
}

// Every edition draws the menu's pictures, which it finds under the base product code (the later
// editions ship none of their own); each opening loads them and each closing gives every one back:
// after each closing the kit holds as many graphics as before the first opening.
TEST_F(InGameTest, EveryEditionDrawsThePauseMenusPicturesAndEachClosingGivesThemBack) {
    giveMenuPictures("Vd2023");
    gD.opCount = 1;
    for (Deliverable edition : {Deliverable::Ed2023, Deliverable::Ed2024, Deliverable::Ed2025}) {
        selectProfile(edition);
        applyBuildProfile();
        SCOPED_TRACE(productCode);
        resetPauseMenu();  // as a program starts
        sheetHandle[kSheetC] = MakeGraph(1024, 1024);
        const int before = kitLiveGraphCount();
        openPauseMenu();
        nullClearDrawLog();
        nullRecordDraws(1);
        drawPauseMenu();
        EXPECT_TRUE(drew(kDrawGraph, 0, 0, 0, 0, 1920, 1024));  // the overlay M98
        pauseMenuActivate(1);                                    // the save list
        drawPauseMenu();
        EXPECT_TRUE(drew(kDrawExtend, 0, 0, 512, 0, 512, 100));      // MenuData5's tint
        EXPECT_TRUE(drew(kDrawGraph, 640, 192, 0, 256, 1024, 768));  // and its list
        EXPECT_TRUE(drew(kDrawGraph, 640, 192 + 258, 0, 100, 1024, 52));
        pauseMenuActivate(84);
        pauseMenuKey(kOpSaveOpLog);  // the operation-log list
        nullClearDrawLog();
        drawPauseMenu();
        EXPECT_TRUE(drew(kDrawGraph, 640, 192, 0, 256, 1024, 768));  // MenuData6's list
        nullRecordDraws(0);
        pauseMenuKey(kOpMenu);
        key(nullFrameCount() + 2, KEY_INPUT_ESCAPE);  // closed as a player closes it
        ASSERT_EQ(runPauseMenu(), kPauseResumed);
        EXPECT_EQ(kitLiveGraphCount(), before);
        for (int k = 0; k < 3; ++k) {
            key(nullFrameCount() + 2, KEY_INPUT_ESCAPE);
            ASSERT_EQ(runPauseMenu(), kPauseResumed);
            EXPECT_EQ(kitLiveGraphCount(), before) << k;
        }
        DeleteGraph(sheetHandle[kSheetC]);
    }
}

// Quitting gives the menu's pictures and the day's backgrounds back before the farewell fade: during
// the fade the kit holds the graphics it held before the menu opened, less the five backgrounds, plus
// the copy of the screen that fades.
TEST_F(InGameTest, QuittingGivesTheMenuAndTheBackgroundsBackBeforeTheFarewell) {
    giveMenuPictures("Vd2023");
    for (int saving = 0; saving <= 1; ++saving) {
        SCOPED_TRACE(saving ? "SAVE AND QUIT" : "DISCARD AND QUIT");
        if (!DxLib_IsInit()) {
            ASSERT_EQ(DxLib_Init(), 0);
        }
        createFolder("SaveData");
        giveBackgrounds();
        gameLoop.backgroundCurrent = backgroundTable[2];
        gameLoop.backgroundPrevious = backgroundTable[1];
        const int32_t backgrounds[5] = {backgroundTable[1], backgroundTable[2], backgroundTable[3], backgroundTable[4],
                                        backgroundTable[5]};
        sheetHandle[kSheetC] = MakeGraph(1024, 1024);
        const int before = kitLiveGraphCount();
        std::vector<int> countsInTheFade;
        int backgroundsLive = 0;
        kitSetScreenHook([&](int event, int) {
            if (event != kKitScreenFlipped) return 0;
            countsInTheFade.push_back(kitLiveGraphCount());
            for (int32_t b : backgrounds) backgroundsLive += live(b);
            return 0;
        });
        openPauseMenu();
        EXPECT_GT(kitLiveGraphCount(), before);  // the menu's pictures
        nullRecordDraws(1);
        nullClearDrawLog();
        EXPECT_EQ(saving ? quitGameSaving(4) : quitGameDiscarding(), 1);
        kitSetScreenHook({});
        // Each frame of the fade draws the farewell picture and the game's last screen through the mask
        // over the frame before; none clears the screen.
        int flips = 0, clears = 0;
        for (const NullDrawRecord& r : nullDrawLog()) {
            flips += r.kind == kDrawFlip;
            clears += r.kind == kDrawClear;
        }
        nullRecordDraws(0);
        EXPECT_EQ(flips, 30);
        EXPECT_EQ(clears, 0);
        ASSERT_EQ(countsInTheFade.size(), 30u);
        EXPECT_EQ(countsInTheFade.front(), before - 5 + 1);
        EXPECT_EQ(countsInTheFade.back(), before - 5 + 1);
        EXPECT_EQ(backgroundsLive, 0);
        for (int n = 0; n < 7; ++n) {
            EXPECT_EQ(backgroundTable[n], -1) << n;
        }
        EXPECT_EQ(gameLoop.backgroundCurrent, -1);
    }
}
