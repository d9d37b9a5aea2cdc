// The route requests of the step: one route a tick, expresses first, shunting routes from the end of
// the list and only when no normal route was set, the start of a train that got its route, the pair
// check of a departure, and the wait rules of the trains that did not.
#include <gtest/gtest.h>

#include <string>

#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/route.h"
#include "sim/step_phases.h"
#include "sim/trains.h"
#include "state/record_text.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

class RoutesTest : public StepTest {
protected:
    // A train standing at a platform or track, waiting to leave for line 22 from 06:00.
    int leaving(int16_t location, int16_t outType = 0, int16_t number = 500) {
        // The out type is passed as the train's type, so the express and local cases differ only
        // in it.
        int t = world::addTrain({.number = number, .type = outType, .planned = location, .arrive = 350, .depart = 360});
        world::standAt((int16_t)t, location, 11);
        trainTable[t].destination = trainTable[t].plannedPlatform = kLineOut;
        // Activation at 360 makes the train due from the very first minute the step runs.
        trainTable[t].activateMinute = 360;
        return t;
    }
    // A train standing at a location waiting for a shunting route to another.
    int shunting(int16_t location, int16_t to, int16_t number = 600) {
        // Departure at 380 leaves the train no departure in the minutes these tests run, so only
        // its shunting move is tried.
        int t = world::addTrain({.number = number, .planned = location, .arrive = 350, .depart = 380});
        world::standAt((int16_t)t, location, 12);
        trainTable[t].destination = trainTable[t].plannedPlatform = to;
        trainTable[t].activateMinute = 360;
        // Each shunting train is given inType 9.
        trainTable[t].inType = 9;
        return t;
    }
    // A train at the home signal of line 23 for platform 1, due now.
    int atHomeSignal(int16_t number = 700) {
        // Arrival at 362 but activation at 360: the train is listed from minute 360 on.
        int t = world::addTrain({.number = number, .planned = kPlatform1, .arrive = 362, .depart = 365});
        world::waitAtHomeSignal((int16_t)t);
        trainTable[t].activateMinute = 360;
        return t;
    }
    // Something standing on line 22, so that nothing can leave for it.
    void blockLine22() { addZaisen(kLineOut, 900, kZaisenStanding); }
    // The map as the clean-up leaves it, and the train alone on the waiting list.
    void listAlone(int t) {
        // The map is cleared, painted and then locked in that order, so the route passes below see
        // the occupancy and the locks that a real tick's clean-up leaves.
        world::clearNodeMap();
        paintNodeMap(0);
        applyLocks();
        // Only this train is listed, so the pass tries no other train.
        gD.waitList[0] = (int16_t)t;
        gD.waitCount = 1;
    }
};

}  // namespace

// Only one normal route is set a tick: an express goes before a local listed earlier, between two
// expresses the first listed wins, and the train left out is not tried, so its counter stays 0.
TEST_F(RoutesTest, OneRouteATickExpressesFirstAndTheOtherTrainIsNotTried) {
    struct Case {
        const char* what;
        int16_t firstType, secondType;  // of the trains listed first and second
        int routed;                     // 0 the first listed gets the route, 1 the second
    } cases[] = {
        {"two expresses: the first listed", 3, 3, 0},
        {"an express before an earlier listed local", 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        const int trains[2] = {leaving(kPlatform1, c.firstType, 500), leaving(kPlatform3, c.secondType, 502)};
        // The tick that runTick then runs is 360-4, the tick these leaving trains are tried in.
        loop::runTo(360, 4);
        loop::runTick();
        const TrainRecord& routed = trainTable[trains[c.routed]];
        const TrainRecord& other = trainTable[trains[1 - c.routed]];
        EXPECT_EQ(routed.state, 1);
        // State 11 and a counter of 0 show the other train was passed over, not tried and failed.
        EXPECT_EQ(other.state, 11);
        EXPECT_EQ(other.waitCounter, 0);
    }
}

TEST_F(RoutesTest, TypeTwoTrainThatFailsIsTriedAgainInTheLastPass) {
    int rapid = leaving(kPlatform1, 2, 500);
    int local = leaving(kPlatform3, 0, 502);
    blockLine22();
    loop::runTo(360, 4);
    loop::runTick();
    EXPECT_EQ(trainTable[rapid].waitCounter, 2);
    EXPECT_EQ(trainTable[local].waitCounter, 1);
}

// In the tick 361-0 the arriving train gets its normal route, so the listed shunting train is not
// tried at all; it gets its shunting route only at 361-6.
TEST_F(RoutesTest, NoShuntingRouteInATickInWhichANormalRouteWasSet) {
    int shunt = shunting(kPlatform2, kTrack12);
    trainTable[shunt].activateMinute = 361;
    int arriving = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370});
    // The arriving train starts moving at 360-24 so that at 361-0 its head is one node short of
    // the home signal.
    gD.clockMinute = 360;
    gD.clockTick = 24;
    ASSERT_EQ(createPath((int16_t)arriving), 0);
    trainTable[arriving].state = 9;
    loop::runTo(361, 0);
    ASSERT_EQ(trainTable[arriving].headNode, 39);
    loop::runTick();  // tick 0: the shunting train is listed, the other reaches its home signal
    EXPECT_EQ(trainTable[arriving].state, 1);
    EXPECT_EQ(trainTable[shunt].state, 12);
    EXPECT_EQ(trainTable[shunt].waitCounter, 0);
    // By 361-6 no normal route is set, and the shunting train gets its route (state 2).
    loop::runTo(361, 6);
    loop::runTick();
    EXPECT_EQ(trainTable[shunt].state, 2);
}

