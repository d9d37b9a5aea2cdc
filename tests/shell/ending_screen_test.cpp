// The result screen on the SDL backend under SDL's dummy video driver: its first frame saved as a
// screenshot and checked pixel by pixel against pictures of known colours (the ending picture, the
// panels, the evaluation strips, the buttons and the score panel).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/ending.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "sim/scoring.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "tests/support/picture_files.h"
#include "tests/support/screenshot.h"
#include "tests/support/world_test.h"

namespace {

// A picture of w x h in one colour with rectangles painted over it.
struct Paint {
    int x, y, w, h;
    uint32_t argb;
};
std::string painted(int w, int h, uint32_t ground, const std::vector<Paint>& paints) {
    std::vector<uint32_t> px((size_t)w * h, ground);
    for (const Paint& p : paints)
        for (int y = p.y; y < p.y + p.h && y < h; ++y)
            for (int x = p.x; x < p.x + p.w && x < w; ++x) px[(size_t)y * w + x] = p.argb;
    return pngFile(w, h, px);
}

constexpr uint32_t kEnding = 0x203060, kTile = 0x606080, kUpper = 0xC0C040, kTable = 0x20A040;
constexpr uint32_t kStrip0 = 0xE08000, kStrip18 = 0x8000E0, kButton253 = 0xE02020, kButton254 = 0x20C0C0,
                   kButton255 = 0xF0A020, kScoreBox = 0xF8F8DE;
constexpr uint32_t kDimmer = 0x102030, kListPanel = 0xB0C0A0, kEmptyLabel = 0x30E070, kListStrip = 0x503020;

// The SDL backend with the player's input pushed as SDL events at given screen flips, so a
// scripted mouse reaches the result loop on the frames meant for it whatever the machine's speed.
struct FlipEvent {
    int flip;
    SDL_Event event;
};
std::vector<FlipEvent> flipScript;
int flipsSeen = 0;
const KitBackend* sdlItself = nullptr;
KitBackend scriptedSdl;

void scriptedFlip() {
    sdlItself->flip();
    flipsSeen += 1;
    for (FlipEvent& e : flipScript)
        if (e.flip == flipsSeen) SDL_PushEvent(&e.event);
}

// The scripted window still has a player while some of its events are to come.
int scriptedInputCanArrive() {
    for (const FlipEvent& e : flipScript)
        if (e.flip > flipsSeen) return 1;
    return 0;
}

class EndingScreen : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        sdlItself = sdlBackendIfLinked();
        scriptedSdl = *sdlItself;
        scriptedSdl.flip = scriptedFlip;
        scriptedSdl.inputCanArrive = scriptedInputCanArrive;
        selectBackend(&scriptedSdl);
        flipScript.clear();
        flipsSeen = 0;
        SetWindowSizeExtendRate(kScale, -1.0);
    }
    void TearDown() override {
        unsetenv("VD_SCREENSHOT");
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
        for (int& h : soundHandle) h = -1;
        fontHandle[1] = fontHandle[3] = -1;
        flipScript.clear();
    }
    // The result screen's pictures, each part in a colour of its own.
    void writePictures() {
        const uint32_t o = 0xFF000000;
        dir.write("Vd2023a/Vd2023M92.png", solidPng(1920, 1024, o | kEnding));
        dir.write("Vd2023a/Vd2023End01.png", painted(948, 942, o | 0x404040,
                                                    {{0, 0, 800, 576, o | kTable}, {0, 600, 800, 198, o | kUpper},
                                                     {0, 800, 800, 142, o | 0x800080}, {820, 0, 128, 128, o | kTile}}));
        std::vector<Paint> strips;
        for (int k = 0; k < 28; ++k) strips.push_back({0, 36 * k, 800, 36, o | (uint32_t)(k * 9 << 16 | 0x4040)});
        strips[0].argb = o | kStrip0;
        strips[18].argb = o | kStrip18;
        dir.write("Vd2023a/Vd2023End02.png", painted(800, 1008, o, strips));
        dir.write("Vd2023a/Vd2023MenuData0.png",
                  painted(1024, 1024, o | 0x808080,
                          {{0, 864, 384, 80, o | kButton253}, {0, 160, 384, 80, o | kButton254},
                           {0, 784, 384, 80, o | kButton255}, {384, 256, 640, 128, o | kDimmer}}));
        dir.write("Vd2023a/Vd2023MenuData6.png",
                  painted(1024, 1024, o | 0x808080,
                          {{0, 256, 1024, 768, o | kListPanel}, {0, 48, 240, 52, o | kEmptyLabel},
                           {0, 100, 1024, 156, o | kListStrip}}));
        dir.write("Vd2023a/Vd2023PngDataA.png", solidPng(1312, 1024, o | 0x909090));
        dir.write("Vd2023a/Vd2023PngDataC.png", solidPng(1024, 1024, o | 0x909090));
    }
    // An early end in the manual mode with two operations and the score shown.
    void endOfAGame() {
        timetableYear = 2023;
        userDataBuild = 0;
        dataGenBuild = 0;
        replayState = 0;
        gC.runFlg = 3;
        gC.hideScore = 0;
        gC.bgmVolume = 5;
        gC.seMute = 0;
        gD.clockMinute = 1300;  // the early ending
        gD.recoveryTime = 0;
        gD.opCount = 2;          // strip 18 in row 1, strip 0 in row 2; the save button offered
        gD.hdr[kHdrScore] = 1234;
    }
    // A position on the drawing surface as the window (the surface scaled) reports it.
    static void mouseAt(int flip, Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = (int)std::lround(x * kScale);
            e.motion.y = (int)std::lround(y * kScale);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = (int)std::lround(x * kScale);
            e.button.y = (int)std::lround(y * kScale);
        }
        flipScript.push_back({flip, e});
    }
    static void click(int flip, int x, int y) {
        mouseAt(flip, SDL_MOUSEMOTION, x, y);
        mouseAt(flip + 1, SDL_MOUSEBUTTONDOWN, x, y);
        mouseAt(flip + 2, SDL_MOUSEBUTTONUP, x, y);
    }
    static void closeAt(int flip) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        flipScript.push_back({flip, e});
    }
    static constexpr double kScale = 0.5;
};

}  // namespace

