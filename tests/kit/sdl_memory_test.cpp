// SDL's allocation functions as the SDL backend sets them: blocks of every size around the large-page
// sizes are usable whole, calloc gives zeros also in reused memory, realloc keeps the contents
// across the thresholds both ways, a failed realloc leaves the old block, and SDL's free takes every
// block back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "kit/sdl.h"

namespace {

constexpr size_t kMB = (size_t)1 << 20;

struct SdlMemory : ::testing::Test {
    int allocationsBefore = 0;
    void SetUp() override {
        useSdlBackendIfPossible();  // sets SDL's allocation functions once, before SDL makes a block
        allocationsBefore = SDL_GetNumAllocations();
    }
    void TearDown() override { EXPECT_EQ(SDL_GetNumAllocations(), allocationsBefore) << "a block was not freed"; }
};

void fill(void* block, size_t size, unsigned seed) {
    auto* b = (unsigned char*)block;
    for (size_t i = 0; i < size; ++i) b[i] = (unsigned char)(i * 131 + seed + (i >> 12));
}

// The first byte that differs from fill's pattern, or size.
size_t firstWrong(const void* block, size_t size, unsigned seed) {
    auto* b = (const unsigned char*)block;
    for (size_t i = 0; i < size; ++i)
        if (b[i] != (unsigned char)(i * 131 + seed + (i >> 12))) return i;
    return size;
}

const size_t kSizes[] = {1,           4096,        kMB - 1,     kMB,         kMB + 1,          2 * kMB - 1,
                         2 * kMB,     2 * kMB + 1, 4 * kMB + 72, 8 * kMB - 8, 1920 * 1024 * 4 + 72, 24 * kMB + 72};

TEST_F(SdlMemory, BlocksOfEverySizeAreUsableWhole) {
    for (size_t size : kSizes) {
        void* block = SDL_malloc(size);
        ASSERT_NE(block, nullptr) << size;
        fill(block, size, 7);
        EXPECT_EQ(firstWrong(block, size, 7), size) << size;
        SDL_free(block);
    }
}

TEST_F(SdlMemory, CallocGivesZerosAlsoInReusedMemory) {
    for (size_t size : kSizes) {
        // Dirty memory of that size first, so that the calloc is likely to get it back.
        void* dirty = SDL_malloc(size);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, size);
        SDL_free(dirty);
        for (size_t count : {(size_t)1, size}) {
            size_t each = size / count;
            void* block = SDL_calloc(count, each);
            ASSERT_NE(block, nullptr) << size;
            auto* b = (const unsigned char*)block;
            size_t nonzero = 0;
            for (size_t i = 0; i < count * each; ++i) nonzero += b[i] != 0;
            EXPECT_EQ(nonzero, 0u) << size;
            SDL_free(block);
        }
    }
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 3), nullptr) << "count times size overflows";
}

TEST_F(SdlMemory, ReallocKeepsTheContentsAcrossTheThresholds) {
    struct Case {
        size_t from, to;
    };
    const Case cases[] = {
        {100, 3 * kMB},          {kMB - 1, kMB},          {3 * kMB, 5 * kMB},   {5 * kMB, 5 * kMB - 4096},
        {5 * kMB, 4 * kMB + 1},  {5 * kMB, 2 * kMB},      {2 * kMB + 1, kMB},   {6 * kMB, 1000},
        {kMB, kMB - 1},          {24 * kMB + 72, 30 * kMB}, {4096, 8192},
    };
    for (const Case& c : cases) {
        void* block = SDL_malloc(c.from);
        ASSERT_NE(block, nullptr);
        fill(block, c.from, 3);
        void* moved = SDL_realloc(block, c.to);
        ASSERT_NE(moved, nullptr) << c.from << " -> " << c.to;
        size_t kept = c.from < c.to ? c.from : c.to;
        EXPECT_EQ(firstWrong(moved, kept, 3), kept) << c.from << " -> " << c.to;
        fill(moved, c.to, 9);  // the new size is usable whole
        EXPECT_EQ(firstWrong(moved, c.to, 9), c.to);
        SDL_free(moved);
    }
    // A block made by realloc from nothing, and one too large to make: the old block stays as it was.
    void* block = SDL_realloc(nullptr, 3 * kMB);
    ASSERT_NE(block, nullptr);
    fill(block, 3 * kMB, 5);
    EXPECT_EQ(SDL_realloc(block, SIZE_MAX - 100), nullptr);
    EXPECT_EQ(firstWrong(block, 3 * kMB, 5), 3 * kMB);
    SDL_free(block);
}

}  // namespace