// Shunting routes are tried from the end of the list: the train listed later, on platform 3, gets
// its route and the earlier one is not tried.
TEST_F(RoutesTest, ShuntingRoutesAreTriedFromTheEndOfTheList) {
    int first = shunting(kPlatform1, kTrack12, 600);
    int later = shunting(kPlatform3, kTrack12, 602);
    loop::runTick();  // tick 0
    EXPECT_EQ(trainTable[later].state, 2);
    EXPECT_EQ(trainTable[first].state, 12);
    EXPECT_EQ(trainTable[first].waitCounter, 0);
}

TEST_F(RoutesTest, InTheManualModeTheTrainIsHandedToThePlayerAfter26Attempts) {
    gC.runFlg = 3;
    gC.logLevel = 2;
    int standing = leaving(kPlatform1);
    // The train standing on platform 1 is not due until 500, so platform 1 stays taken throughout.
    trainTable[standing].activateMinute = 500;
    int t = atHomeSignal();
    EXPECT_EQ(untilState(t, 5), (GameTime{365, 4}));  // five listed ticks a minute, the 26th at 365-4
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.destination, 256);
    EXPECT_EQ(r.plannedPlatform, 256);
    EXPECT_EQ(gD.platformRequest[kLineIn], t);
    EXPECT_EQ(r.activateMinute, 361);
    EXPECT_EQ(r.waitCounter, 0);
    EXPECT_TRUE(logHas("setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット ＊＊＊＊＊＊＊＊＊＊"));
}

// With a fixed destination the train never goes to the player: at 368-0 it is still at state 7
// with 40 attempts, five listed ticks a minute over eight minutes, and keeps platform 1.
TEST_F(RoutesTest, TrainWithAFixedDestinationKeepsWaiting) {
    gC.runFlg = 3;
    int standing = leaving(kPlatform1);
    trainTable[standing].activateMinute = 500;
    int t = atHomeSignal();
    trainTable[t].fixedFlag = 1;
    trainTable[t].fixedDestination = kPlatform1;
    loop::runTo(368, 0);
    EXPECT_EQ(trainTable[t].state, 7);
    EXPECT_EQ(trainTable[t].waitCounter, 40);
    EXPECT_EQ(trainTable[t].destination, kPlatform1);
}

TEST_F(RoutesTest, LineWaitStartIsForgottenOnlyAtLogLevel2) {
    for (int16_t level : {0, 2}) {
        SCOPED_TRACE(level);
        world::buildScenarioStation();
        gC.logLevel = level;
        int standing = leaving(kPlatform1);
        trainTable[standing].activateMinute = 500;
        int t = atHomeSignal();
        loop::runTo(362, 0);
        EXPECT_EQ(lineWaitStart[kLineIn], 360 * 30 + 4);
        // Taking the standing train away frees platform 1, so the waiting train is routed at the
        // next listed tick.
        removeTrain((int16_t)standing);
        EXPECT_EQ(untilState(t, 1), (GameTime{362, 4}));
        EXPECT_EQ(lineWaitStart[kLineIn], level == 2 ? 0 : 360 * 30 + 4);
    }
}

