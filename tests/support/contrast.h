// The contrast of two colours as a reader sees it: relative luminance of sRGB and the ratio of two,
// for checks that a text stands readable on its ground.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The relative luminance of an sRGB colour 0xRRGGBB.
inline double luminance(uint32_t c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin((c >> 16 & 0xFF) / 255.0) + 0.7152 * lin((c >> 8 & 0xFF) / 255.0) + 0.0722 * lin((c & 0xFF) / 255.0);
}

// The contrast ratio of two colours, 1 to 21.
inline double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
