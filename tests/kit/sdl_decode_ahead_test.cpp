// Loaded PNGs are decoded ahead on worker threads: the pictures drawn, blended and read are the same as
// those decoded at their first use on the main thread, for every kind of PNG; a picture deleted (or its
// handle reused) while its decode is pending, and the kit ended with decodes pending, are safe.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/sdl/sdl_internal.h"
#include "tests/kit/libpng_files.h"
#include "tests/kit/sdl_picture_fixture.h"
#include "tests/support/picture_files.h"

namespace {

void put32be(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (char)(v >> (24 - 8 * i));
}

// The file with a byte of its compressed pixels changed and the chunk's checksum made right again: the
// load takes it, only decoding can tell.
std::string withBadPixels(std::string png) {
    size_t idat = png.find("IDAT");
    uint32_t length = (uint32_t)(unsigned char)png[idat - 4] << 24 | (uint32_t)(unsigned char)png[idat - 3] << 16 |
                      (uint32_t)(unsigned char)png[idat - 2] << 8 | (unsigned char)png[idat - 1];
    png[idat + 4 + length / 2] ^= 0x5A;
    png[idat + 4 + length / 2 + 1] ^= 0x3C;
    put32be(png, idat + 4 + length,
            (uint32_t)crc32(0, (const Bytef*)png.data() + idat, (uInt)(4 + length)));
    return png;
}

// Samples of many values, black (0) among them, and a varying alpha in the last channel of a colour
// type with alpha.
unsigned samples(int depth, int x, int y, int c) {
    unsigned top = (1u << depth) - 1;
    return ((unsigned)(x * 37 + y * 11 + c * 101) * (depth == 16 ? 257u : 1u)) % (top + 1) * ((x + y) % 5 != 0);
}

struct Kind {
    const char* what;
    std::string bytes;
    bool decodes = true;
};

std::vector<Kind> kinds(int w, int h) {
    auto plain = [](int depth) { return [depth](int x, int y, int c) { return samples(depth, x, y, c); }; };
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    for (int i = 0; i < 16; ++i) {
        palette.push_back(png_color{(png_byte)(i * 16), (png_byte)(255 - i * 9), (png_byte)(i * 5)});
        alphas.push_back((png_byte)(i * 17));
    }
    auto index = [](int x, int y, int) { return (unsigned)(x + 3 * y) % 16; };
    std::string rgb = writePng(w, h, PNG_COLOR_TYPE_RGB, 8, 0, plain(8));
    return {
        {"grey, 8 bits", writePng(w, h, PNG_COLOR_TYPE_GRAY, 8, 0, plain(8))},
        {"grey, 2 bits", writePng(w, h, PNG_COLOR_TYPE_GRAY, 2, 0, plain(2))},
        {"grey with alpha", writePng(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0, plain(8))},
        {"palette", writePng(w, h, PNG_COLOR_TYPE_PALETTE, 8, 0, index, palette)},
        {"palette of 4 bits with transparency", writePng(w, h, PNG_COLOR_TYPE_PALETTE, 4, 0, index, palette, alphas)},
        {"RGB", rgb},
        {"RGBA", writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, plain(8))},
        {"RGB, 16 bits", writePng(w, h, PNG_COLOR_TYPE_RGB, 16, 0, plain(16))},
        {"RGBA, 16 bits", writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, 0, plain(16))},
        {"RGB interlaced", writePng(w, h, PNG_COLOR_TYPE_RGB, 8, 1, plain(8))},
        {"RGBA interlaced", writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, plain(8))},
        {"bad compressed pixels", withBadPixels(rgb), false},
    };
}

struct DecodeAhead : SdlPictureTest {
    int soft = -1;
    void SetUp() override {
        SdlPictureTest::SetUp();
        sdlkit::setDecodeAhead(1);
    }
    void TearDown() override {
        sdlkit::setDecodeAhead(1);
        SdlPictureTest::TearDown();
    }
    int loadAs(const std::string& name, const std::string& bytes, int ahead) {
        sdlkit::setDecodeAhead(ahead);
        dir.write(name, bytes);
        int graph = LoadGraph(name.c_str());
        sdlkit::setDecodeAhead(1);
        return graph;
    }
    // The screen's pixels in a rectangle, 0xRRGGBB.
    std::vector<uint32_t> screenPart(int x, int y, int w, int h) {
        if (soft == -1) soft = MakeSoftImage(256, 256);
        GetDrawScreenSoftImage(x, y, x + w, y + h, soft);
        std::vector<uint32_t> out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int r = 0, g = 0, b = 0;
                GetPixelSoftImage(soft, i, j, &r, &g, &b);
                out.push_back((uint32_t)(r << 16 | g << 8 | b));
            }
        return out;
    }
};

}  // namespace

