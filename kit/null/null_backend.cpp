// Headless backend: no window and no sound device. Its clock is virtual: only waits advance it, so a
// headless day runs as fast as the processor allows and the same run always sees the same times.
#include <atomic>

#include "kit/backend.h"

namespace {

std::atomic<int> virtualMs{0};

int nullInit(const KitWindowSettings&, const char*) { return 0; }
void nullEnd() {}
int nullProcessMessage() { return 0; }
void nullSetTitle(const char*) {}
void nullClear() {}
void nullFlip() {}
int nullNowMs() { return virtualMs.load(); }
void nullSleepMs(int ms) { virtualMs += ms > 0 ? ms : 1; }
int nullMessageBox(const char*, const char*) { return -1; }

const KitBackend backend = {
    "null", nullInit, nullEnd, nullProcessMessage, nullSetTitle, nullClear, nullFlip, nullNowMs, nullSleepMs,
    nullMessageBox,
};

}  // namespace

const KitBackend* nullBackend() { return &backend; }
