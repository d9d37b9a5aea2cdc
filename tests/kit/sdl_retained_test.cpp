// The SDL backend keeps the screen's drawing and redraws at the flip only what differs from the frame
// before. For each pair of frames below, the screen after the second frame must equal, pixel for pixel,
// what drawing both frames at once gives; the pairs differ the way the game's frames do (a train moves, a
// sprite turns, the clock changes, the background blends on, a picture is redrawn) and in the ways that
// must force an exact redraw (a picture drawn into or the screen read in the middle of a frame).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

constexpr int kW = 1920, kH = 1024;

std::vector<uint32_t> pattern(int w, int h, uint32_t (*at)(int x, int y)) {
    std::vector<uint32_t> p((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[(size_t)y * w + x] = at(x, y);
    return p;
}

// What one frame draws, in the game's order: clear, background, an optional blend towards the next
// background, track-node sprites (turned), cars (plain, turned, half size), the full-screen overlay,
// boxes, the clock text, a picture drawn into by the program, and the cases' extras.
struct Frame {
    int carX = 400, carY = 200;
    double arrowAngle = 0.3;
    int halfX = 600;
    const char* clock = "12:00";
    int border = -1;  // the blend's border, -1 no blend
    unsigned boxColor = 0x336699;
    unsigned targetColor = 0x00AA00;  // what the program drew into its picture before the frame
    int extraCar = 0;                 // a car that only this frame draws
    int mirroredX = 900;
    int drawIntoTargetMidFrame = 0;   // the picture drawn into after the screen showed it this frame
    int readScreenMidFrame = 0;       // a screen copy taken in the middle of the frame and drawn
};

struct SdlRetained : ::testing::Test {
    TempDir dir;
    int background = -1, nextBackground = -1, overlay = -1, car = -1, arrow = -1, mask = -1;
    int target = -1, capture = -1, font = -1, soft = -1;

    void SetUp() override {
        openSdlScreen(kW, kH);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        SetDrawMode(DX_DRAWMODE_NEAREST);
        background = load("bg.png", pngFile(kW, kH, pattern(kW, kH, [](int x, int y) {
                                         return 0xFF000000u | (uint32_t)(x * 255 / kW) << 16 |
                                                (uint32_t)(y * 255 / kH) << 8 | (uint32_t)((x ^ y) & 0xFF);
                                     }),
                                     false));
        nextBackground = load("bg2.png", pngFile(kW, kH, pattern(kW, kH, [](int x, int y) {
                                              return 0xFF000000u | (uint32_t)((x * 7 + y * 3) & 0xFF) << 16 |
                                                     0x4000u | (uint32_t)(y * 255 / kH);
                                          }),
                                          false));
        // Mostly transparent, with half-transparent bands.
        overlay = load("overlay.png", pngFile(kW, kH, pattern(kW, kH, [](int x, int y) {
                                             uint32_t a = (uint32_t)((x / 48 + y / 40) % 3) * 100;
                                             return a << 24 | 0x802040u;
                                         })));
        car = load("car.png", pngFile(32, 16, pattern(32, 16, [](int x, int y) {
                                  return (uint32_t)(128 + x * 4) << 24 | 0xFF0000u | (uint32_t)(y * 16) << 8;
                              })));
        arrow = load("arrow.png", pngFile(40, 12, pattern(40, 12, [](int x, int y) {
                                      return x > 30 && (y < 3 || y > 8) ? 0u : 0xFF000000u | (uint32_t)(x * 6) << 8 | 0xFFu;
                                  })));
        mask = load("mask.bmp", bmpFile(64, 32, pattern(64, 32, [](int x, int y) {
                                     uint32_t v = (uint32_t)((x * 4 + y * 2) & 0xFF);
                                     return 0xFF000000u | v << 16 | v << 8 | v;
                                 })));
        target = MakeScreen(64, 64, 1);
        capture = MakeGraph(100, 150);
        font = CreateFontToHandle("Tahoma", 48, -1, DX_FONTTYPE_ANTIALIASING_EDGE);
        soft = MakeSoftImage(kW, kH);
        for (int h : {background, nextBackground, overlay, car, arrow, mask, target, capture, font, soft})
            ASSERT_NE(h, -1);
    }
    void TearDown() override {
        sdlkit::retained::setEnabled(1);
        DxLib_End();
        selectBackend(nullBackend());
    }
    int load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return LoadGraph(name.c_str());
    }

    // What the program draws into its own picture between frames, when it changes.
    unsigned prepared = 0xFFFFFFFF;
    void prepare(const Frame& f) {
        if (f.targetColor == prepared) return;
        prepared = f.targetColor;
        SetDrawScreen(target);
        ClearDrawScreen();
        DrawBox(8, 8, 56, 56, f.targetColor, 1);
        SetDrawScreen(DX_SCREEN_BACK);
    }

    void draw(const Frame& f) {
        ClearDrawScreen();
        DrawGraph(0, 0, background, 0);
        if (f.border >= 0) DrawBlendGraph(0, 0, nextBackground, 0, mask, f.border, 64);
        for (int i = 0; i < 60; ++i) DrawRotaGraph(300 + i * 20, 240 + (i % 3) * 6, 1.0, i * 0.1, arrow, 1);
        DrawRotaGraph(470, 240, 0.5, 0.7, car, 1);  // a turned half-size car the moved car reaches into
        DrawGraph(f.carX, f.carY, car, 1);
        DrawRotaGraph(500, 300, 1.0, f.arrowAngle, arrow, 1);
        DrawRotaGraph(520, 305, 1.0, 1.2, arrow, 1);  // overlapped by the turning one
        DrawRotaGraph(f.halfX, 500, 0.7, 0.0, car, 1);
        DrawRotaGraph(614, 504, 0.7, 0.0, car, 1);  // a smaller car beside the moving one
        DrawGraph(0, 0, overlay, 1);
        DrawBox(1000, 100, 1100, 150, f.boxColor, 1);
        DrawBox(1000, 200, 1100, 250, f.boxColor, 0);
        DrawStringToHandle(1200, 100, f.clock, 0x103050, font, 0xFFFFFF);
        DrawGraph(1300, 400, target, 1);
        if (f.drawIntoTargetMidFrame) {
            SetDrawScreen(target);
            DrawBox(0, 0, 24, 24, 0xFF0000, 1);
            SetDrawScreen(DX_SCREEN_BACK);
            prepared = 0xFFFFFFFF;
            DrawGraph(1400, 400, target, 1);
        }
        if (f.readScreenMidFrame) {
            GetDrawScreenGraph(1000, 100, 1100, 250, capture);
            DrawGraph(1500, 600, capture, 0);
        }
        if (f.extraCar) DrawGraph(700, 700, car, 1);
        DrawExtendGraph(f.mirroredX + 40, 800, f.mirroredX, 812, arrow, 1);
        DrawExtendGraph(f.mirroredX + 67, 830, f.mirroredX + 7, 849, arrow, 1);  // mirrored and stretched
        DrawExtendGraph(1070, 833, 1010, 852, arrow, 1);  // the same, unmoved, partly under the moved one
    }

    std::vector<uint32_t> screen() {
        GetDrawScreenSoftImage(0, 0, kW, kH, soft);
        std::vector<uint32_t> p((size_t)kW * kH);
        int r = 0, g = 0, b = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                GetPixelSoftImage(soft, x, y, &r, &g, &b);
                p[(size_t)y * kW + x] = (uint32_t)(r << 16 | g << 8 | b);
            }
        return p;
    }

    // The screen after the two frames, kept (and the pixels the second flip redrew) or drawn at once.
    std::vector<uint32_t> play(const Frame& a, const Frame& b, int kept, long* redrawn) {
        sdlkit::retained::setEnabled(kept);
        prepare(a);
        draw(a);
        ScreenFlip();
        prepare(b);
        draw(b);
        ScreenFlip();
        *redrawn = sdlkit::retained::lastRedrawnPixels();
        return screen();
    }
};

