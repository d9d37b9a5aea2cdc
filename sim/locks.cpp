// Taking and releasing the simulation's named locks.
#include "sim/locks.h"

#include "kit/win32.h"

int takeLock(const char* name) {
    int handle = openNamedLock(name);
    if (handle >= 0) waitNamedLock(handle);
    return handle;
}

void releaseLock(int handle) {
    if (handle < 0) return;
    releaseNamedLock(handle);
    closeNamedLock(handle);
}
