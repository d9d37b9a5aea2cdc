// The SDL backend's blend loops, each build (for any processor, and for AVX2 where the processor has
// it) against the per-pixel rules, at every alpha, row lengths around the vectors' and with the output
// over either input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/sdl/sdl_blend_rows.h"

using sdlkit::BlendRows;
using sdlkit::overPixel;

namespace {

// Scrambles an index into a well-spread 32-bit value by alternating xor-shifts and odd multiplies,
// so the test pixels vary widely yet are the same on every run.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// Every build that this processor can run, with its name.
std::vector<std::pair<const char*, const BlendRows*>> builds() {
    std::vector<std::pair<const char*, const BlendRows*>> out{{"any processor", sdlkit::blendRowsBuiltFor(0)},
                                                              {"chosen", &sdlkit::blendRows()}};
    // The AVX2 build joins the list only when blendRowsBuiltFor(1) returns non-null, so on other
    // processors just the portable and chosen builds are checked.
    if (const BlendRows* avx2 = sdlkit::blendRowsBuiltFor(1)) out.push_back({"AVX2", avx2});
    return out;
}

// Zero checks the empty row, the lengths each side of 8, 16 and 32 reach both the vector loop and
// its leftover tail, and 1000 checks a long run.
const int kLengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 1000};

}  // namespace

TEST(SdlBlendRows, OverPixelIsTheRenderersBlend) {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t k = 0; k < 64; ++k) {
            // The source carries alpha a in its top byte over random colour, while the destination
            // is random in all four bytes, its alpha included.
            const uint32_t s = a << 24 | (mix(k) & 0xFFFFFF), d = mix(k + 1000);
            uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sc = shift == 24 ? a : (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                // Each channel sums two separately truncated products; for a=128, sc=200, dc=100
                // that is (25600>>8)+(12700>>8)=100+49=149, and the alpha byte uses a itself as
                // its source value.
                const uint32_t c = shift == 24 ? (a * 255 >> 8) + (dc * (255 - a) >> 8) : (sc * a >> 8) + (dc * (255 - a) >> 8);
                expected |= c << shift;
            }
            // The ends are exact: a=0 keeps d whole and a=255 gives s, where the truncating sum
            // would lose a level (255*255>>8 is 254).
            if (a == 0) expected = d;
            if (a == 255) expected = s;
            ASSERT_EQ(overPixel(s, d), expected) << a << " " << k;
        }
    }
}

TEST(SdlBlendRows, OverRowsMatchOverPixelInEveryBuild) {
    for (auto [name, rows] : builds()) {
        for (int n : kLengths) {
            std::vector<uint32_t> top((size_t)n), under((size_t)n), expected((size_t)n);
            for (int i = 0; i < n; ++i) {
                // Every alpha, 0 and 255 among them, at every lane of a vector.
                top[(size_t)i] = (uint32_t)((i * 37) & 255) << 24 | (mix((uint32_t)i) & 0xFFFFFF);
                under[(size_t)i] = mix((uint32_t)i + 5000);
                expected[(size_t)i] = overPixel(top[(size_t)i], under[(size_t)i]);
            }
            // The 0xDEADBEEF fill exposes any pixel left unwritten, and the two copies check the
            // output sharing its memory with either input.
            std::vector<uint32_t> out((size_t)n, 0xDEADBEEF), onTop = top, onUnder = under;
            rows->overRowOnto(out.data(), top.data(), under.data(), n);
            EXPECT_EQ(out, expected) << name << " " << n;
            rows->overRowOnto(onTop.data(), onTop.data(), under.data(), n);
            EXPECT_EQ(onTop, expected) << name << " " << n << " over the top row";
            rows->overRowOnto(onUnder.data(), top.data(), onUnder.data(), n);
            EXPECT_EQ(onUnder, expected) << name << " " << n << " over the row beneath";
        }
    }
}

TEST(SdlBlendRows, LevelAlphasAndBlendedRowsMatchTheirRulesInEveryBuild) {
    for (auto [name, rows] : builds()) {
        for (int n : kLengths) {
            std::vector<uint8_t> levels((size_t)n);
            std::vector<uint32_t> src((size_t)n);
            for (int i = 0; i < n; ++i) {
                levels[(size_t)i] = (uint8_t)(i * 53 + 7);
                src[(size_t)i] = mix((uint32_t)i * 3 + 1);
            }
            // Thresholds below 0 and above 255 drive level minus threshold past both clamps: level
            // 7 gives 0 at threshold 128 and 255 at threshold -300.
            for (int threshold : {-300, -1, 0, 1, 128, 254, 255, 300}) {
                // The 0xAA fill shows any alpha the call fails to write.
                std::vector<uint8_t> alphas((size_t)n, 0xAA), expected((size_t)n);
                for (int i = 0; i < n; ++i) {
                    int a = levels[(size_t)i] - threshold;
                    expected[(size_t)i] = (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
                }
                rows->levelAlphas(alphas.data(), levels.data(), n, threshold);
                ASSERT_EQ(alphas, expected) << name << " " << n << " " << threshold;
            }
            std::vector<uint8_t> alphas((size_t)n);
            for (int i = 0; i < n; ++i) alphas[(size_t)i] = (uint8_t)((i * 41) & 255);
            for (int trans : {0, 1}) {
                std::vector<uint32_t> out((size_t)n), expected((size_t)n), inPlace = src;
                for (int i = 0; i < n; ++i) {
                    const uint32_t c = src[(size_t)i], a = alphas[(size_t)i];
                    // With trans the source alpha is scaled by a and truncated (200*128/255 is
                    // 100); without it a replaces that alpha, and the colour bytes stay as they
                    // were.
                    expected[(size_t)i] = (trans ? (c >> 24) * a / 255 : a) << 24 | (c & 0xFFFFFF);
                }
                rows->blendRow(out.data(), src.data(), alphas.data(), n, trans);
                EXPECT_EQ(out, expected) << name << " " << n << " " << trans;
                // Here the output and the source are the same row.
                rows->blendRow(inPlace.data(), inPlace.data(), alphas.data(), n, trans);
                EXPECT_EQ(inPlace, expected) << name << " " << n << " " << trans << " in place";
            }
        }
    }
}
