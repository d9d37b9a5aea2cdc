// The Windows-shaped services the game calls beside the kit: message boxes, the executable's name,
// named locks, worker threads, environment variables, folders, monitors and the window's rectangle.
#pragma once

#include <cstdint>

// Remembers the program's argv[0]; the apps' main calls it before anything else.
void setProgramPath(const char* argv0);
// The executable's file name as a Windows program would see it: "<base>.exe" for a Linux program
// named <base> (the name is what the user-data builds read their era year from).
const char* getModuleFileName();

// A message box with the error icon and an OK button. On a display it shows the kit's own box (the
// text in the kit's Japanese font, wrapped to the box, under the title) in a window of its own and
// blocks until Enter, Escape, a click on OK or the closing of that window dismisses it; headless (or
// when no box can be shown) it writes the text to stderr and hands it to the message-box hook (the
// log) and returns at once. Main thread; the game's window may be open or not.
void showErrorMessageBox(const char* text, const char* title);
// The same box without an icon.
void showMessageBox(const char* text, const char* title);
// Where a headless message box also goes; the log installs itself here.
void setMessageBoxHook(void (*hook)(const char* text));

// Named locks: a process-wide registry of name -> recursive mutex. Any thread may call these.
// createNamedLock makes the lock (an existing one is no error) and returns a handle, -1 on failure;
// openNamedLock finds it by name (-1 when it was never created).
int createNamedLock(const char* name);
int openNamedLock(const char* name);
// Waits without time-out; 0 when owned, -1 for a bad handle.
int waitNamedLock(int handle);
int releaseNamedLock(int handle);
// Drops a handle returned by openNamedLock (the lock itself lives on).
int closeNamedLock(int handle);

// Worker threads, polled for their exit code as on Windows (the sound-loading worker). Any thread.
constexpr int STILL_ACTIVE = 259;
// Runs body on a thread of its own. A handle (>= 0), or -1 when no thread can be made.
int createWorkerThread(int (*body)());
// The body's result once it has returned, STILL_ACTIVE while it runs. 0, or -1 for a bad handle.
int getExitCodeThread(int thread, int* exitCode);
// Waits for the body to return (at once when it has) and frees the handle. 0, or -1 for a bad handle.
int closeThreadHandle(int thread);
// Blocks the calling thread for ms milliseconds of real time; 0 gives the rest of its time slice to
// another thread. Any thread. It handles no window events and leaves the headless clock alone, so it
// is the wait for another thread's work, which takes real time also headless.
void sleepThread(int ms);

// Reads one line from standard input into buffer (at most size - 1 bytes, the line feed dropped) when
// standard input is a terminal and the kit has its window backend, so a tool run from a console
// pauses there; headless, from a script, a pipe or the build it returns at once with an empty buffer. 1 when a line was read. Main thread; may block.
int readConsoleLine(char* buffer, int size);

// Sets an environment variable of the process. 0 success.
int setEnvironmentVariable(const char* name, const char* value);
// Creates a folder (a system path); an existing folder is success. 0 success, -1 failure.
int createFolder(const char* path);

// ---- monitors and the window (main thread; the start-up of a run calls them, before and after
// DxLib_Init; none blocks) -------------------------------------------------------------------------
//
// Desktop coordinates. A rectangle's right and bottom are one past its last pixel.
// With the SDL backend the monitors are SDL's displays (display 0 is the primary one) and their usable
// bounds are the work areas; the headless backend has the monitors a test scripted (kit/null.h).

struct Win32Rect {
    int32_t left, top, right, bottom;
};
struct Win32Point {
    int32_t x, y;
};

constexpr uint32_t MONITORINFOF_PRIMARY = 1;
struct MonitorInfoEx {
    Win32Rect rcMonitor;
    Win32Rect rcWork;
    uint32_t dwFlags;    // MONITORINFOF_PRIMARY
    char szDevice[32];   // "\\.\DISPLAY1", ...
};

// Called once per monitor, in enumeration order, with its handle and rectangle; the device context is
// always null here. Return nonzero to go on.
typedef int (*MonitorEnumProc)(int monitor, void* dc, const Win32Rect* rect, intptr_t data);
// Enumerates every monitor. 1 when the enumeration ran to its end or the callback stopped it, 0 when
// there are no monitors.
int enumDisplayMonitors(MonitorEnumProc proc, intptr_t data);
// 1 when filled, 0 for a handle that is not a monitor.
int getMonitorInfo(int monitor, MonitorInfoEx* info);
// The work area of the primary monitor (the desktop work area). 1 when filled.
int getDesktopWorkArea(Win32Rect* rect);
// The mouse cursor on the desktop. 1 when filled.
int getCursorPos(Win32Point* point);

constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYSIZEFRAME = 33;
// A system metric; 0 for one this system does not know. With the SDL backend the frame and caption
// sizes are the window manager's borders once the window is open, else 0.
int getSystemMetrics(int index);

// The outer rectangle of a window (GetMainWindowHandle). 1 when filled.
int getWindowRect(int window, Win32Rect* rect);
// Moves the window's outer top-left corner to (x, y), keeping its size, and puts it at the top of the
// z-order. 1 when done.
int setWindowPos(int window, int x, int y);
