// Fuzz target: the reader of save-type files with the restoring of their second train block, and the
// title parts the save list makes of a description, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/win32.h"
#include "fuzz/fuzz_input.h"
#include "state/cipher.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/record_checks.h"
#include "state/save_files.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

std::string initBlock(int32_t tag, const void* plain, int length) {
    InitBlockKeys keys = initBlockKeys(tag);
    std::string inner(static_cast<const char*>(plain), (size_t)length);
    scrambleData(keys.secondXor, reinterpret_cast<uint8_t*>(inner.data()), length);
    int cipherLength = 0;
    uint8_t* cipher =
        encodeBlock(reinterpret_cast<const uint8_t*>(inner.data()), length, keys.aes, keys.firstXor, &cipherLength);
    BlockHeader header = {tag, cipherLength, 0, 0};
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    if (cipher) out.append(reinterpret_cast<const char*>(cipher), (size_t)cipherLength);
    std::free(cipher);
    return out;
}

// An initial-settings file with an empty second train block has been read: the second block of a
// save can be restored.
void readEmptyInitFile() {
    static GameData world;
    std::memset(&world, 0, sizeof world);
    const std::string bytes =
        "TD" + initBlock(kTagTdA, nullptr, 0) + initBlock(kTagTdB, nullptr, 0) + initBlock(kTagInitGD, &world, 0);
    if (FILE* f = asFile(bytes.data(), bytes.size())) {
        char message[512];
        readInitFile(f, message, sizeof message);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int ready = 0;
    if (!ready) {
        resetKeySettings();
        createNamedLock("VU1980TrainDB");
        readEmptyInitFile();
        ready = 1;
    }
    gC.logLevel = 0;
    gC.runFlg = 3;
    clearTrainTable();
    std::memset(&gD, 0, sizeof gD);
    SaveFileChoice slot;
    chooseSaveFile("01", &slot);
    if (FILE* f = asFile(data, size)) {
        int result = readSaveFile(f, slot);
        std::fclose(f);
        if (result == 0) restoreTsB();
        dropHeldTsB();
        // Whatever the file held, the caller can go on: counts within their tables, states valid.
        const char* field = "";
        int value = 0;
        if (checkGameDataCounts(gD, &field, &value) != 0) __builtin_trap();
        for (const TrainRecord& t : trainTable)
            if (!trainStateInRange(t.state)) __builtin_trap();
    }
    char description[128] = {};
    if (size) std::memcpy(description, data, size < sizeof description ? size : sizeof description);
    char title[128];
    makeSlotTitle(description, size ? data[0] % 8 : 0, title);
    if (strnlen(title, 64) > 63 || strnlen(title + 64, 64) > 63) __builtin_trap();
    return 0;
}
