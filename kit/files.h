// The path boundary: the program names its files as a Windows program would ("SaveData\\x.bin");
// here they are mapped to this system's paths. Every open, search, create, rename and delete of the
// program's own files goes through these calls.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Maps a system path to a host path: '\\' becomes '/', relative to the current folder. For reads the
// caller may ask for the case-insensitive match of an existing file (resolveExisting).
std::string mapPath(const char* systemPath);
// The host path of an existing file or folder whose name matches systemPath ignoring ASCII case,
// folder by folder; the exact spelling is tried first. Empty when there is none.
std::string resolveExisting(const char* systemPath);
// How many times a folder's entries were read to find a name in any case (a folder unchanged since it
// was searched for that name is not read again), for tests.
long folderSearchScans();

// fopen through the boundary. Reading modes ("r...") fall back to a case-insensitive match;
// writing modes create the file under the spelling given.
FILE* openFile(const char* systemPath, const char* mode);
// Appends the bytes to the file, created when missing, with one open, write and close: the bytes are
// in the file when it returns, and a file of the current folder costs no heap memory (the log writes
// every line this way, from both threads). 0; the open's error number (an errno value, above 0) when
// the file cannot be opened, nothing written; -1 when it was opened but not all the bytes went in.
int appendToFile(const char* systemPath, const char* bytes, size_t size);
// 0 success, -1 failure.
int removeFile(const char* systemPath);
int renameFile(const char* fromSystemPath, const char* toSystemPath);

// [SECTION] durable writes

// A data file written so that a crash or a power cut leaves either the old file or the whole new one:
// the bytes go to a temporary name beside the target (the target's name and ".tmp"); finishing flushes
// them, forces them to the disk, renames the temporary file over the target and forces the folder's
// new entry to the disk. Every data file the program writes (saves, snapshots, operation logs, the
// environment file, the thumbnails beside saves and logs) goes this one way. Fixed room, no heap
// memory: the data tool writes its snapshots from inside the game loop. Main thread.
struct DurableFile {
    FILE* file;
    int failed;  // a step failed: later writes are skipped and finishing fails
    int placed;  // the rename went through: the new file stands under the target's name
    char target[256];
    char temp[264];
};
// Creates the temporary file, after removing the one that an earlier write of the same target left
// behind (a process killed while writing). 0, or -1 when it cannot be created (or the name is too long).
int beginDurableFile(DurableFile* d, const char* systemPath);
// Writes bytes; a failed write is remembered. 0 or -1.
int writeDurableFile(DurableFile* d, const void* data, size_t size);
// Flushes, syncs, closes, renames over the target, syncs the folder. 0 when the new file is in place
// and on the disk. -1 when a write, the flush, the sync, the close or the rename failed: the temporary
// file is removed and the target stays as it was (placed 0). -1 too when only the folder's sync failed:
// the new file then already stands under the target's name (placed 1), but is not known to be on the
// disk. A folder whose file system does not sync folders (its sync answers EINVAL or ENOTSUP, as some
// network and FUSE file systems do) counts as synced: the file's own sync already put its bytes there.
int finishDurableFile(DurableFile* d);
// Gives up: closes and removes the temporary file; the target stays as it was.
void abandonDurableFile(DurableFile* d);
// A whole file of size bytes written durably in one call. 0 or -1, as finishDurableFile.
int writeWholeFileDurably(const char* systemPath, const void* data, size_t size);
// Renames a file over another and forces the folder's new entry to the disk, through the steps
// below. 0, or -1 when the rename failed (nothing changed) or the folder's sync failed.
int renameFileDurably(const char* fromSystemPath, const char* toSystemPath);
// Removes a file (any case, as a read finds it) and forces the folder's changed entry to the disk.
// 0 when no file of that name is left: removed, or there was none; -1 when it stays (a folder of
// that name is never removed) or the folder's sync failed.
int removeFileDurably(const char* systemPath);
// Removes the temporary file that a durable write of systemPath left behind, if there is one; the
// target itself stays. For a writer that does not write the target this time.
void removeDurableLeftover(const char* systemPath);

// The steps of a durable write, for tests that watch their order or make one fail. Each returns 0
// (write: the bytes written) or -1. rename, remove and syncFolder take system paths (remove is the
// removal of removeFileDurably, after its checks; it finds the file as a read does); syncFolder opens the
// folder that holds the named file and syncs it through syncFolderHandle (0, or -1 with errno telling
// why), which decides whether the folder's file system syncs folders at all.
struct DurableFileSteps {
    size_t (*write)(const void* data, size_t size, FILE* f);
    int (*flush)(FILE* f);
    int (*sync)(FILE* f);
    int (*rename)(const char* fromSystemPath, const char* toSystemPath);
    int (*remove)(const char* systemPath);
    int (*syncFolder)(const char* systemPath);
    int (*syncFolderHandle)(int folderDescriptor);
};
// The steps the kit takes on its own.
const DurableFileSteps& realDurableFileSteps();
// Replaces the steps (null: the real ones again). Tests only, on the main thread.
void setDurableFileSteps(const DurableFileSteps* steps);

struct DateData;  // kit/kit.h
// The local date and time of a file's last write (a system path, found as a read finds it): the
// save and operation-log lists show it. 0, or -1 when there is no such file.
int getFileWriteTime(const char* systemPath, DateData* out);

// A file or folder found by findFiles: its name as it stands in the folder (no folder part).
struct FoundFile {
    std::string name;
    int isFolder;
};
// The entries of the pattern's folder ("Temp\\tmp*.tmp": the folder Temp, any case) whose names match
// its last part under matchWildcard; "." and ".." are never listed. Sorted by name ignoring ASCII case
// (then byte order), so the result does not depend on the order the folder lists them in. Empty when
// the folder is missing. Any thread; reads the folder at once (blocks on the disk, briefly).
std::vector<FoundFile> findFiles(const char* systemPattern);
// 1 when name matches the Windows wildcard pattern, ignoring ASCII case: '*' matches any run of
// characters; '?' matches one character, except that where the name has a '.' or has ended it matches
// nothing ("sv??.bin" takes sv01.bin, sv1.bin and sv.bin); a '.' followed by a wildcard also matches
// the end of the name ("*.*" takes README). A CP932 character counts as one.
int matchWildcard(const char* pattern, const char* name);
