// PNG and BMP writers for fixtures: stored the plain way (zlib's compress, no filters), so the bytes
// depend only on the pixels.
#include "tests/support/picture_files.h"

#include <zlib.h>

namespace {

// PNG numbers are big-endian.
void put32be(std::string& out, uint32_t v) {
    out.push_back((char)(v >> 24));
    out.push_back((char)(v >> 16));
    out.push_back((char)(v >> 8));
    out.push_back((char)v);
}

// BMP numbers are little-endian.
void put32le(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((char)(v >> (8 * i)));
}

// The length word counts only the data; the CRC covers the four type bytes and the data.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32be(out, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    out += body;
    put32be(out, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

}  // namespace

std::string pngFile(int w, int h, const std::vector<uint32_t>& argb, bool withAlpha) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with filter byte 0, so the rows are stored unchanged.
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) {
            // argb is read row by row and must hold w * h entries.
            uint32_t c = argb[(size_t)y * w + x];
            // Bytes go out as R, G, B and then alpha, although alpha is the top byte of the ARGB
            // value.
            raw.push_back((char)(c >> 16));
            raw.push_back((char)(c >> 8));
            raw.push_back((char)c);
            if (withAlpha) raw.push_back((char)(c >> 24));
        }
    }
    // compressBound gives room for the worst case, and compress sets packedSize to the bytes
    // actually used.
    uLongf packedSize = compressBound((uLong)raw.size());
    std::string packed(packedSize, '\0');
    compress((Bytef*)packed.data(), &packedSize, (const Bytef*)raw.data(), (uLong)raw.size());
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32be(header, (uint32_t)w);
    put32be(header, (uint32_t)h);
    header.push_back(8);                     // bit depth
    // Colour type 6 is RGBA and 2 is RGB, both at 8 bits per channel.
    header.push_back(withAlpha ? 6 : 2);     // RGBA or RGB
    header.append("\0\0\0", 3);              // compression, filter, interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

std::string solidPng(int w, int h, uint32_t argb, bool withAlpha) {
    return pngFile(w, h, std::vector<uint32_t>((size_t)w * h, argb), withAlpha);
}

std::string bmpFile(int w, int h, const std::vector<uint32_t>& argb) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, padded to 16.
    size_t row = ((size_t)w * 3 + 3) & ~(size_t)3;
    std::string out = "BM";
    // The file size is the 14-byte file header plus the 40-byte info header plus the padded rows.
    put32le(out, (uint32_t)(54 + row * h));
    put32le(out, 0);
    put32le(out, 54);
    put32le(out, 40);
    put32le(out, (uint32_t)w);
    // A positive height means rows stored bottom-up, which is why the loop below starts at row h -
    // 1.
    put32le(out, (uint32_t)h);
    // One plane at 24 bits per pixel.
    out.push_back(1);
    out.push_back(0);
    out.push_back(24);
    out.push_back(0);
    // No compression, and zero image size, resolutions and colour counts.
    for (int i = 0; i < 6; ++i) put32le(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < w; ++x) {
            uint32_t c = argb[(size_t)y * w + x];
            // Pixels are stored blue, green, red; alpha is dropped.
            line.push_back((char)c);
            line.push_back((char)(c >> 8));
            line.push_back((char)(c >> 16));
        }
        line.resize(row, '\0');
        out += line;
    }
    return out;
}

namespace {

void putBe32(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s += (char)(v >> (8 * k));
}

// The size word includes the 8-byte box header.
std::string box(const char* type, const std::string& body) {
    std::string s;
    putBe32(s, (uint32_t)(body.size() + 8));
    s += std::string(type, 4);
    return s + body;
}

}  // namespace

std::string mp4Skeleton(int w, int h, uint32_t timescale, uint64_t duration, int version) {
    std::string ftyp = "isom";
    // The minor version 0x200 follows the major brand, then the compatible brands.
    putBe32(ftyp, 0x200);
    ftyp += "isomiso2mp41";
    // A full box starts with its version byte and three flag bytes.
    std::string mvhd(1, (char)version);
    mvhd += std::string(3, '\0');
    // Version 1 has 64-bit times and duration; the duration goes in as its high word and then its
    // low word.
    mvhd += std::string(version == 1 ? 16 : 8, '\0');  // creation and modification times
    putBe32(mvhd, timescale);
    if (version == 1) putBe32(mvhd, (uint32_t)(duration >> 32));
    putBe32(mvhd, (uint32_t)duration);
    // These fields are all left as zeros.
    mvhd += std::string(80, '\0');  // rate, volume, matrix, next track
    std::string tkhd(1, (char)version);
    tkhd += std::string(3, '\0');
    tkhd += std::string(version == 1 ? 84 : 72, '\0');  // times, track, duration, layer, volume, matrix
    // Width and height are 16.16 fixed point: 64 becomes 0x00400000.
    putBe32(tkhd, (uint32_t)w << 16);
    putBe32(tkhd, (uint32_t)h << 16);
    return box("ftyp", ftyp) + box("mdat", std::string(16, '\0')) +
           box("moov", box("mvhd", mvhd) + box("trak", box("tkhd", tkhd)));
}
