// Runs a fuzz target over every file of its seed folders, as an ordinary test (any compiler).
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Feeds each seed file to the fuzz target once: for every folder named on the command line, all
// entries not starting with a dot, whole and in sorted name order. A folder or file that cannot be
// opened stops the run with 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int ran = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            std::fprintf(stderr, "no seed folder %s\n", argv[a]);
            return 1;
        }
        std::vector<std::string> names;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(dir);
        // Sorting makes the run order independent of readdir's order, so a failing seed fails at
        // the same point each run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string path = std::string(argv[a]) + "/" + name;
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) return 1;
            std::string bytes;
            char buffer[65536];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
            std::fclose(f);
            LLVMFuzzerTestOneInput((const uint8_t*)bytes.data(), bytes.size());
            ++ran;
        }
    }
    std::printf("%d seed inputs run\n", ran);
    // Folders holding no seeds also give 1, so an empty seed set fails the test instead of
    // passing.
    return ran > 0 ? 0 : 1;
}
