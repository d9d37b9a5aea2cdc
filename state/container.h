// The "TD" container that every data file but the text settings file uses: the magic "TD", then
// tagged blocks of enciphered data, closed by the end block {255, 0, 32767, 32767}. Save-type and
// operation-log files put a 144-byte file header in place of the first block's header; train blocks
// of save files put a plain slot table between their header and their data. These helpers read and
// write the pieces; each file's reader and writer puts them together in its fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kit/files.h"

struct BlockHeader {
    int32_t tag;
    int32_t length;  // of the enciphered data that follows
    int32_t word2;   // 0 (32767 in the end block); readers never look at it
    int32_t word3;
};
static_assert(sizeof(BlockHeader) == 16);
static_assert(offsetof(BlockHeader, length) == 4);

struct FileHeader {
    int32_t tag;
    int32_t length;  // of the first block's enciphered data
    int32_t minute;  // clockMinute when written
    int32_t runMode; // runFlg when written
    char description[128];
};
static_assert(sizeof(FileHeader) == 144);
static_assert(offsetof(FileHeader, minute) == 8);
static_assert(offsetof(FileHeader, description) == 16);

constexpr int32_t kEndBlockTag = 255;
// Limits of a block's enciphered length: train blocks and file headers, and the smaller blocks.
constexpr int32_t kLargeBlockLimit = 1024000;
constexpr int32_t kSmallBlockLimit = 256000;

// [SECTION] reading

// 0 when the first two bytes are "TD", else -1; *bytesRead gets how many bytes there were (0..2).
int readMagic(FILE* f, int* bytesRead);
// 0 when the whole header was read; -1 on a short read (what was read is kept, the rest is zero).
int readBlockHeader(FILE* f, BlockHeader* out);
int readFileHeader(FILE* f, FileHeader* out);
// count slot numbers; 0, or -1 on a short read.
int readSlotTable(FILE* f, int32_t* slots, int count);
// 1 when 1 <= length <= limit.
int blockLengthWithin(int32_t length, int32_t limit);
// The block's enciphered bytes in a new buffer (std::free), null on a short read or a length outside
// 1..kLargeBlockLimit.
uint8_t* readBlockData(FILE* f, int32_t length);
// Reads a block header and, when its tag is the one expected and its length lies in 1..limit, the
// block's data (std::free). Null otherwise; *header holds what was read (zeros past a short read).
uint8_t* readExpectedBlock(FILE* f, int32_t tag, int32_t limit, BlockHeader* header);
// Undoes a block's layers: XOR with xorKey (null: the scramble default) over a copy of the cipher
// text, then AES under aesKey. A new buffer (std::free) with the plain text and *plainLength, or null
// when the block does not decipher (wrong key, damaged data).
uint8_t* decodeBlock(const uint8_t* cipher, int length, const char* xorKey, const char* aesKey, int* plainLength);

// [SECTION] writing

// Every write goes to a DurableFile of the kit's file layer (kit/files.h): a temporary name beside
// the target, flushed and synced to the disk, renamed over the target only when every write went
// through, so a failed write (or a power cut) never destroys the previous file. Each helper below
// marks the file failed when its write fails.

int writeMagic(DurableFile* w);
int writeBlockHeader(DurableFile* w, int32_t tag, int32_t length);
int writeFileHeader(DurableFile* w, const FileHeader& header);
int writeEndBlock(DurableFile* w);
// Enciphers a block (AES under aesKey, then XOR with xorKey over the cipher text; null xorKey: the
// scramble default). A new buffer (std::free) and *cipherLength, or null.
uint8_t* encodeBlock(const uint8_t* plain, int length, const char* aesKey, const char* xorKey, int* cipherLength);
// The head of a save-type or operation-log file: the magic, the file header (the tag, the cipher
// length of the first block, clockMinute, runFlg and gameDescription, cut on a character boundary),
// the first block's plain slot table (none when slotCount is 0) and its cipher text of plain under the
// keys. 0, or -1 when enciphering or a write failed (the write is then marked failed).
int writeFileHead(DurableFile* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
                  const char* aesKey, const char* xorKey);
// One whole block: the header {tag, cipher length, 0, 0}, the plain slot table (none when slotCount
// is 0) and the cipher text of plain under the keys. 0, or -1 when enciphering or a write failed.
int writeBlock(DurableFile* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
               const char* aesKey, const char* xorKey);
