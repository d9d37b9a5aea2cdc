// Writes the seed inputs of the picture and sound fuzz targets: small PNG (RGBA, RGB), BMP, Ogg Vorbis
// and Ogg Opus files made by our own writers. Usage: make_media_seeds OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"
#include "tests/support/sound_files.h"

namespace {

int write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_media_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "pictures");
    std::filesystem::create_directories(root / "sounds");
    std::vector<uint32_t> pixels(12 * 5);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | (uint32_t)(i * 0x030507u);
    int failed = 0;
    failed |= write(root / "pictures" / "rgba.png", pngFile(12, 5, pixels, true));
    failed |= write(root / "pictures" / "rgb.png", pngFile(12, 5, pixels, false));
    failed |= write(root / "pictures" / "plain.bmp", bmpFile(12, 5, pixels));
    failed |= write(root / "sounds" / "mono.ogg", oggVorbisTone(22050, 1, 0.05, 440.0, 0.5));
    failed |= write(root / "sounds" / "stereo.ogg", oggVorbisTone(44100, 2, 0.05, 880.0, 0.3));
    failed |= write(root / "sounds" / "tone.opus", oggOpusTone(2, 0.05, 660.0, 0.4));
    return failed;
}
