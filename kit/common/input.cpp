// The kit's input state: our own 256-entry key table by DirectInput code, the mouse position and the
// click log, fed by the backend's event handling.
//
// The game reads the keys as a state and the click log as a queue once a frame, while the window's
// events come whenever they come: a tap (a touchpad's tap-to-click, a key struck with no hold) may go
// down and up again between two reads. Such a key or button counts as down at the read that follows
// its press and as up at the read after that; a press held across reads reads as it is.
#include <cstring>

#include "kit/backend.h"
#include "kit/kit.h"

namespace {

constexpr int kLogSize = 64;

// [SECTION] keys

// keyDown: the key as the player holds it; pressedSinceRead: it went down since the last read of it;
// releaseHeld: it went up again before that read, so it still reads down once.
char keyDown[256];
char pressedSinceRead[256];
char releaseHeld[256];

// A key's state as a read gives it, and the read done: a held release then takes effect.
char readKey(int code) {
    const char shown = keyDown[code] || releaseHeld[code] ? 1 : 0;
    releaseHeld[code] = 0;
    pressedSinceRead[code] = 0;
    return shown;
}

// [SECTION] mouse

struct Click {
    int button, x, y, type;
};

int mouseX = 0, mouseY = 0;
Click clickLog[kLogSize];
int logFirst = 0, logCount = 0;

// The mouse events that wait for the next read of the log, in the order they came: a release whose
// press was logged since the log was last read to its end, and everything after it (a later press, the
// pointer's moves), so that until then the mouse is where it was pressed. kMove marks a move.
constexpr int kMove = -1;
Click held[kLogSize];
int heldCount = 0;
int pressedSinceLogRead = 0;  // the buttons (bits) pressed since the log was last read to its end
int logReadToItsEnd = 0;      // and that read is over: what was held comes in before anything else

void logClick(const Click& c) {
    // A full log drops its oldest event: what the player did last matters most.
    if (logCount == kLogSize) {
        logFirst = (logFirst + 1) % kLogSize;
        --logCount;
    }
    clickLog[(logFirst + logCount) % kLogSize] = c;
    ++logCount;
}

void settleMouse();

// One mouse event, as the next read of the log is to find it.
void mouseEvent(const Click& c) {
    settleMouse();
    const int release = c.button != kMove && c.type == MOUSE_INPUT_LOG_UP && (pressedSinceLogRead & c.button);
    if (heldCount > 0 || release) {
        // Only where the pointer ends up matters of the moves that follow one another.
        if (c.button == kMove && heldCount > 0 && held[heldCount - 1].button == kMove) {
            held[heldCount - 1] = c;
            return;
        }
        if (heldCount == kLogSize) return;  // the player's hands outran the game's reads by far
        held[heldCount++] = c;
        return;
    }
    mouseX = c.x;
    mouseY = c.y;
    if (c.button == kMove) return;
    if (c.type == MOUSE_INPUT_LOG_DOWN) pressedSinceLogRead |= c.button;
    logClick(c);
}

// After a read of the log to its end, the events held for the next read come in, up to a release
// that must wait for the read after that one.
void settleMouse() {
    if (!logReadToItsEnd) return;
    logReadToItsEnd = 0;
    pressedSinceLogRead = 0;
    if (heldCount == 0) return;
    Click waiting[kLogSize];
    const int n = heldCount;
    std::memcpy(waiting, held, sizeof(Click) * (size_t)n);
    heldCount = 0;
    for (int i = 0; i < n; ++i) mouseEvent(waiting[i]);
}

}  // namespace

void kitKeyEvent(int keyCode, int down) {
    if (keyCode <= 0 || keyCode > 255) return;
    if (down) {
        // A key's repeats while it is held are no new press.
        if (!keyDown[keyCode]) pressedSinceRead[keyCode] = 1;
        keyDown[keyCode] = 1;
        releaseHeld[keyCode] = 0;
        return;
    }
    if (keyDown[keyCode] && pressedSinceRead[keyCode]) releaseHeld[keyCode] = 1;
    keyDown[keyCode] = 0;
}

void kitMouseMove(int x, int y) { mouseEvent({kMove, x, y, 0}); }

void kitMouseButton(int button, int down, int x, int y) {
    mouseEvent({button, x, y, down ? MOUSE_INPUT_LOG_DOWN : MOUSE_INPUT_LOG_UP});
}

void kitReleaseAllKeys() {
    std::memset(keyDown, 0, sizeof keyDown);
    std::memset(pressedSinceRead, 0, sizeof pressedSinceRead);
    std::memset(releaseHeld, 0, sizeof releaseHeld);
}

void kitResetInput() {
    kitReleaseAllKeys();
    logFirst = 0;
    logCount = 0;
    heldCount = 0;
    pressedSinceLogRead = 0;
    logReadToItsEnd = 0;
}

void kitSettleInput() { settleMouse(); }

int GetHitKeyStateAll(char* keyStateBuf) {
    if (!keyStateBuf) return -1;
    for (int code = 0; code < 256; ++code) keyStateBuf[code] = keyDown[code] | releaseHeld[code];
    std::memset(releaseHeld, 0, sizeof releaseHeld);
    std::memset(pressedSinceRead, 0, sizeof pressedSinceRead);
    return 0;
}

int CheckHitKey(int keyCode) {
    if (keyCode <= 0 || keyCode > 255) return 0;
    return readKey(keyCode);
}

int GetMousePoint(int* x, int* y) {
    if (x) *x = mouseX;
    if (y) *y = mouseY;
    return 0;
}

int GetMouseInputLog2(int* button, int* x, int* y, int* logType, int removeFlag) {
    settleMouse();
    if (logCount == 0) {
        logReadToItsEnd = 1;
        return -1;
    }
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
