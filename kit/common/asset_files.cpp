// The kit's file layer for asset files: kit handles over the stream-function table (the archive
// reader's while archives are on, else the plain disk one), text lines, search, archive settings, and
// the kit's one reader of whole asset files (pictures, sounds and movies), so the archive lookup
// sits in one place in front of the disk.
#include "kit/asset_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/raw_files.h"
#include "kit/text.h"

namespace {

// [SECTION] the plain disk table

// Its stream handles are the raw handles plus one (0 is the failure of the table).
int rawOfStream(uint32_t handle) { return handle == 0 ? -1 : (int)(handle - 1); }

// The mode is ignored; a raw handle n becomes stream n + 1, so raw 0 is stream 1 and a failed open
// (raw below 0) is the table's failure value 0.
uint32_t plainOpen(const char* path, const char*, int async) {
    int raw = rawFileOpen(path, async);
    return raw < 0 ? 0 : (uint32_t)raw + 1;
}

int plainClose(uint32_t handle) { return rawFileClose(rawOfStream(handle)); }

int64_t plainTell(uint32_t handle) { return rawFileTell(rawOfStream(handle)); }

// Origin 1 is relative to the current position, 2 to the end, anything else to the start; the raw
// layer takes an absolute position. Example: size 100, offset -10, origin 2 seeks to 90. A size
// below 0 means the raw handle is not usable.
int plainSeek(uint32_t handle, int64_t offset, int origin) {
    int raw = rawOfStream(handle);
    int64_t size = rawFileSize(raw);
    if (size < 0) return -1;
    int64_t base = origin == 1 ? rawFileTell(raw) : origin == 2 ? size : 0;
    return rawFileSeek(raw, base + offset);
}

// Answers in whole items, as fread does. Example: itemSize 4 and 10 bytes read gives 2. The
// overflow test keeps itemSize * itemCount within int64_t.
int64_t plainRead(void* buffer, size_t itemSize, size_t itemCount, uint32_t handle) {
    int raw = rawOfStream(handle);
    if (rawFileSize(raw) < 0) return -1;
    if (itemSize == 0 || itemCount == 0) return 0;
    if (itemCount > (size_t)INT64_MAX / itemSize) return -1;
    int64_t got = rawFileRead(buffer, (int64_t)(itemSize * itemCount), raw);
    return got < 0 ? -1 : got / (int64_t)itemSize;
}

// The table's answer for end of file is -1, not 1.
int plainEof(uint32_t handle) {
    int at = rawFileEof(rawOfStream(handle));
    return at != 0 ? -1 : 0;
}

int plainIdle(uint32_t handle) { return rawFileIdle(rawOfStream(handle)); }

int plainChangeDir(const char* path) { return chdir(mapPath(path).c_str()) == 0 ? 0 : -1; }

// On failure the buffer holds an empty string rather than stale bytes.
int plainGetDirSized(char* buffer, size_t size) {
    if (!buffer || size == 0) return -1;
    if (!getcwd(buffer, size)) {
        buffer[0] = '\0';
        return -1;
    }
    return 0;
}

int plainGetDir(char* buffer) { return plainGetDirSized(buffer, kMaxFullPath); }

const KitStreamFunctions plainTable = {
    plainOpen, plainClose,  plainTell,       plainSeek,    plainRead,   plainEof,     plainIdle,
    plainChangeDir, plainGetDir, plainGetDirSized, rawFindFirst, rawFindNext, rawFindClose,
};

// [SECTION] kit handles

struct KitFile {
    // The table this handle was opened through; a later change of the archive setting leaves open
    // handles on their own table.
    const KitStreamFunctions* streams;
    uint32_t stream;
    int64_t size;  // -1 until the end test needs it
};

struct KitSearch {
    const KitStreamFunctions* streams;
    int inner;
};

// Recursive because FileRead_close and FileRead_eof take the lock and then call fileOf, which
// takes it again.
std::recursive_mutex kitMutex;
std::vector<KitFile> files;      // handle = index + 1; streams == nullptr marks a free entry
std::vector<KitSearch> finds;    // handle = index; streams == nullptr marks a free entry
const KitArchiveReader* reader = nullptr;
int useArchives = 1;
std::string extension;
int extensionSet = 0;
std::string keyString;
int keySet = 0;
// Set once any key string was given, even a null one, so a reader registered later is told the
// key.
int keyChanged = 0;

// Callers hold kitMutex while they read the archive flag and the reader.
const KitStreamFunctions* activeStreams() {
    return (useArchives && reader && reader->streams) ? reader->streams : &plainTable;
}

// A copy of the entry (the table may grow under another thread while one reads).
int fileOf(int handle, KitFile* out) {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    if (handle < 1 || (size_t)handle > files.size() || !files[handle - 1].streams) return -1;
    *out = files[handle - 1];
    return 0;
}

}  // namespace

