// Run numbers: the gate before a train appears, the reservation as it appears and the release as it
// leaves, with the external-turnaround hand-over.
#include <gtest/gtest.h>

#include "sim/run_numbers.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

class RunNumberTest : public WorldTest {
protected:
    // Counts every slot whose runNo matches, cleared slots included, so a test can tell when
    // registering twice has added a second entry instead of reusing one.
    int entriesWith(int16_t runNo) const {
        int n = 0;
        for (const RunNumberEntry& e : runNumberTable) n += e.runNo == runNo;
        return n;
    }
    // Returns the first matching slot or nullptr; the tests assert non-null before they read
    // through it wherever the entry might be missing.
    const RunNumberEntry* entryOf(int16_t runNo) const {
        for (const RunNumberEntry& e : runNumberTable) {
            if (e.runNo == runNo) return &e;
        }
        return nullptr;
    }
};

}  // namespace

// Both trains carry run number 7, so registering a gives it an entry in state 1 and gates b with
// -1. Finishing a moves the entry to state 2, which still gates b; only a cleared entry lets b
// through.
TEST_F(RunNumberTest, TrainWaitsWhileItsUnitWorksOrCountsDown) {
    int a = world::addTrain({.number = 1, .runNo0 = 7});
    int b = world::addTrain({.number = 2, .runNo0 = 7});
    EXPECT_EQ(checkRunNumbers((int16_t)a), 0);
    EXPECT_EQ(registerRunNumbers((int16_t)a), 0);
    EXPECT_EQ(trainTable[a].heldRunNo[0], 7);
    ASSERT_NE(entryOf(7), nullptr);
    EXPECT_EQ(entryOf(7)->train, a);
    EXPECT_EQ(entryOf(7)->state, 1);
    EXPECT_EQ(checkRunNumbers((int16_t)b), -1);
    // Leaving: the entry counts down (state 2) and still holds the next train back.
    EXPECT_EQ(finishRunNumbers((int16_t)a), 0);
    EXPECT_EQ(entryOf(7)->state, 2);
    EXPECT_EQ(checkRunNumbers((int16_t)b), -1);
    // Once the game loop frees the entry the next train may appear.
    *const_cast<RunNumberEntry*>(entryOf(7)) = {0, 0, 0};
    EXPECT_EQ(checkRunNumbers((int16_t)b), 0);
}

// b carries 7 in its second unit, and the gate checks that unit as well. Setting state 11 shows
// that a train already in that state passes whatever the table holds.
TEST_F(RunNumberTest, OnlyTrainsNotYetAppearedAreGated) {
    int a = world::addTrain({.number = 1, .runNo0 = 7});
    int b = world::addTrain({.number = 2, .runNo1 = 7});
    registerRunNumbers((int16_t)a);
    EXPECT_EQ(checkRunNumbers((int16_t)b), -1);  // the second unit is busy too
    trainTable[b].state = 11;
    EXPECT_EQ(checkRunNumbers((int16_t)b), 0);
}

TEST_F(RunNumberTest, TrainWithoutRunNumbersNeedsNoEntry) {
    int a = world::addTrain({.number = 1});
    EXPECT_EQ(checkRunNumbers((int16_t)a), 0);
    // With no run number on either unit, registration reports -1, and the loop below confirms that
    // no slot was written.
    EXPECT_EQ(registerRunNumbers((int16_t)a), -1);
    for (const RunNumberEntry& e : runNumberTable) EXPECT_EQ(e.runNo, 0);
}

// A unit whose heldRunNo is already set keeps it (9, not 4), yet an entry for 4 is still written.
// The second call adds a second entry for each number, since registration does not search for
// existing ones.
TEST_F(RunNumberTest, BothUnitsAreEnteredAndDuplicatesAreNotLookedFor) {
    int a = world::addTrain({.number = 1, .runNo0 = 3, .runNo1 = 4});
    trainTable[a].heldRunNo[1] = 9;  // held already: kept
    EXPECT_EQ(registerRunNumbers((int16_t)a), 0);
    EXPECT_EQ(trainTable[a].heldRunNo[0], 3);
    EXPECT_EQ(trainTable[a].heldRunNo[1], 9);
    EXPECT_EQ(registerRunNumbers((int16_t)a), 0);
    EXPECT_EQ(entriesWith(3), 2);
    EXPECT_EQ(entriesWith(4), 2);
}

