// The LZ decoder of the asset archives.
#include "archive/lz.h"

#include <bit>
#include <cstring>

#include "archive/archive_format.h"

namespace {

uint32_t readU32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// The words below are read and written with memcpy in the machine's byte order; the first byte of a
// word is its lowest.
static_assert(std::endian::native == std::endian::little, "the decoder reads little-endian words");

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The high bit of each byte of x that is zero, and no other bit.
uint64_t zeroBytes(uint64_t x) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
}

// Copies length bytes from distance bytes back, exactly; a distance below the length repeats the last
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

// The same where at least 32 bytes of room follow the copy: whole 16- or 8-byte steps (at least two
// 16-byte ones), the last running up to 31 bytes past the copy into that room, where later output
// writes over it. A step of n bytes reads at least n bytes behind where it writes, so it never
// overlaps its own source and reads only bytes already in place.
void copyBackWithRoom(uint8_t* out, uint64_t distance, uint64_t length) {
    uint8_t* const stop = out + length;
    const uint8_t* from = out - distance;
    if (distance >= 16) {
        // Most references are shorter than 32 bytes: two steps without a test between them.
        std::memcpy(out, from, 16);
        std::memcpy(out + 16, from + 16, 16);
        for (out += 32, from += 32; out < stop; out += 16, from += 16) std::memcpy(out, from, 16);
        return;
    }
    if (distance < 8) {
        // The first 8 bytes one by one; from there on the output repeats with period distance, so
        // any whole number of periods of 8 bytes or more back reads the same bytes.
        for (int i = 0; i < 8; ++i) out[i] = from[i];
        static const uint8_t kPeriods[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        out += 8;
        from = out - kPeriods[distance];
    }
    while (out < stop) {
        std::memcpy(out, from, 8);
        out += 8;
        from += 8;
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
    const uint8_t* const end = stream + size;
    uint8_t* o = dst;
    uint8_t* const outEnd = dst + decoded;
    const uint64_t escapes = 0x0101010101010101ull * escape;
    uint64_t lastDistance = 0;
    for (;;) {
        // A token straight after a token is the common case; checked first, it skips the search.
        if (end - p >= 2 && *p == escape) goto token;
        // The literals up to the next escape byte. Two words at a time while 16 bytes of stream and of
        // room remain: both words are stored whole and the output moves on by the literals in them. A
        // run longer than that is searched for its end and copied at once.
        while (end - p >= 16 && outEnd - o >= 16) {
            const uint64_t a = load8(p), b = load8(p + 8);
            std::memcpy(o, &a, 8);
            std::memcpy(o + 8, &b, 8);
            const uint64_t ea = zeroBytes(a ^ escapes), eb = zeroBytes(b ^ escapes);
            if (ea) {
                p += std::countr_zero(ea) >> 3;
                o += std::countr_zero(ea) >> 3;
                goto token;
            }
            if (eb) {
                p += 8 + (std::countr_zero(eb) >> 3);
                o += 8 + (std::countr_zero(eb) >> 3);
                goto token;
            }
            p += 16;
            o += 16;
            const uint8_t* found = (const uint8_t*)std::memchr(p, escape, (size_t)(end - p));
            const uint64_t run = (uint64_t)((found ? found : end) - p);
            if (run > (uint64_t)(outEnd - o)) return kArchiveRefused;
            std::memcpy(o, p, run);
            p += run;
            o += run;
            if (!found) break;
            goto token;
        }
        // Near the end of the stream or of the room: byte by byte.
        while (p < end && *p != escape) {
            if (o == outEnd) return kArchiveRefused;
            *o++ = *p++;
        }
        if (p == end) break;
    token:
        // p is at an escape byte.
        if (end - p < 2) return kArchiveRefused;
        {
            const uint8_t c = p[1];
            p += 2;
            if (c == escape) {
                if (o == outEnd) return kArchiveRefused;
                *o++ = escape;
                continue;
            }
            const uint32_t code = c > escape ? c - 1u : c;
            uint64_t length = code >> 3;
            if (code & 4) {
                if (p >= end) return kArchiveRefused;
                length |= (uint64_t)*p++ << 5;
            }
            length += 4;
            uint64_t distance;
            const uint32_t form = code & 3;
            if (end - p >= 4) {
                // The field's bytes taken from one word, without a branch on its size.
                static const uint32_t kMasks[4] = {0xFF, 0xFFFF, 0xFFFFFF, 0};
                uint32_t word;
                std::memcpy(&word, p, 4);
                const uint64_t field = word & kMasks[form];
                p += form == 3 ? 0 : form + 1;
                distance = (form == 3 ? lastDistance : field) + 1;
            } else {
                switch (form) {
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
            }
            lastDistance = distance;
            const uint64_t room = (uint64_t)(outEnd - o);
            if (distance > (uint64_t)(o - dst) || length > room) return kArchiveRefused;
            if (room - length >= 32) copyBackWithRoom(o, distance, length);
            else copyBack(o, distance, length);
            o += length;
        }
    }
    if (o != outEnd) return kArchiveRefused;
    return (int64_t)decoded;
}