const KitStreamFunctions* plainDiskStreams() { return &plainTable; }

// [SECTION] file calls

int FileRead_open(const char* path, int async) {
    // The table is chosen under the lock, but the open runs outside it so a slow open does not
    // hold up other threads. The first free entry is reused; handles start at 1.
    if (!path) return -1;
    const KitStreamFunctions* streams;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        streams = activeStreams();
    }
    uint32_t stream = streams->open(path, "rb", async);
    if (stream == 0) return -1;
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].streams) {
            files[i] = KitFile{streams, stream, -1};
            return (int)i + 1;
        }
    }
    files.push_back(KitFile{streams, stream, -1});
    return (int)files.size();
}

// The entry is freed under the lock and the stream is closed after it, so another thread can take
// the slot at once.
int FileRead_close(int handle) {
    KitFile file;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        if (fileOf(handle, &file) != 0) return -1;
        files[handle - 1].streams = nullptr;
    }
    file.streams->close(file.stream);
    return 0;
}

int64_t FileRead_tell(int handle) {
    KitFile file;
    if (fileOf(handle, &file) != 0) return -1;
    return file.streams->tell(file.stream);
}

int FileRead_seek(int handle, int64_t offset, int origin) {
    KitFile file;
    if (fileOf(handle, &file) != 0) return -1;
    // Maps the C origins onto the table's 1 (current) and 2 (end); any other origin means the
    // start.
    int which = origin == SEEK_CUR ? 1 : origin == SEEK_END ? 2 : 0;
    return file.streams->seek(file.stream, offset, which) < 0 ? -1 : 0;
}

int FileRead_read(void* buffer, int bytes, int handle) {
    KitFile file;
    if (fileOf(handle, &file) != 0) return -1;
    // A zero or negative count succeeds with 0 before the buffer is checked.
    if (bytes <= 0) return 0;
    if (!buffer) return -1;
    int64_t got = file.streams->read(buffer, 1, (size_t)bytes, file.stream);
    return got < 0 ? -1 : (int)got;
}

