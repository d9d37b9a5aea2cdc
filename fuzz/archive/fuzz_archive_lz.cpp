// Fuzz target: the LZ decoder on any bytes (room capped at 16 MB).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/lz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t decoded = decodeArchiveLz(data, size, nullptr, 0);
    if (decoded < 0) return 0;
    uint64_t room = (uint64_t)decoded < (1u << 24) ? (uint64_t)decoded : (1u << 24);
    std::vector<uint8_t> out(room);
    decodeArchiveLz(data, size, out.data(), out.size());
    return 0;
}
