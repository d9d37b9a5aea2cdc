// Route setting in the test station: the normal route into a platform, a shunting route to the
// station track, the route out to a line, every refusal of setPath, createPath and addViaPathEx.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/route.h"
#include "sim/trains.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

// The fixture builds routes in the test station. Helpers place trains and cars, repaint the node
// map and read back route and slot data.
class RouteTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Level 2 writes the route-search trace lines that the logHas checks look for. Level 3
        // leaves them out.
        gC.logLevel = 2;
    }
    // The map as the step leaves it before the route phases.
    void paintMap() {
        // The map is cleared and painted again before locks are applied, because a lock follows
        // the painted state of its partner node. The lock test paints a car on node A and then
        // calls applyLocks.
        world::clearNodeMap();
        paintNodeMap(0);
        applyLocks();
    }
    // Returns a train waiting at the incoming line's home signal, with number 1234 and 4 cars
    // unless given otherwise.
    int lineTrain(int16_t planned = kPlatform1, int16_t cars = 4, int16_t number = 1234) {
        int t = world::addTrain({.number = number, .planned = planned, .cars = cars});
        world::waitAtHomeSignal((int16_t)t);
        return t;
    }
    // Returns a train already standing at a location, in state 11 unless given otherwise. Its
    // planned platform is that location.
    int standing(int16_t location, int16_t state = 11, int16_t cars = 4, int16_t number = 77) {
        int t = world::addTrain({.number = number, .planned = location, .cars = cars});
        world::standAt((int16_t)t, location, state);
        return t;
    }
    // Another train's car painted on a node.
    void carOn(int node, int16_t train) {
        // Train index 500 is used throughout for a car of no test train. The refusal log prints
        // its number as 0.
        gD.nodeState[node] = 1;
        gD.nodeTrain[node] = train;
    }
    std::vector<int16_t> route(int t) const {
        std::vector<int16_t> out;
        // Reads only up to the first -1, and never past index 126. Index 127 holds a separate
        // value, checked on its own.
        for (int k = 0; k < 127 && trainTable[t].route[k] != -1; ++k) out.push_back(trainTable[t].route[k]);
        return out;
    }
    // Both ends are included, so nodes(0, 49) gives 50 nodes.
    static std::vector<int16_t> nodes(int first, int last) {
        std::vector<int16_t> out;
        for (int n = first; n <= last; ++n) out.push_back((int16_t)n);
        return out;
    }
    static std::vector<int16_t> join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The train's slot mode at the location, or 0 when it holds no slot there.
    int slotOf(int location, int t) const {
        const ZaisenEntry& e = gD.zaisenTable[location];
        for (int s = 0; s < e.count; ++s) {
            if (e.slot[s].train == t) return e.slot[s].mode;
        }
        return 0;
    }
};

}  // namespace

// ---- the three kinds of route --------------------------------------------------------------------

TEST_F(RouteTest, NormalRouteIntoAFreePlatform) {
    int t = lineTrain();
    paintMap();
    // The log line shows the route from location 23 to platform 1. Approach queues are indexed by
    // line number minus 20.
    ASSERT_EQ(setPath((int16_t)t), 0);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.destination, kPlatform1);
    EXPECT_EQ(r.pS, world::kLineInHome);
    EXPECT_EQ(r.pE, 110);  // the platform's south end
    EXPECT_EQ(r.stopNode, 147);
    EXPECT_EQ(r.homeNode, world::kLineInHome);
    EXPECT_EQ(route(t), join(nodes(0, 49), nodes(100, 149)));  // ends two nodes past the stop node
    EXPECT_EQ(r.routePos, 40);
    // The expected attribute at an index is that index mod 4. This shows the attributes stay
    // aligned with their nodes.
    EXPECT_EQ(r.routeAttr[41], 41 % 4);
    // routePos 40 + 32 = index 72. After the 50 line nodes (0..49) that index holds node 100 + (72
    // − 50) = 122.
    EXPECT_EQ(r.route[127], 122);  // 32 entries past the home signal the line is given back
    EXPECT_EQ(r.state, 7);         // the step starts the train
    // The train holds a standing slot on the line it is still on and on its destination.
    EXPECT_EQ(slotOf(kLineIn, t), kZaisenStanding);
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenStanding);
    EXPECT_EQ(gD.approachQueue[kLineIn - 20].current, t);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, t);
    EXPECT_EQ(gD.boardState[kPlatform1][2], t);
    EXPECT_TRUE(logHas("＊＊＊＊＊＊＊＊＊＊ 在線ＤＢ確認　1 (rc=0)"));
    EXPECT_TRUE(logHas("(23->1) pS=40 pE=147 パス検索"));
}

TEST_F(RouteTest, RouteReservesItsNodesAndTheLockAndRemovalFreesThem) {
    int t = lineTrain();
    paintMap();
    ASSERT_EQ(setPath((int16_t)t), 0);
    // State 1 is the state the tests use for a train on its way. The map is painted again from the
    // new route.
    trainTable[t].state = 1;
    paintMap();
    EXPECT_EQ(gD.nodeState[149], kNodeReservedAhead);
    EXPECT_EQ(gD.nodeTrain[149], t);
    EXPECT_EQ(gD.nodeState[105], kNodeReservedAhead);
    // The reservation of node 105 locks its partner node through applyLocks.
    EXPECT_EQ(gD.nodeState[world::kLockB], kNodeLocked);  // node 105 locks node 205
    EXPECT_EQ(gD.nodeState[20], kNodeReservedBehind);
    EXPECT_EQ(gD.nodeState[150], 0);
    removeTrain((int16_t)t);
    paintMap();
    // After removeTrain and a repaint, the route nodes and the locked node are all free.
    for (int n : {20, 40, 105, 149, (int)world::kLockB}) EXPECT_EQ(gD.nodeState[n], 0) << n;
    EXPECT_EQ(gD.zaisenTable[kPlatform1].count, 0);
}

