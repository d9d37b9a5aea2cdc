// Fuzz target: the readers of the "TD" container files (the initial-settings file with its second
// train block, the environment file) over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/win32.h"
#include "fuzz/fuzz_input.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/settings.h"
#include "state/train_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ready = 0;
    if (!ready) {
        resetKeySettings();
        createNamedLock("VU1980TrainDB");
        ready = 1;
    }
    gC.logLevel = 0;
    gC.runFlg = 3;
    clearTrainTable();
    std::memset(&gD, 0, sizeof gD);
    if (FILE* f = asFile(data, size)) {
        char message[512];
        if (readInitFile(f, message, sizeof message) == 0) {
            // Whatever the blocks held, the counts stay within their tables.
            if (gD.trainCount < 0 || gD.trainCount > kMaxTrainCount) __builtin_trap();
            restoreTdB();
            if (gD.trainCount < 0 || gD.trainCount > kMaxTrainCount) __builtin_trap();
        }
        dropInitTdB();
        std::fclose(f);
    }
    if (FILE* f = asFile(data, size)) {
        readEnvFile(f, "fuzz.bin");
        std::fclose(f);
    }
    return 0;
}
