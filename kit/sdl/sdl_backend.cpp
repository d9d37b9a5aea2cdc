// SDL backend: one window showing a persistent 1920x1024 screen texture, scaled to the window at flip;
// its events, its place on the desktop, SDL's displays as the monitors, and the audio device.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "kit/sdl/sdl_message_box.h"

namespace sdlkit {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* screen = nullptr;
int screenW = 1920, screenH = 1024;
int softwareRenderer = 0;

int softwareInsteadOfOpenGl(const char* renderDriverHint, const char* videoDriver, const char* rendererName,
                            const char* glRenderer) {
    if (renderDriverHint && *renderDriverHint) return 0;  // the user's choice stands
    if (!videoDriver || (std::strcmp(videoDriver, "x11") != 0 && std::strcmp(videoDriver, "wayland") != 0)) return 0;
    if (!rendererName || std::strncmp(rendererName, "opengl", 6) != 0 || !glRenderer) return 0;
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(glRenderer, rasteriser)) return 1;
    return 0;
}

int screenless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

namespace {

int nonEmpty(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

int initVideoOnDisplay(Uint32 flags) {
    // Up to a second in steps of 50 ms: a server that resets takes a few milliseconds, and a display
    // that stays away (a stale DISPLAY) costs the start that much once.
    constexpr int kTries = 20, kStepMs = 50;
    const int fresh = !SDL_WasInit(SDL_INIT_VIDEO);
    const int displayNamed = !nonEmpty("SDL_VIDEODRIVER") && (nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY"));
    for (int tried = 1;; ++tried) {
        if (SDL_InitSubSystem(flags) != 0) return -1;
        if (!fresh || !displayNamed || !screenless(SDL_GetCurrentVideoDriver()) || tried == kTries) return 0;
        SDL_QuitSubSystem(flags);
        SDL_Delay(kStepMs);
    }
}

}  // namespace sdlkit

using namespace sdlkit;

namespace {

// Monitor queries come before the window exists; they bring SDL's video up on their own once, and
// the kit's end takes it down again.
int videoForQueries = 0;

// The window keeps what the last present showed until the window system loses it (the window shown,
// exposed, resized, moved): a flip that changed nothing on the screen presents nothing, and one that
// changed a few rectangles hands the window only those where it can. windowStale: the next flip gives
// the window all of the screen; keptW, keptH: the window's size in pixels at the last present.
int windowStale = 1;
int keptW = 0, keptH = 0;
// SDL's drivers without a screen show the window to nobody (the screen's pixels are read from the
// screen texture), so nothing is copied into it unless a test asks for it.
int unseenWindow = 0;
int feedUnseenWindow = 0;
WindowCounts windowCounted;

// How the window is handed the screen:
//  kSwap: SDL's present, a buffer swap, after which the back buffer holds nothing certain: each present
//  copies the whole screen into it;
//  kSurface: the software renderer's window surface, which keeps its pixels: the changed rectangles
//  are copied into it and only they are handed to the window system;
//  kSubBuffer: an OpenGL window on GLX with GLX_MESA_copy_sub_buffer: the back buffer is never
//  swapped, so it keeps the screen as last shown; the changed rectangles are drawn into it and copied
//  from it to the window (the usual case on a machine whose OpenGL is Mesa's software rasteriser,
//  where a copy of the whole screen costs the processor tens of milliseconds).
enum PresentWay { kSwap, kSurface, kSubBuffer };
int presentWay = kSwap;

// GLX's functions, taken from the OpenGL library SDL loaded (X11 types as plain pointers and ids).
struct Glx {
    void* (*currentDisplay)();
    unsigned long (*currentDrawable)();
    void* (*currentContext)();
    int (*queryContext)(void* display, void* context, int attribute, int* value);
    const char* (*queryExtensions)(void* display, int screen);
    void (*queryDrawable)(void* display, unsigned long drawable, int attribute, unsigned* value);
    void (*copySubBuffer)(void* display, unsigned long drawable, int x, int y, int w, int h);
} glx{};
constexpr int kGlxScreen = 0x800C, kGlxWidth = 0x801D, kGlxHeight = 0x801E;

int hasWord(const char* list, const char* word) {
    size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return 1;
    return 0;
}

// The renderer SDL chose: OpenGL on X11 with the copy of part of the back buffer, else the software
// renderer's surface, else SDL's swap.
int choosePresentWay() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return kSwap;
    if (info.flags & SDL_RENDERER_SOFTWARE) return kSurface;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!info.name || std::strcmp(info.name, "opengl") != 0 || !driver || std::strcmp(driver, "x11") != 0) return kSwap;
    glx.currentDisplay = (void* (*)())SDL_GL_GetProcAddress("glXGetCurrentDisplay");
    glx.currentDrawable = (unsigned long (*)())SDL_GL_GetProcAddress("glXGetCurrentDrawable");
    glx.currentContext = (void* (*)())SDL_GL_GetProcAddress("glXGetCurrentContext");
    glx.queryContext = (int (*)(void*, void*, int, int*))SDL_GL_GetProcAddress("glXQueryContext");
    glx.queryExtensions = (const char* (*)(void*, int))SDL_GL_GetProcAddress("glXQueryExtensionsString");
    glx.copySubBuffer = (void (*)(void*, unsigned long, int, int, int, int))SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    glx.queryDrawable = (void (*)(void*, unsigned long, int, unsigned*))SDL_GL_GetProcAddress("glXQueryDrawable");
    if (!glx.currentDisplay || !glx.currentDrawable || !glx.currentContext || !glx.queryContext ||
        !glx.queryExtensions || !glx.copySubBuffer || !glx.queryDrawable)
        return kSwap;
    // The renderer's context is current on this thread (SDL made it so); EGL on X11 has none of GLX's.
    SDL_RenderFlush(renderer);
    void* display = glx.currentDisplay();
    void* context = glx.currentContext();
    int screenNumber = 0;
    if (!display || !context || !glx.currentDrawable() || glx.queryContext(display, context, kGlxScreen, &screenNumber) != 0)
        return kSwap;
    const char* extensions = glx.queryExtensions(display, screenNumber);
    return extensions && hasWord(extensions, "GLX_MESA_copy_sub_buffer") ? kSubBuffer : kSwap;
}

// The name of the renderer SDL made for the window, "" when it gives none.
const char* rendererName() {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

// OpenGL's name for what draws (GL_RENDERER) with the renderer's context current, "" without OpenGL.
const char* glRendererString() {
    if (std::strncmp(rendererName(), "opengl", 6) != 0) return "";
    SDL_RenderFlush(renderer);  // makes the renderer's context current on this thread
    auto getString = (const unsigned char* (*)(unsigned))SDL_GL_GetProcAddress("glGetString");
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? (const char*)name : "";
}

int ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
    if (initVideoOnDisplay(SDL_INIT_VIDEO) != 0) return 0;
    videoForQueries = 1;
    return 1;
}

// SDL's drivers without a screen: nobody can see a window or answer a message box there.
int headlessDriver() {
    return screenless(SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER"));
}

// Nobody sits at a driver without a screen, and this backend takes no input script.
int sdlInputCanArrive() { return headlessDriver() ? 0 : 1; }

void windowBorders(int* top, int* left, int* bottom, int* right) {
    *top = *left = *bottom = *right = 0;
    if (!window || SDL_GetWindowBordersSize(window, top, left, bottom, right) != 0) *top = *left = *bottom = *right = 0;
}

// Window pixels to drawing-surface pixels (the screen is stretched over the whole window).
void toSurface(int wx, int wy, int* x, int* y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    *x = w > 0 ? (int)((long long)wx * screenW / w) : wx;
    *y = h > 0 ? (int)((long long)wy * screenH / h) : wy;
}

int mouseBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MOUSE_INPUT_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_INPUT_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_INPUT_MIDDLE;
    default: return 0;
    }
}