TEST_F(RouteTest, ShuntingRouteToTheStationTrack) {
    // State 12 is the shunting state the other shunting tests use too.
    int s = standing(kPlatform1, 12);
    trainTable[s].destination = kTrack12;
    paintMap();
    ASSERT_EQ(setPath((int16_t)s), 0);
    const TrainRecord& r = trainTable[s];
    // The shunting route starts at the platform's north end, node 149, where the train's head
    // stands.
    EXPECT_EQ(r.pS, 149);
    EXPECT_EQ(r.pE, 410);
    EXPECT_EQ(r.stopNode, 447);  // an empty track: the first train runs to its far end
    EXPECT_EQ(r.homeNode, 149);
    EXPECT_EQ(route(s), join(nodes(141, 159), nodes(400, 449)));  // from the tail on
    // The tail is at node 141, so the head at 147 is index 147 − 141 = 6.
    EXPECT_EQ(r.routePos, 6);
    EXPECT_EQ(slotOf(kPlatform1, s), kZaisenStanding);
    EXPECT_EQ(slotOf(kTrack12, s), kZaisenStanding);
    EXPECT_EQ(gD.zaisenAux[kTrack12], 4);
    EXPECT_EQ(gD.labelTrain[kTrack12].slot1, s);
    // A shunting move inside the station leaves the line's approach queue untouched.
    EXPECT_EQ(gD.approachQueue[kLineIn - 20].current, -1);
}

TEST_F(RouteTest, RouteOutToALine) {
    // A train waiting to depart (state 11) is sent out to the outgoing line.
    int o = standing(kPlatform1, 11);
    trainTable[o].destination = kLineOut;
    paintMap();
    ASSERT_EQ(setPath((int16_t)o), 0);
    const TrainRecord& r = trainTable[o];
    EXPECT_EQ(r.stopNode, world::kLineOutExit);
    EXPECT_EQ(r.homeNode, world::kLineOutHome);
    EXPECT_EQ(r.pE, world::kLineOutHome);
    // The standing train's nodes come first, then the outgoing line's nodes up to 1152.
    EXPECT_EQ(route(o), join(nodes(141, 159), nodes(1100, 1152)));
    EXPECT_EQ(r.routePos, 6);
    EXPECT_EQ(slotOf(kLineOut, o), kZaisenStanding);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, -1);  // no label or board for a line
}

TEST_F(RouteTest, SecondTrainOnTheStationTrackStopsBehindTheFirst) {
    // The first train runs to the track's far end, node 447, and leaves 105, which is room for 5
    // cars.
    int first = standing(kTrack12, 11, 4, 70);
    EXPECT_EQ(trainTable[first].headNode, 447);
    EXPECT_EQ(checkZaisen(kTrack12), 105);
    int six = standing(kPlatform3, 12, 6, 71);
    trainTable[six].destination = kTrack12;
    paintMap();
    // Six cars do not fit in the 5 free cars.
    EXPECT_EQ(setPath((int16_t)six), kRouteTooLong);
    int five = standing(kPlatform2, 12, 5, 72);
    trainTable[five].destination = kTrack12;
    paintMap();
    ASSERT_EQ(setPath((int16_t)five), 0);
    // The 5-car train gets the stop node for the second place on the track and takes slot 1.
    EXPECT_EQ(trainTable[five].stopNode, world::stopNodeFor(kTrack12, 5, 1));
    EXPECT_EQ(trainTable[five].pE, 410);
    EXPECT_EQ(gD.zaisenTable[kTrack12].slot[1].train, five);
}

TEST_F(RouteTest, StationTrackRefusesWhileTheTrainBeyondStillMoves) {
    int first = standing(kTrack12, 11, 4, 70);
    int five = standing(kPlatform2, 12, 5, 72);
    trainTable[five].destination = kTrack12;
    paintMap();  // only the cars: nothing between the start and the end of the check is taken
    // A train beyond the end of the check that is still running in makes the path count as not
    // free.
    trainTable[first].state = 1;  // the train standing beyond the end is still running in
    EXPECT_EQ(setPath((int16_t)five), kRouteNoFreePath);
    trainTable[first].state = 11;
    EXPECT_EQ(setPath((int16_t)five), 0);
}

TEST_F(RouteTest, AStationTrackWithNoTrainBeyondTheEndWritesNoLineOfAnIndexOutOfRange) {
    for (int16_t level : {2, 3}) {
        SCOPED_TRACE(level);
        // The station is rebuilt for each log level, because the previous setPath changed the
        // tables.
        world::buildStation();
        gC.logLevel = level;
        clearLogFile();
        int s = standing(kPlatform1, 12);
        trainTable[s].destination = kTrack12;
        paintMap();
        ASSERT_EQ(setPath((int16_t)s), 0);
        EXPECT_FALSE(logHas("【範囲外】"));
        EXPECT_TRUE(logHas("パス検索") || level == 3);  // the trace is written at level 2 only
    }
}

