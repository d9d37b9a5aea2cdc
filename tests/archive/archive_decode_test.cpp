// The LZ and Huffman decoders: hand-made streams for each token and header rule, round trips through
// the writer's encoders, and every refusal of a bad stream without a write past the room.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_decode.h"
#include "archive/archive_format.h"
#include "archive/huffman.h"
#include "archive/lz.h"
#include "archive_test_support.h"

namespace {

std::string lzStream(uint32_t decoded, uint8_t escape, const std::vector<uint8_t>& tokens) {
    std::string s;
    uint32_t size = 9 + (uint32_t)tokens.size();
    for (int i = 0; i < 4; ++i) s.push_back((char)(decoded >> (8 * i)));
    for (int i = 0; i < 4; ++i) s.push_back((char)(size >> (8 * i)));
    s.push_back((char)escape);
    s.append(tokens.begin(), tokens.end());
    return s;
}

// Decodes into a room of exactly the decoded size (or `room` bytes) and checks that nothing was written
// past it, refused or not (the guard bytes behind it stay as they were, even without ASan).
int64_t lz(const std::string& stream, std::string* out, int64_t room = -1) {
    int64_t size = decodeArchiveLz((const uint8_t*)stream.data(), stream.size(), nullptr, 0);
    if (size < 0) return size;
    const size_t roomBytes = (size_t)(room >= 0 ? room : size), kGuard = 64;
    std::vector<uint8_t> buffer(roomBytes + kGuard, 0xA5);
    int64_t r = decodeArchiveLz((const uint8_t*)stream.data(), stream.size(), buffer.data(), roomBytes);
    EXPECT_EQ(std::count(buffer.begin() + (ptrdiff_t)roomBytes, buffer.end(), 0xA5), (ptrdiff_t)kGuard)
        << "written past the room";
    if (r >= 0) out->assign((const char*)buffer.data(), (size_t)r);
    return r;
}

int64_t huffman(const std::string& stream, std::string* out, int64_t room = -1) {
    int64_t size = decodeArchiveHuffman((const uint8_t*)stream.data(), stream.size(), nullptr, 0);
    if (size < 0) return size;
    std::vector<uint8_t> buffer((size_t)(room >= 0 ? room : size));
    int64_t r = decodeArchiveHuffman((const uint8_t*)stream.data(), stream.size(), buffer.data(), buffer.size());
    if (r >= 0) out->assign((const char*)buffer.data(), (size_t)r);
    return r;
}

struct Bits {
    std::string bytes;
    int used = 0;
    void put(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (used == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = (char)(bytes.back() | (0x80 >> used));
            used = (used + 1) & 7;
        }
    }
};

// A Huffman header: decoded size, coded size, and the weights as given deltas {w, s, v}.
struct Delta {
    int w, s, v;
};
std::string huffmanHeader(uint64_t decoded, const std::vector<Delta>& deltas) {
    Bits b;
    b.put(63, 6);
    b.put(decoded, 64);
    b.put(0, 6);
    b.put(0, 1);
    for (int i = 0; i < 256; ++i) {
        Delta d = i < (int)deltas.size() ? deltas[i] : Delta{0, 0, 0};
        b.put((uint64_t)d.w, 3);
        b.put((uint64_t)d.s, 1);
        b.put((uint64_t)d.v, (d.w + 1) * 2);
    }
    return b.bytes;
}

uint8_t reverseBits(uint8_t v) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = (uint8_t)(r | (((v >> i) & 1) << (7 - i)));
    return r;
}

}  // namespace

