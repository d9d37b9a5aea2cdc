// The asset-archive format: keys, scrambling, names in the archive's code page, bounds-checked tables,
// the table check and the opening of an archive file.
#include "archive/archive_format.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "archive/archive_keys.h"
#include "archive/huffman.h"
#include "archive/lz.h"
#include "kit/raw_files.h"

// [SECTION] keys and scrambling

uint32_t calcArchiveCrc32(const void* bytes, size_t length) {
    // The 256-entry table is built once, on the first call, and shared by every later call.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const uint8_t* p = (const uint8_t*)bytes;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void makeArchiveKey(const char* text, size_t length, uint8_t key[kArchiveKeyBytes]) {
    // A null text counts as empty and a length of 0 means the text runs to its NUL, so both short
    // cases fall into the default-key branch below.
    std::string joined(text ? text : "", text ? (length ? length : std::strlen(text)) : 0);
    if (joined.size() < 4) joined += defaultArchiveKeyString();
    std::string even, odd;
    // Even- and odd-indexed bytes are hashed apart: for "abcdef" k1 is the CRC of "ace" and k2
    // that of "bdf"; k1 gives key bytes 0 to 3 and the low three bytes of k2 give bytes 4 to 6,
    // low byte first.
    for (size_t i = 0; i < joined.size(); ++i) (i % 2 ? odd : even).push_back(joined[i]);
    uint32_t k1 = calcArchiveCrc32(even.data(), even.size());
    uint32_t k2 = calcArchiveCrc32(odd.data(), odd.size());
    for (int i = 0; i < 4; ++i) key[i] = (uint8_t)(k1 >> (8 * i));
    for (int i = 0; i < 3; ++i) key[4 + i] = (uint8_t)(k2 >> (8 * i));
}

// Names are appended without their NUL padding, upper-case as stored, from the file outward to the
// directory just below the root.
int makeFileKeyString(const Archive& archive, uint64_t dirOffset, const ArchiveFileEntry& file, std::string* out) {
    out->assign(archive.keyString, archive.keyLength);
    ArchiveName name;
    if (archiveNameAt(archive, file.nameOffset, &name) != 0) return -1;
    out->append((const char*)name.upper, archiveNameLength(archive.codePage, name.upper, name.units * 4u));
    // A chain longer than the directory table holds records cannot end at the root.
    uint64_t steps = 0;
    // One more step than the directory table has records, so a chain that revisits a record is cut
    // off.
    const uint64_t maxSteps = (archive.blockSize - archive.dirTable) / sizeof(ArchiveDirectory) + 1;
    for (uint64_t d = dirOffset;;) {
        ArchiveDirectory dir;
        if (archiveDirAt(archive, d, &dir) != 0) return -1;
        // The root is recognised by its missing parent, and its own name is never appended.
        if (dir.parentOffset == kArchiveNone) break;
        ArchiveFileEntry own;
        if (archiveEntryAt(archive, dir.entryOffset, &own) != 0) return -1;
        if (archiveNameAt(archive, own.nameOffset, &name) != 0) return -1;
        out->append((const char*)name.upper, archiveNameLength(archive.codePage, name.upper, name.units * 4u));
        // Both limits are tested on every step, so a cyclic chain ends with -1 even when its names
        // add nothing.
        if (out->size() > kMaxFileKeyString || ++steps > maxSteps) return -1;
        d = dir.parentOffset;
    }
    if (out->size() > kMaxFileKeyString) return -1;
    return (int)out->size();
}

void xorArchiveBytes(uint8_t* bytes, uint64_t length, uint64_t position, const uint8_t key[kArchiveKeyBytes]) {
    // Eight repetitions of the key make a 56-byte pattern that lines up with any 7-byte phase.
    uint8_t pattern[56 + 7];
    // The pattern is 63 bytes, so pattern[phase + k] with phase at most 6 and k at most 55 stays
    // inside; as 56 is a multiple of 7, every 56-byte block starts at the same phase.
    for (int i = 0; i < (int)sizeof pattern; ++i) pattern[i] = key[i % kArchiveKeyBytes];
    uint64_t phase = position % kArchiveKeyBytes;
    uint64_t i = 0;
    for (; i + 56 <= length; i += 56) {
        for (int k = 0; k < 56; ++k) bytes[i + k] ^= pattern[phase + k];
    }
    // The remainder goes byte by byte with the same key index, position plus offset modulo 7.
    // Example: position 10 gives phase 3, so byte 0 uses key[3] and byte 4 uses key[0]. XOR is its
    // own inverse, so one call both scrambles and unscrambles.
    for (; i < length; ++i) bytes[i] ^= key[(position + i) % kArchiveKeyBytes];
}

