// A PNG is checked whole when it is loaded and decoded ahead on a worker or at its first use: a load
// refuses what the decoder would refuse, the pixels drawn are the decoder's (across its bands of rows,
// interlaced or not), and a picture is decoded once however often it is drawn or blended.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/sdl/sdl_internal.h"
#include "tests/kit/libpng_files.h"
#include "tests/kit/sdl_picture_fixture.h"
#include "tests/support/picture_files.h"

namespace {

void put32be(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((char)(v >> shift));
}

std::string chunk(const char* type, const std::string& data) {
    std::string out;
    put32be(out, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    put32be(out, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
    return out;
}

std::string header(int w, int h, int depth, int colorType, int interlace = 0) {
    std::string d;
    put32be(d, (uint32_t)w);
    put32be(d, (uint32_t)h);
    d.push_back((char)depth);
    d.push_back((char)colorType);
    d.append("\0\0", 2);
    d.push_back((char)interlace);
    return chunk("IHDR", d);
}

std::string packed(const std::string& raw) {
    uLongf size = compressBound((uLong)raw.size());
    std::string out(size, '\0');
    compress((Bytef*)out.data(), &size, (const Bytef*)raw.data(), (uLong)raw.size());
    out.resize(size);
    return out;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// A 2x2 palette picture with the given chunks between its header and its pixels.
std::string palettePng(const std::string& beforePixels) {
    std::string raw = std::string("\0\0\1", 3) + std::string("\0\1\0", 3);
    return kSignature + header(2, 2, 8, 3) + beforePixels + chunk("IDAT", packed(raw)) + chunk("IEND", "");
}

// Rows of distinct colours, none black: row y is (y, 255 - y, 3y mod 256) with x in blue's low bits.
uint32_t rowColour(int x, int y) {
    return 0xFF000000u | (uint32_t)(y & 0xFF) << 16 | (uint32_t)(255 - (y & 0xFF)) << 8 |
           (uint32_t)(((3 * y + x) & 0xFF) | 1);
}

std::vector<uint32_t> rows(int w, int h) {
    std::vector<uint32_t> p((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[(size_t)y * w + x] = rowColour(x, y);
    return p;
}

// The same picture written by libpng with Adam7 interlacing.
std::string interlacedPng(int w, int h, const std::vector<uint32_t>& argb) {
    static const int shift[4] = {16, 8, 0, 24};  // RGBA samples of 0xAARRGGBB
    return writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, 1,
                    [&](int x, int y, int c) { return (unsigned)(argb[(size_t)y * w + x] >> shift[c] & 0xFF); });
}

struct PictureLoad : SdlPictureTest {
    int load(const std::string& bytes) { return loadPicture(bytes); }
};

}  // namespace

TEST_F(PictureLoad, TheLoadRefusesWhatTheDecoderRefuses) {
    const std::string good = pngFile(40, 70, rows(40, 70), false);
    const size_t idat = good.find("IDAT") - 4;  // its length field
    std::string flipped = good;
    flipped[idat + 8 + 20] ^= 0x10;  // a byte of the compressed pixels; the checksum no longer fits
    const std::string tail = good.substr(idat);  // the pixels and the end chunk
    std::string withText = good.substr(0, idat) + chunk("tEXt", std::string("Title\0x", 7)) + tail;
    std::string badTextChecksum = withText;
    badTextChecksum[idat + 12] ^= 1;
    std::string head = good.substr(0, idat);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"whole", good},
        {"cut in its pixels", good.substr(0, idat + 30)},
        {"cut before its end chunk", good.substr(0, good.size() - 12)},
        {"cut inside its end chunk", good.substr(0, good.size() - 3)},
        {"a damaged byte of pixels", flipped},
        {"a text chunk", withText},
        {"a text chunk with a wrong checksum", badTextChecksum},
        {"an unknown ancillary chunk", head + chunk("vdXy", "abc") + tail},
        {"an unknown critical chunk", head + chunk("VDXY", "abc") + tail},
        {"a chunk name that is no name", head + chunk("v1Xy", "abc") + tail},
        {"two headers", head + header(40, 70, 8, 2) + tail},
        {"no pixels", head + chunk("IEND", "")},
        {"RGB of 4 bits", kSignature + header(40, 70, 4, 2) + tail},
        {"an unknown colour type", kSignature + header(40, 70, 8, 5) + tail},
        {"interlace method 2", kSignature + header(40, 70, 8, 2, 2) + tail},
        {"a palette picture", palettePng(chunk("PLTE", std::string("\xFF\0\0\0\xFF\0", 6)))},
        {"a palette picture without its palette", palettePng("")},
        {"a palette of 7 bytes", palettePng(chunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0", 7)))},
        {"two palettes", palettePng(chunk("PLTE", std::string("\xFF\0\0\0\xFF\0", 6)) +
                                    chunk("PLTE", std::string("\xFF\0\0\0\xFF\0", 6)))},
        {"no picture at all", std::string("not a picture at all, not even close")},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0, alpha = 0;
        bool decodes = sdlkit::decodePicture((const unsigned char*)c.bytes.data(), c.bytes.size(), pixels, &w, &h,
                                             &alpha) == 0;
        int graph = load(c.bytes);
        EXPECT_EQ(graph != -1, decodes) << c.what;
        DeleteGraph(graph);
    }
}

TEST_F(PictureLoad, DamagedPixelsBehindRightChecksumsDrawNothing) {
    // The compressed pixels are wrong but every checksum is right: only decoding can tell. The picture
    // loads with its size and, at its first drawing, draws nothing.
    std::string raw(1 + 3 * 8, '\x7F');
    std::string badStream = packed(raw);
    badStream[2] ^= 0x55;
    std::string bytes = kSignature + header(8, 8, 8, 2) + chunk("IDAT", badStream) + chunk("IEND", "");
    int before = sdlkit::loadedPictureDecodes();
    int graph = load(bytes);
    ASSERT_NE(graph, -1);
    int w = 0, h = 0;
    GetGraphSize(graph, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    DrawGraph(10, 10, graph, 0);
    DrawGraph(10, 10, graph, 0);
    dir.write("m.bmp", bmpFile(8, 8, std::vector<uint32_t>(64, 0xFF808080)));  // a BMP: no decode of its own to count
    int mask = LoadGraph("m.bmp");
    DrawBlendGraph(20, 10, graph, 1, mask, 0, 255);
    // Tried once, not again at every drawing (the blend stops at it, before its mask).
    EXPECT_EQ(sdlkit::loadedPictureDecodes() - before, 1);
    EXPECT_EQ(pixel(12, 12), 0xFFFFFFu);
    EXPECT_EQ(pixel(22, 12), 0xFFFFFFu);
}

TEST_F(PictureLoad, PixelsAcrossBandsPlainAndInterlacedDecodedOnce) {
    const int w = 50, h = 101;
    std::vector<uint32_t> argb = rows(w, h);
    argb[(size_t)40 * w + 7] = 0xFF000000;  // black: the transparent colour of a picture without alpha
    int before = sdlkit::loadedPictureDecodes();
    int plain = load(pngFile(w, h, argb, false));
    dir.write("i.png", interlacedPng(w, h, argb));
    int interlaced = LoadGraph("i.png");
    ASSERT_NE(plain, -1);
    ASSERT_NE(interlaced, -1);
    DrawGraph(100, 100, plain, 1);
    DrawGraph(200, 100, interlaced, 1);
    DrawGraph(300, 100, plain, 1);
    int part = DerivationGraph(0, 60, w, 41, plain);
    DrawGraph(400, 100, part, 1);
    EXPECT_EQ(sdlkit::loadedPictureDecodes() - before, 2);
    for (int y : {0, 1, 31, 32, 33, 63, 64, 65, 100}) {
        for (int x : {0, 7, 49}) {
            uint32_t want = rowColour(x, y) & 0xFFFFFF;
            EXPECT_EQ(pixel(100 + x, 100 + y), want) << x << "," << y;
            EXPECT_EQ(pixel(300 + x, 100 + y), want) << x << "," << y;
            EXPECT_EQ(pixel(200 + x, 100 + y), want) << "interlaced " << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(107, 140), 0xFFFFFFu);  // keyed black: the white screen shows
    EXPECT_EQ(pixel(207, 140), 0x000000u);  // the interlaced one has alpha: its black is black
    EXPECT_EQ(pixel(400, 100), rowColour(0, 60) & 0xFFFFFF);
}

TEST_F(PictureLoad, APictureFirstBlendedIsDecodedOnceAndDrawsTheSame) {
    const int w = 40, h = 70;
    int before = sdlkit::loadedPictureDecodes();
    int picture = load(pngFile(w, h, rows(w, h)));
    int mask = load(solidPng(w, h, 0xFF000000));  // the darkest level: shown whole at border 0
    ASSERT_NE(picture, -1);
    DrawBlendGraph(100, 100, picture, 1, mask, 0, 255);
    DrawBlendGraph(200, 100, picture, 1, mask, 0, 255);
    DrawGraph(300, 100, picture, 1);
    EXPECT_EQ(sdlkit::loadedPictureDecodes() - before, 2);  // the picture and the mask
    for (int y : {0, 33, 69})
        for (int base : {100, 200, 300}) EXPECT_EQ(pixel(base + 5, 100 + y), rowColour(5, y) & 0xFFFFFF) << base << "," << y;
}

namespace {

void put32le(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((char)(v >> (8 * i)));
}

// A 24-bit BMP of w x h (top-down when topDown), with an info header of headerSize bytes.
std::string bmp24(int w, int h, bool topDown, uint32_t headerSize = 40) {
    size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    std::string out = "BM";
    put32le(out, (uint32_t)(14 + headerSize + stride * h));
    put32le(out, 0);
    put32le(out, 14 + headerSize);
    put32le(out, headerSize);
    put32le(out, (uint32_t)w);
    put32le(out, (uint32_t)(topDown ? -h : h));
    out += std::string("\1\0\x18\0", 4);  // one plane, 24 bits
    out.resize(14 + headerSize, '\0');    // no compression; the rest of the header empty
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.push_back((char)(40 * x + 3));  // blue, green, red
            out.push_back((char)(50 * y + 7));
            out.push_back((char)(x == 1 && y == 0 ? 0 : 200));
        }
        out.resize(out.size() + (stride - (size_t)w * 3), '\0');
    }
    return out;
}

}  // namespace

TEST_F(PictureLoad, A24BitBmpReadsAsSdlReadsIt) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string three = bmp24(3, 2, false);
    const Case cases[] = {
        {"bottom-up, rows padded", three},
        {"top-down", bmp24(3, 2, true)},
        {"one pixel wide", bmp24(1, 5, false)},
        {"four wide, no padding", bmp24(4, 3, false)},
        {"a version 5 header", bmp24(5, 2, false, 124)},
        {"the last row's padding cut", three.substr(0, three.size() - 3)},
        {"a byte more than its rows", three + "x"},
        {"half its pixels", three.substr(0, three.size() - 12)},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> ours;
        int w = 0, h = 0, alpha = 0;
        int read = sdlkit::decodePicture((const unsigned char*)c.bytes.data(), c.bytes.size(), ours, &w, &h, &alpha);
        SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(c.bytes.data(), (int)c.bytes.size()), 1);
        ASSERT_EQ(read == 0, loaded != nullptr) << c.what;
        if (!loaded) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(argb, nullptr);
        EXPECT_EQ(w, argb->w) << c.what;
        EXPECT_EQ(h, argb->h) << c.what;
        EXPECT_EQ(alpha, loaded->format->Amask != 0) << c.what;
        for (int y = 0; y < argb->h && (size_t)(y * w) < ours.size(); ++y)
            for (int x = 0; x < argb->w; ++x)
                EXPECT_EQ(ours[(size_t)y * w + x], ((const uint32_t*)((const char*)argb->pixels + y * argb->pitch))[x])
                    << c.what << " at " << x << "," << y;
        SDL_FreeSurface(argb);
        SDL_FreeSurface(loaded);
    }
}

TEST_F(PictureLoad, AMadePictureIsBlackOrClearAtItsFirstUse) {
    int copy = MakeGraph(8, 8);
    int clear = MakeScreen(8, 8, 1);
    int opaque = MakeScreen(8, 8, 0);
    int blended = MakeGraph(8, 8);
    int drawnInto = MakeScreen(8, 8, 1);
    int mask = load(solidPng(8, 8, 0xFF000000));
    ASSERT_NE(copy, -1);
    DrawGraph(10, 300, copy, 1);
    DrawGraph(20, 300, clear, 1);
    DrawGraph(30, 300, opaque, 1);
    DrawBlendGraph(40, 300, blended, 0, mask, 0, 255);
    SetDrawScreen(drawnInto);
    DrawBox(0, 0, 4, 8, GetColor(255, 0, 0), 1);
    SetDrawScreen(DX_SCREEN_BACK);
    DrawGraph(50, 300, drawnInto, 1);
    EXPECT_EQ(pixel(12, 302), 0x000000u);
    EXPECT_EQ(pixel(22, 302), 0xFFFFFFu);
    EXPECT_EQ(pixel(32, 302), 0x000000u);
    EXPECT_EQ(pixel(42, 302), 0x000000u);
    EXPECT_EQ(pixel(51, 302), 0xFF0000u);
    EXPECT_EQ(pixel(56, 302), 0xFFFFFFu);
    EXPECT_EQ(MakeGraph(0, 8), -1);
}

namespace {

// A BMP of one colour (0xRRGGBB), one pixel of it black when `withBlack`.
std::string solidBmp(int w, int h, uint32_t rgb, bool withBlack) {
    std::vector<uint32_t> argb((size_t)w * h, 0xFF000000u | rgb);
    if (withBlack) argb[(size_t)3 * w + 2] = 0xFF000000u;
    return bmpFile(w, h, argb);
}

}  // namespace

// A picture whose every pixel is opaque is copied onto the screen without blending; the pixels are the
// same as blended, and a picture with one transparent pixel (its own alpha, or the black a picture
// without alpha is keyed on) is still blended.
TEST_F(PictureLoad, OpaquePicturesDrawTheSameCopiedAsBlended) {
    const int w = 40, h = 30;
    std::vector<uint32_t> opaque = rows(w, h), nearlyOpaque = rows(w, h), withBlack = rows(w, h);
    nearlyOpaque[(size_t)5 * w + 9] = 0xFE102030u;
    withBlack[(size_t)7 * w + 3] = 0xFF000000u;
    struct Picture {
        const char* what;
        std::string bytes;
        const char* name;
        bool copied;  // drawn without blending where it may be
    };
    const Picture pictures[] = {
        {"opaque with alpha", pngFile(w, h, opaque), "a.png", true},
        {"opaque without alpha", pngFile(w, h, opaque, false), "b.png", true},
        {"one pixel of alpha 254", pngFile(w, h, nearlyOpaque), "c.png", false},
        {"one black pixel, no alpha", pngFile(w, h, withBlack, false), "d.png", false},
        {"interlaced, opaque", interlacedPng(w, h, opaque), "e.png", true},
        {"a BMP", solidBmp(w, h, 0x3060C0, false), "f.bmp", true},
        {"a BMP with a black pixel", solidBmp(w, h, 0x3060C0, true), "g.bmp", false},
    };
    struct Drawing {
        const char* what;
        void (*draw)(int picture, int part);
        bool copyable;  // a copy that may go without blending for an opaque picture
    };
    const Drawing drawings[] = {
        {"plain", [](int p, int) { DrawGraph(13, 17, p, 1); }, true},
        {"a part of it", [](int, int part) { DrawGraph(61, 9, part, 1); }, true},
        {"stretched, nearest", [](int p, int) { DrawExtendGraph(5, 60, 5 + 97, 60 + 53, p, 1); }, true},
        {"stretched, linear",
         [](int p, int) {
             SetDrawMode(DX_DRAWMODE_BILINEAR);
             DrawExtendGraph(111, 60, 111 + 71, 60 + 77, p, 1);
             SetDrawMode(DX_DRAWMODE_NEAREST);
         },
         true},
        {"half size at a half pixel", [](int p, int) { DrawRotaGraph(150, 25, 0.5, 0.0, p, 1); }, true},
        {"turned", [](int p, int) { DrawRotaGraph(60, 160, 1.0, 0.4, p, 1); }, false},
        {"mirrored", [](int p, int) { DrawExtendGraph(140, 140, 140 - w, 140 + h, p, 1); }, false},
    };
    struct CopiesBackOn {
        CopiesBackOn() { sdlkit::setOpaqueCopies(1); }
        ~CopiesBackOn() { sdlkit::setOpaqueCopies(1); }
    } backOn;
    const int areaW = 200, areaH = 200;
    std::vector<uint32_t> blended((size_t)areaW * areaH), copied((size_t)areaW * areaH);
    for (const Picture& pic : pictures) {
        dir.write(pic.name, pic.bytes);
        int picture = LoadGraph(pic.name);
        ASSERT_NE(picture, -1) << pic.what;
        int part = DerivationGraph(3, 4, 20, 15, picture);
        for (const Drawing& d : drawings) {
            for (int on : {0, 1}) {
                sdlkit::setOpaqueCopies(on);
                // A background of every colour under the picture, so a blended and a copied pixel differ
                // wherever the picture is not opaque.
                ClearDrawScreen();
                for (int y = 0; y < areaH; y += 10)
                    for (int x = 0; x < areaW; x += 10)
                        DrawBox(x, y, x + 10, y + 10, GetColor(x, y, (x * y) & 0xFF), 1);
                long before = sdlkit::opaqueCopies();
                d.draw(picture, part);
                sdlkit::retained::readPixels(0, 0, areaW, areaH, (on ? copied : blended).data());
                long made = sdlkit::opaqueCopies() - before;
                EXPECT_EQ(made, on && pic.copied && d.copyable ? 1 : 0) << pic.what << ", " << d.what;
            }
            size_t differ = 0;
            for (size_t i = 0; i < blended.size(); ++i) differ += blended[i] != copied[i];
            EXPECT_EQ(differ, 0u) << pic.what << ", " << d.what;
        }
    }
}

// A large picture mostly transparent (a screen-sized overlay with a panel on it) is copied blended by its
// parts that are not wholly transparent: the same pixels as its whole copy, wherever it is drawn, after its
// pixels change, and for a picture keyed on black.
TEST_F(PictureLoad, AMostlyTransparentPictureBlendedByItsPartsDrawsAsWhole) {
    const int w = 600, h = 400;
    std::vector<uint32_t> overlay((size_t)w * h, 0), keyed((size_t)w * h, 0xFF000000u);
    auto put = [&](int x, int y, uint32_t argb) {
        overlay[(size_t)y * w + x] = argb;
        keyed[(size_t)y * w + x] = 0xFF000000u | (argb | 0x010101u);
    };
    for (int y = 50; y < 200; ++y)
        for (int x = 100; x < 350; ++x) put(x, y, (uint32_t)(60 + (x + y) % 190) << 24 | 0x3060A0u);
    for (int y = 300; y < 311; ++y)
        for (int x = 10; x < 590; ++x) put(x, y, 0xC0A02020u);
    put(0, 0, 0x01FFFFFFu);  // all but wholly transparent
    put(w - 1, h - 1, 0xFFFFFF00u);
    put(420, 17, 0x80000000u);  // a band of its own between others
    dir.write("overlay.png", pngFile(w, h, overlay));
    dir.write("keyed.png", pngFile(w, h, keyed, false));
    struct Drawing {
        const char* what;
        void (*draw)(int picture);
        int byParts;
    };
    const Drawing drawings[] = {
        {"whole", [](int p) { DrawGraph(0, 0, p, 1); }, 1},
        {"off the screen's corner", [](int p) { DrawGraph(-50, -31, p, 1); }, 1},
        {"a part of it", [](int p) { DrawGraph(90, 40, DerivationGraph(7, 5, 400, 280, p), 1); }, 1},
        {"unblended", [](int p) { DrawGraph(3, 2, p, 0); }, 0},
        {"stretched", [](int p) { DrawExtendGraph(0, 0, 640, 410, p, 1); }, 0},
    };
    struct PartsBackOn {
        ~PartsBackOn() { sdlkit::setPartCopies(1); }
    } backOn;
    const int areaW = 640, areaH = 420;
    std::vector<uint32_t> whole((size_t)areaW * areaH), byParts((size_t)areaW * areaH);
    int target = MakeScreen(w, h, 1);
    long ownBefore = sdlkit::ownBlendCopies();
    for (const char* name : {"overlay.png", "keyed.png", "drawn into"}) {
        int picture = target;
        if (std::string(name) == "drawn into") {
            // A picture the program draws: its parts are worked out again after each drawing into it.
            SetDrawScreen(target);
            ClearDrawScreen();
            int loaded = LoadGraph("overlay.png");
            DrawGraph(0, 0, loaded, 1);
            DeleteGraph(loaded);
            SetDrawScreen(DX_SCREEN_BACK);
            for (int time = 0; time < 2; ++time) DrawGraph(0, 0, target, 1);  // its parts worked out
            SetDrawScreen(target);
            DrawBox(500, 350, 520, 390, GetColor(10, 200, 30), 1);
            SetDrawScreen(DX_SCREEN_BACK);
        } else {
            picture = LoadGraph(name);
        }
        ASSERT_NE(picture, -1) << name;
        for (const Drawing& d : drawings) {
            for (int on : {0, 1}) {
                sdlkit::setPartCopies(on);
                ClearDrawScreen();
                for (int y = 0; y < areaH; y += 10)
                    for (int x = 0; x < areaW; x += 10)
                        DrawBox(x, y, x + 10, y + 10, GetColor(x & 0xFF, y & 0xFF, (x * y) & 0xFF), 1);
                long before = sdlkit::partCopies();
                d.draw(picture);
                sdlkit::retained::readPixels(0, 0, areaW, areaH, (on ? byParts : whole).data());
                EXPECT_EQ(sdlkit::partCopies() - before, on ? d.byParts : 0) << name << ", " << d.what;
            }
            long first = -1;
            EXPECT_EQ(differingPixels(whole, byParts, &first), 0)
                << name << ", " << d.what << ": first at (" << first % areaW << ", " << first / areaW << ")";
        }
    }
    // The parts were blended on by the kit itself, as the renderer blends.
    EXPECT_GT(sdlkit::ownBlendCopies(), ownBefore);
}

// A blended linear stretch that repeats (the title's panel frames) draws a kept stretched copy of its
// picture from its second time on: the same pixels as the picture stretched every time, larger and
// smaller, within the screen and past its edges, for a part of the picture, and again after the picture
// changed. A stretch with nearest sampling, which the renderer blends as it samples, is not kept.
TEST_F(PictureLoad, ARepeatedLinearStretchDrawsAKeptCopyWithTheSamePixels) {
    const int w = 64, h = 24;
    std::vector<uint32_t> frame((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = x < 3 || y < 2 || x >= w - 3 || y >= h - 2 ? 255u : (uint32_t)(x * 5 + y * 11) % 256;
            frame[(size_t)y * w + x] = a << 24 | (uint32_t)(x * 4) << 16 | (uint32_t)(y * 10) << 8 | 0x40u;
        }
    int picture = load(pngFile(w, h, frame));
    ASSERT_NE(picture, -1);
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        int linear, part;
    };
    const Case cases[] = {
        {"wider and taller", 10, 10, 10 + 240, 10 + 108, 1, 0},
        {"a thin strip", 5, 150, 5 + 241, 150 + 13, 1, 0},
        {"smaller", 300, 20, 300 + 37, 20 + 17, 1, 0},
        {"past the screen's edges", -30, 180, -30 + 200, 180 + 60, 1, 0},
        {"a part of it", 260, 250, 260 + 200, 250 + 90, 1, 1},
        {"nearest", 20, 300, 20 + 250, 300 + 90, 0, 0},
    };
    struct CopiesBackOn {
        ~CopiesBackOn() { sdlkit::setStretchedCopies(1); }
    } backOn;
    const int areaW = 520, areaH = 400;
    std::vector<uint32_t> stretched((size_t)areaW * areaH), kept((size_t)areaW * areaH);
    auto background = [&] {
        ClearDrawScreen();
        for (int y = 0; y < areaH; y += 8)
            for (int x = 0; x < areaW; x += 8)
                DrawBox(x, y, x + 8, y + 8, GetColor((x * 3) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF), 1);
    };
    long ownBefore = sdlkit::ownBlendCopies();
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // The picture changes: its kept copies go.
            int target = MakeScreen(w, h, 1);
            SetDrawScreen(target);
            DrawGraph(0, 0, picture, 0);
            SetDrawScreen(DX_SCREEN_BACK);
            for (int time = 0; time < 2; ++time) {
                SetDrawMode(DX_DRAWMODE_BILINEAR);
                DrawExtendGraph(10, 10, 10 + 240, 10 + 108, target, 1);
                SetDrawMode(DX_DRAWMODE_NEAREST);
            }
            SetDrawScreen(target);
            DrawBox(10, 5, 30, 15, GetColor(250, 250, 0), 1);
            SetDrawScreen(DX_SCREEN_BACK);
            picture = target;
        }
        int part = DerivationGraph(5, 3, 40, 17, picture);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto draw = [&] {
                SetDrawMode(c.linear ? DX_DRAWMODE_BILINEAR : DX_DRAWMODE_NEAREST);
                DrawExtendGraph(c.x1, c.y1, c.x2, c.y2, c.part ? part : picture, 1);
                SetDrawMode(DX_DRAWMODE_NEAREST);
            };
            sdlkit::setStretchedCopies(0);
            background();
            draw();
            sdlkit::retained::readPixels(0, 0, areaW, areaH, stretched.data());
            sdlkit::setStretchedCopies(1);
            long before = sdlkit::stretchedCopies();
            for (int time = 0; time < 3; ++time) {
                background();
                draw();
            }
            sdlkit::retained::readPixels(0, 0, areaW, areaH, kept.data());
            EXPECT_EQ(sdlkit::stretchedCopies() - before, c.linear ? 2 : 0);  // the second and third times
            long first = -1;
            EXPECT_EQ(differingPixels(stretched, kept, &first), 0)
                << "round " << round << ": first at (" << first % areaW << ", " << first / areaW << ")";
        }
    }
    // The kept copies were blended on by the kit itself, as the renderer blends.
    EXPECT_GT(sdlkit::ownBlendCopies(), ownBefore);
}

