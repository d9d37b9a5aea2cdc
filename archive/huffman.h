// The Huffman stream of the asset archives: a bit header (decoded size, coded size, 256 symbol
// weights, most significant bit first) and the coded data (least significant bit first), decoded
// through a code tree of 511 nodes with every read and write bounded.
#pragma once

#include <cstdint>

// The header's bit reader: bit 0 is the most significant bit of a byte.
struct ArchiveBitCursor {
    const uint8_t* bytes;
    uint64_t size;
    uint64_t byteIndex;
    uint8_t bitIndex;
    int overrun;  // set when a read went past size (the missing bits read as 0)
};

// Reads n bits (at most 64 are used; 0 reads nothing and gives 0); the first bit read is the most
// significant of the result.
uint64_t readArchiveBits(ArchiveBitCursor* cursor, uint8_t n);

// Decodes a Huffman stream of streamBytes bytes into dst (room for dstBytes). With dst nullptr only
// the header is read. The decoded size, or kArchiveRefused (-2) when the header runs past the bytes
// given, the decoded size exceeds the room or what the coded bits can hold, or the coded data ends
// before the decoded size is reached.
int64_t decodeArchiveHuffman(const uint8_t* stream, uint64_t streamBytes, uint8_t* dst, uint64_t dstBytes);