TEST_F(RunNumberTest, FullTableWritesTheOverflowTraceAndTheTrainStillRuns) {
    gC.logLevel = 2;
    // Every slot is taken in state 1, so neither unit finds room. Each one writes its own overflow
    // trace at log level 2, and the train keeps heldRunNo[0] = 3 although registration returns -1.
    for (int i = 0; i < kRunNumberEntries; ++i) runNumberTable[i] = {(int16_t)(100 + i), 0, 1};
    int a = world::addTrain({.number = 1, .runNo0 = 3, .runNo1 = 4});
    EXPECT_EQ(registerRunNumbers((int16_t)a), -1);
    EXPECT_TRUE(logHas("【エラー】運番テーブル オーバーフロー（１）"));
    EXPECT_TRUE(logHas("【エラー】運番テーブル オーバーフロー（２）"));
    EXPECT_EQ(trainTable[a].heldRunNo[0], 3);
}

// The countdown is chosen by train type: types 4 and 5 get 14, while types 0, 3 and 9 get 30. The
// station is rebuilt on each pass so that one case's entry never gates the next.
TEST_F(RunNumberTest, CountdownByOutboundType) {
    struct Case {
        int16_t type;
        int16_t countdown;
    } cases[] = {{0, 30}, {4, 14}, {5, 14}, {3, 30}, {9, 30}};
    for (const Case& c : cases) {
        world::buildStation();
        int a = world::addTrain({.number = 1, .type = c.type, .runNo0 = 7});
        registerRunNumbers((int16_t)a);
        EXPECT_EQ(finishRunNumbers((int16_t)a), 0);
        EXPECT_EQ(trainTable[a].runNoCountdown, c.countdown) << c.type;
    }
}

TEST_F(RunNumberTest, FinishWithoutAnEntryIsRefused) {
    int a = world::addTrain({.number = 1});
    trainTable[a].heldRunNo[0] = 5;
    // Fails because no table entry carries run number 5; the two calls below are refused because
    // -1 and 4000 are outside the train table.
    EXPECT_EQ(finishRunNumbers((int16_t)a), -1);
    EXPECT_EQ(finishRunNumbers(-1), -1);
    EXPECT_EQ(finishRunNumbers(4000), -1);
}

// out and back both name the turnaround location. Once out finishes, the entry takes state 3 and
// out's countdown becomes out + 2000. That lets back through but not other, and back then takes
// over the same entry, which zeroes out's countdown.
TEST_F(RunNumberTest, ExternalTurnaroundKeepsTheUnitForTheReturningTrain) {
    int out = world::addTrain({.number = 1, .runNo0 = 7});
    int back = world::addTrain({.number = 2, .runNo0 = 7});
    int other = world::addTrain({.number = 3, .runNo0 = 7});
    trainTable[out].viaExtra[23] = world::kTurnaround;
    trainTable[back].viaExtra[23] = world::kTurnaround;
    registerRunNumbers((int16_t)out);
    trainTable[out].state = 9;
    EXPECT_EQ(checkRunNumbers((int16_t)back), -1);  // the unit is still working
    EXPECT_EQ(finishRunNumbers((int16_t)out), 0);
    EXPECT_EQ(entryOf(7)->state, 3);
    EXPECT_EQ(trainTable[out].runNoCountdown, out + 2000);
    EXPECT_EQ(checkRunNumbers((int16_t)back), 0);
    EXPECT_EQ(checkRunNumbers((int16_t)other), -1);
    EXPECT_EQ(registerRunNumbers((int16_t)back), 0);
    EXPECT_EQ(entriesWith(7), 1);
    EXPECT_EQ(entryOf(7)->train, back);
    EXPECT_EQ(entryOf(7)->state, 1);
    EXPECT_EQ(trainTable[out].runNoCountdown, 0);
}

TEST_F(RunNumberTest, ReturningTrainWithoutItsUnitOutRegistersNormally) {
    gC.logLevel = 2;
    int back = world::addTrain({.number = 2, .runNo0 = 7});
    trainTable[back].viaExtra[23] = world::kTurnaround;
    EXPECT_EQ(registerRunNumbers((int16_t)back), 0);
    // No outgoing train holds run number 7, so the hand-over fails with a warning and back gets an
    // entry of its own.
    EXPECT_TRUE(logHas("【W】運番テーブル 外部折返指定レコード処理失敗"));
    EXPECT_EQ(entryOf(7)->train, back);
}

TEST_F(RunNumberTest, TurnaroundLocationOutsideTheTableIsNoTurnaround) {
    int a = world::addTrain({.number = 1, .runNo0 = 7});
    // 300 lies outside the location table, so the train is not treated as a turnaround and
    // finishing gives the ordinary state 2.
    trainTable[a].viaExtra[23] = 300;
    EXPECT_EQ(isExternalTurnaroundTrain((int16_t)a), 0);
    registerRunNumbers((int16_t)a);
    finishRunNumbers((int16_t)a);
    EXPECT_EQ(entryOf(7)->state, 2);
}
