// Raw file access with shared descriptors and the kit's file thread, the raw disk search, memory,
// critical sections, character codes, full paths, file times and the kit's own log.
#include "kit/raw_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/files.h"
#include "kit/text.h"
#include "kit/win32.h"

namespace {

// [SECTION] raw files

// One open descriptor per file, shared by every handle on it; reads use pread, so the handles keep
// their own positions and may be read from different threads.
struct SharedFile {
    int fd;
    // With the device, identifies the file that was opened, so a later open of the same path can
    // tell whether the file on disk is still this one or was replaced.
    dev_t device;
    ino_t inode;
    // Taken from fstat when the descriptor was opened and never refreshed: reads stop at it and
    // seeks are clamped to it, so bytes appended later stay unseen through this descriptor.
    int64_t size;
    // The number of RawFile handles pointing here; the last close closes the descriptor and frees
    // this.
    int users;
    // The key under which sharedByPath holds this; cleared once a newer descriptor took that key.
    std::string hostPath;
};

// A handle's own state over a shared descriptor: its position, and whether its reads go to the
// file thread.
struct RawFile {
    SharedFile* shared;
    // For an asynchronous handle it already counts a read handed to the file thread, before its
    // bytes arrive.
    int64_t position;
    int async;
    // A pending read of the file thread: its target and length, and what it delivered.
    std::atomic<int> pending{0};
    uint8_t* pendingBuffer = nullptr;
    int64_t pendingPosition = 0;
    int64_t pendingBytes = 0;
    // -1 when the read failed; synchronous reads set it as well.
    std::atomic<int64_t> lastRead{0};
};

// Every archived file open holds a raw handle of its own, and the reader allows 32,768 open files
// besides its 4,096 archives.
constexpr int kMaxRawFiles = 1 << 17;

// Held while a handle is assigned or freed and while sharedByPath changes; looking up a handle
// takes no lock, as each slot is an atomic pointer.
std::mutex rawMutex;
std::atomic<RawFile*> rawFiles[kMaxRawFiles];
// Where the next open starts looking for a free slot, just past the last one taken, so freed slots
// below it are reused only after the search wraps round.
int rawHint = 0;
std::map<std::string, SharedFile*> sharedByPath;
// Read by rawFileOpenCount.
std::atomic<uint64_t> openCount{0};

// A handle out of range, or one whose slot is empty, gives nullptr.
RawFile* rawOf(int handle) {
    if (handle < 0 || handle >= kMaxRawFiles) return nullptr;
    return rawFiles[handle].load(std::memory_order_acquire);
}

// pread may deliver fewer bytes than asked, so it is called again for the rest; an interrupted
// call is retried, and 0 means the end of the file, which ends the loop with a short count. For
// example 100 bytes asked at 950 of a 1,000-byte file give 50. Any other error gives -1, even
// after some bytes arrived.
int64_t readAt(int fd, uint8_t* buffer, int64_t bytes, int64_t position) {
    int64_t done = 0;
    while (done < bytes) {
        ssize_t got = pread(fd, buffer + done, (size_t)(bytes - done), (off_t)(position + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

// The kit's file thread: asynchronous reads run here one after another.
struct FileThread {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<RawFile*> queue;
    std::thread worker;
    int stopping = 0;

    // Sleeps until a read is queued or stop is asked, and leaves only when the queue is empty, so
    // reads queued before stopping still run.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            RawFile* file = queue.front();
            queue.pop_front();
            // The mutex is let go during the read, so submit can queue more meanwhile.
            lock.unlock();
            int64_t got = readAt(file->shared->fd, file->pendingBuffer, file->pendingBytes, file->pendingPosition);
            file->lastRead.store(got, std::memory_order_relaxed);
            // The release store makes the buffer's bytes and lastRead visible to whoever sees
            // pending fall to 0 with an acquire load, as waitIdle and rawFileIdle do.
            file->pending.store(0, std::memory_order_release);
            lock.lock();
        }
    }
    void submit(RawFile* file) {
        std::lock_guard<std::mutex> lock(mutex);
        // The worker thread starts with the first asynchronous read, not before.
        if (!worker.joinable()) worker = std::thread([this] { run(); });
        queue.push_back(file);
        wake.notify_one();
    }
    // Runs at program exit for the static instance: asks the worker to stop and joins it once its
    // queue is empty.
    ~FileThread() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = 1;
        }
        wake.notify_one();
        if (worker.joinable()) worker.join();
    }
};

FileThread& fileThread() {
    // Built on first use; initialising a function-local static is thread-safe.
    static FileThread thread;
    return thread;
}

// Polls every millisecond until the file thread is done with this handle's read; seek, read, close
// and rawFileLastRead call it before touching the position, the buffer or the handle's memory.
void waitIdle(RawFile* file) {
    while (file->pending.load(std::memory_order_acquire) != 0) sleepThread(1);
}

// [SECTION] raw search

struct RawSearch {
    std::string folder;               // host path of the folder, with a trailing "/" or empty
    std::vector<std::string> names;   // the matches in byte order
    // Index of the name rawFindNext reports next.
    size_t next = 0;
};

std::mutex searchMutex;
// A search handle is its index here; a closed search leaves a null that the next rawFindFirst
// reuses.
std::vector<std::unique_ptr<RawSearch>> searches;

void zeroDate(DateData* d) { *d = DateData{0, 0, 0, 0, 0, 0}; }

// The name is cut at a character boundary to fit Name. An entry that cannot be stat'ed keeps size
// 0, no folder flag and zero dates; the dates of the others are in local time.
void fillInfo(const RawSearch& search, const std::string& name, FileInfo* info) {
    std::memset(info, 0, sizeof *info);
    cp932Copy(info->Name, sizeof info->Name, name.c_str());
    zeroDate(&info->CreationTime);
    zeroDate(&info->LastWriteTime);
    // The dots are reported as folders without asking the disk, so their dates stay zero.
    if (name == "." || name == "..") {
        info->DirFlag = 1;
        return;
    }
    struct stat st {};
    std::string path = search.folder + name;
    if (stat(path.c_str(), &st) != 0) return;
    info->DirFlag = S_ISDIR(st.st_mode) ? 1 : 0;
    // Folders report size 0.
    info->Size = info->DirFlag ? 0 : (int64_t)st.st_size;
    // Linux keeps no creation time in stat; the last write stands for both.
    uint64_t written = unixTimeToFileTime((int64_t)st.st_mtim.tv_sec, (int64_t)st.st_mtim.tv_nsec);
    fileTimeToDate(written, &info->CreationTime);
    fileTimeToDate(written, &info->LastWriteTime);
}

// [SECTION] critical sections, log

std::mutex sectionMutex;
// A critical section's handle is its index; each is recursive, so one thread may enter it again
// before leaving.
std::vector<std::unique_ptr<std::recursive_mutex>> sections;

// Only the lookup holds sectionMutex, so a thread waiting in enterCriticalSection does not block
// creating or deleting other sections.
std::recursive_mutex* sectionOf(int handle) {
    std::lock_guard<std::mutex> lock(sectionMutex);
    if (handle < 0 || (size_t)handle >= sections.size()) return nullptr;
    return sections[handle].get();
}

// Whether kitLog also writes to stderr.
std::atomic<int> kitLogOn{0};
// Called with each log text before and regardless of the stderr output.
std::atomic<void (*)(const char*)> kitLogHook{nullptr};

// Maps the kit's numeric code to an iconv encoding name; a code not in the table gives nullptr,
// which makes convertCharCode fail.
const char* iconvName(int code) {
    switch (code) {
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        case 1252: return "CP1252";
        case 65001: return "UTF-8";
        case 32764: return "ISO-8859-15";
        case 32766: return "UTF-32LE";
        case 32767: return "UTF-32BE";
        default: return nullptr;
    }
}

}  // namespace

