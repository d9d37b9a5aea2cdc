// The "TD" container pieces: magic, headers, slot tables and block data, read from open files and
// written to the kit's durable files.
#include "state/container.h"

#include <cstdlib>
#include <cstring>

#include "kit/files.h"
#include "kit/text.h"
#include "state/byte_order.h"
#include "state/cipher.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "state/settings.h"

namespace {

// Reads what is there; the number of bytes read.
size_t readSome(FILE* f, void* out, size_t size) { return f ? std::fread(out, 1, size, f) : 0; }

}  // namespace

// [SECTION] reading

int readMagic(FILE* f, int* bytesRead) {
    // Zeroed first, so bytes that a short read leaves alone are not compared as stale ones; 0
    // comes back only when both bytes arrived and read "TD", while *bytesRead reports what was
    // taken, for example 1 from a one-byte file.
    char magic[2] = {0, 0};
    size_t n = readSome(f, magic, 2);
    if (bytesRead) *bytesRead = (int)n;
    return n == 2 && magic[0] == 'T' && magic[1] == 'D' ? 0 : -1;
}

int readBlockHeader(FILE* f, BlockHeader* out) {
    // Zeroed before reading, so after a short read (-1) the fields the file did not reach hold 0.
    std::memset(out, 0, sizeof *out);
    return readSome(f, out, sizeof *out) == sizeof *out ? 0 : -1;
}

int readFileHeader(FILE* f, FileHeader* out) {
    std::memset(out, 0, sizeof *out);
    return readSome(f, out, sizeof *out) == sizeof *out ? 0 : -1;
}

int readSlotTable(FILE* f, int32_t* slots, int count) {
    // A negative count is refused before it would turn into a huge size_t; a count of 0 reads
    // nothing and succeeds.
    if (count < 0) return -1;
    return readSome(f, slots, sizeof(int32_t) * (size_t)count) == sizeof(int32_t) * (size_t)count ? 0 : -1;
}

// Lengths from 1 to limit pass; 0 fails, so the end block that writeEndBlock writes never passes
// as data.
int blockLengthWithin(int32_t length, int32_t limit) { return length >= 1 && length <= limit; }

uint8_t* readBlockData(FILE* f, int32_t length) {
    // The limit is checked before malloc, so a damaged length cannot ask for any size; the caller
    // frees the result with std::free.
    if (!blockLengthWithin(length, kLargeBlockLimit)) return nullptr;
    uint8_t* data = static_cast<uint8_t*>(std::malloc((size_t)length));
    if (!data) return nullptr;
    if (readSome(f, data, (size_t)length) != (size_t)length) {
        std::free(data);
        return nullptr;
    }
    return data;
}

uint8_t* readExpectedBlock(FILE* f, int32_t tag, int32_t limit, BlockHeader* header) {
    if (readBlockHeader(f, header) != 0) return nullptr;
    // The header stays filled even when null comes back, so the caller can see which tag or length
    // was found.
    if (header->tag != tag || !blockLengthWithin(header->length, limit)) return nullptr;
    return readBlockData(f, header->length);
}

// Takes xorKey before aesKey, the reverse of encodeBlock; a null xorKey falls back to the scramble
// default inside decryptScrambledData.
uint8_t* decodeBlock(const uint8_t* cipher, int length, const char* xorKey, const char* aesKey, int* plainLength) {
    *plainLength = 0;
    if (!cipher || length < 1) return nullptr;
    return decryptScrambledData(aesKey, xorKey, cipher, length, plainLength);
}

// [SECTION] writing

int writeMagic(DurableFile* w) { return writeDurableFile(w, "TD", 2); }

int writeBlockHeader(DurableFile* w, int32_t tag, int32_t length) {
    const BlockHeader header = {tag, length, 0, 0};
    return writeDurableFile(w, &header, sizeof header);
}

int writeFileHeader(DurableFile* w, const FileHeader& header) { return writeDurableFile(w, &header, sizeof header); }

int writeEndBlock(DurableFile* w) {
    // A length of 0 marks the end; the two 32767 words fill the fields that writeBlockHeader
    // leaves 0.
    const BlockHeader end = {kEndBlockTag, 0, 32767, 32767};
    return writeDurableFile(w, &end, sizeof end);
}

uint8_t* encodeBlock(const uint8_t* plain, int length, const char* aesKey, const char* xorKey, int* cipherLength) {
    return encryptScrambledData(aesKey, xorKey, plain, length, cipherLength);
}

int writeFileHead(DurableFile* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
                  const char* aesKey, const char* xorKey) {
    int cipherLength = 0;
    uint8_t* cipher = encodeBlock(plain, length, aesKey, xorKey, &cipherLength);
    // When the cipher fails, nothing is written and the file is marked failed.
    if (!cipher) {
        w->failed = 1;
        return -1;
    }
    FileHeader header;
    std::memset(&header, 0, sizeof header);
    header.tag = tag;
    // The header carries the cipher text's padded length: 50 plain bytes give 64.
    header.length = cipherLength;
    header.minute = gD.clockMinute;
    header.runMode = gC.runFlg;
    cp932Copy(header.description, sizeof header.description, gameDescription);
    writeMagic(w);
    writeFileHeader(w, header);
    if (slotCount > 0) writeDurableFile(w, slots, sizeof(int32_t) * (size_t)slotCount);
    int result = writeDurableFile(w, cipher, (size_t)cipherLength);
    std::free(cipher);
    return result;
}

int writeBlock(DurableFile* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
               const char* aesKey, const char* xorKey) {
    int cipherLength = 0;
    uint8_t* cipher = encodeBlock(plain, length, aesKey, xorKey, &cipherLength);
    if (!cipher) {
        w->failed = 1;
        return -1;
    }
    writeBlockHeader(w, tag, cipherLength);
    if (slotCount > 0) writeDurableFile(w, slots, sizeof(int32_t) * (size_t)slotCount);
    int result = writeDurableFile(w, cipher, (size_t)cipherLength);
    std::free(cipher);
    return result;
}
