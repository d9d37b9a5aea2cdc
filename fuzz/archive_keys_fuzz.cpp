// Fuzz target: the archive key settings file. Whatever it holds, both key strings stay printable and
// within their 63 characters, and a refused line gives -2.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/archive_keys.h"
#include "fuzz/fuzz_input.h"

namespace {

int usable(const char* key) {
    size_t n = key ? std::strlen(key) : 0;
    if (n == 0 || n > 63) return 0;
    for (size_t i = 0; i < n; ++i)
        if (key[i] <= ' ' || key[i] > '~') return 0;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterOwnFolder("archive_keys");
    if (writeNamedFile(kArchiveKeySettingsFile, data, size) != 0) return 0;
    int result = loadArchiveKeySettings(kArchiveKeySettingsFile);
    if (result != 0 && result != -2) __builtin_trap();
    if (!usable(assetArchiveKeyString()) || !usable(defaultArchiveKeyString())) __builtin_trap();
    return 0;
}
