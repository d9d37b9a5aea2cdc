// What the SDL backend hands its window at a flip: nothing when the frame left the screen as it was,
// all of the screen again once the window system may have lost the window's pixels (shown, exposed,
// resized, moved), and otherwise only the rectangles that changed; the window then shows exactly the
// screen. On SDL's dummy driver with the software renderer, its window fed as a seen one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "tests/kit/sdl_picture_fixture.h"

namespace {

constexpr int kW = 1920, kH = 1024;

struct SdlWindow : ::testing::Test {
    double windowScale = 1.0;
    void SetUp() override {
        openSdlScreen(kW, kH);
        if (windowScale != 1.0) SetWindowSizeExtendRate(windowScale, -1.0);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        sdlkit::setFeedUnseenWindow(1);
        // The window's own first events (shown, exposed) come and go before the frames the tests count.
        frame(100);
        ProcessMessage();
        frame(100);
    }
    void TearDown() override {
        if (windowScale != 1.0) SetWindowSizeExtendRate(1.0, -1.0);
        sdlkit::setFeedUnseenWindow(0);
        sdlkit::retained::setEnabled(1);
        DxLib_End();
        selectBackend(nullBackend());
    }
    // A game's frame: the whole screen drawn again, a small box at x, a text.
    void frame(int x) {
        ClearDrawScreen();
        DrawBox(0, 0, kW, kH, GetColor(40, 90, 60), 1);
        DrawBox(600, 300, 1300, 700, GetColor(200, 200, 190), 1);
        DrawBox(x, 500, x + 30, 520, GetColor(220, 30, 30), 1);
        DrawBox(1500, 100, 1540, 130, GetColor(30, 30, 220), 1);
        ScreenFlip();
    }
    static void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(sdlkit::window);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        ASSERT_EQ(ProcessMessage(), 0);
    }
    // The window's pixels and the screen's, 0xRRGGBB.
    static std::vector<uint32_t> windowPixels() {
        SDL_Surface* s = SDL_GetWindowSurface(sdlkit::window);
        std::vector<uint32_t> p;
        if (!s || SDL_LockSurface(s) != 0) return p;
        p.resize((size_t)kW * kH);
        for (int y = 0; y < kH && y < s->h; ++y)
            for (int x = 0; x < kW && x < s->w; ++x) {
                Uint8 r = 0, g = 0, b = 0;
                Uint32 v = ((const Uint32*)((const Uint8*)s->pixels + (size_t)y * s->pitch))[x];
                SDL_GetRGB(v, s->format, &r, &g, &b);
                p[(size_t)y * kW + x] = (uint32_t)(r << 16 | g << 8 | b);
            }
        SDL_UnlockSurface(s);
        return p;
    }
    static std::vector<uint32_t> screenPixels() {
        std::vector<uint32_t> p((size_t)kW * kH);
        sdlkit::readPixels(0, 0, kW, kH, p.data());
        for (uint32_t& v : p) v &= 0xFFFFFFu;
        return p;
    }
};

}  // namespace

TEST_F(SdlWindow, AFrameThatChangesNothingIsNotPresented) {
    sdlkit::WindowCounts before = sdlkit::windowCounts();
    frame(100);
    frame(100);
    sdlkit::WindowCounts after = sdlkit::windowCounts();
    EXPECT_EQ(after.presents, before.presents);
    EXPECT_EQ(after.copies, before.copies);
    // A window event that leaves its pixels (the focus) changes nothing either.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame(100);
    EXPECT_EQ(sdlkit::windowCounts().presents, before.presents);
    // Drawn at once, every frame is presented whole, as the screen's changes are unknown.
    sdlkit::retained::setEnabled(0);
    frame(100);
    frame(100);
    sdlkit::WindowCounts direct = sdlkit::windowCounts();
    EXPECT_EQ(direct.presents, before.presents + 2);
    EXPECT_EQ(direct.copiedPixels, before.copiedPixels + 2L * kW * kH);
}

TEST_F(SdlWindow, AfterTheWindowLostItsPixelsTheWholeScreenIsPresented) {
    const Uint8 events[] = {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN,    SDL_WINDOWEVENT_SIZE_CHANGED,
                            SDL_WINDOWEVENT_MOVED,   SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_DISPLAY_CHANGED};
    for (Uint8 event : events) {
        SCOPED_TRACE((int)event);
        sdlkit::WindowCounts before = sdlkit::windowCounts();
        windowEvent(event);
        frame(100);
        sdlkit::WindowCounts after = sdlkit::windowCounts();
        EXPECT_EQ(after.presents, before.presents + 1);
        EXPECT_EQ(after.copies, before.copies + 1);
        EXPECT_EQ(after.copiedPixels, before.copiedPixels + (long)kW * kH);
        frame(100);  // once only
        EXPECT_EQ(sdlkit::windowCounts().presents, after.presents);
    }
}

