// The kit's one registry of recursive locks: named locks (created and opened by name, kit/win32.h) and
// critical sections (the archive reader's, kit/raw_files.h). A handle holds its lock, so a lock lives
// while any handle to it is open, and a closed handle is stale even after its slot was reused.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kit/common/handle_table.h"
#include "kit/raw_files.h"
#include "kit/win32.h"

namespace {

using Lock = std::shared_ptr<std::recursive_mutex>;

std::mutex registryMutex;
std::map<std::string, Lock> locksByName;
HandleTable<Lock> namedLocks = makeHandleTable<Lock>(kHandleNamedLock);
HandleTable<Lock> sections = makeHandleTable<Lock>(kHandleCriticalSection);

int addHandle(HandleTable<Lock>& table, const Lock& lock) {
    std::lock_guard<std::mutex> guard(registryMutex);
    return handleAdd(table, lock);
}

// The lock itself, held past the registry's own lock: waiting on it must not block the registry.
Lock lockOf(HandleTable<Lock>& table, int handle) {
    std::lock_guard<std::mutex> guard(registryMutex);
    Lock* lock = handleFind(table, handle);
    return lock ? *lock : nullptr;
}

int take(HandleTable<Lock>& table, int handle) {
    Lock lock = lockOf(table, handle);
    if (!lock) return -1;
    lock->lock();
    return 0;
}

int give(HandleTable<Lock>& table, int handle) {
    Lock lock = lockOf(table, handle);
    if (!lock) return -1;
    lock->unlock();
    return 0;
}

int closeHandle(HandleTable<Lock>& table, int handle) {
    std::lock_guard<std::mutex> guard(registryMutex);
    return handleRemove(table, handle);
}

}  // namespace

int createNamedLock(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> guard(registryMutex);
    Lock& lock = locksByName[name];
    if (!lock) lock = std::make_shared<std::recursive_mutex>();
    return handleAdd(namedLocks, lock);
}

int openNamedLock(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> guard(registryMutex);
    auto found = locksByName.find(name);
    if (found == locksByName.end()) return -1;
    return handleAdd(namedLocks, found->second);
}

int waitNamedLock(int handle) { return take(namedLocks, handle); }
int releaseNamedLock(int handle) { return give(namedLocks, handle); }
int closeNamedLock(int handle) { return closeHandle(namedLocks, handle); }

int createCriticalSection() { return addHandle(sections, std::make_shared<std::recursive_mutex>()); }
int enterCriticalSection(int handle) { return take(sections, handle); }
int leaveCriticalSection(int handle) { return give(sections, handle); }
int deleteCriticalSection(int handle) { return closeHandle(sections, handle); }