TEST_F(DecodeAhead, PicturesDrawBlendAndMaskAsThoseDecodedAtTheirFirstUse) {
    const int w = 61, h = 75;  // rows across the decoder's bands; a sub-picture across them too
    dir.write("ramp.bmp", [&] {
        std::vector<uint32_t> ramp((size_t)w * h);
        for (int i = 0; i < w * h; ++i) ramp[(size_t)i] = 0xFF000000u | (uint32_t)(i * 255 / (w * h)) * 0x010101u;
        return bmpFile(w, h, ramp);
    }());
    int ramp = LoadGraph("ramp.bmp");
    std::string rgba = writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0, [](int x, int y, int c) {
        return c == 3 ? (unsigned)(x * 4 + y) % 256 : (unsigned)(x * 9 + y * 5 + c * 60) % 256;
    });
    for (const Kind& kind : kinds(w, h)) {
        SCOPED_TRACE(kind.what);
        std::vector<uint32_t> pixels;
        int pw = 0, ph = 0, alpha = 0;
        EXPECT_EQ(sdlkit::decodePicture((const unsigned char*)kind.bytes.data(), kind.bytes.size(), pixels, &pw, &ph,
                                        &alpha) == 0,
                  kind.decodes);
        // Each way of a first use, for a picture decoded at its first use and for one decoded ahead.
        for (int use = 0; use < 4; ++use) {
            SCOPED_TRACE(use);
            std::vector<uint32_t> seen[2];
            for (int ahead = 0; ahead < 2; ++ahead) {
                int graph = loadAs(ahead ? "ahead.png" : "first.png", kind.bytes, ahead);
                ASSERT_NE(graph, -1);
                int other = loadAs("other.png", rgba, ahead);
                if (ahead) sdlkit::settleDecodesAhead();  // the workers' pixels, not a decode at the first use
                int part = -1;
                DrawBox(0, 0, 400, 200, GetColor(40, 90, 200), 1);
                switch (use) {
                case 0:  // drawn, then as a sub-picture
                    DrawGraph(10, 10, graph, 1);
                    part = DerivationGraph(5, 20, 40, 50, graph);
                    DrawGraph(100, 10, part, 1);
                    break;
                case 1:  // blended through a ramp, then drawn
                    DrawBlendGraph(10, 10, graph, 1, ramp, 100, 64);
                    DrawGraph(100, 10, graph, 0);
                    break;
                case 2:  // the mask of a blend
                    DrawBlendGraph(10, 10, other, 1, graph, 60, 128);
                    break;
                case 3: {  // drawn into a made screen, which is drawn and copied from the screen
                    int target = MakeScreen(w, h, 1);
                    SetDrawScreen(target);
                    DrawGraph(0, 0, graph, 1);
                    SetDrawScreen(DX_SCREEN_BACK);
                    DrawGraph(10, 10, target, 1);
                    int copy = MakeGraph(w, h);
                    GetDrawScreenGraph(10, 10, 10 + w, 10 + h, copy);
                    DrawGraph(100, 10, copy, 0);
                    DeleteGraph(copy);
                    DeleteGraph(target);
                    break;
                }
                }
                seen[ahead] = screenPart(0, 0, 200, 100);
                DeleteGraph(part);
                DeleteGraph(graph);
                DeleteGraph(other);
            }
            ASSERT_EQ(seen[0].size(), seen[1].size());
            int differing = 0;
            for (size_t i = 0; i < seen[0].size(); ++i) differing += seen[0][i] != seen[1][i];
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(DecodeAhead, APictureDeletedBeforeItsDecodeEndsAndItsHandleReused) {
    // Large pictures keep the workers busy, so some are deleted queued and some while being decoded.
    const int w = 640, h = 480;
    auto colour = [](int k) { return 0xFF000000u | (uint32_t)(20 + 20 * k) << 16 | 0x3070u; };
    std::vector<std::string> files;
    for (int k = 0; k < 10; ++k) files.push_back(solidPng(w, h, colour(k)));
    for (int round = 0; round < 3; ++round) {
        std::vector<int> graphs;
        for (int k = 0; k < 10; ++k) graphs.push_back(loadPicture(files[(size_t)k]));
        int part = DerivationGraph(10, 10, 20, 20, graphs[4]);
        for (int k = 0; k < 10; ++k)
            if (k % 3 != 0) DeleteGraph(graphs[(size_t)k]);
        // New pictures take the freed places: each draws its own pixels, none a deleted one's.
        std::vector<int> fresh;
        for (int k = 0; k < 6; ++k) fresh.push_back(loadPicture(solidPng(8, 8, colour(9 - k), false)));
        for (int k = 0; k < 6; ++k) DrawGraph(10 + 20 * k, 600, fresh[(size_t)k], 0);
        DrawGraph(10, 700, part, 0);  // the sub-picture keeps its deleted sheet's pixels
        DrawGraph(50, 700, graphs[6], 0);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(pixel(12 + 20 * k, 602), colour(9 - k) & 0xFFFFFF) << round << " " << k;
        EXPECT_EQ(pixel(12, 702), colour(4) & 0xFFFFFF) << round;
        EXPECT_EQ(pixel(52, 702), colour(6) & 0xFFFFFF) << round;
        for (int k = 0; k < 10; ++k)
            if (k % 3 == 0) DeleteGraph(graphs[(size_t)k]);
        for (int graph : fresh) DeleteGraph(graph);
        DeleteGraph(part);
    }
}

TEST_F(DecodeAhead, TheKitEndsWithDecodesPendingAndStartsAgain) {
    std::string big = solidPng(1024, 768, 0xFF336699);
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 12; ++k) ASSERT_NE(loadPicture(big), -1);
        DxLib_End();  // nothing drawn: every decode given up or finished, the workers joined
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        probe = MakeSoftImage(1, 1);
    }
    int graph = loadPicture(solidPng(16, 16, 0xFF996633, false));
    DrawGraph(0, 0, graph, 0);
    EXPECT_EQ(pixel(5, 5), 0x996633u);
}
