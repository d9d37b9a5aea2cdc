// Fuzz target: the cipher layers. The first 16 bytes are the key text (it may be refused), the rest
// the data; whatever deciphers must encipher back to the same bytes, and every round trip holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16 || size > 1 << 20) return 0;
    char key[17] = {0};
    std::memcpy(key, data, 16);
    const uint8_t* body = data + 16;
    int length = (int)(size - 16);

    int plainLength = 0;
    if (uint8_t* plain = decryptData(key, body, length, &plainLength)) {
        int again = 0;
        uint8_t* cipher = encryptData(key, plain, plainLength, &again);
        if (!cipher || again != length || std::memcmp(cipher, body, (size_t)length) != 0) __builtin_trap();
        std::free(cipher);
        std::free(plain);
    }

    int cipherLength = 0;
    if (uint8_t* cipher = encryptData(key, body, length, &cipherLength)) {
        if (cipherLength != (length / 16 + 1) * 16) __builtin_trap();
        int back = 0;
        uint8_t* plain = decryptData(key, cipher, cipherLength, &back);
        if (!plain || back != length || std::memcmp(plain, body, (size_t)length) != 0 || plain[length] != 0)
            __builtin_trap();
        std::free(plain);
        std::free(cipher);
    }

    uint8_t* copy = static_cast<uint8_t*>(std::malloc((size_t)length + 1));
    std::memcpy(copy, body, (size_t)length);
    scrambleData(key, copy, length);
    scrambleData(key, copy, length);
    if (std::memcmp(copy, body, (size_t)length) != 0) __builtin_trap();
    std::free(copy);
    return 0;
}