// A grey BMP mask is kept as its levels alone: a blend through it draws as through the same mask
// written as a PNG or as a BMP of colours of the same levels, and the mask drawn itself (its black
// transparent) draws as the PNG does.
TEST_F(PictureLoad, AGreyMaskBlendsAndDrawsAsTheSameMaskInColour) {
    const int w = 64, h = 48;
    std::vector<uint32_t> grey((size_t)w * h), coloured((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t l = (uint32_t)(x * 7 + y * 13) & 0xFF;
            if (x == 5 && y == 6) l = 0;
            if (l == 255) l = 254;
            grey[(size_t)y * w + x] = 0xFF000000u | l * 0x010101u;
            // Not grey, but (red + green + blue) / 3 is the same level; black stays black.
            coloured[(size_t)y * w + x] = l == 0 ? 0xFF000000u : 0xFF000000u | (l + 1) << 16 | (l - 1) << 8 | l;
        }
    dir.write("grey.bmp", bmpFile(w, h, grey));
    dir.write("grey.png", pngFile(w, h, grey, false));
    dir.write("colour.bmp", bmpFile(w, h, coloured));
    int picture = load(pngFile(w, h, rows(w, h)));
    const int masks[] = {LoadGraph("grey.bmp"), LoadGraph("grey.png"), LoadGraph("colour.bmp")};
    const int areaW = 300, areaH = 60;
    std::vector<uint32_t> shown((size_t)areaW * areaH);
    std::vector<std::vector<uint32_t>> seen;
    for (int mask : masks) {
        ASSERT_NE(mask, -1);
        ClearDrawScreen();
        DrawBox(0, 0, areaW, areaH, GetColor(20, 200, 90), 1);
        for (int k = 0; k < 4; ++k) DrawBlendGraph(k * (w + 4), 0, picture, 1, mask, 40 + 60 * k, 64 + 60 * k);
        DrawGraph(4 * (w + 4), 0, mask, 1);
        sdlkit::retained::readPixels(0, 0, areaW, areaH, shown.data());
        seen.push_back(shown);
    }
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int fromX, int toX) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int x = (int)(i % areaW);
            if (x >= fromX && x < toX) n += a[i] != b[i];
        }
        return n;
    };
    EXPECT_EQ(differing(seen[0], seen[1], 0, areaW), 0u) << "grey BMP against PNG";
    EXPECT_EQ(differing(seen[0], seen[2], 0, 4 * (w + 4)), 0u) << "grey BMP against colours of its levels";
    EXPECT_NE(seen[0][(size_t)10 * areaW + 4 * (w + 4) + 10], 0xFF14C85Au) << "the mask itself drawn";
    EXPECT_EQ(seen[0][(size_t)6 * areaW + 4 * (w + 4) + 5] & 0xFFFFFF, 0x14C85Au) << "its black is transparent";
    // Drawn once, the grey mask still blends the same.
    ClearDrawScreen();
    DrawBox(0, 0, areaW, areaH, GetColor(20, 200, 90), 1);
    for (int k = 0; k < 4; ++k) DrawBlendGraph(k * (w + 4), 0, picture, 1, masks[0], 40 + 60 * k, 64 + 60 * k);
    DrawGraph(4 * (w + 4), 0, masks[0], 1);
    sdlkit::retained::readPixels(0, 0, areaW, areaH, shown.data());
    EXPECT_EQ(differing(seen[0], shown, 0, areaW), 0u) << "after the mask was drawn";
}

