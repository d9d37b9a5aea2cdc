// Whole journeys through the step in the scenario station, tick by tick with the clock of the game
// loop: appearance, the home signal, arrival, standing time, departure and exit; reversal, a split, a
// coupling by a shunting move, a wait for an occupied platform, a move to a station track and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/run_numbers.h"
#include "state/record_text.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

class ScenarioTest : public StepTest {};

// Scenario 1: the 06:10 arrival at platform 1, leaving at 06:12 over line 22.
int firstScenarioTrain() {
    return world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 372, .runNo0 = 11});
}

// The train of scenario 3: six cars due at platform 3 at 06:30, whose arrival work leaves its rear two
// cars (code 22) as train 3002, which leaves for line 22 at 06:36.
int splittingTrain() {
    int t = world::addTrain({.number = 3000, .planned = kPlatform3, .arrive = 390, .depart = 393, .cars = 6,
                             .arrivalWork = 22});
    TrainRecord& s = trainTable[t];
    s.succNumber = 3002;
    setText(s.succTypeName, "普");
    setText(s.succDestination, "北浜");
    s.bVia[0] = kLineOut;
    s.bViaTime[0] = 396;
    return t;
}

}  // namespace

TEST_F(ScenarioTest, TrainRunsFromItsEntranceToAPlatformAndOutAtTheExit) {
    int t = firstScenarioTrain();
    std::vector<StateChange> changes = runWatching({t}, 33 * 20);
    std::vector<StateChange> expected = {
        {{366, 10}, t, 3},   // placed on line 23 at tick 10 of its activation minute (10 mod 6 = 4)
        {{367, 22}, t, 8},   // first move three minutes before its arrival, from tick 3 x 4 + 10
        {{367, 32}, t, 1},   // at the home signal ten nodes on (state 7) and given its route at once
        {{369, 23}, t, 11},  // 57 nodes on at its stop node: arrived, waiting for its departure
        {{372, 4}, t, 1},    // listed at tick 4 of its departure minute (direction +1) and routed
        {{374, 7}, t, -1},   // six ticks standing, 63 nodes to the exit stop node of line 22
    };
    EXPECT_EQ(changes, expected);
}

// The trace of scenario 1 at log level 2, without the wall-clock date of each line, against the
// transcript kept beside this test (CP932, as the log writes it). VD_REGENERATE_TRANSCRIPTS=1 writes
// the transcript anew from this run; read it through before committing it.
TEST_F(ScenarioTest, TraceOfTheFirstScenarioMatchesItsTranscript) {
    gC.logLevel = 2;
    int t = firstScenarioTrain();
    runWatching({t}, 33 * 20);
    ASSERT_EQ(trainTable[t].state, -1);
    std::string trace;
    for (const std::string& m : logMessages()) trace += m + "\n";

    std::string path = std::string(VD_TRANSCRIPT_DIR) + "/scenario1_trace.txt";
    const char* regenerate = std::getenv("VD_REGENERATE_TRANSCRIPTS");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << trace;
        ASSERT_TRUE(out.good()) << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing transcript " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(trace, expected.str());
}