// Reads a line in 256-byte chunks and seeks back over what it did not use. The line end is
// dropped, with a '\r' before it. Returns the bytes stored, or -1 only when nothing at all could
// be read, so an empty line gives 0. Example: bufferSize 4 and "abcd\n" stores "abc", gives "d\n"
// back, and returns 3; the next call returns "d".
int FileRead_gets(char* buffer, int bufferSize, int handle) {
    KitFile file;
    if (fileOf(handle, &file) != 0 || !buffer || bufferSize < 1) return -1;
    const KitStreamFunctions* s = file.streams;
    int stored = 0;
    int leadPending = 0;  // the last stored byte opened a CP932 character
    int readAny = 0;
    char chunk[256];
    for (;;) {
        int64_t got = s->read(chunk, 1, sizeof chunk, file.stream);
        if (got <= 0) break;
        readAny = 1;
        int64_t used = 0;
        int ended = 0;
        while (used < got) {
            char c = chunk[used];
            if (c == '\n') {
                ++used;
                ended = 1;
                break;
            }
            if (stored >= bufferSize - 1) break;
            // A lead byte needs room for its trail byte as well; else the character waits for the
            // next call whole.
            if (!leadPending && isCp932Lead((unsigned char)c) && stored + 2 > bufferSize - 1) break;
            // The byte after a lead byte is always a trail byte, even when it would pass
            // isCp932Lead itself.
            leadPending = leadPending ? 0 : isCp932Lead((unsigned char)c);
            buffer[stored++] = c;
            ++used;
        }
        // Give back what this line did not take.
        if (used < got) s->seek(file.stream, -(got - used), 1);
        if (ended) {
            // A "\r\n" ending leaves only the '\r' in the buffer; it is removed here.
            if (stored > 0 && buffer[stored - 1] == '\r') --stored;
            break;
        }
        if (used < got) {
            // The buffer is full: a line end that follows at once belongs to this line.
            char peek[2];
            int64_t more = s->read(peek, 1, 2, file.stream);
            int64_t take = 0;
            if (more >= 1 && peek[0] == '\n') take = 1;
            else if (more == 2 && peek[0] == '\r' && peek[1] == '\n') take = 2;
            if (more > take) s->seek(file.stream, -(more - take), 1);
            break;
        }
    }
    buffer[stored] = '\0';
    // buffer[stored] is always in range because stored never goes past bufferSize - 1.
    if (!readAny) return -1;
    return stored;
}

int FileRead_eof(int handle) {
    KitFile file;
    if (fileOf(handle, &file) != 0) return -1;
    const KitStreamFunctions* s = file.streams;
    if (s->eof(file.stream) != 0) return 1;
    int64_t position = s->tell(file.stream);
    // The size is measured once by seeking to the end and back to the same position, then cached
    // in the entry.
    if (file.size < 0) {
        s->seek(file.stream, 0, 2);
        file.size = s->tell(file.stream);
        s->seek(file.stream, position, 0);
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        // The entry is updated only when the handle still holds the same stream; it may have been
        // closed or reused meanwhile.
        if ((size_t)handle <= files.size() && files[handle - 1].stream == file.stream) files[handle - 1].size = file.size;
    }
    return position >= file.size ? 1 : 0;
}

int FileRead_idle_chk(int handle) {
    KitFile file;
    if (fileOf(handle, &file) != 0) return -1;
    // Only a table answer of 1 counts as idle; errors and other values give 0.
    return file.streams->idle(file.stream) == 1 ? 1 : 0;
}

// Search handles start at 0, unlike file handles, and reuse the first free entry.
int FileRead_findFirst(const char* pattern, FileInfo* info) {
    if (!pattern || !info) return -1;
    const KitStreamFunctions* streams;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        streams = activeStreams();
    }
    int inner = streams->findFirst(pattern, info);
    if (inner < 0) return -1;
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    for (size_t i = 0; i < finds.size(); ++i) {
        if (!finds[i].streams) {
            finds[i] = KitSearch{streams, inner};
            return (int)i;
        }
    }
    finds.push_back(KitSearch{streams, inner});
    return (int)finds.size() - 1;
}

int FileRead_findNext(int searchHandle, FileInfo* info) {
    KitSearch search;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        if (searchHandle < 0 || (size_t)searchHandle >= finds.size() || !finds[searchHandle].streams) return -1;
        search = finds[searchHandle];
    }
    if (!info) return -1;
    return search.streams->findNext(search.inner, info) == 0 ? 0 : -1;
}

int FileRead_findClose(int searchHandle) {
    KitSearch search;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        if (searchHandle < 0 || (size_t)searchHandle >= finds.size() || !finds[searchHandle].streams) return -1;
        search = finds[searchHandle];
        finds[searchHandle].streams = nullptr;
    }
    search.streams->findClose(search.inner);
    return 0;
}

// [SECTION] archive settings and the reader

int SetDXArchiveExtension(const char* text) {
    // Kept so that a reader registered later receives it.
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    extension = text ? text : "";
    extensionSet = 1;
    if (reader && reader->setExtension) reader->setExtension(extension.c_str());
    return 0;
}

