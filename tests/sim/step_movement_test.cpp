// The first two phases of the step: appearance at its ticks, first moves, the extra-train level, the
// shunting permission, the departure announcement, the waiting list, and the movement pass with its
// home signals and exits, which end the pass.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/census.h"
#include "sim/occupancy.h"
#include "sim/route.h"
#include "sim/run_numbers.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform3;
using world::kSingleTrack;
using world::kTrack12;

// Fixture whose helpers build a train due at 370 and a train already moving on an entrance line;
// the world comes from StepTest, and each looped case calls world::buildScenarioStation again so
// that no state carries over between cases.
class MovementTest : public StepTest {
protected:
    // A train of the 06:10 kind, due at 06:06.
    int dueTrain(int16_t number = 1234) { return world::addTrain({.number = number, .arrive = 370, .depart = 372}); }
    // A train placed on its entrance line and moving (state 9), ten nodes short of its home signal.
    int movingOnLine(int16_t entrance, int16_t planned, int16_t number) {
        // Only the entrance, the planned platform and the arrival minute are given here; the other
        // fields keep the values world::addTrain gives them.
        int t = world::addTrain({.number = number, .entrance = entrance, .planned = planned, .arrive = 370});
        // The route from the entrance must be built (0) before the state is forced, or the
        // movement pass would have no route to move the train along.
        EXPECT_EQ(createPath((int16_t)t), 0);
        // Forcing state 9 skips appearance and the first move, so the next tick's movement pass
        // already advances it; nine ticks bring the head to 39 or 639 and the tenth to the home
        // signal.
        trainTable[t].state = 9;
        return t;
    }
};

// One placement check: the train's direction, whether it turns round outside the station
// (viaExtra[23] set to kTurnaround), and the tick of minute 366 at which it must first reach state
// 3.
struct PlacementCase {
    int16_t direction;
    int turnsOutside;
    int tick;
};

}  // namespace

// Placement happens in the train's placement minute at the first tick from 10 on that suits its
// direction; minute 366 is four minutes before the arrival at 370.
TEST_F(MovementTest, TrainIsPlacedOnlyFromTick10AtTheTickOfItsDirection) {
    // A direction of 1 takes tick 10 and a direction of -1 waits for 12, as the remainders mod 6
    // note; with the turnaround marker the odd tick 11 is already looked at.
    const PlacementCase cases[] = {
        {1, 0, 10},   // 10 mod 6 = 4
        {-1, 0, 12},  // 12 mod 6 = 0
        {-1, 1, 11},  // turning round outside the station: looked at in odd ticks too
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.tick);
        world::buildScenarioStation();
        int t = dueTrain();
        trainTable[t].direction = c.direction;
        if (c.turnsOutside) trainTable[t].viaExtra[23] = world::kTurnaround;
        // Starting the clock at 366 means untilState only has to run through the placement minute.
        gD.clockMinute = 366;
        // untilState runs ticks until the train's state equals the given one and returns the game
        // time at which it did.
        EXPECT_EQ(untilState(t, 3), (GameTime{366, c.tick}));
    }
}

// One first-move check: the ticks added to the 30 of a minute, the arrival minute, and the game
// time at which the train first reaches state 8.
struct FirstMoveCase {
    int extraTicks;
    int16_t arrive;
    GameTime start;
};

// The first move, state 8, waits for minute 367: three minutes before an arrival at 370, and also
// for the train due at 380 that was placed early.
TEST_F(MovementTest, FirstMoveWaitsInTheMinuteThreeBeforeItsArrival) {
    // With three extra ticks the start is tick 3 x 4 + 10 = 22; with none it is tick 10.
    const FirstMoveCase cases[] = {
        {3, 370, {367, 22}},  // 33 ticks a minute: from tick 3 x 4 + 10
        {0, 370, {367, 10}},  // 30 ticks a minute: from tick 10
        {3, 380, {367, 10}},  // an early placement: from tick 10 of the next minute
    };
    for (const FirstMoveCase& c : cases) {
        SCOPED_TRACE(c.start.tick);
        world::buildScenarioStation();
        // extraTicksPerMinute is shared by the whole step, so it is set again in each case before
        // the train is added.
        extraTicksPerMinute = c.extraTicks;
        int t = world::addTrain({.number = 1, .arrive = c.arrive});
        // An activation minute of 366 makes the train appear at 366 even where its arrival alone
        // would place it later, which is what the third case needs.
        trainTable[t].activateMinute = 366;
        gD.clockMinute = 366;
        EXPECT_EQ(untilState(t, 8), c.start);
        // In the tick that gives state 8 the head still stands on the line's appearance node.
        EXPECT_EQ(trainTable[t].headNode, world::kLineInAppear);  // it moves from the next tick on
    }
}