// Scenario 1 again, with the records after each event.
TEST_F(ScenarioTest, FirstScenarioRecordsAfterEachEvent) {
    int t = firstScenarioTrain();
    const TrainRecord& r = trainTable[t];

    loop::runTo(366, 10);
    loop::runTick();
    EXPECT_EQ(r.state, 3);
    EXPECT_EQ(r.location, kLineIn);
    EXPECT_EQ(r.destination, kPlatform1);
    EXPECT_EQ(r.activateMinute, 367);
    EXPECT_EQ(slotOf(kLineIn, t), kZaisenStanding);
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenReserved);
    EXPECT_EQ(gD.approachQueue[kLineIn - 20].current, t);
    EXPECT_EQ(r.heldRunNo[0], 11);
    EXPECT_EQ(runNumberTable[0].runNo, 11);
    EXPECT_EQ(runNumberTable[0].state, 1);
    EXPECT_EQ(r.via[22], 51);  // short and without via work: the player may shunt it

    loop::runTo(367, 32);
    loop::runTick();
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.headNode, world::kLineInHome);
    EXPECT_EQ(r.stopNode, 147);
    EXPECT_EQ(r.waitCounter, 0);  // from a line it moves at once
    // Drawn into the map in the same tick as it stood when its route was set (its home-signal mark);
    // its route shows from the next tick on.
    EXPECT_EQ(gD.nodeState[42], 206);
    EXPECT_EQ(gD.nodeState[41], 0);
    loop::runTick();
    EXPECT_EQ(gD.nodeState[43], 204);  // the mark of a moving train, two nodes ahead of its head
    EXPECT_EQ(gD.nodeState[45], kNodeReservedAhead);
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenStanding);

    loop::runTo(368, 31);
    EXPECT_EQ(slotOf(kLineIn, t), 0);  // given up when the head passed the platform's south end
    EXPECT_EQ(r.progress, 2);

    loop::runTo(369, 23);
    loop::runTick();
    EXPECT_EQ(r.state, 11);
    EXPECT_EQ(r.location, kPlatform1);
    EXPECT_EQ(r.destination, kLineOut);
    EXPECT_EQ(r.plannedPlatform, kLineOut);
    EXPECT_EQ(r.actualMinute, 370);  // a minute early counts as on time
    EXPECT_EQ(r.activateMinute, 372);
    EXPECT_EQ(r.homeGroup, 1);
    EXPECT_EQ(r.progress, 0);
    EXPECT_EQ(gD.approachQueue[kLineIn - 20].current, -1);
    EXPECT_EQ(gD.ticker[0].train, t);
    EXPECT_EQ(gD.ticker[0].kind, 1);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, t);

    loop::runTo(371, 0);
    loop::runTick();
    EXPECT_EQ(r.progress, 100);  // announced a minute before it leaves
    EXPECT_EQ(gD.boardState[kPlatform1][3], 1);

    // The board's roll, which the drawing runs, has brought the train to its current line.
    gD.boardState[kPlatform1][0] = (int16_t)t;
    gD.boardState[kPlatform1][2] = -1;
    loop::runTo(372, 4);
    loop::runTick();
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.routeMinute, 372);
    EXPECT_EQ(r.waitCounter, 6);
    EXPECT_EQ(slotOf(kPlatform1, t), kZaisenLeaving);
    EXPECT_EQ(gD.boardState[kPlatform1][3], 2);
    EXPECT_EQ(gD.ticker[1].train, t);
    EXPECT_EQ(gD.ticker[1].kind, 0);
    loop::runTo(372, 11);
    EXPECT_EQ(r.headNode, 147);  // six ticks standing
    loop::runTick();
    EXPECT_EQ(r.headNode, 148);

    loop::runTo(373, 0);
    loop::runTick();
    EXPECT_EQ(r.headNode, 1110);
    EXPECT_EQ(gD.zaisenTable[kPlatform1].count, 0);

    loop::runTo(374, 7);
    loop::runTick();
    EXPECT_EQ(r.state, -1);
    EXPECT_EQ(runNumberTable[0].state, 2);  // the unit counts down before it may work again
    EXPECT_EQ(r.runNoCountdown, 30);
    for (int l = 0; l < kLocations; ++l) EXPECT_EQ(gD.zaisenTable[l].count, 0) << l;
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, -1);
}

