// Fuzz target: the text settings file. Whatever it holds, each switch stays within its range.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "state/build_profile.h"
#include "state/config_text.h"
#include "state/run_context.h"
#include "state/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterOwnFolder("config_text");
    char name[64];
    std::snprintf(name, sizeof name, "%sd.cnf", baseProductCode);
    if (writeNamedFile(name, data, size) != 0) return 0;
    gC.logLevel = 0;
    // Both the editions' key set and the user-data builds' (which also take xScore).
    for (int user = 0; user <= 1; ++user) {
        userDataBuild = user;
        loadConfigText();
        if (gC.logLevel < 0 || gC.logLevel > 3) __builtin_trap();
        if (dbgspd < 0 || dbgspd > 1 || winflg < 0 || winflg > 1 || mouseB < 0 || mouseB > 1) __builtin_trap();
        if (xScore < 0 || xScore > 1) __builtin_trap();
    }
    return 0;
}
