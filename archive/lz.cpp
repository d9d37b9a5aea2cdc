// The LZ decoder of the asset archives.
#include "archive/lz.h"

#include <cstring>

#include "archive/archive_format.h"

namespace {

uint32_t readU32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// Copies length bytes from distance bytes back; a distance below the length repeats the last
// distance bytes. Copies grow in doubling chunks that never overlap their source.
void copyBack(uint8_t* out, uint64_t distance, uint64_t length) {
    const uint8_t* from = out - distance;
    if (distance >= length) {
        std::memcpy(out, from, length);
        return;
    }
    uint64_t copied = 0;
    while (copied < length) {
        // [from, out + copied) repeats with period distance and copied is a whole number of periods.
        uint64_t n = length - copied;
        if (n > copied + distance) n = copied + distance;
        std::memcpy(out + copied, from, n);
        copied += n;
    }
}

}  // namespace

uint64_t maxArchiveLzOutput(uint64_t streamBytes) {
    if (streamBytes <= 9) return 0;
    uint64_t tokens = streamBytes - 9;
    return (tokens / 3 + 1) * 8195;
}

int64_t decodeArchiveLz(const uint8_t* stream, uint64_t streamBytes, uint8_t* dst, uint64_t dstBytes) {
    if (!stream || streamBytes < 9) return kArchiveRefused;
    uint64_t decoded = readU32(stream);
    uint64_t size = readU32(stream + 4);
    uint8_t escape = stream[8];
    if (size < 9 || size > streamBytes) return kArchiveRefused;
    if (!dst) return (int64_t)decoded;
    if (decoded > dstBytes) return kArchiveRefused;

    const uint8_t* p = stream + 9;
    const uint8_t* end = stream + size;
    uint64_t out = 0;
    uint64_t lastDistance = 0;
    while (p < end) {
        uint8_t b = *p++;
        if (b != escape) {
            if (out >= decoded) return kArchiveRefused;
            dst[out++] = b;
            continue;
        }
        if (p >= end) return kArchiveRefused;
        uint8_t c = *p++;
        if (c == escape) {
            if (out >= decoded) return kArchiveRefused;
            dst[out++] = escape;
            continue;
        }
        uint32_t code = c > escape ? c - 1u : c;
        uint64_t length = code >> 3;
        if (code & 4) {
            if (p >= end) return kArchiveRefused;
            length |= (uint64_t)*p++ << 5;
        }
        length += 4;
        uint64_t distance;
        switch (code & 3) {
            case 0:
                if (end - p < 1) return kArchiveRefused;
                distance = (uint64_t)p[0] + 1;
                p += 1;
                break;
            case 1:
                if (end - p < 2) return kArchiveRefused;
                distance = ((uint64_t)p[0] | (uint64_t)p[1] << 8) + 1;
                p += 2;
                break;
            case 2:
                if (end - p < 3) return kArchiveRefused;
                distance = ((uint64_t)p[0] | (uint64_t)p[1] << 8 | (uint64_t)p[2] << 16) + 1;
                p += 3;
                break;
            default:
                // No field bytes: one further back than the previous back-reference.
                distance = lastDistance + 1;
                break;
        }
        lastDistance = distance;
        if (distance > out || length > decoded - out) return kArchiveRefused;
        copyBack(dst + out, distance, length);
        out += length;
    }
    if (out != decoded) return kArchiveRefused;
    return (int64_t)decoded;
}