// A picture already shown and then blended is read from its texture for a fade's few dozen drawings and
// then gets a pixel copy of its own; every drawing equals the same picture's blend from its decoded pixels.
TEST_F(PictureLoad, AShownPictureBlendsAsADecodedOne) {
    const int w = 48, h = 36;
    std::vector<uint32_t> argb = rows(w, h), mask((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            argb[(size_t)y * w + x] = (argb[(size_t)y * w + x] & 0xFFFFFF) | (uint32_t)(255 - 3 * x) << 24;
            mask[(size_t)y * w + x] = 0xFF000000u | ((uint32_t)(x * 5 + y * 2) & 0xFF) * 0x010101u;
        }
    dir.write("shown.png", pngFile(w, h, argb));
    dir.write("decoded.png", pngFile(w, h, argb));
    dir.write("mask.png", pngFile(w, h, mask, false));
    int shown = LoadGraph("shown.png"), decoded = LoadGraph("decoded.png"), maskPicture = LoadGraph("mask.png");
    ASSERT_NE(shown, -1);
    ASSERT_NE(decoded, -1);
    DrawGraph(500, 500, shown, 1);
    const int shownPart = DerivationGraph(5, 3, 30, 25, shown), decodedPart = DerivationGraph(5, 3, 30, 25, decoded);
    const int areaW = 120, areaH = 50;
    std::vector<uint32_t> fromTexture((size_t)areaW * areaH), fromPixels((size_t)areaW * areaH);
    long readsBefore = sdlkit::blendsReadFromTextures();
    const int drawings = 40;
    for (int k = 0; k < drawings; ++k) {
        for (int which : {0, 1}) {
            int picture = which ? decoded : shown, part = which ? decodedPart : shownPart;
            ClearDrawScreen();
            DrawBox(0, 0, areaW, areaH, GetColor(200, 40 + k, 90), 1);
            DrawBlendGraph(2, 2, k % 2 ? part : picture, k % 3 != 0, maskPicture, 6 * k, 32 + k);
            DrawBlendGraph(-20, 10, picture, 1, maskPicture, 255 - 6 * k, 255);
            sdlkit::retained::readPixels(0, 0, areaW, areaH, (which ? fromPixels : fromTexture).data());
        }
        size_t differ = 0;
        for (size_t i = 0; i < fromPixels.size(); ++i) differ += fromPixels[i] != fromTexture[i];
        EXPECT_EQ(differ, 0u) << "drawing " << k;
    }
    // Some of the shown picture's drawings came from its texture (then from its pixel copy); none of the
    // other's, which was decoded into its pixel copy at its first blend.
    long reads = sdlkit::blendsReadFromTextures() - readsBefore;
    EXPECT_GT(reads, 0);
    EXPECT_LT(reads, 2 * drawings);
}

// A blend is worked out in bands of rows and only where it reaches the screen: at odd sizes and places,
// partly off every edge, wider than the screen, with a mask along the picture or stretched over it, of a
// picture already shown (read from its texture) or not, it draws what the same pixels worked out here draw
// as a picture, whether the kit blends them over the screen itself or leaves that to the renderer.
TEST_F(PictureLoad, ABlendInBandsAndOffTheEdgesDrawsItsWorkedOutPixels) {
    struct Case {
        const char* name;
        int w, h, x, y;
        int maskW, maskH, maskX, maskY;  // the mask picture and the part of it used (DerivationGraph)
        int partW, partH;                // the mask part's size; the picture's size: read along its rows
        int subX, subY;                  // the picture drawn from this corner of a larger one (0: whole)
        int trans, border, range, shown;
    };
    const Case cases[] = {
        {"odd size off the left, mask along, shown", 1001, 77, -13, 5, 1001, 77, 0, 0, 1001, 77, 0, 0, 1, 100, 64, 1},
        {"odd size off the left, small mask stretched", 1001, 77, -13, 5, 64, 32, 0, 0, 64, 32, 0, 0, 0, 30, 200, 0},
        {"wider than the screen, off the top, a mask's part", 1930, 130, -4, -7, 1940, 140, 5, 3, 1930, 130, 0, 0, 1,
         200, 255, 1},
        {"off the right and the bottom", 37, 300, 1900, 900, 37, 300, 0, 0, 37, 300, 0, 0, 1, 0, 1, 1},
        {"a part of a shown picture", 503, 211, 700, 333, 503, 211, 0, 0, 503, 211, 3, 2, 1, 150, 90, 1},
        {"a part of a picture not shown, mask stretched", 503, 211, 701, 334, 97, 13, 0, 0, 97, 13, 3, 2, 1, 150, 90,
         0},
    };
    const int screenW = 1920, screenH = 1024;
    std::vector<uint32_t> blended((size_t)screenW * screenH), expected((size_t)screenW * screenH);
    std::vector<uint32_t> ground((size_t)screenW * screenH);
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x)
            ground[(size_t)y * screenW + x] = (uint32_t)((x + y) % 256) << 24 | (uint32_t)(x * 255 / screenW) << 16 |
                                              (uint32_t)(y * 255 / screenH) << 8 | (uint32_t)((x ^ y) & 0xFF);
    dir.write("under.png", pngFile(screenW, screenH, ground));
    const int under = LoadGraph("under.png");
    ASSERT_NE(under, -1);
    // On this system the kit's own blending gives the renderer's pixels, so the kit's way is the one tested.
    EXPECT_EQ(sdlkit::ownBlendingUsed(), 1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fullW = c.w + c.subX, fullH = c.h + c.subY;
        std::vector<uint32_t> argb((size_t)fullW * fullH), levels((size_t)c.maskW * c.maskH);
        for (int y = 0; y < fullH; ++y)
            for (int x = 0; x < fullW; ++x)
                argb[(size_t)y * fullW + x] = (rowColour(x, y) & 0xFFFFFF) | (uint32_t)((x * 7 + y * 5) % 256) << 24;
        for (int y = 0; y < c.maskH; ++y)
            for (int x = 0; x < c.maskW; ++x)
                levels[(size_t)y * c.maskW + x] = 0xFF000000u | (uint32_t)((x * 3 + y * 11) % 256) * 0x010101u;
        std::string tag = std::to_string(n++);
        dir.write("pic" + tag + ".png", pngFile(fullW, fullH, argb));
        dir.write("mask" + tag + ".bmp", bmpFile(c.maskW, c.maskH, levels));
        int whole = LoadGraph(("pic" + tag + ".png").c_str()), maskWhole = LoadGraph(("mask" + tag + ".bmp").c_str());
        ASSERT_NE(whole, -1);
        ASSERT_NE(maskWhole, -1);
        if (c.shown) DrawGraph(0, 0, whole, 1);
        int picture = c.subX || c.subY ? DerivationGraph(c.subX, c.subY, c.w, c.h, whole) : whole;
        int mask = c.partW != c.maskW ? DerivationGraph(c.maskX, c.maskY, c.partW, c.partH, maskWhole) : maskWhole;
        // The blend's pixels: the picture's colours with the alpha of the mask level under each pixel.
        int threshold = c.border * (256 + c.range) / 256 - c.range;
        std::vector<uint32_t> worked((size_t)c.w * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int level = (int)(levels[(size_t)(c.maskY + y * c.partH / c.h) * c.maskW + c.maskX + x * c.partW / c.w] & 0xFF);
                int a = (level - threshold) * 255 / c.range;
                a = a < 0 ? 0 : a > 255 ? 255 : a;
                uint32_t p = argb[(size_t)(c.subY + y) * fullW + c.subX + x];
                if (c.trans) a = (int)(p >> 24) * a / 255;
                worked[(size_t)y * c.w + x] = (uint32_t)a << 24 | (p & 0xFFFFFF);
            }
        dir.write("worked" + tag + ".png", pngFile(c.w, c.h, worked));
        int workedPicture = LoadGraph(("worked" + tag + ".png").c_str());
        ASSERT_NE(workedPicture, -1);
        // Beneath: a blue ground under a gradient of colours and alphas, so that the screen's pixels differ.
        auto ground = [&] {
            DrawBox(0, 0, screenW, screenH, GetColor(40, 90, 200), 1);
            DrawGraph(0, 0, under, 1);
        };
        ground();
        DrawGraph(c.x, c.y, workedPicture, 1);
        sdlkit::retained::readPixels(0, 0, screenW, screenH, expected.data());
        for (int own : {1, 0}) {
            SCOPED_TRACE(own ? "blended by the kit" : "blended by the renderer");
            sdlkit::setOwnBlending(own);
            long readsBefore = sdlkit::blendsReadFromTextures();
            ground();
            DrawBlendGraph(c.x, c.y, picture, c.trans, mask, c.border, c.range);
            sdlkit::retained::readPixels(0, 0, screenW, screenH, blended.data());
            EXPECT_EQ(sdlkit::blendsReadFromTextures() - readsBefore, c.shown ? 1 : 0);
            long first = -1;
            EXPECT_EQ(differingPixels(blended, expected, &first), 0)
                << "first at (" << first % screenW << ", " << first / screenW << ")";
        }
        sdlkit::setOwnBlending(1);
        for (int h : {picture, whole, mask, maskWhole, workedPicture}) DeleteGraph(h);
    }
}