TEST(ArchiveLz, HandMadeTokens) {
    struct Case {
        const char* what;
        std::string stream;
        std::string expected;
    };
    const Case cases[] = {
        {"only the header", lzStream(0, 0xFF, {}), ""},
        {"the escape doubled is one literal escape", lzStream(1, 0x10, {0x10, 0x10}), "\x10"},
        // The code byte E + 1 stands for c' = E = 8: length 1 + 4, one distance byte.
        {"code just above the escape", lzStream(7, 0x08, {'A', 'B', 0x08, 0x09, 0x01}), "ABABABA"},
        {"distance 1 repeats the last byte", lzStream(11, 0xFF, {'Q', 0xFF, 6 << 3, 0x00}), std::string(11, 'Q')},
        // c' = 31 << 3 | 4 with the extension byte 255: the longest reference, 8195 bytes.
        {"longest length", lzStream(8196, 0x00, {'Z', 0x00, 253, 255, 0x00}), std::string(8196, 'Z')},
        // Distance code 3 without an earlier reference: distance 1.
        {"distance code 3 first", lzStream(5, 0xFF, {'R', 0xFF, 3}), "RRRRR"},
        // After a reference of distance 2, code 3 means distance 3.
        {"distance code 3 after a reference", lzStream(10, 0xFF, {'A', 'B', 0xFF, 0x00, 0x01, 0xFF, 3}), "ABABABBABB"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(lz(c.stream, &out), (int64_t)c.expected.size()) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Two-byte distance field: 300 literals, then 4 bytes from 300 back.
    std::vector<uint8_t> tokens;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        tokens.push_back((uint8_t)(i % 200));
        expected.push_back((char)(i % 200));
    }
    tokens.insert(tokens.end(), {0xFF, 0x01, 0x2B, 0x01});  // c' = 1: length 4, field 299
    expected += expected.substr(0, 4);
    std::string out;
    EXPECT_EQ(lz(lzStream(304, 0xFF, tokens), &out), 304);
    EXPECT_EQ(out, expected);
    // Bytes behind the stream's size are not tokens, however many follow.
    std::string sized = lzStream(300, 0xFF, std::vector<uint8_t>(tokens.begin(), tokens.begin() + 300));
    sized += std::string(tokens.begin() + 300, tokens.end()) + std::string(64, 'x');
    out.clear();
    EXPECT_EQ(lz(sized, &out), 300);
    EXPECT_EQ(out, expected.substr(0, 300));
}

// A back-reference token under the escape byte 0xFF: length 4 .. 8195, distance 1 .. 65536.
std::vector<uint8_t> lzReference(uint32_t length, uint32_t distance) {
    uint32_t extra = length - 4, field = distance - 1, form = field < 0x100 ? 0 : 1;
    std::vector<uint8_t> t{0xFF, (uint8_t)((extra & 31) << 3 | (extra > 31 ? 4 : 0) | form)};
    if (extra > 31) t.push_back((uint8_t)(extra >> 5));
    t.push_back((uint8_t)field);
    if (form == 1) t.push_back((uint8_t)(field >> 8));
    return t;
}

// Copies at every distance below 40 and every length up to 80, each with many bytes of output after
// it and with none, against copying byte by byte.
TEST(ArchiveLz, CopiesMatchByteByByte) {
    std::vector<uint8_t> prefix;
    for (int i = 0; i < 50; ++i) prefix.push_back((uint8_t)(i * 37 + 11));  // no 0xFF among them
    for (uint32_t distance = 1; distance < 40; ++distance) {
        for (uint32_t length = 4; length <= 80; ++length) {
            for (int tail : {0, 40}) {
                std::vector<uint8_t> tokens = prefix, reference = lzReference(length, distance);
                tokens.insert(tokens.end(), reference.begin(), reference.end());
                std::string expected(prefix.begin(), prefix.end());
                for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
                for (int i = 0; i < tail; ++i) {
                    tokens.push_back((uint8_t)i);
                    expected.push_back((char)i);
                }
                std::string out;
                ASSERT_EQ(lz(lzStream((uint32_t)expected.size(), 0xFF, tokens), &out), (int64_t)expected.size())
                    << distance << " " << length << " " << tail;
                ASSERT_EQ(out, expected) << distance << " " << length << " " << tail;
            }
        }
    }
}

TEST(ArchiveLz, RoundTrips) {
    std::string random;
    uint32_t x = 7;
    for (int i = 0; i < 70000; ++i) {
        x = x * 1103515245u + 12345u;
        random.push_back((char)(x >> 23));
    }
    const std::string inputs[] = {
        "", "a", std::string(20000, 'x'), sampleBytes(100000, 1), random,
        random + random,  // a three-byte distance field
        std::string(256, '\0') + std::string(256, '\xFF'),
    };
    for (const std::string& input : inputs) {
        std::string stream = encodeArchiveLz(input), out;
        ASSERT_EQ(lz(stream, &out), (int64_t)input.size());
        EXPECT_EQ(out, input) << input.size();
    }
}

// The pictures of the build's play folder: long literal runs (PNG data) and long references (the BMP
// mask) as the archives hold them, through both coders.
TEST(ArchiveDecoders, RoundTripThePlayFoldersPictures) {
    std::vector<std::string> names;
    if (DIR* d = opendir(VD_SAMPLE_PICTURES)) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && (name.ends_with(".png") || name.ends_with(".bmp"))) names.push_back(name);
        }
        closedir(d);
    }
    ASSERT_GE(names.size(), 10u) << VD_SAMPLE_PICTURES;
    for (const std::string& name : names) {
        std::ifstream in(std::string(VD_SAMPLE_PICTURES) + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        std::string out;
        ASSERT_EQ(lz(encodeArchiveLz(bytes), &out), (int64_t)bytes.size()) << name;
        EXPECT_TRUE(out == bytes) << name;
        ASSERT_EQ(huffman(encodeArchiveHuffman(bytes), &out), (int64_t)bytes.size()) << name;
        EXPECT_TRUE(out == bytes) << name;
    }
}

