// The kit services the asset-archive reader is built on: raw file access (with the kit's file thread
// for asynchronous reads), raw file search, memory, a critical section, character-code conversion,
// full paths, file times and the kit's own log.
//
// Any thread may call these; one raw handle is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/asset_files.h"

// The kit's character code: every text the game hands the kit is code page 932.
constexpr int kKitCharCode = 932;
// The longest full path the kit converts (bytes, without the terminating NUL).
constexpr size_t kMaxFullPath = 1536;

// ---- raw files ---------------------------------------------------------------------------------------

// Opens an existing file for reading (a system path, read with the case-insensitive fallback). Handles
// on the same file share one descriptor and keep their own positions, so thousands of handles cost
// one descriptor per file. async 1: reads run on the kit's file thread. A handle, or -1.
int rawFileOpen(const char* path, int async);
int rawFileClose(int handle);
int64_t rawFileTell(int handle);
// Sets the position (bytes from the start, clamped to 0 .. size). 0, -1 bad handle.
int rawFileSeek(int handle, int64_t position);
int64_t rawFileSize(int handle);
// Reads at the position, at most up to the end of the file, and advances the position. Synchronous
// handle: the bytes read (-1 on an error). Asynchronous handle: starts the read on the kit's file
// thread and returns the bytes it will read; rawFileIdle tells when it has finished and
// rawFileLastRead how many bytes it delivered. A read waits for the previous one to finish.
int64_t rawFileRead(void* buffer, int64_t bytes, int handle);
// 1 when the position is at the end, 0 otherwise, -1 bad handle.
int rawFileEof(int handle);
// 1 when no read is pending, 0 while one is, -1 bad handle.
int rawFileIdle(int handle);
// The bytes the last finished read delivered (-1 when it failed).
int64_t rawFileLastRead(int handle);
// How many opens were tried since the start (a statistic for tests of the lookup cache).
uint64_t rawFileOpenCount();

// Raw search on disk: the names of findFiles (kit/files.h: the Windows wildcards, ASCII case ignored,
// a stable order), after "." and ".." when the pattern takes them.
// A handle or -1 (no match).
int rawFindFirst(const char* pattern, FileInfo* info);
int rawFindNext(int handle, FileInfo* info);  // 0, -1 when no more
int rawFindClose(int handle);

// ---- memory, lock ------------------------------------------------------------------------------------

// nullptr when the memory cannot be had; 0 bytes gives a valid one-byte block.
void* kitAllocMemory(size_t bytes);
void kitFreeMemory(void* block);

// A recursive critical section. A handle or -1.
int createCriticalSection();
int enterCriticalSection(int handle);
int leaveCriticalSection(int handle);
int deleteCriticalSection(int handle);

// ---- texts, paths, times -----------------------------------------------------------------------------

// Converts text between character codes (Windows code pages 932, 936, 949, 950, 1200, 1201, 1252, 65001
// and the kit's codes 32764 ISO 8859-15, 32766 UTF-32LE, 32767 UTF-32BE). 0, or -1 when a character
// does not convert (out holds what did) or a code is unknown.
int convertCharCode(const char* text, size_t bytes, int fromCode, int toCode, std::string* out);
// Bytes per code unit: 2 for 1200 and 1201, 4 for 32766 and 32767, else 1.
int charCodeUnitSize(int code);

// The full path of a system path against the process's current folder: separators become "/", "."
// and ".." are resolved. 0, or -1 when it would be longer than kMaxFullPath bytes.
int getFullPath(const char* path, std::string* out);

// A FILETIME (100 ns units since 1601-01-01, UTC) as the local date and time.
void fileTimeToDate(uint64_t fileTime, DateData* out);
// A Unix time as a FILETIME.
uint64_t unixTimeToFileTime(int64_t seconds, int64_t nanoseconds);

// ---- the kit's own log -------------------------------------------------------------------------------

// One line of the kit's own log (CP932): on stderr while SetOutApplicationLogValidFlag is on, and to
// the hook (tests) whenever one is set.
void kitLog(const char* text);
void setKitLogEnabled(int enabled);
void setKitLogHook(void (*hook)(const char* text));
