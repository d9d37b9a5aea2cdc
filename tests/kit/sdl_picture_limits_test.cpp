// Picture headers that claim more than a file can hold, or more than any picture the game draws, are
// refused before memory is reserved for their pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <new>
#include <string>

#include "kit/kit.h"
#include "tests/kit/sdl_picture_fixture.h"
#include "tests/support/picture_files.h"

// The largest single allocation of the process, so a test can see what a load reserved.
static size_t largestAllocation = 0;

void* operator new(size_t n) {
    if (n > largestAllocation) largestAllocation = n;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

void put32be(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back((char)(v >> shift));
}

// A PNG whose IHDR claims w x h with a valid CRC, followed by the rest of a 1x1 picture's chunks.
std::string claimingPng(uint32_t w, uint32_t h) {
    std::string png = pngFile(1, 1, {0xFF102030}, false);
    // Signature (8), IHDR length (4), "IHDR" (4), width and height at 16 and 20, CRC after 13 bytes.
    std::string body = png.substr(12, 17);
    body.replace(4, 4, std::string(4, '\0'));
    body.replace(8, 4, std::string(4, '\0'));
    std::string wh;
    put32be(&wh, w);
    put32be(&wh, h);
    body.replace(4, 8, wh);
    std::string crc;
    put32be(&crc, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
    return png.substr(0, 12) + body + crc + png.substr(33);
}

struct PictureLimits : SdlPictureTest {
    int load(const std::string& bytes) {
        largestAllocation = 0;
        return loadPicture(bytes);
    }
};

}  // namespace

TEST_F(PictureLimits, HeadersClaimingTooMuchAreRefusedBeforeAnyPixelIsReserved) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case refused[] = {
        {"16384 x 16384 in a file of a few dozen bytes", claimingPng(16384, 16384)},
        {"4096 x 4096 that the file cannot hold", claimingPng(4096, 4096)},
        {"wider than any picture", pngFile(4097, 1, std::vector<uint32_t>(4097, 0xFF000000), false)},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(load(c.bytes), -1) << c.what;
        EXPECT_LT(largestAllocation, (size_t)1 << 20) << c.what;
    }
    // A whole screen's picture, and a 1x1 one, still load.
    int screen = load(solidPng(1920, 1024, 0xFF336699, false));
    EXPECT_GE(screen, 0);
    int w = 0, h = 0;
    GetGraphSize(screen, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1024);
    EXPECT_GE(load(claimingPng(1, 1)), 0);
}
