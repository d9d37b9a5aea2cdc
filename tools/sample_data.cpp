// VdSampleData: writes the placeholder sample station into the current folder — an initial-settings
// file of an empty station and a splash picture — so a freshly built program can be started.
//
//   VdSampleData [PRODUCT]      PRODUCT: Vd2023 (default), Vd2024 or Vd2025
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/picture_files.h"

namespace {

// A dark panel with a few lit track lines: enough to see that the window shows the splash.
std::string splashPicture() {
    const int w = 1920, h = 1024;
    std::vector<uint32_t> pixels((size_t)w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t shade = (uint32_t)(24 + y * 40 / h);
            uint32_t argb = 0xFF000000u | (shade / 2 << 16) | (shade << 8) | (shade + 30);
            int track = (y % 128 == 64 || y % 128 == 65) && x > 160 && x < w - 160;
            if (track) argb = 0xFFE0E0A0u;
            pixels[(size_t)y * w + x] = argb;
        }
    }
    return pngFile(w, h, pixels, false);
}

int writeFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return -1;
    int ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Deliverable id = Deliverable::Ed2023;
    if (argc > 1) {
        if (std::strcmp(argv[1], "Vd2024") == 0) id = Deliverable::Ed2024;
        else if (std::strcmp(argv[1], "Vd2025") == 0) id = Deliverable::Ed2025;
        else if (std::strcmp(argv[1], "Vd2023") != 0) {
            std::fprintf(stderr, "usage: VdSampleData [Vd2023|Vd2024|Vd2025]\n");
            return 2;
        }
    }
    selectProfile(id);
    applyBuildProfile();
    if (writeEmptyInitFile() != 0) {
        std::fprintf(stderr, "VdSampleData: cannot write %sb.bin\n", productCode);
        return 1;
    }
    // The splash lies in the asset folder of the base product code, like every shared asset.
    std::string folder = std::string(baseProductCode) + dataSetLetter;
    std::filesystem::create_directories(folder);
    std::string splash = folder + "/" + baseProductCode + "M99.png";
    if (writeFile(splash, splashPicture()) != 0) {
        std::fprintf(stderr, "VdSampleData: cannot write %s\n", splash.c_str());
        return 1;
    }
    std::printf("wrote %sb.bin and %s\n", productCode, splash.c_str());
    return 0;
}