// ---- the start of a train that got its route ------------------------------------------------------

TEST_F(RoutesTest, DepartureFromAPlatformMarksItsBoard) {
    struct Case {
        const char* what;
        int current;  // 0 the leaving train, 1 another train, 2 another train that is held, -1 none
        int16_t mark;
    };
    // The board's column 3 after the departure is 2 where column 0 names the leaving train, -1
    // where it names a held train, and 0 where it names another train or nobody.
    const Case cases[] = {{"its own line", 0, 2}, {"another train", 1, 0}, {"a held train", 2, -1}, {"empty", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        int t = leaving(kPlatform1);
        int other = world::addTrain({.number = 800, .arrive = 380});
        // An activation at 7200 is what makes the other train a held one.
        trainTable[other].activateMinute = c.current == 2 ? 7200 : 380;
        gD.boardState[kPlatform1][0] = (int16_t)(c.current == 0 ? t : c.current > 0 ? other : -1);
        // Column 3 starts at 5, so each case shows the value the departure writes.
        gD.boardState[kPlatform1][3] = 5;
        loop::runTo(360, 4);
        loop::runTick();
        ASSERT_EQ(trainTable[t].state, 1);
        EXPECT_EQ(gD.boardState[kPlatform1][3], c.mark);
        // The leaving train's place on the platform now counts as leaving.
        EXPECT_EQ(slotOf(kPlatform1, t), kZaisenLeaving);
        // Every departure here leaves the train with a wait of 6.
        EXPECT_EQ(trainTable[t].waitCounter, 6);
    }
}

TEST_F(RoutesTest, DepartureFromAStationTrackIsLoggedAsAShuntingMove) {
    gC.logLevel = 0;
    int t = leaving(kTrack12);
    setText(trainTable[t].outTypeName, "回");  // a passenger train may not leave a track without a platform
    loop::runTo(360, 4);
    loop::runTick();
    ASSERT_EQ(trainTable[t].state, 1);
    EXPECT_EQ(trainTable[t].waitCounter, 6);
    EXPECT_EQ(trainTable[t].routeMinute, 360);
    EXPECT_TRUE(logHas("06:00(4) ▽ 12番から 入換列車(500)が 22番に発車《入換》2"));
}

// A shunting train that leaves after its activation minute gets the trailing ● on its log line, as
// at 06:00 for a move due at 05:58; one leaving in its own minute, 06:01, does not.
TEST_F(RoutesTest, ShuntingDepartureLineMarksALateMove) {
    gC.logLevel = 0;
    int t = shunting(kPlatform1, kTrack12);
    trainTable[t].activateMinute = 358;
    loop::runTick();
    ASSERT_EQ(trainTable[t].state, 2);
    EXPECT_TRUE(logHas("06:00(0) ▽ 1番から 入換列車(600)が 12番に発車(予定：05:58)《入換》 ●"));
    int u = shunting(kPlatform3, kTrack12, 602);
    trainTable[u].activateMinute = 361;
    loop::runTo(361, 0);
    // The first shunting train, which took its route to track 12, is removed so the second can be
    // routed there.
    removeTrain((int16_t)t);
    loop::runTick();
    ASSERT_EQ(trainTable[u].state, 2);
    EXPECT_TRUE(logHas("06:01(0) ▽ 3番から 入換列車(602)が 12番に発車(予定：06:01)《入換》"));
    EXPECT_FALSE(logHas("06:01(0) ▽ 3番から 入換列車(602)が 12番に発車(予定：06:01)《入換》 ●"));
}

// One pair check case: the departing train's pair id, the home group of the waiting pair entry,
// its special flag, and the log line expected.
struct PairCheckCase {
    const char* what;
    int16_t pairIdOut;
    int16_t homeGroup;  // where the arriving train waits
    int16_t special;
    const char* line;
};

// The departure of a train with pair id 1005 ends the wait of the pair entry in slot 5: the
// countdowns of the entry and the arrived train drop to 0 and the header slot is cleared, whether
// the pair was kept or broken.
TEST_F(RoutesTest, DepartureEndsThePairWaitItConnectsWith) {
    const PairCheckCase cases[] = {
        {"kept", 1005, 1, 0, "◎ ペア成立 (1005, ホーム:1)"},
        {"kept, special", 1005, 1, 1, "◎ ペア成立(特) (1005, ホーム:1)"},
        {"broken", 1005, 2, 0, "▲ ペア不成立 (1005, 相手ホーム:2, 自分ホーム:1)"},
    };
    for (const PairCheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        gC.logLevel = 2;
        int arrived = world::addTrain({.number = 800, .planned = kPlatform3, .arrive = 355});
        world::standAt((int16_t)arrived, kPlatform3, 11);
        trainTable[arrived].activateMinute = 400;
        // The arrived train's countdown of 10 must read 0 after the departure.
        trainTable[arrived].pairCountdown = 10;
        int t = leaving(kPlatform1);
        trainTable[t].pairIdOut = c.pairIdOut;
        // The pair table is rebuilt first, then entry 5 is filled in by hand as the waiting pair.
        rebuildPairTable();
        PairEntry& e = pairTable[5];
        e.arriving = (int16_t)arrived;
        e.homeGroup = c.homeGroup;
        e.special = c.special;
        e.countdown = 10;
        // The header slot names entry 5 as waiting.
        gD.hdr[kHdrPairSlot + 1] = 5;
        loop::runTo(360, 4);
        loop::runTick();
        ASSERT_EQ(trainTable[t].state, 1);
        EXPECT_TRUE(logHas(c.line));
        EXPECT_EQ(e.countdown, 0);
        EXPECT_EQ(trainTable[arrived].pairCountdown, 0);
        EXPECT_EQ(gD.hdr[kHdrPairSlot + 1], 0);
    }
}

// A departure with a pair id but no waiting pair entry leaves the header slot as it was, 6.
TEST_F(RoutesTest, DepartureWithoutAWaitingPairChangesNoSlot) {
    int t = leaving(kPlatform1);
    trainTable[t].pairIdOut = 1005;
    rebuildPairTable();
    gD.hdr[kHdrPairSlot] = 6;
    loop::runTo(360, 4);
    loop::runTick();
    ASSERT_EQ(trainTable[t].state, 1);
    EXPECT_EQ(gD.hdr[kHdrPairSlot], 6);
}

// ---- the wait rules ------------------------------------------------------------------------------

struct WaitRuleCase {
    // Label shown in the failure trace.
    const char* what;
    int16_t runFlg;
    int32_t closed;      // closedPlatformCount
    int16_t location;    // 23: at the home signal; 12: on the station track
    int32_t waitBefore;
    int16_t destination;  // afterwards
    int16_t state;
    int request;         // platformRequest names the train
    int32_t waitAfter;
    const char* trace;   // "" none
};

TEST_F(RoutesTest, NormalRouteWaitRules) {
    const WaitRuleCase cases[] = {
        {"manual, 26 attempts", 3, 0, 23, 25, 256, 5, 1, 0, "リセット ＊＊＊＊＊＊＊＊＊＊"},
        {"manual, 25 attempts", 3, 0, 23, 24, kPlatform1, 7, 0, 25, ""},
        {"closed, mode 0", 0, 1, 23, 25, 255, 7, 1, 0, "リセット ＊＊＊＊＊＊＊＊＊＊ 特1"},
        {"mode 0, nothing closed", 0, 0, 23, 25, kPlatform1, 7, 0, 26, ""},
        {"closed, mode 1, station track", 1, 1, 12, 40, 255, 11, 1, 0, "リセット ＊＊＊＊＊＊＊＊＊＊ 特2"},
        {"closed, mode 1, home signal", 1, 1, 23, 40, kPlatform1, 7, 0, 41, ""},
        {"closed, manual, station track", 3, 1, 12, 5, 256, 5, 1, 0, "リセット ＊＊＊＊＊＊＊＊＊＊ 特3"},
    };
    for (const WaitRuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        clearLogFile();
        gC.logLevel = 2;
        gC.runFlg = c.runFlg;
        // closedPlatformCount is a global counter, so each case sets it rather than inheriting the
        // previous case's value.
        closedPlatformCount = c.closed;
        if (c.closed) gC.closedPlatform[kPlatform1] = 1;  // which also keeps the train from it
        else leaving(kPlatform1, 0, 400);                 // a train stands there
        int t;
        if (c.location == kLineIn) {
            t = atHomeSignal();
        } else {
            t = world::addTrain({.number = 700, .planned = kPlatform1, .arrive = 350});
            trainTable[t].direction = -1;
            world::standAt((int16_t)t, kTrack12, 11);
            trainTable[t].destination = trainTable[t].plannedPlatform = kPlatform1;
            trainTable[t].activateMinute = 360;
        }
        trainTable[t].waitCounter = c.waitBefore;
        listAlone(t);
        // runNormalRoutes is called on its own, with the map and list that listAlone prepared.
        EXPECT_EQ(runNormalRoutes(), 0);
        const TrainRecord& r = trainTable[t];
        EXPECT_EQ(r.destination, c.destination);
        EXPECT_EQ(r.state, c.state);
        // True only where the location's platform request names the train, which happens in just
        // the reset cases.
        EXPECT_EQ(gD.platformRequest[c.location] == t, c.request);
        EXPECT_EQ(r.waitCounter, c.waitAfter);
        // The reset cases also push the activation to 361; the others keep 360.
        EXPECT_EQ(r.activateMinute, c.request ? 361 : 360);
        // Each reset line differs only in the mark after it: none, 特1, 特2 or 特3.
        if (*c.trace) EXPECT_TRUE(logHas(std::string("setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定に") + c.trace));
        else EXPECT_FALSE(logHas("出発先と稼動時刻を未定に"));
    }
}

TEST_F(RoutesTest, ShuntingRouteWaitRules) {
    const WaitRuleCase cases[] = {
        {"manual, 26 attempts", 3, 0, 1, 25, 256, 5, 1, 0, "リセット（入） ＊＊＊＊＊＊＊＊＊＊"},
        {"closed, mode 0", 0, 1, 1, 25, 255, 12, 1, 0, "リセット（入） ＊＊＊＊＊＊＊＊＊＊ 特1"},
        {"closed, mode 1, station track", 1, 1, 12, 40, 255, 12, 1, 0, "リセット（入） ＊＊＊＊＊＊＊＊＊＊ 特2"},
        {"closed, mode 2, station track", 2, 1, 12, 40, kPlatform2, 12, 0, 41, ""},  // mode 1 only
        {"closed, manual, station track", 3, 1, 12, 5, 256, 5, 1, 0, "リセット（入） ＊＊＊＊＊＊＊＊＊＊ 特3"},
        {"a very long wait", 0, 0, 1, 600, kPlatform2, 12, 0, 0, ""},
    };
    for (const WaitRuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        clearLogFile();
        gC.logLevel = 2;
        gC.runFlg = c.runFlg;
        closedPlatformCount = c.closed;
        // Here platform 2 is closed, or taken by a standing train, so the shunting move to it
        // fails.
        if (c.closed) gC.closedPlatform[kPlatform2] = 1;
        else leaving(kPlatform2, 0, 400);
        int t;
        // Location kPlatform1 puts the train on the shunting list at platform 1; any other
        // location puts it on track 12.
        if (c.location == kPlatform1) {
            t = shunting(kPlatform1, kPlatform2);
        } else {
            t = world::addTrain({.number = 700, .planned = kPlatform2, .arrive = 350});
            trainTable[t].direction = -1;
            world::standAt((int16_t)t, kTrack12, 12);
            trainTable[t].destination = trainTable[t].plannedPlatform = kPlatform2;
            trainTable[t].activateMinute = 360;
        }
        trainTable[t].waitCounter = c.waitBefore;
        listAlone(t);
        // runShuntingRoutes returns nothing, so only the train's fields and the log are checked.
        runShuntingRoutes();
        const TrainRecord& r = trainTable[t];
        EXPECT_EQ(r.destination, c.destination);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(gD.platformRequest[c.location] == t, c.request);
        EXPECT_EQ(r.waitCounter, c.waitAfter);
        EXPECT_EQ(r.activateMinute, c.request ? 361 : 360);
        if (*c.trace) EXPECT_TRUE(logHas(std::string("setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定に") + c.trace));
        else EXPECT_FALSE(logHas("出発先と稼動時刻を未定に"));
    }
}

// With a car of another train on node 120 there is no free path: mode 0 keeps platform 1 as the
// destination, modes 1 and 2 set 255 to choose again, and in every mode the train stays at state
// 7.
TEST_F(RoutesTest, NoFreePathInTheProgramsModesHandsThePlatformChoiceBack) {
    for (int16_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        world::buildScenarioStation();
        gC.runFlg = mode;
        gC.logLevel = 2;
        int t = atHomeSignal();
        listAlone(t);
        gD.nodeState[120] = 1;  // another train's car on the way into platform 1
        gD.nodeTrain[120] = 900;
        EXPECT_EQ(runNormalRoutes(), 0);
        EXPECT_EQ(trainTable[t].destination, mode == 0 ? kPlatform1 : 255);
        EXPECT_EQ(trainTable[t].state, 7);
        EXPECT_TRUE(logHas("setPath 空きパスなし"));
    }
}

TEST_F(RoutesTest, PlatformThatCannotTakeAShuntingTrainAsItIsIsChosenAgain) {
    for (int16_t mode : {0, 3}) {
        SCOPED_TRACE(mode);
        world::buildScenarioStation();
        gC.runFlg = mode;
        gC.logLevel = 2;
        // Train 4000 stands at platform 3, which the shunting train can reach but not take as it
        // is.
        int o = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350});
        world::standAt((int16_t)o, kPlatform3, 6);
        int t = shunting(kPlatform1, kPlatform3);
        trainTable[t].via[1] = kLineOut;  // it has more to do after platform 3
        trainTable[t].trViaP = 1;
        trainTable[t].arrivalWork = 0;
        listAlone(t);
        runShuntingRoutes();
        // Mode 0 sets 255 and keeps the train waiting at 12; manual mode 3 sets 256 and halts it
        // at 5.
        EXPECT_EQ(trainTable[t].destination, mode == 0 ? 255 : 256);
        EXPECT_EQ(trainTable[t].state, mode == 0 ? 12 : 5);
        EXPECT_TRUE(logHas("setPath 番線使用不能(再考)（入換）"));
    }
}

