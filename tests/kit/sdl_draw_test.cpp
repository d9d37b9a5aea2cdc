// The SDL backend under SDL's dummy video driver with the software renderer: pictures drawn plain,
// stretched, rotated and through a blend mask, Japanese text in every mapped face, the screen copies
// and the screenshot, checked pixel by pixel where it matters.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "tests/kit/sdl_picture_fixture.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kBlack = 0x000000;

struct SdlKit : SdlPictureTest {
    SdlKit() { windowScale = 0.5; }
    // Pixels in a rectangle darker than mid-grey.
    int darkPixels(int x1, int y1, int x2, int y2) {
        int soft = MakeSoftImage(x2 - x1, y2 - y1);
        GetDrawScreenSoftImage(x1, y1, x2, y2, soft);
        int dark = 0, r = 0, g = 0, b = 0;
        for (int y = 0; y < y2 - y1; ++y)
            for (int x = 0; x < x2 - x1; ++x) {
                GetPixelSoftImage(soft, x, y, &r, &g, &b);
                if (r + g + b < 3 * 128) ++dark;
            }
        DeleteSoftImage(soft);
        return dark;
    }
    int load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return LoadGraph(name.c_str());
    }
};

// Quadrants red, green / blue, transparent.
std::vector<uint32_t> quadrants() {
    std::vector<uint32_t> p(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p[y * 8 + x] = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kClear);
    return p;
}

}  // namespace

TEST_F(SdlKit, PicturesPlainStretchedAndRotated) {
    int pic = load("q.png", pngFile(8, 8, quadrants()));
    ASSERT_NE(pic, -1);
    DrawGraph(100, 100, pic, 1);
    EXPECT_EQ(pixel(101, 101), 0xFF0000u);
    EXPECT_EQ(pixel(106, 101), 0x00FF00u);
    EXPECT_EQ(pixel(101, 106), 0x0000FFu);
    EXPECT_EQ(pixel(106, 106), kWhite);  // transparent
    DrawGraph(120, 100, pic, 0);
    EXPECT_EQ(pixel(126, 106), kBlack);  // drawn opaque

    DrawExtendGraph(200, 100, 280, 180, pic, 1);
    EXPECT_EQ(pixel(210, 110), 0xFF0000u);
    EXPECT_EQ(pixel(270, 110), 0x00FF00u);
    EXPECT_EQ(pixel(210, 170), 0x0000FFu);
    EXPECT_EQ(pixel(270, 170), kWhite);
    EXPECT_EQ(pixel(281, 110), kWhite);  // the right edge is excluded

    // Four times the size, a quarter turn clockwise around (400, 140): red goes top right.
    DrawRotaGraph(400, 140, 4.0, M_PI / 2, pic, 1);
    EXPECT_EQ(pixel(410, 130), 0xFF0000u);
    EXPECT_EQ(pixel(390, 130), 0x0000FFu);
    EXPECT_EQ(pixel(410, 150), 0x00FF00u);
    EXPECT_EQ(pixel(390, 150), kWhite);
    EXPECT_EQ(pixel(420, 140), kWhite);  // beyond the 32-pixel square

    // A sub-picture shows its parent's rectangle.
    int green = DerivationGraph(4, 0, 4, 4, pic);
    DrawExtendGraph(300, 100, 340, 140, green, 1);
    EXPECT_EQ(pixel(301, 101), 0x00FF00u);
    EXPECT_EQ(pixel(338, 138), 0x00FF00u);
}

TEST_F(SdlKit, BilinearSamplingAndTheTransparentColour) {
    int ramp = load("ramp.png", pngFile(2, 1, {0xFF000000, 0xFFFFFFFF}));
    // Both in one frame: the sampling of the first drawing is not changed by the second.
    SetDrawMode(DX_DRAWMODE_BILINEAR);
    DrawExtendGraph(100, 300, 300, 302, ramp, 1);
    SetDrawMode(DX_DRAWMODE_NEAREST);
    DrawExtendGraph(100, 310, 300, 312, ramp, 1);
    uint32_t mid = pixel(200, 300) & 0xFF;
    EXPECT_GT(mid, 64u);
    EXPECT_LT(mid, 192u);
    uint32_t hard = pixel(199, 310) & 0xFF;
    EXPECT_TRUE(hard == 0 || hard == 255);

    // A picture without alpha: its black is transparent when drawn with transparency.
    int rgb = load("rgb.png", pngFile(2, 1, {0xFF000000, 0xFFFF0000}, false));
    DrawGraph(100, 400, rgb, 1);
    EXPECT_EQ(pixel(100, 400), kWhite);
    EXPECT_EQ(pixel(101, 400), 0xFF0000u);
    DrawGraph(110, 400, rgb, 0);
    EXPECT_EQ(pixel(110, 400), kBlack);
    int bmp = load("b.bmp", bmpFile(2, 1, {0xFF000000, 0xFF00FF00}));
    DrawGraph(120, 400, bmp, 1);
    EXPECT_EQ(pixel(120, 400), kWhite);
    EXPECT_EQ(pixel(121, 400), 0x00FF00u);
}