// After the ordinary placement at 366-10, taking the home node away makes the train wait for a
// shunting route (state 12), which it first reaches at 367-22.
TEST_F(MovementTest, TrainWithoutAHomeSignalWaitsForAShuntingRouteInstead) {
    int t = dueTrain();
    gD.clockMinute = 366;
    ASSERT_EQ(untilState(t, 3), (GameTime{366, 10}));
    // -1 means the train has no home signal to run to.
    trainTable[t].homeNode = -1;
    EXPECT_EQ(untilState(t, 12), (GameTime{367, 22}));
}

TEST_F(MovementTest, ExtraTrainLevelDropsATrainTwoMinutesBeforeItIsDue) {
    gC.rinjiOpt = 0;  // drops categories 6, 7 and 8
    int t = world::addTrain({.number = 8001, .arrive = 370, .category = 6});
    int kept = world::addTrain({.number = 8003, .arrive = 400, .category = 5});
    // untilState reaching -1 shows the train was removed rather than placed.
    EXPECT_EQ(untilState(t, -1), (GameTime{364, 0}));
    // 396 is the kept train's arrival at 400 less the four minutes that also take an arrival at
    // 370 to placement at 366.
    EXPECT_EQ(getNextAppearanceTime(), 396);  // only the other train is still due
    loop::runTo(367, 0);
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_EQ(trainTable[kept].state, 0);
    EXPECT_EQ(gD.zaisenTable[kLineIn].count, 0);
}

// Placing the category 9 train removes the train of category 10001 (state -1), while the category
// 1 train due at the same minute stays unplaced (0).
TEST_F(MovementTest, CategoryNineTrainReplacesTheTrainsThatStandInForIt) {
    int nine = world::addTrain({.number = 9001, .arrive = 370, .category = 9});
    int standIn = world::addTrain({.number = 9003, .arrive = 420, .category = 10001});
    int other = world::addTrain({.number = 9005, .arrive = 420, .category = 1});
    EXPECT_EQ(untilState(nine, 3), (GameTime{366, 10}));
    EXPECT_EQ(trainTable[standIn].state, -1);
    EXPECT_EQ(trainTable[other].state, 0);
}

// A train whose run number 7 is still registered by a train standing at platform 1 is not placed,
// even at its arrival minute 370.
TEST_F(MovementTest, RunNumberStillInUseHoldsTheTrainBack) {
    int first = world::addTrain({.number = 1, .planned = kPlatform1, .arrive = 350, .depart = 400, .runNo0 = 7});
    world::standAt((int16_t)first, kPlatform1, 11);
    // registerRunNumbers must return 0 here, or the run number would not be held and the check
    // below would prove nothing.
    ASSERT_EQ(registerRunNumbers((int16_t)first), 0);
    int next = world::addTrain({.number = 3, .planned = kPlatform3, .arrive = 370, .runNo0 = 7});
    loop::runTo(370, 0);
    EXPECT_EQ(trainTable[next].state, 0);
    EXPECT_EQ(gD.zaisenTable[kLineIn].count, 0);
}

// One case of the permission given at placement: the vias and their extras from slot 0, the work
// at arrival, the car count, and the value placement leaves in via[22].
struct PermissionCase {
    const char* what;
    std::vector<int16_t> via;
    std::vector<int16_t> viaExtra;
    int16_t arrivalWork;
    int16_t cars;
    int16_t expected;  // via[22]
};

