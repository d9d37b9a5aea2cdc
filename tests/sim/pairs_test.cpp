// Pairs rebuilt from pair ids, the approach queues, and the train census.
#include <gtest/gtest.h>

#include "sim/approach.h"
#include "sim/pairs.h"
#include "state/game_data.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

using PairTest = WorldTest;
using ApproachTest = WorldTest;

TEST_F(PairTest, FirstArrivingTrainTakesTheEntryAndASpecialIdMarksIt) {
    int a = world::addTrain({.number = 1});
    int b = world::addTrain({.number = 2});
    trainTable[a].pairIdIn = 5;
    trainTable[b].pairIdIn = 1005;
    EXPECT_EQ(rebuildPairTable(), 2);
    // Without a countdown the later train takes the entry over.
    EXPECT_EQ(pairTable[5].arriving, b);
    EXPECT_EQ(pairTable[5].special, 1);
    EXPECT_EQ(pairTable[5].active, 1);
    // A train that was waiting keeps it.
    trainTable[a].pairCountdown = 12;
    trainTable[a].homeGroup = 1;
    rebuildPairTable();
    EXPECT_EQ(pairTable[5].arriving, a);
    EXPECT_EQ(pairTable[5].countdown, 12);
    EXPECT_EQ(pairTable[5].homeGroup, 1);
    EXPECT_EQ(pairTable[5].special, 0);  // the skipped side sets nothing, its special id included
    EXPECT_EQ(pairTable[5].departingCount, 0);
    // Entries no train names stay all -1.
    EXPECT_EQ(pairTable[6].active, -1);
    EXPECT_EQ(pairTable[6].arriving, -1);
}

TEST_F(PairTest, DepartingTrainsFillThreeFieldsAndAFourthTakesTheThird) {
    int ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = world::addTrain({.number = (int16_t)(10 + i)});
        trainTable[ids[i]].pairIdOut = 7;
    }
    rebuildPairTable();
    const PairEntry& e = pairTable[7];
    EXPECT_EQ(e.departingCount, 3);
    EXPECT_EQ(e.departing[0], ids[0]);
    EXPECT_EQ(e.departing[1], ids[1]);
    EXPECT_EQ(e.departing[2], ids[3]);
    EXPECT_EQ(e.arriving, -1);
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.special, 0);
}

TEST_F(PairTest, IdsOutsideTheTableOrOnEntryZeroRecordNothing) {
    int a = world::addTrain({.number = 1});
    for (int16_t id : {100, 1100, 1000, 2000, -5}) {
        trainTable[a].pairIdIn = id;
        trainTable[a].pairIdOut = id;
        rebuildPairTable();
        for (const PairEntry& e : pairTable) {
            EXPECT_EQ(e.active, -1) << id;
            EXPECT_EQ(e.departingCount, -1) << id;
        }
    }
    EXPECT_EQ(pairEntryOf(1000), -1);
    EXPECT_EQ(pairEntryOf(95), 95);
    EXPECT_EQ(pairEntryOf(1095), 95);
    EXPECT_EQ(pairEntryOf(96), -1);
}

TEST_F(PairTest, EmptyTableResetsEveryEntry) {
    pairTable[3].active = 1;
    gD.trainCount = 0;
    EXPECT_EQ(rebuildPairTable(), 0);
    EXPECT_EQ(pairTable[3].active, -1);
}

TEST_F(ApproachTest, QueueOrder) {
    EXPECT_EQ(enqueueApproach(4, 21), 0);
    EXPECT_EQ(enqueueApproach(4, 21), 0);  // already current: nothing changes
    EXPECT_EQ(gD.approachQueue[1].current, 4);
    EXPECT_EQ(gD.approachQueue[1].waiting, -1);
    EXPECT_EQ(enqueueApproach(5, 21), 0);
    EXPECT_EQ(enqueueApproach(5, 21), 0);
    EXPECT_EQ(enqueueApproach(6, 21), -1);
    EXPECT_EQ(gD.approachQueue[1].waiting, 5);
    EXPECT_EQ(enqueueApproach(6, 19), -8);
    EXPECT_EQ(enqueueApproach(-1, 21), -8);
    // The waiting train leaves the current one in place.
    EXPECT_EQ(dequeueApproach(5, 21), 0);
    EXPECT_EQ(gD.approachQueue[1].current, 4);
    EXPECT_EQ(gD.approachQueue[1].waiting, -1);
    // The current train moves the waiting one up.
    enqueueApproach(5, 21);
    EXPECT_EQ(dequeueApproach(4, 21), 0);
    EXPECT_EQ(gD.approachQueue[1].current, 5);
    EXPECT_EQ(gD.approachQueue[1].waiting, -1);
    EXPECT_EQ(dequeueApproach(9, 21), -1);
    EXPECT_EQ(dequeueApproach(9, 30), -8);
    // A negative train takes the current place off.
    EXPECT_EQ(dequeueApproach(-1, 21), 0);
    EXPECT_EQ(gD.approachQueue[1].current, -1);
}

TEST_F(ApproachTest, DequeueFromEveryLine) {
    enqueueApproach(4, 21);
    enqueueApproach(5, 21);
    enqueueApproach(7, 23);
    enqueueApproach(4, 23);
    EXPECT_EQ(dequeueApproach(4, 99), 0);
    EXPECT_EQ(gD.approachQueue[1].current, 5);
    EXPECT_EQ(gD.approachQueue[1].waiting, -1);
    EXPECT_EQ(gD.approachQueue[3].current, 7);
    EXPECT_EQ(gD.approachQueue[3].waiting, -1);
}