// [SECTION] raw file calls

int rawFileOpen(const char* path, int async) {
    // Counted before any check, so failed calls count too.
    openCount.fetch_add(1, std::memory_order_relaxed);
    if (!path || !*path) return -1;
    // An empty result counts as not found.
    std::string host = resolveExisting(path);
    if (host.empty()) return -1;
    struct stat st {};
    // Only regular files open; folders and other kinds fail.
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;

    std::lock_guard<std::mutex> lock(rawMutex);
    int slot = -1;
    // Scans from rawHint, wrapping round, for the first empty slot: with hint 5 and slots 5 and 6
    // taken, slot 7 is chosen and the hint becomes 8. With every slot taken the open fails.
    for (int i = 0; i < kMaxRawFiles; ++i) {
        int probe = (rawHint + i) % kMaxRawFiles;
        if (!rawFiles[probe].load(std::memory_order_relaxed)) {
            slot = probe;
            break;
        }
    }
    if (slot < 0) return -1;
    SharedFile* shared = nullptr;
    auto found = sharedByPath.find(host);
    // A descriptor is shared only when the one held for this path is still on the same device and
    // inode that stat found just now.
    if (found != sharedByPath.end() && found->second->device == st.st_dev && found->second->inode == st.st_ino) {
        shared = found->second;
    } else {
        // A file replaced on disk gets a descriptor of its own; holders of the old one keep theirs.
        int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat opened {};
        // Size and identity come from the opened descriptor rather than the earlier stat, so they
        // describe the very file that will be read.
        if (fstat(fd, &opened) != 0) {
            close(fd);
            return -1;
        }
        shared = new SharedFile{fd, opened.st_dev, opened.st_ino, (int64_t)opened.st_size, 0, host};
        if (found != sharedByPath.end()) found->second->hostPath.clear();  // no longer found by path
        sharedByPath[host] = shared;
    }
    // A new SharedFile starts at 0 users, so each handle, the first included, adds one here.
    shared->users += 1;
    RawFile* file = new RawFile();
    file->shared = shared;
    file->position = 0;
    file->async = async ? 1 : 0;
    // The release store publishes the finished RawFile to rawOf's acquire load on other threads.
    rawFiles[slot].store(file, std::memory_order_release);
    rawHint = (slot + 1) % kMaxRawFiles;
    return slot;
}

