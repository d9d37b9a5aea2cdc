// The kit's one reader of whole asset files: pictures (later sounds and movies) come through here, so
// the archive lookup sits in one place in front of the disk.
#include <sys/stat.h>

#include <cstdio>

#include "kit/backend.h"
#include "kit/files.h"

namespace {
// The largest asset is the movie; nothing the game ships comes near this.
constexpr off_t kMaxAssetBytes = (off_t)1 << 30;
}  // namespace

int kitReadFile(const char* systemPath, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!systemPath || !*systemPath) return -1;
    FILE* f = openFile(systemPath, "rb");
    if (!f) return -1;
    // A folder opens too on this system; only a regular file of a sane size is read.
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxAssetBytes) {
        std::fclose(f);
        return -1;
    }
    long size = (long)st.st_size;
    bytes.resize((size_t)size);
    size_t got = size > 0 ? std::fread(bytes.data(), 1, (size_t)size, f) : 0;
    std::fclose(f);
    if (got != (size_t)size) {
        bytes.clear();
        return -1;
    }
    return 0;
}
