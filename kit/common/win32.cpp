// The Windows-shaped services: the executable's name, message boxes, named locks, environment, folders.
#include "kit/win32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/raw_files.h"
#include "kit/text.h"

namespace {

std::string moduleName = "program.exe";
void (*messageBoxHook)(const char*) = nullptr;

// The lock registry. A lock lives as long as the process, in an append-only table of names; a handle
// is a slot that points at its lock, so a handle stays valid after another one to the same lock was
// closed. The simulation opens, takes, releases and closes a lock several times a tick: finding a name,
// taking a slot and reading one need no registry mutex (only the makers of names and of slot chunks
// take it), and slot chunks are made as needed and never freed.
constexpr int kMaxNames = 256;
constexpr int kChunkSize = 1024, kMaxChunks = 256;

struct NamedLock {
    std::string name;
    std::recursive_mutex mutex;
};
using Slot = std::atomic<std::recursive_mutex*>;

std::mutex registryMutex;
NamedLock namedLocks[kMaxNames];
std::atomic<int> nameCount{0};  // the names before it are complete and never change
std::atomic<Slot*> chunks[kMaxChunks];
std::atomic<int> firstMaybeFree{0};  // where the search for a free slot begins (a hint)

std::recursive_mutex* findLock(const char* name) {
    const int n = nameCount.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (namedLocks[i].name == name) return &namedLocks[i].mutex;
    return nullptr;
}

// The slot of a handle, or nullptr when it names none that was ever made.
Slot* slotOf(int handle) {
    if (handle < 0 || handle >= kChunkSize * kMaxChunks) return nullptr;
    Slot* chunk = chunks[handle / kChunkSize].load(std::memory_order_acquire);
    return chunk ? &chunk[handle % kChunkSize] : nullptr;
}

int newHandle(std::recursive_mutex* lock) {
    const int start = firstMaybeFree.load(std::memory_order_relaxed);
    for (int h = start; h < kChunkSize * kMaxChunks; ++h) {
        Slot* slot = slotOf(h);
        if (!slot) {
            std::lock_guard<std::mutex> guard(registryMutex);
            std::atomic<Slot*>& chunk = chunks[h / kChunkSize];
            if (!chunk.load()) chunk.store(new Slot[kChunkSize]());
            slot = slotOf(h);
        }
        std::recursive_mutex* expected = nullptr;
        if (slot->load(std::memory_order_relaxed) == nullptr && slot->compare_exchange_strong(expected, lock)) {
            // The mark is a hint: one moved past a slot that another thread freed meanwhile only
            // leaves that slot unused, and one left low is merely scanned from.
            firstMaybeFree.store(h + 1, std::memory_order_relaxed);
            return h;
        }
    }
    return -1;
}

std::recursive_mutex* lockOf(int handle) {
    Slot* slot = slotOf(handle);
    return slot ? slot->load(std::memory_order_acquire) : nullptr;
}

}  // namespace

void setProgramPath(const char* argv0) {
    std::string path = argv0 ? argv0 : "";
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) base = "program";
    moduleName = base + ".exe";
}

const char* getModuleFileName() { return moduleName.c_str(); }

void setMessageBoxHook(void (*hook)(const char*)) { messageBoxHook = hook; }

void kitResetHooks() {
    setKitLogEnabled(0);
    setKitLogHook(nullptr);
    messageBoxHook = nullptr;
}

namespace {

// A box someone can see is told nowhere else; one that nobody can see goes to stderr and the hook.
void showBox(const char* text, const char* title, int errorIcon) {
    std::string textUtf8 = cp932ToUtf8(text ? text : "");
    std::string titleUtf8 = cp932ToUtf8(title ? title : "");
    const KitBackend* backend = activeBackend();
    if (backend->messageBox && backend->messageBox(textUtf8.c_str(), titleUtf8.c_str(), errorIcon) == 0) return;
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    if (messageBoxHook) messageBoxHook(text ? text : "");
}

}  // namespace

void showErrorMessageBox(const char* text, const char* title) { showBox(text, title, 1); }

void showMessageBox(const char* text, const char* title) { showBox(text, title, 0); }

int readConsoleLine(char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    buffer[0] = '\0';
    // Headless nothing waits (a test run from a terminal included).
    if (activeBackend() == nullBackend() || !isatty(STDIN_FILENO)) return 0;
    if (!std::fgets(buffer, size, stdin)) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') buffer[n - 1] = '\0';
    return 1;
}