// [SECTION] code pages and names

uint32_t settleArchiveCodePage(uint32_t codePage) {
    switch (codePage) {
        case 932: case 936: case 949: case 950: case 1200: case 1201: case 1252: case 65001:
        case 32764: case 32766: case 32767:
            return codePage;
        default:
            return 932;
    }
}

// Lengths come from the lead byte alone and are cut to left, so a character broken off at the end
// never reaches past the buffer: in 65001 a lead byte 0xE3 with 2 bytes left gives 2. Bytes that
// cannot lead, such as 65001 continuation bytes, count as 1.
size_t archiveCharLength(uint32_t codePage, const uint8_t* text, size_t left) {
    if (left == 0) return 0;
    size_t n = 1;
    uint8_t c = text[0];
    switch (codePage) {
        case 1200: case 1201: n = 2; break;
        case 32766: case 32767: n = 4; break;
        case 932: n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1; break;
        case 936: case 949: case 950: n = (c >= 0x81 && c <= 0xFE) ? 2 : 1; break;
        case 65001: n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; break;
        default: n = 1; break;
    }
    return n > left ? left : n;
}

uint32_t archiveCharValue(uint32_t codePage, const uint8_t* text, size_t length) {
    switch (codePage) {
        // A unit cut short by the end of the text gives 0x80000000, which equals no ASCII value.
        case 1200: return length == 2 ? (uint32_t)text[0] | (uint32_t)text[1] << 8 : 0x80000000u;
        case 1201: return length == 2 ? (uint32_t)text[0] << 8 | (uint32_t)text[1] : 0x80000000u;
        case 32766:
            // The top bit is cleared so that a whole 4-byte unit never reads as the 0x80000000
            // marker.
            return length == 4 ? ((uint32_t)text[0] | (uint32_t)text[1] << 8 | (uint32_t)text[2] << 16 |
                                  (uint32_t)text[3] << 24) & 0x7FFFFFFFu
                               : 0x80000000u;
        case 32767:
            return length == 4 ? ((uint32_t)text[0] << 24 | (uint32_t)text[1] << 16 | (uint32_t)text[2] << 8 |
                                  (uint32_t)text[3]) & 0x7FFFFFFFu
                               : 0x80000000u;
        // Byte code pages: a one-byte character is its byte; a longer one keeps its lead byte
        // under the 0x80000000 bit, so a trail byte equal to an ASCII letter or separator is never
        // taken for one.
        default: return length == 1 ? text[0] : 0x80000000u | text[0];
    }
}

void upperArchiveText(uint32_t codePage, uint8_t* text, size_t bytes) {
    for (size_t i = 0; i < bytes;) {
        size_t n = archiveCharLength(codePage, text + i, bytes - i);
        uint32_t v = archiveCharValue(codePage, text + i, n);
        if (v >= 'a' && v <= 'z') {
            // The unit's low byte carries the letter: first for little-endian and byte codes, last for
            // big-endian units.
            size_t low = (codePage == 1201 || codePage == 32767) ? n - 1 : 0;
            text[i + low] = (uint8_t)(text[i + low] - 'a' + 'A');
        }
        i += n;
    }
}

size_t archiveNameLength(uint32_t codePage, const uint8_t* name, size_t max) {
    size_t unit = (size_t)charCodeUnitSize((int)codePage);
    // Whole units are scanned, so a NUL byte inside a unit does not end the name; with no all-zero
    // unit the result is max rounded down to a whole unit.
    for (size_t i = 0; i + unit <= max; i += unit) {
        int zero = 1;
        for (size_t k = 0; k < unit; ++k) zero &= name[i + k] == 0;
        if (zero) return i;
    }
    return max - max % unit;
}

int makeArchiveEntryName(uint32_t codePage, const uint8_t* component, size_t bytes, std::string* upper,
                         uint16_t* units, uint16_t* sum) {
    // (bytes + 4) / 4 units always leave at least one NUL byte: 3 bytes give 1 unit, 4 bytes give
    // 2 units whose last 4 bytes are zero.
    size_t count = (bytes + 4) / 4;
    if (count > 0xFFFF) return -1;
    upper->assign(count * 4, '\0');
    std::memcpy(upper->data(), component, bytes);
    upperArchiveText(codePage, (uint8_t*)upper->data(), bytes);
    uint32_t total = 0;
    // The sum covers only the component's bytes after upper-casing and is cut to 16 bits; the
    // padding adds nothing to it.
    for (size_t i = 0; i < bytes; ++i) total += (uint8_t)(*upper)[i];
    *units = (uint16_t)count;
    *sum = (uint16_t)total;
    return 0;
}

