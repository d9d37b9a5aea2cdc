// The arrival within the movement pass and the arrival work: the first arrival at a platform and its
// pair wait, the arrival lines, the via step and the departure preparation, standing, coupling,
// handing cars over, splitting, reversing, finishing, and the stop of a train whose work is unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/step_phases.h"
#include "state/record_text.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

// Fixture whose helpers place a train where handleArrival or doArrivalWork expects it. A test that
// loops over cases calls world::buildScenarioStation at the start of each case, so no train or
// occupancy carries over from the case before.
class ArrivalTest : public StepTest {
protected:
    // A train standing at the location as the arrival leaves it, with its work code and no via.
    int arrivedAt(int16_t location, int16_t work, int16_t cars = 4, int16_t number = 500) {
        int t = world::addTrain({.number = number, .planned = location, .arrive = 355, .depart = 375, .cars = cars,
                                 .arrivalWork = work});
        world::standAt((int16_t)t, location, 1);
        return t;
    }
    // A train about to arrive at a platform from line 23 (its first arrival).
    int arrivingFromTheLine(int16_t platform, int16_t number, int16_t pairIdIn = 0) {
        int t = world::addTrain({.number = number, .planned = platform, .arrive = 355, .depart = 375});
        world::standAt((int16_t)t, platform, 1);
        TrainRecord& r = trainTable[t];
        delZaisen(platform, (int16_t)t);
        addZaisen(kLineIn, (int16_t)t, kZaisenStanding);
        r.location = kLineIn;
        r.destination = platform;
        // A zero actualMinute marks the train as not yet arrived, so handleArrival treats the next
        // arrival as the first and records the clock minute.
        r.actualMinute = 0;
        r.pairIdIn = pairIdIn;
        return t;
    }
    // Reads one of the pair slots in the header. The tests use k from 0 to 3, and filling those
    // four is enough to overflow.
    int32_t pairSlot(int k) const { return gD.hdr[kHdrPairSlot + k]; }
};

}  // namespace

// Activated at 366, the train reaches state 11 at minute 369. The recorded arrival is still 372,
// the timetable minute, not the minute the train got there.
TEST_F(ArrivalTest, EarlyTrainArrivesOnTime) {
    int t = world::addTrain({.number = 1234, .arrive = 372, .depart = 375});
    trainTable[t].activateMinute = 366;
    gD.clockMinute = 366;
    // untilState runs the simulation until the train reaches the given state and returns the game
    // time at which that happened.
    GameTime at = untilState(t, 11);
    ASSERT_EQ(at.minute, 369);  // two minutes early
    EXPECT_EQ(trainTable[t].actualMinute, 372);
    EXPECT_EQ(trainTable[t].homeGroup, 1);
}

// The train arrives at 358 against a planned 355. The clock minute becomes actualMinute, the
// line-23 occupancy is cleared, a sound plays, ticker slot 0 gets the train with kind 1, and the
// state becomes 11.
TEST_F(ArrivalTest, FirstArrivalAtAPlatformPlaysItsSoundAndPostsTheTicker) {
    int t = arrivingFromTheLine(kPlatform2, 600);
    gD.clockMinute = 358;
    gD.clockTick = 3;
    clearSoundPlays();
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.actualMinute, 358);  // three minutes late
    EXPECT_EQ(r.homeGroup, 1);
    EXPECT_EQ(r.location, kPlatform2);
    EXPECT_EQ(slotOf(kLineIn, t), 0);
    EXPECT_FALSE(playedSounds().empty());
    EXPECT_EQ(gD.ticker[0].train, t);
    EXPECT_EQ(gD.ticker[0].kind, 1);
    EXPECT_EQ(r.state, 11);
}

