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
// every line this way, from both threads). 0, or -1 when the file cannot be written.
int appendToFile(const char* systemPath, const char* bytes, size_t size);
// 0 success, -1 failure.
int removeFile(const char* systemPath);
int renameFile(const char* fromSystemPath, const char* toSystemPath);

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
