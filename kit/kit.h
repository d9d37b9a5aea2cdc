// The game-kit services the game calls: set-up, frame, time (drawing, text, sound, input and files are
// added beside these as the screens need them).
//
// Every call is made from the main thread unless it says otherwise. Handles are ints, -1 is a failure,
// and every call that takes a handle ignores -1. Texts are code page 932.
#pragma once

#include <cstdint>

// ---- set-up (called by the start-up of a run, before DxLib_Init) ---------------------------------

int ChangeWindowMode(int windowed);                 // 1: window, 0: full screen
int SetMainWindowText(const char* title);           // the window's title; may be called at any time
int SetGraphMode(int width, int height, int bits, int refreshRate);
int SetWindowSizeChangeEnableFlag(int enable, int fitScreen);
int SetWindowSizeExtendRate(double scaleX, double scaleY);  // scaleY < 0: the same as scaleX
int SetAlwaysRunFlag(int flag);
int SetOutApplicationLogValidFlag(int flag);        // the kit's own log, here on stderr at debug level
int SetMultiThreadFlag(int flag);
int SetWaitVSyncFlag(int flag);
int SetUseDisplayIndex(int index);

// Starts the kit: opens the window (or the headless surface). 0 success, -1 failure (fatal for a run).
int DxLib_Init();
// Ends the kit and every handle made since DxLib_Init. Safe to call when the kit is not up.
int DxLib_End();
// 1 while the kit is up.
int DxLib_IsInit();

// ---- frame ----------------------------------------------------------------------------------------

// Handles the window's events; 0 normally, -1 once the window was closed (and every call after that).
int ProcessMessage();
int ClearDrawScreen();
int ScreenFlip();

// ---- time -----------------------------------------------------------------------------------------

// Milliseconds since an arbitrary start. Headless this is a virtual clock that only waits advance,
// so a headless run is as fast as the processor allows and repeatable.
int GetNowCount();
// Waits ms milliseconds while processing messages; returns early (-1) when the window must close.
int WaitTimer(int ms);

struct DateData {
    int Year, Mon, Day, Hour, Min, Sec;
};
// The local date and time of the wall clock (thread-safe; the log calls it from both threads).
int GetDateTime(DateData* out);
