// SDL backend memory: SDL's allocation functions, so that the large blocks of pixels (surfaces,
// textures, the screen) lie on the system's large pages.
//
// Pictures, textures and the screen's surfaces are large blocks whose every page is written right after
// the block is reserved; on small pages each first write of a page is a fault, and those faults were
// much of the start-up's time. A block of a megabyte or more is reserved aligned to a large page and
// rounded up to whole large pages, and marked for large pages (where the system hands them out on
// request), so one fault maps two megabytes and no part of the block is left on small pages. The
// rounding costs address space only: pages never written are never mapped.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/sdl/sdl_internal.h"

namespace sdlkit {

namespace {

constexpr size_t kLargePage = (size_t)2 << 20;
constexpr size_t kLargeBlock = (size_t)1 << 20;

// While SDL holds no block yet, its functions become the C library's, whose free releases an aligned
// block as well as any other, so SDL's one free function serves every block; large blocks then go onto
// large pages whole. Otherwise SDL's own functions stay (a block made by them must be freed by them).
int ownBlocks = 0;
SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;

// A block of at least `size` bytes (size >= kLargeBlock) on whole large pages, or null.
void* largeBlock(size_t size) {
    if (size > SIZE_MAX - kLargePage) return nullptr;
    size_t rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
    void* block = aligned_alloc(kLargePage, rounded);
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

// Blocks of several megabytes from SDL's own functions (when they are not the C library's) are still
// advised where whole large pages fall inside them.
void adviseInside(void* block, size_t size) {
    if (!block || size < 2 * kLargePage) return;
    uintptr_t from = ((uintptr_t)block + kLargePage - 1) & ~(uintptr_t)(kLargePage - 1);
    uintptr_t to = ((uintptr_t)block + size) & ~(uintptr_t)(kLargePage - 1);
    if (to > from) madvise((void*)from, to - from, MADV_HUGEPAGE);
}

void* blockMalloc(size_t size) {
    if (ownBlocks && size >= kLargeBlock) {
        if (void* offered = takeOfferedBlock(size)) return offered;
        return largeBlock(size);
    }
    void* block = sdlMalloc(size);
    adviseInside(block, size);
    return block;
}

void* blockCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    size_t bytes = count * size;
    if (ownBlocks && bytes >= kLargeBlock) {
        void* block = largeBlock(bytes);
        if (block) std::memset(block, 0, bytes);
        return block;
    }
    void* block = sdlCalloc(count, size);
    adviseInside(block, bytes);
    return block;
}

void* blockRealloc(void* old, size_t size) {
    if (!ownBlocks || size < kLargeBlock) {
        void* block = sdlRealloc(old, size);
        if (!ownBlocks) adviseInside(block, size);
        return block;
    }
    if (!old) return largeBlock(size);
    size_t had = malloc_usable_size(old);
    // A block already on large pages that stays within its last large page is kept.
    if (had >= size && had - size < kLargePage && (uintptr_t)old % kLargePage == 0) return old;
    void* block = largeBlock(size);
    if (!block) return nullptr;  // the old block stays as it was
    std::memcpy(block, old, had < size ? had : size);
    sdlFree(old);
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
