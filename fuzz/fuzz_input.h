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
