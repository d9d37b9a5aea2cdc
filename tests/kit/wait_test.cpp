// The kit's waits on a clock that runs by itself: a wait sleeps towards its end in the backend's short
// steps, handles the window's messages between the steps, ends once the clock has reached the end
// and gives up when the window closes; on the SDL backend it sleeps through its last milliseconds
// instead of spinning on the processor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sdl.h"

namespace {

// A clock that moves only when the kit sleeps, as a real one would: a sleep asked towards a moment
// ends there or a millisecond on, whichever comes first.
int fakeNow = 0;
int messagesHandled = 0;
int closeAfterMessages = -1;
std::vector<int> sleepTargets;

const KitBackend* clockBackend() {
    static KitBackend backend = [] {
        KitBackend b = *nullBackend();
        b.name = "clock";
        b.advanceClockTo = nullptr;  // a clock of its own, not the headless one the waits move
        b.nowMs = [] { return fakeNow; };
        b.sleepTowards = [](int target) {
            sleepTargets.push_back(target);
            fakeNow = target - fakeNow > 1 ? fakeNow + 1 : (target > fakeNow ? target : fakeNow + 1);
        };
        b.processMessage = [] {
            ++messagesHandled;
            return closeAfterMessages >= 0 && messagesHandled > closeAfterMessages ? -1 : 0;
        };
        return b;
    }();
    return &backend;
}

struct KitWait : ::testing::Test {
    void SetUp() override {
        fakeNow = 100;
        messagesHandled = 0;
        closeAfterMessages = -1;
        sleepTargets.clear();
        selectBackend(clockBackend());
        nullResetBackend();
        ASSERT_EQ(DxLib_Init(), 0);
        messagesHandled = 0;
    }
    void TearDown() override {
        DxLib_End();
        selectBackend(nullBackend());
        nullResetBackend();
    }
};

}  // namespace

TEST_F(KitWait, SleepsTowardsItsEndAMillisecondAtATime) {
    struct Case {
        int ms, sleeps;
    } cases[] = {{33, 33}, {5, 5}, {1, 1}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        fakeNow = 100;
        messagesHandled = 0;
        sleepTargets.clear();
        EXPECT_EQ(WaitTimer(c.ms), 0);
        EXPECT_EQ(fakeNow, 100 + (c.ms > 0 ? c.ms : 0));
        ASSERT_EQ((int)sleepTargets.size(), c.sleeps);
        for (int target : sleepTargets) EXPECT_EQ(target, 100 + c.ms);
        // The messages before every sleep, and none after the end was reached.
        EXPECT_EQ(messagesHandled, c.sleeps);
    }
}

TEST_F(KitWait, AClosedWindowEndsTheWait) {
    closeAfterMessages = 3;
    EXPECT_EQ(WaitTimer(33), -1);
    EXPECT_EQ(fakeNow, 103);
    EXPECT_EQ(sleepTargets.size(), 3u);
}

TEST(SdlWait, EndsOnTimeWithoutSpinning) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    useSdlBackendIfPossible();
    const KitBackend* sdl = sdlBackendIfLinked();
    ASSERT_NE(sdl, nullptr);
    selectBackend(sdl);
    SetGraphMode(320, 240, 32, 60);
    ASSERT_EQ(DxLib_Init(), 0);
    // A sleep never ends before the moment it was asked for.
    for (int i = 0; i < 20; ++i) {
        int target = GetNowCount() + 1;
        sdl->sleepTowards(target);
        EXPECT_GE(GetNowCount(), target);
    }
    // Frame-sized waits reach their end and cost the processor next to nothing: the old wait spun
    // through its last 4 ms, 20 ms of processor time over these five.
    double before = kitCpuSecondsInWaits();
    for (int i = 0; i < 5; ++i) {
        int start = GetNowCount();
        EXPECT_EQ(WaitTimer(20), 0);
        EXPECT_GE(GetNowCount() - start, 20);
    }
    EXPECT_LT(kitCpuSecondsInWaits() - before, 0.008);
    DxLib_End();
    selectBackend(nullBackend());
}
