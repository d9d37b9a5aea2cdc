// The data-file cipher: the XOR layer, the AES layer's lengths, known answer and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/cipher.h"
#include "state/keys.h"

namespace {

std::vector<uint8_t> pattern(int length, int seed) {
    std::vector<uint8_t> out((size_t)length);
    uint32_t x = 2463534242u + (uint32_t)seed;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = (uint8_t)x;
    }
    return out;
}

std::string hex(const uint8_t* data, int length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

const char* kKey = "K3yTextOfSixteen";

}  // namespace

TEST(Scramble, UsesAtMost32KeyCharactersCyclically) {
    const char* key = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef0123456789";  // 42 characters
    std::vector<uint8_t> data(100, 0);
    scrambleData(key, data.data(), 100);
    EXPECT_EQ(data[0], 'A');
    EXPECT_EQ(data[31], 'f');
    EXPECT_EQ(data[32], 'A');  // character 32 and later are never used
    EXPECT_EQ(data[99], key[99 % 32]);
    scrambleData(key, data.data(), 100);
    EXPECT_EQ(data, std::vector<uint8_t>(100, 0));  // its own inverse
}

TEST(Scramble, NullKeyIsTheDefaultTextAndEmptyKeyChangesNothing) {
    resetKeySettings();
    std::vector<uint8_t> a = pattern(77, 1), b = a, c = a;
    scrambleData(nullptr, a.data(), 77);
    scrambleData(keyText(kKeyScrambleDefault), b.data(), 77);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    scrambleData("", c.data(), 77);
    EXPECT_EQ(c, pattern(77, 1));
}

// The word-wise XOR against the byte-by-byte rule, and the one-pass encode and decode against
// encrypt-then-XOR and XOR-then-decrypt, for keys of every phase length (a key of a multiple of four
// characters takes the widest vectors, one of two characters the middle ones, a 31-character one the
// narrowest) and sizes around the word, pattern and piece boundaries.
TEST(Scramble, WordWiseAndOnePassDecodeMatchTheByteRule) {
    const char* keys[] = {"", "x", "AB", "ABCDE", "SixteenCharKey!!", "ThirtyOneCharacterKeyForTheTest",
                          "ThirtyTwoCharacterXorKeyForTests", "AKeyLongerThanThirtyTwoCharactersIsCut"};
    for (const char* key : keys) {
        size_t k = std::strlen(key) < 32 ? std::strlen(key) : 32;
        for (int length : {1, 7, 8, 9, 39, 40, 41, 255, 256, 257, 4095, 4096, 4097, 8191, 8192, 8193, 16383, 16384, 16385, 40961,
                           181328}) {
            std::vector<uint8_t> data = pattern(length, length), expected = data;
            for (int i = 0; k > 0 && i < length; ++i) expected[(size_t)i] ^= (uint8_t)key[(size_t)i % k];
            scrambleData(key, data.data(), length);
            ASSERT_EQ(data, expected) << key << " " << length;

            // data now plays the AES cipher text's role: encrypt, scramble, then decode in one pass.
            int cipherLength = 0;
            uint8_t* cipher = encryptData(kKey, data.data(), length, &cipherLength);
            ASSERT_NE(cipher, nullptr);
            std::vector<uint8_t> scrambled(cipher, cipher + cipherLength);
            scrambleData(key, scrambled.data(), cipherLength);
            std::vector<uint8_t> untouched = scrambled;
            int onePassLength = 0;
            uint8_t* onePass = encryptScrambledData(kKey, key, data.data(), length, &onePassLength);
            ASSERT_NE(onePass, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(onePass, onePass + onePassLength), scrambled) << key << " " << length;
            std::free(onePass);
            int plainLength = 0;
            uint8_t* plain = decryptScrambledData(kKey, key, scrambled.data(), cipherLength, &plainLength);
            ASSERT_NE(plain, nullptr) << key << " " << length;
            EXPECT_EQ(std::vector<uint8_t>(plain, plain + plainLength), data) << key << " " << length;
            EXPECT_EQ(plain[plainLength], 0);
            EXPECT_EQ(scrambled, untouched);
            std::free(plain);
            std::free(cipher);
        }
    }
}

// Every vector width of the XOR layer against the byte-by-byte rule, each compiled for any processor
// (the widest ones run otherwise only where the processor has them), and the processor's own choice:
// keys of every length up to 33 characters and a longer one, at many phases of the key's cycle, over
// sizes around the vector and pattern boundaries.
TEST(Scramble, EveryVectorWidthMatchesTheByteRule) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (size_t keyLength : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32, 33, 40}) {
        const std::string key = letters.substr(0, keyLength);
        const size_t k = keyLength < 32 ? keyLength : 32;
        for (int phase : {0, 1, 5, 31, 63, 64, 100, 511}) {
            for (int length : {1, 63, 64, 65, 511, 512, 513, 1537, 8193}) {
                std::vector<uint8_t> expected = pattern(length, length + phase);
                const std::vector<uint8_t> plain = expected;
                for (int i = 0; k > 0 && i < length; ++i) expected[(size_t)i] ^= (uint8_t)key[(size_t)(i + phase) % k];
                for (int width : {16, 32, 64, 0}) {
                    std::vector<uint8_t> data = plain;
                    scrambleDataWithVectors(key.c_str(), data.data(), length, phase, width);
                    ASSERT_EQ(data, expected) << keyLength << " " << phase << " " << length << " " << width;
                }
            }
        }
    }
}

