// The train census: active trains, trains with work left, and the next appearance.
#include <gtest/gtest.h>

#include <vector>

#include "sim/census.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

// Each test rebuilds the station with a given list of trains. Only the state and category of each
// train are set.
class CensusTest : public WorldTest {
protected:
    struct T {
        int16_t state;
        int32_t category;
    };
    // Trains are added in list order. The tests below rely on the first listed train being
    // trainTable[0].
    void trains(std::vector<T> list) {
        world::buildStation();
        for (const T& t : list) {
            int i = world::addTrain({.category = t.category});
            trainTable[i].state = t.state;
        }
    }
};

}  // namespace

// The counts are -1 when no train is in play and -2 when trains are active but every one is
// standing or held. Otherwise they give how many trains count. A category 9 train in state 13
// shows the two counts apart: active gives -2 while running gives 1.
TEST_F(CensusTest, ActiveAndRunningCounts) {
    struct Case {
        const char* what;
        std::vector<T> trains;
        int active, running;
    } cases[] = {
        {"none", {}, -1, -1},
        {"only free and finished", {{-1, 1}, {21, 1}}, -1, -1},
        {"moving and waiting", {{9, 1}, {0, 1}, {21, 1}}, 2, 2},
        {"only trains standing for coupling or their partner", {{6, 1}, {10, 2}, {12, 1}}, -2, -2},
        {"categories that never hold the game", {{9, 10}, {9, 11}, {9, 10010}, {9, 10011}}, -2, -2},
        {"a last train going to its partner", {{13, 9}}, -2, 1},
        {"a last train waiting at a platform", {{11, 9}, {7, 9}}, -2, -2},
        {"a last train moving", {{9, 9}, {6, 1}}, 2, 1},
    };
    for (const Case& c : cases) {
        trains(c.trains);
        EXPECT_EQ(countActiveTrains(), c.active) << c.what;
        EXPECT_EQ(countRunningTrains(), c.running) << c.what;
    }
}

TEST_F(CensusTest, ActiveTrainsCountOnlyTheTrainsInUse) {
    trains({{9, 1}});
    // Only entries below trainCount are counted, so the stray state 9 in entry 5 leaves the count
    // at 1.
    trainTable[5].state = 9;  // behind trainCount: not a train
    EXPECT_EQ(countActiveTrains(), 1);
}

// The smaller of 385 and 370 wins. With activateMinute 0, the arrival 380 less 4 gives 376. Any
// moving train, or an activateMinute of 7200, makes the result 0.
TEST_F(CensusTest, NextAppearanceIsTheEarliestWaitingTrain) {
    trains({{0, 1}, {0, 1}});
    trainTable[0].activateMinute = 385;  // 06:25
    trainTable[1].activateMinute = 370;  // 06:10
    EXPECT_EQ(getNextAppearanceTime(), 370);
    // Without an activation minute the scheduled arrival - 4 counts.
    trainTable[1].activateMinute = 0;
    trainTable[1].schedArrival = 380;
    EXPECT_EQ(getNextAppearanceTime(), 376);
    // A moving train means no idle time.
    trainTable[0].state = 9;
    EXPECT_EQ(getNextAppearanceTime(), 0);
    trainTable[0].state = 0;
    trainTable[0].activateMinute = 7200;  // a held departure
    EXPECT_EQ(getNextAppearanceTime(), 0);
}

TEST_F(CensusTest, NextAppearanceSkipsTrainsTheExtraTrainLevelDrops) {
    trains({{0, 6}, {0, 1}});
    // At 06:00 train 0 (category 6) is skipped, so 400 is returned. At minute 1450 the same train
    // gives 370.
    gC.rinjiOpt = 0;  // drops categories 6, 7, 8
    trainTable[0].activateMinute = 370;
    trainTable[1].activateMinute = 400;
    gD.clockMinute = 360;
    EXPECT_EQ(getNextAppearanceTime(), 400);
    gD.clockMinute = 1450;  // after midnight every train counts
    EXPECT_EQ(getNextAppearanceTime(), 370);
}

// No trains at all, or only a finished train with no minutes set, give -1.
TEST_F(CensusTest, NoTrainDue) {
    trains({});
    EXPECT_EQ(getNextAppearanceTime(), -1);
    trains({{21, 1}});
    trainTable[0].activateMinute = 0;
    trainTable[0].schedArrival = 0;
    EXPECT_EQ(getNextAppearanceTime(), -1);
}

// Each row gives a level and a category, and whether that category is dropped at that level. Level
// 0 drops 6 and 10008 but keeps 5. Level 1 drops 5 but keeps 8. Levels 4 and -1 keep category 6.
TEST(ExtraTrainLevel, DroppedCategories) {
    struct Case {
        int level;
        int32_t category;
        int dropped;
    } cases[] = {{0, 6, 1}, {0, 10008, 1}, {0, 5, 0}, {1, 5, 1}, {1, 8, 0}, {2, 2, 1}, {2, 7, 0},
                 {3, 11, 1}, {3, 10001, 1}, {3, 6, 0}, {4, 6, 0}, {-1, 6, 0}};
    for (const Case& c : cases) EXPECT_EQ(categoryDroppedAt(c.category, c.level), c.dropped) << c.level << " " << c.category;
}
