// A busy day headless allocates nothing once it is warm, at every log level: the step and the log
// lines it writes work in fixed storage, so a long game never touches the heap from one tick to the
// next. Every allocation of the process is counted here through the C library's own allocator.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "sim/step.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "tests/support/game_loop.h"
#include "tests/support/world_builder.h"
#include "tests/support/world_test.h"

#if defined(__SANITIZE_ADDRESS__)
#define VD_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VD_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef VD_COUNTS_ALLOCATIONS
#define VD_COUNTS_ALLOCATIONS 1
#endif

static volatile long allocations = 0;

#if VD_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    allocations = allocations + 1;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    allocations = allocations + 1;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    allocations = allocations + 1;
    return __libc_realloc(p, n);
}
}
#endif

namespace {

class AllocationTest : public WorldTest {};

}  // namespace

TEST_F(AllocationTest, AWarmBusyDayAllocatesNothingAtAnyLogLevel) {
    if (!VD_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizers bring their own allocator";
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        world::buildScenarioStation();
        world::addBusyDay(40);
        gC.logLevel = (int16_t)level;
        clearLogFile();
        loop::runTo(380, 0);  // warm: the first trains have come and gone, the log is open once
        long before = allocations;
        loop::runTo(600, 0);
        EXPECT_EQ(allocations - before, 0);
        if (level == 2) {
            EXPECT_TRUE(logHas("出口点到達"));  // the trace was written all along
        }
    }
}
