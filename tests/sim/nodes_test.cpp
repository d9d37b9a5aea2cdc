// The node-state map: reservations, marks and cars painted from the trains, closed platforms and the
// lock pass.
#include <gtest/gtest.h>

#include "sim/nodes.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

class NodeMapTest : public WorldTest {
protected:
    // A moving train (state 9) on the route from line 21 into platform 1 (nodes 0..49, 100..149),
    // its head at route index headIndex.
    int movingTrain(int headIndex, int cars = 4) {
        int t = world::addTrain({.number = 501, .cars = (int16_t)cars});
        TrainRecord& r = trainTable[t];
        int p = world::pathIndex(world::kLineIn, world::kPlatform1);
        for (int k = 0; k < 128; ++k) {
            r.route[k] = k < 100 ? gD.pathNode[p][k] : -1;
            r.routeAttr[k] = gD.pathAngle[p][k];
        }
        r.state = 9;
        r.direction = 1;
        r.routePos = (int16_t)headIndex;
        r.headNode = r.route[headIndex];
        r.tailNode = r.route[headIndex + 2 - 2 * cars];
        r.homeNode = world::kLineInHome;
        r.stopNode = 147;
        return t;
    }
    int16_t at(int node) const { return gD.nodeState[node]; }
};

}  // namespace

TEST_F(NodeMapTest, TrainsNotYetAppearedOrGoneAreNotPainted) {
    int t = movingTrain(30);
    for (int16_t state : {0, -1}) {
        trainTable[t].state = state;
        world::clearNodeMap();
        EXPECT_EQ(paintTrain((int16_t)t), -1);
        for (int n = 0; n < kNodes; ++n) ASSERT_EQ(at(n), 0) << n;
    }
    EXPECT_EQ(paintTrain(-1), -1);
    EXPECT_EQ(paintTrain(1024), -1);
}

TEST_F(NodeMapTest, MovingTrainReservesAheadOfTailBehindItAndPassableFromHome) {
    // Head on node 110 (index 60), tail on node 104: the whole train is past the home signal (40).
    int t = movingTrain(60);
    world::clearNodeMap();
    ASSERT_EQ(paintTrain((int16_t)t), 0);
    EXPECT_EQ(at(149), kNodeReservedAhead);
    EXPECT_EQ(at(113), kNodeReservedAhead);
    EXPECT_EQ(gD.nodeTrain[113], t);
    EXPECT_EQ(at(112), 204);  // the mark two entries in front of the head
    for (int n : {110, 108, 106, 104}) {
        EXPECT_EQ(at(n), world::kVehicleEmu) << n;
        EXPECT_EQ(gD.nodeTrain[n], t);
    }
    EXPECT_EQ(at(109), kNodeReservedAhead);  // between the cars, ahead of the tail
    EXPECT_EQ(at(103), kNodeReservedBehind);
    EXPECT_EQ(at(41), kNodeReservedBehind);
    EXPECT_EQ(at(40), kNodePassable);  // from the home signal back
    EXPECT_EQ(at(0), kNodePassable);
    EXPECT_EQ(gD.nodeTrain[40], -1);  // passable nodes name no train
    EXPECT_EQ(at(150), 0);            // past the route's end
    // The car on a node takes the angle of its route entry.
    EXPECT_EQ(gD.nodeDrawAngle[110], trainTable[t].routeAttr[60]);
}

TEST_F(NodeMapTest, PastItsEndNodeTheRouteFromStartIsPassable) {
    int t = movingTrain(60);
    trainTable[t].progress = 2;
    trainTable[t].pS = 45;
    world::clearNodeMap();
    paintTrain((int16_t)t);
    EXPECT_EQ(at(46), kNodeReservedBehind);
    EXPECT_EQ(at(45), kNodePassable);
    EXPECT_EQ(at(44), kNodePassable);  // 253 holds until the walk meets the tail again
    EXPECT_EQ(at(0), kNodePassable);
}

TEST_F(NodeMapTest, ReservationOnlyTakesFreeOrPassableNodesAndCarsTakeAnything) {
    int t = movingTrain(60);
    world::clearNodeMap();
    gD.nodeState[130] = kNodeLocked;
    gD.nodeState[131] = 10005;  // a timed hold
    gD.nodeState[132] = 205;    // another train's mark
    gD.nodeState[133] = 3;      // another train's car
    gD.nodeState[134] = kNodePassable;
    gD.nodeState[108] = kNodeLocked;  // under a car of this train
    paintTrain((int16_t)t);
    EXPECT_EQ(at(130), kNodeLocked);
    EXPECT_EQ(at(131), 10005);
    EXPECT_EQ(at(132), 205);
    EXPECT_EQ(at(133), 3);
    EXPECT_EQ(at(134), kNodeReservedAhead);
    EXPECT_EQ(at(108), world::kVehicleEmu);
}

TEST_F(NodeMapTest, MarkByStateAndDirection) {
    struct Case {
        int16_t state, direction, mark;
    } cases[] = {
        {1, 1, 204}, {2, -1, 201}, {8, 1, 204}, {9, -1, 201}, {3, 1, 205}, {10, -1, 202}, {11, 1, 205},
        {12, -1, 202}, {5, 1, 206}, {7, -1, 203}, {13, 1, 206}, {6, 1, 0}, {21, -1, 0}, {11, 0, 0},
    };
    for (const Case& c : cases) {
        world::buildStation();
        int t = movingTrain(60);
        trainTable[t].state = c.state;
        trainTable[t].direction = c.direction;
        world::clearNodeMap();
        paintTrain((int16_t)t);
        EXPECT_EQ(at(112), c.mark)
            << "state " << c.state << " direction " << c.direction;
        EXPECT_EQ(at(110), world::kVehicleEmu);
    }
}