TEST_F(SdlKit, TheBlendMaskTransitionMovesFromShownToGone) {
    int yellow = load("y.png", solidPng(64, 64, 0xFFFFFF00));
    std::vector<uint32_t> m(64);
    for (int i = 0; i < 64; ++i) m[i] = (i % 8) < 4 ? 0xFF000000 : 0xFFFFFFFF;  // dark left, bright right
    int mask = load("BlendGraphT.bmp", bmpFile(8, 8, m));
    ASSERT_NE(mask, -1);
    struct Case {
        int border;
        uint32_t left, right;
    } cases[] = {{0, kYellow, kYellow}, {128, kWhite, kYellow}, {256, kWhite, kWhite}};
    int x = 500;
    for (const Case& c : cases) {
        DrawBlendGraph(x, 100, yellow, 1, mask, c.border, 255);
        EXPECT_EQ(pixel(x + 10, 110), c.left) << c.border;
        EXPECT_EQ(pixel(x + 54, 110), c.right) << c.border;
        x += 100;
    }
    // On the way: the darkest pixels half gone at a quarter of the border.
    DrawBlendGraph(900, 100, yellow, 1, mask, 64, 255);
    uint32_t b = pixel(910, 110) & 0xFF;
    EXPECT_GT(b, 100u);
    EXPECT_LT(b, 160u);
    EXPECT_EQ(pixel(954, 110), kYellow);
    // A missing mask draws nothing.
    EXPECT_EQ(DrawBlendGraph(1000, 100, yellow, 1, -1, 0, 255), -1);
    EXPECT_EQ(pixel(1010, 110), kWhite);
}

TEST_F(SdlKit, JapaneseTextInEveryMappedFace) {
    EXPECT_NE(std::string(sdlkit::fontFileForFace("ＭＳＰゴシック")).find("ipagp.ttf"), std::string::npos);
    EXPECT_NE(std::string(sdlkit::fontFileForFace("ＭＳＰ明朝")).find("ipamp.ttf"), std::string::npos);
    EXPECT_NE(std::string(sdlkit::fontFileForFace("tahoma")).find("DejaVuSans.ttf"), std::string::npos);
    // An unknown face falls back to a font with Japanese glyphs.
    EXPECT_NE(std::string(sdlkit::fontFileForFace("ＭＳ ゴシック")).find("ipag"), std::string::npos);

    struct Face {
        const char* name;
        int size, type;
    } faces[] = {{"ＭＳＰゴシック", 28, DX_FONTTYPE_ANTIALIASING},
                 {"ＭＳＰ明朝", 15, DX_FONTTYPE_ANTIALIASING},
                 {"Tahoma", 40, DX_FONTTYPE_NORMAL},
                 {"Courier Unknown", 20, DX_FONTTYPE_ANTIALIASING}};
    int y = 500;
    for (const Face& f : faces) {
        int font = CreateFontToHandle(f.name, f.size, -1, f.type);
        ASSERT_NE(font, -1) << f.name;
        EXPECT_EQ(darkPixels(100, y, 400, y + 50), 0);
        DrawFormatStringToHandle(100, y, GetColor(0, 0, 0), font, "霧岬駅%d番線", 10);
        EXPECT_GT(darkPixels(100, y, 400, y + 50), 20) << f.name;
        int shortWidth = GetDrawStringWidthToHandle("霧岬", 4, font);
        EXPECT_GT(shortWidth, f.size / 2) << f.name;
        EXPECT_GT(GetDrawStringWidthToHandle("霧岬駅", 6, font), shortWidth) << f.name;
        y += 60;
    }
    // Tahoma has no Japanese glyphs: those characters come from the Japanese font.
    int tahoma = CreateFontToHandle("Tahoma", 30, -1, DX_FONTTYPE_ANTIALIASING);
    int gothic = CreateFontToHandle("ＭＳＰゴシック", 30, -1, DX_FONTTYPE_ANTIALIASING);
    EXPECT_EQ(GetDrawStringWidthToHandle("霧岬駅", 6, tahoma), GetDrawStringWidthToHandle("霧岬駅", 6, gothic));
    EXPECT_NE(GetDrawStringWidthToHandle("1234", 4, tahoma), GetDrawStringWidthToHandle("1234", 4, gothic));
    // An edged font: white text with a black edge still leaves dark pixels on white.
    int edged = CreateFontToHandle("Tahoma", 72, -1, DX_FONTTYPE_ANTIALIASING_EDGE);
    DrawStringToHandle(600, 500, "88", GetColor(255, 255, 255), edged, GetColor(0, 0, 0));
    EXPECT_GT(darkPixels(600, 500, 700, 600), 50);
    // The same text again comes from the cache and looks the same.
    int plain = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    DrawStringToHandle(800, 500, "運転停止", GetColor(0, 0, 0), plain);
    int first = darkPixels(800, 500, 900, 530);
    DrawStringToHandle(800, 540, "運転停止", GetColor(0, 0, 0), plain);
    EXPECT_EQ(darkPixels(800, 540, 900, 570), first);
}

