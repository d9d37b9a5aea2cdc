// Fuzz target: the picture decoders (PNG through libpng, BMP through SDL). A picture decodes to
// exactly its width x height pixels within the size limit, or is refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/sdl/sdl_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0, alpha = 0;
    if (sdlkit::decodePicture(data, size, pixels, &w, &h, &alpha) == 0) {
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || pixels.size() != (size_t)w * (size_t)h) __builtin_trap();
    }
    return 0;
}