TEST(Aes, KnownAnswerOfFips197) {
    // FIPS-197 appendix C.1. The key holds NUL bytes, which no key text can, so it goes in as bytes;
    // encryptData copies its key text into the same 16 bytes (next test).
    uint8_t key[16], plain[16];
    for (int i = 0; i < 16; ++i) {
        key[i] = (uint8_t)i;
        plain[i] = (uint8_t)(i * 0x11);
    }
    int length = 0;
    uint8_t* cipher = encryptDataWithKey(key, plain, 16, &length);
    ASSERT_NE(cipher, nullptr);
    ASSERT_EQ(length, 32);  // a whole block of padding follows a whole block
    EXPECT_EQ(hex(cipher, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
    int back = 0;
    uint8_t* again = decryptDataWithKey(key, cipher, length, &back);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(back, 16);
    EXPECT_EQ(std::memcmp(again, plain, 16), 0);
    std::free(cipher);
    std::free(again);
}

TEST(Aes, TextKeyIsItsFirstSixteenCharacters) {
    std::vector<uint8_t> plain = pattern(100, 2);
    int a = 0, b = 0;
    uint8_t* byText = encryptData("0123456789abcdefTAIL", plain.data(), 100, &a);
    uint8_t* byBytes = encryptDataWithKey(reinterpret_cast<const uint8_t*>("0123456789abcdef"), plain.data(), 100, &b);
    ASSERT_NE(byText, nullptr);
    ASSERT_NE(byBytes, nullptr);
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(byText, byBytes, (size_t)a), 0);
    std::free(byText);
    std::free(byBytes);
}

TEST(Aes, CipherLengthIsThePaddedLength) {
    struct Case {
        int plain, cipher;
    } cases[] = {{208, 224}, {1144, 1152}, {2288, 2304}, {0, 16}, {1, 16}, {15, 16}, {16, 32}, {181328, 181344}};
    for (const Case& c : cases) {
        std::vector<uint8_t> plain = pattern(c.plain, c.plain);
        int length = -1;
        uint8_t* cipher = encryptData(kKey, plain.data(), c.plain, &length);
        ASSERT_NE(cipher, nullptr) << c.plain;
        EXPECT_EQ(length, c.cipher) << c.plain;
        int back = -1;
        uint8_t* again = decryptData(kKey, cipher, length, &back);
        ASSERT_NE(again, nullptr) << c.plain;
        EXPECT_EQ(back, c.plain);
        if (c.plain > 0) {
            EXPECT_EQ(std::memcmp(again, plain.data(), (size_t)c.plain), 0) << c.plain;
        }
        EXPECT_EQ(again[c.plain], 0) << "a zero byte follows the plain text";
        std::free(cipher);
        std::free(again);
    }
}

TEST(Aes, ShortKeysAreRefused) {
    uint8_t data[16] = {0};
    int length = 7;
    EXPECT_EQ(encryptData("fifteen-chars!!", data, 16, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(encryptData(nullptr, data, 16, &length), nullptr);
    EXPECT_EQ(decryptData("fifteen-chars!!", data, 16, &length), nullptr);
    EXPECT_EQ(encryptData(kKey, data, -1, &length), nullptr);
}

TEST(Aes, WrongKeyOrDamagedDataIsRefused) {
    // 208 bytes are a whole number of blocks: without the padding check a wrong key would give
    // exactly 208 bytes of garbage, the length the reader expects.
    std::vector<uint8_t> plain = pattern(208, 3);
    int length = 0;
    uint8_t* cipher = encryptData(kKey, plain.data(), 208, &length);
    ASSERT_NE(cipher, nullptr);
    const char* wrongKeys[] = {"K3yTextOfSixteeN", "k3yTextOfSixteen", "AAAAAAAAAAAAAAAA", "0123456789abcdef",
                               "K3yTextOfSixteen"};
    for (int k = 0; k < 4; ++k) {
        int back = -1;
        EXPECT_EQ(decryptData(wrongKeys[k], cipher, length, &back), nullptr) << wrongKeys[k];
        EXPECT_EQ(back, 0);
    }
    struct Damage {
        int length;
        int flip;  // byte to change, -1 none
    } damages[] = {{length, length - 1}, {length, length - 16}, {length - 1, -1}, {0, -1}, {17, -1}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes(cipher, cipher + length);
        if (d.flip >= 0) bytes[(size_t)d.flip] ^= 0x5A;
        int back = -1;
        EXPECT_EQ(decryptData(wrongKeys[4], bytes.data(), d.length, &back), nullptr) << d.length << " " << d.flip;
    }
    std::free(cipher);
}
