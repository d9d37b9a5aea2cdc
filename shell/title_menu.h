// The title menu: the options of the next game (start time, run mode, extra trains, closed platforms,
// speed, volumes, mute and the lenient and score switches), the save list to resume a game, the
// operation-log list to watch a replay, the credits, and the ways out of the program. Its marks are
// what the game set-up turns into the game's options. Main thread.
#pragma once

#include <cstdint>

#include "shell/input.h"  // kMenuButtons, menuRestriction

// One flag per record of the menus' button table: 1 ticked or chosen. The menu keeps exactly one of
// 0..6 (start time), 10..13 (extra trains), 26..34 (speed), 36..44 (music) and 46..54 (effects) set.
extern int32_t menuChecked[kMenuButtons];
// The sub-screen shown: 0 main, 2 save list, 3 credits, 4 operation-log list. The pause menu uses it
// for its own screens (0 closed, 1 main, 2 save list, 3 operation-log list).
extern int32_t menuScreen;

// What one run of the menu is doing, between its frames.
struct TitleMenuState {
    int32_t focus;           // the button Enter acts on, -1 none
    int32_t keyMode;         // 0 mouse, 1 keyboard focus shown, 2 Enter pressed this frame
    int32_t pendingPress;    // the button of the last unpaired mouse event, -1 none
    int32_t hover;           // the button under the mouse at the last hit test, -1 none
    int32_t lastKey;         // the key code held, acted on when it changes; -1 none
    int32_t frame;
    int32_t scrollX;         // the background, 1 pixel left every 5th frame, down to -1920
    int32_t musicCountdown;  // frames until the title music starts; 0 once it has started
    int32_t firstFrame;      // 1 until the first frame has started the sound loading
    int32_t leave;           // START or a chosen slot or log: on to the game set-up after this frame
    int32_t quit;            // QUIT or Esc: the farewell after this frame
    int32_t saveSlot;        // the chosen save slot 1..11, -1 none
    int32_t opLogSlot;       // the chosen operation log 1..10, -1 none
};
extern TitleMenuState titleMenu;
// No mark set, the main screen, the menu's state as a program starts.
void resetTitleMenu();

// The menu as it opens: the marks 0..69 set from gC (start time at the start of the day, or at start
// time 1 in the delay-recovery modes), the run state of a fresh menu (focus on START, keyboard mode).
void openTitleMenu();

// A click on button id of the sub-screen shown (the toggle and group rules, the levels that act at
// once, the sub-screens, START, a chosen slot, QUIT). Buttons that do nothing there are ignored.
void titleMenuClick(int id);
// A key code of readKeyOperation (mode 0) that was just released.
void titleMenuKey(int code);
// The key state of one frame: the code read now; acts on the remembered one when it changes.
void titleMenuKeys(int code);
// The result of hitMenuButton for one frame: the hover, and a click when press and release fall on the
// same button (or the press alone with mouseB set).
void titleMenuMouse(int hit);
// Before a frame is drawn (drawTitleMenu calls it): a hover over another button than the focus returns
// to mouse mode; in mouse mode the focus is the big button (or, on a list, the back button or a slot
// that holds a file) under the mouse, else none; a hovered option clears the focus and sets mouse mode.
// A list's slot without a file counts as no button.
void titleMenuHover();
// bgmVolume x 255 / 9 (0 while muted) onto the title music, at once.
void setTitleMusicVolume();

// Draws one frame of the menu (main screen and the sub-screen shown) without flipping.
void drawTitleMenu();

// The whole menu, from its opening to its end. 1: on to the game set-up (titleMenu.saveSlot and
// opLogSlot tell what was chosen, menuChecked the options). 0: QUIT or Esc, the farewell shown, the
// kit ended (gameMain returns 0). -1: the window was closed, or headless nothing more can arrive (the
// kit ended; gameMain returns -1). Blocks; handles the window's events.
int runTitleMenu();

// The data-generation tool's fixed preset instead of the menu: start of the day, "自動１", the fewest
// extra trains, muted; the sound loading started and waited for. Then on to the game set-up.
void applyDataGenPreset();
