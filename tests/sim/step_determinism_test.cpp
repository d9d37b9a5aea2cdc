// The step is deterministic: the same world run twice, and run again with the trace written, gives
// the same gD and train-table bytes at every game minute.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sim/game_clock.h"
#include "sim/step.h"
#include "tests/sim/step_test.h"

namespace {

// FNV-1a over the bytes of the game data and the train table.
uint64_t stateHash() {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    };
    add(&gD, sizeof gD);
    add(trainTable, sizeof trainTable);
    return h;
}

class DeterminismTest : public StepTest {
protected:
    // The hash of the state at tick 0 of every minute of the run.
    std::vector<uint64_t> runBusyDay(int logLevel, int minutes) {
        world::buildScenarioStation();
        world::addBusyDay(40);
        gC.logLevel = (int16_t)logLevel;
        std::vector<uint64_t> hashes;
        for (int m = 0; m < minutes; ++m) {
            hashes.push_back(stateHash());
            loop::runTicks(ticksPerMinute());
        }
        return hashes;
    }

    // A crowded stretch: more trains than the station takes, one a minute, so that most of them wait
    // to appear while others stand, move, split and turn; a few of the waiting ones turn round
    // outside the station (looked at in the odd ticks too). With `everyRecord` the step is told
    // before every tick that the records may have changed, so its first pass looks at every record
    // each time instead of at the minute's roster. A hash of the state after every tick.
    std::vector<uint64_t> runCrowdedStretch(int everyRecord, int minutes) {
        world::buildScenarioStation();
        int first = world::addBusyDay(120, 1);
        for (int k = 5; k < 120; k += 17) trainTable[first + k].viaExtra[23] = world::kTurnaround;
        std::vector<uint64_t> hashes;
        for (int n = 0; n < minutes * ticksPerMinute(); ++n) {
            if (everyRecord) forgetTriggerRoster();
            loop::runTick();
            hashes.push_back(wordHash());
        }
        return hashes;
    }

    // A quicker hash of the game data and the records in use, eight bytes at a time.
    static uint64_t wordHash() {
        uint64_t h = 0;
        auto add = [&](const void* p, size_t n) {
            const unsigned char* b = static_cast<const unsigned char*>(p);
            for (size_t k = 0; k + 8 <= n; k += 8) {
                uint64_t w;
                std::memcpy(&w, b + k, 8);
                h = (h ^ w) * 0x9e3779b97f4a7c15ull;
                h ^= h >> 29;
            }
        };
        add(&gD, sizeof gD);
        add(trainTable, sizeof(TrainRecord) * (size_t)gD.trainCount);
        return h;
    }
};

}  // namespace

TEST_F(DeterminismTest, SameWorldGivesTheSameBytesAtEveryMinute) {
    std::vector<uint64_t> first = runBusyDay(0, 180);
    std::vector<uint64_t> second = runBusyDay(0, 180);
    ASSERT_EQ(first.size(), second.size());
    for (size_t m = 0; m < first.size(); ++m) ASSERT_EQ(first[m], second[m]) << "minute " << 360 + m;
    // The state did change along the way.
    EXPECT_NE(first.front(), first.back());
}

TEST_F(DeterminismTest, WritingTheTraceChangesNothingButTheLog) {
    std::vector<uint64_t> quiet = runBusyDay(0, 90);
    std::vector<uint64_t> traced = runBusyDay(2, 90);
    for (size_t m = 0; m < quiet.size(); ++m) ASSERT_EQ(quiet[m], traced[m]) << "minute " << 360 + m;
    EXPECT_TRUE(logHas("出口点到達"));
}

TEST_F(DeterminismTest, TheMinuteRosterGivesWhatLookingAtEveryRecordGives) {
    std::vector<uint64_t> roster = runCrowdedStretch(0, 60);
    int appeared = 0, waiting = 0;
    for (int i = 0; i < gD.trainCount; ++i) {
        appeared += trainTable[i].state != 0;
        waiting += trainTable[i].state == 0 && trainTable[i].activateMinute < gD.clockMinute;
    }
    EXPECT_GT(appeared, 12);
    EXPECT_GT(waiting, 20);  // the stretch was crowded to its end

    std::vector<uint64_t> whole = runCrowdedStretch(1, 60);
    ASSERT_EQ(roster.size(), whole.size());
    for (size_t n = 0; n < roster.size(); ++n) {
        ASSERT_EQ(roster[n], whole[n]) << "minute " << 360 + n / ticksPerMinute() << " tick " << n % ticksPerMinute();
    }
}

// The busy day itself runs through: every train of it appears, works and leaves.
TEST_F(DeterminismTest, BusyDayRunsThrough) {
    world::buildScenarioStation();
    world::addBusyDay(40);
    int planned = gD.trainCount;
    loop::runTo(600, 0);
    int gone = 0;
    for (int i = 0; i < gD.trainCount; ++i) {
        EXPECT_EQ(trainTable[i].state, -1) << "train " << i << " number " << trainTable[i].trainNo << " state "
                                           << trainTable[i].state << " at " << trainTable[i].location;
        gone += trainTable[i].state == -1;
    }
    EXPECT_GT(gD.trainCount, planned);  // the splits made trains of their own
    EXPECT_EQ(gone, gD.trainCount);
}