TEST_F(SdlWindow, AChangedFrameCopiesOnlyItsChangedRectangles) {
    const int moves[] = {140, 180, 700, 705};
    for (int x : moves) {
        SCOPED_TRACE(x);
        sdlkit::WindowCounts before = sdlkit::windowCounts();
        frame(x);
        sdlkit::WindowCounts after = sdlkit::windowCounts();
        EXPECT_EQ(after.presents, before.presents + 1);
        EXPECT_GE(after.copies, before.copies + 1);
        EXPECT_LE(after.copies, before.copies + 2);  // where the box was and where it is (joined when near)
        long copied = after.copiedPixels - before.copiedPixels;
        EXPECT_GE(copied, 30L * 20);
        EXPECT_LE(copied, 1000L * 30);
        EXPECT_EQ(copied, sdlkit::retained::lastRedrawnPixels());
    }
    // The window shows the screen exactly, its unchanged parts kept from the whole present.
    std::vector<uint32_t> shown = windowPixels(), drawn = screenPixels();
    ASSERT_EQ(shown.size(), drawn.size());
    long first = -1;
    EXPECT_EQ(differingPixels(shown, drawn, &first), 0) << "first at (" << first % kW << ", " << first / kW << ")";
}

// A window smaller than the screen shows it stretched; the software renderer stretches a part with
// other sampling than the whole, so a changed frame is copied whole, and nothing when nothing changed.
struct SdlHalfWindow : SdlWindow {
    SdlHalfWindow() { windowScale = 0.5; }
};

TEST_F(SdlHalfWindow, AChangedFrameIsCopiedWholeIntoAStretchedWindow) {
    sdlkit::WindowCounts before = sdlkit::windowCounts();
    frame(140);
    sdlkit::WindowCounts after = sdlkit::windowCounts();
    EXPECT_EQ(after.presents, before.presents + 1);
    EXPECT_EQ(after.copies, before.copies + 1);
    EXPECT_EQ(after.copiedPixels, before.copiedPixels + (long)kW * kH);
    frame(140);
    EXPECT_EQ(sdlkit::windowCounts().presents, after.presents);
}

// The renderer a window keeps: OpenGL drawn by the processor (a software rasteriser) gives way to SDL's
// software renderer on X11 and Wayland; a graphics card's OpenGL, another renderer, another video driver
// or a render driver the user named stays as SDL made it.
TEST(SdlRendererChoice, OpenGlOnASoftwareRasteriserGivesWayToTheSoftwareRenderer) {
    struct Case {
        const char* hint;
        const char* video;
        const char* renderer;
        const char* gl;
        int software;
    };
    const Case cases[] = {
        {nullptr, "x11", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"", "x11", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {nullptr, "wayland", "opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {nullptr, "x11", "opengl", "softpipe", 1},
        {nullptr, "x11", "opengl", "Software Rasterizer", 1},
        {nullptr, "x11", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
        {nullptr, "x11", "opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", 0},
        {nullptr, "x11", "opengl", "", 0},
        {nullptr, "x11", "opengl", nullptr, 0},
        {"opengl", "x11", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {"software", "x11", "software", "", 0},
        {nullptr, "x11", "software", "", 0},
        {nullptr, "kmsdrm", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {nullptr, "dummy", "software", "", 0},
        {nullptr, nullptr, "opengl", "llvmpipe", 0},
        {nullptr, "x11", nullptr, "llvmpipe", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdlkit::softwareInsteadOfOpenGl(c.hint, c.video, c.renderer, c.gl), c.software)
            << (c.hint ? c.hint : "(no hint)") << " " << (c.video ? c.video : "(none)") << " "
            << (c.renderer ? c.renderer : "(none)") << " " << (c.gl ? c.gl : "(none)");
}

// A display that cannot be opened leaves SDL on a driver without a screen unasked; the run then ends as
// one without a display, and its error output says why.
TEST(SdlDisplay, ADisplayThatCannotBeOpenedIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "SDL's display libraries leak on a display they fail to open; the leak checker would fail the run";
#endif
    struct Env {
        std::string name, value;
        bool had;
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had) value = std::getenv(n);
        }
        ~Env() { had ? setenv(name.c_str(), value.c_str(), 1) : unsetenv(name.c_str()); }
    } video("SDL_VIDEODRIVER"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":97531", 1);  // no server there
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
    SetGraphMode(320, 240, 32, 60);
    testing::internal::CaptureStderr();
    int started = DxLib_Init();
    std::string said = testing::internal::GetCapturedStderr();
    const char* driver = started == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (started == 0) DxLib_End();
    selectBackend(nullBackend());
    if (!driver || (std::string(driver) != "offscreen" && std::string(driver) != "dummy"))
        GTEST_SKIP() << "SDL found another screen here: " << (driver ? driver : said);
    EXPECT_NE(said.find("the display (DISPLAY=:97531, WAYLAND_DISPLAY=) could not be opened"), std::string::npos)
        << said;
}
