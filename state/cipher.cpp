// The two cipher layers over OpenSSL's EVP interface.
#include "state/cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "state/keys.h"

namespace {

// The key text's first 16 characters as the AES key; 0 when the text is shorter.
int copyAesKey(const char* key, uint8_t out[16]) {
    if (!key || strnlen(key, 16) < 16) return 0;
    std::memcpy(out, key, 16);
    return 1;
}

// The XOR key repeated sixteen times: a pattern whose length is a multiple of both the key and a
// 16-byte vector, so whole vectors are combined at a time and the key's phase is the same at every pattern
// boundary. Returns the pattern's length, 0 for an empty key (which leaves the data as it is).
struct XorPattern {
    uint8_t bytes[32 * 16];
    size_t length;
};

size_t makeXorPattern(const char* key, XorPattern* p) {
    const char* text = key ? key : keyText(kKeyScrambleDefault);
    size_t k = strnlen(text, 32);
    p->length = k * 16;
    for (size_t at = 0; at < p->length; at += k) std::memcpy(p->bytes + at, text, k);
    return p->length;
}

// The XOR layer over whole patterns, a vector at a time: to := from XOR the pattern, for `patterns`
// patterns of `length` bytes one behind the other (length a multiple of the vector's size); `to` may
// be `from`.
template <class Vector>
inline __attribute__((always_inline)) void xorPatternsBy(const uint8_t* pattern, size_t length, const uint8_t* from,
                                                         uint8_t* to, size_t patterns) {
    Vector mask[sizeof(XorPattern::bytes) / sizeof(Vector)];
    std::memcpy(mask, pattern, length);
    const size_t count = length / sizeof(Vector);
    for (size_t k = 0; k < patterns; ++k, from += length, to += length) {
        for (size_t j = 0; j < count; ++j) {
            Vector word;
            std::memcpy(&word, from + sizeof(Vector) * j, sizeof(Vector));
            word ^= mask[j];
            std::memcpy(to + sizeof(Vector) * j, &word, sizeof(Vector));
        }
    }
}

typedef uint8_t Vector16 __attribute__((vector_size(16)));
typedef uint8_t Vector32 __attribute__((vector_size(32)));
typedef uint8_t Vector64 __attribute__((vector_size(64)));

using XorPatterns = void (*)(const uint8_t* pattern, size_t length, const uint8_t* from, uint8_t* to, size_t patterns);

// Each width compiled for any processor: the 16-byte one serves where nothing wider is chosen, and
// the wider ones run the very loop that the processor-specific copies below run (the compiler builds
// them from narrower instructions), so they can be checked on any machine.
void xorPatterns16(const uint8_t* pattern, size_t length, const uint8_t* from, uint8_t* to, size_t patterns) {
    xorPatternsBy<Vector16>(pattern, length, from, to, patterns);
}

void xorPatterns32Portable(const uint8_t* pattern, size_t length, const uint8_t* from, uint8_t* to, size_t patterns) {
    xorPatternsBy<Vector32>(pattern, length, from, to, patterns);
}

void xorPatterns64Portable(const uint8_t* pattern, size_t length, const uint8_t* from, uint8_t* to, size_t patterns) {
    xorPatternsBy<Vector64>(pattern, length, from, to, patterns);
}

// AES-NI makes the AES layer so fast that with 16-byte vectors the XOR layer took near a quarter of a
// block's time; on processors with AVX-512 or AVX2 (chosen at run time) it takes 64 or 32 bytes an
// instruction, where the pattern's length is a multiple of that.
#if defined(__GNUC__) && defined(__x86_64__)
#define VD_AVX2_XOR 1

__attribute__((target("avx2"))) void xorPatterns32(const uint8_t* pattern, size_t length, const uint8_t* from,
                                                   uint8_t* to, size_t patterns) {
    xorPatternsBy<Vector32>(pattern, length, from, to, patterns);
}

__attribute__((target("avx512f"))) void xorPatterns64(const uint8_t* pattern, size_t length, const uint8_t* from,
                                                      uint8_t* to, size_t patterns) {
    xorPatternsBy<Vector64>(pattern, length, from, to, patterns);
}

int processorHasAvx512() {
    static const int yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") != 0);
    return yes;
}

int processorHasAvx2() {
    static const int yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return yes;
}
#endif

// The loop for patterns of `length` bytes: the processor's widest (vectorBytes 0), or the widest of
// at most vectorBytes compiled for any processor.
XorPatterns xorPatternsFor(size_t length, int vectorBytes) {
    if (vectorBytes == 0) {
#ifdef VD_AVX2_XOR
        if (length % 64 == 0 && processorHasAvx512()) return xorPatterns64;
        if (length % 32 == 0 && processorHasAvx2()) return xorPatterns32;
#endif
        return xorPatterns16;
    }
    if (vectorBytes >= 64 && length % 64 == 0) return xorPatterns64Portable;
    if (vectorBytes >= 32 && length % 32 == 0) return xorPatterns32Portable;
    return xorPatterns16;
}

// to[i] := from[i] XOR the key, for n bytes whose first byte stands at position `phase` of the key's
// cycle; `to` may be `from`. Whole patterns go through xorPatternsFor(vectorBytes).
void xorWithPattern(const XorPattern& p, const uint8_t* from, uint8_t* to, size_t n, size_t phase = 0,
                    int vectorBytes = 0) {
    size_t at = 0;
    phase %= p.length;
    for (; phase != 0 && at < n; ++at) {
        to[at] = from[at] ^ p.bytes[phase];
        phase = phase + 1 < p.length ? phase + 1 : 0;
    }
    const size_t length = p.length;
    const size_t patterns = (n - at) / length;
    if (patterns > 0) {
        xorPatternsFor(length, vectorBytes)(p.bytes, length, from + at, to + at, patterns);
        at += patterns * length;
    }
    for (size_t j = 0; at < n; ++at, ++j) to[at] = from[at] ^ p.bytes[j];
}

// One cipher context per thread, reset for every call: making a context costs more than
// enciphering a settings record.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// AES over the input, with the XOR layer fused in when a pattern is given: deciphering, each piece
// of the input is combined on its way in (the caller's bytes stay as they are); enciphering, each
// piece of output is combined while it is still in the cache. One pass over the data either way.
uint8_t* runCipher(int encrypt, const uint8_t key[16], const uint8_t* in, int length, int* outLength,
                   const XorPattern* pattern = nullptr) {
    *outLength = 0;
    if (length < 0 || length > INT_MAX - 32 || (length > 0 && !in)) return nullptr;
    static thread_local CipherContext context;
    EVP_CIPHER_CTX* ctx = context.ctx;
    if (!ctx) return nullptr;
    EVP_CIPHER_CTX_reset(ctx);
    uint8_t* out = nullptr;
    int ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt) == 1;
    // EVP asks for a block of room beyond the input in both directions; the plain text's buffer is
    // thus longer than length + 1, and zero behind the text as promised.
    size_t room = (size_t)length + 32;
    if (ok) out = static_cast<uint8_t*>(std::malloc(room));
    ok = ok && out;
    const XorPattern* xorLayer = pattern && pattern->length > 0 ? pattern : nullptr;
    static const uint8_t kNothing[1] = {0};
    // Sixteen of the longest pattern (512): within the L1 cache beside the bytes streaming through and
    // the cipher's own tables, and few enough EVP calls that their own cost does not show.
    static thread_local uint8_t piece[8192];
    const size_t pieceBytes = xorLayer ? sizeof piece / xorLayer->length * xorLayer->length : sizeof piece;
    int first = 0, last = 0;
    if (ok && length == 0) ok = EVP_CipherUpdate(ctx, out, &first, kNothing, 0) == 1;
    for (size_t at = 0; ok && at < (size_t)length; at += pieceBytes) {
        size_t n = (size_t)length - at < pieceBytes ? (size_t)length - at : pieceBytes;
        const uint8_t* source = in + at;
        if (xorLayer && !encrypt) {
            xorWithPattern(*xorLayer, source, piece, n);
            source = piece;
        }
        int produced = 0;
        ok = EVP_CipherUpdate(ctx, out + first, &produced, source, (int)n) == 1;
        if (ok && xorLayer && encrypt) xorWithPattern(*xorLayer, out + first, out + first, (size_t)produced, (size_t)first);
        first += produced;
    }
    if (xorLayer && !encrypt) OPENSSL_cleanse(piece, (size_t)length < pieceBytes ? (size_t)length : pieceBytes);
    // The final step checks the padding when deciphering; its failure means a wrong key or damage.
    ok = ok && EVP_CipherFinal_ex(ctx, out + first, &last) == 1;
    if (ok && xorLayer && encrypt) xorWithPattern(*xorLayer, out + first, out + first, (size_t)last, (size_t)first);
    EVP_CIPHER_CTX_reset(ctx);
    if (!ok) {
        if (out) {
            OPENSSL_cleanse(out, room);
            std::free(out);
        }
        return nullptr;
    }
    *outLength = first + last;
    std::memset(out + *outLength, 0, room - (size_t)*outLength);
    return out;
}