// Placement leaves 51 in via[22] only for the cases marked so below; every other case, such as
// eleven cars, a split, a partner reference, its own arrival work or ten vias, leaves -1.
TEST_F(MovementTest, ShuntingPermissionAtAppearance) {
    const PermissionCase cases[] = {
        {"no via, going on", {}, {}, 0, 4, 51},
        {"no via, finishing and turning", {}, {}, 10003, 4, 51},
        {"no via, standing to be coupled", {}, {}, 1, 4, -1},
        {"no via, eleven cars", {}, {}, 0, 11, -1},
        {"vias that only go on or turn", {kTrack12, kPlatform1}, {10000, 0}, 0, 4, 51},
        {"a via that splits", {kTrack12, kPlatform1}, {10000, 21}, 0, 4, -1},
        {"a partner reference", {10000 + 77}, {0}, 0, 4, -1},
        {"own work at the arrival", {kTrack12}, {0}, 2, 4, -1},
        {"ten vias", {12, 1, 12, 1, 12, 1, 12, 1, 12, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 4, -1},
    };
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        int t = world::addTrain({.number = 1, .arrive = 370, .cars = c.cars, .arrivalWork = c.arrivalWork});
        // The case's vias fill the slots from 0 in order; the other slots keep their defaults from
        // world::addTrain.
        for (size_t k = 0; k < c.via.size(); ++k) {
            trainTable[t].via[k] = c.via[k];
            trainTable[t].viaExtra[k] = c.viaExtra[k];
        }
        gD.clockMinute = 366;
        ASSERT_EQ(untilState(t, 3), (GameTime{366, 10}));
        // via[22] is read in the tick of placement, before any later step can change it.
        EXPECT_EQ(trainTable[t].via[22], c.expected);
    }
}

// In manual mode a short train's vias move from slots 0 and 1 to slots 10 and 11 with their times
// and extras, slots 0 and 1 are emptied, and the permission 51 is still given.
TEST_F(MovementTest, InTheManualModesAShortTrainKeepsItsViasOnlyInSlots10To19) {
    // runFlg 3 is the manual mode this test checks.
    gC.runFlg = 3;
    int t = dueTrain();
    TrainRecord& r = trainTable[t];
    r.via[0] = kTrack12;
    r.viaTime[0] = 380;
    r.viaExtra[0] = 10000;
    r.via[1] = kPlatform1;
    r.viaTime[1] = 390;
    r.viaExtra[1] = 10000;
    gD.clockMinute = 366;
    ASSERT_EQ(untilState(t, 3), (GameTime{366, 10}));
    EXPECT_EQ(r.via[22], 51);
    EXPECT_EQ(r.via[0], -1);
    EXPECT_EQ(r.via[1], -1);
    EXPECT_EQ(r.viaTime[0], 0);
    EXPECT_EQ(r.via[10], kTrack12);
    EXPECT_EQ(r.viaTime[10], 380);
    EXPECT_EQ(r.viaExtra[10], 10000);
    EXPECT_EQ(r.via[11], 256);  // the placement already handed the platform to the player
    // Its first arrival goes straight to the departure.
    ASSERT_EQ(untilState(t, 5), (GameTime{367, 32}));
    // Setting platform and state 7 by hand makes the platform choice that the step left to the
    // player in 256.
    r.destination = r.plannedPlatform = kPlatform1;
    r.state = 7;
    EXPECT_EQ(untilState(t, 11), (GameTime{369, 28}));  // routed at 368-4
    EXPECT_EQ(r.destination, kLineOut);
}

// One announcement case: the train's out type, the extraSeOff option, the expected number of plays
// of sound 25, and the expected mark in column 3 of platform 1's board.
struct AnnouncementCase {
    int16_t outType;
    int16_t extraSeOff;
    int sound;
    int16_t mark;
};

// A train due out at 361 is announced in the tick 360-0, a minute before; progress 100 is set in
// every case, while the board mark and the sound follow the table.
TEST_F(MovementTest, DepartureIsAnnouncedAMinuteBeforeItsTime) {
    // Out types 4 and 9 play no sound and out type 9 alone leaves no mark; extraSeOff 1 silences
    // the sound but keeps the mark.
    const AnnouncementCase cases[] = {
        {0, 0, 1, 1}, {3, 0, 1, 1}, {4, 0, 0, 1}, {8, 0, 1, 1}, {9, 0, 0, 0}, {10, 0, 1, 1}, {0, 1, 0, 1},
    };
    for (const AnnouncementCase& c : cases) {
        SCOPED_TRACE(c.outType * 10 + c.extraSeOff);
        world::buildScenarioStation();
        gC.extraSeOff = c.extraSeOff;
        int t = world::addTrain({.number = 1, .arrive = 350, .depart = 361});
        world::standAt((int16_t)t, kPlatform1, 11);
        trainTable[t].outType = c.outType;
        trainTable[t].activateMinute = 361;
        // Clearing the plays first means played(25) counts only what this tick played.
        clearSoundPlays();
        loop::runTick();
        // progress 100 is set by the announcement, so it shows the tick handled the train whatever
        // the board and sound do.
        EXPECT_EQ(trainTable[t].progress, 100);
        EXPECT_EQ(gD.boardState[kPlatform1][3], c.mark);
        EXPECT_EQ(played(25), c.sound);
    }
}

