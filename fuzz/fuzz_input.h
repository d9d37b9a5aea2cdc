// The fuzz input as an open file, for the readers that read files.
#pragma once

#include <cstddef>
#include <cstdio>

// A temporary file holding the bytes (a file of no bytes is still a file), rewound; nullptr on failure.
inline FILE* asFile(const void* data, size_t size) {
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}

// Moves the process once into a fresh folder of its own, so that the readers of named files in the
// current folder read the fuzz input and nothing else, and parallel runs do not meet.
void enterOwnFolder(const char* name);

// Writes the bytes to the named file of the current folder (replacing it). 0 or -1.
int writeNamedFile(const char* name, const void* data, size_t size);