// Scenario 2: a train that turns round at platform 2 and leaves the way it came, over line 23.
TEST_F(ScenarioTest, TrainReversesAtThePlatformAndLeavesTheWayItCame) {
    int t = world::addTrain({.number = 2200, .planned = kPlatform2, .exitLine = kLineIn, .arrive = 380, .depart = 383,
                             .arrivalWork = 10000});
    gD.clockMinute = 375;
    const TrainRecord& r = trainTable[t];
    std::vector<StateChange> changes = runWatching({t}, 33 * 12);
    std::vector<StateChange> expected = {
        {{376, 10}, t, 3}, {{377, 22}, t, 8}, {{377, 32}, t, 1}, {{379, 23}, t, 11},
        {{383, 2}, t, 1},    // direction -1 now: listed at tick 2 (2 mod 6)
        {{385, 23}, t, -1},  // 81 nodes back over platform 2 and line 23 to its exit stop node 10
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(r.direction, -1);
    EXPECT_EQ(r.headNode, world::kLineInExit);
}

TEST_F(ScenarioTest, ReversedTrainStandsTheOtherWayRoundAtThePlatform) {
    int t = world::addTrain({.number = 2200, .planned = kPlatform2, .exitLine = kLineIn, .arrive = 380, .depart = 383,
                             .arrivalWork = 10000});
    const TrainRecord& r = trainTable[t];
    loop::runTo(379, 23);
    loop::runTick();
    ASSERT_EQ(r.state, 11);
    EXPECT_EQ(r.direction, -1);
    EXPECT_EQ(r.headNode, 241);
    EXPECT_EQ(r.tailNode, 247);
    EXPECT_EQ(r.route[r.routePos], 241);
    EXPECT_EQ(r.destination, kLineIn);
    EXPECT_EQ(r.activateMinute, 383);
}

// Scenario 3: a six-car train arrives at platform 3, leaves two cars behind as a train of its own
// (code 22: the rear two), and the two leave one after the other.
TEST_F(ScenarioTest, TrainArrivesAndLeavesAsTwo) {
    int t = splittingTrain();
    gD.clockMinute = 385;
    int n = t + 1;  // the record the split takes
    std::vector<StateChange> changes = runWatching({t, n}, 33 * 15);
    std::vector<StateChange> expected = {
        {{386, 10}, t, 3}, {{387, 22}, t, 8}, {{387, 32}, t, 1},
        {{389, 23}, t, 11}, {{389, 23}, n, 11},  // arrival and split in one tick
        {{393, 4}, t, 1},   {{395, 7}, t, -1},
        {{396, 4}, n, 1},   {{398, 15}, n, -1},  // 71 nodes from two cars further back
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(gD.trainCount, 2);
}

TEST_F(ScenarioTest, SplitLeavesTheFrontPartAndANewTrainBehindIt) {
    int t = splittingTrain();
    loop::runTo(389, 23);
    loop::runTick();
    const TrainRecord& front = trainTable[t];
    const TrainRecord& rear = trainTable[t + 1];
    EXPECT_EQ(front.trainLength, 4);
    EXPECT_EQ(front.headNode, 347);
    EXPECT_EQ(front.tailNode, 341);
    EXPECT_EQ(rear.trainLength, 2);
    EXPECT_EQ(rear.headNode, 339);
    EXPECT_EQ(rear.tailNode, 337);
    EXPECT_EQ(rear.trainNo, 3002);
    EXPECT_EQ(rear.location, kPlatform3);
    EXPECT_EQ(rear.destination, kLineOut);
    EXPECT_EQ(rear.activateMinute, 396);
    EXPECT_EQ(slotOf(kPlatform3, t), kZaisenStanding);
    EXPECT_EQ(slotOf(kPlatform3, t + 1), kZaisenStanding);
}

// Scenario 4: a unit on station track 12 waits for its partner, which stands at platform 3 to be
// coupled; the unit finds it, takes a shunting route, runs into it (code 2: joins it with all its
// cars), and the joined train leaves over line 22, turned round for it.
TEST_F(ScenarioTest, TwoTrainsBecomeOneByAShuntingMove) {
    int a = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350, .depart = 370});
    trainTable[a].direction = -1;
    trainTable[a].activateMinute = 370;
    trainTable[a].plannedPlatform = kLineOut;
    world::standAt((int16_t)a, kPlatform3, 6);
    int b = world::addTrain({.number = 4100, .planned = kTrack12, .arrive = 350, .depart = 0});
    TrainRecord& u = trainTable[b];
    u.direction = -1;
    world::standAt((int16_t)b, kTrack12, 10);
    u.plannedPlatform = 10000 + 4000;
    u.via[0] = 10000 + 4000;
    u.viaExtra[0] = 2;
    u.trViaP = 1;
    u.arrivalWork = 2;
    u.activateMinute = 360;

    std::vector<StateChange> changes = runWatching({a, b}, 33 * 15);
    std::vector<StateChange> expected = {
        {{360, 0}, b, 13},                      // partner found standing: the unit goes to platform 3
        {{360, 6}, b, 2},                       // listed at the next tick 0 of the cycle, shunting route
        {{361, 25}, a, 11}, {{361, 25}, b, -1},  // 52 nodes on, two nodes short of the partner: coupled
        {{370, 2}, a, 1},                       // the joined train, direction -1 until its route turns it
        {{372, 26}, a, -1},
    };
    EXPECT_EQ(changes, expected);
}