int rawFileClose(int handle) {
    RawFile* file = rawOf(handle);
    if (!file) return -1;
    // Waits for a pending asynchronous read, so the file thread never writes through a freed
    // RawFile.
    waitIdle(file);
    std::lock_guard<std::mutex> lock(rawMutex);
    rawFiles[handle].store(nullptr, std::memory_order_release);
    SharedFile* shared = file->shared;
    delete file;
    if (--shared->users == 0) {
        auto found = sharedByPath.find(shared->hostPath);
        // The map entry goes only if it still points here; after a replacement it belongs to the
        // newer descriptor.
        if (found != sharedByPath.end() && found->second == shared) sharedByPath.erase(found);
        close(shared->fd);
        delete shared;
    }
    return 0;
}

// Does not wait, so during an asynchronous read the position already includes that read.
int64_t rawFileTell(int handle) {
    RawFile* file = rawOf(handle);
    return file ? file->position : -1;
}

int rawFileSeek(int handle, int64_t position) {
    RawFile* file = rawOf(handle);
    if (!file) return -1;
    waitIdle(file);
    // Clamped to the size seen at open: with size 100, 150 gives 100 and -5 gives 0.
    file->position = std::clamp<int64_t>(position, 0, file->shared->size);
    return 0;
}

int64_t rawFileSize(int handle) {
    RawFile* file = rawOf(handle);
    return file ? file->shared->size : -1;
}

int64_t rawFileRead(void* buffer, int64_t bytes, int handle) {
    RawFile* file = rawOf(handle);
    if (!file || bytes < 0 || (!buffer && bytes > 0)) return -1;
    waitIdle(file);
    // The count is cut to what is left before the size: at position 90 of 100, 20 asked give 10;
    // at or past the end it is 0.
    int64_t n = std::min(bytes, file->shared->size - file->position);
    if (n < 0) n = 0;
    // A synchronous read moves the position by what actually arrived and returns that count.
    if (!file->async) {
        int64_t got = readAt(file->shared->fd, (uint8_t*)buffer, n, file->position);
        file->lastRead.store(got, std::memory_order_relaxed);
        if (got < 0) return -1;
        file->position += got;
        return got;
    }
    // An asynchronous read returns the cut count at once and moves the position by it; the bytes
    // actually read are known only from rawFileLastRead, and the buffer must stay valid until
    // rawFileIdle reports 1.
    file->pendingBuffer = (uint8_t*)buffer;
    file->pendingPosition = file->position;
    file->pendingBytes = n;
    file->position += n;
    file->pending.store(1, std::memory_order_release);
    fileThread().submit(file);
    return n;
}

// 1 once the position reached the size, which an asynchronous read reaches as soon as it is
// queued.
int rawFileEof(int handle) {
    RawFile* file = rawOf(handle);
    if (!file) return -1;
    return file->position >= file->shared->size ? 1 : 0;
}

