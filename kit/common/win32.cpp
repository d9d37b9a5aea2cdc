// The Windows-shaped services: the executable's name, message boxes, named locks, environment, folders.
#include "kit/win32.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"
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

void showErrorMessageBox(const char* text, const char* title) {
    std::string textUtf8 = cp932ToUtf8(text ? text : "");
    std::string titleUtf8 = cp932ToUtf8(title ? title : "");
    const KitBackend* backend = activeBackend();
    if (backend->messageBox && backend->messageBox(textUtf8.c_str(), titleUtf8.c_str()) == 0) return;
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    if (messageBoxHook) messageBoxHook(text ? text : "");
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
    // A folder that is there in another case counts: Windows would not make a second one.
    std::string found = resolveExisting(path);
    struct stat st {};
    if (!found.empty() && stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return mkdir(mapPath(path).c_str(), 0777) == 0 ? 0 : -1;
}
