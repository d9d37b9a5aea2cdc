// The path boundary: system paths ("SaveData\\a.bin") to host paths, with a case-insensitive
// fallback for files that exist under another spelling.
#include "kit/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "kit/kit.h"
#include "kit/text.h"

namespace {

int exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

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

std::string mapPath(const char* systemPath) {
    std::string out = systemPath ? systemPath : "";
    // Only a '\\' that is not the trail byte of a CP932 character is a separator.
    for (size_t i = 0; i < out.size(); ++i) {
        if (isCp932Lead((unsigned char)out[i]) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (out[i] == '\\') out[i] = '/';
    }
    return out;
}

std::string resolveExisting(const char* systemPath) {
    std::string mapped = mapPath(systemPath);
    if (mapped.empty()) return std::string();
    if (exists(mapped)) return mapped;
    std::string done = mapped[0] == '/' ? "/" : "";
    size_t pos = mapped[0] == '/' ? 1 : 0;
    while (pos <= mapped.size()) {
        size_t slash = mapped.find('/', pos);
        std::string part = mapped.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? mapped.size() + 1 : slash + 1;
        if (part.empty() || part == ".") continue;
        std::string exact = done + part;
        if (part == ".." || exists(exact)) {
            done = exact + (pos <= mapped.size() ? "/" : "");
            continue;
        }
        DIR* dir = opendir(done.empty() ? "." : done.c_str());
        if (!dir) return std::string();
        std::string match;
        while (dirent* entry = readdir(dir)) {
            if (sameNameIgnoringCase(entry->d_name, part.c_str())) {
                // Several spellings: take the smallest name so the choice does not depend on the
                // order the folder lists them in.
                if (match.empty() || std::strcmp(entry->d_name, match.c_str()) < 0) match = entry->d_name;
            }
        }
        closedir(dir);
        if (match.empty()) return std::string();
        done += match;
        if (pos <= mapped.size()) done += "/";
    }
    return done;
}

FILE* openFile(const char* systemPath, const char* mode) {
    if (!systemPath || !mode) return nullptr;
    if (mode[0] == 'r') {
        std::string found = resolveExisting(systemPath);
        if (found.empty()) return nullptr;
        return std::fopen(found.c_str(), mode);
    }
    // A write goes to the folder as it exists (any case), under the name as given.
    std::string mapped = mapPath(systemPath);
    size_t slash = mapped.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::string folder = resolveExisting(mapped.substr(0, slash).c_str());
        if (!folder.empty()) mapped = folder + mapped.substr(slash);
    }
    return std::fopen(mapped.c_str(), mode);
}

int appendToFile(const char* systemPath, const char* bytes, size_t size) {
    if (!systemPath || (!bytes && size > 0)) return -1;
    int fd = -1;
    if (!std::strpbrk(systemPath, "\\/")) {
        // A name in the current folder needs no mapping.
        fd = ::open(systemPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } else {
        FILE* f = openFile(systemPath, "a");
        if (!f) return -1;
        fd = ::dup(fileno(f));
        std::fclose(f);
    }
    if (fd < 0) return -1;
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
    std::string found = resolveExisting(systemPath);
    if (found.empty()) return -1;
    return std::remove(found.c_str()) == 0 ? 0 : -1;
}

int renameFile(const char* fromSystemPath, const char* toSystemPath) {
    std::string from = resolveExisting(fromSystemPath);
    if (from.empty()) return -1;
    std::string to = mapPath(toSystemPath);
    size_t slash = to.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::string folder = resolveExisting(to.substr(0, slash).c_str());
        if (!folder.empty()) to = folder + to.substr(slash);
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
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