enum Redraw { kNothing, kPart, kWhole, kAsItCame };

struct Case {
    const char* name;
    Frame a, b;
    Redraw redraw;
};

Frame with(void (*change)(Frame&)) {
    Frame f;
    change(f);
    return f;
}

}  // namespace

TEST_F(SdlRetained, TheDamagedRedrawEqualsTheWholeRedraw) {
    const Case cases[] = {
        {"nothing changes", Frame{}, Frame{}, kNothing},
        {"a car moves", Frame{}, with([](Frame& f) { f.carX = 433; f.carY = 230; }), kPart},
        {"a car moves off the screen's edge", Frame{}, with([](Frame& f) { f.carX = 1905; f.carY = -6; }), kPart},
        {"a sprite turns under another", Frame{}, with([](Frame& f) { f.arrowAngle = 2.1; }), kPart},
        {"a smaller car moves beside another", Frame{}, with([](Frame& f) { f.halfX = 603; }), kPart},
        {"the clock changes", Frame{}, with([](Frame& f) { f.clock = "12:01"; }), kPart},
        {"a box changes colour", Frame{}, with([](Frame& f) { f.boxColor = 0x996633; }), kPart},
        {"a car appears", Frame{}, with([](Frame& f) { f.extraCar = 1; }), kPart},
        {"a car goes", with([](Frame& f) { f.extraCar = 1; }), Frame{}, kPart},
        {"a mirrored sprite moves", Frame{}, with([](Frame& f) { f.mirroredX = 950; }), kPart},
        {"the picture's pixels change", Frame{}, with([](Frame& f) { f.targetColor = 0x0000CC; }), kPart},
        {"a blend begins", Frame{}, with([](Frame& f) { f.border = 100; }), kWhole},
        {"the blend's border moves", with([](Frame& f) { f.border = 100; }), with([](Frame& f) { f.border = 101; }),
         kWhole},
        {"a car moves over a blend", with([](Frame& f) { f.border = 100; }),
         with([](Frame& f) { f.border = 100; f.carX = 420; }), kPart},
        {"the picture is drawn into after the screen showed it", Frame{},
         with([](Frame& f) {
             f.drawIntoTargetMidFrame = 1;
             f.carX = 1310;  // over the picture's first drawing, which must keep its old pixels
             f.carY = 410;
         }),
         kAsItCame},
        {"the screen is read in the middle of a frame", with([](Frame& f) { f.boxColor = 0x112233; }),
         with([](Frame& f) { f.readScreenMidFrame = 1; }), kAsItCame},
    };
    const long whole = (long)kW * kH;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long redrawn = 0, unused = 0;
        std::vector<uint32_t> kept = play(c.a, c.b, 1, &redrawn);
        std::vector<uint32_t> direct = play(c.a, c.b, 0, &unused);
        long first = -1;
        EXPECT_EQ(differingPixels(kept, direct, &first), 0) << "first at (" << first % kW << ", " << first / kW << ")";
        switch (c.redraw) {
        case kNothing: EXPECT_EQ(redrawn, 0); break;
        case kPart:
            EXPECT_GT(redrawn, 0);
            EXPECT_LT(redrawn, whole / 10);
            break;
        case kWhole: EXPECT_EQ(redrawn, whole); break;
        case kAsItCame: EXPECT_EQ(redrawn, 0); break;
        }
    }
}