int sdlInit(const KitWindowSettings& s, const char* titleUtf8) {
    if (initVideoOnDisplay(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return -1;
    }
    // A display that SDL could not open leaves it on a driver without a screen, unasked; the program then
    // ends as a run without a display does, so say why.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (headlessDriver() && !(asked && *asked)) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "SDL: the display (DISPLAY=%s, WAYLAND_DISPLAY=%s) could not be opened; going on without a "
                     "screen (%s)\n",
                     x11 ? x11 : "", wayland ? wayland : "", SDL_GetCurrentVideoDriver());
    }
    screenW = s.width;
    screenH = s.height;
    int w = (int)std::lround(s.width * s.scaleX), h = (int)std::lround(s.height * s.scaleY);
    if (w < 64 || h < 64) {
        w = s.width;
        h = s.height;
    }
    int display = s.displayIndex >= 0 && s.displayIndex < SDL_GetNumVideoDisplays() ? s.displayIndex : 0;
    Uint32 flags = SDL_WINDOW_SHOWN | (s.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    int x = s.hasPosition ? s.x : (int)SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    int y = s.hasPosition ? s.y : (int)SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    window = SDL_CreateWindow(titleUtf8, x, y, w, h, flags);
    if (!window) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    // Without a screen the software renderer draws the same pixels every time; a screenshot taken there
    // is what the program shows.
    Uint32 rendererFlags = headlessDriver() ? SDL_RENDERER_SOFTWARE : (s.waitVSync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer = SDL_CreateRenderer(window, -1, rendererFlags | SDL_RENDERER_TARGETTEXTURE);
    if (renderer && softwareInsteadOfOpenGl(SDL_GetHint(SDL_HINT_RENDER_DRIVER), SDL_GetCurrentVideoDriver(),
                                            rendererName(), glRendererString())) {
        // The window's surface is then handed to the X server or compositor directly (MIT-SHM), not
        // through OpenGL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_DestroyRenderer(renderer);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, rendererFlags | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (renderer) screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screenW, screenH);
    if (!renderer || !screen || fontsInit() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        if (screen) SDL_DestroyTexture(screen);
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        screen = nullptr;
        renderer = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    // The renderer may have made the window anew (OpenGL on X11), SDL's title with it.
    setLegacyTitle(window, titleUtf8);
    watchX11Buttons();
    retained::reset(1);
    windowStale = 1;
    SDL_RendererInfo info{};
    softwareRenderer = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    unseenWindow = headlessDriver();
    presentWay = choosePresentWay();
    SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(screen, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_ShowCursor(SDL_DISABLE);
    soundInit(headlessDriver());  // a machine without sound still plays the game
    int mx = 0, my = 0, sx = 0, sy = 0;
    SDL_GetMouseState(&mx, &my);
    toSurface(mx, my, &sx, &sy);
    kitMouseMove(sx, sy);
    return 0;
}

void sdlEnd() {
    soundEnd();
    fontsEnd();
    imagesEnd();
    retained::reset(0);
    if (screen) SDL_DestroyTexture(screen);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    screen = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (videoForQueries) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoForQueries = 0;
    }
}

// The window events after which the window may no longer show what the last present gave it.
int losesWindowPixels(Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
#if SDL_VERSION_ATLEAST(2, 0, 18)
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
#endif
        return 1;
    default: return 0;
    }
}

int sdlProcessMessage() {
    SDL_Event e;
    int closed = 0;
    int x = 0, y = 0;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: closed = 1; break;
        case SDL_WINDOWEVENT:
            if (losesWindowPixels(e.window.event)) windowStale = 1;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = 1;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) kitReleaseAllKeys();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            kitKeyEvent(directInputCode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            toSurface(e.motion.x, e.motion.y, &x, &y);
            kitMouseMove(x, y);
            break;
        case SDL_SYSWMEVENT: noteX11Event(e.syswm.msg); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A press or release counts where the pointer was at that moment, which a tap reaches with
            // no motion before it.
            int wx = e.button.x, wy = e.button.y;
            takeX11ButtonPlace(e.button, &wx, &wy);
            toSurface(wx, wy, &x, &y);
            if (int bit = mouseBit(e.button.button)) kitMouseButton(bit, e.type == SDL_MOUSEBUTTONDOWN, x, y);
            break;
        }
        default: break;
        }
    }
    return closed ? -1 : 0;
}

