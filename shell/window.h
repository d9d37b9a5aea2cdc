// The window of a run: the monitor under the cursor, the size scale, the kit settings, the kit's start
// and the window's place on that monitor; then the splash and the start-up pictures.
#pragma once

#include <cstdint>

#include "kit/win32.h"

// The monitor choice of the latest start-up.
extern Win32Point cursorPos;        // the mouse at start-up
extern int32_t monitorCounter;      // monitors enumerated so far
extern int32_t chosenMonitor;       // enumeration index of the monitor under the cursor, -1 none
extern Win32Rect monitorWorkArea;   // that monitor's work area
// No monitor enumerated or chosen yet.
void resetWindowState();

// The enumeration callback: the latest monitor whose rectangle holds cursorPos (edges included) is
// chosen. Always returns 1 (go on).
int monitorEnumProc(int monitor, void* dc, const Win32Rect* rect, intptr_t data);

// The work area the window is fitted to: the primary one when winflg is 1, else the one under the
// cursor (winflg becomes 1 when there is none). Tells the kit which display to use.
Win32Rect chooseWorkArea();

// The 1920x1050 frame fitted into a work area: the size scale (the smaller of width / 1920 and
// height / 1050) and the vertical correction (a third of the height left over, toward zero).
struct WindowFit {
    double scale;
    int32_t yCorrection;
};
WindowFit fitToWorkArea(const Win32Rect& work);

// Where the window's outer corner goes on the chosen monitor: centred across the work area, and the
// correction below its top less the sizing frame.
Win32Point placeWindow(const Win32Rect& work, const WindowFit& fit, const Win32Rect& windowRect, int frameY);

// The whole window stretch of the start-up: monitor, scale, kit settings, DxLib_Init, placement,
// drawing settings, splash, start-up pictures and fonts. 0, or -1 after the fatal message (the kit is
// ended by then; the run returns -1). Main thread; blocks while a message box is shown.
int openGameWindow();

// A linear level 0..10000 as the kit's movie volume: -10000 for 0, else -10000 + 5000 log10(level)
// (single precision, toward zero).
int convertMovieVolume(int level);