int rawFileIdle(int handle) {
    RawFile* file = rawOf(handle);
    if (!file) return -1;
    return file->pending.load(std::memory_order_acquire) == 0 ? 1 : 0;
}

// Waits for a pending read first, so its result, not an older one, is returned.
int64_t rawFileLastRead(int handle) {
    RawFile* file = rawOf(handle);
    if (!file) return -1;
    waitIdle(file);
    return file->lastRead.load(std::memory_order_relaxed);
}

uint64_t rawFileOpenCount() { return openCount.load(std::memory_order_relaxed); }

// [SECTION] raw search

int rawFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern || !info) return -1;
    // The pattern is split at its last '/' into a folder and a name pattern; a pattern ending in
    // '/' matches nothing.
    std::string mapped = mapPath(pattern);
    size_t slash = mapped.find_last_of('/');
    std::string namePattern = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
    if (namePattern.empty()) return -1;
    std::string folder;
    if (slash != std::string::npos) {
        // A pattern directly under the root keeps the folder "/"; any other folder must exist on
        // disk, and it gets a trailing '/' so names can be appended to it.
        folder = slash == 0 ? std::string("/") : resolveExisting(mapped.substr(0, slash).c_str());
        if (folder.empty()) return -1;
        if (folder.back() != '/') folder += '/';
    }
    auto search = std::make_unique<RawSearch>();
    search->folder = folder;
    // "." and ".." come first when the pattern takes them.
    for (const char* dots : {".", ".."}) {
        // The dots are left out only when the folder is the root.
        if (slash != 0 && matchWildcard(namePattern.c_str(), dots)) search->names.push_back(dots);
    }
    // After the dots come the matches findFiles returns for the whole pattern.
    for (const FoundFile& found : findFiles(pattern)) search->names.push_back(found.name);
    // No entry at all gives -1, and no handle is made.
    if (search->names.empty()) return -1;
    // The first name is reported here; rawFindNext goes on from the second.
    fillInfo(*search, search->names[0], info);
    search->next = 1;
    std::lock_guard<std::mutex> lock(searchMutex);
    // Reuses the lowest freed handle before growing the table.
    for (size_t i = 0; i < searches.size(); ++i) {
        if (!searches[i]) {
            searches[i] = std::move(search);
            return (int)i;
        }
    }
    searches.push_back(std::move(search));
    return (int)searches.size() - 1;
}

int rawFindNext(int handle, FileInfo* info) {
    if (!info) return -1;
    std::lock_guard<std::mutex> lock(searchMutex);
    if (handle < 0 || (size_t)handle >= searches.size() || !searches[handle]) return -1;
    RawSearch& search = *searches[handle];
    // -1 once every name was reported; the handle stays open until rawFindClose.
    if (search.next >= search.names.size()) return -1;
    fillInfo(search, search.names[search.next++], info);
    return 0;
}

int rawFindClose(int handle) {
    std::lock_guard<std::mutex> lock(searchMutex);
    if (handle < 0 || (size_t)handle >= searches.size() || !searches[handle]) return -1;
    searches[handle].reset();
    return 0;
}

// [SECTION] memory, lock

void* kitAllocMemory(size_t bytes) {
    // Whole files are decoded in memory; a block beyond 4 GiB is not one the game can have.
    if (bytes > ((size_t)1 << 32)) return nullptr;
    // A request for 0 bytes still asks malloc for a 1-byte block of its own.
    return std::malloc(bytes ? bytes : 1);
}

void kitFreeMemory(void* block) { std::free(block); }

// Reuses the lowest deleted handle before growing the table.
int createCriticalSection() {
    std::lock_guard<std::mutex> lock(sectionMutex);
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!sections[i]) {
            sections[i] = std::make_unique<std::recursive_mutex>();
            return (int)i;
        }
    }
    sections.push_back(std::make_unique<std::recursive_mutex>());
    return (int)sections.size() - 1;
}

int enterCriticalSection(int handle) {
    std::recursive_mutex* section = sectionOf(handle);
    if (!section) return -1;
    section->lock();
    return 0;
}

int leaveCriticalSection(int handle) {
    std::recursive_mutex* section = sectionOf(handle);
    if (!section) return -1;
    section->unlock();
    return 0;
}

