// The blends' per-pixel loops, each written once and built for any processor and for AVX2.
#include "kit/sdl/sdl_blend_rows.h"

#include <cstring>

namespace sdlkit {

uint32_t overPixel(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t na = 255 - a;
    uint32_t rb = ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) + ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    uint32_t g = ((((s & 0xFF00u) * a) >> 8) & 0xFF00u) + ((((d & 0xFF00u) * na) >> 8) & 0xFF00u);
    uint32_t alpha = (a * 255 >> 8) + ((d >> 24) * na >> 8);
    return alpha << 24 | rb | g;
}

namespace {

#define VD_ALWAYS_INLINE inline __attribute__((always_inline))

// Four or eight pixels (16 or 32 bytes, as wide as the build's vectors), and the same bytes seen as
// 16-bit lanes: two channels of a pixel each.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));
typedef uint16_t Lanes4 __attribute__((vector_size(16)));
typedef uint32_t Pixels8 __attribute__((vector_size(32)));
typedef uint16_t Lanes8 __attribute__((vector_size(32)));

// overPixel of a vector of pixels. Each pixel's red and blue, and its green and alpha, are worked as
// two 16-bit lanes (a channel times an alpha fits in 16 bits), which gives overPixel's sums exactly:
// its 32-bit products of two channels at once never carry from one channel into the other.
template <class Pixels, class Lanes>
VD_ALWAYS_INLINE void overPixels(uint32_t* out, const uint32_t* top, const uint32_t* under) {
    Pixels s, d;
    std::memcpy(&s, top, sizeof s);
    std::memcpy(&d, under, sizeof d);
    const Pixels a = s >> 24;
    const Pixels both = a | a << 16;            // red and blue by the alpha
    const Pixels greenAlpha = a | 0x00FF0000u;  // green by the alpha, alpha by 255
    const Pixels beneath = 0x00FF00FFu - both;  // every channel beneath by 255 - alpha
    const Lanes rb = ((Lanes)(s & 0x00FF00FFu) * (Lanes)both >> 8) + ((Lanes)(d & 0x00FF00FFu) * (Lanes)beneath >> 8);
    const Lanes ga = ((Lanes)(s >> 8 & 0x00FF00FFu) * (Lanes)greenAlpha >> 8) +
                     ((Lanes)(d >> 8 & 0x00FF00FFu) * (Lanes)beneath >> 8);
    Pixels r = (Pixels)rb | (Pixels)ga << 8;
    r = a == 0 ? d : r;
    r = a == 255 ? s : r;
    std::memcpy(out, &r, sizeof r);
}

template <class Pixels, class Lanes>
VD_ALWAYS_INLINE void overRowBody(uint32_t* out, const uint32_t* top, const uint32_t* under, int n) {
    constexpr int kStep = sizeof(Pixels) / 4;
    int i = 0;
    for (; i + kStep <= n; i += kStep) overPixels<Pixels, Lanes>(out + i, top + i, under + i);
    for (; i < n; ++i) out[i] = overPixel(top[i], under[i]);
}

// A soft edge of all 255 levels (every fade's): worked out without a lookup, many pixels at a time.
VD_ALWAYS_INLINE void levelAlphasBody(uint8_t* alphas, const uint8_t* levels, int n, int threshold) {
    for (int i = 0; i < n; ++i) {
        int a = levels[i] - threshold;
        alphas[i] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
    }
}

// The levels' alphas come first, a byte a pixel, so that the pixels are then worked in one loop the
// compiler turns into vector code.
VD_ALWAYS_INLINE void blendRowBody(uint32_t* out, const uint32_t* src, const uint8_t* alphas, int n, int trans) {
    if (trans) {
        for (int i = 0; i < n; ++i) {
            uint32_t c = src[i];
            uint32_t x = (c >> 24) * alphas[i];  // at most 255 * 255
            out[i] = ((x + 1 + (x >> 8)) >> 8) << 24 | (c & 0xFFFFFF);  // x / 255, exact in that range
        }
    } else {
        for (int i = 0; i < n; ++i) out[i] = (uint32_t)alphas[i] << 24 | (src[i] & 0xFFFFFF);
    }
}

void levelAlphasAny(uint8_t* alphas, const uint8_t* levels, int n, int threshold) {
    levelAlphasBody(alphas, levels, n, threshold);
}
void blendRowAny(uint32_t* out, const uint32_t* src, const uint8_t* alphas, int n, int trans) {
    blendRowBody(out, src, alphas, n, trans);
}
void overRowAny(uint32_t* out, const uint32_t* top, const uint32_t* under, int n) {
    overRowBody<Pixels4, Lanes4>(out, top, under, n);
}
const BlendRows kAny{levelAlphasAny, blendRowAny, overRowAny};

#if defined(__GNUC__) && defined(__x86_64__)
#define VD_AVX2_BLEND 1
__attribute__((target("avx2"))) void levelAlphasAvx2(uint8_t* alphas, const uint8_t* levels, int n, int threshold) {
    levelAlphasBody(alphas, levels, n, threshold);
}
__attribute__((target("avx2"))) void blendRowAvx2(uint32_t* out, const uint32_t* src, const uint8_t* alphas, int n,
                                                  int trans) {
    blendRowBody(out, src, alphas, n, trans);
}
__attribute__((target("avx2"))) void overRowAvx2(uint32_t* out, const uint32_t* top, const uint32_t* under, int n) {
    overRowBody<Pixels8, Lanes8>(out, top, under, n);
}
const BlendRows kAvx2{levelAlphasAvx2, blendRowAvx2, overRowAvx2};

int hasAvx2() {
    static const int yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return yes;
}
#endif

}  // namespace

const BlendRows* blendRowsBuiltFor(int avx2) {
    if (!avx2) return &kAny;
#ifdef VD_AVX2_BLEND
    if (hasAvx2()) return &kAvx2;
#endif
    return nullptr;
}

const BlendRows& blendRows() {
    static const BlendRows& chosen = [] () -> const BlendRows& {
        const BlendRows* wide = blendRowsBuiltFor(1);
        return wide ? *wide : kAny;
    }();
    return chosen;
}

}  // namespace sdlkit