TEST_F(SdlKit, ScreenCopiesThumbnailsAndTheScreenshot) {
    int pic = load("q.png", pngFile(8, 8, quadrants()));
    DrawExtendGraph(0, 0, 960, 512, pic, 1);  // the screen's top-left quarter holds the picture

    // The screen into a graphic: opaque, so its white shows where the picture was transparent.
    int capture = MakeGraph(1920, 1024);
    ASSERT_EQ(GetDrawScreenGraph(0, 0, 1920, 1024, capture), 0);
    ClearDrawScreen();
    EXPECT_EQ(pixel(10, 10), kBlack);
    DrawGraph(0, 0, capture, 1);
    EXPECT_EQ(pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(900, 500), kWhite);

    // The thumbnail: shrunk on a 240x128 target, then into the soft image and a BMP file.
    int target = MakeScreen(240, 128, 1);
    int thumb = MakeSoftImage(240, 128);
    ASSERT_EQ(SetDrawScreen(target), 0);
    DrawExtendGraph(0, 0, 240, 128, capture, 1);
    ASSERT_EQ(GetDrawScreenSoftImage(0, 0, 240, 128, thumb), 0);
    SetDrawScreen(DX_SCREEN_BACK);
    int r = 0, g = 0, b = 0;
    GetPixelSoftImage(thumb, 10, 10, &r, &g, &b);
    EXPECT_EQ(r << 16 | g << 8 | b, 0xFF0000);
    GetPixelSoftImage(thumb, 100, 50, &r, &g, &b);
    EXPECT_EQ(r << 16 | g << 8 | b, 0xFFFFFF);
    ASSERT_EQ(SaveSoftImageToBmp("thumb.bmp", thumb), 0);
    std::string bmp = dir.read("thumb.bmp");
    ASSERT_EQ(bmp.size(), 54u + 240 * 3 * 128);
    size_t at = 54 + (size_t)(127 - 10) * 720 + 10 * 3;  // bottom-up rows, B G R
    EXPECT_EQ((unsigned char)bmp[at], 0);
    EXPECT_EQ((unsigned char)bmp[at + 2], 255);
    // The BMP reads back as a picture.
    int back = LoadGraph("thumb.bmp");
    int w = 0, h = 0;
    GetGraphSize(back, &w, &h);
    EXPECT_EQ(w * 1000 + h, 240128);

    ASSERT_EQ(SaveDrawScreenToPNG(0, 0, 1920, 1024, "shot.png"), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, "shot.png"), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    ASSERT_EQ(image.width, 1920u);
    ASSERT_EQ(image.height, 1024u);
    auto shot = [&](int x, int y) {
        const unsigned char* p = &rgb[((size_t)y * 1920 + x) * 3];
        return (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
    };
    EXPECT_EQ(shot(10, 10), 0xFF0000u);
    EXPECT_EQ(shot(600, 10), 0x00FF00u);
    EXPECT_EQ(shot(10, 400), 0x0000FFu);
    EXPECT_EQ(shot(900, 500), kWhite);
    EXPECT_EQ(shot(1500, 900), kWhite);
}

TEST_F(SdlKit, KeysAndClicksArriveInDrawingSurfacePixels) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&e);
    e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
    SDL_PushEvent(&e);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_A), 1);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_NUMPADENTER), 1);
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&e);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_A), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_NUMPADENTER), 1);

    // The window is half the surface: window pixel (100, 50) is surface pixel (200, 100).
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 100;
    click.button.y = 50;
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    click.button.x = 101;
    SDL_PushEvent(&click);
    ProcessMessage();
    int button = 0, x = 0, y = 0, type = 0;
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type), 0);
    EXPECT_EQ(button, MOUSE_INPUT_LEFT);
    EXPECT_EQ(type, MOUSE_INPUT_LOG_DOWN);
    EXPECT_EQ(x * 1000 + y, 200100);
    // A release that came with its press waits for the next read of the log, and the mouse stays where
    // it was pressed until then.
    GetMousePoint(&x, &y);
    EXPECT_EQ(x * 1000 + y, 200100);
    EXPECT_EQ(GetMouseInputLog2(&button, &x, &y, &type), -1);
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type), 0);
    EXPECT_EQ(type, MOUSE_INPUT_LOG_UP);
    EXPECT_EQ(x, 202);
    GetMousePoint(&x, &y);
    EXPECT_EQ(x * 1000 + y, 202100);
    EXPECT_EQ(GetMouseInputLog2(&button, &x, &y, &type), -1);

    // Keys held when the window loses the focus are let go.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_NUMPADENTER), 0);
}