// ---- the refusals ---------------------------------------------------------------------------------

TEST_F(RouteTest, DestinationThatCannotTakeTheTrainNow) {
    // A train standing at platform 1 makes the planned platform occupied for an arriving train.
    standing(kPlatform1);
    int t = lineTrain();
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteOccupied);
    // A train to be coupled at the platform refuses a train from an outside line.
    world::buildStation();
    gC.logLevel = 2;
    // State 6: a train waiting at the platform to be coupled.
    standing(kPlatform1, 6);
    t = lineTrain();
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteOccupied);
    // ... and a shunting train without a further via and without coupling work.
    int s = standing(kPlatform3, 12, 2, 78);
    trainTable[s].destination = kPlatform1;
    // via[22] = -1 takes away the further via. rosenNext makes platform 1 reachable from platform
    // 3.
    trainTable[s].via[22] = -1;
    gD.rosenNext[kPlatform3][2] = kPlatform1;
    EXPECT_EQ(setPath((int16_t)s), kRouteOccupied);
    // This refusal has no text of its own.
    EXPECT_EQ(setPathRefusalText(kRouteOccupied), nullptr);
}

TEST_F(RouteTest, LinkedTrainsTurnaroundTakenRefusesAndAFreeOneIsRegistered) {
    int back = world::addTrain({.number = 5001, .entrance = kLineIn, .arrive = 0});
    int t = lineTrain();
    // via[23] names the linked return train, and viaExtra[23] the turnaround location it is
    // registered at.
    trainTable[t].via[23] = (int16_t)back;
    trainTable[t].viaExtra[23] = world::kTurnaround;
    int other = world::addTrain({.number = 9});
    // Another train's standing slot at the turnaround makes the whole route refuse.
    addZaisen(world::kTurnaround, (int16_t)other, 1);
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteOccupied);
    delZaisen(world::kTurnaround, (int16_t)other);
    ASSERT_EQ(setPath((int16_t)t), 0);
    // Due the turnaround time (30 minutes) later.
    EXPECT_EQ(trainTable[back].schedArrival, 390);
    // The return train is activated four minutes before its arrival: 390 − 4 = 386.
    EXPECT_EQ(trainTable[back].activateMinute, 386);
    EXPECT_EQ(slotOf(world::kTurnaround, back), kZaisenStanding);
    EXPECT_EQ(gD.labelTrain[world::kTurnaround].slot1, back);
    EXPECT_TRUE(logHas("● 特別処理 ● 在線登録 16　折返：" + std::to_string(back) + "  rc：0"));
}

TEST_F(RouteTest, SearchForAFreePlatform) {
    standing(kPlatform1);
    int r = world::addTrain({.number = 3});
    // A slot that is only a reservation still excludes the platform from the search.
    addZaisen(kPlatform2, (int16_t)r, kZaisenReserved);  // only a reservation: not free for the search
    // Planned platform 255 asks setPath to search for a platform.
    int t = lineTrain(255);
    paintMap();
    ASSERT_EQ(setPath((int16_t)t), 0);
    // The search passes platform 1 (occupied) and platform 2 (reserved) and takes platform 3. It
    // writes both the destination and the planned platform.
    EXPECT_EQ(trainTable[t].destination, kPlatform3);
    EXPECT_EQ(trainTable[t].plannedPlatform, kPlatform3);
    EXPECT_TRUE(logHas("(x=3 rc=0) 空き番線発見"));
    // A given destination holding only a reservation is accepted.
    world::buildStation();
    r = world::addTrain({.number = 3});
    addZaisen(kPlatform2, (int16_t)r, kZaisenReserved);
    t = lineTrain(kPlatform2);
    paintMap();
    // A given destination holding only a reservation is accepted.
    EXPECT_EQ(setPath((int16_t)t), 0);
}

TEST_F(RouteTest, NoFreePlatform) {
    standing(kPlatform1);
    standing(kPlatform2);
    standing(kPlatform3);
    int t = lineTrain(255);
    paintMap();
    // When the search finds nothing, the destination stays at 255.
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePlatform);
    EXPECT_EQ(trainTable[t].destination, 255);
    EXPECT_STREQ(setPathRefusalText(kRouteNoFreePlatform), "setPath 空き番線なし");
}

TEST_F(RouteTest, SearchNeedsTheExitReachableFromTheFirteenEntriesOnly) {
    // Platform 1 lists the exit only in its 14th entry: it fails the search in the automatic modes.
    gD.rosenNext[kPlatform1][0] = kTrack12;
    // Entries 1 to 12 are filled with 99 so that none of them leads to the exit.
    for (int k = 1; k < 13; ++k) gD.rosenNext[kPlatform1][k] = 99;
    gD.rosenNext[kPlatform1][13] = kLineOut;
    int t = lineTrain(255);
    paintMap();
    ASSERT_EQ(setPath((int16_t)t), 0);
    // Platform 1 fails the search, so the next platform, platform 2, is taken.
    EXPECT_EQ(trainTable[t].destination, kPlatform2);
}

