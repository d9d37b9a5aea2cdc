// The title menu and the pause menu drawn by SDL's dummy video driver with the software renderer:
// the pictures cut from the menu sheets stand where the buttons are, the hover and the chosen marks
// show, and the pause menu keeps the game's screen behind its buttons. VD_MENU_SHOTS=<folder> keeps
// the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/input.h"
#include "shell/pause_menu.h"
#include "shell/start_pictures.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kStartColor = 0xFFE04040, kLoadColor = 0xFF40C040, kQuitColor = 0xFF4040E0,
                   kReplayColor = 0xFFE0E040, kTickColor = 0xFF202020, kFrameColor = 0xFFC8C8C8,
                   kBackground = 0xFF305070, kPanelColor = 0xFF80E0E0;

// A sheet of w x h pixels, transparent but for the given rectangles.
struct Rect {
    int x, y, w, h;
    uint32_t argb;
};
std::string sheet(int w, int h, const std::vector<Rect>& rects) {
    std::vector<uint32_t> pixels((size_t)w * h, 0);
    for (const Rect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) pixels[(size_t)y * w + x] = r.argb;
    return pngFile(w, h, pixels);
}

struct MenuScreen : ::testing::Test {
    TempDir dir;
    int probe = -1;
    void SetUp() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        timetableYear = 2023;
        dir.write("Vd2023a/Vd2023MenuData0.png",
                  sheet(1024, 1024,
                        {{0, 0, 384, 80, kStartColor}, {0, 80, 384, 80, kLoadColor}, {0, 160, 384, 80, kQuitColor},
                         {0, 944, 384, 80, kReplayColor}, {0, 472, 40, 40, kTickColor},
                         {384, 128, 640, 128, kFrameColor}, {384, 256, 640, 128, 0x80000000}}));
        dir.write("Vd2023a/Vd2023MenuData4.png", sheet(1024, 1024, {{0, 256, 1024, 768, kPanelColor}}));
        dir.write("Vd2023a/Vd2023M00b.png", solidPng(1920, 1564, kBackground));
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetGraphMode(1920, 1024, 32, 60);
        SetWindowSizeExtendRate(0.5, -1.0);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        kitMouseMove(0, 0);
        loadStartPictures();
        probe = MakeSoftImage(1, 1);
        std::memset(&gD, 0, sizeof gD);
        for (int p = 1; p <= 11; ++p) gD.rosenLength[p] = 100;
        setOptionDefaults();
        clearSaveFileList();
        clearOpLogFileList();
        mouseB = 0;
    }
    void TearDown() override {
        deleteStartPictures();
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
        menuScreen = 0;
    }
    uint32_t pixel(int x, int y) {
        int r = 0, g = 0, b = 0;
        GetDrawScreenSoftImage(x, y, x + 1, y + 1, probe);
        GetPixelSoftImage(probe, 0, 0, &r, &g, &b);
        return (uint32_t)(r << 16 | g << 8 | b);
    }
    void keepShot(const char* name) {
        const char* folder = std::getenv("VD_MENU_SHOTS");
        if (folder && *folder) SaveDrawScreenToPNG(0, 0, 1920, 1024, (std::string(folder) + "/" + name).c_str());
    }
};

constexpr uint32_t rgb(uint32_t argb) { return argb & 0xFFFFFF; }
constexpr uint32_t kHover = 0xF7C2F1;