int createNamedLock(const char* name) {
    if (!name) return -1;
    std::recursive_mutex* lock = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryMutex);
        lock = findLock(name);
        if (!lock) {
            const int n = nameCount.load();
            if (n >= kMaxNames) return -1;
            namedLocks[n].name = name;
            lock = &namedLocks[n].mutex;
            nameCount.store(n + 1, std::memory_order_release);
        }
    }
    return newHandle(lock);
}

int openNamedLock(const char* name) {
    if (!name) return -1;
    std::recursive_mutex* lock = findLock(name);
    return lock ? newHandle(lock) : -1;
}

int waitNamedLock(int handle) {
    std::recursive_mutex* lock = lockOf(handle);
    if (!lock) return -1;
    lock->lock();
    return 0;
}

int releaseNamedLock(int handle) {
    std::recursive_mutex* lock = lockOf(handle);
    if (!lock) return -1;
    lock->unlock();
    return 0;
}

int closeNamedLock(int handle) {
    Slot* slot = slotOf(handle);
    // Closing one handle twice at once from two threads is the callers' fault, as on Windows.
    if (!slot || slot->load(std::memory_order_acquire) == nullptr) return -1;
    slot->store(nullptr, std::memory_order_release);
    if (handle < firstMaybeFree.load(std::memory_order_relaxed)) firstMaybeFree.store(handle, std::memory_order_relaxed);
    return 0;
}

int setEnvironmentVariable(const char* name, const char* value) {
    if (!name || !value) return -1;
    return setenv(name, value, 1) == 0 ? 0 : -1;
}

int createFolder(const char* path) {
    // A folder that is there in another case counts: names ignore case, so there is no second one to make.
    std::string found = resolveExisting(path);
    struct stat st {};
    if (!found.empty() && stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return mkdir(mapPath(path).c_str(), 0777) == 0 ? 0 : -1;
}

// ---- monitors and the window --------------------------------------------------------------------
//
// A monitor's handle is its index plus one, so that no monitor has the handle 0 or -1.

int enumDisplayMonitors(MonitorEnumProc proc, intptr_t data) {
    const KitBackend* backend = activeBackend();
    int count = backend->monitorCount();
    if (count <= 0 || !proc) return 0;
    for (int i = 0; i < count; ++i) {
        KitMonitor m{};
        if (!backend->monitorInfo(i, &m)) continue;
        if (!proc(i + 1, nullptr, &m.bounds, data)) break;
    }
    return 1;
}

int getMonitorInfo(int monitor, MonitorInfoEx* info) {
    KitMonitor m{};
    if (!info || monitor < 1 || !activeBackend()->monitorInfo(monitor - 1, &m)) return 0;
    info->rcMonitor = m.bounds;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    std::snprintf(info->szDevice, sizeof info->szDevice, "\\\\.\\DISPLAY%d", monitor);
    return 1;
}

int getDesktopWorkArea(Win32Rect* rect) {
    if (!rect) return 0;
    const KitBackend* backend = activeBackend();
    int count = backend->monitorCount();
    KitMonitor first{};
    int haveFirst = 0;
    for (int i = 0; i < count; ++i) {
        KitMonitor m{};
        if (!backend->monitorInfo(i, &m)) continue;
        if (m.primary) {
            *rect = m.work;
            return 1;
        }
        if (!haveFirst) {
            first = m;
            haveFirst = 1;
        }
    }
    if (!haveFirst) return 0;
    *rect = first.work;
    return 1;
}

int getCursorPos(Win32Point* point) {
    if (!point) return 0;
    int x = 0, y = 0;
    if (!activeBackend()->cursorPos(&x, &y)) return 0;
    point->x = x;
    point->y = y;
    return 1;
}

int getSystemMetrics(int index) { return activeBackend()->systemMetric(index); }

int getWindowRect(int window, Win32Rect* rect) {
    if (window != GetMainWindowHandle() || window < 0 || !rect) return 0;
    return activeBackend()->getWindowRect(rect);
}

int setWindowPos(int window, int x, int y) {
    if (window != GetMainWindowHandle() || window < 0) return 0;
    return activeBackend()->setWindowPos(x, y);
}