TEST_F(RouteTest, SearchedDestinationGoesBackTo255AfterARefusalAGivenOneStays) {
    int t = lineTrain(255);
    paintMap();
    // The car on node 120 blocks platform 1's path, which is the platform the search finds first.
    carOn(120, 500);
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePath);  // platform 1 was found, its path is taken
    // After a refusal a searched destination goes back to 255, while a given one stays, as the
    // next call shows.
    EXPECT_EQ(trainTable[t].destination, 255);
    trainTable[t].destination = kPlatform1;
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePath);
    EXPECT_EQ(trainTable[t].destination, kPlatform1);
}

TEST_F(RouteTest, TrainJustAheadOfTheHead) {
    int t = lineTrain();
    TrainRecord& r = trainTable[t];
    r.headNode = 36;  // short of the home signal, where the path check starts
    r.tailNode = 30;
    r.routePos = 36;
    paintMap();
    // The car stands two nodes ahead of the head, inside the stretch the path check covers.
    carOn(38, 500);
    EXPECT_EQ(setPath((int16_t)t), kRouteTrainAhead);
    EXPECT_TRUE(logHas("前に他列車あり　自分：" + std::to_string(t) + "(1234)　相手：500(0)"));
    // What the route steps wrote stays: the new route, its stop node.
    EXPECT_EQ(r.stopNode, 147);
    // Index 99 is 50 line nodes plus 49, which is platform node 149. The new route was written
    // before the refusal.
    EXPECT_EQ(r.route[99], 149);
    EXPECT_EQ(r.routePos, 36);
    // The refused train is not entered at the platform.
    EXPECT_EQ(gD.zaisenTable[kPlatform1].count, 0);
    EXPECT_STREQ(setPathRefusalText(kRouteTrainAhead), "setPath 前に他列車あり");
}

TEST_F(RouteTest, PathBlockedByAnotherTrainOrALock) {
    int t = lineTrain(kPlatform2);
    paintMap();
    // Node 120 lies on platform 1's path only, so the route to platform 2 is free.
    carOn(120, 500);  // on platform 1's path only
    EXPECT_EQ(setPath((int16_t)t), 0);
    world::buildStation();
    gC.logLevel = 2;
    t = lineTrain(kPlatform2);
    paintMap();
    carOn(world::kLockA, 500);  // a car on node A of the lock pair locks node B on platform 2's path
    applyLocks();
    // The locked node carries no train, yet it still blocks the path.
    EXPECT_EQ(gD.nodeTrain[world::kLockB], -1);
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePath);
    EXPECT_STREQ(setPathRefusalText(kRouteNoFreePath), "setPath 空きパスなし");
}

// Node 130 lies between the path's start and end. The states listed with 0 let the path through,
// and the others refuse it unless the routed train owns the node.
TEST_F(RouteTest, WhatBlocksAPathBetweenItsStartAndEnd) {
    struct Case {
        int16_t state;
        int16_t owner;  // nodeTrain of the node; -2 the routed train itself
        int result;
    } cases[] = {
        {202, -1, 0}, {203, -1, 0}, {205, -1, 0}, {206, -1, 0}, {253, -1, 0}, {241, -1, 0}, {245, -1, 0},
        {10005, -1, 0}, {201, -1, -4}, {204, -1, -4}, {251, 500, -4}, {252, 500, -4}, {254, -1, -4},
        {255, -1, -4}, {3, 500, -4}, {3, -2, 0}, {251, -2, 0},
    };
    for (const Case& c : cases) {
        world::buildStation();
        int t = lineTrain();
        paintMap();
        gD.nodeState[130] = c.state;
        // -2 in a case stands for the routed train itself.
        gD.nodeTrain[130] = c.owner == -2 ? (int16_t)t : c.owner;
        EXPECT_EQ(setPath((int16_t)t), c.result) << c.state << " " << c.owner;
    }
    // Beyond the end of the check (here the stop node 147 and on) nothing blocks.
    world::buildStation();
    int t = lineTrain();
    paintMap();
    // Node 148 lies past the stop node 147, outside the stretch the check covers.
    carOn(148, 500);
    EXPECT_EQ(setPath((int16_t)t), 0);
}

TEST_F(RouteTest, SecondPathIsTriedWhenTheFirstIsBlocked) {
    // Each run gives a first and a last node, inclusive. The second path leaves the line at node
    // 49, passes 500..509 and joins the platform at 110.
    const int16_t runs[3][2] = {{0, 49}, {500, 509}, {110, 159}};
    int second = world::addPath(kLineIn, kPlatform1, runs, 3);
    ASSERT_GE(second, 0);
    int t = lineTrain();
    paintMap();
    // Node 105 lies on the first path only, so the search falls back to the second.
    carOn(105, 500);
    ASSERT_EQ(setPath((int16_t)t), 0);
    // Index 50 is the first node after the line's 50 nodes. Node 500 there shows that the second
    // path was used.
    EXPECT_EQ(trainTable[t].route[50], 500);
}

TEST_F(RouteTest, UnitThatMayNotJoinAWaitingTrain) {
    // A 2-car train waits on track 12 in state 6, to be coupled.
    standing(kTrack12, 6, 2, 70);
    int u = standing(kPlatform3, 11, 2, 71);
    // Inbound type 9 and arrival work 0 together block the unit from joining.
    trainTable[u].inType = 9;
    trainTable[u].arrivalWork = 0;
    trainTable[u].destination = kTrack12;
    paintMap();
    EXPECT_EQ(setPath((int16_t)u), kRouteCouplingBlocked);
    trainTable[u].arrivalWork = 2;  // coupling work: allowed in
    // Only this refusal is ruled out here, since other checks may still refuse the move.
    EXPECT_NE(setPath((int16_t)u), kRouteCouplingBlocked);
}