// A key struck with no hold comes down and up in one pump of the window's events: it reads down at
// the next read and up at the one after. A held key's repeats are no new press.
TEST_F(SdlKit, AKeyTapBetweenTwoReadsReadsDownOnce) {
    SDL_Event e{};
    e.key.keysym.scancode = SDL_SCANCODE_TAB;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        e.type = type;
        SDL_PushEvent(&e);
    }
    ProcessMessage();
    char keys[256];
    GetHitKeyStateAll(keys);
    EXPECT_EQ(keys[KEY_INPUT_TAB], 1);
    GetHitKeyStateAll(keys);
    EXPECT_EQ(keys[KEY_INPUT_TAB], 0);

    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_TAB), 1);
    e.key.repeat = 1;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_TAB), 0);
}

TEST_F(SdlKit, TheDisplaysAreTheMonitors) {
    EXPECT_GE(GetDisplayNum(), 1);
    Win32Rect work{};
    ASSERT_EQ(getDesktopWorkArea(&work), 1);
    EXPECT_GT(work.right - work.left, 0);
    MonitorInfoEx info{};
    ASSERT_EQ(getMonitorInfo(1, &info), 1);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    Win32Rect rect{};
    ASSERT_EQ(getWindowRect(GetMainWindowHandle(), &rect), 1);
    EXPECT_EQ(rect.right - rect.left, 960);  // no window manager, no frame
    ASSERT_EQ(setWindowPos(GetMainWindowHandle(), 30, 40), 1);
    getWindowRect(GetMainWindowHandle(), &rect);
    EXPECT_EQ(rect.left * 1000 + rect.top, 30040);
}

// The text cache has a fixed number of slots: once more texts were drawn than it holds, the oldest
// are drawn anew, with the same pixels and widths, and the ones still kept are found again.
TEST_F(SdlKit, TextsPastTheCachesSlotsDrawTheSameAgain) {
    int font = CreateFontToHandle("ＭＳＰゴシック", 24, -1, DX_FONTTYPE_ANTIALIASING_EDGE);
    ASSERT_NE(font, -1);
    auto region = [&](const char* text) {
        DrawBox(0, 0, 400, 60, GetColor(255, 255, 255), 1);
        DrawStringToHandle(10, 10, text, GetColor(0, 0, 80), font, GetColor(255, 255, 0));
        int soft = MakeSoftImage(400, 60);
        GetDrawScreenSoftImage(0, 0, 400, 60, soft);
        std::vector<uint32_t> p;
        int r = 0, g = 0, b = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 400; ++x) {
                GetPixelSoftImage(soft, x, y, &r, &g, &b);
                p.push_back((uint32_t)(r << 16 | g << 8 | b));
            }
        DeleteSoftImage(soft);
        return p;
    };
    std::vector<uint32_t> first = region("霧岬 0 番線");
    int firstWidth = GetDrawStringWidthToHandle("霧岬 0 番線", 11, font);
    char text[32];
    for (int i = 1; i <= 1100; ++i) {
        std::snprintf(text, sizeof text, "霧岬 %d 番線", i);
        DrawStringToHandle(10, 100, text, GetColor(0, 0, 80), font, GetColor(255, 255, 0));
        GetDrawStringWidthToHandle(text, (int)std::strlen(text), font);
    }
    std::vector<uint32_t> recent = region("霧岬 1100 番線");
    EXPECT_EQ(region("霧岬 0 番線"), first);
    EXPECT_EQ(GetDrawStringWidthToHandle("霧岬 0 番線", 11, font), firstWidth);
    EXPECT_EQ(region("霧岬 1100 番線"), recent);
    EXPECT_NE(recent, first);
}