int SetDXArchiveKeyString(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    keySet = text ? 1 : 0;
    keyString = text ? text : "";
    keyChanged = 1;
    // A null text passes the reader a null key, not an empty string.
    if (reader && reader->setKeyString) reader->setKeyString(keySet ? keyString.c_str() : nullptr);
    return 0;
}

// Applies only to later opens and searches; open handles keep the table they were opened with.
int SetUseDXArchiveFlag(int flag) {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    useArchives = flag ? 1 : 0;
    return 0;
}

void kitResetAssetSettings() {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    useArchives = 1;
    extension.clear();
    extensionSet = 0;
    keyString.clear();
    keySet = 0;
    keyChanged = 0;
}

// Replays the settings made before registration; a null reader leaves only the plain disk table.
void registerArchiveReader(const KitArchiveReader* newReader) {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    reader = newReader;
    if (!reader) return;
    if (extensionSet && reader->setExtension) reader->setExtension(extension.c_str());
    if (keyChanged && reader->setKeyString) reader->setKeyString(keySet ? keyString.c_str() : nullptr);
}

void startAssetFiles() {
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    if (reader && reader->init) reader->init();
}

// Every open file and search is closed, and every entry freed, before the reader ends. The closes
// run outside the lock.
void endAssetFiles() {
    std::vector<KitFile> openFiles;
    std::vector<KitSearch> openFinds;
    {
        std::lock_guard<std::recursive_mutex> lock(kitMutex);
        for (KitFile& f : files) {
            if (f.streams) openFiles.push_back(f);
            f.streams = nullptr;
        }
        for (KitSearch& s : finds) {
            if (s.streams) openFinds.push_back(s);
            s.streams = nullptr;
        }
    }
    for (const KitFile& f : openFiles) f.streams->close(f.stream);
    for (const KitSearch& s : openFinds) s.streams->findClose(s.inner);
    std::lock_guard<std::recursive_mutex> lock(kitMutex);
    if (reader && reader->end) reader->end();
}

// [SECTION] whole asset files

namespace {

// The first `limit` bytes of an asset file (all of a shorter one); a limit below 0 reads it whole.
int readAsset(const char* systemPath, std::vector<unsigned char>& bytes, int64_t limit) {
    // The largest asset is the movie; nothing the game ships comes near this.
    constexpr int64_t kMaxAssetBytes = (int64_t)1 << 30;
    // The bytes are emptied first so that every failure returns an empty vector.
    bytes.clear();
    if (!systemPath || !*systemPath) return -1;
    int h = FileRead_open(systemPath);
    if (h == -1) return -1;
    int64_t size = -1;
    // The size comes from a seek to the end; a stream that cannot seek or tell is refused.
    if (FileRead_seek(h, 0, SEEK_END) == 0) size = FileRead_tell(h);
    // Files over 1 GiB (1 << 30 bytes) are refused, as is a failed seek back to the start.
    if (size < 0 || size > kMaxAssetBytes || FileRead_seek(h, 0, SEEK_SET) != 0) {
        FileRead_close(h);
        return -1;
    }
    // Example: a 5000-byte file read with limit 64 fills exactly 64 bytes.
    if (limit >= 0 && size > limit) size = limit;
    bytes.resize((size_t)size);
    int64_t done = 0;
    while (done < size) {
        // Reads in steps of at most 16 MiB (1 << 24) so each count fits FileRead_read's int.
        int chunk = (int)std::min<int64_t>(size - done, 1 << 24);
        int got = FileRead_read(bytes.data() + done, chunk, h);
        if (got <= 0) break;
        done += got;
    }
    FileRead_close(h);
    // A short read counts as a failure, not a partial result.
    if (done != size) {
        bytes.clear();
        return -1;
    }
    return 0;
}

}  // namespace

// A limit of -1 reads the whole file.
int kitReadFile(const char* systemPath, std::vector<unsigned char>& bytes) { return readAsset(systemPath, bytes, -1); }

// A maxBytes above the file's size reads all of it.
int kitReadFileHead(const char* systemPath, std::vector<unsigned char>& bytes, size_t maxBytes) {
    return readAsset(systemPath, bytes, (int64_t)maxBytes);
}