TEST_F(RouteTest, TooLong) {
    int t = lineTrain(kPlatform1, 9);
    paintMap();
    // A 9-car train meets a usable length of 8 and is refused.
    EXPECT_EQ(setPath((int16_t)t), kRouteTooLong);  // usable length 8
    world::buildStation();
    t = lineTrain(kPlatform1, 7);
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteTooLong);  // the platform has 6 cars
    // The same 7-car train is accepted once its inbound type name carries this mark.
    setText(trainTable[t].inTypeName, "単");
    EXPECT_EQ(setPath((int16_t)t), 0);
    EXPECT_STREQ(setPathRefusalText(kRouteTooLong), "setPath 編成長異常");
}

TEST_F(RouteTest, ManualModesLetADeadheadToATrackWithoutPlatform) {
    // bansenKind 0 marks platform 2 as a track without a platform.
    gD.bansenKind[kPlatform2] = 0;
    int t = lineTrain(kPlatform2);
    setText(trainTable[t].inTypeName, "回");
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteTooLong);
    // Run mode 3 accepts the deadhead that the default mode refused.
    gC.runFlg = 3;
    EXPECT_EQ(setPath((int16_t)t), 0);
}

TEST_F(RouteTest, NotACandidate) {
    // Track 12 is not a destination the incoming line can take, so the route cannot be built.
    int t = lineTrain(kTrack12);
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteImpossible);
    EXPECT_STREQ(setPathRefusalText(kRouteImpossible), "setPath 進路構成不能");
}

TEST_F(RouteTest, PassengerTrainMayNotLeaveATrackWithoutPlatformForALine) {
    // A train in state 12 stands on track 12 and is sent to the outgoing line.
    int s = standing(kTrack12, 12);
    trainTable[s].destination = kLineOut;
    trainTable[s].via[22] = -1;
    paintMap();
    EXPECT_EQ(setPath((int16_t)s), kRouteImpossible);
    EXPECT_TRUE(logHas("■■■ ホーム長０線発の進路構成不能（Ａ） ■■■"));
    EXPECT_TRUE(logHas("■■■ 当該列車の入換禁止設定を強制解除 ■■■"));
    // The first refusal also cleared the train's shunting ban, writing 51 into via[22], the same
    // value the addViaPathEx tests use.
    EXPECT_EQ(trainTable[s].via[22], 51);
    gC.runFlg = 3;
    clearLogFile();
    // In mode 3 the same refusal is logged with the manual-mode marker, and the ban is not cleared
    // again.
    EXPECT_EQ(setPath((int16_t)s), kRouteImpossible);
    EXPECT_TRUE(logHas("（Ｍ）"));
    EXPECT_FALSE(logHas("強制解除"));
    // A deadhead may go; and so may a train waiting to depart (state 11) where platform 11 exists,
    // since the rule reads the platform table at the index of the state.
    setText(trainTable[s].outTypeName, "回");
    // With the deadhead mark on the outbound type the departure is allowed.
    EXPECT_EQ(setPath((int16_t)s), 0);
    world::buildStation();
    gD.bansenKind[11] = 8;
    s = standing(kTrack12, 11);
    trainTable[s].destination = kLineOut;
    paintMap();
    EXPECT_EQ(setPath((int16_t)s), 0);
}

TEST_F(RouteTest, ForbiddenDepartureKeepsASearchedDestination) {
    standing(kPlatform1, 11, 2, 80);
    standing(kPlatform2, 11, 2, 81);
    standing(kPlatform3, 11, 2, 82);
    // All three platforms are occupied, and run mode 3 skips the exit test.
    gC.runFlg = 3;  // no exit test in the search
    int s = standing(kTrack12, 12, 2, 83);
    setText(trainTable[s].inTypeName, "単");  // may use a track without a platform...
    trainTable[s].destination = 255;
    paintMap();
    // ...so the search finds the line, but the departure rule looks at the outbound type.
    EXPECT_EQ(setPath((int16_t)s), kRouteImpossible);
    // The refusal leaves the destination the search found in place; it does not return to 255.
    EXPECT_EQ(trainTable[s].destination, kLineOut);
}

TEST_F(RouteTest, BadStates) {
    int t = lineTrain();
    paintMap();
    // 256, 254, 253 and 10005 are not destinations setPath can route to.
    for (int16_t d : {256, 254, 253, 10005}) {
        trainTable[t].destination = d;
        EXPECT_EQ(setPath((int16_t)t), kRouteBadState) << d;
    }
    EXPECT_EQ(setPath(-1), kRouteBadState);
    // Indexes -1 and 2000 name no train in the table.
    EXPECT_EQ(setPath(2000), kRouteBadState);
    EXPECT_STREQ(setPathRefusalText(kRouteBadState), "setPath 状態異常");
    EXPECT_STREQ(setPathRefusalText(kRouteCouplingBlocked), "setPath 番線使用不能(再考)");
}

