// The few facts the kit reads from an MP4 file's boxes itself: that it is one, the size of its
// picture and its length. The SDL backend decodes movies with FFmpeg; the headless one plays them by
// these facts on the virtual clock.
#include <cstdint>
#include <cstring>

#include "kit/backend.h"

namespace {

uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint64_t be64(const unsigned char* p) { return (uint64_t)be32(p) << 32 | be32(p + 4); }

struct Box {
    const unsigned char* body;  // after the size and type
    size_t bodySize;
    char type[4];
};

// Walks the boxes of [at, end): calls visit for each; 0 when every box lies inside, -1 otherwise.
template <typename Visit>
int eachBox(const unsigned char* at, const unsigned char* end, Visit visit) {
    while (at < end) {
        size_t left = (size_t)(end - at);
        if (left < 8) return -1;
        uint64_t size = be32(at);
        size_t header = 8;
        if (size == 1) {
            if (left < 16) return -1;
            size = be64(at + 8);
            header = 16;
        } else if (size == 0) {
            size = left;  // to the end of the file
        }
        if (size < header || size > left) return -1;
        Box box{at + header, (size_t)size - header, {}};
        std::memcpy(box.type, at + 4, 4);
        if (visit(box) != 0) return -1;
        at += size;
    }
    return 0;
}

int isType(const Box& b, const char* type) { return std::memcmp(b.type, type, 4) == 0; }

}  // namespace

int kitLooksLikeMovie(const unsigned char* bytes, size_t size) {
    return bytes && size >= 12 && std::memcmp(bytes + 4, "ftyp", 4) == 0;
}

int kitMovieInfo(const unsigned char* bytes, size_t size, int* width, int* height, int* lengthMs) {
    if (!kitLooksLikeMovie(bytes, size)) return -1;
    uint64_t timescale = 0, duration = 0;
    int w = 0, h = 0, haveData = 0;
    // A track header's picture size: 16.16 fixed point, after the matrix.
    auto trackHeader = [&](const Box& tkhd) {
        if (tkhd.bodySize < 4) return -1;
        size_t at = tkhd.body[0] == 1 ? 4 + 84 : 4 + 72;
        if (tkhd.bodySize < at + 8) return -1;
        int tw = (int)(be32(tkhd.body + at) >> 16), th = (int)(be32(tkhd.body + at + 4) >> 16);
        if (w == 0 && tw > 0 && th > 0) {
            w = tw;
            h = th;
        }
        return 0;
    };
    auto movieBox = [&](const Box& moov) {
        return eachBox(moov.body, moov.body + moov.bodySize, [&](const Box& b) {
            if (isType(b, "mvhd")) {
                if (b.bodySize < 4) return -1;
                if (b.body[0] == 1) {
                    if (b.bodySize < 4 + 28) return -1;
                    timescale = be32(b.body + 4 + 16);
                    duration = be64(b.body + 4 + 20);
                } else {
                    if (b.bodySize < 4 + 16) return -1;
                    timescale = be32(b.body + 4 + 8);
                    duration = be32(b.body + 4 + 12);
                }
            } else if (isType(b, "trak")) {
                return eachBox(b.body, b.body + b.bodySize, [&](const Box& t) {
                    return isType(t, "tkhd") ? trackHeader(t) : 0;
                });
            }
            return 0;
        });
    };
    int haveMovie = 0;
    int walked = eachBox(bytes, bytes + size, [&](const Box& b) {
        if (isType(b, "mdat")) haveData = 1;
        if (!isType(b, "moov")) return 0;
        haveMovie = 1;
        return movieBox(b);
    });
    if (walked != 0 || !haveMovie || !haveData || timescale == 0 || w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return -1;
    uint64_t ms = duration * 1000 / timescale;
    if (duration > UINT64_MAX / 1000 || ms == 0 || ms > 0x3FFFFFFF) return -1;
    *width = w;
    *height = h;
    *lengthMs = (int)ms;
    return 0;
}
