// The path boundary: the program names its files as a Windows program would ("SaveData\\x.bin");
// here they are mapped to this system's paths. Every open, search, create, rename and delete of the
// program's own files goes through these calls.
#pragma once

#include <cstdio>
#include <string>

// Maps a system path to a host path: '\\' becomes '/', relative to the current folder. For reads the
// caller may ask for the case-insensitive match of an existing file (resolveExisting).
std::string mapPath(const char* systemPath);
// The host path of an existing file or folder whose name matches systemPath ignoring ASCII case,
// folder by folder; the exact spelling is tried first. Empty when there is none.
std::string resolveExisting(const char* systemPath);

// fopen through the boundary. Reading modes ("r...") fall back to a case-insensitive match;
// writing modes create the file under the spelling given.
FILE* openFile(const char* systemPath, const char* mode);
// 0 success, -1 failure.
int removeFile(const char* systemPath);
int renameFile(const char* fromSystemPath, const char* toSystemPath);
