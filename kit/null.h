// The headless backend's controls for tests and batch runs: scripted monitors, cursor and system
// metrics, scripted input, and the record of what was drawn. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/win32.h"

// ---- monitors (the start-up's monitor choice reads these) ----------------------------------------

struct NullMonitor {
    Win32Rect bounds;
    Win32Rect work;
    int primary;
};
// Replaces the monitors; the default is one 1920x1080 primary monitor with a 1920x1040 work area.
void nullSetMonitors(const std::vector<NullMonitor>& monitors);
void nullSetCursorPos(int x, int y);  // default (960, 540)
// The sizing-frame width and height and the caption height (default 4, 4, 23: a thin sizing frame
// and a caption bar of a usual desktop window).
void nullSetFrameMetrics(int frameX, int frameY, int caption);
// Back to the defaults above, no input queued, the frame count 0, an empty record, sounds not held.
void nullResetBackend();
// A freshly started program's kit, for the tests' reset: the kit ended if it was up, this backend
// chosen and reset as above, its clock at 0 and its tables empty, the VD_NULL_INPUT script to be read
// again at the next start, and the kit's own settings, handle tables and hooks as at the start.
// Main thread, with no worker thread running.
void nullResetKit();

// The headless window while the kit is up: its outer rectangle (the client area is the drawing
// surface times the size scale, with the frame and caption around it), the display it was made on,
// its title (UTF-8), whether it was raised and whether the mouse cursor is shown.
struct NullWindowState {
    int open;
    Win32Rect rect;
    int display;
    double scale;
    std::string title;
    int raised;
    int cursorShown;
};
NullWindowState nullWindowState();

// ---- input script ---------------------------------------------------------------------------------

enum NullInputKind : int {
    kNullKeyDown = 0,   // a = DirectInput key code
    kNullKeyUp,
    kNullMouseMove,     // a, b = x, y in drawing-surface pixels
    kNullMousePress,    // a, b = x, y; c = button bit (MOUSE_INPUT_LEFT, ...)
    kNullMouseRelease,
    kNullClose,         // the window is closed
};
struct NullInputEvent {
    int frame;  // applied by the first ProcessMessage once this many screens were flipped (counted
                // from the program's start, across its runs)
    int kind;
    int a, b, c;
};
void nullQueueInput(const NullInputEvent& event);
// The events of one frame arrive together, all between the game's reads of that frame: a press and
// its release queued for the same frame are a tap that the game never sees held.
// Reads a script file (host path), one event per line: "<frame> keydown <code>", "<frame> keyup
// <code>", "<frame> tap <code>" (down and up in that frame), "<frame> move <x> <y>", "<frame> press <x>
// <y> [button]", "<frame> release <x> <y> [button]", "<frame> click <x> <y> [button]" (press and
// release in that frame), "<frame> close"; '#' starts a comment. 0, or -1 (nothing queued) for a
// missing file or a bad line.
// The headless kit reads the file named by VD_NULL_INPUT when it first starts.
int nullLoadInputScript(const char* hostPath);
// Screens flipped since the program started (or since nullResetBackend).
int nullFrameCount();

// ---- what was drawn -----------------------------------------------------------------------------

// Counts by KitDrawKind (kit/backend.h order: graph, extend, rota, box, blend, text, clear, flip,
// copy to graph, copy to soft image) since the last reset. Always kept.
int nullDrawCount(int kind);

struct NullDrawRecord {
    int kind;
    int handle;               // graphic or font handle, -1 for boxes and clears
    int x1, y1, x2, y2;       // destination (text: position and width, height 0)
    int extra1, extra2;       // rotation: angle and scale in thousandths; blend: border, range
    int maskHandle;           // blend: the mask
    uint32_t color;           // boxes and texts
    std::string text;         // texts, CP932
    int srcX, srcY, srcW, srcH;  // pictures: the rectangle of the loaded picture that was drawn
};
// Keeps a record of every drawing call (off by default, at most 200000 entries).
void nullRecordDraws(int on);
const std::vector<NullDrawRecord>& nullDrawLog();
void nullClearDrawLog();  // also the counts

// ---- sound ----------------------------------------------------------------------------------------

// While on, a played sound counts as sounding (CheckSoundMem 1) until it is stopped or deleted, as a
// long piece of music would; off (the default), every play is over at once. Off also ends the held
// ones. What was played is in the kit's record (kit/sound.h).
void nullHoldSounds(int on);