// A shunting request with no path at all halts the train (state 5) instead of leaving it waiting.
TEST_F(RoutesTest, ImpossibleRouteHaltsTheTrain) {
    gC.logLevel = 2;
    int t = shunting(kPlatform1, kPlatform3);  // there is no path from platform 1 to platform 3
    listAlone(t);
    runShuntingRoutes();
    EXPECT_EQ(trainTable[t].state, 5);
    EXPECT_TRUE(logHas("setPath 進路構成不能（入換）"));
}

// After 40 failed attempts the turnaround track of the leaving train and of its linked train swaps
// from 17 to 18 and the counter resets; a second run of 40 swaps it back to 17.
TEST_F(RoutesTest, TurnaroundTracksSwapAfterALongWait) {
    gC.logLevel = 2;
    int t = leaving(kPlatform1);
    int linked = world::addTrain({.number = 800, .arrive = 400});
    trainTable[t].viaExtra[23] = 17;
    // via[23] holds the table index of the linked train, whose marker must change with it.
    trainTable[t].via[23] = (int16_t)linked;
    trainTable[linked].viaExtra[23] = 17;
    trainTable[t].waitCounter = 40;
    blockLine22();
    listAlone(t);
    EXPECT_EQ(runNormalRoutes(), 0);
    EXPECT_EQ(trainTable[t].viaExtra[23], 18);
    EXPECT_EQ(trainTable[linked].viaExtra[23], 18);
    EXPECT_EQ(trainTable[t].waitCounter, 0);
    EXPECT_TRUE(logHas("折返番線変更 17番→18番"));
    trainTable[t].waitCounter = 40;
    EXPECT_EQ(runNormalRoutes(), 0);
    EXPECT_EQ(trainTable[t].viaExtra[23], 17);
}

// List entries that are no train, 2000 and -5, are skipped by both passes, and the normal pass
// still returns 0.
TEST_F(RoutesTest, ListedEntryThatIsNoTrainIsSkipped) {
    gD.waitList[0] = 2000;
    gD.waitList[1] = -5;
    gD.waitCount = 2;
    EXPECT_EQ(runNormalRoutes(), 0);
    runShuntingRoutes();
    gD.waitCount = 300;  // a count from outside the list's size reads as a full list
    EXPECT_EQ(runNormalRoutes(), 0);
}