// A train about to leave a station track still gets progress 100, but its announcement leaves both
// the boards and the game message byte for byte unchanged.
TEST_F(MovementTest, AnnouncementAtAStationTrackWritesNoBoard) {
    int t = world::addTrain({.number = 1, .arrive = 350, .depart = 361});
    world::standAt((int16_t)t, kTrack12, 11);
    trainTable[t].activateMinute = 361;
    // The 12 by 6 copy is compared whole after the tick, so a change to any board cell fails the
    // test.
    int16_t boards[12][6];
    std::memcpy(boards, gD.boardState, sizeof boards);
    char message[256];
    std::memcpy(message, gD.gameMessage, sizeof message);
    loop::runTick();
    EXPECT_EQ(trainTable[t].progress, 100);
    EXPECT_EQ(std::memcmp(boards, gD.boardState, sizeof boards), 0);
    EXPECT_EQ(std::memcmp(message, gD.gameMessage, sizeof message), 0);
}

// The waiting list stops at 100 entries; the 101st shunting train stays unlisted and untried, and
// its overflow is logged.
TEST_F(MovementTest, WaitingListHoldsAHundredTrainsAndTheRestWaitUnlisted) {
    gC.logLevel = 2;
    // 101 trains: one more than the list holds.
    for (int n = 0; n < 101; ++n) {
        int t = world::addTrain({.number = (int16_t)(100 + n), .arrive = 350});
        TrainRecord& r = trainTable[t];
        r.state = 12;
        r.location = kPlatform1;
        r.destination = r.plannedPlatform = 256;  // never routable: each listed train is only tried
        r.activateMinute = 360;
    }
    loop::stepOnly();  // tick 0: shunting trains are listed
    // Only the first hundred trains get a place in the list.
    EXPECT_EQ(gD.waitCount, 100);
    // The list keeps table order, so entry k names train k.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(gD.waitList[k], k);
    EXPECT_EQ(gD.clockMinute, 360);  // the fields behind the list are untouched
    EXPECT_EQ(gD.clockTick, 0);
    // The last listed train was tried once, so its counter rose from 0 to 1.
    EXPECT_EQ(trainTable[99].waitCounter, 1);
    EXPECT_EQ(trainTable[100].waitCounter, 0);  // not tried in this tick
    // The overflow is logged by the train's table index (100), not by its number.
    EXPECT_TRUE(logHas("【範囲外】待ち列車リストあふれ：列車100"));
}

// ---- the movement pass ---------------------------------------------------------------------------

TEST_F(MovementTest, TwoTrainsAtTheirHomeSignalsInOneTickAreHandledOneTickApart) {
    gD.singleTrack[0] = 5;
    gD.singleTrack[1] = 0;
    // Both trains start ten nodes short of their home signals, so they would reach them in the
    // same tick.
    int a = movingOnLine(kLineIn, kPlatform1, 1);
    int b = movingOnLine(kSingleTrack, kPlatform3, 3);
    loop::runTicks(9);
    ASSERT_EQ(trainTable[a].headNode, 39);
    ASSERT_EQ(trainTable[b].headNode, 639);
    // The tick in which train a reaches its home signal ends the pass there, so train b is not
    // moved in it.
    loop::runTick();
    EXPECT_EQ(trainTable[a].headNode, world::kLineInHome);
    EXPECT_NE(trainTable[a].state, 9);
    EXPECT_EQ(trainTable[b].headNode, 639);  // the pass ended at the first home signal
    EXPECT_EQ(trainTable[b].state, 9);
    // Train b reaches its own home signal one tick later.
    loop::runTick();
    EXPECT_EQ(trainTable[b].headNode, world::kSingleTrackHome);
    EXPECT_NE(trainTable[b].state, 9);
}

