// Input decoding: the kit's key state and mouse click log turned into operation codes, and the hit
// tests of the game screen, the menus' button table, the pause menu's choice row and the result
// screen's side buttons. These only read input and screen geometry; what an operation does is up to
// the caller. Main thread; the hover flags are read by the drawing of the same thread.
#pragma once

#include <cstdint>

// Operation codes of the game beside the locations 0..29 (a station track 12..19 from an instruction
// button means "move the selected train there").
enum OpCode : int {
    kOpNone = -1,
    kOpSpeedUp = 201,        // H
    kOpSpeedDown = 202,      // L
    kOpMusicUp = 203,        // Up
    kOpMusicDown = 204,      // Down
    kOpHold = 205,           // Y: departure hold or release
    kOpCancel = 206,         // N: cancel the instruction
    kOpEffectUp = 207,       // Right
    kOpEffectDown = 208,     // Left
    kOpMute = 209,           // M
    kOpBackSpace = 210,
    kOpTab = 211,
    kOpEnter = 212,
    kOpSpace = 213,
    kOpModeChange = 221,     // F1
    kOpSaveOpLog = 232,      // F12
    kOpMenu = 255,           // Esc
};
// A button under the mouse without a click comes back as its value plus this.
constexpr int kHoverOffset = 1000;

// Rebuilt by every readMouseOperation: 1 for the location under the mouse (a departure board counts as
// its platform), and for the instruction button under the mouse (entries 0..9 used).
extern int32_t locationHover[30];
extern int32_t instrHover[15];

// The fixed buttons of the game screen (mute, volumes, speed, menu, hold, cancel); a negative x
// disables one.
struct FixedButton {
    int16_t x, y, w, h, code;
};
extern const FixedButton fixedButton[10];

// One record of the menus' button table: where the menu draws its mark, and the hit rectangle relative
// to the group's origin (x -1: no hit test).
struct MenuButton {
    int16_t markX, markY, markW, markH;
    int16_t x, y, w, h;
    int16_t id;
};
constexpr int kMenuButtons = 114;
// Record i of the table in the running build (record 67 is empty in the user-data builds); an empty
// record for i outside 0..113.
const MenuButton& menuButton(int i);

// Set by the title menu every frame: 2 while the delay-recovery option is ticked (records 5 and 6 of
// group 0 can then be neither hovered nor clicked), else 0.
extern int32_t menuRestriction;
// Nothing hovered, no restriction, no mouse position seen yet.
void resetInputState();

// The operation of the keys held down now (first rule that applies: Esc, the command keys, minus,
// 0, the highest digit, then in mode 1 the location keys of the station, in the other modes E, Z,
// A, Q), or -1. mode: 1 the game and the pause menu, 0 the title menu, 2 the result screen.
int readKeyOperation(int mode);
// A station's location key that names no key is passed over by readKeyOperation without a word; the
// game set-up calls this once the station's tables are in place, and it writes one debug line naming
// the first such key, if there is one.
void logOutOfRangeTrackKeys();
// The operation of a click on the game screen (boards, station tracks and lines, fixed buttons,
// instruction buttons, in that order), or -1. Sets the hover flags; empties the click log.
int readMouseOperation();
// group 0, 2, 3 or 4 of the button table: the record clicked, else the hovered one + 1000, else -1
// (also for another group). Empties the click log.
int hitMenuButton(int group);
// The pause menu's three choices: 1, 2 or 3 clicked, 1001..1003 hovered, else -1. Empties the log.
int hitChoiceButton();
// The result screen's side buttons: 253 (save the log, not during a replay), 254 or 255 clicked; else
// 1253..1255 hovered; else 1250 when the mouse moved since the last call; else -1. Empties the log.
int hitSideButton();
