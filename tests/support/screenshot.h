// Screenshots saved by the SDL backend (PNG files), read back for pixel checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Shot {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> alpha;  // read by readPicture only
    // The pixel as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
        return (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
    }
    unsigned alphaAt(int x, int y) const { return alpha.empty() ? 255u : alpha[(size_t)y * width + x]; }
};

// The picture as 8-bit RGB; an empty shot (width 0) when the file is missing or no PNG.
Shot readShot(const std::string& path);
// The same with each pixel's alpha too (an image sheet, whose pictures are drawn with transparency).
Shot readPicture(const std::string& path);

// How much a rectangle differs between two shots: the mean over its pixels of the summed differences
// of red, green and blue.
double change(const Shot& a, const Shot& b, int x, int y, int w, int h);