// When a leaving train exits the station, the pass ends there, so trains after it in the pass are
// not handled in that tick.
TEST_F(MovementTest, ExitEndsThePassForTheTrainsBehindIt) {
    int a = world::addTrain({.number = 1, .arrive = 350, .depart = 360});
    world::standAt((int16_t)a, kPlatform1, 11);
    trainTable[a].destination = trainTable[a].plannedPlatform = kLineOut;
    trainTable[a].activateMinute = 360;
    int b = movingOnLine(kLineIn, kPlatform3, 3);
    // Without this countdown there would be nothing to show whether the pass reached train b in a
    // tick.
    trainTable[b].waitCounter = 1000;  // standing out its ticks: counted down only when the pass reaches it
    int exitTick = -1;
    // At most four minutes of 33 ticks; the loop stops at the first tick in which train a has
    // gone.
    for (int n = 0; n < 33 * 4 && exitTick < 0; ++n) {
        int32_t before = trainTable[b].waitCounter;
        loop::runTick();
        // The exit tick is the one in which train a first reads state -1; in it the counter of
        // train b must stay as it was.
        if (trainTable[a].state == -1) {
            exitTick = n;
            EXPECT_EQ(trainTable[b].waitCounter, before);
        } else {
            EXPECT_EQ(trainTable[b].waitCounter, before - 1);
        }
    }
    // The exit must have happened within the four minutes, or the checks above only covered the
    // ticks before it.
    EXPECT_GE(exitTick, 0);
}

TEST_F(MovementTest, ALeavingTrainGivesUpItsPlacesTwentyNodesBeforeItsExitStopNode) {
    // With no exit node for the line (-1) that is twenty nodes before its route's end.
    for (int16_t exitNode : {world::kLineOutExit, (int16_t)-1}) {
        SCOPED_TRACE(exitNode);
        world::buildScenarioStation();
        gC.logLevel = 2;
        clearLogFile();
        gD.rosenExit[kLineOut] = exitNode;
        int a = world::addTrain({.number = 1, .arrive = 350, .depart = 360});
        world::standAt((int16_t)a, kPlatform1, 11);
        TrainRecord& r = trainTable[a];
        r.destination = r.plannedPlatform = kLineOut;
        r.activateMinute = 360;
        int released = -1, routeEnd = -1;
        for (int n = 0; n < 33 * 10 && released < 0 && r.state != -1; ++n) {
            loop::runTick();
            // routeEnd is read once, in the first tick of state 1, when the route has just been
            // set.
            if (r.state == 1 && routeEnd < 0) {
                while (routeEnd < 127 && r.route[routeEnd + 1] != -1) ++routeEnd;
                // After the scan routeEnd is the index of the first -1: with route[0..29] set and
                // route[30] -1 it stops at 29 and becomes 30, and it is never more than 128.
                ++routeEnd;
            }
            if (r.state == 1 && gD.zaisenTable[kLineOut].count == 0) released = r.routePos;
        }
        ASSERT_GE(released, 0) << "the train kept its places until it left";
        ASSERT_GT(routeEnd, 20);
        EXPECT_EQ(r.stopNode, exitNode);
        if (exitNode == -1) {
            // 20 before the route end: with a route end of 30 the places are freed at position 10.
            EXPECT_EQ(released + 20, routeEnd);
        } else {
            // With an exit node, the node twenty positions ahead of where the places were freed is
            // that exit node.
            EXPECT_EQ(r.route[released + 20], exitNode);
        }
        EXPECT_TRUE(logHas("先行解放点到達"));
    }
}

TEST_F(MovementTest, TrainFromALineToAStationTrackTurnsAtTheHomeSignal) {
    gC.logLevel = 2;
    int t = movingOnLine(kLineIn, kTrack12, 1);
    loop::runTicks(10);
    EXPECT_EQ(trainTable[t].headNode, world::kLineInHome);
    EXPECT_EQ(trainTable[t].direction, -1);
    // Line 23 leads to no station track: route setting cannot build the route and the train halts.
    EXPECT_EQ(trainTable[t].state, 5);
    EXPECT_TRUE(logHas("setPath 進路構成不能"));
}