TEST_F(RouteTest, DestinationEqualToTheLocationMeansThePlannedPlatform) {
    int o = standing(kPlatform1, 11);
    trainTable[o].plannedPlatform = kLineOut;
    paintMap();
    ASSERT_EQ(setPath((int16_t)o), 0);
    // A standing train whose destination is its own location is routed to its planned platform.
    EXPECT_EQ(trainTable[o].destination, kLineOut);
}

TEST_F(RouteTest, RefusalKeepsItsDirectionFlip) {
    // -1 makes the train turn round for platform 2.
    gD.rosenDirCheck[kPlatform2] = -1;
    int t = lineTrain(kPlatform2);
    paintMap();
    carOn(208, 500);  // the train now checks from the north end of platform 2: 212 is its stop node
    // Head and tail are saved before the call so the swap can be checked.
    int16_t head = trainTable[t].headNode, tail = trainTable[t].tailNode;
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePath);
    // The train was turned round for the destination and stays turned round.
    EXPECT_EQ(trainTable[t].direction, -1);
    EXPECT_EQ(trainTable[t].headNode, tail);
    EXPECT_EQ(trainTable[t].tailNode, head);
}

TEST_F(RouteTest, PathThatDoesNotHoldTheTrainIsRefusedAsBadData) {
    int o = standing(kPlatform1, 11);
    trainTable[o].destination = kLineOut;
    int p = world::pathIndex(kPlatform1, kLineOut);
    // The path to the line starts past the standing train.
    for (int k = 0; k < 128; ++k) gD.pathNode[p][k] = k < 60 ? (int16_t)(1100 + k) : -1;
    std::vector<int16_t> before = route(o);
    paintMap();
    EXPECT_EQ(setPath((int16_t)o), kRouteImpossible);
    EXPECT_TRUE(logHas("【ＤＢ異常】"));
    // The refused train keeps its old route and gets no slot on the line.
    EXPECT_EQ(route(o), before);
    EXPECT_EQ(slotOf(kLineOut, o), 0);
}

TEST_F(RouteTest, PathWithAnOutOfRangeNodeIsNotUsed) {
    int t = lineTrain();
    int p = world::pathIndex(kLineIn, kPlatform1);
    // Node 4000 lies beyond the node range, so the only path to platform 1 is dropped and no path
    // is left.
    gD.pathNode[p][60] = 4000;
    paintMap();
    EXPECT_EQ(setPath((int16_t)t), kRouteNoFreePath);
    EXPECT_TRUE(logHas("【ＤＢ異常】"));
}

TEST_F(RouteTest, SingleTrackLine21) {
    int16_t runs[2][2] = {{310, 359}, {650, 699}};
    world::addPath(kPlatform3, world::kSingleTrack, runs, 2);
    gD.rosenNext[kPlatform3][2] = world::kSingleTrack;
    // -1 leaves the single-track line free for this departure.
    gD.singleTrack[0] = -1;
    int o = standing(kPlatform3, 11);
    trainTable[o].destination = world::kSingleTrack;
    paintMap();
    ASSERT_EQ(setPath((int16_t)o), 0);
    EXPECT_EQ(gD.singleTrack[0], 7);
    // After the departure the line is set to 7 with the minute 363.
    EXPECT_EQ(gD.singleTrack[1], 363);
    // After 18:00 the line is opened for good.
    world::buildStation();
    world::addPath(kPlatform3, world::kSingleTrack, runs, 2);
    gD.rosenNext[kPlatform3][2] = world::kSingleTrack;
    // Minute 1090 is 18:10, after the 18:00 the comment gives.
    gD.clockMinute = 1090;
    gD.singleTrack[0] = 2;
    o = standing(kPlatform3, 11);
    trainTable[o].destination = world::kSingleTrack;
    paintMap();
    ASSERT_EQ(setPath((int16_t)o), 0);
    EXPECT_EQ(gD.singleTrack[0], 256);
}

// ---- createPath -----------------------------------------------------------------------------------

TEST_F(RouteTest, CreatePathPlacesTheTrainOnItsEntrance) {
    int t = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 364, .cars = 4});
    gD.clockMinute = 362;
    // The train is due at 364 with the clock at 362. It is activated at 363 with an entry delay of
    // 2.
    ASSERT_EQ(createPath((int16_t)t), 0);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.location, kLineIn);
    EXPECT_EQ(r.destination, kPlatform1);
    EXPECT_EQ(r.trainNo, 1234);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.headNode, world::kLineInAppear);
    EXPECT_EQ(r.homeNode, world::kLineInHome);
    EXPECT_EQ(r.stopNode, world::kLineInHome);
    EXPECT_EQ(route(t), nodes(0, 42));
    EXPECT_EQ(r.routePos, 30);
    // The head appears at route index 30, and the tail is six route entries behind it.
    EXPECT_EQ(r.tailNode, 24);
    EXPECT_EQ(r.trainLength, 4);
    EXPECT_EQ(r.activateMinute, 363);
    EXPECT_EQ(r.entryDelay, 2);
    EXPECT_EQ(r.fixedDestination, -1);
    EXPECT_EQ(slotOf(kLineIn, t), kZaisenStanding);
    // Unlike setPath, createPath only reserves the planned platform.
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenReserved);
    EXPECT_EQ(gD.approachQueue[kLineIn - 20].current, t);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, t);
    // Label status 5 is what a newly entered train is expected to have on its platform label.
    EXPECT_EQ(gD.labelText[kPlatform1][0].status, 5);
    EXPECT_EQ(gD.boardState[kPlatform1][2], t);
    EXPECT_TRUE(logHas("有効編成長：4 両　前部補正：0 両　運番(0,0)"));
    EXPECT_TRUE(logHas("目的地：1 　予約結果：0 "));
}

