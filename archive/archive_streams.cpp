// The asset-archive reader: settings, the archive table and lookup cache, the open-file table, the
// read streams on archived files, the file search, and the kit's stream-function table.
#include "archive/archive_streams.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "archive/archive_decode.h"
#include "archive/archive_dirs.h"
#include "archive/archive_format.h"
#include "kit/files.h"
#include "kit/raw_files.h"
#include "kit/text.h"
#include "kit/win32.h"

namespace {

// [SECTION] state

struct ArchiveSlot {
    // Counts the open files, searches and lookups holding the archive; releaseUnusedLocked closes
    // and frees any slot whose count is below 1.
    int useCount;
    char path[kMaxFullPath + 72];      // upper-case full path with the extension: the archive's identity
    char openPath[kMaxFullPath + 72];  // the same path as spelt by the caller, for the raw opens
    Archive archive;
};

// One read stream on a file inside an archive: a coded file is decoded whole into contents at
// open, and a plain file is read straight from the archive and unscrambled on each read.
struct ArchiveStream {
    Archive* archive;
    ArchiveFileEntry entry;
    ArchiveFileForm form;
    uint8_t* contents;  // the decoded contents of a coded file; nullptr for a plain one
    uint8_t* work;      // stored bytes while they are read
    int64_t workBytes;
    int rawHandle;      // the stream's own handle on the archive file
    // Copied from the archive at open; while set, no bytes are unscrambled.
    int noKey;
    uint8_t key[kArchiveKeyBytes];
    // Set when a read starts at or past the file's size, cleared by a read that returns data and
    // by a seek.
    int endFlag;
    // Counted in the file's own bytes, from 0 to entry.dataSize.
    uint64_t position;
    int async;
    // 0 none, 1 the stored data of a coded file being read, 2 part of a plain file being read.
    int pending;
    uint8_t* pendingBuffer;
    uint64_t pendingPosition;  // position in the file of the first byte of a plain read
    int broken;                // a pending decode failed: the stream reads nothing
};

// An open file is either a stream inside an archive (kind, slot and stream are used) or a plain
// disk file (only rawHandle is used).
enum { kFileArchive = 1, kFileDisk = 2 };

struct OpenFile {
    int kind;
    int slot;
    int rawHandle;  // disk files
    ArchiveStream stream;
};

// inArchive selects which fields are live: slot, dir, next and the pattern for an archive search,
// inner for a disk search.
struct ArchiveSearch {
    int inArchive;
    int slot;
    int inner;  // disk: the raw search
    uint64_t dir;
    // Index of the next candidate: the directory's entries come first, then "." at entryCount and
    // ".." after it.
    uint64_t next;
    size_t patternBytes;
    uint8_t pattern[kMaxFullPath];  // upper-case, the archive's code page
};

// setUpMutex guards readerSetUp and the creation and deletion of section; section is the kit
// critical section that Locked holds around the tables.
std::mutex setUpMutex;
int readerSetUp = 0;
int section = -1;

// An empty extension makes findArchiveForPath try archives ending in ".DXA".
char extension[64];
size_t extensionLength = 0;
// Passed to openArchive only while keySet, so it affects only archives opened after it is set;
// archives already in slots keep their key.
char keyString[kMaxArchiveKeyString + 1];
size_t keyLength = 0;
int keySet = 0;

ArchiveSlot* slots[kMaxOpenArchives];

// Remembers the last archive found: folderLength is the length of the folder part of the path that
// the archive stands for, so a later path under that folder skips the scan over the folder levels.
struct LookupCache {
    int valid;
    char path[kMaxFullPath + 72];
    char openPath[kMaxFullPath + 72];
    size_t folderLength;
    int slot;
} cache;

// A handle's low 28 bits index this table.
OpenFile* openFiles[kMaxOpenArchivedFiles];
int openFileCount = 0;
// The free-slot search starts here, so indices are handed out in turn instead of the lowest freed
// index being reused at once.
int freeHint = 0;
// A search handle is an index into this table; an ended search leaves nullptr, and
// findFirstArchivedFile reuses that entry.
std::vector<ArchiveSearch*> searchTable;

// Creates the critical section on first use; the mutex makes racing first calls create it only
// once.
void setUp() {
    std::lock_guard<std::mutex> lock(setUpMutex);
    if (readerSetUp) return;
    section = createCriticalSection();
    readerSetUp = 1;
}

// Holds the reader's critical section for its scope, first making sure the section exists.
struct Locked {
    Locked() {
        setUp();
        enterCriticalSection(section);
    }
    ~Locked() { leaveCriticalSection(section); }
};

// Ignores an out-of-range or empty slot and never counts below 0; the archive stays open until
// releaseUnusedLocked frees it.
void dropUse(int slot) {
    if (slot < 0 || slot >= kMaxOpenArchives || !slots[slot]) return;
    if (slots[slot]->useCount > 0) slots[slot]->useCount -= 1;
}

// The caller must already hold the lock; returns how many archives were closed.
int releaseUnusedLocked() {
    int released = 0;
    for (int i = 0; i < kMaxOpenArchives; ++i) {
        if (slots[i] && slots[i]->useCount < 1) {
            closeArchive(&slots[i]->archive);
            kitFreeMemory(slots[i]);
            slots[i] = nullptr;
            ++released;
        }
    }
    return released;
}

// On a case-sensitive disk the upper-case identity could name another folder than the caller's
// spelling, so archives are opened by the spelling and told apart by the identity.
int acquireArchive(const std::string& path, const std::string& openPath, int trySlot) {
    // The identity and the spelling come from the same full path, one of them upper-cased in
    // place, so their lengths must match; the check also refuses a path too long for the slot
    // buffers with its terminator.
    if (path.size() >= sizeof(ArchiveSlot::path) || openPath.size() != path.size()) return -1;
    // The hinted slot is compared with the identity again because it may have been released and
    // reused for another archive.
    if (trySlot >= 0 && trySlot < kMaxOpenArchives && slots[trySlot] && path == slots[trySlot]->path) {
        slots[trySlot]->useCount += 1;
        return trySlot;
    }
    for (int i = 0; i < kMaxOpenArchives; ++i) {
        if (slots[i] && path == slots[i]->path) {
            slots[i]->useCount += 1;
            return i;
        }
    }
    int free = -1;
    // Pass 0 looks for an empty slot; pass 1 first closes every unused archive and then looks
    // again. With every slot filled and one archive at useCount 0, pass 1 frees that slot and
    // takes it.
    for (int pass = 0; pass < 2 && free < 0; ++pass) {
        if (pass == 1) releaseUnusedLocked();
        for (int i = 0; i < kMaxOpenArchives; ++i) {
            if (!slots[i]) {
                free = i;
                break;
            }
        }
    }
    if (free < 0) return -1;
    ArchiveSlot* slot = (ArchiveSlot*)kitAllocMemory(sizeof(ArchiveSlot));
    if (!slot) return -1;
    std::memset(slot, 0, sizeof *slot);
    if (openArchive(&slot->archive, openPath.c_str(), keySet ? keyString : nullptr, keyLength) != 0) {
        kitFreeMemory(slot);
        return -1;
    }
    // The first use belongs to the caller, who must drop it.
    slot->useCount = 1;
    std::memcpy(slot->path, path.c_str(), path.size() + 1);
    std::memcpy(slot->openPath, openPath.c_str(), openPath.size() + 1);
    slots[free] = slot;
    return free;
}

// CP932 byte i begins a two-byte character whose trail byte follows.
int isCp932Pair(const std::string& s, size_t i) {
    // A pair needs a lead byte, a byte after it, and a trail byte from 0x40 to 0xFC other than
    // 0x7F.
    if (i + 1 >= s.size() || !isCp932Lead((unsigned char)s[i])) return 0;
    unsigned char t = (unsigned char)s[i + 1];
    return t >= 0x40 && t <= 0xFC && t != 0x7F;
}

// The trail byte of each pair is skipped, so a trail byte from 0x61 to 0x7A keeps its value
// instead of being changed as if it were a lower-case letter.
void upperKitPath(std::string* s) {
    for (size_t i = 0; i < s->size(); ++i) {
        if (isCp932Pair(*s, i)) {
            ++i;
            continue;
        }
        char& c = (*s)[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    }
}

// [SECTION] streams

OpenFile* fileOf(uint32_t handle) {
    // The high 4 bits carry the bits that openArchivedFile adds to each handle and are masked off;
    // this lookup does not take the lock.
    uint32_t index = handle & 0x0FFFFFFFu;
    if (index >= (uint32_t)kMaxOpenArchivedFiles) return nullptr;
    return openFiles[index];
}

void logStreamRefusal(const char* path) {
    char line[2048];
    std::snprintf(line, sizeof line, "アーカイブ内ファイル：%s のデータを展開できません。\n", path);
    kitLog(line);
}

// The stored bytes are in the work buffer: unscramble and decode them into the contents.
int decodeWork(ArchiveStream* s) {
    // The key stream starts at position dataSize, the same point a plain file's read at position 0
    // uses.
    if (!s->noKey) xorArchiveBytes(s->work, (uint64_t)s->workBytes, s->entry.dataSize, s->key);
    int result = decodeArchivedFile(s->form, s->work, (uint64_t)s->workBytes, s->contents);
    // The work buffer is freed whether the decode succeeded or not.
    kitFreeMemory(s->work);
    s->work = nullptr;
    return result;
}

// Waits for the raw read by polling every millisecond, then finishes the stream's single pending
// operation.
void finishPending(ArchiveStream* s) {
    if (s->pending == 0) return;
    while (rawFileIdle(s->rawHandle) == 0) sleepThread(1);
    int64_t got = rawFileLastRead(s->rawHandle);
    if (s->pending == 1) {
        if (got != s->workBytes || decodeWork(s) != 0) {
            // After a short read decodeWork never ran, so the work buffer is freed here; after a
            // failed decode it is already null.
            kitFreeMemory(s->work);
            s->work = nullptr;
            // A failed deferred decode leaves the handle at its end, as the synchronous open refuses
            // the file: reads give 0 and the end test reports the end, so a read loop terminates.
            s->broken = 1;
            s->endFlag = 1;
            logStreamRefusal("(非同期読み込み)");
        }
    } else if (got > 0 && !s->noKey) {
        // Only the bytes actually read are unscrambled, at the key position recorded before
        // readArchiveStream advanced the stream.
        xorArchiveBytes(s->pendingBuffer, (uint64_t)got, s->entry.dataSize + s->pendingPosition, s->key);
    }
    s->pending = 0;
}

void freeStream(ArchiveStream* s) {
    kitFreeMemory(s->contents);
    kitFreeMemory(s->work);
    s->contents = nullptr;
    s->work = nullptr;
    if (s->rawHandle >= 0) rawFileClose(s->rawHandle);
    // The pointers are nulled and the handle set to -1, so a second call does not close the handle
    // again.
    s->rawHandle = -1;
}

// 0, -1 when the archive does not hold the file, kArchiveRefused when its stored data is bad.
int openArchiveStream(ArchiveStream* s, int slot, const std::string& inner, int async) {
    Archive* a = &slots[slot]->archive;
    std::memset(s, 0, sizeof *s);
    s->rawHandle = rawFileOpen(slots[slot]->openPath, async);
    if (s->rawHandle < 0) return -1;
    uint64_t entryOffset, dirOffset;
    // The lookup also gives the offset of the file's directory, which is needed to make the file's
    // key.
    if (findArchiveEntry(*a, (const uint8_t*)inner.data(), inner.size(), &entryOffset, &dirOffset) != 0 ||
        archiveEntryAt(*a, entryOffset, &s->entry) != 0) {
        freeStream(s);
        return -1;
    }
    s->archive = a;
    s->form = archiveFileForm(*a, s->entry);
    s->noKey = a->noKey;
    s->async = async ? 1 : 0;
    if (!s->noKey) {
        std::string fileKey;
        if (makeFileKeyString(*a, dirOffset, s->entry, &fileKey) < 0) {
            logStreamRefusal(slots[slot]->path);
            freeStream(s);
            return kArchiveRefused;
        }
        makeArchiveKey(fileKey.data(), fileKey.size(), s->key);
    }
    // A file with neither compression stage is plain: no buffers are made, and each read goes to
    // the archive.
    if (s->form.lzSize == kArchiveNone && s->form.huffmanSize == kArchiveNone) return 0;

    s->workBytes = archiveStoredLength(s->form);
    s->contents = (uint8_t*)kitAllocMemory(s->entry.dataSize);
    // A negative stored length leaves work null, and the open fails with -1.
    s->work = s->workBytes >= 0 ? (uint8_t*)kitAllocMemory((size_t)s->workBytes) : nullptr;
    if (!s->contents || !s->work) {
        freeStream(s);
        return -1;
    }
    rawFileSeek(s->rawHandle, (int64_t)(a->header.dataStart + s->entry.dataAddress));
    int64_t got = rawFileRead(s->work, s->workBytes, s->rawHandle);
    // The read is only queued; the check and decode happen in finishPending, called by the next
    // read, tell, seek, end test, poll or close.
    if (s->async) {
        s->pending = 1;
        return 0;
    }
    if (got != s->workBytes || decodeWork(s) != 0) {
        logStreamRefusal(slots[slot]->path);
        freeStream(s);
        return kArchiveRefused;
    }
    return 0;
}

uint64_t readArchiveStream(ArchiveStream* s, uint8_t* buffer, uint64_t n) {
    finishPending(s);
    if (s->broken || s->endFlag) return 0;
    if (s->position >= s->entry.dataSize) {
        s->endFlag = 1;
        return 0;
    }
    // Example: dataSize 100, position 90 and n 50 give n 10 and position 100; the next read sets
    // endFlag and returns 0.
    if (n > s->entry.dataSize - s->position) n = s->entry.dataSize - s->position;
    if (s->contents) {
        std::memcpy(buffer, s->contents + s->position, n);
    } else {
        int64_t at = (int64_t)(s->archive->header.dataStart + s->entry.dataAddress + s->position);
        // The handle is moved only when its position differs, as after a seek or when another read
        // moved it.
        if (rawFileTell(s->rawHandle) != at) rawFileSeek(s->rawHandle, at);
        int64_t got = rawFileRead(buffer, (int64_t)n, s->rawHandle);
        if (got < 0) got = 0;
        if (s->async) {
            // The buffer holds scrambled bytes until finishPending runs on a later call.
            s->pending = 2;
            s->pendingBuffer = buffer;
            s->pendingPosition = s->position;
        } else if (!s->noKey) {
            xorArchiveBytes(buffer, (uint64_t)got, s->entry.dataSize + s->position, s->key);
        }
        // The archive file was checked to hold the whole file; a short read means it changed on disk.
        n = (uint64_t)got;
    }
    s->endFlag = 0;
    s->position += n;
    return n;
}

// [SECTION] search

std::string kitNameOf(const Archive& a, const uint8_t* name, size_t bytes) {
    std::string out;
    // A name that converts to nothing becomes "?", so the entry is still listed.
    if (convertCharCode((const char*)name, bytes, (int)a.codePage, kKitCharCode, &out) != 0 && out.empty()) out.push_back('?');
    return out;
}

// Reports the next candidate that matches: the directory's entries in table order, then "." and,
// except in the root, "..". 0, or -1 when none is left.
int nextInArchive(ArchiveSearch* search, FileInfo* info) {
    const Archive& a = slots[search->slot]->archive;
    ArchiveDirectory dir;
    if (archiveDirAt(a, search->dir, &dir) != 0) return -1;
    // The root lists only "."; any other directory lists "." and "..". Example: 3 entries in a
    // subfolder give indices 3 for ".", 4 for "..", and the search ends when next reaches 5.
    const uint64_t extra = dir.parentOffset == kArchiveNone ? 1 : 2;
    for (uint64_t i = search->next; i < dir.entryCount + extra; ++i) {
        std::memset(info, 0, sizeof *info);
        if (i >= dir.entryCount) {
            const char* dots = i == dir.entryCount ? "." : "..";
            std::string text = archiveAsciiText(a.codePage, dots);
            // The dots are converted to the archive's code page first, so a pattern such as "*"
            // matches them as it matches names.
            if (matchWildcard(a.codePage, (const uint8_t*)text.data(), text.size(), search->pattern,
                              search->patternBytes) != 0) {
                continue;
            }
            std::snprintf(info->Name, sizeof info->Name, "%s", dots);
            info->DirFlag = 1;
            search->next = i + 1;
            return 0;
        }
        ArchiveFileEntry entry;
        ArchiveName name;
        uint64_t at = archiveDirEntryOffset(dir, i);
        // A damaged entry ends the search instead of being skipped.
        if (at == kArchiveNone || archiveEntryAt(a, at, &entry) != 0 || archiveNameAt(a, entry.nameOffset, &name) != 0) {
            return -1;
        }
        // The upper-case name is matched against the upper-case pattern, so matching ignores case,
        // while the display name is what gets reported.
        size_t upperBytes = archiveNameLength(a.codePage, name.upper, (size_t)name.units * 4);
        if (matchWildcard(a.codePage, name.upper, upperBytes, search->pattern, search->patternBytes) != 0) continue;
        size_t displayBytes = archiveNameLength(a.codePage, name.display, (size_t)name.units * 4);
        cp932Copy(info->Name, sizeof info->Name, kitNameOf(a, name.display, displayBytes).c_str());
        info->DirFlag = (entry.attributes & kArchiveDirAttribute) ? 1 : 0;
        info->Size = info->DirFlag ? 0 : (int64_t)entry.dataSize;
        fileTimeToDate(entry.creationTime, &info->CreationTime);
        fileTimeToDate(entry.lastWriteTime, &info->LastWriteTime);
        search->next = i + 1;
        return 0;
    }
    // Once every candidate is used up, next stays at the end, and later calls return -1 at once.
    search->next = dir.entryCount + extra;
    return -1;
}

int firstInArchive(ArchiveSearch* search, const std::string& inner, FileInfo* info) {
    const Archive& a = slots[search->slot]->archive;
    std::string upper = inner;
    upperArchiveText(a.codePage, (uint8_t*)upper.data(), upper.size());
    size_t dirBytes, nameStart;
    // Only the last part of the path is a wildcard pattern; the folder part is resolved from the
    // root.
    splitArchivePath(a.codePage, (const uint8_t*)upper.data(), upper.size(), &dirBytes, &nameStart);
    size_t patternBytes = upper.size() - nameStart;
    if (patternBytes > sizeof search->pattern) return -1;
    std::memcpy(search->pattern, upper.data() + nameStart, patternBytes);
    search->patternBytes = patternBytes;
    search->dir = kArchiveRootDir;
    if (dirBytes > 0 && setArchiveDir(a, kArchiveRootDir, (const uint8_t*)upper.data(), dirBytes, &search->dir) != 0) {
        return -1;
    }
    search->next = 0;
    return nextInArchive(search, info);
}

ArchiveSearch* searchOf(int handle) {
    if (handle < 0 || (size_t)handle >= searchTable.size()) return nullptr;
    return searchTable[handle];
}

// [SECTION] the kit's table

const KitStreamFunctions streamTable = {
    openArchivedFile,     closeArchivedFile,    tellArchivedFile,     seekArchivedFile, readArchivedFile,
    checkArchivedFileEnd, pollArchivedFile,     changeCurrentDir,     getCurrentDir,    getCurrentDirSized,
    findFirstArchivedFile, findNextArchivedFile, endArchivedFileSearch,
};

// The kit's entry for the reader: the stream table plus start-up, shutdown and the two settings.
const KitArchiveReader readerEntry = {
    &streamTable, initArchiveReader, endArchiveReader, setArchiveExtension, setArchiveKeyString,
};

}  // namespace

void installArchiveReader() { registerArchiveReader(&readerEntry); }

// [SECTION] settings, start-up and shutdown

int initArchiveReader() {
    {
        std::lock_guard<std::mutex> lock(setUpMutex);
        // A second start-up while the reader is set up is refused with -1.
        if (readerSetUp) return -1;
    }
    Locked lock;
    releaseUnusedLocked();
    return 0;
}

int endArchiveReader() {
    // The mutex is held throughout, so setUp cannot create a new section while this one is being
    // deleted; only unused archives are closed here.
    std::lock_guard<std::mutex> lock(setUpMutex);
    if (!readerSetUp) return -1;
    enterCriticalSection(section);
    releaseUnusedLocked();
    leaveCriticalSection(section);
    deleteCriticalSection(section);
    section = -1;
    readerSetUp = 0;
    return 0;
}

int setArchiveExtension(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    // A null, empty or 64-character-or-longer extension clears the setting, falling back to "DXA".
    if (length == 0 || length >= 64) {
        extensionLength = 0;
        extension[0] = '\0';
        return 0;
    }
    std::memcpy(extension, text, length + 1);
    extensionLength = length;
    return 0;
}

int setArchiveKeyString(const char* text) {
    if (!text) {
        keySet = 0;
        keyLength = 0;
        std::memset(keyString, 0, sizeof keyString);
        return 0;
    }
    keyLength = std::strlen(text);
    // A longer text is cut to kMaxArchiveKeyString bytes.
    if (keyLength > kMaxArchiveKeyString) keyLength = kMaxArchiveKeyString;
    std::memcpy(keyString, text, keyLength);
    keyString[keyLength] = '\0';
    keySet = 1;
    return 0;
}

// [SECTION] lookup

int archiveFolderLevels(const std::string& path, std::vector<size_t>* levelEnds) {
    levelEnds->clear();
    // The first character always belongs to the first level's name ("C:", "/TMP"); a network path
    // keeps both leading backslashes in it.
    size_t i = (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') ? 2 : 1;
    size_t levelStart = 0;
    if (path.empty()) return -1;
    // A path starting with a two-byte character starts the scan after that character.
    if (isCp932Pair(path, 0)) i = 2;
    while (i < path.size()) {
        if (isCp932Pair(path, i)) {
            i += 2;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') {
            if (i == levelStart) return -1;
            levelEnds->push_back(i);
            levelStart = i + 1;
        }
        ++i;
    }
    return 0;
}

// Returns a slot that holds one use, which the caller must drop, with inner set to the path inside
// the archive in the archive's code page; -1 when no archive covers the path.
int findArchiveForPath(const char* path, std::string* inner) {
    std::string spelt;
    if (getFullPath(path, &spelt) != 0) return -1;
    std::string full = spelt;
    upperKitPath(&full);
    const char* ext = extensionLength ? extension : "DXA";
    int slot = -1;
    size_t innerStart = 0;
    // A hit needs a separator right after the cached folder. With the folder "C:\GAME\DATA" of
    // length 12, "C:\GAME\DATA\X.BMP" hits, while "C:\GAME\DATABASE\X" has 'B' at index 12 and
    // misses.
    if (cache.valid && full.size() > cache.folderLength && full.compare(0, cache.folderLength, cache.path, cache.folderLength) == 0 &&
        (full[cache.folderLength] == '\\' || full[cache.folderLength] == '/')) {
        slot = acquireArchive(cache.path, cache.openPath, cache.slot);
        // When the cached archive cannot be acquired, the lookup fails without scanning the levels
        // again.
        if (slot < 0) return -1;
        innerStart = cache.folderLength + 1;
    } else {
        std::vector<size_t> levels;
        if (archiveFolderLevels(full, &levels) != 0) return -1;
        // The shortest folder is tried first, so the outermost archive on the path wins.
        for (size_t end : levels) {
            std::string candidate = full.substr(0, end) + "." + ext;
            std::string openCandidate = spelt.substr(0, end) + "." + ext;
            slot = acquireArchive(candidate, openCandidate, -1);
            if (slot < 0) continue;
            // A candidate too long for the cache is still used, just not remembered.
            if (candidate.size() < sizeof cache.path) {
                std::memcpy(cache.path, candidate.c_str(), candidate.size() + 1);
                std::memcpy(cache.openPath, openCandidate.c_str(), openCandidate.size() + 1);
                cache.folderLength = end;
                cache.slot = slot;
                cache.valid = 1;
            }
            innerStart = end + 1;
            break;
        }
        if (slot < 0) return -1;
    }
    std::string kitInner = full.substr(innerStart);
    if (convertCharCode(kitInner.data(), kitInner.size(), kKitCharCode, (int)slots[slot]->archive.codePage, inner) != 0) {
        // The use taken above is dropped, because the caller gets -1 and holds nothing.
        dropUse(slot);
        return -1;
    }
    return slot;
}

void releaseArchiveUse(int slot) {
    Locked lock;
    dropUse(slot);
}

int releaseUnusedArchives() {
    Locked lock;
    return releaseUnusedLocked();
}

// 1 for a stream inside an archive, 0 for a disk file, -1 for an unknown handle.
int isArchivedStream(uint32_t handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    return f->kind == kFileArchive ? 1 : 0;
}

int openArchiveCount() {
    Locked lock;
    int n = 0;
    for (ArchiveSlot* s : slots) n += s != nullptr;
    return n;
}

int openArchivedFileCount() {
    Locked lock;
    return openFileCount;
}

// [SECTION] stream functions

uint32_t openArchivedFile(const char* path, const char* mode, int async) {
    (void)mode;  // the raw files are opened for reading, whatever the caller asks
    if (!path) return 0;
    Locked lock;
    // Every open file counts, whether it is archived or on disk.
    if (openFileCount >= kMaxOpenArchivedFiles) {
        kitLog("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int index = -1;
    for (int k = 0; k < kMaxOpenArchivedFiles; ++k) {
        int i = (freeHint + k) % kMaxOpenArchivedFiles;
        if (!openFiles[i]) {
            index = i;
            break;
        }
    }
    if (index >= 0) freeHint = (index + 1) % kMaxOpenArchivedFiles;
    OpenFile* f = index >= 0 ? (OpenFile*)kitAllocMemory(sizeof(OpenFile)) : nullptr;
    if (!f) {
        kitLog("ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    std::memset(f, 0, sizeof *f);
    // Both handles start at -1, so the cleanup after a failed open does not close handle 0.
    f->rawHandle = -1;
    f->stream.rawHandle = -1;
    std::string inner;
    int slot = findArchiveForPath(path, &inner);
    if (slot >= 0) {
        if (openArchiveStream(&f->stream, slot, inner, async) == 0) {
            f->kind = kFileArchive;
            f->slot = slot;
            openFiles[index] = f;
            openFileCount += 1;
            // fileOf masks these bits off again, so only the low 28 bits select the entry.
            return (uint32_t)index | kArchivedFileHandleBits;
        }
        // The file is absent from the archive or was refused; the use is dropped and the path is
        // tried on disk as given.
        dropUse(slot);
    }
    f->rawHandle = rawFileOpen(path, async);
    if (f->rawHandle >= 0) {
        f->kind = kFileDisk;
        f->slot = -1;
        openFiles[index] = f;
        openFileCount += 1;
        return (uint32_t)index | kArchivedFileHandleBits;
    }
    kitFreeMemory(f);
    return 0;
}

int closeArchivedFile(uint32_t handle) {
    Locked lock;
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    if (f->kind == kFileArchive) {
        // A queued read is finished before its buffers are freed.
        finishPending(&f->stream);
        freeStream(&f->stream);
        dropUse(f->slot);
    } else {
        rawFileClose(f->rawHandle);
    }
    openFiles[handle & 0x0FFFFFFFu] = nullptr;
    kitFreeMemory(f);
    openFileCount -= 1;
    return 0;
}

int64_t tellArchivedFile(uint32_t handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    if (f->kind == kFileDisk) return rawFileTell(f->rawHandle);
    // A pending read is settled first, so a failed deferred decode is applied before the position
    // is reported.
    finishPending(&f->stream);
    return (int64_t)f->stream.position;
}

int seekArchivedFile(uint32_t handle, int64_t offset, int origin) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    int64_t size = f->kind == kFileDisk ? rawFileSize(f->rawHandle) : (int64_t)f->stream.entry.dataSize;
    int64_t current = f->kind == kFileDisk ? rawFileTell(f->rawHandle) : (int64_t)f->stream.position;
    // Origin 1 is the current position, 2 the end, anything else the start. Example: size 100 with
    // origin 2 and offset -30 gives 70; an offset of +10 is clamped to 100 instead of moving past
    // the end.
    int64_t base = origin == 1 ? current : origin == 2 ? size : 0;
    // Clamped to 0 .. size, without overflow.
    int64_t target;
    // The sum is tested before it is computed, so offsets near the int64 limits clamp rather than
    // overflow.
    if (offset > 0 && base > INT64_MAX - offset) target = size;
    else if (offset < 0 && base < INT64_MIN - offset) target = 0;
    else target = base + offset;
    if (target > size) target = size;
    if (target < 0) target = 0;
    if (f->kind == kFileDisk) return rawFileSeek(f->rawHandle, target);
    finishPending(&f->stream);
    f->stream.position = (uint64_t)target;
    // A seek clears the end state even when it lands at the end; the next read sets it again.
    f->stream.endFlag = 0;
    return 0;
}

int64_t readArchivedFile(void* buffer, size_t itemSize, size_t itemCount, uint32_t handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    if (itemSize == 0 || itemCount == 0 || !buffer) return 0;
    // The byte count saturates instead of wrapping when itemSize times itemCount overflows.
    uint64_t bytes = itemCount > UINT64_MAX / itemSize ? UINT64_MAX : (uint64_t)itemSize * itemCount;
    if (f->kind == kFileDisk) {
        if (bytes > (uint64_t)INT64_MAX) bytes = (uint64_t)INT64_MAX;
        int64_t got = rawFileRead(buffer, (int64_t)bytes, f->rawHandle);
        return got < 0 ? -1 : got / (int64_t)itemSize;
    }
    uint64_t got = readArchiveStream(&f->stream, (uint8_t*)buffer, bytes);
    // Whole items are counted: with itemSize 4, 10 items asked and 30 bytes left, 30 bytes are
    // read and 7 returned, and the 2 trailing bytes are still consumed.
    return (int64_t)(got / itemSize);
}

int checkArchivedFileEnd(uint32_t handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    // -1 means at the end, 0 not yet.
    if (f->kind == kFileDisk) return rawFileEof(f->rawHandle) == 1 ? -1 : 0;
    finishPending(&f->stream);
    return f->stream.endFlag || f->stream.broken ? -1 : 0;
}

int pollArchivedFile(uint32_t handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return -1;
    if (f->kind == kFileDisk) return rawFileIdle(f->rawHandle);
    // 1 once nothing is pending; while the raw read is busy, 0. When it has finished, the pending
    // work completes here.
    if (f->stream.pending == 0) return 1;
    if (rawFileIdle(f->stream.rawHandle) != 1) return 0;
    finishPending(&f->stream);
    return 1;
}

int changeCurrentDir(const char* path) {
    if (!path) return -1;
    // Archives are not involved; a folder that does not exist leaves the current one.
    if (chdir(mapPath(path).c_str()) != 0) return 0;
    return 0;
}

int getCurrentDir(char* buffer) { return getCurrentDirSized(buffer, kMaxFullPath); }

int getCurrentDirSized(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    // A failed getcwd leaves an empty string, and 0 is still returned.
    if (!getcwd(buffer, size)) buffer[0] = '\0';
    return 0;
}

// Searches inside an archive when the pattern's path falls under one and on disk otherwise; an
// archive search keeps its use on the archive until endArchivedFileSearch.
int findFirstArchivedFile(const char* pattern, FileInfo* info) {
    if (!pattern || !info) return -1;
    Locked lock;
    ArchiveSearch* search = (ArchiveSearch*)kitAllocMemory(sizeof(ArchiveSearch));
    if (!search) return -1;
    std::memset(search, 0, sizeof *search);
    search->inner = -1;
    std::string inner;
    int slot = findArchiveForPath(pattern, &inner);
    if (slot >= 0) {
        search->inArchive = 1;
        search->slot = slot;
        if (firstInArchive(search, inner, info) != 0) {
            dropUse(slot);
            kitFreeMemory(search);
            return -1;
        }
    } else {
        search->inner = rawFindFirst(pattern, info);
        if (search->inner < 0) {
            kitFreeMemory(search);
            return -1;
        }
    }
    // The first ended search's entry is reused before the table grows.
    for (size_t i = 0; i < searchTable.size(); ++i) {
        if (!searchTable[i]) {
            searchTable[i] = search;
            return (int)i;
        }
    }
    searchTable.push_back(search);
    return (int)searchTable.size() - 1;
}

int findNextArchivedFile(int searchHandle, FileInfo* info) {
    ArchiveSearch* search;
    {
        // The lock covers only the table lookup; the walk itself runs outside it.
        Locked lock;
        search = searchOf(searchHandle);
    }
    if (!search || !info) return -1;
    if (!search->inArchive) return rawFindNext(search->inner, info);
    return nextInArchive(search, info);
}

int endArchivedFileSearch(int searchHandle) {
    Locked lock;
    ArchiveSearch* search = searchOf(searchHandle);
    if (!search) return -1;
    // Undoes the use taken by findFirstArchivedFile, or closes the disk search.
    if (search->inArchive) dropUse(search->slot);
    else rawFindClose(search->inner);
    searchTable[searchHandle] = nullptr;
    kitFreeMemory(search);
    return 0;
}
