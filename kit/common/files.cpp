// The path boundary: system paths ("SaveData\\a.bin") to host paths, with a case-insensitive
// fallback for files that exist under another spelling.
#include "kit/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "kit/kit.h"
#include "kit/text.h"

namespace {

// ASCII case-insensitive equality that leaves the trail bytes of CP932 characters alone.
int sameNameIgnoringCase(const char* a, const char* b) {
    size_t i = 0;
    for (;; ++i) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ca == 0 || cb == 0) return ca == cb;
        if (isCp932Lead(ca)) {
            if (ca != cb || a[i + 1] != b[i + 1]) return 0;
            if (a[i + 1] == 0) return 1;
            ++i;
            continue;
        }
        if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb - 'A' + 'a');
        if (ca != cb) return 0;
    }
}

int charLength(const char* s) { return isCp932Lead((unsigned char)s[0]) && s[1] ? 2 : 1; }

unsigned char foldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c; }

int matchFrom(const char* p, const char* n) {
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            for (const char* k = n;; k += charLength(k)) {
                if (matchFrom(p, k)) return 1;
                if (!*k) return 0;
            }
        }
        if (*p == '?') {
            // The old DOS rule the save and log lists rely on: at a dot or at the end of the name a
            // run of '?' matches nothing.
            if (*n == '\0' || *n == '.') {
                while (*p == '?') ++p;
                continue;
            }
            n += charLength(n);
            ++p;
            continue;
        }
        if (*p == '.' && *n == '\0' && (p[1] == '*' || p[1] == '?')) {
            ++p;
            continue;
        }
        int pl = charLength(p), nl = charLength(n);
        if (pl != nl) return 0;
        if (pl == 2) {
            if (p[0] != n[0] || p[1] != n[1]) return 0;
        } else if (foldCase((unsigned char)p[0]) != foldCase((unsigned char)n[0])) {
            return 0;
        }
        p += pl;
        n += nl;
    }
    return *n == '\0';
}

