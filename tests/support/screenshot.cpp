/*
 * Reads PNG screenshots through libpng's simplified API into a Shot, either as packed RGB or with
 * alpha split into a plane of its own, and measures how much a rectangle changed between two
 * shots. Both readers share one routine; change reads through Shot::at, so the rectangle must lie
 * inside both shots.
 */
#include "tests/support/screenshot.h"

#include <png.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

Shot read(const std::string& path, bool withAlpha) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A file whose header read but whose pixels fail gives an empty shot too.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return Shot{};
    shot.width = image.width;
    shot.height = image.height;
    if (!withAlpha) {
        shot.rgb = std::move(pixels);
        return shot;
    }
    // RGBA is split: every fourth byte goes to alpha, the three before it to rgb.
    const size_t n = (size_t)image.width * image.height;
    shot.rgb.resize(n * 3);
    shot.alpha.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) shot.rgb[i * 3 + k] = pixels[i * 4 + k];
        shot.alpha[i] = pixels[i * 4 + 3];
    }
    return shot;
}

}  // namespace

Shot readShot(const std::string& path) { return read(path, false); }

Shot readPicture(const std::string& path) { return read(path, true); }

double change(const Shot& a, const Shot& b, int x, int y, int w, int h) {
    double sum = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const uint32_t p = a.at(i, j), q = b.at(i, j);
            for (int shift : {16, 8, 0}) sum += std::abs((int)(p >> shift & 0xFF) - (int)(q >> shift & 0xFF));
        }
    // Three channels per pixel, so two pixels differing by 255 in each channel give a mean of 765.
    return sum / ((double)w * h);
}