TEST_F(RouteTest, CreatePathNumbersDeadheadsAndFillsThePlatformCopies) {
    // A train with the deadhead mark and type 4.
    int t = world::addTrain({.number = 1234, .mark = "回", .type = 4, .planned = kPlatform1});
    trainTable[t].inPlatform = -1;
    trainTable[t].outPlatform = -1;
    trainTable[t].via[0] = kTrack12;
    trainTable[t].via[1] = kPlatform2;
    trainTable[t].via[2] = kPlatform3;
    trainTable[t].via[3] = 11;  // platform 11 itself does not count
    ASSERT_EQ(createPath((int16_t)t), 0);
    // The deadhead gets 10000 added to its number: 10000 + 1234 = 11234.
    EXPECT_EQ(trainTable[t].trainNo, 11234);
    EXPECT_EQ(trainTable[t].inPlatform, kPlatform1);
    // The out platform is the last via that is one of the platforms, here platform 3. Track 12 and
    // platform 11 do not count.
    EXPECT_EQ(trainTable[t].outPlatform, kPlatform3);
}

TEST_F(RouteTest, CreatePathHandsThePlatformsToTheRunMode) {
    struct Case {
        int16_t runFlg, closed, planned, via0, via1;
    } cases[] = {
        {0, 0, kPlatform1, kPlatform2, kTrack12},
        {0, 1, 255, kPlatform2, kTrack12},  // a closed platform in mode 0
        {1, 0, 255, 255, kTrack12},
        {2, 0, 255, 255, kTrack12},
        {3, 0, 256, 256, kTrack12},
        {4, 1, 256, 256, kTrack12},
    };
    // Per case, the run mode and the closure of platform 1 decide the planned platform and the
    // vias. 255 means search and 256 is the other value the run mode uses. Track 12 in via[1] is
    // never changed.
    for (const Case& c : cases) {
        world::buildStation();
        gC.runFlg = c.runFlg;
        gC.closedPlatform[kPlatform1] = c.closed;
        int t = world::addTrain({.number = 5, .planned = kPlatform1});
        trainTable[t].via[0] = kPlatform2;
        trainTable[t].via[1] = kTrack12;
        ASSERT_EQ(createPath((int16_t)t), 0);
        EXPECT_EQ(trainTable[t].plannedPlatform, c.planned) << c.runFlg;
        EXPECT_EQ(trainTable[t].destination, c.planned);
        EXPECT_EQ(trainTable[t].via[0], c.via0);
        EXPECT_EQ(trainTable[t].via[1], c.via1);
    }
}

TEST_F(RouteTest, CreatePathWaitsForTheEntranceAndTheSingleTrack) {
    int t = world::addTrain({.number = 5, .planned = kPlatform1});
    int blocker = world::addTrain({.number = 6});
    // A standing slot on the entrance line keeps the new train out.
    addZaisen(kLineIn, (int16_t)blocker, 1);
    EXPECT_EQ(createPath((int16_t)t), -2);
    // A train that could not enter stays at location 0.
    EXPECT_EQ(trainTable[t].location, 0);
    // Line 21 lets a train in only while trains may still come and its interval has passed.
    int s = world::addTrain({.number = 7, .entrance = world::kSingleTrack, .planned = kPlatform3});
    // -4 is the value the world sets up for the single-track line at start, and it keeps trains
    // out.
    EXPECT_EQ(gD.singleTrack[0], -4);
    EXPECT_EQ(createPath((int16_t)s), -2);
    gD.singleTrack[0] = 2;
    gD.singleTrack[1] = 361;
    // State 2 with minute 361 still refuses until the clock reaches 361.
    EXPECT_EQ(createPath((int16_t)s), -2);
    gD.clockMinute = 361;
    ASSERT_EQ(createPath((int16_t)s), 0);
    // Entering sets the single-track state to 1.
    EXPECT_EQ(gD.singleTrack[0], 1);
    EXPECT_EQ(trainTable[s].headNode, world::kSingleTrackAppear);
}

TEST_F(RouteTest, CreatePathRefusesALineWhosePathDoesNotHoldTheTrain) {
    // Entrance 24's path does not hold the train, so it is not placed: it gets no location and no
    // route.
    int t = world::addTrain({.number = 5, .entrance = 24, .planned = kPlatform1});
    EXPECT_EQ(createPath((int16_t)t), -2);
    EXPECT_TRUE(logHas("【ＤＢ異常】"));
    EXPECT_EQ(trainTable[t].location, 0);
    EXPECT_EQ(trainTable[t].route[0], -1);
}

TEST_F(RouteTest, CreatePathPlacesATrainLongerThanItsLineWithItsTailAtTheRoutesStart) {
    // 15 counted cars and 2 leading slots need 17 places behind the appearance node at index 30.
    int u = world::addTrain({.number = 6, .cars = 16});
    trainTable[u].frontCorrection = 2;
    ASSERT_EQ(createPath((int16_t)u), 0);
    EXPECT_EQ(trainTable[u].location, kLineIn);
    EXPECT_EQ(trainTable[u].routePos, 30);
    EXPECT_EQ(trainTable[u].headNode, world::kLineInAppear);
    // The train's tail is pinned to the first node of the route.
    EXPECT_EQ(trainTable[u].tailNode, trainTable[u].route[0]);
    EXPECT_EQ(slotOf(kLineIn, u), kZaisenStanding);
}