// Blended into a picture with alpha, whose alpha is read back, the kit's own blending leaves every
// channel, alpha too, as the renderer's blending does, over pixels beneath of every alpha.
TEST_F(PictureLoad, ABlendIntoAPictureLeavesTheRenderersAlpha) {
    const int w = 301, h = 203;
    std::vector<uint32_t> beneath((size_t)w * h), top((size_t)w * h), levels((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            beneath[(size_t)y * w + x] = (uint32_t)((x * 5 + y) % 256) << 24 | rowColour(x, y + 40) >> 1;
            top[(size_t)y * w + x] = (uint32_t)((x + y * 3) % 256) << 24 | (rowColour(y, x) & 0xFFFFFF);
            levels[(size_t)y * w + x] = 0xFF000000u | (uint32_t)((x * 2 + y) % 256) * 0x010101u;
        }
    dir.write("beneath.png", pngFile(w, h, beneath));
    dir.write("top.png", pngFile(w, h, top));
    dir.write("levels.bmp", bmpFile(w, h, levels));
    int under = LoadGraph("beneath.png"), picture = LoadGraph("top.png"), mask = LoadGraph("levels.bmp");
    int target = MakeScreen(w, h, 1);
    for (int handle : {under, picture, mask, target}) ASSERT_NE(handle, -1);
    std::vector<uint32_t> seen[2] = {std::vector<uint32_t>((size_t)w * h), std::vector<uint32_t>((size_t)w * h)};
    struct Step {
        int x, y, trans, border, range;
    } steps[] = {{0, 0, 1, 0, 255}, {-7, 3, 1, 60, 255}, {5, -9, 0, 128, 64}, {0, 0, 1, 200, 17}, {2, 2, 1, 250, 255}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.border);
        for (int own : {1, 0}) {
            sdlkit::setOwnBlending(own);
            SetDrawScreen(target);
            DrawGraph(0, 0, under, 0);  // unblended: the picture's own alpha
            DrawBlendGraph(step.x, step.y, picture, step.trans, mask, step.border, step.range);
            sdlkit::retained::readPixels(0, 0, w, h, seen[own].data());
            SetDrawScreen(DX_SCREEN_BACK);
        }
        sdlkit::setOwnBlending(1);
        size_t differing = 0;
        for (size_t i = 0; i < seen[0].size(); ++i) differing += seen[0][i] != seen[1][i];
        EXPECT_EQ(differing, 0u);
    }
}