// Arriving from track 12 with inType 9, the train gets no home group, takes no pair slot even
// though it carries pair id 1005, and posts no ticker. Its log line is still written at log level
// 0.
TEST_F(ArrivalTest, ShuntingMoveArrivalIsNeitherTimedNorCountedAndLogsItsLineAtEveryLevel) {
    gC.logLevel = 0;
    int t = arrivingFromTheLine(kPlatform2, 600, 1005);
    TrainRecord& r = trainTable[t];
    r.location = kTrack12;
    r.inType = 9;
    rebuildPairTable();
    gD.clockMinute = 425;
    gD.clockTick = 7;
    clearSoundPlays();
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    EXPECT_EQ(r.actualMinute, 425);  // set once, at the first arrival of any kind
    EXPECT_EQ(r.homeGroup, 0);
    EXPECT_EQ(pairSlot(0), 0);
    EXPECT_EQ(gD.ticker[0].train, -1);
    // The time in the expected line comes from the clock: 425 minutes is 7 h 5 min, written 07:05,
    // and the tick 7 follows in brackets.
    EXPECT_TRUE(logHas("07:05(7) △ 12番からの 入換列車(600)が 2番に到着《入換》"));
}

// A train with fixedFlag 1 that reaches its fixedDestination has the flag reset to 0 and the
// destination set to -1, and a line is logged at level 2.
TEST_F(ArrivalTest, ReachingTheFixedDestinationClearsIt) {
    gC.logLevel = 2;
    int t = arrivingFromTheLine(kPlatform1, 600);
    TrainRecord& r = trainTable[t];
    r.fixedFlag = 1;
    r.fixedDestination = kPlatform1;
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    EXPECT_EQ(r.fixedFlag, 0);
    EXPECT_EQ(r.fixedDestination, -1);
    EXPECT_TRUE(logHas("＊＊＊＊＊ 0 固定目的番線(1)に到着。固定先フラグをクリア。"));
}

// ---- the pair wait -------------------------------------------------------------------------------

TEST_F(ArrivalTest, PairWaitStartsInTheFirstFreeSlot) {
    gC.logLevel = 2;
    // In these tests the pair id's last three digits give the pair-table entry: 1005 and 2005 both
    // use entry 5, 1007 uses 7, 1009 uses 9, and 2000 uses 0.
    int t = arrivingFromTheLine(kPlatform1, 600, 1005);
    rebuildPairTable();
    // Slot 0 is already taken, so the wait goes into slot 1. The slot stores the entry number (5),
    // not the train. The 32-step countdown is written to both the table entry and the train.
    gD.hdr[kHdrPairSlot] = 9;  // slot 0 holds another wait
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    EXPECT_EQ(pairSlot(0), 9);
    EXPECT_EQ(pairSlot(1), 5);
    EXPECT_EQ(pairTable[5].active, 1);
    EXPECT_EQ(pairTable[5].arriving, t);
    EXPECT_EQ(pairTable[5].homeGroup, 1);
    EXPECT_EQ(pairTable[5].countdown, 32);
    EXPECT_EQ(trainTable[t].pairCountdown, 32);
    EXPECT_TRUE(logHas("▽ ペア待機開始 (1005, ホーム:1)"));
}

// The second train's id 2005 maps to the same entry 5 as the first train's 1005. It reuses slot 0
// instead of opening slot 1, and it overwrites the entry's arriving train and home group.
TEST_F(ArrivalTest, PairIdsWithTheSameEntryShareIt) {
    int first = arrivingFromTheLine(kPlatform1, 600, 1005);
    int second = arrivingFromTheLine(kPlatform3, 602, 2005);
    rebuildPairTable();
    handleArrival((int16_t)first, kStopAtStopNode, 0, -1);
    handleArrival((int16_t)second, kStopAtStopNode, 0, -1);
    EXPECT_EQ(pairSlot(0), 5);  // the slot that already holds the entry is taken again
    EXPECT_EQ(pairSlot(1), 0);
    EXPECT_EQ(pairTable[5].arriving, second);
    EXPECT_EQ(pairTable[5].homeGroup, 2);
}

// Both platforms are in home group 1, so the second arrival ends the first wait: entry 7's
// countdown and the first train's countdown become 0. Slot 0 is then free again and takes entry 9.
TEST_F(ArrivalTest, ArrivalAtAPlatformGroupEndsTheOlderWaitThere) {
    gC.logLevel = 2;
    int first = arrivingFromTheLine(kPlatform1, 600, 1007);
    int second = arrivingFromTheLine(kPlatform2, 602, 1009);  // platform 2 is in group 1 too
    rebuildPairTable();
    handleArrival((int16_t)first, kStopAtStopNode, 0, -1);
    ASSERT_EQ(pairSlot(0), 7);
    handleArrival((int16_t)second, kStopAtStopNode, 0, -1);
    EXPECT_EQ(pairTable[7].countdown, 0);
    EXPECT_EQ(trainTable[first].pairCountdown, 0);
    EXPECT_EQ(pairSlot(0), 9);  // freed, then taken by the new wait
    EXPECT_TRUE(logHas("△ ペア待機強制終了 (1007, ホーム:1)"));
}

