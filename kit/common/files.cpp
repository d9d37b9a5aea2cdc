// The path boundary: system paths ("SaveData\\a.bin") to host paths, with a case-insensitive
// fallback for files that exist under another spelling.
#include "kit/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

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
