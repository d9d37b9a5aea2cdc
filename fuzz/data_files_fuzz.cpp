// Fuzz target: the readers of the "TD" container files (the initial-settings file with its second
// train block, the environment file). An input that starts with "T" is the file itself; any other
// input is a list of plain blocks that the harness enciphers with the program's keys, so that the
// mutations reach the parsing of the deciphered records instead of failing to decipher.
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
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// One enciphered block: the header {tag, length, 0, 0} and the cipher bytes.
std::string block(int32_t tag, const std::string& plain) {
    std::string inner = plain;
    int cipherLength = 0;
    uint8_t* cipher;
    if (tag == kTagGC) {
        cipher = encodeBlock((const uint8_t*)inner.data(), (int)inner.size(), keyText(kKeyGCAes), keyText(kKeyGCXor),
                             &cipherLength);
    } else {
        InitBlockKeys keys = initBlockKeys(tag);
        scrambleData(keys.secondXor, (uint8_t*)inner.data(), (int)inner.size());
        cipher = encodeBlock((const uint8_t*)inner.data(), (int)inner.size(), keys.aes, keys.firstXor, &cipherLength);
    }
    if (!cipher) return std::string();
    BlockHeader header = {tag, cipherLength, 0, 0};
    std::string out((const char*)&header, sizeof header);
    out.append((const char*)cipher, (size_t)cipherLength);
    std::free(cipher);
    return out;
}

// Blocks of {selector byte, 16-bit length, plain bytes}: the selector's low two bits choose tdA, tdB,
// gD or gC, its bit 2 pads the plain bytes with zeros to the record's whole size.
std::string enciphered(const uint8_t* data, size_t size) {
    static const int32_t kTags[] = {kTagTdA, kTagTdB, kTagInitGD, kTagGC};
    std::string file = "TD";
    size_t at = 0;
    while (at + 3 <= size) {
        int selector = data[at];
        size_t length = (size_t)data[at + 1] | (size_t)data[at + 2] << 8;
        at += 3;
        if (length > size - at) length = size - at;
        std::string plain((const char*)data + at, length);
        at += length;
        int32_t tag = kTags[selector & 3];
        if (selector & 4) {
            size_t whole = tag == kTagInitGD ? sizeof(GameData)
                           : tag == kTagGC   ? sizeof(GameConfig)
                                             : (plain.size() / sizeof(TrainRecord) + 1) * sizeof(TrainRecord);
            if (plain.size() < whole) plain.resize(whole, '\0');
        }
        file += block(tag, plain);
    }
    BlockHeader end = {kEndBlockTag, 0, 32767, 32767};
    file.append((const char*)&end, sizeof end);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string built;
    if (size > 0 && data[0] != 'T') {
        built = enciphered(data + 1, size - 1);
        data = (const uint8_t*)built.data();
        size = built.size();
    }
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