int matchWildcard(uint32_t codePage, const uint8_t* name, size_t nameBytes, const uint8_t* pattern,
                  size_t patternBytes) {
    // i walks the name and j the pattern, both by whole characters of the code page.
    size_t i = 0, j = 0;
    for (;;) {
        // Name used up: the match holds only if all that is left of the pattern is stars.
        if (i >= nameBytes) {
            while (j < patternBytes) {
                size_t n = archiveCharLength(codePage, pattern + j, patternBytes - j);
                if (archiveCharValue(codePage, pattern + j, n) != '*') return -1;
                j += n;
            }
            return 0;
        }
        if (j >= patternBytes) return -1;
        size_t pn = archiveCharLength(codePage, pattern + j, patternBytes - j);
        uint32_t pv = archiveCharValue(codePage, pattern + j, pn);
        size_t nn = archiveCharLength(codePage, name + i, nameBytes - i);
        if (pv == '*') {
            while (j < patternBytes) {
                pn = archiveCharLength(codePage, pattern + j, patternBytes - j);
                if (archiveCharValue(codePage, pattern + j, pn) != '*') break;
                j += pn;
            }
            // Stars end the pattern, so they take all the rest of the name.
            if (j >= patternBytes) return 0;
            // Jump to the first occurrence of the next pattern character, taken literally, and never
            // come back for a later one.
            for (;;) {
                if (i >= nameBytes) return -1;
                nn = archiveCharLength(codePage, name + i, nameBytes - i);
                // The character after the stars is compared by bytes, so a "?" there matches only
                // a literal "?". Example: "*.PNG" on "A.B.PNG" stops at the first ".", then
                // compares "B.PNG" with "PNG" and fails.
                if (nn == pn && std::memcmp(name + i, pattern + j, pn) == 0) break;
                i += nn;
            }
            i += nn;
            j += pn;
            continue;
        }
        // "?" takes one name character of any byte length; anything else must equal the name's
        // character byte for byte.
        if (pv != '?' && (nn != pn || std::memcmp(name + i, pattern + j, pn) != 0)) return -1;
        i += nn;
        j += pn;
    }
}

// [SECTION] tables

namespace {

// offset + bytes lies inside [0, limit), without overflow.
int fits(uint64_t offset, uint64_t bytes, uint64_t limit) { return offset <= limit && bytes <= limit - offset; }

}  // namespace

int archiveEntryAt(const Archive& archive, uint64_t entryOffset, ArchiveFileEntry* out) {
    // Testing the table offset first keeps blockSize - fileTable from wrapping.
    if (archive.fileTable > archive.blockSize) return -1;
    if (!fits(entryOffset, sizeof(ArchiveFileEntry), archive.blockSize - archive.fileTable)) return -1;
    std::memcpy(out, archive.block + archive.fileTable + entryOffset, sizeof *out);
    return 0;
}

int archiveDirAt(const Archive& archive, uint64_t dirOffset, ArchiveDirectory* out) {
    if (archive.dirTable > archive.blockSize) return -1;
    if (!fits(dirOffset, sizeof(ArchiveDirectory), archive.blockSize - archive.dirTable)) return -1;
    std::memcpy(out, archive.block + archive.dirTable + dirOffset, sizeof *out);
    return 0;
}

int archiveNameAt(const Archive& archive, uint64_t nameOffset, ArchiveName* out) {
    // A name record is 2 bytes of unit count and 2 of sum, little-endian, then units x 4
    // upper-case bytes and as many display bytes, so units x 8 bytes after the 4-byte head.
    if (!fits(nameOffset, 4, archive.blockSize)) return -1;
    const uint8_t* p = archive.block + nameOffset;
    uint16_t units = (uint16_t)(p[0] | p[1] << 8);
    if (!fits(nameOffset + 4, (uint64_t)units * 8, archive.blockSize)) return -1;
    out->units = units;
    out->sum = (uint16_t)(p[2] | p[3] << 8);
    out->upper = p + 4;
    out->display = p + 4 + (size_t)units * 4;
    return 0;
}