int deleteCriticalSection(int handle) {
    std::lock_guard<std::mutex> lock(sectionMutex);
    if (handle < 0 || (size_t)handle >= sections.size() || !sections[handle]) return -1;
    sections[handle].reset();
    return 0;
}

// [SECTION] texts, paths, times

int convertCharCode(const char* text, size_t bytes, int fromCode, int toCode, std::string* out) {
    if (!out) return -1;
    out->clear();
    if (!text) return -1;
    // Equal codes copy the bytes unchanged, without checking them.
    if (fromCode == toCode) {
        out->assign(text, bytes);
        return 0;
    }
    const char* from = iconvName(fromCode);
    const char* to = iconvName(toCode);
    // A code outside iconvName's table fails with -1 and an empty output.
    if (!from || !to) return -1;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return -1;
    char* in = const_cast<char*>(text);
    size_t inLeft = bytes;
    // Output goes through a 512-byte buffer: E2BIG only means it filled, so its bytes are appended
    // and the loop goes on with the rest.
    char buffer[512];
    int result = 0;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer, (size_t)(outPtr - buffer));
        // Any other error stops the conversion with -1, leaving in out what was converted before
        // the bad byte.
        if (r == (size_t)-1 && errno != E2BIG) {
            result = -1;
            break;
        }
    }
    iconv_close(cd);
    return result;
}

// Bytes per code unit: 2 for the two UTF-16 codes, 4 for the two UTF-32 codes, 1 for every other
// code.
int charCodeUnitSize(int code) {
    if (code == 1200 || code == 1201) return 2;
    if (code == 32766 || code == 32767) return 4;
    return 1;
}

int getFullPath(const char* path, std::string* out) {
    if (!out) return -1;
    out->clear();
    // A null path counts as empty, which gives the working folder.
    std::string mapped = mapPath(path ? path : "");
    std::string joined;
    if (!mapped.empty() && mapped[0] == '/') {
        joined = mapped;
    } else {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return -1;
        joined = std::string(cwd) + "/" + mapped;
    }
    // "/" is a separator in the host's names and in CP932 alike (it is never a trail byte).
    std::vector<std::string> parts;
    size_t pos = 0;
    // Splits at each '/', dropping empty and "." parts; ".." drops the part before it and never
    // climbs above the root. A mapped "/x/../../y" gives "/y", and with the working folder
    // "/home/a" a mapped "b/./c" gives "/home/a/b/c".
    while (pos <= joined.size()) {
        size_t slash = joined.find('/', pos);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full;
    for (const std::string& part : parts) {
        full.push_back('/');
        full += part;
    }
    // With every part removed the result is the root "/".
    if (full.empty()) full.push_back('/');
    // A result longer than kMaxFullPath fails rather than being cut.
    if (full.size() > kMaxFullPath) return -1;
    *out = full;
    return 0;
}

// The result counts 100-nanosecond units: the seconds are shifted by the fixed offset and scaled
// by 10,000,000, and the nanoseconds add in units of 100, so 0 s and 150 ns give 11644473600 ×
// 10,000,000 + 1.
uint64_t unixTimeToFileTime(int64_t seconds, int64_t nanoseconds) {
    return (uint64_t)(seconds + 11644473600LL) * 10000000ULL + (uint64_t)(nanoseconds / 100);
}

void fileTimeToDate(uint64_t fileTime, DateData* out) {
    if (!out) return;
    // The reverse drops the fraction of a second; the date is in local time.
    std::time_t t = (std::time_t)((int64_t)(fileTime / 10000000ULL) - 11644473600LL);
    std::tm local{};
    // A time localtime_r cannot express gives an all-zero date.
    if (!localtime_r(&t, &local)) {
        zeroDate(out);
        return;
    }
    *out = DateData{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// [SECTION] the kit's own log

void kitLog(const char* text) {
    if (!text) return;
    // The hook gets the text as given, in CP932; stderr gets it converted to UTF-8, with no
    // newline added.
    if (auto hook = kitLogHook.load()) hook(text);
    if (kitLogOn.load()) std::fprintf(stderr, "kit: %s", cp932ToUtf8(text).c_str());
}

void setKitLogEnabled(int enabled) { kitLogOn.store(enabled ? 1 : 0); }
void setKitLogHook(void (*hook)(const char* text)) { kitLogHook.store(hook); }