// A unit returning by the turnaround frees its own standing place on the turnaround track when it
// reaches the home signal, and its viaExtra[23] marker is reset to -1.
TEST_F(MovementTest, ReturningUnitGivesUpItsPlaceAtTheTurnaroundAtTheHomeSignal) {
    gC.logLevel = 2;
    int t = movingOnLine(kLineIn, kPlatform1, 1);
    trainTable[t].viaExtra[23] = world::kTurnaround;
    // The train itself is put on the turnaround as standing, so the place it frees is its own.
    addZaisen(world::kTurnaround, (int16_t)t, kZaisenStanding);
    loop::runTicks(10);
    EXPECT_EQ(trainTable[t].headNode, world::kLineInHome);
    EXPECT_EQ(gD.zaisenTable[world::kTurnaround].count, 0);
    EXPECT_EQ(trainTable[t].viaExtra[23], -1);
    EXPECT_TRUE(logHas("● 特別処理 ● 在線削除 16　自分：0  rc：0"));
}

// A via of 253 at the platform makes the train wait at 369-23 with 253 as its planned platform; a
// tick later, at 369-24, it does its next work (state 21) at platform 1 without moving.
TEST_F(MovementTest, ReprocessRequestDoesTheNextWorkWhereTheTrainStands) {
    gC.logLevel = 2;
    int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 380});
    TrainRecord& r = trainTable[t];
    r.via[0] = 253;  // a reprocess request at the platform
    r.viaExtra[0] = 3;
    gD.clockMinute = 366;
    // The first expectation: reaching state 12 at 369-23 with the request taken over as the
    // planned platform.
    ASSERT_EQ(untilState(t, 12), (GameTime{369, 23}));
    EXPECT_EQ(r.plannedPlatform, 253);
    EXPECT_TRUE(logHas("到着再処理へ"));
    int16_t head = r.headNode;
    EXPECT_EQ(untilState(t, 21), (GameTime{369, 24}));  // the next tick, whatever its place in the cycle
    EXPECT_EQ(r.headNode, head);  // not moved
    EXPECT_EQ(r.location, kPlatform1);
    EXPECT_TRUE(logHas("再処理列車検出"));
    EXPECT_TRUE(logHas("再処理列車検出（再処理入口）"));
    EXPECT_TRUE(logHas("到着処理（再処理）"));
}

// A train whose via list would take it back to track 12 first meets its coupling partner, train
// 4000, early: its via pointer jumps from 1 to 3, it is coupled and gone (-1), and the partner is
// left with length 8 in state 11.
TEST_F(MovementTest, TrainSkipsForwardToTheCouplingItMeetsEarly) {
    gC.logLevel = 2;
    int o = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350, .depart = 370});
    trainTable[o].direction = -1;
    trainTable[o].activateMinute = 370;
    world::standAt((int16_t)o, kPlatform3, 6);
    int i = world::addTrain({.number = 4100, .planned = kTrack12, .arrive = 350});
    TrainRecord& u = trainTable[i];
    u.direction = -1;
    world::standAt((int16_t)i, kTrack12, 12);
    u.destination = u.plannedPlatform = kPlatform3;
    // via[0] is platform 3, where the partner stands; trViaP 1 makes via[1], track 12, the next
    // via.
    u.via[0] = kPlatform3;
    u.trViaP = 1;
    u.via[1] = kTrack12;  // the via list would first take it back to the track
    // via[2] is a partner reference to train number 4000, which the log line names as the train it
    // is coupled to; the extra 2 goes with it.
    u.via[2] = 10000 + 4000;
    u.viaExtra[2] = 2;
    u.arrivalWork = 0;
    u.activateMinute = 360;
    // The train is gone at 361-19, after its route was set at 360-0.
    EXPECT_EQ(untilState(i, -1), (GameTime{361, 19}));  // routed at 360-0
    EXPECT_TRUE(logHas("＊＊＊＊＊ 1 連結予定列車(4000(0))に前倒しで衝突。trViaP=1->3"));
    EXPECT_EQ(trainTable[o].trainLength, 8);
    // The partner stays behind in state 11 after the coupling.
    EXPECT_EQ(trainTable[o].state, 11);
}