uint64_t archiveDirEntryOffset(const ArchiveDirectory& dir, uint64_t index) {
    // The index bound keeps index x 72 from overflowing and the next test keeps the sum from
    // wrapping; either case gives kArchiveNone.
    if (index >= dir.entryCount || index > kArchiveNone / sizeof(ArchiveFileEntry)) return kArchiveNone;
    uint64_t step = index * sizeof(ArchiveFileEntry);
    if (dir.firstEntryOffset > kArchiveNone - step) return kArchiveNone;
    return dir.firstEntryOffset + step;
}

ArchiveFileForm archiveFileForm(const Archive& archive, const ArchiveFileEntry& file) {
    return ArchiveFileForm{file.dataSize, file.lzSize, file.huffmanSize, archive.header.huffmanHeadKb};
}

int64_t archiveStoredLength(const ArchiveFileForm& form) {
    const int lz = form.lzSize != kArchiveNone;
    const int huffman = form.huffmanSize != kArchiveNone;
    const uint64_t s = lz ? form.lzSize : form.dataSize;
    uint64_t stored = s;
    if (lz) {
        // An LZ stream shorter than 9 bytes, contents over 32 bits, or contents larger than
        // maxArchiveLzOutput allows for a stream of lzSize bytes are refused.
        if (form.lzSize < 9 || form.dataSize > 0xFFFFFFFFu || form.dataSize > maxArchiveLzOutput(form.lzSize)) return -1;
    }
    if (huffman) {
        const uint64_t h = (uint64_t)form.huffmanHeadKb * 1024;
        // The head-and-tail form applies only when S is longer than both ends together; with S at
        // most 2h, or the whole-file marker, all of S is coded.
        const int whole = form.huffmanHeadKb == kArchiveWholeHuffman || s <= 2 * h;
        const uint64_t coded = whole ? s : 2 * h;
        // A stream is refused when it would have to yield more than 8 bytes per stored byte; the
        // cap on huffmanSize keeps the times 8 from overflowing.
        if (form.huffmanSize > (kArchiveNone >> 4) || coded > form.huffmanSize * 8) return -1;
        if (whole) {
            stored = form.huffmanSize;
        } else {
            if (s - 2 * h > kArchiveNone - form.huffmanSize) return -1;
            // Split form: the stream plus the raw middle. Example: s 5000, h 1024, huffmanSize
            // 1500 gives 1500 + 2952 = 4452 stored bytes.
            stored = form.huffmanSize + (s - 2 * h);
        }
    }
    if (stored > (uint64_t)INT64_MAX) return -1;
    return (int64_t)stored;
}

