// The asset-archive format: the header and the name, file and directory records, the keys and the XOR
// scrambling, names in the archive's code page, and an opened archive with bounds-checked table access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// "All ones": no LZ or Huffman stream, or no parent directory.
constexpr uint64_t kArchiveNone = ~0ULL;
constexpr uint16_t kArchiveMagic = 0x5844;  // "DX"
constexpr uint16_t kArchiveVersion = 8;
constexpr uint32_t kArchiveFlagNoKey = 1;           // nothing in the archive is scrambled
constexpr uint32_t kArchiveFlagRawHeaderBlock = 2;  // the header block is only scrambled, not coded
constexpr uint64_t kArchiveDirAttribute = 0x10;
constexpr uint8_t kArchiveWholeHuffman = 255;       // huffmanHeadKb: whole files are Huffman-coded
constexpr int kArchiveKeyBytes = 7;
constexpr size_t kMaxArchiveKeyString = 63;
// File key strings of the game's paths stay far below this; a longer one refuses the file.
constexpr size_t kMaxFileKeyString = 2040;

// Results of the reader: 0 success, -1 missing (no file, wrong magic or version, no memory),
// -2 refused (the archive or a file's stored data breaks the limits of the format).
constexpr int kArchiveMissing = -1;
constexpr int kArchiveRefused = -2;

struct ArchiveHeader {
    uint16_t magic;
    uint16_t version;
    uint32_t headerBlockSize;
    uint64_t dataStart;
    uint64_t headerBlockPos;
    uint64_t fileTableOffset;
    uint64_t dirTableOffset;
    uint32_t codePage;
    uint32_t flags;
    uint8_t huffmanHeadKb;
    uint8_t reserved[15];
};
static_assert(sizeof(ArchiveHeader) == 64);
static_assert(offsetof(ArchiveHeader, version) == 2);
static_assert(offsetof(ArchiveHeader, headerBlockSize) == 4);
static_assert(offsetof(ArchiveHeader, dataStart) == 8);
static_assert(offsetof(ArchiveHeader, headerBlockPos) == 16);
static_assert(offsetof(ArchiveHeader, fileTableOffset) == 24);
static_assert(offsetof(ArchiveHeader, dirTableOffset) == 32);
static_assert(offsetof(ArchiveHeader, codePage) == 40);
static_assert(offsetof(ArchiveHeader, flags) == 44);
static_assert(offsetof(ArchiveHeader, huffmanHeadKb) == 48);
static_assert(offsetof(ArchiveHeader, reserved) == 49);

struct ArchiveFileEntry {
    uint64_t nameOffset;
    uint64_t attributes;
    uint64_t creationTime;
    uint64_t reservedTime;
    uint64_t lastWriteTime;
    uint64_t dataAddress;  // a file: from dataStart; a directory: its record in the directory table
    uint64_t dataSize;
    uint64_t lzSize;       // kArchiveNone when not LZ-coded
    uint64_t huffmanSize;  // kArchiveNone when not Huffman-coded
};
static_assert(sizeof(ArchiveFileEntry) == 72);
static_assert(offsetof(ArchiveFileEntry, attributes) == 8);
static_assert(offsetof(ArchiveFileEntry, creationTime) == 16);
static_assert(offsetof(ArchiveFileEntry, reservedTime) == 24);
static_assert(offsetof(ArchiveFileEntry, lastWriteTime) == 32);
static_assert(offsetof(ArchiveFileEntry, dataAddress) == 40);
static_assert(offsetof(ArchiveFileEntry, dataSize) == 48);
static_assert(offsetof(ArchiveFileEntry, lzSize) == 56);
static_assert(offsetof(ArchiveFileEntry, huffmanSize) == 64);

struct ArchiveDirectory {
    uint64_t entryOffset;       // its own entry in the file table
    uint64_t parentOffset;      // kArchiveNone for the root
    uint64_t entryCount;
    uint64_t firstEntryOffset;  // the entries follow 72 bytes apart
};
static_assert(sizeof(ArchiveDirectory) == 32);
static_assert(offsetof(ArchiveDirectory, parentOffset) == 8);
static_assert(offsetof(ArchiveDirectory, entryCount) == 16);
static_assert(offsetof(ArchiveDirectory, firstEntryOffset) == 24);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the archive records are read with memcpy");

// A name record inside the header block: both copies are units x 4 bytes, NUL-padded.
struct ArchiveName {
    uint16_t units;
    uint16_t sum;
    const uint8_t* upper;
    const uint8_t* display;
};