void sdlSetTitle(const char* titleUtf8) {
    if (!window) return;
    SDL_SetWindowTitle(window, titleUtf8);
    setLegacyTitle(window, titleUtf8);
}

// The rectangle of the window's pixels that a screen rectangle reaches, stretched over the window
// (w x h pixels) with linear sampling: each window pixel mixes the screen pixels around its centre,
// so a margin takes in every one that a changed screen pixel shows through.
SDL_Rect windowRect(const SDL_Rect& r, int w, int h) {
    int mx = 2 + w / screenW, my = 2 + h / screenH;
    int x1 = (int)((long long)r.x * w / screenW) - mx, y1 = (int)((long long)r.y * h / screenH) - my;
    int x2 = (int)(((long long)(r.x + r.w) * w + screenW - 1) / screenW) + mx;
    int y2 = (int)(((long long)(r.y + r.h) * h + screenH - 1) / screenH) + my;
    x1 = x1 < 0 ? 0 : x1;
    y1 = y1 < 0 ? 0 : y1;
    x2 = x2 > w ? w : x2;
    y2 = y2 > h ? h : y2;
    return SDL_Rect{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0};
}

// The screen's rectangles read straight into the window's own surface (the software renderer's, at the
// screen's size, in the screen's 32-bit layout, whose fourth byte the window ignores): the renderer's
// copy converts every pixel on its way. false when the surface is not like that (the renderer copies).
bool readIntoWindow(const SDL_Rect* rects, int count) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->w != screenW || s->h != screenH ||
        (s->format->format != SDL_PIXELFORMAT_RGB888 && s->format->format != SDL_PIXELFORMAT_ARGB8888))
        return false;
    SDL_SetRenderTarget(renderer, screen);
    bool read = true;
    for (int i = 0; i < count && read; ++i) {
        Uint8* at = (Uint8*)s->pixels + (size_t)rects[i].y * (size_t)s->pitch + (size_t)rects[i].x * 4;
        read = SDL_RenderReadPixels(renderer, &rects[i], SDL_PIXELFORMAT_ARGB8888, at, s->pitch) == 0;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    return read;
}