// Two cases. With all four slots filled (20 to 23), no countdown starts, the overflow error is
// logged, and the arrival still ends in state 11. With the slots empty, an id that maps to entry 0
// takes no slot at all.
TEST_F(ArrivalTest, NoPairWaitWithoutAFreeSlotOrAnEntry) {
    gC.logLevel = 2;
    int t = arrivingFromTheLine(kPlatform1, 600, 1005);
    int none = arrivingFromTheLine(kPlatform3, 602, 2000);  // entry 0 cannot wait
    rebuildPairTable();
    for (int k = 0; k < 4; ++k) gD.hdr[kHdrPairSlot + k] = 20 + k;
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    EXPECT_EQ(pairTable[5].countdown, 0);
    EXPECT_EQ(trainTable[t].pairCountdown, 0);
    EXPECT_TRUE(logHas("【E】■■■ ペアテーブル オーバーフロー (1005)"));
    EXPECT_EQ(trainTable[t].state, 11);  // otherwise handled as usual
    for (int k = 0; k < 4; ++k) gD.hdr[kHdrPairSlot + k] = 0;
    handleArrival((int16_t)none, kStopAtStopNode, 0, -1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pairSlot(k), 0);
    EXPECT_EQ(trainTable[none].pairCountdown, 0);
}

// ---- the via step and the departure preparation ---------------------------------------------------

struct SamePlaceCase {
    int16_t runFlg;
    // A nonzero value puts 254 in via entry 3 instead of platform 1.
    int samePlace;      // via entry 3 is 254 rather than platform 1
    int16_t expected;   // the destination when the train takes via entry 3
};

// Via entry 3 set to 254 is replaced by the current platform when the arrival work runs, and
// fixedFlag becomes 3. In every run mode the train then gets platform 1 at that entry. With a
// plain platform 1 in the entry, the destination depends on runFlg, as the table gives.
TEST_F(ArrivalTest, SamePlaceEntryBecomesAFixedDestinationThatTheRunModesKeep) {
    const SamePlaceCase cases[] = {
        {1, 1, kPlatform1}, {2, 1, kPlatform1}, {3, 1, kPlatform1}, {4, 1, kPlatform1},
        {1, 0, 255},        {2, 0, 255},        {3, 0, 256},        {4, 0, 256},
    };
    for (const SamePlaceCase& c : cases) {
        // The trace encodes the case as runFlg*10 + samePlace; for example, 31 means run mode 3
        // with the 254 entry.
        SCOPED_TRACE(c.runFlg * 10 + c.samePlace);
        world::buildScenarioStation();
        gC.runFlg = c.runFlg;
        int t = arrivedAt(kPlatform1, 0);
        TrainRecord& r = trainTable[t];
        const int16_t via[5] = {kTrack12, kTrack12, kTrack12, (int16_t)(c.samePlace ? 254 : kPlatform1), kLineOut};
        for (int k = 0; k < 5; ++k) r.via[k] = via[k];
        // The first step takes via entry 0 (track 12): destination track 12, state 12, trViaP 1.
        doArrivalWork((int16_t)t, 0, 0);
        EXPECT_EQ(r.via[3], kPlatform1);
        EXPECT_EQ(r.fixedFlag, c.samePlace ? 3 : 0);
        EXPECT_EQ(r.destination, kTrack12);
        EXPECT_EQ(r.state, 12);
        EXPECT_EQ(r.trViaP, 1);
        // Three arrivals later the train takes entry 3.
        r.location = kTrack12;
        // trViaP is set to 3 so that the next step reads entry 3.
        r.trViaP = 3;
        doArrivalWork((int16_t)t, 0, 0);
        EXPECT_EQ(r.destination, c.expected);
        EXPECT_EQ(r.plannedPlatform, c.expected);
    }
}

