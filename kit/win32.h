// The Windows-shaped services the game calls beside the kit: message boxes, the executable's name,
// named locks, environment variables and folders.
#pragma once

// Remembers the program's argv[0]; the apps' main calls it before anything else.
void setProgramPath(const char* argv0);
// The executable's file name as a Windows program would see it: "<base>.exe" for a Linux program
// named <base> (the name is what the user-data builds read their era year from).
const char* getModuleFileName();

// A message box with the error icon. With a window it shows a dialog; headless it writes the text to
// stderr and hands it to the message-box hook (the log). Blocks until dismissed.
void showErrorMessageBox(const char* text, const char* title);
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

// Sets an environment variable of the process. 0 success.
int setEnvironmentVariable(const char* name, const char* value);
// Creates a folder (a system path); an existing folder is success. 0 success, -1 failure.
int createFolder(const char* path);
