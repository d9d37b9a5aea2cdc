// The data-file cipher: a cyclic XOR layer and AES-128 in ECB mode with PKCS#7 padding (OpenSSL's
// EVP interface, whole buffers at once). Which key serves which block is in keys.h and the readers.
#pragma once

#include <cstdint>

// XORs the buffer in place with the key text's first 32 characters, byte i with character i mod k;
// a null key uses the key table's scramble default. Its own inverse. An empty key changes nothing.
void scrambleData(const char* key, uint8_t* buffer, int length);

// For the tests: scrambleData with the buffer's first byte at position `phase` of the key's cycle,
// its whole patterns XORed with vectors of at most vectorBytes bytes (16, 32 or 64, the widest the
// pattern's length allows) compiled for any processor; 0 takes the processor's own choice, which may
// be a copy of those loops built for its wider instructions.
void scrambleDataWithVectors(const char* key, uint8_t* buffer, int length, int phase, int vectorBytes);

// Enciphers length bytes under the key text's first 16 characters. Result: a new zero-filled buffer of
// length + 32 bytes holding the cipher text (the length raised to the next multiple of 16, a whole
// block more when it was one), its length in *outLength; null (and 0) when the key text is shorter
// than 16 characters or the cipher fails. The caller frees it with std::free.
uint8_t* encryptData(const char* key, const uint8_t* plain, int length, int* outLength);
// Deciphers; a new zero-filled buffer of length + 1 bytes (the plain text and at least one zero byte),
// the plain length in *outLength. Null (and 0) when the key is short, the length is not a whole
// number of blocks, or the padding check fails: a wrong key or damaged data is refused here instead of
// loading as garbage.
uint8_t* decryptData(const char* key, const uint8_t* cipher, int length, int* outLength);

// encryptData followed by scrambleData of its result under xorKey, in one pass.
uint8_t* encryptScrambledData(const char* aesKey, const char* xorKey, const uint8_t* plain, int length,
                              int* outLength);
// decryptData of the cipher bytes after scrambleData under xorKey, in one pass; cipher stays as it is.
uint8_t* decryptScrambledData(const char* aesKey, const char* xorKey, const uint8_t* cipher, int length,
                              int* outLength);

// The same with the 16 key bytes given directly (the text functions copy their key text into these).
uint8_t* encryptDataWithKey(const uint8_t key[16], const uint8_t* plain, int length, int* outLength);
uint8_t* decryptDataWithKey(const uint8_t key[16], const uint8_t* cipher, int length, int* outLength);
