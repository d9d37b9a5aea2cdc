// The initial-settings file writer: each block XOR'ed with its second key, enciphered, XOR'ed with
// its first key, the reverse of the reader.
#include "tests/support/init_file_writer.h"

#include <cstdlib>
#include <cstring>

#include "state/cipher.h"
#include "state/container.h"
#include "state/init_file.h"
#include "state/run_context.h"

void makeEmptyWorld(GameData* out) {
    // The whole record is zeroed first, so every field not set below starts at zero.
    std::memset(out, 0, sizeof *out);
    // Only the first element is set; the others keep the zero from the memset.
    out->singleTrack[0] = -4;
    for (ZaisenEntry& e : out->zaisenTable)
        for (ZaisenSlot& s : e.slot) s = {-1, 0};
}

std::string initBlockBytes(int32_t tag, const void* plain, int length) {
    InitBlockKeys keys = initBlockKeys(tag);
    std::string inner(static_cast<const char*>(plain), static_cast<const char*>(plain) + length);
    // The second XOR key is applied to a copy, so the caller's plain bytes stay untouched;
    // encodeBlock then adds the AES layer and the first XOR key.
    scrambleData(keys.secondXor, reinterpret_cast<uint8_t*>(inner.data()), length);
    int cipherLength = 0;
    uint8_t* cipher =
        encodeBlock(reinterpret_cast<const uint8_t*>(inner.data()), length, keys.aes, keys.firstXor, &cipherLength);
    // When encodeBlock gives no buffer, the block is an empty string.
    if (!cipher) return std::string();
    // The header carries the cipher length, not the plain length.
    BlockHeader header = {tag, cipherLength, 0, 0};
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(reinterpret_cast<const char*>(cipher), (size_t)cipherLength);
    // The cipher buffer comes back to the caller and is released with free once it has been
    // copied.
    std::free(cipher);
    return out;
}

std::string initFileBytes(const TrainRecord* first, int firstCount, const TrainRecord* second, int secondCount,
                          const GameData& world) {
    // The end block has length 0 and 32767 in its last two words, and no body follows it.
    BlockHeader end = {kEndBlockTag, 0, 32767, 32767};
    return std::string("TD") + initBlockBytes(kTagTdA, first, firstCount * (int)sizeof(TrainRecord)) +
           initBlockBytes(kTagTdB, second, secondCount * (int)sizeof(TrainRecord)) +
           initBlockBytes(kTagInitGD, &world, (int)sizeof world) +
           std::string(reinterpret_cast<const char*>(&end), sizeof end);
}

int writeInitFile(const char* systemPath, const TrainRecord* first, int firstCount, const TrainRecord* second,
                  int secondCount, const GameData& world) {
    std::string bytes = initFileBytes(first, firstCount, second, secondCount, world);
    DurableFile w;
    if (beginDurableFile(&w, systemPath) != 0) return -1;
    // Only finishDurableFile's answer is returned.
    writeDurableFile(&w, bytes.data(), bytes.size());
    return finishDurableFile(&w);
}

int writeEmptyInitFile() {
    // One static record is reused across calls and rebuilt by makeEmptyWorld each time.
    static GameData world;
    makeEmptyWorld(&world);
    char name[64];
    // The name is the product code followed by "b.bin", relative to the current folder.
    std::snprintf(name, sizeof name, "%sb.bin", productCode);
    return writeInitFile(name, nullptr, 0, nullptr, 0, world);
}
