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

uint8_t* runCipher(int encrypt, const uint8_t key[16], const uint8_t* in, int length, int* outLength) {
    *outLength = 0;
    if (length < 0 || length > INT_MAX - 32 || (length > 0 && !in)) return nullptr;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    uint8_t* out = nullptr;
    int ok = EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt) == 1;
    // EVP asks for a block of room beyond the input in both directions; the plain text's buffer is
    // thus longer than length + 1, and zero behind the text as promised.
    size_t room = (size_t)length + 32;
    if (ok) out = static_cast<uint8_t*>(std::calloc(room, 1));
    int first = 0, last = 0;
    static const uint8_t kNothing[1] = {0};
    ok = ok && out && EVP_CipherUpdate(ctx, out, &first, length ? in : kNothing, length) == 1;
    // The final step checks the padding when deciphering; its failure means a wrong key or damage.
    ok = ok && EVP_CipherFinal_ex(ctx, out + first, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        if (out) {
            OPENSSL_cleanse(out, room);
            std::free(out);
        }
        return nullptr;
    }
    *outLength = first + last;
    return out;
}

}  // namespace

void scrambleData(const char* key, uint8_t* buffer, int length) {
    char copy[33] = {0};
    const char* text = key ? key : keyText(kKeyScrambleDefault);
    size_t k = strnlen(text, 32);
    std::memcpy(copy, text, k);
    // k = 0 combines every byte with the terminating zero: the data stays as it is.
    size_t p = 0;
    for (int i = 0; buffer && i < length; ++i) {
        buffer[i] ^= (uint8_t)copy[p];
        p = p + 1 < k ? p + 1 : 0;
    }
    OPENSSL_cleanse(copy, sizeof copy);
}

uint8_t* encryptDataWithKey(const uint8_t key[16], const uint8_t* plain, int length, int* outLength) {
    return runCipher(1, key, plain, length, outLength);
}

uint8_t* decryptDataWithKey(const uint8_t key[16], const uint8_t* cipher, int length, int* outLength) {
    return runCipher(0, key, cipher, length, outLength);
}

uint8_t* encryptData(const char* key, const uint8_t* plain, int length, int* outLength) {
    uint8_t bytes[16];
    *outLength = 0;
    if (!copyAesKey(key, bytes)) return nullptr;
    uint8_t* out = runCipher(1, bytes, plain, length, outLength);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return out;
}

uint8_t* decryptData(const char* key, const uint8_t* cipher, int length, int* outLength) {
    uint8_t bytes[16];
    *outLength = 0;
    if (!copyAesKey(key, bytes)) return nullptr;
    uint8_t* out = runCipher(0, bytes, cipher, length, outLength);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return out;
}
