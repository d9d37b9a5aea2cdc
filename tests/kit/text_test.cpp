// CP932 in the sources and out of the kit: literal bytes, conversion, character-boundary cuts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/text.h"

namespace {

std::string hex(const char* s) {
    std::string out;
    char b[4];
    for (const unsigned char* p = (const unsigned char*)s; *p; ++p) {
        std::snprintf(b, sizeof b, "%02x", *p);
        out += b;
    }
    return out;
}

}  // namespace

TEST(Cp932Literals, CompileToCodePage932) {
    struct Case {
        const char* literal;
        const char* bytes;
    } cases[] = {
        {"表", "955c"},          // second byte 0x5C, the byte a path split must not take for '\'
        {"霧岬駅", "96b696a68977"},
        {"普通", "958192ca"},
        {"ソ", "835c"},
        {"　", "8140"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.literal), c.bytes) << c.bytes;
}

TEST(Cp932Conversion, RoundTripsThroughUtf8) {
    const char* text = "【Vd2023】 霧岬駅2023 表示";
    std::string utf8 = cp932ToUtf8(text);
    EXPECT_EQ(utf8, std::string((const char*)u8"【Vd2023】 霧岬駅2023 表示"));
    EXPECT_EQ(utf8ToCp932(utf8.c_str()), text);
}

TEST(Cp932Conversion, BadBytesBecomeReplacementCharacters) {
    EXPECT_EQ(cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(cp932ToUtf8(""), "");
}

// The conversion into a buffer (drawn texts) gives what the allocating one gives, for the given
// length or up to a zero inside it.
TEST(Cp932Conversion, IntoABufferGivesTheSameBytes) {
    struct Case {
        std::string text;
        size_t length;
    } cases[] = {
        {"12:34", 5},
        {"霧岬駅 ３番線 表示", std::string("霧岬駅 ３番線 表示").size()},
        {"a\x81", 2},                        // a lead byte cut at the end
        {"\x81\x20x\xFF\xA0", 5},            // bad pairs and bytes in the middle
        {std::string("ab\0cd", 5), 5},       // up to the zero
        {"霧岬駅", 4},                        // the given length cuts the text inside a character
        {"", 0},
    };
    for (const Case& c : cases) {
        std::string want = cp932ToUtf8(std::string(c.text.data(), c.length).c_str());
        std::vector<char> out(3 * c.length + 1, '#');
        size_t n = cp932ToUtf8Into(c.text.data(), c.length, out.data(), out.size());
        EXPECT_EQ(std::string(out.data(), n), want) << c.text;
        EXPECT_EQ(out[n], '\0');
    }
}

TEST(Cp932Cut, NeverSplitsACharacter) {
    const char* text = "ab表示";  // a b 95 5c 8e a6
    struct Case {
        size_t max, fit;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {99, 6}};
    for (const Case& c : cases) EXPECT_EQ(cp932FitLength(text, c.max), c.fit) << c.max;
    char small[4];
    cp932Copy(small, sizeof small, text);
    EXPECT_STREQ(small, "ab");
    // A lead byte whose trail byte was cut off is dropped.
    EXPECT_EQ(cp932FitLength("a\x95", 5), 1u);
    cp932Copy(small, sizeof small, "ab\x95");
    EXPECT_STREQ(small, "ab");
}