int checkArchiveTables(const Archive& archive, const char** reason) {
    const char* why = nullptr;
    ArchiveDirectory root;
    if (archive.fileTable > archive.blockSize || archive.dirTable > archive.blockSize ||
        archiveDirAt(archive, 0, &root) != 0) {
        *reason = "テーブルの位置が範囲外";
        return kArchiveRefused;
    }
    // The slot counts bound the parent-chain walks and the total of entries over all directories.
    const uint64_t dirSlots = (archive.blockSize - archive.dirTable) / sizeof(ArchiveDirectory);
    const uint64_t entrySlots = (archive.blockSize - archive.fileTable) / sizeof(ArchiveFileEntry);
    // A depth-first walk with an explicit stack; the root at offset 0 is marked visited before it
    // starts.
    std::set<uint64_t> visited{0};
    std::vector<uint64_t> pending{0};
    uint64_t entriesSeen = 0;
    while (!pending.empty() && !why) {
        uint64_t d = pending.back();
        pending.pop_back();
        ArchiveDirectory dir;
        ArchiveFileEntry own;
        ArchiveName name;
        // Unchecked here because each offset pushed was read with archiveDirAt before it was
        // pushed, the root above and each subdirectory below.
        archiveDirAt(archive, d, &dir);
        if (archiveEntryAt(archive, dir.entryOffset, &own) != 0 || archiveNameAt(archive, own.nameOffset, &name) != 0) {
            why = "ディレクトリの名前が範囲外";
            break;
        }
        uint64_t steps = 0;
        // Every directory's chain must reach a missing parent within dirSlots steps; a cycle or an
        // unreadable record stops it.
        for (uint64_t p = dir.parentOffset; p != kArchiveNone;) {
            ArchiveDirectory parent;
            if (archiveDirAt(archive, p, &parent) != 0 || ++steps > dirSlots) {
                why = "親ディレクトリの連鎖が根に届かない";
                break;
            }
            p = parent.parentOffset;
        }
        if (why) break;
        // Both sides are at most entrySlots before the addition, so entriesSeen + entryCount
        // cannot overflow and the sum over all directories stays within the entries the table can
        // hold.
        if (dir.entryCount > entrySlots || entriesSeen + dir.entryCount > entrySlots) {
            why = "エントリの数が範囲外";
            break;
        }
        entriesSeen += dir.entryCount;
        for (uint64_t i = 0; i < dir.entryCount; ++i) {
            ArchiveFileEntry entry;
            uint64_t at = archiveDirEntryOffset(dir, i);
            if (at == kArchiveNone || archiveEntryAt(archive, at, &entry) != 0) {
                why = "エントリが範囲外";
                break;
            }
            if (archiveNameAt(archive, entry.nameOffset, &name) != 0) {
                why = "名前が範囲外";
                break;
            }
            if (entry.attributes & kArchiveDirAttribute) {
                ArchiveDirectory sub;
                if (archiveDirAt(archive, entry.dataAddress, &sub) != 0) {
                    why = "ディレクトリが範囲外";
                    break;
                }
                // A directory reached a second time is refused, which also keeps the walk from
                // cycling.
                if (!visited.insert(entry.dataAddress).second) {
                    why = "ディレクトリが二度現れる";
                    break;
                }
                pending.push_back(entry.dataAddress);
                continue;
            }
            int64_t stored = archiveStoredLength(archiveFileForm(archive, entry));
            if (stored < 0) {
                why = "ファイルのサイズが不正";
                break;
            }
            // A negative file size counts as 0. The data start must lie in the file and the file's
            // stored bytes inside the part after it, as dataAddress counts from dataStart.
            uint64_t fileSize = archive.fileSize < 0 ? 0 : (uint64_t)archive.fileSize;
            if (!fits(archive.header.dataStart, 0, fileSize) ||
                !fits(entry.dataAddress, (uint64_t)stored, fileSize - archive.header.dataStart)) {
                why = "ファイルのデータが範囲外";
                break;
            }
        }
    }
    if (why) {
        *reason = why;
        return kArchiveRefused;
    }
    return 0;
}

// [SECTION] opening

namespace {

// Logs the reason with the path and closes the archive, so a refused archive is already closed
// when the caller sees the result.
int refuse(Archive* archive, const char* path, const char* why) {
    char line[2048];
    std::snprintf(line, sizeof line, "アーカイブ：%s を読めません（%s）。\n", path, why);
    kitLog(line);
    closeArchive(archive);
    return kArchiveRefused;
}

// Reads the stored header block and decodes it (Huffman over the whole block, then LZ).
int loadHeaderBlock(Archive* a, const char* path) {
    const ArchiveHeader& h = a->header;
    const uint64_t fileSize = (uint64_t)a->fileSize;
    // Raw header block: read as stored and unscrambled from position 0.
    if (h.flags & kArchiveFlagRawHeaderBlock) {
        if (!fits(h.headerBlockPos, h.headerBlockSize, fileSize)) return refuse(a, path, "ヘッダーブロックが範囲外");
        a->block = (uint8_t*)kitAllocMemory(h.headerBlockSize);
        if (!a->block) {
            closeArchive(a);
            return kArchiveMissing;
        }
        a->blockSize = h.headerBlockSize;
        rawFileSeek(a->rawHandle, (int64_t)h.headerBlockPos);
        if (rawFileRead(a->block, h.headerBlockSize, a->rawHandle) != (int64_t)h.headerBlockSize) {
            return refuse(a, path, "ヘッダーブロックが読めない");
        }
        if (!a->noKey) xorArchiveBytes(a->block, a->blockSize, 0, a->key);
        return 0;
    }
    // Coded header block: its stream runs from headerBlockPos to the end of the file.
    if (h.headerBlockPos >= fileSize) return refuse(a, path, "ヘッダーブロックが範囲外");
    const uint64_t storedBytes = fileSize - h.headerBlockPos;
    uint8_t* stored = (uint8_t*)kitAllocMemory(storedBytes);
    if (!stored) {
        closeArchive(a);
        return kArchiveMissing;
    }
    rawFileSeek(a->rawHandle, (int64_t)h.headerBlockPos);
    int result = 0;
    uint8_t* lzStream = nullptr;
    int64_t lzBytes = -1;
    if (rawFileRead(stored, (int64_t)storedBytes, a->rawHandle) != (int64_t)storedBytes) {
        result = kArchiveRefused;
    } else {
        if (!a->noKey) xorArchiveBytes(stored, storedBytes, 0, a->key);
        // A first pass with no output buffer is used for its length, which sizes the buffer for
        // the second pass.
        lzBytes = decodeArchiveHuffman(stored, storedBytes, nullptr, 0);
        if (lzBytes < 0) result = kArchiveRefused;
    }
    if (result == 0) {
        lzStream = (uint8_t*)kitAllocMemory((size_t)lzBytes);
        if (!lzStream) result = kArchiveMissing;
        else if (decodeArchiveHuffman(stored, storedBytes, lzStream, (uint64_t)lzBytes) != lzBytes) result = kArchiveRefused;
    }
    kitFreeMemory(stored);
    // Checked before allocating: the declared block size must be one that an LZ stream of lzBytes
    // bytes can yield.
    if (result == 0 && h.headerBlockSize > maxArchiveLzOutput((uint64_t)lzBytes)) result = kArchiveRefused;
    if (result == 0) {
        a->block = (uint8_t*)kitAllocMemory(h.headerBlockSize);
        a->blockSize = h.headerBlockSize;
        if (!a->block) result = kArchiveMissing;
        else if (decodeArchiveLz(lzStream, (uint64_t)lzBytes, a->block, h.headerBlockSize) != (int64_t)h.headerBlockSize)
            result = kArchiveRefused;
    }
    kitFreeMemory(lzStream);
    // Lack of memory closes without a log line; every other failure here is logged through refuse.
    if (result == kArchiveMissing) {
        closeArchive(a);
        return kArchiveMissing;
    }
    if (result != 0) return refuse(a, path, "ヘッダーブロックを展開できない");
    return 0;
}

}  // namespace

