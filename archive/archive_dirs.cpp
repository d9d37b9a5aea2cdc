// Directory walks and entry lookup inside one archive.
#include "archive/archive_dirs.h"

#include <cstring>

namespace {

// Separators are recognised by character value, so they are found in every code page; a multi-unit
// character or a cut-off unit has a value of 0x80000000 or more and never matches.
int isSeparator(uint32_t codePage, const uint8_t* text, size_t n) {
    uint32_t v = archiveCharValue(codePage, text, n);
    return v == '\\' || v == '/';
}

// The length of the component that starts at text (up to the next separator or the end).
size_t componentLength(uint32_t codePage, const uint8_t* text, size_t bytes) {
    size_t i = 0;
    while (i < bytes) {
        size_t n = archiveCharLength(codePage, text + i, bytes - i);
        if (isSeparator(codePage, text + i, n)) break;
        i += n;
    }
    return i;
}

}  // namespace

// The probe is built like the stored names (a..z upper-cased, NUL-padded, byte sum), and the unit
// count and sum filter candidates before the full units x 4 byte compare. The first match wins; an
// unreadable entry record ends the search with -1, while an unreadable name only skips that entry.
int findArchiveDirEntry(const Archive& archive, uint64_t dirOffset, const uint8_t* name, size_t bytes,
                        int wantDirectory, uint64_t* entryOffset) {
    std::string upper;
    uint16_t units, sum;
    if (makeArchiveEntryName(archive.codePage, name, bytes, &upper, &units, &sum) != 0) return -1;
    ArchiveDirectory dir;
    if (archiveDirAt(archive, dirOffset, &dir) != 0) return -1;
    for (uint64_t i = 0; i < dir.entryCount; ++i) {
        uint64_t at = archiveDirEntryOffset(dir, i);
        ArchiveFileEntry entry;
        ArchiveName entryName;
        if (at == kArchiveNone || archiveEntryAt(archive, at, &entry) != 0) return -1;
        int isDirectory = (entry.attributes & kArchiveDirAttribute) ? 1 : 0;
        if (isDirectory != (wantDirectory ? 1 : 0)) continue;
        if (archiveNameAt(archive, entry.nameOffset, &entryName) != 0) continue;
        if (entryName.units != units || entryName.sum != sum) continue;
        if (std::memcmp(entryName.upper, upper.data(), (size_t)units * 4) != 0) continue;
        *entryOffset = at;
        return 0;
    }
    return -1;
}

int setArchiveDir(const Archive& archive, uint64_t fromDir, const uint8_t* path, size_t bytes, uint64_t* dirOut) {
    const uint32_t cp = archive.codePage;
    size_t first = archiveCharLength(cp, path, bytes);
    if (bytes == first && first > 0) {
        uint32_t v = archiveCharValue(cp, path, first);
        if (v == '.') {
            *dirOut = fromDir;
            return 0;
        }
        if (v == '\\' || v == '/') {
            *dirOut = kArchiveRootDir;
            return 0;
        }
    }
    // ".." is two characters of the same length, so in a 2-byte code page it is 4 bytes with first
    // at 2.
    if (bytes > 0 && bytes == 2 * first && archiveCharValue(cp, path, first) == '.' &&
        archiveCharValue(cp, path + first, first) == '.') {
        ArchiveDirectory dir;
        if (archiveDirAt(archive, fromDir, &dir) != 0 || dir.parentOffset == kArchiveNone) return -1;
        *dirOut = dir.parentOffset;
        return 0;
    }
    uint64_t current = fromDir;
    size_t i = 0;
    while (i < bytes) {
        size_t length = componentLength(cp, path + i, bytes - i);
        // Length 0 means a separator stands at i, either a leading one or the second of two in a
        // row, and the walk restarts at the root.
        if (length == 0) {
            // An empty component before a separator: back to the root.
            current = kArchiveRootDir;
            i += archiveCharLength(cp, path + i, bytes - i);
            continue;
        }
        uint64_t entryOffset;
        if (findArchiveDirEntry(archive, current, path + i, length, 1, &entryOffset) != 0) return -1;
        ArchiveFileEntry entry;
        if (archiveEntryAt(archive, entryOffset, &entry) != 0) return -1;
        // A directory entry's dataAddress is its record in the directory table, which becomes the
        // directory searched next.
        current = entry.dataAddress;
        i += length;
        if (i < bytes) i += archiveCharLength(cp, path + i, bytes - i);  // the separator; at the end it ends the walk
    }
    *dirOut = current;
    return 0;
}

int findArchiveEntry(const Archive& archive, const uint8_t* path, size_t bytes, uint64_t* entryOffset,
                     uint64_t* dirOffset) {
    const uint32_t cp = archive.codePage;
    size_t lastSeparatorEnd = 0;
    for (size_t i = 0; i < bytes;) {
        size_t n = archiveCharLength(cp, path + i, bytes - i);
        if (isSeparator(cp, path + i, n)) lastSeparatorEnd = i + n;
        i += n;
    }
    uint64_t dir = kArchiveRootDir;
    // Without a separator the file is looked up in the root itself; for a path like \a the walk
    // covers only the lone separator, which also gives the root.
    if (lastSeparatorEnd > 0 && setArchiveDir(archive, kArchiveRootDir, path, lastSeparatorEnd, &dir) != 0) return -1;
    size_t nameBytes = bytes - lastSeparatorEnd;
    if (nameBytes == 0) return -1;
    if (findArchiveDirEntry(archive, dir, path + lastSeparatorEnd, nameBytes, 0, entryOffset) != 0) return -1;
    *dirOffset = dir;
    return 0;
}

// Unlike the lookups, ':' splits too; dirBytes stops before the last split character and nameStart
// is just after it. Example: a\*.png gives dirBytes 1 and nameStart 2; with no split character
// both stay 0.
void splitArchivePath(uint32_t codePage, const uint8_t* path, size_t bytes, size_t* dirBytes, size_t* nameStart) {
    *dirBytes = 0;
    *nameStart = 0;
    for (size_t i = 0; i < bytes;) {
        size_t n = archiveCharLength(codePage, path + i, bytes - i);
        uint32_t v = archiveCharValue(codePage, path + i, n);
        if (v == '\\' || v == '/' || v == ':') {
            *dirBytes = i;
            *nameStart = i + n;
        }
        i += n;
    }
}

// Each ASCII byte is widened to one unit of the code page, in the byte upperArchiveText treats as
// the low one, with zero bytes filling the rest; "." in 1201 becomes the bytes 00 2E.
std::string archiveAsciiText(uint32_t codePage, const char* ascii) {
    std::string out;
    for (const char* p = ascii; *p; ++p) {
        switch (codePage) {
            case 1200: out += *p; out += '\0'; break;
            case 1201: out += '\0'; out += *p; break;
            case 32766: out += *p; out.append(3, '\0'); break;
            case 32767: out.append(3, '\0'); out += *p; break;
            default: out += *p; break;
        }
    }
    return out;
}
