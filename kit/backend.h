// The seam between the kit's calls and the backend that carries them out (SDL window or headless).
// Only kit/ includes this; the game sees kit.h.
#pragma once

struct KitWindowSettings {
    int windowed = 1;
    int width = 1920, height = 1024, bits = 32, refreshRate = 60;
    int resizable = 0, fitScreen = 0;
    double scaleX = 1.0, scaleY = 1.0;
    int alwaysRun = 0, multiThread = 0, waitVSync = 1, displayIndex = -1;
    int kitLog = 0;
};

struct KitBackend {
    const char* name;
    int (*init)(const KitWindowSettings& settings, const char* titleUtf8);
    void (*end)();
    int (*processMessage)();  // 0, or -1 once the window was closed
    void (*setTitle)(const char* titleUtf8);
    void (*clear)();
    void (*flip)();
    int (*nowMs)();
    void (*sleepMs)(int ms);  // one short sleep; the kit loops and processes messages around it
    // Shows a message box; returns 0 when shown, -1 when the backend cannot (the kit falls back).
    int (*messageBox)(const char* textUtf8, const char* titleUtf8);
};

const KitBackend* nullBackend();
// The SDL backend exists only in programs that link kit_sdl; it registers itself here.
void registerSdlBackend(const KitBackend* backend);

// The backend in use: chosen once, at the first call, from VD_KIT ("null" or "sdl"; unset: sdl when
// it is linked and a display is there, else null).
const KitBackend* activeBackend();
// Tests and tools force a backend (nullptr: choose again).
void selectBackend(const KitBackend* backend);
const KitBackend* sdlBackendIfLinked();
