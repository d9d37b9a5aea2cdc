// Save-type files from their parts: each block enciphered as the program's reader expects.
#include "tests/support/save_file_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "state/container.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// Copies exactly `size` bytes, zeros included, unlike a constructor from a C string.
std::string raw(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Enciphers with the block's own keys; a null result from encodeBlock yields "", and the returned
// buffer is released with std::free.
std::string cipherOf(const std::string& plain, SaveBlock block) {
    SaveBlockKeys keys = saveBlockKeys(block);
    int length = 0;
    uint8_t* cipher = encodeBlock(reinterpret_cast<const uint8_t*>(plain.data()), (int)plain.size(), keys.aesKey,
                                  keys.xorKey, &length);
    std::string out = cipher ? raw(cipher, (size_t)length) : std::string();
    std::free(cipher);
    return out;
}

// The first `count` slots, -1 after them; slots past `count` are dropped. With 3 slots and count
// 120: 117 entries of -1, 480 bytes.
std::string slotTable(const std::vector<int32_t>& slots, size_t count) {
    std::vector<int32_t> table(count, -1);
    for (size_t k = 0; k < slots.size() && k < count; ++k) table[k] = slots[k];
    return raw(table.data(), count * sizeof(int32_t));
}

// A block header: tag, byte length of the block after it, and two zero fields.
std::string blockHeader(int32_t tag, size_t length) {
    BlockHeader h = {tag, (int32_t)length, 0, 0};
    return raw(&h, sizeof h);
}

}  // namespace

// The layout is "TD", the file header (its length the ciphered tsA size), a 120-slot table and
// tsA; then the tsB header, a 1,024-slot table and tsB; gD; gC only when hasGC; the end block.
std::string saveFileBytes(const SaveFileParts& p) {
    const std::string first = cipherOf(p.firstRecords, kSaveBlockTsA);
    FileHeader header;
    std::memset(&header, 0, sizeof header);
    header.tag = p.fileTag;
    header.length = (int32_t)first.size();
    header.minute = p.minute;
    header.runMode = p.runMode;
    // The memset above leaves the rest of a shorter description zero; a longer one is cut to the
    // field.
    std::memcpy(header.description, p.description.data(), std::min(p.description.size(), sizeof header.description));
    std::string out = "TD" + raw(&header, sizeof header) + slotTable(p.firstSlots, 120) + first;
    const std::string second = cipherOf(p.secondRecords, kSaveBlockTsB);
    out += blockHeader(p.tsBTag, second.size()) + slotTable(p.secondSlots, 1024) + second;
    const std::string world = cipherOf(p.gD, kSaveBlockGD);
    out += blockHeader(p.gDTag, world.size()) + world;
    if (p.hasGC) {
        const std::string settings = cipherOf(p.gC, kSaveBlockGC);
        out += blockHeader(p.gCTag, settings.size()) + settings;
    }
    // The end block carries no length and 32767 in both last fields.
    BlockHeader end = {kEndBlockTag, 0, 32767, 32767};
    return out + raw(&end, sizeof end);
}

// chooseSaveFile gives the tags for the name; the records are copied in the order splitTrains
// lists them, and gC is copied even when hasGC is 0.
SaveFileParts currentSaveParts(const char* name) {
    SaveFileChoice c;
    chooseSaveFile(name, &c);
    static TrainSplit split;
    splitTrains(&split);
    SaveFileParts p;
    p.fileTag = c.fileTag;
    p.minute = gD.clockMinute;
    p.runMode = gC.runFlg;
    p.description = std::string(gameDescription, strnlen(gameDescription, sizeof gameDescription));
    for (int k = 0; k < split.firstCount; ++k) {
        p.firstSlots.push_back(split.first[k]);
        p.firstRecords += raw(&trainTable[split.first[k]], sizeof(TrainRecord));
    }
    p.tsBTag = c.tsBTag;
    for (int k = 0; k < split.secondCount; ++k) {
        p.secondSlots.push_back(split.second[k]);
        p.secondRecords += raw(&trainTable[split.second[k]], sizeof(TrainRecord));
    }
    p.gDTag = c.gDTag;
    p.gD = raw(&gD, sizeof gD);
    p.hasGC = c.hasGC;
    p.gC = raw(&gC, sizeof gC);
    return p;
}
