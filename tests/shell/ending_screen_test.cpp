// The result screen on the SDL backend under SDL's dummy video driver: its first frame saved as a
// screenshot and checked pixel by pixel against pictures of known colours (the ending picture, the
// panels, the evaluation strips, the buttons and the score panel).
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/ending.h"
#include "shell/image_sheets.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "sim/scoring.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "tests/support/picture_files.h"
#include "tests/support/world_test.h"

namespace {

struct Shot {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
    uint32_t at(int x, int y) const {
        const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
        return (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

Shot readShot(const std::string& path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return Shot{};
    shot.width = image.width;
    shot.height = image.height;
    return shot;
}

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

class EndingScreen : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetWindowSizeExtendRate(0.25, -1.0);
    }
    void TearDown() override {
        unsetenv("VD_SCREENSHOT");
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
        for (int& h : soundHandle) h = -1;
    }
};

}  // namespace

TEST_F(EndingScreen, TheResultScreenShowsItsPanelsWhereTheyBelong) {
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
                      {{0, 864, 384, 80, o | kButton253}, {0, 160, 384, 80, o | kButton254}, {0, 784, 384, 80, o | kButton255}}));
    dir.write("Vd2023a/Vd2023PngDataA.png", solidPng(1312, 1024, o | 0x909090));
    dir.write("Vd2023a/Vd2023PngDataC.png", solidPng(1024, 1024, o | 0x909090));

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
