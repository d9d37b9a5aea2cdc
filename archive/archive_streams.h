// The asset-archive reader behind the kit's file layer: its settings, start-up and shutdown, the table
// of open archives with the lookup cache, the table of open files with their read streams, and the
// file search. Paths come in the kit's character code; a file is looked for in the archive of the
// shallowest folder of its full path that has one, and on disk when no archive holds it.
//
// Any thread may open, read and search (one critical section guards the tables); one handle is used
// by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/asset_files.h"

constexpr int kMaxOpenArchives = 4096;
constexpr int kMaxOpenArchivedFiles = 0x8000;
// Stream handles are the open-file table's index with these bits set.
constexpr uint32_t kArchivedFileHandleBits = 0xF0000000u;

// Registers the reader's stream-function table and settings with the kit (start-up, before the
// archive settings are made). Safe to call more than once.
void installArchiveReader();

// 0, or -1 when already set up / not set up. The kit calls them at its start-up and shutdown; an open
// sets the reader up by itself. The end releases every archive that nothing holds.
int initArchiveReader();
int endArchiveReader();

// Settings (start-up). An empty extension, or one of 64 characters or more, clears it ("DXA" is used).
int setArchiveExtension(const char* extension);
// nullptr: the default key string. Only the first 63 bytes count. Archives already open keep theirs.
int setArchiveKeyString(const char* keyString);

// The stream functions, in the order of the kit's table.
uint32_t openArchivedFile(const char* path, const char* mode, int async);
int closeArchivedFile(uint32_t handle);
int64_t tellArchivedFile(uint32_t handle);
int seekArchivedFile(uint32_t handle, int64_t offset, int origin);
int64_t readArchivedFile(void* buffer, size_t itemSize, size_t itemCount, uint32_t handle);
int checkArchivedFileEnd(uint32_t handle);
int pollArchivedFile(uint32_t handle);
int changeCurrentDir(const char* path);
int getCurrentDir(char* buffer);
int getCurrentDirSized(char* buffer, size_t size);
int findFirstArchivedFile(const char* pattern, FileInfo* info);
int findNextArchivedFile(int searchHandle, FileInfo* info);
int endArchivedFileSearch(int searchHandle);

// ---- lookup (also for tests) ---------------------------------------------------------------------

// The end offsets of the folder levels of a full path (the file name is never a level): the first
// character always belongs to the first level's name, and a leading "\\" of a network path too;
// separators are "\" (not as a CP932 trail byte) and "/". 0, or -1 when a level's name is empty.
int archiveFolderLevels(const std::string& fullPath, std::vector<size_t>* levelEnds);
// The archive that holds a path and the path inside it (in the archive's code page). The archive's
// slot, with one use counted for the caller, or -1.
int findArchiveForPath(const char* path, std::string* inner);
// Drops a use counted by findArchiveForPath.
void releaseArchiveUse(int slot);
// Closes every archive that nothing holds. The number closed.
int releaseUnusedArchives();
// 1 when the handle is a file inside an archive, 0 a disk file, -1 a bad handle.
int isArchivedStream(uint32_t handle);
// Counts of the tables (tests).
int openArchiveCount();
int openArchivedFileCount();
