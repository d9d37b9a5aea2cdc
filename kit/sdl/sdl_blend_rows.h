// The per-pixel loops of the SDL backend's blends (sdl_images.cpp): a mask level's alpha, a picture's
// row with those alphas, and a row blended over the pixels beneath as the software renderer does. Each
// is one source built twice, for any processor and for processors with AVX2 (chosen at run time), so
// that tests run both builds wherever the processor can.
#pragma once

#include <cstdint>

namespace sdlkit {

// The software renderer's blend of one pixel s (ARGB) of alpha a over d: (s * a >> 8) + (d * (255 - a)
// >> 8) in each colour and (a * 255 >> 8) + (dA * (255 - a) >> 8) in alpha; alpha 255 gives s whole,
// alpha 0 leaves d.
uint32_t overPixel(uint32_t s, uint32_t d);

struct BlendRows {
    // alphas[i] := levels[i] - threshold, within 0..255.
    void (*levelAlphas)(uint8_t* alphas, const uint8_t* levels, int n, int threshold);
    // out[i] := src[i]'s colour with alpha alphas[i], or with trans its own alpha times alphas[i] / 255
    // (rounded down); out may be src.
    void (*blendRow)(uint32_t* out, const uint32_t* src, const uint8_t* alphas, int n, int trans);
    // out[i] := overPixel(top[i], under[i]); out may be top or under.
    void (*overRowOnto)(uint32_t* out, const uint32_t* top, const uint32_t* under, int n);
};

// The loops this processor runs: the AVX2 build where it has AVX2, else the one for any processor.
const BlendRows& blendRows();
// For the tests: the build for any processor (avx2 0), or the AVX2 one (avx2 1; null where the
// processor has no AVX2).
const BlendRows* blendRowsBuiltFor(int avx2);

}  // namespace sdlkit
