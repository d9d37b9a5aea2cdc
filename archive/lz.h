// The LZ stream of the asset archives: a 9-byte header {decoded size, stream size, escape byte} and
// tokens (literals, the escape doubled, back-references); decoded with every read and write bounded.
#pragma once

#include <cstdint>

// Decodes an LZ stream of streamBytes bytes into dst (room for dstBytes). With dst nullptr only the
// header is read. The decoded size, or kArchiveRefused (-2) when the stream breaks its limits: a header
// beyond the bytes given, a token past the stream's end, a back-reference before the start of the
// output, more output than the decoded size or the room, or less output than the decoded size.
int64_t decodeArchiveLz(const uint8_t* stream, uint64_t streamBytes, uint8_t* dst, uint64_t dstBytes);

// The most any LZ stream of streamBytes bytes can decode to (a 3-byte token yields at most 8195
// bytes); callers use it to refuse a size before they take memory for it.
uint64_t maxArchiveLzOutput(uint64_t streamBytes);
