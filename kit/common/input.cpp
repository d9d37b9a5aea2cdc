// The kit's input state: our own 256-entry key table by DirectInput code, the mouse position and the
// click log, fed by the backend's event handling.
#include <cstring>

#include "kit/backend.h"
#include "kit/kit.h"

namespace {

constexpr int kLogSize = 64;

struct Click {
    int button, x, y, type;
};

char keyState[256];
int mouseX = 0, mouseY = 0;
Click clickLog[kLogSize];
int logFirst = 0, logCount = 0;

}  // namespace

void kitKeyEvent(int keyCode, int down) {
    if (keyCode <= 0 || keyCode > 255) return;
    keyState[keyCode] = down ? 1 : 0;
}

void kitMouseMove(int x, int y) {
    mouseX = x;
    mouseY = y;
}

void kitMouseButton(int button, int down, int x, int y) {
    mouseX = x;
    mouseY = y;
    // A full log drops its oldest event: what the player did last matters most.
    if (logCount == kLogSize) {
        logFirst = (logFirst + 1) % kLogSize;
        --logCount;
    }
    clickLog[(logFirst + logCount) % kLogSize] = {button, x, y, down ? MOUSE_INPUT_LOG_DOWN : MOUSE_INPUT_LOG_UP};
    ++logCount;
}

void kitReleaseAllKeys() { std::memset(keyState, 0, sizeof keyState); }

void kitResetInput() {
    kitReleaseAllKeys();
    logFirst = 0;
    logCount = 0;
}

int GetHitKeyStateAll(char* keyStateBuf) {
    if (!keyStateBuf) return -1;
    std::memcpy(keyStateBuf, keyState, sizeof keyState);
    return 0;
}

int CheckHitKey(int keyCode) {
    if (keyCode <= 0 || keyCode > 255) return 0;
    return keyState[keyCode];
}

int GetMousePoint(int* x, int* y) {
    if (x) *x = mouseX;
    if (y) *y = mouseY;
    return 0;
}

int GetMouseInputLog2(int* button, int* x, int* y, int* logType, int removeFlag) {
    if (logCount == 0) return -1;
    const Click& c = clickLog[logFirst];
    if (button) *button = c.button;
    if (x) *x = c.x;
    if (y) *y = c.y;
    if (logType) *logType = c.type;
    if (removeFlag) {
        logFirst = (logFirst + 1) % kLogSize;
        --logCount;
    }
    return 0;
}