TEST_F(EndingScreen, TheResultScreenShowsItsPanelsWhereTheyBelong) {
    writePictures();
    endOfAGame();
    std::string shotPath = dir.path() + "/result.png";
    if (const char* keep = std::getenv("VD_KEEP_SCREENSHOT")) shotPath = keep;  // to look at it afterwards
    setenv("VD_SCREENSHOT", shotPath.c_str(), 1);
    ASSERT_EQ(DxLib_Init(), 0);
    loadImageSheets();
    ASSERT_NE(sheetHandle[kSheetA], -1);
    ASSERT_EQ(endingScoreShown(), 1);
    // The window is closed during the fade: the result screen draws its first frame, then ends the
    // run, and the kit's end saves that frame.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EndingResult r = runEnding(-1);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.kitEnded, 1);
    deleteImageSheets();

    Shot shot = readShot(shotPath);
    ASSERT_EQ(shot.width, 1920u);
    ASSERT_EQ(shot.height, 1024u);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"the ending picture", 1900, 20, kEnding},
        {"the panel tile around the upper panel", 100, 45, kTile},
        {"evaluation row 1: strip 18", 120, 60, kStrip18},
        {"evaluation row 2: strip 0", 120, 100, kStrip0},
        {"nothing in row 3", 120, 140, kTile},
        {"the upper panel", 110, 370, kUpper},
        {"the tile around the platform table", 100, 1000, kTile},
        {"the platform table", 110, 990, kTable},
        {"button 253", 1870, 800, kButton253},
        {"button 255", 1870, 900, kButton255},
        {"button 254", 1870, 1000, kButton254},
        {"the score panel's box", 1170, 1000, kScoreBox},
        {"nothing right of the panels", 1400, 400, kEnding},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot.at(p.x, p.y), p.colour) << p.what << std::hex << " " << shot.at(p.x, p.y);
}


TEST_F(EndingScreen, TheSaveListShowsItsLogsAndLightsTheSlotUnderTheMouse) {
    writePictures();
    endOfAGame();
    std::snprintf(gC.savedGameDescription, sizeof gC.savedGameDescription, "%s",
                  "（通常実行，04:20開始，臨時列車：少，番線：[○○○－－－－－－－－]）");
    std::string shotPath = dir.path() + "/list.png";
    if (const char* keep = std::getenv("VD_KEEP_SCREENSHOT")) shotPath = keep;
    setenv("VD_SCREENSHOT", shotPath.c_str(), 1);
    ASSERT_EQ(DxLib_Init(), 0);
    loadImageSheets();
    fontHandle[1] = CreateFontToHandle("ＭＳＰ明朝", 13, -1, DX_FONTTYPE_ANTIALIASING);
    fontHandle[3] = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    std::filesystem::create_directory(dir.path() + "/SaveData");
    ASSERT_EQ(saveOpLog("02"), 0);  // slot 2 holds a log (without a thumbnail)
    // The result loop starts after the fade's 30 flips and the ending picture's: the save button,
    // then the mouse rests on empty slot 6, then the window is closed and the last frame kept.
    const MenuButton& six = menuButton(106);
    click(40, 1600, 760);
    mouseAt(50, SDL_MOUSEMOTION, 640 + six.x + six.w / 2, 192 + six.y + 60);
    closeAt(60);
    EXPECT_EQ(runEnding(-1).result, -1);
    deleteImageSheets();

    Shot shot = readShot(shotPath);
    ASSERT_EQ(shot.width, 1920u);
    ASSERT_EQ(shot.height, 1024u);
    auto cell = [](int k, int dx, int dy, int* x, int* y) {
        const MenuButton& b = menuButton(100 + k);
        *x = 640 + b.x + dx;
        *y = 192 + b.y + dy;
    };
    struct Probe {
        const char* what;
        int slot, dx, dy;  // slot 0: (dx, dy) on the screen
        uint32_t colour;
    };
    const Probe probes[] = {
        {"the dimmer over the result screen", 0, 20, 20, kDimmer},
        {"the list's panel", 0, 660, 210, kListPanel},
        {"slot 2's box", 2, 1, 1, 0xF0F0F0},
        {"slot 2's grey box where it has no thumbnail", 2, 120, 70, 0x404040},
        {"slot 6 under the mouse: the hover colour", 6, 1, 1, 0xF7C2F1},
        {"slot 6's empty-slot label", 6, 120, 70, kEmptyLabel},
        {"empty slot 1 is not drawn", 1, 120, 70, kListPanel},
        {"empty slot 5 is not drawn", 5, 120, 70, kListPanel},
        {"the first strip", 0, 700, 470, kListStrip},
        {"the third strip", 0, 700, 900, kListStrip},
    };
    for (const Probe& p : probes) {
        int x = p.dx, y = p.dy;
        if (p.slot > 0) cell(p.slot, p.dx, p.dy, &x, &y);
        EXPECT_EQ(shot.at(x, y), p.colour) << p.what << std::hex << " " << shot.at(x, y);
    }
}