TEST_F(ScenarioTest, CoupledTrainHoldsBothUnits) {
    int a = world::addTrain({.number = 4000, .planned = kPlatform3, .arrive = 350, .depart = 370});
    trainTable[a].direction = -1;
    trainTable[a].activateMinute = 370;
    trainTable[a].plannedPlatform = kLineOut;
    world::standAt((int16_t)a, kPlatform3, 6);
    int b = world::addTrain({.number = 4100, .planned = kTrack12, .arrive = 350, .depart = 0, .vehicle = world::kVehicleDmu});
    TrainRecord& u = trainTable[b];
    u.direction = -1;
    world::standAt((int16_t)b, kTrack12, 10);
    u.plannedPlatform = 14000;
    u.via[0] = 14000;
    u.viaExtra[0] = 2;
    u.trViaP = 1;
    u.arrivalWork = 2;
    u.activateMinute = 360;
    loop::runTo(361, 25);
    loop::runTick();
    const TrainRecord& r = trainTable[a];
    EXPECT_EQ(r.trainLength, 8);
    EXPECT_EQ(r.headNode, 312);
    EXPECT_EQ(r.tailNode, 326);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r.formation[k], k < 4 ? world::kVehicleEmu : world::kVehicleDmu) << k;
    EXPECT_EQ(slotOf(kTrack12, b), 0);
    EXPECT_EQ(slotOf(kPlatform3, b), 0);
    EXPECT_EQ(slotOf(kPlatform3, a), kZaisenStanding);
    EXPECT_EQ(r.destination, kLineOut);
    EXPECT_EQ(r.activateMinute, 370);
    loop::runTo(370, 2);
    loop::runTick();
    EXPECT_EQ(r.direction, 1);  // line 22 takes trains in direction +1
    EXPECT_EQ(r.headNode, 326);
}