int openArchive(Archive* a, const char* path, const char* keyString, size_t keyLength) {
    // Zeroing gives each field a defined value before any early return, and rawHandle -1 makes
    // closeArchive skip the file close.
    std::memset(a, 0, sizeof *a);
    a->rawHandle = -1;
    if (!keyString) {
        keyString = defaultArchiveKeyString();
        keyLength = std::strlen(keyString);
    }
    // The key string is cut to 63 bytes and NUL-terminated inside its 64-byte array.
    a->keyLength = keyLength > kMaxArchiveKeyString ? kMaxArchiveKeyString : keyLength;
    std::memcpy(a->keyString, keyString, a->keyLength);
    a->keyString[a->keyLength] = '\0';

    a->rawHandle = rawFileOpen(path, 0);
    if (a->rawHandle < 0) return kArchiveMissing;
    a->fileSize = rawFileSize(a->rawHandle);
    uint8_t head[sizeof(ArchiveHeader)];
    int64_t got = rawFileRead(head, sizeof head, a->rawHandle);
    // Too short for the magic and version, or a mismatch, is taken as not an archive: missing,
    // with no log line; only after that does a short header become a logged refusal.
    if (got < 4 || (head[0] | head[1] << 8) != kArchiveMagic || (head[2] | head[3] << 8) != kArchiveVersion) {
        closeArchive(a);
        return kArchiveMissing;
    }
    if (got < (int64_t)sizeof head) return refuse(a, path, "ヘッダーが途中で切れている");
    std::memcpy(&a->header, head, sizeof head);
    a->noKey = (a->header.flags & kArchiveFlagNoKey) ? 1 : 0;
    a->codePage = settleArchiveCodePage(a->header.codePage);
    // The key comes from the stored, possibly cut, key string, and is made only when the archive
    // is scrambled.
    if (!a->noKey) makeArchiveKey(a->keyString, a->keyLength, a->key);
    int loaded = loadHeaderBlock(a, path);
    if (loaded != 0) return loaded;
    // Only the low 32 bits of each table offset are used.
    a->fileTable = a->header.fileTableOffset & 0xFFFFFFFFu;
    a->dirTable = a->header.dirTableOffset & 0xFFFFFFFFu;
    const char* why = nullptr;
    if (checkArchiveTables(*a, &why) != 0) return refuse(a, path, why);
    return 0;
}

void closeArchive(Archive* a) {
    // Resets what it frees, so a second call closes and frees nothing twice.
    if (a->rawHandle >= 0) rawFileClose(a->rawHandle);
    a->rawHandle = -1;
    kitFreeMemory(a->block);
    a->block = nullptr;
    a->blockSize = 0;
}
