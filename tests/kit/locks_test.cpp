// Named locks: created by name, opened by name, recursive, shared across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/win32.h"

TEST(NamedLocks, OpenFindsOnlyCreatedNames) {
    EXPECT_EQ(openNamedLock("never-made"), -1);
    int made = createNamedLock("VU1980TrainDB");
    ASSERT_GE(made, 0);
    EXPECT_GE(createNamedLock("VU1980TrainDB"), 0);  // creating again is no error
    int opened = openNamedLock("VU1980TrainDB");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(waitNamedLock(opened), 0);
    EXPECT_EQ(waitNamedLock(opened), 0);  // recursive on one thread
    EXPECT_EQ(releaseNamedLock(opened), 0);
    EXPECT_EQ(releaseNamedLock(opened), 0);
    EXPECT_EQ(closeNamedLock(opened), 0);
    EXPECT_EQ(waitNamedLock(opened), -1);
    EXPECT_EQ(waitNamedLock(-1), -1);
}

TEST(NamedLocks, ExcludeOtherThreads) {
    createNamedLock("DA1980Veduz");
    int h = openNamedLock("DA1980Veduz");
    ASSERT_GE(h, 0);
    int counter = 0;
    std::atomic<int> started{0};
    auto work = [&] {
        int mine = openNamedLock("DA1980Veduz");
        started++;
        for (int i = 0; i < 20000; ++i) {
            waitNamedLock(mine);
            counter++;
            releaseNamedLock(mine);
        }
        closeNamedLock(mine);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
    closeNamedLock(h);
}
