// The Windows-shaped services: the executable's name, message boxes, named locks, environment, folders.
#include "kit/win32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/raw_files.h"
#include "kit/text.h"

namespace {

std::string moduleName = "program.exe";
void (*messageBoxHook)(const char*) = nullptr;

// The lock registry. Handles index `handles`; a handle names its lock, so a handle stays valid after
// another one to the same lock was closed.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<std::recursive_mutex>> locksByName;
std::vector<std::shared_ptr<std::recursive_mutex>> handles;

int newHandle(const std::shared_ptr<std::recursive_mutex>& lock) {
    for (size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i]) {
            handles[i] = lock;
            return (int)i;
        }
    }
    handles.push_back(lock);
    return (int)handles.size() - 1;
}

std::shared_ptr<std::recursive_mutex> lockOf(int handle) {
    std::lock_guard<std::mutex> guard(registryMutex);
    if (handle < 0 || (size_t)handle >= handles.size()) return nullptr;
    return handles[handle];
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

void showErrorMessageBox(const char* text, const char* title) {
    std::string textUtf8 = cp932ToUtf8(text ? text : "");
    std::string titleUtf8 = cp932ToUtf8(title ? title : "");
    const KitBackend* backend = activeBackend();
    if (backend->messageBox && backend->messageBox(textUtf8.c_str(), titleUtf8.c_str()) == 0) return;
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    if (messageBoxHook) messageBoxHook(text ? text : "");
}

void showMessageBox(const char* text, const char* title) {
    // The backends know one kind of box; the icon makes no difference to what is told or waited for.
    showErrorMessageBox(text, title);
}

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
    std::lock_guard<std::mutex> guard(registryMutex);
    auto& lock = locksByName[name];
    if (!lock) lock = std::make_shared<std::recursive_mutex>();
    return newHandle(lock);
}

int openNamedLock(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> guard(registryMutex);
    auto found = locksByName.find(name);
    if (found == locksByName.end()) return -1;
    return newHandle(found->second);
}

int waitNamedLock(int handle) {
    auto lock = lockOf(handle);
    if (!lock) return -1;
    lock->lock();
    return 0;
}

int releaseNamedLock(int handle) {
    auto lock = lockOf(handle);
    if (!lock) return -1;
    lock->unlock();
    return 0;
}

int closeNamedLock(int handle) {
    std::lock_guard<std::mutex> guard(registryMutex);
    if (handle < 0 || (size_t)handle >= handles.size() || !handles[handle]) return -1;
    handles[handle].reset();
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
