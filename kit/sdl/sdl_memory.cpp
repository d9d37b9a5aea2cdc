// SDL backend memory: SDL's allocation functions, so that the large blocks of pixels (surfaces,
// textures, the screen) lie on the system's large pages and a texture can take the block its picture's
// decoding worker has already written.
//
// Pictures, textures and the screen's surfaces are large blocks whose every page is written right after
// the block is reserved; on small pages each first write of a page is a fault, and those faults were
// much of the start-up's time. The kit's start marks the heap for large pages (kit.cpp), and SDL's
// blocks come from that heap packed beside the others; a block of several megabytes that lies outside
// it (a mapping of its own, or past the part marked) is marked where whole large pages fall inside it.
// Placing every large block on whole large pages of its own was tried: it wasted the rest of each
// block's last large page (20 MB more memory written at the start) for no gain in time.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "kit/sdl/sdl_internal.h"

namespace sdlkit {

namespace {

constexpr uintptr_t kLargePage = (uintptr_t)2 << 20;
constexpr size_t kLargeBlock = (size_t)1 << 20;

// While SDL holds no block yet, its functions become the C library's, whose free releases any block the
// library made (a decoding worker's aligned block too), so SDL's one free function serves every block.
// Otherwise SDL's own functions stay (a block made by them must be freed by them).
int ownBlocks = 0;
SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;

void adviseInside(void* block, size_t size) {
    if (!block || size < 2 * kLargePage) return;
    uintptr_t from = ((uintptr_t)block + kLargePage - 1) & ~(kLargePage - 1);
    uintptr_t to = ((uintptr_t)block + size) & ~(kLargePage - 1);
    if (to > from) madvise((void*)from, to - from, MADV_HUGEPAGE);
}

// A size no block can have (count times size overflowing, or more than half the address space) gets
// null here, as the library's functions give it: under AddressSanitizer they stop the program instead.
constexpr size_t kLargestBlock = PTRDIFF_MAX;

void* blockMalloc(size_t size) {
    if (size > kLargestBlock) return nullptr;
    if (ownBlocks && size >= kLargeBlock) {
        if (void* offered = takeOfferedBlock(size)) return offered;
    }
    void* block = sdlMalloc(size);
    adviseInside(block, size);
    return block;
}

void* blockCalloc(size_t count, size_t size) {
    if (size != 0 && count > kLargestBlock / size) return nullptr;
    void* block = sdlCalloc(count, size);
    adviseInside(block, count * size);
    return block;
}

void* blockRealloc(void* old, size_t size) {
    if (size > kLargestBlock) return nullptr;  // the old block stays as it was
    void* block = sdlRealloc(old, size);
    adviseInside(block, size);
    return block;
}

}  // namespace

void adviseSdlAllocations() {
    if (sdlMalloc) return;
    SDL_GetOriginalMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
    if (SDL_GetNumAllocations() == 0) {
        ownBlocks = 1;
        sdlMalloc = std::malloc;
        sdlCalloc = std::calloc;
        sdlRealloc = std::realloc;
        sdlFree = std::free;
    }
    SDL_SetMemoryFunctions(blockMalloc, blockCalloc, blockRealloc, sdlFree);
}

}  // namespace sdlkit
