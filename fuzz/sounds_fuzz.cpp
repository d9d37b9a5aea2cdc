// Fuzz target: the Ogg Vorbis and Opus decoders over memory, as a voice reads its sound.
#include <cstddef>
#include <cstdint>

#include "kit/sdl/sdl_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A minute of sound is more than any fuzz input holds; the bound keeps a looping stream finite.
    long frames = sdlkit::decodeWholeSound(data, size, 48000L * 60);
    if (frames < -1) __builtin_trap();
    return 0;
}