// The three doArrivalWork calls read via entries 0, 1 and 2 in turn, because trViaP is not reset
// between them. Entry 0's time (400) becomes the activation minute, and its extra code (10000)
// becomes the arrivalWork.
TEST_F(ArrivalTest, ViaStepTakesTheNextPlaceItsTimeAndItsCode) {
    int t = arrivedAt(kPlatform1, 0);
    TrainRecord& r = trainTable[t];
    r.via[0] = kTrack12;
    r.viaTime[0] = 400;
    r.viaExtra[0] = 10000;
    gD.clockMinute = 380;
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(r.destination, kTrack12);
    EXPECT_EQ(r.activateMinute, 400);
    EXPECT_EQ(r.arrivalWork, 10000);
    EXPECT_EQ(r.inType, 9);
    EXPECT_EQ(r.state, 12);
    EXPECT_EQ(r.waitCounter, 0);
    // From station track 12 a train leaves two minutes before its via time; a past time moves on.
    r.location = kTrack12;
    r.via[1] = kPlatform1;
    r.viaTime[1] = 420;
    doArrivalWork((int16_t)t, 0, 0);
    // The activation minute is the via time 420 less 2: 418.
    EXPECT_EQ(r.activateMinute, 418);
    r.via[2] = kPlatform2;
    r.viaTime[2] = 0;
    gD.clockMinute = 430;
    gD.clockTick = 6;
    doArrivalWork((int16_t)t, 0, 0);
    // With a via time of 0 and the clock at 430, activation is set to 432.
    EXPECT_EQ(r.activateMinute, 432);
}

TEST_F(ArrivalTest, PartnerReferenceWaitsForThePartnerOrGoesToIt) {
    int t = arrivedAt(kPlatform1, 0);
    TrainRecord& r = trainTable[t];
    // A via entry of 10000 + n refers to the train numbered n. While no train 4000 exists, the
    // train waits in state 10.
    r.via[0] = 10000 + 4000;
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(r.state, 10);
    int p = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350});
    world::standAt((int16_t)p, kPlatform3, 6);
    // trViaP is set back to 0 so that the same partner entry is read again once train 4000 exists.
    r.trViaP = 0;
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(r.state, 13);
    EXPECT_EQ(r.destination, kPlatform3);
    EXPECT_EQ(r.fixedDestination, kPlatform3);
    EXPECT_EQ(r.fixedFlag, 1);
}

struct DepartureTimeCase {
    const char* what;
    int16_t tick;
    int16_t outNumber;
    const char* inMark;
    const char* outMark;
    int16_t expected;
};

TEST_F(ArrivalTest, LateDeparturePreparationGivesTimeToLeave) {
    const DepartureTimeCase cases[] = {
        {"same identity, tick 12", 12, 500, "普", "普", 382},
        {"new identity, tick 12", 12, 502, "普", "普", 383},
        {"new type, tick 12", 12, 500, "普", "快", 383},
        {"same identity, tick 5", 5, 500, "普", "普", 381},
        {"single car", 12, 502, "単", "単", 375},
        {"deadhead staying one", 12, 502, "回", "回", 375},
    };
    for (const DepartureTimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        int t = arrivedAt(kPlatform1, 0);
        TrainRecord& r = trainTable[t];
        setText(r.inTypeName, c.inMark);
        setText(r.outTypeName, c.outMark);
        r.outNumber = c.outNumber;
        gD.clockMinute = 380;
        gD.clockTick = c.tick;
        doArrivalWork((int16_t)t, 0, 0);
        EXPECT_EQ(r.activateMinute, c.expected);
        EXPECT_EQ(r.state, 11);
        EXPECT_EQ(r.destination, kLineOut);
    }
}

// The out fields are copied into the in fields. trainNo becomes 5001 + 10000 = 15001 for this
// deadhead.
TEST_F(ArrivalTest, DeparturePreparationTakesTheOutboundIdentity) {
    int t = arrivedAt(kPlatform1, 0);
    TrainRecord& r = trainTable[t];
    r.outNumber = 5001;
    setText(r.outTypeName, "回");
    setText(r.outSuffix, "M");
    setText(r.outDestination, "霧岬車庫");
    setText(r.outName, "");
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(r.inNumber, 5001);
    EXPECT_EQ(r.trainNo, 15001);  // a deadhead number
    EXPECT_TRUE(textIs(r.inTypeName, "回"));
    EXPECT_TRUE(textIs(r.inSuffix, "M"));
    EXPECT_TRUE(textIs(r.inDestination, "霧岬車庫"));
    EXPECT_TRUE(textIs(r.inName, ""));
}