// A screenshot and a screen read taken before the flip see everything the frame drew so far.
TEST_F(SdlRetained, AReadBeforeTheFlipSeesTheFrameSoFar) {
    ClearDrawScreen();
    DrawGraph(0, 0, background, 0);
    ScreenFlip();
    ClearDrawScreen();
    DrawGraph(0, 0, background, 0);
    DrawBox(10, 10, 20, 20, 0xFF00FF, 1);
    std::vector<uint32_t> p = screen();
    EXPECT_EQ(p[(size_t)15 * kW + 15], 0xFF00FFu);
    DrawBox(30, 10, 40, 20, 0x00FFFF, 1);
    ASSERT_EQ(SaveDrawScreenToPNG(0, 0, 64, 32, "shot.png"), 0);
    p = screen();
    EXPECT_EQ(p[(size_t)15 * kW + 35], 0x00FFFFu);
    ScreenFlip();
    p = screen();
    EXPECT_EQ(p[(size_t)15 * kW + 15], 0xFF00FFu);
    EXPECT_EQ(p[(size_t)15 * kW + 35], 0x00FFFFu);
}

// Frames without a clear that draw half-transparent pictures over the frame before (the result screen's
// slide) change the screen for a few frames, until the blends meet what they blend over; from then on the
// same frame leaves the screen as it is, and the kit neither draws nor presents it; a car that moves then
// is drawn again in its part only. Every screen equals the same frames drawn at once.
TEST_F(SdlRetained, RepeatedFramesWithoutAClearStopOnceTheScreenStaysTheSame) {
    constexpr int kFrames = 40;
    auto frames = [&](int kept, std::vector<long>* redrawn, std::vector<long>* presents) {
        sdlkit::retained::setEnabled(kept);
        ClearDrawScreen();
        DrawGraph(0, 0, background, 0);
        ScreenFlip();
        std::vector<uint32_t> third;
        for (int k = 0; k < kFrames; ++k) {
            DrawGraph(0, 0, overlay, 1);
            DrawGraph(k < 20 ? 400 : 420, 200, car, 1);
            ScreenFlip();
            redrawn->push_back(sdlkit::retained::lastRedrawnPixels());
            presents->push_back(sdlkit::windowCounts().presents);
            if (k == 2) third = screen();
        }
        std::vector<uint32_t> last = screen();
        last.insert(last.end(), third.begin(), third.end());
        return last;
    };
    std::vector<long> redrawn, presents, unused, unusedPresents;
    std::vector<uint32_t> kept = frames(1, &redrawn, &presents), direct = frames(0, &unused, &unusedPresents);
    long first = -1;
    EXPECT_EQ(differingPixels(kept, direct, &first), 0) << "first at (" << first % kW << ", " << first / kW << ")";
    const long whole = (long)kW * kH;
    EXPECT_EQ(redrawn[1], whole);
    // Settled before the car moves, and again after it.
    for (int k : {17, 18, 19, kFrames - 2, kFrames - 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(redrawn[k], 0);
        EXPECT_EQ(presents[k], presents[k - 1]);
    }
    EXPECT_GT(redrawn[20], 0);
    EXPECT_LT(redrawn[20], whole / 10);
}

// The result screen's movie: a picture copied whole (without transparency) under the half-transparent
// overlay, in frames without a clear. Where a frame's call writes every pixel from its picture alone, the
// calls from it on give the same pixels whatever the screen held, so a new picture there is drawn in the
// frame it comes, and the frame after, the same again, draws and presents nothing. Every screen equals
// the same frames drawn at once.
TEST_F(SdlRetained, APictureCopiedWholeSettlesInTheFrameItChanges) {
    constexpr int kFrames = 30, kChangeAt = 20;
    auto frames = [&](int kept, std::vector<long>* redrawn, std::vector<long>* presents) {
        sdlkit::retained::setEnabled(kept);
        int movie = MakeScreen(480, 270, 0);
        auto show = [&](unsigned color) {
            SetDrawScreen(movie);
            DrawBox(0, 0, 480, 270, color, 1);
            DrawBox(40, 30, 200, 90, color ^ 0xFFFFFF, 1);
            SetDrawScreen(DX_SCREEN_BACK);
        };
        show(0x204060);
        ClearDrawScreen();
        DrawGraph(0, 0, background, 0);
        ScreenFlip();
        for (int k = 0; k < kFrames; ++k) {
            if (k == kChangeAt) show(0x608020);
            DrawExtendGraph(700, 150, 700 + 960, 150 + 540, movie, 0);
            DrawGraph(0, 0, overlay, 1);
            ScreenFlip();
            redrawn->push_back(sdlkit::retained::lastRedrawnPixels());
            presents->push_back(sdlkit::windowCounts().presents);
        }
        DeleteGraph(movie);
        return screen();
    };
    std::vector<long> redrawn, presents, unused, unusedPresents;
    std::vector<uint32_t> kept = frames(1, &redrawn, &presents), direct = frames(0, &unused, &unusedPresents);
    long first = -1;
    EXPECT_EQ(differingPixels(kept, direct, &first), 0) << "first at (" << first % kW << ", " << first / kW << ")";
    const long whole = (long)kW * kH;
    EXPECT_GT(redrawn[kChangeAt], 0);
    EXPECT_LT(redrawn[kChangeAt], whole / 2);
    for (int k : {kChangeAt + 1, kChangeAt + 2, kFrames - 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(redrawn[k], 0);
        EXPECT_EQ(presents[k], presents[k - 1]);
    }
}

namespace {

// A fade as the game draws one: the same layers under a blend whose border rises every frame (a larger
// opaque background, a picture the program draws into stretched, stretched panels, a picture with
// alpha), the blend of an odd-sized picture reaching past the screen's edges, and a car over it. The kit
// keeps the screen as the layers left it and starts the next frames from there while they begin with the
// same calls, and blends the first frames' blend over that copy itself; every frame must equal the same
// frame drawn at once with every blend left to the renderer.
struct FadeFrame {
    int border = 0;
    int panelX = 100;
    int extraPanel = 0;     // one more stretched panel among the layers
    int drawIntoLayer = 0;  // the layers' own picture drawn into before the frame
    int reloadPanel = 0;    // the panel's picture deleted before the frame and another loaded in its place
    int readBetween = 0;    // the screen copied before the frame, the copy drawn over the blend
    int readMidFrame = 0;   // the same between the layers and the blend
    int carX = 300;
};

constexpr int kFadeW = 800, kFadeH = 600, kFadeFrames = 18;

struct SdlRetainedFade : ::testing::Test {
    TempDir dir;
    int background = -1, overlay = -1, panel = -1, target = -1, splash = -1, mask = -1, car = -1, capture = -1;

    void SetUp() override {
        openSdlScreen(kFadeW, kFadeH);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        SetDrawMode(DX_DRAWMODE_NEAREST);
        background = load("bg.png", pngFile(kFadeW, kFadeH + 100, pattern(kFadeW, kFadeH + 100, [](int x, int y) {
                                         return 0xFF000000u | (uint32_t)(x & 0xFF) << 16 | (uint32_t)(y & 0xFF) << 8 | 0x40u;
                                     }),
                                     false));
        overlay = load("overlay.png", pngFile(kFadeW, kFadeH, pattern(kFadeW, kFadeH, [](int x, int y) {
                                             return (uint32_t)((x / 30 + y / 20) % 4 * 80) << 24 | 0x20C040u;
                                         })));
        splash = load("splash.png", pngFile(811, 613, pattern(811, 613, [](int x, int y) {
                                           return 0xFF000000u | (uint32_t)((x * 3 + y) & 0xFF) << 16 | 0x0080u |
                                                  (uint32_t)((x ^ y) & 0x7F);
                                       }),
                                       false));
        mask = load("mask.bmp", bmpFile(811, 613, pattern(811, 613, [](int x, int y) {
                                     return 0xFF000000u | (uint32_t)((x + 2 * y) % 256) * 0x010101u;
                                 })));
        car = load("car.png", pngFile(40, 20, pattern(40, 20, [](int x, int y) {
                                  return (uint32_t)(150 + x * 2) << 24 | 0xFF2000u | (uint32_t)(y * 10);
                              })));
        target = MakeScreen(48, 48, 1);
        capture = MakeGraph(120, 90);
        for (int h : {background, overlay, splash, mask, car, target, capture}) ASSERT_NE(h, -1);
    }
    void TearDown() override {
        sdlkit::retained::setEnabled(1);
        sdlkit::setOwnBlending(1);
        DxLib_End();
        selectBackend(nullBackend());
    }
    int load(const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        return LoadGraph(name.c_str());
    }
    void loadPanel(uint32_t colour) {
        if (panel != -1) DeleteGraph(panel);
        panel = load("panel.png", pngFile(30, 20, pattern(30, 20, [](int x, int y) {
                                       return (x < 3 || y < 3 ? 0xFF000000u : 0x90000000u) | (uint32_t)(x * 8) << 8;
                                   })));
        if (colour != 0) {  // a picture of another colour in the freed place
            DeleteGraph(panel);
            panel = load("panel2.png", solidPng(30, 20, colour));
        }
    }
    void drawIntoTarget(uint32_t colour) {
        SetDrawScreen(target);
        ClearDrawScreen();
        DrawBox(4, 4, 44, 44, colour, 1);
        SetDrawScreen(DX_SCREEN_BACK);
    }

    void draw(const FadeFrame& f) {
        ClearDrawScreen();
        DrawGraph(0, -50, background, 0);
        DrawExtendGraph(30, 20, 700, 560, target, 1);
        DrawExtendGraph(f.panelX, 100, f.panelX + 301, 250, panel, 1);
        DrawGraph(0, 0, overlay, 1);
        DrawExtendGraph(120, 300, 517, 341, panel, 1);
        if (f.extraPanel) DrawExtendGraph(50, 400, 250, 450, panel, 1);
        if (f.readMidFrame) GetDrawScreenGraph(80, 90, 200, 180, capture);
        DrawBlendGraph(-5, -7, splash, 1, mask, f.border, 255);
        if (f.readBetween || f.readMidFrame) DrawGraph(600, 400, capture, 0);
        DrawGraph(f.carX, 500, car, 1);
    }

    static uint64_t hash(const std::vector<uint32_t>& p) {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : p) h = (h ^ v) * 1099511628211ull;
        return h;
    }

    // The hash of the screen after each frame of the fade, kept or drawn at once.
    std::vector<uint64_t> play(void (*at)(int k, FadeFrame&), int kept) {
        sdlkit::retained::setEnabled(kept);
        loadPanel(0);
        drawIntoTarget(0x00AA00);
        std::vector<uint64_t> hashes;
        std::vector<uint32_t> shown((size_t)kFadeW * kFadeH);
        for (int k = 0; k < kFadeFrames; ++k) {
            FadeFrame f;
            f.border = 16 * k;
            at(k, f);
            if (f.drawIntoLayer) drawIntoTarget(0x0000CC + 0x100 * (uint32_t)k);
            if (f.reloadPanel) loadPanel(0xFF808000u);
            if (f.readBetween) GetDrawScreenGraph(80, 90, 200, 180, capture);
            draw(f);
            ScreenFlip();
            sdlkit::retained::readPixels(0, 0, kFadeW, kFadeH, shown.data());
            hashes.push_back(hash(shown));
        }
        return hashes;
    }
};

struct FadeCase {
    const char* name;
    void (*at)(int k, FadeFrame& f);
    int restoresAtLeast;  // frames started from the kept layers
};

}  // namespace

TEST_F(SdlRetainedFade, EveryFrameOfAFadeOverKeptLayersEqualsItsDrawingAtOnce) {
    const FadeCase cases[] = {
        // Every frame after the first, which keeps its layers, but the last, which equals the one before.
        {"the layers stay", [](int, FadeFrame&) {}, kFadeFrames - 2},
        {"the layers' picture is drawn into mid-fade", [](int k, FadeFrame& f) { f.drawIntoLayer = k == 7; }, 8},
        {"a layer moves and stays", [](int k, FadeFrame& f) { f.panelX = k >= 7 ? 140 : 100; }, 8},
        {"a layer differs in one frame", [](int k, FadeFrame& f) { f.panelX = k == 7 ? 140 : 100; }, 8},
        {"a layer is added", [](int k, FadeFrame& f) { f.extraPanel = k >= 7; }, 8},
        {"a layer goes", [](int k, FadeFrame& f) { f.extraPanel = k < 7; }, 8},
        {"the panel's picture is loaded again in its place", [](int k, FadeFrame& f) { f.reloadPanel = k == 7; }, 8},
        {"the screen is read between frames and in the middle of one",
         [](int k, FadeFrame& f) {
             f.readBetween = k == 5;
             f.readMidFrame = k == 9;
         },
         8},
        {"the border stops and a car moves over the blend",
         [](int k, FadeFrame& f) {
             f.border = k >= 6 ? 96 : 16 * k;
             f.carX = k >= 6 ? 300 + 13 * k : 300;
         },
         4},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        long before = sdlkit::retained::layerRestores();
        std::vector<uint64_t> kept = play(c.at, 1);
        long restores = sdlkit::retained::layerRestores() - before;
        // Drawn at once and every blend left to the renderer.
        sdlkit::setOwnBlending(0);
        std::vector<uint64_t> direct = play(c.at, 0);
        sdlkit::setOwnBlending(1);
        for (int k = 0; k < kFadeFrames; ++k) EXPECT_EQ(kept[(size_t)k], direct[(size_t)k]) << "frame " << k;
        EXPECT_GE(restores, c.restoresAtLeast);
    }
}
