// SDL backend: one window showing a persistent 1920x1024 screen texture, scaled to the window at flip.
#include <SDL.h>

#include <cstdio>

#include "kit/backend.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* screen = nullptr;
int screenW = 1920, screenH = 1024;

int sdlInit(const KitWindowSettings& s, const char* titleUtf8) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return -1;
    }
    screenW = s.width;
    screenH = s.height;
    int w = (int)(s.width * s.scaleX + 0.5), h = (int)(s.height * s.scaleY + 0.5);
    if (w < 64 || h < 64) {
        w = s.width;
        h = s.height;
    }
    int display = s.displayIndex >= 0 && s.displayIndex < SDL_GetNumVideoDisplays() ? s.displayIndex : 0;
    Uint32 flags = SDL_WINDOW_SHOWN | (s.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window = SDL_CreateWindow(titleUtf8, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display), w, h, flags);
    if (!window) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    renderer = SDL_CreateRenderer(window, -1, s.waitVSync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    screen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screenW, screenH);
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return 0;
}

void sdlEnd() {
    if (screen) SDL_DestroyTexture(screen);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    screen = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int sdlProcessMessage() {
    SDL_Event e;
    int closed = 0;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) closed = 1;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closed = 1;
    }
    return closed ? -1 : 0;
}

void sdlSetTitle(const char* titleUtf8) {
    if (window) SDL_SetWindowTitle(window, titleUtf8);
}

void sdlClear() {
    if (!renderer) return;
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

void sdlFlip() {
    if (!renderer) return;
    // The screen texture keeps its contents between frames; the window shows it scaled to its size.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, screen, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_SetRenderTarget(renderer, screen);
}

int sdlNowMs() { return (int)SDL_GetTicks(); }
void sdlSleepMs(int ms) { SDL_Delay(ms > 0 ? (Uint32)ms : 0); }

int sdlMessageBox(const char* textUtf8, const char* titleUtf8) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8, textUtf8, window) == 0 ? 0 : -1;
}

const KitBackend backend = {
    "sdl", sdlInit, sdlEnd, sdlProcessMessage, sdlSetTitle, sdlClear, sdlFlip, sdlNowMs, sdlSleepMs, sdlMessageBox,
};

}  // namespace

// Programs that link the SDL backend call this from main so the kit can choose it.
void useSdlBackendIfPossible() { registerSdlBackend(&backend); }