// ---- addViaPathEx ---------------------------------------------------------------------------------

TEST_F(RouteTest, AddViaPathExRefusals) {
    int t = standing(kPlatform1, 11);
    trainTable[t].via[22] = 51;
    // Locations 11 and 20 lie outside the station tracks 12..19, so both are refused with -1.
    EXPECT_EQ(addViaPathEx((int16_t)t, 11), -1);
    EXPECT_EQ(addViaPathEx((int16_t)t, 20), -1);
    trainTable[t].via[7] = 3;
    // A via already set in entry 7 refuses the command with -2.
    EXPECT_EQ(addViaPathEx((int16_t)t, kTrack12), -2);
    trainTable[t].via[7] = -1;
    trainTable[t].via[22] = -1;
    // Without the shunting setting in via[22] the command is refused with -3.
    EXPECT_EQ(addViaPathEx((int16_t)t, kTrack12), -3);
}

TEST_F(RouteTest, AddViaPathExSendsTheTrainToTheTrackAndKeepsItsVias) {
    // The clock stands at 371, one minute after the train's arrival at 370.
    gD.clockMinute = 371;
    int t = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 400});
    world::standAt((int16_t)t, kPlatform1, 11);
    TrainRecord& r = trainTable[t];
    r.via[22] = 51;
    r.via[0] = kPlatform3;
    r.viaTime[0] = 395;
    r.viaExtra[0] = 3;
    ASSERT_EQ(addViaPathEx((int16_t)t, kTrack12), 0);
    EXPECT_EQ(r.via[0], kTrack12);
    // 374 is three minutes past the clock's 371. The activation minute gets the same value.
    EXPECT_EQ(r.viaTime[0], 374);  // passengers get time to leave the train
    EXPECT_EQ(r.viaExtra[0], 10000);
    EXPECT_EQ(r.arrivalWork, 10000);
    // The inserted entry 256 is timed 10 minutes before the kept via: 395 − 10 = 385.
    EXPECT_EQ(r.via[1], 256);
    EXPECT_EQ(r.viaTime[1], 385);  // the kept entry's time - 10
    EXPECT_EQ(r.viaExtra[1], 10000);
    // The old first via moves down two places with its time and extra.
    EXPECT_EQ(r.via[2], kPlatform3);
    EXPECT_EQ(r.viaTime[2], 395);
    EXPECT_EQ(r.viaExtra[2], 3);
    EXPECT_EQ(r.via[3], -1);
    EXPECT_EQ(r.trViaP, 1);
    EXPECT_EQ(r.destination, kTrack12);
    EXPECT_EQ(r.plannedPlatform, kTrack12);
    // State 12 is the shunting state.
    EXPECT_EQ(r.state, 12);
    EXPECT_EQ(r.activateMinute, 374);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, t);
    EXPECT_EQ(std::string(gD.labelText[kPlatform1][0].numberText), "入換列車");
    EXPECT_TRUE(logHas("addViaPathEx ＊＊＊＊＊ 12 経由任意ホームへの転線パス追加 ＊＊＊＊＊"));
}

TEST_F(RouteTest, AddViaPathExWithoutViasTakesTheDepartureTime) {
    int t = world::addTrain({.number = 1234, .planned = kPlatform1, .depart = 400});
    world::standAt((int16_t)t, kPlatform1, 11);
    TrainRecord& r = trainTable[t];
    r.via[22] = 51;
    r.inType = 4;
    // With the direction check set to 1 the train does not turn on the track.
    gD.rosenDirCheck[kTrack12] = 1;  // the track differs from the exit line: no turn there
    ASSERT_EQ(addViaPathEx((int16_t)t, kTrack12), 0);
    EXPECT_EQ(r.viaTime[0], 361);
    // With no vias the second entry is timed 10 minutes before the departure: 400 − 10 = 390.
    EXPECT_EQ(r.viaTime[1], 390);
    EXPECT_EQ(r.viaExtra[1], 0);
    EXPECT_EQ(r.via[2], -1);
}

TEST_F(RouteTest, AddViaPathExToAnExternalTurnaroundMakesTheReturningTrain) {
    gD.rosenNext[kPlatform1][2] = world::kTurnaround;
    int t = world::addTrain({.number = 1234, .planned = kPlatform1, .depart = 380});
    world::standAt((int16_t)t, kPlatform1, 11);
    trainTable[t].via[22] = 51;
    trainTable[t].inType = 4;
    // The new return train takes the next free index, so its index equals the old count.
    int count = gD.trainCount;
    // Track 16 counts as a station track for the command (12..19).
    ASSERT_EQ(addViaPathEx((int16_t)t, world::kTurnaround), 0);
    EXPECT_EQ(gD.trainCount, count + 1);
    EXPECT_EQ(trainTable[t].viaTime[1], 391);  // the turnaround time after the move
    EXPECT_EQ(trainTable[t].via[23], count);
    // The train's planned platform becomes the outgoing line.
    EXPECT_EQ(trainTable[t].plannedPlatform, kLineOut);
}
