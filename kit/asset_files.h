// The kit's file layer for the game's asset files: open, text line, bytes, end test, close, search,
// and the archive settings. While archives are on, every open and search of this group looks in the
// folder's asset archive first and on disk second (the reader behind the stream-function table).
// The program's own data, settings, save and log files never come here; they use kit/files.h.
//
// Any thread may call these (the sound-loading thread loads through them); one handle is used by one
// thread at a time. Handles are ints, -1 is a failure, and every call ignores -1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

// What a file search reports for one match.
struct FileInfo {
    char Name[260];       // the name (no folder) in the kit's character code, cut on a character boundary
    int DirFlag;          // 1 for a folder ("." and ".." included)
    int64_t Size;         // bytes; 0 for folders
    DateData CreationTime;   // local time; zero for "." and ".."
    DateData LastWriteTime;
};

// ---- the kit's file calls ---------------------------------------------------------------------------

// Opens a file for reading (a system path, "Vd2023a\\Vd2023PngDataA.png"). async 1 lets reads run on
// the kit's file thread (FileRead_idle_chk tells when they are done). A handle, or -1.
int FileRead_open(const char* path, int async = 0);
int FileRead_close(int handle);
// The position in bytes, -1 for a bad handle.
int64_t FileRead_tell(int handle);
// origin: SEEK_SET, SEEK_CUR or SEEK_END; the position is clamped to the file. 0, -1 bad handle.
int FileRead_seek(int handle, int64_t offset, int origin);
// Reads up to bytes bytes; the number read (0 at the end), -1 for a bad handle.
int FileRead_read(void* buffer, int bytes, int handle);
// Reads one text line up to a line feed; the line feed and a carriage return before it are dropped.
// At most bufferSize - 1 bytes are stored, cut on a CP932 character boundary; the rest of a longer
// line comes with the next call. The bytes stored, or -1 at the end of the file (nothing stored).
int FileRead_gets(char* buffer, int bufferSize, int handle);
// 1 when the position is at the end of the file (nothing more to read), 0 otherwise, -1 bad handle.
int FileRead_eof(int handle);
// 1 when no read of the handle is pending, 0 while one is, -1 bad handle.
int FileRead_idle_chk(int handle);

// File search: the pattern's last component may hold "*" and "?". A search handle or -1 (no match).
int FileRead_findFirst(const char* pattern, FileInfo* info);
// 0 with the next match, -1 when there is none.
int FileRead_findNext(int searchHandle, FileInfo* info);
int FileRead_findClose(int searchHandle);

// ---- archive settings (start-up) ---------------------------------------------------------------------

// The extension of archive files (the program sets "bin"); empty or 64 characters or more: the reader's
// own default.
int SetDXArchiveExtension(const char* extension);
// The key string the archives were made with; nullptr: the reader's built-in default. Never logged.
int SetDXArchiveKeyString(const char* keyString);
// 1 (the default): the archive reader's streams; 0: plain disk files only. Files already open keep the
// streams they were opened with.
int SetUseDXArchiveFlag(int flag);

// ---- the stream-function table -----------------------------------------------------------------------

// Stream handles are unsigned and 0 means failure. The reader fills this table and registers it; the
// kit's own plain disk table stands in while no reader is registered or archives are off.
struct KitStreamFunctions {
    uint32_t (*open)(const char* path, const char* mode, int async);           // 0 on failure
    int (*close)(uint32_t handle);                                              // 0, -1 bad handle
    int64_t (*tell)(uint32_t handle);                                           // -1 bad handle
    int (*seek)(uint32_t handle, int64_t offset, int origin);                   // 1 cur, 2 end, else start
    int64_t (*read)(void* buffer, size_t itemSize, size_t itemCount, uint32_t handle);  // whole items
    int (*eof)(uint32_t handle);       // -1 once a read was tried at the end, 0 otherwise, -1 bad handle
    int (*idle)(uint32_t handle);      // 1 no read pending, 0 pending, -1 bad handle
    int (*changeDir)(const char* path);
    int (*getDir)(char* buffer);       // buffer of at least 1536 bytes
    int (*getDirSized)(char* buffer, size_t size);
    int (*findFirst)(const char* pattern, FileInfo* info);  // search handle, -1
    int (*findNext)(int searchHandle, FileInfo* info);      // 0, -1 when no more
    int (*findClose)(int searchHandle);                     // 0
};

// What an archive reader gives the kit. The kit calls init at DxLib_Init and end at DxLib_End, and
// hands the archive settings on (also those made before the reader registered).
struct KitArchiveReader {
    const KitStreamFunctions* streams;
    int (*init)();
    int (*end)();
    int (*setExtension)(const char* extension);
    int (*setKeyString)(const char* keyString);  // nullptr: the reader's default
};
// Called once by the shell's start-up (or a test) before files are opened; nullptr unregisters.
void registerArchiveReader(const KitArchiveReader* reader);

// The kit's plain disk table: what the kit uses while no reader is registered or archives are off.
const KitStreamFunctions* plainDiskStreams();

// Called by DxLib_Init and DxLib_End: the reader's start-up; at the end every file handle and search
// still open is closed and the reader shut down.
void startAssetFiles();
void endAssetFiles();
