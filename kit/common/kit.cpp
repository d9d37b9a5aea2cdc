// The kit's set-up, frame and time calls, carried out by the active backend, and the screenshot hook.
#include "kit/kit.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "kit/asset_files.h"
#include "kit/backend.h"
#include "kit/raw_files.h"
#include "kit/text.h"

namespace {

const KitBackend* sdlLinked = nullptr;
KitWindowSettings settings;
std::string titleText;
int initDone = 0;
int windowClosed = 0;
int flipCount = 0;
KitScreenHook screenHook;
int shotFrame = 0;  // the flip VD_SCREENSHOT_FRAME names, read as the kit starts; 0 none

// VD_SCREENSHOT=<file.png> saves the shown screen at flip VD_SCREENSHOT_FRAME, or at the kit's end.
const char* screenshotPath() {
    const char* path = std::getenv("VD_SCREENSHOT");
    return path && *path ? path : nullptr;
}

int screenshotFrame() {
    const char* frame = std::getenv("VD_SCREENSHOT_FRAME");
    return frame && *frame ? std::atoi(frame) : 0;
}

void saveScreenshot(const char* path) {
    if (activeBackend()->savePng(0, 0, settings.width, settings.height, path) != 0)
        std::fprintf(stderr, "screenshot: cannot write %s\n", path);
}

// The C library's heap, set for a program that makes and frees blocks of megabytes (files read whole,
// pictures, surfaces) one after another at its start. On some machines the first write of every fresh
// page is slow, so fresh pages are kept few and large:
//  - blocks up to the library's largest threshold come from the heap, which keeps what is freed for
//    the next block, instead of each being a mapping of its own that goes back to the system when
//    freed (the next one then being fresh memory again);
//  - the heap is grown once by a quarter gigabyte of address space (memory comes only where it is
//    written), marked for the system's large pages where it hands them out on request, so one first
//    write maps two megabytes instead of four kilobytes;
//  - every thread (the sound-loading worker too) takes its blocks from that one heap, so what one
//    thread freed serves another.
// Nothing the program computes depends on where its memory lies. Once per process.
void tuneHeap() {
#if defined(__GLIBC__)
    static int done = 0;
    if (done) return;
    done = 1;
    constexpr uintptr_t kLargePage = (uintptr_t)2 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, 256 << 20);
    uintptr_t from = (uintptr_t)sbrk(0);
    void* volatile grow = std::malloc(kLargePage);  // volatile: the pair is not left out
    std::free(grow);
    uintptr_t to = (uintptr_t)sbrk(0);
    mallopt(M_TOP_PAD, 128 << 10);  // the library's default for later growth
    from = (from + kLargePage - 1) & ~(kLargePage - 1);
    to &= ~(kLargePage - 1);
    if (to > from) madvise((void*)from, to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

void kitScreenSize(int* width, int* height) {
    if (width) *width = settings.width;
    if (height) *height = settings.height;
}

void registerSdlBackend(const KitBackend* backend) { sdlLinked = backend; }
const KitBackend* sdlBackendIfLinked() { return sdlLinked; }

const KitBackend* kitChosenBackend = nullptr;

const KitBackend* chooseBackend() {
    const KitBackend*& chosen = kitChosenBackend;
    if (chosen) return chosen;
    const char* want = std::getenv("VD_KIT");
    if (want && std::string(want) == "null") {
        chosen = nullBackend();
    } else if (want && std::string(want) == "sdl") {
        chosen = sdlLinked ? sdlLinked : nullBackend();
    } else {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        int hasDisplay = (display && *display) || (wayland && *wayland);
        chosen = (sdlLinked && hasDisplay) ? sdlLinked : nullBackend();
    }
    return chosen;
}

void selectBackend(const KitBackend* backend) { kitChosenBackend = backend; }

int ChangeWindowMode(int windowed) { settings.windowed = windowed; return 0; }

int SetMainWindowText(const char* title) {
    // The game sets its caption again every ten game minutes, mostly to the same text: an unchanged
    // title is neither converted nor sent again, and a changed one (the end's countdown, the idle
    // texts) is converted in a fixed buffer into strings whose room was taken once: no allocation in
    // a frame for any title of the game's length.
    constexpr size_t kTitleRoom = 1024;
    static std::string lastTitle;
    if (lastTitle.capacity() < kTitleRoom) lastTitle.reserve(kTitleRoom);
    if (titleText.capacity() < kTitleRoom) titleText.reserve(kTitleRoom);
    const char* text = title ? title : "";
    if (lastTitle == text && !titleText.empty()) return 0;
    lastTitle = text;
    char utf8[kTitleRoom];
    const size_t length = std::strlen(text);
    if (3 * length + 1 <= sizeof utf8) titleText.assign(utf8, cp932ToUtf8Into(text, length, utf8, sizeof utf8));
    else titleText = cp932ToUtf8(text);
    if (initDone) activeBackend()->setTitle(titleText.c_str());
    return 0;
}

int SetGraphMode(int width, int height, int bits, int refreshRate) {
    settings.width = width;
    settings.height = height;
    settings.bits = bits;
    settings.refreshRate = refreshRate;
    return 0;
}

int SetWindowSizeChangeEnableFlag(int enable, int fitScreen) {
    settings.resizable = enable;
    settings.fitScreen = fitScreen;
    return 0;
}

int SetWindowSizeExtendRate(double scaleX, double scaleY) {
    settings.scaleX = scaleX;
    settings.scaleY = scaleY < 0 ? scaleX : scaleY;
    return 0;
}

int SetAlwaysRunFlag(int flag) { settings.alwaysRun = flag; return 0; }
int SetOutApplicationLogValidFlag(int flag) {
    settings.kitLog = flag;
    setKitLogEnabled(flag);
    return 0;
}
int SetMultiThreadFlag(int flag) { settings.multiThread = flag; return 0; }
int SetWaitVSyncFlag(int flag) { settings.waitVSync = flag; return 0; }
int SetUseDisplayIndex(int index) { settings.displayIndex = index; return 0; }
int SetWindowIconID(int resourceId) { settings.iconId = resourceId; return 0; }

int SetWindowPosition(int x, int y) {
    if (initDone) return activeBackend()->setWindowPos(x, y) ? 0 : -1;
    settings.hasPosition = 1;
    settings.x = x;
    settings.y = y;
    return 0;
}

int DxLib_Init() {
    if (initDone) return 0;
    tuneHeap();
    windowClosed = 0;
    flipCount = 0;
    shotFrame = screenshotPath() ? screenshotFrame() : 0;
    kitResetInput();
    if (activeBackend()->init(settings, titleText.c_str()) != 0) return -1;
    initDone = 1;
    startAssetFiles();
    return 0;
}

int DxLib_End() {
    if (!initDone) return 0;
    if (const char* path = screenshotPath()) {
        if (screenshotFrame() <= 0) saveScreenshot(path);
    }
    kitReleaseSounds();
    kitReleaseFonts();
    kitReleaseGraphics();
    endAssetFiles();
    activeBackend()->end();
    kitResetInput();
    initDone = 0;
    // A later run of the program starts from the same settings as the first one did.
    settings.hasPosition = 0;
    settings.displayIndex = -1;
    return 0;
}

void kitResetSettings() {
    settings = KitWindowSettings{};
    titleText.clear();
    screenHook = nullptr;
    windowClosed = 0;
    flipCount = 0;
    kitResetAssetSettings();
    kitResetGraphicTables();
    kitResetFontTable();
    kitResetHooks();
    kitResetInput();
    kitMouseMove(0, 0);
}

int DxLib_IsInit() { return initDone; }

int GetMainWindowHandle() { return initDone ? 1 : -1; }

int GetDisplayNum() { return activeBackend()->monitorCount(); }

int ProcessMessage() {
    if (windowClosed) return -1;
    if (!initDone) return 0;
    kitSettleInput();
    if (activeBackend()->processMessage() != 0) windowClosed = 1;
    return windowClosed ? -1 : 0;
}

void kitSetScreenHook(KitScreenHook hook) { screenHook = std::move(hook); }

int InputCanArrive() {
    if (screenHook) return 1;
    const KitBackend* b = activeBackend();
    return b->inputCanArrive ? b->inputCanArrive() : 1;
}

int ClearDrawScreen() {
    if (!initDone) return 0;
    activeBackend()->clear();
    if (screenHook && screenHook(kKitScreenCleared, flipCount) != 0) windowClosed = 1;
    return 0;
}

int ScreenFlip() {
    if (!initDone) return 0;
    activeBackend()->flip();
    flipCount += 1;
    if (shotFrame == flipCount) {
        if (const char* path = screenshotPath()) saveScreenshot(path);
    }
    if (screenHook && screenHook(kKitScreenFlipped, flipCount) != 0) windowClosed = 1;
    return 0;
}

int GetNowCount() { return activeBackend()->nowMs(); }

namespace {

thread_local double cpuInWaits = 0;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

int waitFor(int ms) {
    // Sleep in the backend's short steps while handling the window's events; the last step ends when
    // the backend's clock reaches the wait's end, so the frame period is met closely without spinning
    // through the wait's last milliseconds.
    const KitBackend* backend = activeBackend();
    int start = backend->nowMs();
    if (backend->advanceClockTo) {
        // Only the waits move this clock: the messages once, then the clock to the wait's end.
        if (ms <= 0) return 0;
        if (ProcessMessage() != 0) return -1;
        backend->advanceClockTo(start + ms);
        return 0;
    }
    for (;;) {
        int left = ms - (backend->nowMs() - start);
        if (left <= 0) return 0;
        if (ProcessMessage() != 0) return -1;
        backend->sleepTowards(start + ms);
    }
}

}  // namespace

int WaitTimer(int ms) {
    // A wait on a clock that only the waits move takes next to no time, and the headless game loop
    // waits twice a tick: reading the thread's processor time would cost more than the wait.
    if (activeBackend()->advanceClockTo) return waitFor(ms);
    double start = threadCpuSeconds();
    int result = waitFor(ms);
    cpuInWaits += threadCpuSeconds() - start;
    return result;
}

double kitCpuSecondsInWaits() { return cpuInWaits; }

int GetDateTime(DateData* out) {
    if (!out) return -1;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    out->Year = local.tm_year + 1900;
    out->Mon = local.tm_mon + 1;
    out->Day = local.tm_mday;
    out->Hour = local.tm_hour;
    out->Min = local.tm_min;
    out->Sec = local.tm_sec;
    return 0;
}