// runCipher under the first 16 characters of a key text, with the XOR layer of xorKey fused in when
// one is given; the key copies are wiped after use.
uint8_t* runTextKeyCipher(int encrypt, const char* aesKey, const char* xorKey, const uint8_t* in, int length,
                          int* outLength) {
    uint8_t bytes[16];
    *outLength = 0;
    if (!copyAesKey(aesKey, bytes)) return nullptr;
    XorPattern pattern;
    if (xorKey) makeXorPattern(xorKey, &pattern);
    uint8_t* out = runCipher(encrypt, bytes, in, length, outLength, xorKey ? &pattern : nullptr);
    OPENSSL_cleanse(bytes, sizeof bytes);
    if (xorKey) OPENSSL_cleanse(&pattern, sizeof pattern);
    return out;
}

}  // namespace

void scrambleDataWithVectors(const char* key, uint8_t* buffer, int length, int phase, int vectorBytes) {
    if (!buffer || length <= 0 || phase < 0) return;
    XorPattern pattern;
    if (makeXorPattern(key, &pattern) > 0)
        xorWithPattern(pattern, buffer, buffer, (size_t)length, (size_t)phase, vectorBytes);
    OPENSSL_cleanse(&pattern, sizeof pattern);
}

void scrambleData(const char* key, uint8_t* buffer, int length) { scrambleDataWithVectors(key, buffer, length, 0, 0); }

