// Named locks: created by name, opened by name, recursive, shared across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// Handles past the first thousands stay apart and usable, a closed handle is dead and its slot is
// taken again, and a handle that was never made is refused.
TEST(NamedLocks, HandlesStayApartAndAreReused) {
    createNamedLock("VU1980Zaisen");
    std::vector<int> open;
    for (int i = 0; i < 2500; ++i) {
        int h = openNamedLock("VU1980Zaisen");
        ASSERT_GE(h, 0) << i;
        open.push_back(h);
    }
    std::vector<int> sorted = open;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(waitNamedLock(open.back()), 0);
    EXPECT_EQ(waitNamedLock(open.front()), 0);  // the same lock, taken again by its owner
    EXPECT_EQ(releaseNamedLock(open.front()), 0);
    EXPECT_EQ(releaseNamedLock(open.back()), 0);
    const int closed = open[1200];
    EXPECT_EQ(closeNamedLock(closed), 0);
    EXPECT_EQ(closeNamedLock(closed), -1);
    EXPECT_EQ(waitNamedLock(closed), -1);
    EXPECT_EQ(openNamedLock("VU1980Zaisen"), closed);
    for (int h : open) EXPECT_EQ(closeNamedLock(h), 0);
    EXPECT_EQ(waitNamedLock(sorted.back() + 5000), -1);
    EXPECT_EQ(closeNamedLock(1 << 30), -1);
}
