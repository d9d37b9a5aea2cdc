// The format's pieces: the CRC, the keys, the XOR positions, code pages, names, the wildcard rule and
// the folder levels of a lookup.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "archive/archive_format.h"
#include "archive_test_support.h"

namespace {

std::string keyOf(const std::string& text) {
    uint8_t key[7];
    makeArchiveKey(text.data(), text.size(), key);
    return std::string((const char*)key, 7);
}

uint32_t zcrc(const std::string& s) { return (uint32_t)crc32(0L, (const Bytef*)s.data(), (uInt)s.size()); }

}  // namespace

TEST(ArchiveKeys, CrcIsTheCrcOfZlib) {
    EXPECT_EQ(calcArchiveCrc32("123456789", 9), 0xCBF43926u);
    std::string bytes = sampleBytes(5000, 3);
    EXPECT_EQ(calcArchiveCrc32(bytes.data(), bytes.size()), zcrc(bytes));
    EXPECT_EQ(calcArchiveCrc32("", 0), 0u);
}

TEST(ArchiveKeys, KeyFromEvenAndOddBytes) {
    // A 9-byte text: five even-index bytes make key[0..3], four odd-index bytes key[4..6].
    std::string key = keyOf("123456789");
    uint32_t k1 = zcrc("13579"), k2 = zcrc("2468");
    for (int i = 0; i < 4; ++i) EXPECT_EQ((uint8_t)key[i], (uint8_t)(k1 >> (8 * i))) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ((uint8_t)key[4 + i], (uint8_t)(k2 >> (8 * i))) << i;
}

TEST(ArchiveKeys, ShortTextsGetTheDefaultKeyString) {
    const std::string def = defaultArchiveKeyString();
    struct Case {
        std::string text;
        std::string keyedAs;
    };
    const Case cases[] = {
        {"", def}, {"a", "a" + def}, {"abc", "abc" + def}, {"abcd", "abcd"}, {"KirimisakiSigBox", "KirimisakiSigBox"},
    };
    for (const Case& c : cases) {
        std::string expected = archiveWriterKey(c.keyedAs, "");
        EXPECT_EQ(keyOf(c.text), expected) << "text \"" << c.text << "\"";
    }
    // Length 0 means "the text's own length".
    uint8_t key[7];
    makeArchiveKey("abcdef", 0, key);
    EXPECT_EQ(std::string((const char*)key, 7), keyOf("abcdef"));
}