// The window shows the persistent screen texture scaled to its size. The retained drawing tells which
// rectangles of the screen changed (count -1: all of it, 0: none).
void present(const SDL_Rect* rects, int count) {
    // A new size of the window comes with a window event, which makes it stale.
    if (!windowStale && count == 0) return;  // the window shows the screen as it is
    const SDL_Rect all{0, 0, screenW, screenH};
    SDL_SetRenderTarget(renderer, nullptr);
    int w = 0, h = 0;  // the window's (with a render target set, SDL gives the target's size)
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) w = h = 0;
    int whole = windowStale || count < 0 || w != keptW || h != keptH;
    // The software renderer copies a stretched picture's part with other sampling than the whole, and
    // a swapped back buffer holds nothing certain.
    if (presentWay == kSwap || (presentWay == kSurface && (w != screenW || h != screenH))) whole = 1;
    // A back buffer copied to the window beyond the window's own size (it is being resized, and SDL
    // does not know yet) is refused by the X server: presented by SDL's swap, and whole again next time.
    int swapNow = 0;
    if (presentWay == kSubBuffer) {
        unsigned gw = 0, gh = 0;
        glx.queryDrawable(glx.currentDisplay(), glx.currentDrawable(), kGlxWidth, &gw);
        glx.queryDrawable(glx.currentDisplay(), glx.currentDrawable(), kGlxHeight, &gh);
        swapNow = (int)gw != w || (int)gh != h;
        if (swapNow) whole = 1;
    }
    if (unseenWindow && !feedUnseenWindow) {
        SDL_RenderPresent(renderer);
    } else if (whole && presentWay == kSurface && w == screenW && h == screenH && readIntoWindow(&all, 1)) {
        SDL_UpdateWindowSurface(window);
        windowCounted.copies += 1;
        windowCounted.copiedPixels += (long)screenW * screenH;
    } else if (whole) {
        // The copy covers every pixel of the window; a GPU's buffer is cleared first all the same.
        if (presentWay == kSwap && !softwareRenderer) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        SDL_RenderCopy(renderer, screen, nullptr, nullptr);
        if (presentWay == kSubBuffer && !swapNow) {
            SDL_RenderFlush(renderer);
            glx.copySubBuffer(glx.currentDisplay(), glx.currentDrawable(), 0, 0, w, h);
        } else {
            SDL_RenderPresent(renderer);
        }
        windowCounted.copies += 1;
        windowCounted.copiedPixels += (long)screenW * screenH;
    } else if (presentWay == kSurface) {
        bool read = readIntoWindow(rects, count);
        for (int i = 0; i < count; ++i) {
            if (!read) SDL_RenderCopy(renderer, screen, &rects[i], &rects[i]);
            windowCounted.copiedPixels += (long)rects[i].w * rects[i].h;
        }
        SDL_RenderFlush(renderer);
        SDL_UpdateWindowSurfaceRects(window, rects, count);
        windowCounted.copies += count;
    } else {
        // The whole screen drawn stretched as always, clipped to each changed part: inside the clip the
        // same pixels as a whole copy.
        SDL_Rect parts[64];
        int n = count < 64 ? count : 64;
        for (int i = 0; i < n; ++i) {
            parts[i] = windowRect(rects[i], w, h);
            SDL_RenderSetClipRect(renderer, &parts[i]);
            SDL_RenderCopy(renderer, screen, nullptr, nullptr);
            windowCounted.copiedPixels += (long)rects[i].w * rects[i].h;
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderFlush(renderer);
        void* display = glx.currentDisplay();
        unsigned long drawable = glx.currentDrawable();
        for (int i = 0; i < n; ++i)  // GL counts rows from the bottom
            if (parts[i].w > 0 && parts[i].h > 0)
                glx.copySubBuffer(display, drawable, parts[i].x, h - parts[i].y - parts[i].h, parts[i].w, parts[i].h);
        windowCounted.copies += n;
    }
    windowCounted.presents += 1;
    windowStale = swapNow;
    keptW = w;
    keptH = h;
    restoreDrawTarget();
}