TEST(ArchiveLz, RefusesBadStreams) {
    // n literals (no escape among them), then the tokens given.
    auto longRun = [](int n, std::vector<uint8_t> after = {}) {
        std::vector<uint8_t> t;
        for (int i = 0; i < n; ++i) t.push_back((uint8_t)(i % 251));
        t.insert(t.end(), after.begin(), after.end());
        return t;
    };
    struct Case {
        const char* what;
        std::string stream;
        int64_t room;  // -1: the decoded size
    };
    std::string shortHeader = lzStream(0, 0, {}).substr(0, 8);
    std::string sizeBeyond = lzStream(1, 0xFF, {'a'});
    sizeBeyond[4] = 11;
    std::string sizeBelow = lzStream(0, 0xFF, {});
    sizeBelow[4] = 8;
    const Case cases[] = {
        {"header shorter than 9 bytes", shortHeader, -1},
        {"stream size beyond the bytes given", sizeBeyond, -1},
        {"stream size below the header", sizeBelow, -1},
        {"decoded size beyond the room", lzStream(4, 0xFF, {'a', 'b', 'c', 'd'}), 3},
        {"reference before the start", lzStream(6, 0xFF, {'a', 0xFF, 0x00, 0x01}), -1},
        {"escape at the end", lzStream(2, 0xFF, {'a', 0xFF}), -1},
        {"extension byte missing", lzStream(40, 0xFF, {'a', 0xFF, 0x04}), -1},
        {"distance bytes missing", lzStream(40, 0xFF, {'a', 0xFF, 0x02, 0x00}), -1},
        {"more output than the decoded size", lzStream(2, 0xFF, {'a', 'b', 'c'}), -1},
        {"reference past the decoded size", lzStream(3, 0xFF, {'a', 0xFF, 0x00, 0x00}), -1},
        {"less output than the decoded size", lzStream(5, 0xFF, {'a'}), -1},
        {"header alone with a decoded size", lzStream(5, 0xFF, {}), -1},
        // The same limits where many bytes of stream and of room remain around the token.
        {"long literal run past the decoded size", lzStream(60, 0xFF, longRun(100)), -1},
        {"long literal run past the decoded size up to the stream's end", lzStream(60, 0xFF, longRun(61)), -1},
        {"escape at the end of a long run", lzStream(200, 0xFF, longRun(80, {0xFF})), -1},
        {"distance field missing after a long run", lzStream(200, 0xFF, longRun(80, {0xFF, 0x01, 0x05})), -1},
        {"extension byte missing after a long run", lzStream(200, 0xFF, longRun(80, {0xFF, 0x04})), -1},
        {"long reference past the decoded size", lzStream(140, 0xFF, longRun(80, lzReference(61, 80))), -1},
        {"reference one byte before the start", lzStream(200, 0xFF, longRun(80, lzReference(40, 81))), -1},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(lz(c.stream, &out, c.room), kArchiveRefused) << c.what;
    }
    EXPECT_EQ(decodeArchiveLz(nullptr, 0, nullptr, 0), kArchiveRefused);
}

TEST(ArchiveHuffman, BitReaderReadsMostSignificantFirst) {
    const uint8_t bytes[] = {0xA5, 0x0F};
    ArchiveBitCursor c{bytes, 2, 0, 0, 0};
    EXPECT_EQ(readArchiveBits(&c, 0), 0u);
    EXPECT_EQ(readArchiveBits(&c, 3), 0b101u);
    EXPECT_EQ(readArchiveBits(&c, 7), 0b0010100u);
    EXPECT_EQ(readArchiveBits(&c, 6), 0b001111u);
    EXPECT_EQ(c.overrun, 0);
    EXPECT_EQ(readArchiveBits(&c, 1), 0u);
    EXPECT_EQ(c.overrun, 1);
}