// ---- the work codes ------------------------------------------------------------------------------

TEST_F(ArrivalTest, Code1StandsToBeCoupledAndCode3Finishes) {
    int a = arrivedAt(kPlatform1, 1);
    doArrivalWork((int16_t)a, 0, 0);
    EXPECT_EQ(trainTable[a].state, 6);
    // The coupling slot is checked after cleanZaisen has run.
    cleanZaisen();
    EXPECT_EQ(slotOf(kPlatform1, a), kZaisenCoupling);
    int b = arrivedAt(kPlatform3, 3, 4, 502);
    doArrivalWork((int16_t)b, 0, 0);
    EXPECT_EQ(trainTable[b].state, 21);
}

// The four cars become a 3-car train, which is turned and left standing in state 6, and a 1-car
// train appended at t+1. The new train keeps the old direction and goes to state 12.
TEST_F(ArrivalTest, Code10017StandsSplitsOffTheFrontCarAndTurns) {
    int t = arrivedAt(kPlatform3, 10017);
    int16_t before = trainTable[t].direction;
    doArrivalWork((int16_t)t, 0, 0);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.state, 6);
    EXPECT_EQ(r.trainLength, 3);
    EXPECT_EQ(r.direction, -before);
    // Exactly one train is appended.
    ASSERT_EQ(gD.trainCount, t + 2);
    const TrainRecord& n = trainTable[t + 1];
    EXPECT_EQ(n.trainLength, 1);  // code 11: one car from the front
    EXPECT_EQ(n.direction, before);  // the front part is not turned
    EXPECT_EQ(n.state, 12);  // without an identity of its own: an attached unit that makes shunting moves
}

TEST_F(ArrivalTest, Code119HandsAllCarsButOneToTheTrainInFront) {
    int t = arrivedAt(kPlatform3, 119);
    int o = world::addTrain({.number = 700, .planned = kPlatform3, .arrive = 350, .cars = 4});
    TrainRecord& front = trainTable[o];
    front.state = 11;
    front.location = kPlatform3;
    front.direction = 1;
    // route[55] is node 355, the head. The tail at node 349 is route[49]. Marking node 349 in
    // nodeTrain is how the arriving train finds a train directly in front.
    for (int k = 0; k < 128; ++k) front.route[k] = k < 60 ? (int16_t)(300 + k) : -1;
    front.routePos = 55;
    front.headNode = 355;
    front.tailNode = 349;
    gD.nodeTrain[349] = (int16_t)o;  // its last car, right in front of the arriving train
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(trainTable[t].trainLength, 1);
    EXPECT_EQ(trainTable[t].state, 11);
    // Three of the four cars move over, so the front train has 4 + 3 = 7 and the arriving train
    // keeps 1.
    EXPECT_EQ(front.trainLength, 7);
}

// With a code of 10002 all four cars join: the front train grows to 8 and is moved from state 6 to
// 11, while the arriving train is removed (state -1). The front train's direction stays 1.
TEST_F(ArrivalTest, Code2JoinsTheTrainInFrontWithAllCarsAndDoesNotTurn) {
    int t = arrivedAt(kPlatform3, 10002);
    int o = world::addTrain({.number = 700, .planned = kPlatform3, .arrive = 350, .cars = 4});
    TrainRecord& front = trainTable[o];
    front.state = 6;
    front.location = kPlatform3;
    front.direction = 1;
    for (int k = 0; k < 128; ++k) front.route[k] = k < 60 ? (int16_t)(300 + k) : -1;
    front.routePos = 55;
    front.headNode = 355;
    front.tailNode = 349;
    gD.nodeTrain[349] = (int16_t)o;
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_EQ(front.trainLength, 8);
    EXPECT_EQ(front.direction, 1);
    EXPECT_EQ(front.state, 11);
}

