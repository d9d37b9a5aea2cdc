// Helpers of the fuzz targets that read named files: a folder of their own and the input written there.
#include "fuzz/fuzz_input.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

void enterOwnFolder(const char* name) {
    static int entered = 0;
    if (entered) return;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error) /
                                   (std::string("vd-fuzz-") + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder, error);
    std::filesystem::current_path(folder, error);
    entered = 1;
}

int writeNamedFile(const char* name, const void* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return -1;
    int ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok ? 0 : -1;
}
