// Fuzz target: the key settings file keys.cnf. Whatever it holds, every role keeps a usable key text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "state/keys.h"
#include "state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterOwnFolder("key_settings");
    gC.logLevel = 0;
    if (writeNamedFile("keys.cnf", data, size) != 0) return 0;
    loadKeySettings();
    for (int r = 0; r < kKeyRoleCount; ++r) {
        const char* text = keyText((KeyRole)r);
        if (!text || std::strlen(text) == 0 || std::strlen(text) > 64) __builtin_trap();
    }
    return 0;
}