TEST_F(NodeMapTest, UnknownLeadingCarCarriesTheMarkInFrontOfTheFirstRealCar) {
    int t = movingTrain(60);
    TrainRecord& r = trainTable[t];
    r.state = 11;  // standing: no reservation
    r.formation[0] = 255;
    world::clearNodeMap();
    paintTrain((int16_t)t);
    EXPECT_EQ(at(112), 0);    // no mark in front of an unknown car
    EXPECT_EQ(at(110), 205);  // it stands on the unknown car's place
    EXPECT_EQ(at(108), world::kVehicleEmu);
}

TEST_F(NodeMapTest, OutOfRangeNodesAndIndexesPaintNothing) {
    gC.logLevel = 2;
    int t = movingTrain(60);
    TrainRecord& r = trainTable[t];
    r.route[58] = 1500;  // under the second car
    r.route[70] = -7;
    world::clearNodeMap();
    EXPECT_EQ(paintTrain((int16_t)t), 0);
    EXPECT_EQ(at(110), world::kVehicleEmu);
    EXPECT_TRUE(logHas("【範囲外】"));
    // A head index outside the route paints no car and no mark.
    r.routePos = 300;
    world::clearNodeMap();
    EXPECT_EQ(paintTrain((int16_t)t), 0);
    EXPECT_EQ(at(110), kNodeReservedAhead);
}

TEST_F(NodeMapTest, ClosedPlatformGlyphsComeBeforeTheTrains) {
    gC.closedPlatform[world::kPlatform2] = 1;
    gC.closedPlatform[world::kPlatform3] = 1;
    int first = gD.stopNodeS[world::kPlatform3][6];
    int t = world::addTrain({.number = 9, .cars = 2});
    trainTable[t].direction = -1;
    world::standAt((int16_t)t, world::kPlatform3);  // stands on the glyph nodes of platform 3
    world::clearNodeMap();
    paintNodeMap(0);
    int n2 = gD.stopNodeS[world::kPlatform2][6];
    const int16_t glyph[6] = {241, 242, 243, 244, 245, 241};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at(n2 + k), glyph[k]);
    EXPECT_EQ(at(trainTable[t].headNode), world::kVehicleEmu);
    EXPECT_EQ(trainTable[t].headNode, first);
}

TEST_F(NodeMapTest, ClosedPlatformWithoutStopNodeOrAtTheMapsEndStaysInside) {
    gC.closedPlatform[4] = 1;  // platform 4 has no track: its stop node is -1
    gC.closedPlatform[5] = 1;
    gD.stopNodeS[5][6] = 1197;
    world::clearNodeMap();
    paintNodeMap(0);
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(1197), 241);
    EXPECT_EQ(at(1199), 243);
}

TEST_F(NodeMapTest, StationaryPassPaintsOnlyStandingTrains) {
    int moving = movingTrain(60);
    int standing = world::addTrain({.number = 7, .planned = world::kPlatform3});
    world::standAt((int16_t)standing, world::kPlatform3);
    world::clearNodeMap();
    paintNodeMap(1);
    EXPECT_EQ(at(trainTable[standing].headNode), world::kVehicleEmu);
    EXPECT_EQ(at(110), 0);
    paintNodeMap(0);
    EXPECT_EQ(at(110), world::kVehicleEmu);
    EXPECT_EQ(gD.nodeTrain[110], moving);
}

TEST_F(NodeMapTest, LockPassTable) {
    struct Case {
        int16_t a, b, afterApply, afterRoutePass;
    } cases[] = {
        {world::kVehicleEmu, 0, 254, 254},
        {kNodeReservedAhead, 0, 254, 254},
        {205, kNodePassable, 254, kNodePassable},  // B in 253 locks only in applyLocks
        {kNodeReservedBehind, 10003, 254, 254},   // a timed hold is locked over
        {kNodeReservedAhead, kNodeReservedBehind, kNodeReservedBehind, kNodeReservedBehind},
        {kNodePassable, 0, 0, 0},                  // A passable locks nothing
        {10004, 0, 0, 0},                          // nor a timed hold
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int form = 0; form < 2; ++form) {
            world::clearNodeMap();
            gD.nodeState[world::kLockA] = c.a;
            gD.nodeState[world::kLockB] = c.b;
            if (form == 0) applyLocks();
            else applyLockPass(0);
            EXPECT_EQ(at(world::kLockB), form == 0 ? c.afterApply : c.afterRoutePass) << c.a << " " << c.b;
        }
    }
}

TEST_F(NodeMapTest, LockDatabaseOutsideTheMapIsSkipped) {
    gD.lockA[1] = 1200;
    gD.lockB[1] = 5;
    gD.lockA[2] = 6;
    gD.lockB[2] = -3;
    gD.lockCount = 3;
    world::clearNodeMap();
    gD.nodeState[6] = 1;
    gD.nodeState[world::kLockA] = 1;
    applyLocks();
    EXPECT_EQ(at(5), 0);
    EXPECT_EQ(at(world::kLockB), kNodeLocked);
    gD.lockCount = 500;  // more pairs than the table holds
    EXPECT_EQ(applyLocks(), 0);
}