int compareNames(const std::string& a, const std::string& b) {
    size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        unsigned char ca = foldCase((unsigned char)a[i]), cb = foldCase((unsigned char)b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

namespace {

// Host paths are made in fixed buffers: opening, renaming and removing a file (the data tool saves
// its snapshots from inside the game loop) then takes no heap memory.
constexpr size_t kHostPathMax = 4096;
struct HostPath {
    char s[kHostPathMax];
};

// Turns the separators of a path of n bytes into '/' in place. Only a '\\' that is not the trail byte of
// a CP932 character is a separator.
void mapSeparators(char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (isCp932Lead((unsigned char)s[i]) && i + 1 < n) {
            ++i;
            continue;
        }
        if (s[i] == '\\') s[i] = '/';
    }
}

// systemPath with its separators mapped into out; 0, or -1 when it does not fit.
int mapPathTo(const char* systemPath, HostPath& out) {
    const char* in = systemPath ? systemPath : "";
    size_t n = std::strlen(in);
    if (n >= sizeof out.s) return -1;
    std::memcpy(out.s, in, n + 1);
    mapSeparators(out.s, n);
    return 0;
}

int existsAt(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

// Appends text to the path of `length` bytes; 0, or -1 when it does not fit.
int appendTo(HostPath& path, size_t& length, const char* text, size_t n) {
    if (length + n >= sizeof path.s) return -1;
    std::memcpy(path.s + length, text, n);
    length += n;
    path.s[length] = '\0';
    return 0;
}

// What a search of a folder for a name in any case found (the name as spelled there, or nothing),
// remembered while the folder stays as it was: the archive lookup tries the archive of every folder level
// of every file the program opens, mostly in folders that have none, and each try searched the folders
// of its path again. A folder's modification time changes whenever an entry is made, removed or renamed
// in it, so a remembered search is used only while the folder (same device, same inode) has the times it
// had when it was searched; a file made later (an archive put into the play folder) is found at the next
// lookup. A search is remembered only when the folder's last change was well before it, so that a change
// within the same tick of the file system's clock cannot go unnoticed. Fixed room, no heap memory (files
// are opened inside the game loop), one lock (files are opened from more than one thread).
struct FolderSearch {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    char wanted[256] = "";
    char match[256] = "";  // "" when no entry has that name
};
constexpr int kFolderSearches = 128;
constexpr time_t kSettledSeconds = 3;  // a folder changed longer ago than this is taken as settled
FolderSearch folderSearches[kFolderSearches];
int folderSearchesUsed = 0, nextFolderSearch = 0;
std::mutex folderSearchLock;
long folderScans = 0;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The remembered search of the folder for wanted: 1 with match filled, 0 when there is none.
int rememberedSearch(const struct stat& folder, const char* wanted, char* match, size_t matchSize) {
    std::lock_guard<std::mutex> hold(folderSearchLock);
    for (int i = 0; i < folderSearchesUsed; ++i) {
        const FolderSearch& f = folderSearches[i];
        if (f.dev == folder.st_dev && f.ino == folder.st_ino && sameTime(f.mtime, folder.st_mtim) &&
            sameTime(f.ctime, folder.st_ctim) && std::strcmp(f.wanted, wanted) == 0) {
            std::snprintf(match, matchSize, "%s", f.match);
            return 1;
        }
    }
    return 0;
}

void rememberSearch(const struct stat& folder, const timespec& searchedAt, const char* wanted, const char* match) {
    if (std::strlen(wanted) >= sizeof FolderSearch::wanted || std::strlen(match) >= sizeof FolderSearch::match) return;
    if (searchedAt.tv_sec - folder.st_mtim.tv_sec <= kSettledSeconds) return;
    std::lock_guard<std::mutex> hold(folderSearchLock);
    FolderSearch& f = folderSearches[nextFolderSearch];
    nextFolderSearch = (nextFolderSearch + 1) % kFolderSearches;
    if (folderSearchesUsed < kFolderSearches) folderSearchesUsed += 1;
    f.dev = folder.st_dev;
    f.ino = folder.st_ino;
    f.mtime = folder.st_mtim;
    f.ctime = folder.st_ctim;
    std::snprintf(f.wanted, sizeof f.wanted, "%s", wanted);
    std::snprintf(f.match, sizeof f.match, "%s", match);
}

// Searches the folder for an entry named wanted in any case: 0 with its name in match, -1 when the folder
// cannot be read. match is "" when no entry has that name.
int searchFolder(const char* folderPath, const char* wanted, char* match, size_t matchSize) {
    match[0] = '\0';
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat folder {};
    const int known = stat(folderPath, &folder) == 0;
    if (known && rememberedSearch(folder, wanted, match, matchSize)) return 0;
    DIR* dir = opendir(folderPath);
    if (!dir) return -1;
    {
        std::lock_guard<std::mutex> hold(folderSearchLock);
        folderScans += 1;
    }
    while (dirent* entry = readdir(dir)) {
        if (sameNameIgnoringCase(entry->d_name, wanted)) {
            // Several spellings: take the smallest name so the choice does not depend on the
            // order the folder lists them in.
            if (match[0] == '\0' || std::strcmp(entry->d_name, match) < 0) std::snprintf(match, matchSize, "%s", entry->d_name);
        }
    }
    closedir(dir);
    if (known) rememberSearch(folder, now, wanted, match);
    return 0;
}

// The host path of an existing file or folder (see resolveExisting); 0, or -1 when there is none.
int resolveExistingTo(const char* systemPath, HostPath& out) {
    HostPath mapped;
    if (mapPathTo(systemPath, mapped) != 0 || mapped.s[0] == '\0') return -1;
    if (existsAt(mapped.s)) {
        out = mapped;
        return 0;
    }
    const size_t total = std::strlen(mapped.s);
    size_t done = 0;  // the resolved part in out
    out.s[0] = '\0';
    size_t pos = 0;
    if (mapped.s[0] == '/') {
        appendTo(out, done, "/", 1);
        pos = 1;
    }
    while (pos <= total) {
        const char* slash = std::strchr(mapped.s + pos, '/');
        const size_t partLength = slash ? (size_t)(slash - (mapped.s + pos)) : total - pos;
        const char* part = mapped.s + pos;
        pos = slash ? (size_t)(slash - mapped.s) + 1 : total + 1;
        const int more = pos <= total;
        if (partLength == 0 || (partLength == 1 && part[0] == '.')) continue;
        const size_t before = done;
        if (appendTo(out, done, part, partLength) != 0) return -1;
        if ((partLength == 2 && part[0] == '.' && part[1] == '.') || existsAt(out.s)) {
            if (more && appendTo(out, done, "/", 1) != 0) return -1;
            continue;
        }
        // Not under this spelling: the folder's entries, ignoring case.
        out.s[before] = '\0';
        done = before;
        char wanted[kHostPathMax];
        std::memcpy(wanted, part, partLength);
        wanted[partLength] = '\0';
        char match[sizeof(dirent::d_name)] = "";
        if (searchFolder(done == 0 ? "." : out.s, wanted, match, sizeof match) != 0 || match[0] == '\0') return -1;
        if (appendTo(out, done, match, std::strlen(match)) != 0) return -1;
        if (more && appendTo(out, done, "/", 1) != 0) return -1;
    }
    return 0;
}

// The host path a file is written to: its folder as it exists (any case), its name as given.
int writePathTo(const char* systemPath, HostPath& out) {
    if (mapPathTo(systemPath, out) != 0) return -1;
    char* slash = std::strrchr(out.s, '/');
    if (!slash || slash == out.s) return 0;
    *slash = '\0';
    HostPath folder;
    const int found = resolveExistingTo(out.s, folder);
    *slash = '/';
    if (found != 0) return 0;
    size_t length = std::strlen(folder.s);
    return appendTo(folder, length, slash, std::strlen(slash)) == 0 ? (out = folder, 0) : -1;
}

}  // namespace

std::string mapPath(const char* systemPath) {
    std::string out = systemPath ? systemPath : "";
    mapSeparators(out.data(), out.size());
    return out;
}

long folderSearchScans() {
    std::lock_guard<std::mutex> hold(folderSearchLock);
    return folderScans;
}

std::string resolveExisting(const char* systemPath) {
    HostPath found;
    return resolveExistingTo(systemPath, found) == 0 ? std::string(found.s) : std::string();
}

FILE* openFile(const char* systemPath, const char* mode) {
    if (!systemPath || !mode) return nullptr;
    HostPath path;
    if (mode[0] == 'r') {
        if (resolveExistingTo(systemPath, path) != 0) return nullptr;
        return std::fopen(path.s, mode);
    }
    // A write goes to the folder as it exists (any case), under the name as given.
    if (writePathTo(systemPath, path) != 0) return nullptr;
    return std::fopen(path.s, mode);
}

namespace {

// The error number of an open that just failed; a path that could not even be mapped (too long for
// the boundary) sets none of its own.
int openError() { return errno > 0 ? errno : ENAMETOOLONG; }

}  // namespace

int appendToFile(const char* systemPath, const char* bytes, size_t size) {
    if (!systemPath || (!bytes && size > 0)) return EINVAL;
    int fd = -1;
    errno = 0;
    if (!std::strpbrk(systemPath, "\\/")) {
        // A name in the current folder needs no mapping.
        fd = ::open(systemPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } else {
        FILE* f = openFile(systemPath, "a");
        if (!f) return openError();
        fd = ::dup(fileno(f));
        std::fclose(f);
    }
    if (fd < 0) return openError();
    size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, bytes + written, size - written);
        if (n <= 0) break;
        written += (size_t)n;
    }
    int closed = ::close(fd);
    return written == size && closed == 0 ? 0 : -1;
}

int removeFile(const char* systemPath) {
    HostPath found;
    if (resolveExistingTo(systemPath, found) != 0) return -1;
    return std::remove(found.s) == 0 ? 0 : -1;
}

int renameFile(const char* fromSystemPath, const char* toSystemPath) {
    HostPath from, to;
    if (resolveExistingTo(fromSystemPath, from) != 0 || writePathTo(toSystemPath, to) != 0) return -1;
    return std::rename(from.s, to.s) == 0 ? 0 : -1;
}

// [SECTION] durable writes

namespace {

size_t writeStep(const void* data, size_t size, FILE* f) { return std::fwrite(data, 1, size, f); }

int flushStep(FILE* f) { return std::fflush(f) == 0 && !std::ferror(f) ? 0 : -1; }

// fsync, again when a signal broke it off.
int syncDescriptor(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : -1;
}

int syncStep(FILE* f) {
    const int fd = fileno(f);
    return fd >= 0 ? syncDescriptor(fd) : -1;
}

int syncFolderHandleStep(int fd) { return syncDescriptor(fd); }

// Removes the temporary file of a durable write of the target that an earlier write left (its process
// was killed before the rename), in whatever spelling it has. Only a file: a folder of that name is
// nobody's leftover, and the write that needs the name then fails as it would.
void removeLeftoverTemp(const char* tempSystemPath) {
    HostPath found;
    struct stat st {};
    if (resolveExistingTo(tempSystemPath, found) != 0 || lstat(found.s, &st) != 0 || S_ISDIR(st.st_mode)) return;
    std::remove(found.s);
}

int syncFolderStep(const char* systemPath);  // below: it syncs through the steps in use

const DurableFileSteps kRealSteps = {
    .write = writeStep,
    .flush = flushStep,
    .sync = syncStep,
    .rename = renameFile,
    .remove = removeFile,
    .syncFolder = syncFolderStep,
    .syncFolderHandle = syncFolderHandleStep,
};
const DurableFileSteps* durableSteps = &kRealSteps;

// The folder the file was written into, as writePathTo found it, opened and synced: this puts the
// rename's new entry on the disk. A file system that does not sync folders answers the sync with
// EINVAL or ENOTSUP; there the rename is as durable as that file system makes it, and the file's
// own bytes were synced before it, so the sync counts as done. Any other answer is a failure.
int syncFolderStep(const char* systemPath) {
    HostPath path;
    if (writePathTo(systemPath, path) != 0) return -1;
    char* slash = std::strrchr(path.s, '/');
    if (!slash) {
        path.s[0] = '.';
        path.s[1] = '\0';
    } else if (slash == path.s) {
        path.s[1] = '\0';  // a file of the root folder
    } else {
        *slash = '\0';
    }
    const int fd = ::open(path.s, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int synced = durableSteps->syncFolderHandle(fd);
    if (synced != 0 && (errno == EINVAL || errno == ENOTSUP)) synced = 0;
    return ::close(fd) == 0 ? synced : -1;
}

}  // namespace

const DurableFileSteps& realDurableFileSteps() { return kRealSteps; }

void setDurableFileSteps(const DurableFileSteps* steps) { durableSteps = steps ? steps : &kRealSteps; }

int beginDurableFile(DurableFile* d, const char* systemPath) {
    std::memset(d, 0, sizeof *d);
    if (!systemPath || !*systemPath || std::strlen(systemPath) >= sizeof d->target) return -1;
    std::snprintf(d->target, sizeof d->target, "%s", systemPath);
    std::snprintf(d->temp, sizeof d->temp, "%s.tmp", systemPath);
    removeLeftoverTemp(d->temp);
    d->file = openFile(d->temp, "wb");
    return d->file ? 0 : -1;
}

int writeDurableFile(DurableFile* d, const void* data, size_t size) {
    if (!d->file || d->failed) return -1;
    if (size && durableSteps->write(data, size, d->file) != size) d->failed = 1;
    return d->failed ? -1 : 0;
}

int finishDurableFile(DurableFile* d) {
    if (!d->file) return -1;
    const DurableFileSteps& steps = *durableSteps;
    // The bytes reach the disk before the new name does: a rename that lands first could leave an
    // empty or short file under the target's name after a power cut, with the old file gone.
    int ok = !d->failed && steps.flush(d->file) == 0 && steps.sync(d->file) == 0;
    ok = std::fclose(d->file) == 0 && ok;
    d->file = nullptr;
    if (!ok || steps.rename(d->temp, d->target) != 0) {
        removeFile(d->temp);
        return -1;
    }
    d->placed = 1;
    return steps.syncFolder(d->target) == 0 ? 0 : -1;
}

void abandonDurableFile(DurableFile* d) {
    if (!d->file) return;
    std::fclose(d->file);
    d->file = nullptr;
    removeFile(d->temp);
}

int writeWholeFileDurably(const char* systemPath, const void* data, size_t size) {
    DurableFile d;
    if (beginDurableFile(&d, systemPath) != 0) return -1;
    writeDurableFile(&d, data, size);
    return finishDurableFile(&d);
}

int renameFileDurably(const char* fromSystemPath, const char* toSystemPath) {
    const DurableFileSteps& steps = *durableSteps;
    if (steps.rename(fromSystemPath, toSystemPath) != 0) return -1;
    return steps.syncFolder(toSystemPath) == 0 ? 0 : -1;
}

int removeFileDurably(const char* systemPath) {
    HostPath found;
    if (resolveExistingTo(systemPath, found) != 0) return 0;
    struct stat st {};
    if (stat(found.s, &st) != 0 || S_ISDIR(st.st_mode) || durableSteps->remove(systemPath) != 0) return -1;
    return durableSteps->syncFolder(systemPath) == 0 ? 0 : -1;
}

void removeDurableLeftover(const char* systemPath) {
    char temp[sizeof DurableFile::temp];
    if (!systemPath || std::strlen(systemPath) >= sizeof DurableFile::target) return;
    std::snprintf(temp, sizeof temp, "%s.tmp", systemPath);
    removeLeftoverTemp(temp);
}

int getFileWriteTime(const char* systemPath, DateData* out) {
    std::string found = resolveExisting(systemPath);
    struct stat st {};
    std::tm local {};
    if (found.empty() || stat(found.c_str(), &st) != 0 || !localtime_r(&st.st_mtime, &local)) return -1;
    *out = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return 0;
}

int matchWildcard(const char* pattern, const char* name) {
    if (!pattern || !name) return 0;
    return matchFrom(pattern, name);
}

std::vector<FoundFile> findFiles(const char* systemPattern) {
    std::vector<FoundFile> found;
    std::string mapped = mapPath(systemPattern);
    size_t slash = mapped.find_last_of('/');
    const std::string pattern = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
    const std::string resolved = slash == std::string::npos ? std::string(".")
                                 : slash == 0               ? std::string("/")
                                                            : resolveExisting(mapped.substr(0, slash).c_str());
    if (resolved.empty() || pattern.empty()) return found;
    DIR* dir = opendir(resolved.c_str());
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!matchFrom(pattern.c_str(), entry->d_name)) continue;
        struct stat st {};
        std::string path = resolved + "/" + entry->d_name;
        int isFolder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
        found.push_back({entry->d_name, isFolder});
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return compareNames(a.name, b.name) < 0; });
    return found;
}