TEST(ArchiveKeys, XorPositionFollowsTheFileSize) {
    uint8_t key[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    uint8_t one[1] = {0};
    xorArchiveBytes(one, 1, 7 * 5, key);  // a file of 7 x n bytes starts at key[0]
    EXPECT_EQ(one[0], 0x11);
    one[0] = 0;
    xorArchiveBytes(one, 1, 10, key);  // a file of 10 bytes starts at key[3]
    EXPECT_EQ(one[0], 0x44);
    // The long-block path agrees with the byte rule at every phase, and is its own inverse.
    for (uint64_t position : {0ULL, 3ULL, 6ULL, 1000001ULL}) {
        std::string bytes = sampleBytes(300, (uint32_t)position);
        std::string x = bytes;
        xorArchiveBytes((uint8_t*)x.data(), x.size(), position, key);
        for (size_t i = 0; i < bytes.size(); ++i) {
            ASSERT_EQ((uint8_t)x[i], (uint8_t)((uint8_t)bytes[i] ^ key[(position + i) % 7])) << i;
        }
        xorArchiveBytes((uint8_t*)x.data(), x.size(), position, key);
        EXPECT_EQ(x, bytes);
    }
}

TEST(ArchiveNames, CodePagesSettle) {
    const uint32_t kept[] = {932, 936, 949, 950, 1200, 1201, 1252, 65001, 32764, 32766, 32767};
    for (uint32_t cp : kept) EXPECT_EQ(settleArchiveCodePage(cp), cp);
    for (uint32_t cp : {32765u, 0u, 437u, 12345u}) EXPECT_EQ(settleArchiveCodePage(cp), 932u) << cp;
    EXPECT_EQ(charCodeUnitSize(1201), 2);
    EXPECT_EQ(charCodeUnitSize(32766), 4);
    EXPECT_EQ(charCodeUnitSize(65001), 1);
}

TEST(ArchiveNames, UpperCaseLeavesTrailBytesAlone) {
    std::string name = "ヂab.png";  // ヂ is 0x83 0x61: its trail byte reads as 'a'
    ASSERT_EQ((uint8_t)name[1], 0x61);
    upperArchiveText(932, (uint8_t*)name.data(), name.size());
    EXPECT_EQ(name, "ヂAB.PNG");
    std::string be("\0a\0b\x30\x61", 6);  // UTF-16BE "ab" and U+3061
    upperArchiveText(1201, (uint8_t*)be.data(), be.size());
    EXPECT_EQ(be, std::string("\0A\0B\x30\x61", 6));
}

TEST(ArchiveNames, EntryNameProbe) {
    std::string upper;
    uint16_t units, sum;
    ASSERT_EQ(makeArchiveEntryName(932, (const uint8_t*)"x.png", 5, &upper, &units, &sum), 0);
    EXPECT_EQ(units, 2);  // (5 + 4) / 4
    EXPECT_EQ(upper, std::string("X.PNG\0\0\0", 8));
    EXPECT_EQ(sum, 'X' + '.' + 'P' + 'N' + 'G');
    ASSERT_EQ(makeArchiveEntryName(932, (const uint8_t*)"abcd", 4, &upper, &units, &sum), 0);
    EXPECT_EQ(units, 2);  // at least one NUL follows the name
}

TEST(ArchiveSearch, WildcardRule) {
    struct Case {
        const char* pattern;
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"*.PNG", "A.PNG", 0},   {"*.PNG", "A.B.PNG", -1},  // "*" stops at the first "."
        {"*", "ANYTHING", 0},    {"*", "", 0},
        {"*B", "ABAB", -1},      {"*.TXT", "X.Y.TXT", -1},  {"*A*B", "XAYAB", 0},
        {"?", "A", 0},           {"?", "", -1},              {"A?C", "ABC", 0},       {"A?C", "AC", -1},
        {"AB**", "AB", 0},       {"A*", "B", -1},            {"ABC", "ABCD", -1},     {"ABCD", "ABC", -1},
        {"*?", "A?", 0},         {"*?", "AB", -1},           // after "*" the "?" is taken literally
        {"*.*", "ABC", -1},      {"TR??.OGG", "TR02.OGG", 0}, {"TR??.OGG", "TR2.OGG", -1},
        {"*A", "アA", 0},        // ア is 0x83 0x41: its trail byte is no "A"
        {"表*", "表X", 0},       {"*\\", "表", -1},          // 表 ends in 0x5C
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchWildcard(932, (const uint8_t*)c.name, std::strlen(c.name), (const uint8_t*)c.pattern,
                                std::strlen(c.pattern)),
                  c.result)
            << c.pattern << " vs " << c.name;
    }
    std::string name("A\0.\0B\0.\0P\0N\0G\0", 14), pattern("*\0.\0P\0N\0G\0", 10);
    EXPECT_EQ(matchWildcard(1200, (const uint8_t*)name.data(), name.size(), (const uint8_t*)pattern.data(), pattern.size()), -1);
    EXPECT_EQ(matchWildcard(1200, (const uint8_t*)name.data() + 4, name.size() - 4, (const uint8_t*)pattern.data(),
                            pattern.size()),
              0);
}

TEST(ArchiveLookup, FolderLevelsOfAPath) {
    struct Case {
        const char* path;
        int result;
        std::vector<size_t> ends;
    };
    const Case cases[] = {
        {"C:\\GAME\\ASSETS\\FILE.PNG", 0, {2, 7, 14}},  // C:, C:\GAME, C:\GAME\ASSETS; never the file
        {"C:\\FILE.PNG", 0, {2}},                        // a file at the drive's root: the drive alone
        {"\\\\SERVER\\SHARE\\F.PNG", 0, {8, 14}},        // both backslashes belong to the first level
        {"/TMP/A/B.PNG", 0, {4, 6}},
        {"/X.PNG", 0, {}},
        {"C:\\表\\X.PNG", 0, {2, 5}},                    // the trail byte 0x5C of 表 separates nothing
        {"C:\\\\X.PNG", -1, {}},                         // an empty level
    };
    for (const Case& c : cases) {
        std::vector<size_t> ends;
        EXPECT_EQ(archiveFolderLevels(c.path, &ends), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(ends, c.ends) << c.path;
        }
    }
}