void sdlFlip() {
    if (renderer) retained::flip(present);
}

// The kit's millisecond clock counts from the program's start on the monotonic clock, so that a wait
// can sleep to the very moment its last millisecond ends instead of spinning through it.
namespace {
int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}
const int64_t clockStartNs = monotonicNs();
}  // namespace

int sdlNowMs() { return (int)((monotonicNs() - clockStartNs) / 1000000); }

// The window's messages wait at most this long for a wait to handle them: the game reads its input once a
// frame, and each wake-up costs the processor.
constexpr int64_t kMessageStepNs = 8000000;

void sdlSleepTowards(int targetMs) {
    int64_t now = monotonicNs();
    int64_t end = clockStartNs + (int64_t)targetMs * 1000000;
    if (end > now + kMessageStepNs) end = now + kMessageStepNs;
    if (end <= now) return;
    timespec until{(time_t)(end / 1000000000), (long)(end % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The kit's own box (sdl_message_box.cpp): SDL's draws with fonts that lack Japanese.
int sdlMessageBox(const char* textUtf8, const char* titleUtf8, int errorIcon) {
    if (headlessDriver() && !messageBoxWatched()) return -1;
    return runMessageBox(textUtf8, titleUtf8, errorIcon);
}

void sdlSetMouseVisible(int show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

int sdlGetWindowRect(Win32Rect* rect) {
    if (!window) return 0;
    int x = 0, y = 0, w = 0, h = 0, top, left, bottom, right;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    windowBorders(&top, &left, &bottom, &right);
    *rect = {x - left, y - top, x + w + right, y + h + bottom};
    return 1;
}

int sdlSetWindowPos(int x, int y) {
    if (!window) return 0;
    int top, left, bottom, right;
    windowBorders(&top, &left, &bottom, &right);
    SDL_SetWindowPosition(window, x + left, y + top);
    SDL_RaiseWindow(window);
    return 1;
}

int sdlMonitorCount() {
    if (!ensureVideo()) return 0;
    int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

int sdlMonitorInfo(int index, KitMonitor* m) {
    if (!ensureVideo() || index < 0 || index >= SDL_GetNumVideoDisplays()) return 0;
    SDL_Rect b{}, u{};
    if (SDL_GetDisplayBounds(index, &b) != 0) return 0;
    if (SDL_GetDisplayUsableBounds(index, &u) != 0) u = b;
    m->bounds = {b.x, b.y, b.x + b.w, b.y + b.h};
    m->work = {u.x, u.y, u.x + u.w, u.y + u.h};
    m->primary = index == 0;
    return 1;
}

int sdlCursorPos(int* x, int* y) {
    if (!ensureVideo()) return 0;
    SDL_GetGlobalMouseState(x, y);
    return 1;
}

int sdlSystemMetric(int index) {
    int top, left, bottom, right;
    windowBorders(&top, &left, &bottom, &right);
    switch (index) {
    case SM_CXSIZEFRAME: return left;
    case SM_CYSIZEFRAME: return bottom;
    case SM_CYCAPTION: return top > bottom ? top - bottom : 0;
    default: return 0;
    }
}

// The drawing entries go through the screen's kept drawing (sdl_retained.cpp).
const KitBackend backend = {
    "sdl",
    sdlInit,
    sdlEnd,
    sdlProcessMessage,
    sdlSetTitle,
    retained::clear,
    sdlFlip,
    sdlNowMs,
    sdlSleepTowards,
    sdlMessageBox,
    retained::loadImage,
    retained::createImage,
    retained::deleteImage,
    retained::setDrawTarget,
    retained::drawImage,
    retained::drawBox,
    retained::drawBlend,
    retained::copyToImage,
    retained::readPixels,
    retained::savePng,
    sdlSetMouseVisible,
    retained::createFont,
    retained::deleteFont,
    retained::drawText,
    textWidth,
    sdlGetWindowRect,
    sdlSetWindowPos,
    sdlMonitorCount,
    sdlMonitorInfo,
    sdlCursorPos,
    sdlSystemMetric,
    &soundBackend,
    &retained::movieBackend,
    sdlInputCanArrive,
    nullptr,
    nullptr,
    nullptr,
    0,
};

}  // namespace

namespace sdlkit {
WindowCounts windowCounts() { return windowCounted; }
void setFeedUnseenWindow(int on) {
    feedUnseenWindow = on;
    windowStale = 1;
}
}  // namespace sdlkit

// Programs that link the SDL backend call this from main so the kit can choose it.
void useSdlBackendIfPossible() {
    adviseSdlAllocations();
    registerSdlBackend(&backend);
}
