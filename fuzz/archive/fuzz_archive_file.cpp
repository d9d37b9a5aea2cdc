// Fuzz target: a whole archive file. The bytes become an archive in a private folder; its tables are
// walked by a search of every folder, and every file is opened, read, sought and read again.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/archive_streams.h"
#include "fuzz_archive_file.h"

namespace {

std::string folder() {
    static std::string made = [] {
        char pattern[] = "/tmp/vdfuzz-XXXXXX";
        const char* dir = mkdtemp(pattern);
        std::string path = dir ? dir : "/tmp";
        static std::string remove = path;
        atexit([] {
            std::remove((remove + "/fz.bin").c_str());
            rmdir(remove.c_str());
        });
        return path;
    }();
    return made;
}

void walk(const std::string& dir, int depth) {
    if (depth > 6) return;
    FileInfo info;
    int s = findFirstArchivedFile((dir + "\\*").c_str(), &info);
    if (s < 0) return;
    int seen = 0;
    do {
        std::string name = info.Name;
        if (name == "." || name == ".." || ++seen > 64) continue;
        std::string path = dir + "\\" + name;
        if (info.DirFlag) {
            walk(path, depth + 1);
            continue;
        }
        uint32_t h = openArchivedFile(path.c_str(), "rb", 0);
        if (!h) continue;
        char buffer[4096];
        while (readArchivedFile(buffer, 1, sizeof buffer, h) > 0) {
        }
        seekArchivedFile(h, -3, 2);
        readArchivedFile(buffer, 2, 3, h);
        tellArchivedFile(h);
        checkArchivedFileEnd(h);
        closeArchivedFile(h);
    } while (findNextArchivedFile(s, &info) == 0);
    endArchivedFileSearch(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    std::string temp = dir + "/fz.tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::rename(temp.c_str(), (dir + "/fz.bin").c_str());
    setArchiveExtension("bin");
    setArchiveKeyString(kFuzzArchiveKey);
    releaseUnusedArchives();  // the archive of the last input is read anew
    walk(dir + "/fz", 0);
    return 0;
}