TEST(ArchiveHuffman, AllWeightsZeroGiveABalancedTree) {
    // Ties go to the lowest index, so the 256 symbols pair up in order: every code is the symbol's
    // eight bits, most significant first, which the data holds least significant bit first.
    std::string stream = huffmanHeader(4, {});
    for (uint8_t s : {0x00, 0x41, 0xFE, 0x80}) stream.push_back((char)reverseBits(s));
    std::string out;
    ASSERT_EQ(huffman(stream, &out), 4);
    EXPECT_EQ(out, std::string("\x00\x41\xFE\x80", 4));
}

TEST(ArchiveHuffman, WeightRunBelowZeroWraps) {
    // weight[1] = 0 - 5 wraps to 65531, weight[2] = 65531 + 5 wraps back to 0: symbol 1 outweighs all
    // the others together and gets the one-bit code "1".
    std::string stream = huffmanHeader(8, {{0, 0, 0}, {1, 1, 5}, {1, 0, 5}});
    stream.push_back((char)0xFF);
    std::string out;
    ASSERT_EQ(huffman(stream, &out), 8);
    EXPECT_EQ(out, std::string(8, '\x01'));
}

TEST(ArchiveHuffman, DecodedSizeZeroReadsNoData) {
    std::string out = "x";
    EXPECT_EQ(huffman(huffmanHeader(0, {}), &out), 0);
    EXPECT_EQ(out, "");
}

TEST(ArchiveHuffman, RoundTrips) {
    std::string allBytes;
    for (int i = 0; i < 256 * 4; ++i) allBytes.push_back((char)(i * 7));
    // Fibonacci counts make a tree about 20 levels deep: codes longer than the decoder's table,
    // interleaved with short ones all through the stream and at its very end.
    std::string deep;
    {
        int count[21] = {1, 1};
        for (int i = 2; i < 21; ++i) count[i] = count[i - 1] + count[i - 2];
        for (int round = 0; deep.size() < 17710; ++round)
            for (int i = 0; i < 21; ++i)
                if (round < count[i]) deep.push_back((char)('A' + i));
        deep += "AB";
    }
    const std::string inputs[] = {
        deep, deep.substr(0, 9), deep.substr(0, 23),
        "", "a", std::string(5000, 'q'), sampleBytes(100000, 2), allBytes,
        std::string(70000, 'a') + "b",  // weights scaled down to 16 bits, the rare symbol kept
    };
    for (const std::string& input : inputs) {
        std::string stream = encodeArchiveHuffman(input), out;
        ASSERT_EQ(huffman(stream, &out), (int64_t)input.size());
        EXPECT_EQ(out, input) << input.size();
    }
}

TEST(ArchiveHuffman, RefusesBadStreams) {
    std::string good = encodeArchiveHuffman(sampleBytes(1000, 4));
    std::string header = huffmanHeader(2, {});
    struct Case {
        const char* what;
        std::string stream;
        int64_t room;
    };
    const Case cases[] = {
        {"header cut short", good.substr(0, 40), -1},
        {"nothing at all", std::string(), -1},
        {"decoded size beyond the coded bits", huffmanHeader(9, {}) + "\x01", -1},
        {"decoded size beyond the room", good, 999},
        {"coded data ends early", header + std::string(1, '\0'), -1},  // two 8-bit codes in 8 bits
        {"coded data cut", good.substr(0, good.size() - 20), -1},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(huffman(c.stream, &out, c.room), kArchiveRefused) << c.what;
    }
}

TEST(ArchiveHuffman, OutputStopsAtTheDecodedSize) {
    // Symbol 1 has the one-bit code "1": 64 codes in the data, several a table lookup, of which only
    // the decoded size are written into a room of exactly that size.
    for (uint64_t n : {1, 2, 3, 4, 15, 16, 17, 31, 33, 63, 64}) {
        std::string stream = huffmanHeader(n, {{0, 0, 0}, {1, 1, 5}, {1, 0, 5}}) + std::string(8, '\xFF');
        std::string out;
        ASSERT_EQ(huffman(stream, &out), (int64_t)n);
        EXPECT_EQ(out, std::string(n, '\x01'));
    }
}