TEST_F(MenuScreen, TitleMenuButtonsMarksAndHover) {
    gC.runFlg = 1;  // 自動２, start of the day
    gC.gameSpeed = 4;
    openTitleMenu();
    // The mouse rests on the extra-train level 中 (button 12).
    kitMouseMove(1500, 470);
    titleMenuMouse(hitMenuButton(0));
    titleMenuHover();
    drawTitleMenu();
    keepShot("title.png");
    EXPECT_EQ(pixel(300, 640), rgb(kStartColor));
    EXPECT_EQ(pixel(300, 730), rgb(kLoadColor));
    EXPECT_EQ(pixel(300, 830), rgb(kReplayColor));
    EXPECT_EQ(pixel(300, 930), rgb(kQuitColor));
    EXPECT_EQ(pixel(300, 785), rgb(kBackground));  // between load and replay
    EXPECT_EQ(pixel(1000, 300), rgb(kFrameColor));  // the options panel's frame
    EXPECT_EQ(pixel(1163 + 10, 244 + 10), rgb(kTickColor));        // start time 0 ticked
    EXPECT_EQ(pixel(1285 + 10, 392 + 10), rgb(kTickColor));        // 自動２ ticked
    EXPECT_EQ(pixel(999 + 10, 392 + 10), rgb(kFrameColor));        // 自動１ not
    EXPECT_EQ(pixel(1493 + 10, 460 + 10), kHover);                 // the hovered option's mark
    EXPECT_EQ(pixel(1150, 700), 0xF0F0F0u);                        // the speed row's level box
}

TEST_F(MenuScreen, TitleMenuSaveListShowsItsSlots) {
    openTitleMenu();
    titleMenuClick(59);
    saveListReady = 1;
    saveFileList.info[1] = {1, 600, 3, 2026, 12, 16, 10, 30, 0, {0, 0}};
    saveFileList.info[6] = {1, 900, 2, 2026, 12, 16, 11, 0, 0, {0, 0}};
    kitMouseMove(640 + 265 + 100, 192 + 324 + 150);  // over slot 6
    titleMenuMouse(hitMenuButton(2));
    drawTitleMenu();
    keepShot("title_saves.png");
    const int x1 = 640 + 19, y1 = 192 + 112;
    EXPECT_EQ(pixel(x1 + 100, y1 + 60), 0x404040u);   // no thumbnail: the grey box
    EXPECT_EQ(pixel(x1 + 20, y1 + 150), 0xF0F0F0u);   // the cell
    EXPECT_EQ(pixel(640 + 265 + 20, 192 + 324 + 150), kHover);  // the hovered slot
    EXPECT_EQ(pixel(640 + 511 + 20, 192 + 112 + 150), rgb(kPanelColor));  // slot 3 holds no file
}

// The title's frames draw over the frame before: without a background picture, what the screen
// showed stays where nothing else is drawn.
TEST_F(MenuScreen, TitleFramesDrawOverTheFrameBefore) {
    openTitleMenu();
    DeleteGraph(titleBackground);
    titleBackground = -1;
    DrawBox(0, 0, 1920, 1024, GetColor(90, 60, 30), 1);
    drawTitleMenu();
    EXPECT_EQ(pixel(40, 40), 0x5A3C1Eu);
    EXPECT_EQ(pixel(300, 640), rgb(kStartColor));  // the buttons drawn over it
}

TEST_F(MenuScreen, PauseMenuOverTheGame) {
    DrawBox(0, 0, 1920, 1024, GetColor(10, 20, 30), 1);  // the game's screen
    openPauseMenu();
    kitMouseMove(1700, 510);  // on RESUME
    pauseMenuMouse(hitChoiceButton());
    drawPauseMenu();
    keepShot("pause.png");
    EXPECT_EQ(pixel(100, 100), 0x0A141Eu);
    EXPECT_EQ(pixel(700, 500), 0xCDE2E9u);   // SAVE AND QUIT
    EXPECT_EQ(pixel(1170, 500), 0xCDE2E9u);  // DISCARD AND QUIT
    EXPECT_EQ(pixel(1640, 500), kHover);     // RESUME under the mouse
    EXPECT_EQ(pixel(1640, 545), 0x0A141Eu);  // below the row

    // During a replay SAVE AND QUIT is not offered.
    replayState = 1;
    drawPauseMenu();
    EXPECT_EQ(pixel(700, 500), 0x0A141Eu);
    replayState = 0;
}

}  // namespace