// An opened archive (file mode). Plain data; closeArchive frees what openArchive took.
struct Archive {
    ArchiveHeader header;
    uint32_t codePage;  // settled: unknown values read as 932
    int rawHandle;      // the archive file, open while the archive is
    int64_t fileSize;
    uint8_t* block;     // the decoded header block (kit memory)
    uint64_t blockSize;
    uint64_t fileTable;  // offsets of the two tables in the block
    uint64_t dirTable;
    char keyString[kMaxArchiveKeyString + 1];
    size_t keyLength;
    uint8_t key[kArchiveKeyBytes];
    int noKey;
};

// How a file is stored, from its entry and the archive's huffmanHeadKb.
struct ArchiveFileForm {
    uint64_t dataSize;
    uint64_t lzSize;
    uint64_t huffmanSize;
    uint8_t huffmanHeadKb;
};

// ---- keys and scrambling ------------------------------------------------------------------------

// The CRC-32 of zlib and PNG.
uint32_t calcArchiveCrc32(const void* bytes, size_t length);
// The 7-byte key of a key text (length 0: the text's own length); texts shorter than 4 bytes get the
// default key string appended first.
void makeArchiveKey(const char* text, size_t length, uint8_t key[kArchiveKeyBytes]);
// The file key string: the archive's key string, the file's upper-case name, then the names of the
// directories that hold it up to (not including) the root. Its length, or -1 when a directory record
// is out of range, the parent chain does not end at the root, or it would pass kMaxFileKeyString.
int makeFileKeyString(const Archive& archive, uint64_t dirOffset, const ArchiveFileEntry& file, std::string* out);
// XORs (scrambles or unscrambles) bytes whose first byte has the position given.
void xorArchiveBytes(uint8_t* bytes, uint64_t length, uint64_t position, const uint8_t key[kArchiveKeyBytes]);

// ---- code pages and names -----------------------------------------------------------------------

// 932 for a code page the reader does not know (32765 included).
uint32_t settleArchiveCodePage(uint32_t codePage);
// The bytes of the character that starts at text (at most left; 0 when left is 0).
size_t archiveCharLength(uint32_t codePage, const uint8_t* text, size_t left);
// The character's value when it is one unit (so ASCII can be recognised in every code page), else
// 0x80000000 or more.
uint32_t archiveCharValue(uint32_t codePage, const uint8_t* text, size_t length);
// a..z to A..Z in place; other characters, multi-byte ones included, stay.
void upperArchiveText(uint32_t codePage, uint8_t* text, size_t bytes);
// The bytes of a name up to its first NUL unit, at most max bytes.
size_t archiveNameLength(uint32_t codePage, const uint8_t* name, size_t max);
// The probe of one path component: upper-cased, NUL-padded to whole 4-byte units with at least one
// NUL byte, its byte sum and its length in units. -1 when it has more than 65535 units.
int makeArchiveEntryName(uint32_t codePage, const uint8_t* component, size_t bytes, std::string* upper,
                         uint16_t* units, uint16_t* sum);
// 0 when the name (upper-case, in the archive's code page) matches the pattern, -1 otherwise: "?" is
// any one character, a run of "*" jumps to the FIRST occurrence of the pattern's next character and
// never tries a later one.
int matchWildcard(uint32_t codePage, const uint8_t* name, size_t nameBytes, const uint8_t* pattern,
                  size_t patternBytes);

// ---- tables (bounds-checked) --------------------------------------------------------------------

// 0 and the record, or -1 when it does not lie inside the header block.
int archiveEntryAt(const Archive& archive, uint64_t entryOffset, ArchiveFileEntry* out);
int archiveDirAt(const Archive& archive, uint64_t dirOffset, ArchiveDirectory* out);
int archiveNameAt(const Archive& archive, uint64_t nameOffset, ArchiveName* out);
// The offset of entry i of a directory, or kArchiveNone when out of range.
uint64_t archiveDirEntryOffset(const ArchiveDirectory& dir, uint64_t index);

// The form of a file; its stored length, or -1 when the sizes cannot be those of any stream.
ArchiveFileForm archiveFileForm(const Archive& archive, const ArchiveFileEntry& file);
int64_t archiveStoredLength(const ArchiveFileForm& form);

// Walks every directory from the root and checks what the reader relies on: every record, name and
// entry range inside the block, parent chains that end at the root, no directory reached twice, each
// file's stored bytes inside the archive file, sizes a stream of that length can have. 0, or
// kArchiveRefused with the reason (a CP932 text for the log) in *reason.
int checkArchiveTables(const Archive& archive, const char** reason);

// ---- opening ------------------------------------------------------------------------------------

// Opens an archive file (a system path) with a key string (nullptr: the default key string; at most
// its first 63 bytes are used). 0, kArchiveMissing, or kArchiveRefused (logged in the kit's log).
int openArchive(Archive* archive, const char* path, const char* keyString, size_t keyLength);
void closeArchive(Archive* archive);