TEST_F(ArrivalTest, RunInCouplesOnlyWhenTheTrainInFrontIsNotCountingItsOwnWait) {
    for (int32_t otherWait : {0, 7}) {
        SCOPED_TRACE(otherWait);
        world::buildScenarioStation();
        int a = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350, .depart = 370});
        trainTable[a].direction = -1;
        world::standAt((int16_t)a, kPlatform3, 6);
        trainTable[a].waitCounter = otherWait;
        int b = world::addTrain({.number = 4100, .planned = kTrack12, .arrive = 350});
        TrainRecord& u = trainTable[b];
        u.direction = -1;
        world::standAt((int16_t)b, kTrack12, 12);
        u.destination = u.plannedPlatform = kPlatform3;
        u.via[0] = kPlatform3;
        u.via[1] = kLineOut;
        u.trViaP = 1;
        u.arrivalWork = 0;  // go on, and take in the train run into
        u.activateMinute = 360;
        EXPECT_EQ(untilState(b, 12), (GameTime{361, 19}));
        if (otherWait == 0) {
            EXPECT_EQ(trainTable[a].state, -1);
            EXPECT_EQ(u.trainLength, 8);
            EXPECT_EQ(u.destination, kLineOut);
        } else {
            EXPECT_EQ(trainTable[a].state, 6);
            EXPECT_EQ(u.trainLength, 4);
        }
    }
}

// With all four cars handed to the new train at t+1, the old train is removed but keeps its
// direction. Neither label slot at platform 3 names it.
TEST_F(ArrivalTest, TrainThatGaveAllItsCarsAwayIsNeitherTurnedNorLabelled) {
    int t = arrivedAt(kPlatform3, 10014);  // all four cars go to the new train
    int16_t direction = trainTable[t].direction;
    doArrivalWork((int16_t)t, 0, 0);
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_EQ(trainTable[t].direction, direction);
    EXPECT_NE(gD.labelTrain[kPlatform3].slot1, t);
    EXPECT_NE(gD.labelTrain[kPlatform3].slot2, t);
    EXPECT_EQ(trainTable[t + 1].trainLength, 4);
}

// An arrival-work code the table does not know, or a coupling with nobody in front, would leave the
// train moving past its stop and off its route: it stops at its stop, with a data-error line.
struct UnknownWorkCase {
    // The arrival-work code under test.
    int16_t code;
    // A fragment that the log must contain for this case.
    const char* line;
};

// Every case ends in state 5 with its line in the log. The log is cleared for each case, so a
// match can only come from this case. Codes of 10000 and above still turn the train.
TEST_F(ArrivalTest, UnknownWorkCodeStopsTheTrainAtItsStop) {
    const UnknownWorkCase cases[] = {
        {5, "着作業コード異常"},
        {899, "着作業コード異常"},  // an empty code (999) that was never replaced
        {10005, "着作業コード異常"},
        {2, "連結相手なし・連結不可"},
    };
    for (const UnknownWorkCase& c : cases) {
        SCOPED_TRACE(c.code);
        world::buildScenarioStation();
        clearLogFile();
        gC.logLevel = 0;
        int t = arrivedAt(kPlatform1, c.code);
        int16_t direction = trainTable[t].direction;
        doArrivalWork((int16_t)t, 0, 0);
        EXPECT_EQ(trainTable[t].state, 5);
        EXPECT_TRUE(logHas(c.line));
        EXPECT_EQ(trainTable[t].direction, c.code >= 10000 ? -direction : direction);  // the common end still runs
    }
}

// Train 1234, added without a planned platform, is checked against platform 1. Code 7 stops it in
// state 5 at 369 tick 23. After a further 165 ticks it is still at node 147, in state 5 and listed
// as standing.
TEST_F(ArrivalTest, TrainWithAnUnknownWorkCodeStaysAtItsStopNode) {
    int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 372, .arrivalWork = 7});
    gD.clockMinute = 366;
    EXPECT_EQ(untilState(t, 5), (GameTime{369, 23}));
    loop::runTicks(33 * 5);
    EXPECT_EQ(trainTable[t].headNode, 147);
    EXPECT_EQ(trainTable[t].state, 5);
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenStanding);
}