// Scenario 5: platform 1 is occupied; the arriving train waits at the home signal, counting its
// listed attempts, and gets its route once the standing train has left the platform.
TEST_F(ScenarioTest, TrainWaitsAtTheHomeSignalUntilThePlatformIsFree) {
    int s = world::addTrain({.number = 5000, .planned = kPlatform1, .arrive = 350, .depart = 372});
    trainTable[s].activateMinute = 372;
    world::standAt((int16_t)s, kPlatform1, 11);
    trainTable[s].destination = trainTable[s].plannedPlatform = kLineOut;
    int x = firstScenarioTrain();
    const TrainRecord& r = trainTable[x];

    std::vector<StateChange> changes = runWatching({s, x}, 33 * 20);
    std::vector<StateChange> expected = {
        {{366, 10}, x, 3}, {{367, 22}, x, 8},
        {{367, 32}, x, 7},  // at the home signal; the platform is occupied
        {{372, 4}, s, 1},   // the standing train first: one route a tick
        {{373, 4}, x, 1},   // the platform was given up at 373-0, x is listed at its next tick 4
        {{374, 7}, s, -1},  // its exit ends the movement pass: x, behind it in the table, stands a tick
        {{374, 29}, x, 11},
        {{376, 4}, x, 1},   // its departure time passed: two minutes from the arrival (tick 28)
        {{378, 7}, x, -1},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(r.actualMinute, 374);
}

TEST_F(ScenarioTest, WaitingTrainCountsOneAttemptPerListedTick) {
    int s = world::addTrain({.number = 5000, .planned = kPlatform1, .arrive = 350, .depart = 372});
    trainTable[s].activateMinute = 372;
    world::standAt((int16_t)s, kPlatform1, 11);
    trainTable[s].destination = trainTable[s].plannedPlatform = kLineOut;
    gC.logLevel = 2;
    int x = firstScenarioTrain();
    loop::runTo(368, 0);
    EXPECT_EQ(trainTable[x].waitCounter, 1);  // the attempt in the tick it arrived
    loop::runTo(369, 0);
    EXPECT_EQ(trainTable[x].waitCounter, 6);  // ticks 4, 10, 16, 22, 28
    loop::runTo(373, 4);
    EXPECT_EQ(trainTable[x].waitCounter, 25);  // not tried at 372-4, when the other train got its route
    loop::runTick();
    EXPECT_EQ(trainTable[x].state, 1);
    EXPECT_EQ(lineWaitStart[kLineIn], 0);
    // From 368-4 to 373-4, counted as 30 ticks a minute.
    EXPECT_TRUE(logHas("進路確定（通常） ● 待ち：150"));
}

// Scenario 5 in the manual mode: the train halts at the home signal for the player's choice (state
// 5); the player chooses the occupied platform 1 and the train gets its route once it is free.
TEST_F(ScenarioTest, InTheManualModeTheTrainHaltsForThePlayerAndWaitsForThePlatform) {
    gC.runFlg = 3;
    int s = world::addTrain({.number = 5000, .planned = kPlatform1, .arrive = 350, .depart = 372});
    trainTable[s].activateMinute = 372;
    world::standAt((int16_t)s, kPlatform1, 11);
    trainTable[s].destination = trainTable[s].plannedPlatform = kLineOut;
    int x = firstScenarioTrain();
    TrainRecord& r = trainTable[x];
    EXPECT_EQ(untilState(x, 5), (GameTime{367, 32}));
    EXPECT_EQ(r.destination, 256);
    loop::runTo(368, 0);
    // The player's choice, as the input handling makes it.
    r.destination = r.plannedPlatform = kPlatform1;
    r.state = 7;
    r.waitCounter = 0;
    EXPECT_EQ(untilState(x, 1), (GameTime{373, 4}));
    EXPECT_EQ(r.waitCounter, 0);
    EXPECT_EQ(untilState(x, 11), (GameTime{374, 29}));
    EXPECT_EQ(r.location, kPlatform1);
}

// Scenario 6: after its arrival at platform 1 the train goes to station track 12 (and turns round
// there, code 10000), comes back to platform 1 (turning round again) and leaves at its time.
TEST_F(ScenarioTest, TrainGoesToTheStationTrackAndBack) {
    int t = world::addTrain({.number = 6000, .planned = kPlatform1, .arrive = 400, .depart = 420});
    TrainRecord& r = trainTable[t];
    r.via[0] = kTrack12;
    r.viaTime[0] = 404;
    r.viaExtra[0] = 10000;
    r.via[1] = kPlatform1;
    r.viaTime[1] = 414;
    r.viaExtra[1] = 10000;
    gD.clockMinute = 395;
    std::vector<StateChange> changes = runWatching({t}, 33 * 30);
    std::vector<StateChange> expected = {
        {{396, 10}, t, 3},  {{397, 22}, t, 8},  {{397, 32}, t, 1},
        {{399, 23}, t, 12},  // arrived; waits for its shunting route to the track at 04:04
        {{404, 0}, t, 2},    // 60 nodes to the far end of the empty track
        {{405, 27}, t, 12},  // turned round; back at 414 - 2 (from tracks 12 and 13 two minutes sooner)
        {{412, 0}, t, 2},    // 89 nodes back into platform 1 from its north end
        {{414, 23}, t, 11},  // turned round again, waiting for its departure
        {{420, 4}, t, 1},
        {{423, 3}, t, -1},
    };
    EXPECT_EQ(changes, expected);
}

TEST_F(ScenarioTest, ShuntingMovesWriteTheirLinesAtEveryLogLevel) {
    int t = world::addTrain({.number = 6000, .planned = kPlatform1, .arrive = 400, .depart = 420});
    TrainRecord& r = trainTable[t];
    r.via[0] = kTrack12;
    r.viaTime[0] = 404;
    r.viaExtra[0] = 10000;
    r.via[1] = kPlatform1;
    r.viaTime[1] = 414;
    r.viaExtra[1] = 10000;
    gC.logLevel = 0;
    loop::runTo(415, 0);
    ASSERT_EQ(r.state, 11);
    EXPECT_TRUE(logHas("06:44(0) ▽ 1番から 入換列車(6000)が 12番に発車(予定：06:44)《入換》"));
    EXPECT_TRUE(logHas("06:45(27) △ 1番からの 入換列車(6000)が 12番に到着《入換》"));
    EXPECT_TRUE(logHas("06:52(0) ▽ 12番から 入換列車(6000)が 1番に発車(予定：06:52)《入換》"));
    EXPECT_TRUE(logHas("06:54(23) △ 12番からの 入換列車(6000)が 1番に到着《入換》"));
    EXPECT_EQ(r.inType, 9);
    EXPECT_EQ(r.actualMinute, 400);  // only the first arrival sets it
}
