// The "TD" container that every data file but the text settings file uses: the magic "TD", then
// tagged blocks of enciphered data, closed by the end block {255, 0, 32767, 32767}. Save-type and
// operation-log files put a 144-byte file header in place of the first block's header; train blocks
// of save files put a plain slot table between their header and their data. These helpers read and
// write the pieces; each file's reader and writer puts them together in its fixed order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

// A data file is written under a temporary name beside its target and renamed over the target only
// when every write went through, so a failed write never destroys the previous file.
struct SafeWrite {
    FILE* file;
    int failed;
    char target[256];
    char temp[264];
};
// Creates the temporary file. 0, or -1 when it cannot be created.
int beginSafeWrite(SafeWrite* w, const char* systemPath);
// Writes bytes; a failed write is remembered (later writes are skipped). 0 or -1.
int writeBytes(SafeWrite* w, const void* data, size_t size);
// Closes and renames over the target. 0 when the file is in place, -1 when any write, the close or
// the rename failed: the temporary file is removed and the target stays as it was.
int finishSafeWrite(SafeWrite* w);
// Gives up: closes and removes the temporary file.
void abandonSafeWrite(SafeWrite* w);

int writeMagic(SafeWrite* w);
int writeBlockHeader(SafeWrite* w, int32_t tag, int32_t length);
int writeFileHeader(SafeWrite* w, const FileHeader& header);
int writeEndBlock(SafeWrite* w);
// Enciphers a block (AES under aesKey, then XOR with xorKey over the cipher text; null xorKey: the
// scramble default). A new buffer (std::free) and *cipherLength, or null.
uint8_t* encodeBlock(const uint8_t* plain, int length, const char* aesKey, const char* xorKey, int* cipherLength);
// The head of a save-type or operation-log file: the magic, the file header (the tag, the cipher
// length of the first block, clockMinute, runFlg and gameDescription, cut on a character boundary),
// the first block's plain slot table (none when slotCount is 0) and its cipher text of plain under the
// keys. 0, or -1 when enciphering or a write failed (the write is then marked failed).
int writeFileHead(SafeWrite* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
                  const char* aesKey, const char* xorKey);
// One whole block: the header {tag, cipher length, 0, 0}, the plain slot table (none when slotCount
// is 0) and the cipher text of plain under the keys. 0, or -1 when enciphering or a write failed.
int writeBlock(SafeWrite* w, int32_t tag, const int32_t* slots, int slotCount, const uint8_t* plain, int length,
               const char* aesKey, const char* xorKey);
