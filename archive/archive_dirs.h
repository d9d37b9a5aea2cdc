// Lookup inside one archive: directory walks, entries by path, and the candidates of a search. Pure
// functions of the archive's tables; paths are in the archive's code page, separators "\" and "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_format.h"

// The root directory's record.
constexpr uint64_t kArchiveRootDir = 0;

// Looks a name up among a directory's entries of one kind (directories or files). 0 and the entry's
// offset, or -1.
int findArchiveDirEntry(const Archive& archive, uint64_t dirOffset, const uint8_t* name, size_t bytes,
                        int wantDirectory, uint64_t* entryOffset);
// Walks a directory path from fromDir: "." stays, "\" or "/" alone goes to the root, ".." to the
// parent (fails at the root); a longer path is walked component by component, an empty component
// before a separator going to the root and a trailing separator ending the walk. 0 and the directory
// reached, or -1 when a component is missing.
int setArchiveDir(const Archive& archive, uint64_t fromDir, const uint8_t* path, size_t bytes, uint64_t* dirOut);
// The file a path names, from the root. 0 with its entry and the directory that holds it, or -1 when
// a directory on the way is missing or the path names a directory.
int findArchiveEntry(const Archive& archive, const uint8_t* path, size_t bytes, uint64_t* entryOffset,
                     uint64_t* dirOffset);
// Splits a search pattern at its last "\", "/" or ":": *dirBytes is the length of the directory part
// (0 when there is no separator), *nameStart where the name pattern begins.
void splitArchivePath(uint32_t codePage, const uint8_t* path, size_t bytes, size_t* dirBytes, size_t* nameStart);
// An ASCII text in the archive's code page ("." and ".." of a search).
std::string archiveAsciiText(uint32_t codePage, const char* ascii);
