// The pause menu of a game: resume, save the game in a slot and quit, quit without saving, save the
// operation log (F12); the game stands still while it is open. And the ends of a game it leads to:
// the two ways of quitting with their farewell, and the closed window. Main thread.
#pragma once

#include <cstdint>

// The menu's own state between its frames (menuScreen, shared with the title menu, tells the screen:
// 0 closed, 1 main, 2 save list, 3 operation-log list).
struct PauseMenuState {
    int32_t keyMode;    // 0 mouse, 1 keyboard cursor
    int32_t cursor;     // main 1..3 (SAVE AND QUIT, DISCARD AND QUIT, RESUME), a list's button, -1 none
    int32_t pressed;    // the target of an unpaired mouse event, -1 none
    int32_t lastKey;    // the key code held, acted on when it changes; -1 none
    int32_t hover;      // the button under the mouse at the last hit test, -1 none
    int32_t quit;       // 0 stay; 1 quit without saving; 2 save in saveSlot and quit
    int32_t saveSlot;   // 1..10
    int32_t saveFailed; // 1 after a save that did not go through: its error line is shown
};
extern PauseMenuState pauseMenu;
// The menu closed and its pictures not loaded, as a program starts.
void resetPauseMenu();

// runPauseMenu's result when the menu was closed and the game goes on.
constexpr int kPauseResumed = 2;

// 1 when SAVE AND QUIT is offered: not in the data-generation tool, not during or after a replay.
int saveAndQuitOffered();

// Opening: the game's screen kept as the menu's background, the pictures, the main screen.
void openPauseMenu();
// A choice on the screen shown: main 1 SAVE AND QUIT (when offered), 2 DISCARD AND QUIT, 3 RESUME;
// save list 84 back, 85..94 save and quit in slot 01..10; operation-log list 100 back, 101..110 save
// the log in slot 01..10.
void pauseMenuActivate(int id);
// A key code of readKeyOperation (mode 1) that was just released.
void pauseMenuKey(int code);
// The key state of one frame: acts on the remembered code when it changes.
void pauseMenuKeys(int code);
// One frame's hit test (hitChoiceButton on the main screen, hitMenuButton 2 or 4 on the lists).
void pauseMenuMouse(int hit);
// One frame of the menu, not flipped.
void drawPauseMenu();

// The whole menu. kPauseResumed: closed, the game goes on (redrawRequest set). Otherwise gameMain's
// result, the kit ended: 1 after quitting (0 in the data-generation tool), -1 the window was closed.
// Blocks; handles the window's events.
int runPauseMenu();

// The ends of a game: the current screen fades to the farewell picture, the music stops, the kit
// ends and the temporary files go. Quitting without saving writes the environment file (not in the
// data-generation tool); saving writes the game in the slot first and, when that fails, does not quit:
// -2 (the menu stays open with the error line). Else 1 (0 in the data-generation tool).
int quitGameDiscarding();
int quitGameSaving(int slot);
// The window was closed during a game: the game saved in slot 11 (not in the data-generation tool;
// nothing during a replay), the environment file, the log line, the kit ended. -1.
int endGameWindowClosed();