uint8_t* encryptDataWithKey(const uint8_t key[16], const uint8_t* plain, int length, int* outLength) {
    return runCipher(1, key, plain, length, outLength);
}

uint8_t* decryptDataWithKey(const uint8_t key[16], const uint8_t* cipher, int length, int* outLength) {
    return runCipher(0, key, cipher, length, outLength);
}

uint8_t* encryptData(const char* key, const uint8_t* plain, int length, int* outLength) {
    return runTextKeyCipher(1, key, nullptr, plain, length, outLength);
}

uint8_t* decryptData(const char* key, const uint8_t* cipher, int length, int* outLength) {
    return runTextKeyCipher(0, key, nullptr, cipher, length, outLength);
}

uint8_t* decryptScrambledData(const char* aesKey, const char* xorKey, const uint8_t* cipher, int length,
                              int* outLength) {
    return runTextKeyCipher(0, aesKey, xorKey ? xorKey : keyText(kKeyScrambleDefault), cipher, length, outLength);
}

uint8_t* encryptScrambledData(const char* aesKey, const char* xorKey, const uint8_t* plain, int length,
                              int* outLength) {
    return runTextKeyCipher(1, aesKey, xorKey ? xorKey : keyText(kKeyScrambleDefault), plain, length, outLength);
}