TEST(ArchiveHuffman, EveryCutOfTheStreamIsRefused) {
    // Codes of 1 to 15 bits mixed all through: wherever the stream is cut, inside the header, a short
    // code, a long one or the last byte, the decoder refuses it and reads nothing past the bytes
    // given, which lie in a heap block of exactly their size.
    std::string input;
    int count[15] = {1, 1};
    for (int i = 2; i < 15; ++i) count[i] = count[i - 1] + count[i - 2];
    for (int round = 0; round < count[14]; ++round)
        for (int i = 0; i < 15; ++i)
            if (round < count[i]) input.push_back((char)('A' + i));
    const std::string stream = encodeArchiveHuffman(input);
    for (size_t size = 0; size <= stream.size(); ++size) {
        std::vector<uint8_t> bytes(stream.begin(), stream.begin() + (ptrdiff_t)size);
        std::vector<uint8_t> out(input.size());
        int64_t r = decodeArchiveHuffman(bytes.data(), bytes.size(), out.data(), out.size());
        if (size < stream.size()) {
            EXPECT_EQ(r, kArchiveRefused) << size;
        } else {
            ASSERT_EQ(r, (int64_t)input.size());
            EXPECT_EQ(std::string(out.begin(), out.end()), input);
        }
    }
}

TEST(ArchiveDecode, StorageFormsAndHeadAndTail) {
    const std::string contents = sampleBytes(5000, 5);
    struct Case {
        const char* what;
        int lzCoded;
        int huffmanCoded;
        uint8_t headKb;
    };
    const Case cases[] = {
        {"plain", 0, 0, 255},         {"LZ only", 1, 0, 255},         {"Huffman whole", 0, 1, 255},
        {"Huffman head and tail", 0, 1, 1}, {"LZ under head and tail", 1, 1, 1},
        {"head and tail of 0 KB", 0, 1, 0},  {"Huffman whole by size", 0, 1, 4},
    };
    for (const Case& c : cases) {
        std::string s = c.lzCoded ? encodeArchiveLz(contents) : contents;
        ArchiveFileForm form{contents.size(), c.lzCoded ? s.size() : kArchiveNone, kArchiveNone, c.headKb};
        std::string stored = s;
        if (c.huffmanCoded) {
            uint64_t h = (uint64_t)c.headKb * 1024;
            if (c.headKb == 255 || s.size() <= 2 * h) {
                stored = encodeArchiveHuffman(s);
                form.huffmanSize = stored.size();
            } else {
                stored = encodeArchiveHuffman(s.substr(0, h) + s.substr(s.size() - h));
                form.huffmanSize = stored.size();
                stored += s.substr(h, s.size() - 2 * h);
            }
        }
        ASSERT_EQ(archiveStoredLength(form), (int64_t)stored.size()) << c.what;
        std::vector<uint8_t> out(contents.size());
        ASSERT_EQ(decodeArchivedFile(form, (const uint8_t*)stored.data(), stored.size(), out.data()), 0) << c.what;
        EXPECT_EQ(std::string((const char*)out.data(), out.size()), contents) << c.what;
        // One stored byte missing is refused, never read past.
        EXPECT_EQ(decodeArchivedFile(form, (const uint8_t*)stored.data(), stored.size() - 1, out.data()), kArchiveRefused)
            << c.what;
    }
}

TEST(ArchiveDecode, HeadAndTailOfOneByteMore) {
    // S = 2H + 1: one raw middle byte after the Huffman stream.
    std::string contents = sampleBytes(2049, 6);
    std::string stored = encodeArchiveHuffman(contents.substr(0, 1024) + contents.substr(1025));
    ArchiveFileForm form{contents.size(), kArchiveNone, stored.size(), 1};
    stored += contents.substr(1024, 1);
    EXPECT_EQ(archiveStoredLength(form), (int64_t)stored.size());
    std::vector<uint8_t> out(contents.size());
    ASSERT_EQ(decodeArchivedFile(form, (const uint8_t*)stored.data(), stored.size(), out.data()), 0);
    EXPECT_EQ(std::string((const char*)out.data(), out.size()), contents);
}

TEST(ArchiveDecode, SizesNoStreamCanHaveAreRefused) {
    const ArchiveFileForm forms[] = {
        {1ULL << 40, 20, kArchiveNone, 255},           // an LZ stream of 20 bytes cannot give 1 TB
        {100, 8, kArchiveNone, 255},                   // shorter than its own header
        {1000, kArchiveNone, 10, 255},                 // 10 Huffman bytes hold fewer than 1000 codes
        {10, kArchiveNone, ~0ULL - 1, 0},              // head and tail length past 64 bits
    };
    for (const ArchiveFileForm& f : forms) EXPECT_EQ(archiveStoredLength(f), -1) << f.dataSize;
}
