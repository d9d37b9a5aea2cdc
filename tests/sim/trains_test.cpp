// Train records in play: splitting, coupling, reversal, removal, the deadhead of an external
// turnaround and its number, new records, and the determinism of it all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/route.h"
#include "sim/run_numbers.h"
#include "sim/trains.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;

// Fixture for the train-record tests: each test starts from the world built by WorldTest, and the
// helpers below build standing trains with known car codes, read formations back as vectors and
// report which numbered sound played last.
class TrainsTest : public WorldTest {
protected:
    // The base setup runs first so the world it builds is in place before the log level and the
    // test sounds are set on top of it.
    void SetUp() override {
        WorldTest::SetUp();
        gC.logLevel = 2;
        world::loadTestSounds();
    }
    // A train standing at a platform whose cars carry the vehicle codes first, first+1, ...
    int standingWith(int cars, uint8_t first, int16_t location = kPlatform1, int16_t state = 11, int16_t number = 1234) {
        int t = world::addTrain({.number = number, .planned = location, .cars = (int16_t)cars});
        // All 16 slots are written, with zeros after the last car, so formation() stops exactly at
        // the train's length; for example, 3 cars from 10 give 10, 11, 12 followed by thirteen
        // zeros.
        for (int k = 0; k < 16; ++k) trainTable[t].formation[k] = k < cars ? (uint8_t)(first + k) : 0;
        world::standAt((int16_t)t, location, state);
        return t;
    }
    // Reads car codes up to the first zero slot or the 16th slot, so a zero in the middle hides
    // every car behind it.
    std::vector<int> formation(int t) const {
        std::vector<int> out;
        for (int k = 0; k < 16 && trainTable[t].formation[k] != 0; ++k) out.push_back(trainTable[t].formation[k]);
        return out;
    }
    // Builds an arithmetic run to compare against formation(); codes(10, 3) is {10, 11, 12}.
    static std::vector<int> codes(int first, int count, int step = 1) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(first + step * i);
        return out;
    }
    // Returns -1 when nothing has played or the last play record cannot be read, -2 when its
    // handle matches none of soundHandle[10..41], and otherwise the number nn for which
    // soundHandle[nn + 9] holds the handle, so the handle in soundHandle[35] reads as 26.
    int lastSound() const {
        SoundPlayRecord r{};
        int n = soundPlayCount();
        if (n == 0 || soundPlayAt(n - 1, &r) != 0) return -1;
        for (int nn = 1; nn <= 32; ++nn) {
            if (soundHandle[nn + 9] == r.handle) return nn;
        }
        return -2;
    }
};

}  // namespace

// ---- deadhead numbers -----------------------------------------------------------------------------

TEST(DeadheadNumber, Table) {
    // Each row gives the inputs and the expected number; the rows cover both directions, both
    // purposes, direction 0, and values that only fit once the int16_t wraps.
    struct Case {
        int16_t number, direction, purpose;
        int result;
    } cases[] = {
        {1234, 1, 1, 5235}, {1234, 1, 2, 5234}, {1234, -1, 1, 5234}, {1234, -1, 2, 5235},
        {25, -1, 1, 5224},  {3051, 1, 1, 3151}, {0, 1, 1, 5101},     {31, 1, 1, 4131},
        {12345, -1, 1, 5344}, {9999, -1, 2, 9999}, {9998, 1, 1, 9999}, {1005, 0, 1, 1005},
        {-1, 1, 1, 5535},        // read as 65535
        {(int16_t)40000, 1, 1, 4101},  // read as 40000: the digits above the thousands go
        {(int16_t)-32768, -1, 2, 5769},
    };
    // Rows are checked independently, and the streamed inputs name the row that fails.
    for (const Case& c : cases) {
        EXPECT_EQ(makeDeadheadNumber(c.number, c.direction, c.purpose), c.result)
            << c.number << " " << c.direction << " " << c.purpose;
    }
}

// ---- splitting ------------------------------------------------------------------------------------

TEST_F(TrainsTest, SplitCode19LeavesOneCarAndCode17TakesOne) {
    // Nine cars carrying codes 10 to 18.
    int t = standingWith(9, 10);
    int count = gD.trainCount;
    ASSERT_EQ(createTrain((int16_t)t, 19, 0, 0), 0);
    // The new train takes the index the count had before the call, so it is appended at the end of
    // the table.
    int n = count;
    EXPECT_EQ(gD.trainCount, count + 1);
    EXPECT_EQ(formation(n), codes(10, 8));  // the front part goes
    // Only the last car, 18, stays behind with the original record.
    EXPECT_EQ(formation(t), codes(18, 1));
    EXPECT_EQ(trainTable[n].headNode, 147);
    EXPECT_EQ(trainTable[n].tailNode, 133);
    EXPECT_EQ(trainTable[n].routePos, 47);
    EXPECT_EQ(trainTable[t].routePos, 31);
    EXPECT_EQ(trainTable[t].headNode, 131);
    EXPECT_EQ(trainTable[t].tailNode, 131);
    EXPECT_EQ(trainTable[t].trainLength, 1);
    // The new train is marked done and occupies slot 1 of the platform's occupancy entry.
    EXPECT_EQ(gD.trainDone[n], 1);
    EXPECT_EQ(gD.zaisenTable[kPlatform1].slot[1].train, n);
    // Rebuilding the station resets the world, so the second case's new train is again the last
    // record.
    world::buildStation();
    t = standingWith(9, 10);
    ASSERT_EQ(createTrain((int16_t)t, 17, 0, 0), 0);
    // Code 17 is the mirror case: the front car, 10, goes and cars 11 to 18 stay.
    EXPECT_EQ(formation(gD.trainCount - 1), codes(10, 1));
    EXPECT_EQ(formation(t), codes(11, 8));
}

TEST_F(TrainsTest, SplitCode23MakesANewRearTrainOnTheOldTail) {
    // Six cars, 10 to 15; code 23 halves them, and the new record takes the rear three together
    // with the old tail node.
    int t = standingWith(6, 10);
    int16_t oldTail = trainTable[t].tailNode;
    ASSERT_EQ(createTrain((int16_t)t, 23, 0, 0), 0);
    int n = gD.trainCount - 1;
    EXPECT_EQ(formation(t), codes(10, 3));
    EXPECT_EQ(formation(n), codes(13, 3));
    EXPECT_EQ(trainTable[n].tailNode, oldTail);
    EXPECT_EQ(trainTable[n].headNode, 141);
    EXPECT_EQ(trainTable[n].routePos, 41);
    EXPECT_EQ(trainTable[t].headNode, 147);
    EXPECT_EQ(trainTable[t].tailNode, 143);
}

TEST_F(TrainsTest, SplitOfMoreCarsThanTheTrainHasPutsTheNewTrainInItsPlace) {
    int t = standingWith(3, 10);
    int16_t head = trainTable[t].headNode, tail = trainTable[t].tailNode;
    ASSERT_EQ(createTrain((int16_t)t, 15, 0, 0), 0);
    int n = gD.trainCount - 1;
    // Asking for more cars than the train has removes the original record (state -1), and the new
    // record takes over its head, its tail and its single occupancy slot.
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_EQ(formation(n), codes(10, 3));
    EXPECT_EQ(trainTable[n].headNode, head);
    EXPECT_EQ(trainTable[n].tailNode, tail);
    EXPECT_TRUE(logHas("分割後自列車消滅"));
    EXPECT_EQ(gD.zaisenTable[kPlatform1].count, 1);
    EXPECT_EQ(gD.zaisenTable[kPlatform1].slot[0].train, n);
}

TEST_F(TrainsTest, SplitWithoutAGoingCarMakesNoTrain) {
    int t = standingWith(3, 10);
    // Run number 7 with held numbers 7 and 8, to show that the run-number step runs even though no
    // train is made.
    trainTable[t].runNo[0] = 7;
    trainTable[t].heldRunNo[0] = 7;
    trainTable[t].heldRunNo[1] = 8;
    int count = gD.trainCount;
    EXPECT_EQ(createTrain((int16_t)t, 10, 0, 0), -1);
    EXPECT_EQ(gD.trainCount, count);
    EXPECT_TRUE(logHas("分割後新列車不存在"));
    EXPECT_EQ(formation(t), codes(10, 3));
    EXPECT_EQ(trainTable[t].heldRunNo[1], 0);  // the run-number step has run
    EXPECT_EQ(trainTable[count].state, 0);     // the record behind the trains is untouched
}

TEST_F(TrainsTest, SplitTakesTheSuccessorIdentityTheSecondViaListAndTheRunNumber) {
    int t = standingWith(6, 10);
    TrainRecord& r = trainTable[t];
    r.runNo[0] = 7;
    r.runNo[1] = 8;
    // Registers runs 7 and 8 in runNumberTable, so the loop at the end can see run 7 move to the
    // new train.
    registerRunNumbers((int16_t)t);
    r.succNumber = 5678;
    setText(r.succTypeName, "普");
    setText(r.succDestination, "北浜");
    setText(r.succName, "みさき");
    r.succGo = 3;
    r.bVia[0] = world::kPlatform3;
    r.bViaTime[0] = 380;
    r.bVia[1] = world::kLineOut;
    r.bViaTime[1] = 395;
    trainTable[kTemplateTrain].bViaExtra[5] = 77;  // marks what the template gives
    ASSERT_EQ(createTrain((int16_t)t, 23, 0, 0), 0);
    int n = gD.trainCount - 1;
    const TrainRecord& nw = trainTable[n];
    // The new record starts as a copy of the template record, since the marked field comes through
    // unchanged.
    EXPECT_EQ(nw.bViaExtra[5], 77);
    // Number, destination text, name and count come from the succ fields; outType is 0 in this
    // case.
    EXPECT_EQ(nw.trainNo, 5678);
    EXPECT_EQ(nw.outNumber, 5678);
    EXPECT_TRUE(textIs(nw.outDestination, "北浜"));
    EXPECT_TRUE(textIs(nw.outName, "みさき"));
    EXPECT_EQ(nw.outGo, 3);
    EXPECT_EQ(nw.outType, 0);
    // originNumber keeps the parent's number, 1234.
    EXPECT_EQ(nw.originNumber, 1234);
    // The first bVia entry becomes the destination and planned platform, with its time as the
    // activation minute; the second, an exit line, gives the exit and the scheduled departure.
    EXPECT_EQ(nw.destination, world::kPlatform3);
    EXPECT_EQ(nw.plannedPlatform, world::kPlatform3);
    EXPECT_EQ(nw.activateMinute, 380);
    EXPECT_EQ(nw.exitLine, world::kLineOut);
    EXPECT_EQ(nw.schedDeparture, 395);
    EXPECT_EQ(nw.via[0], -1);  // the exit entry is not a via step
    EXPECT_EQ(nw.via[22], 51);
    EXPECT_EQ(nw.inType, 9);
    EXPECT_EQ(nw.entrance, 99);
    EXPECT_EQ(nw.state, 11);
    EXPECT_EQ(nw.direction, 1);
    // The rear unit goes with its run number; the train keeps its other one.
    EXPECT_EQ(nw.heldRunNo[0], 7);
    EXPECT_EQ(r.heldRunNo[0], 8);
    EXPECT_EQ(r.heldRunNo[1], 0);
    // The run-number table now names the new train as the holder of run 7.
    for (const RunNumberEntry& e : runNumberTable) {
        if (e.runNo == 7) {
            EXPECT_EQ(e.train, n);
        }
    }
    // Once handed over, every entry of the parent's second via list is cleared.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r.bVia[k], -1);
    // The log line names the new index together with the run number each part keeps: 8 for the
    // parent and 7 for the new train.
    EXPECT_TRUE(logHas("新列車として生成（-> " + std::to_string(n) + "）　Ａ：8　Ｂ：7"));
}

TEST_F(TrainsTest, SplitOffUnitWithoutIdentityIsAnAttachedUnit) {
    int t = standingWith(4, 10);
    ASSERT_EQ(createTrain((int16_t)t, 22, 1, 0), 0);
    const TrainRecord& nw = trainTable[gD.trainCount - 1];
    // With no succ identity, the split-off unit carries the parent's number 1234 in and out, the
    // same type name on both sides and outType 9.
    EXPECT_EQ(nw.trainNo, 1234);
    EXPECT_EQ(nw.inNumber, 1234);
    EXPECT_EQ(nw.outNumber, 1234);
    EXPECT_TRUE(textIs(nw.inTypeName, "附"));
    EXPECT_TRUE(textIs(nw.outTypeName, "附"));
    EXPECT_EQ(nw.outType, 9);
    EXPECT_EQ(nw.state, 6);  // stays to be coupled
    EXPECT_EQ(nw.destination, world::kLineOut);  // no second via list: the exit line
}

TEST_F(TrainsTest, SplitCopiesTheSecondViaListWithTheSamePlaceAndTheRunModesChoice) {
    // Modes 0, 1 and 3 of runFlg, each on a freshly built world, so gD.trainCount - 1 always names
    // this round's new train.
    for (int16_t mode : {0, 1, 3}) {
        world::buildStation();
        gC.runFlg = mode;
        int t = standingWith(4, 10);
        TrainRecord& r = trainTable[t];
        r.state = 6;
        r.succNumber = 600;
        setText(r.succTypeName, "普");
        // The kTrack12 entry gives no via step: via[0] comes from the second entry and carries its
        // time, 390.
        r.bVia[0] = world::kTrack12;
        r.bVia[1] = world::kPlatform2;
        r.bViaTime[1] = 390;
        // 254 in a via entry is turned into a platform at copy time, and its extra value 3 is
        // kept.
        r.bVia[2] = 254;
        r.bViaExtra[2] = 3;
        ASSERT_EQ(createTrain((int16_t)t, 22, 0, 0), 0);
        int n = gD.trainCount - 1;
        const TrainRecord& nw = trainTable[n];
        // Mode 1 expects 255, mode 3 expects 256, and mode 0 keeps kPlatform2 as written.
        int16_t chosen = mode == 1 ? 255 : mode == 3 ? 256 : kPlatform2;
        EXPECT_EQ(nw.via[0], chosen) << mode;
        EXPECT_EQ(nw.viaTime[0], 390);
        EXPECT_EQ(nw.via[1], mode == 0 ? kPlatform1 : chosen);  // 254: the platform where it is split
        EXPECT_EQ(nw.viaExtra[1], 3);
        // Two entries in, two via steps out; the list ends at via[2].
        EXPECT_EQ(nw.via[2], -1);
        // The new train is fixed to the platform where it was split, with flag 3.
        EXPECT_EQ(nw.fixedDestination, kPlatform1);
        EXPECT_EQ(nw.fixedFlag, 3);
        EXPECT_EQ(r.waitCounter, n);  // the train standing to be coupled waits for it
        // In mode 0 the new train inherits the parent's outPlatform; in the other modes it takes
        // the split platform.
        EXPECT_EQ(nw.outPlatform, mode == 0 ? trainTable[t].outPlatform : kPlatform1);
        EXPECT_EQ(nw.via[22], -1);  // its via steps carry work: no station-track moves
    }
}

TEST_F(TrainsTest, SplitRearTrainTurnsRoundWhenAsked) {
    int t = standingWith(6, 10);
    ASSERT_EQ(createTrain((int16_t)t, 22, 0, 1), 0);
    int n = gD.trainCount - 1;
    // Turned round, the rear part runs in direction -1 with its cars reversed; here code 22 took
    // cars 14 and 15.
    EXPECT_EQ(trainTable[n].direction, -1);
    EXPECT_EQ(formation(n), (std::vector<int>{15, 14}));
    // A front part is not turned round.
    world::buildStation();
    t = standingWith(6, 10);
    // The same turn argument with code 12, which moves a front part, leaves direction +1.
    ASSERT_EQ(createTrain((int16_t)t, 12, 0, 1), 0);
    EXPECT_EQ(trainTable[gD.trainCount - 1].direction, 1);
}

TEST_F(TrainsTest, NewRecordsReuseFreeRecordsOnceTheTableIsFullAndRefuseWhenNoneIsLeft) {
    int t = standingWith(4, 10);
    // Every record below this count is marked in use (state 21) except record 57, which is free.
    gD.trainCount = (int16_t)(trainLimit - 4);
    for (int i = 1; i < gD.trainCount; ++i) trainTable[i].state = 21;
    trainTable[57].state = -1;
    // At this count no record is appended: the split reuses record 57, and the count stays at
    // trainLimit - 4.
    ASSERT_EQ(createTrain((int16_t)t, 12, 0, 0), 0);
    EXPECT_EQ(gD.trainCount, trainLimit - 4);
    EXPECT_EQ(formation(57), codes(10, 2));
    // No free record left: refused before anything changes.
    std::vector<int> before = formation(t);
    // With record 57 now taken there is no free record, so the split returns -1 and the formation
    // is unchanged.
    EXPECT_EQ(createTrain((int16_t)t, 11, 0, 0), -1);
    EXPECT_EQ(formation(t), before);
    EXPECT_TRUE(logHas("【エラー】列車レコードに空きがない"));
    trainTable[t].plannedPlatform = world::kTurnaround;
    trainTable[t].via[0] = kPlatform2;
    // createTrainEx meets the same lack of a free record, returns -3 and leaves the via list as it
    // was.
    EXPECT_EQ(createTrainEx((int16_t)t), -3);
    EXPECT_EQ(trainTable[t].via[0], kPlatform2);
}

// ---- coupling -------------------------------------------------------------------------------------

TEST_F(TrainsTest, CoupleToOtherInTheSameDirection) {
    // The train waiting to be coupled: state 6, cars 30 to 32, number 500.
    int o = standingWith(3, 30, kPlatform1, 6, 500);
    int t = world::addTrain({.number = 501, .cars = 2});
    trainTable[t].formation[0] = 20;
    trainTable[t].formation[1] = 21;
    trainTable[t].location = kPlatform1;
    trainTable[t].direction = 1;
    trainTable[t].heldRunNo[0] = 5;
    trainTable[o].heldRunNo[0] = 3;
    trainTable[o].plannedPlatform = kPlatform1;
    trainTable[o].activateMinute = 300;  // past: it leaves no earlier than the next minute
    // Clears earlier plays so that lastSound() sees only what the coupling plays.
    clearSoundPlays();
    coupleToOther((int16_t)t, 2, (int16_t)o);
    const TrainRecord& r = trainTable[o];
    // In direction +1 the joining cars go behind the standing ones, in their own order.
    EXPECT_EQ(formation(o), (std::vector<int>{30, 31, 32, 20, 21}));
    EXPECT_EQ(r.trainLength, 5);
    EXPECT_EQ(r.cars, 5);
    EXPECT_EQ(r.headNode, 147);
    EXPECT_EQ(r.tailNode, 139);
    EXPECT_EQ(r.heldRunNo[0], 5);  // the joining unit is in front for a train of direction +1
    EXPECT_EQ(r.heldRunNo[1], 3);
    // The moved unit's run number leaves the joining train, which is removed once all its cars
    // have gone.
    EXPECT_EQ(trainTable[t].heldRunNo[0], 0);
    EXPECT_EQ(r.state, 11);
    EXPECT_EQ(r.destination, world::kLineOut);  // the location and the planned platform: its exit
    // The activation minute is set to 361 even though 300 was stored.
    EXPECT_EQ(r.activateMinute, 361);
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_TRUE(logHas("他列車に連結して消滅"));
    EXPECT_EQ(lastSound(), 26);
}

TEST_F(TrainsTest, CoupleToOtherFromTheOtherSidePutsTheCarsInFrontReversed) {
    int o = standingWith(3, 30, kPlatform1, 6, 500);
    int t = world::addTrain({.number = 501, .cars = 2});
    trainTable[t].formation[0] = 20;
    trainTable[t].formation[1] = 21;
    trainTable[t].direction = -1;
    trainTable[t].heldRunNo[0] = 5;
    trainTable[o].heldRunNo[0] = 3;
    coupleToOther((int16_t)t, 2, (int16_t)o);
    const TrainRecord& r = trainTable[o];
    // In direction -1 the joining cars go in front of the standing ones, reversed, and the run
    // numbers take the opposite order to the +1 case.
    EXPECT_EQ(formation(o), (std::vector<int>{21, 20, 30, 31, 32}));
    EXPECT_EQ(r.routePos, 51);
    EXPECT_EQ(r.headNode, 151);
    EXPECT_EQ(r.tailNode, 143);
    EXPECT_EQ(r.heldRunNo[0], 3);
    EXPECT_EQ(r.heldRunNo[1], 5);
}

TEST_F(TrainsTest, PartialCouplingKeepsTheRestOfTheTrain) {
    int o = standingWith(3, 30, kPlatform1, 6, 500);
    int t = standingWith(3, 20, kPlatform2, 11, 501);
    // Only one car moves: the front car, 20, goes, and the rest stays a train in state 11 with its
    // position worked out again.
    coupleToOther((int16_t)t, 1, (int16_t)o);
    EXPECT_EQ(formation(o), (std::vector<int>{30, 31, 32, 20}));
    EXPECT_EQ(formation(t), (std::vector<int>{21, 22}));
    EXPECT_EQ(trainTable[t].state, 11);
    EXPECT_EQ(trainTable[t].routePos, 45);
    EXPECT_EQ(trainTable[t].headNode, 245);
    EXPECT_EQ(trainTable[t].tailNode, 243);
}

TEST_F(TrainsTest, CouplingPastSixteenCarsIsRefused) {
    int o = standingWith(14, 30, kPlatform3, 6, 500);
    int t = standingWith(3, 20, kPlatform2, 11, 501);
    std::vector<int> before = formation(o);
    // 14 + 3 = 17 cars is refused, and both trains keep their cars and state; 14 + 2 = 16 is
    // accepted.
    coupleToOther((int16_t)t, 3, (int16_t)o);
    EXPECT_EQ(formation(o), before);
    EXPECT_EQ(formation(t), codes(20, 3));
    EXPECT_EQ(trainTable[o].state, 6);
    EXPECT_TRUE(logHas("連結不可"));
    coupleToOther((int16_t)t, 2, (int16_t)o);  // 16 fits
    EXPECT_EQ(trainTable[o].trainLength, 16);
}

TEST_F(TrainsTest, CoupleByOtherAbsorbsTheStandingTrain) {
    int s = standingWith(3, 30, kPlatform1, 6, 500);
    int t = world::addTrain({.number = 501, .cars = 2});
    TrainRecord& r = trainTable[t];
    r.formation[0] = 20;
    r.formation[1] = 21;
    int p = world::pathIndex(world::kLineIn, kPlatform1);
    // The route stops at the standing train; the cells after it are -1, so any extension can be
    // seen.
    for (int k = 0; k < 128; ++k) r.route[k] = k < 94 ? gD.pathNode[p][k] : -1;  // ends on node 143
    r.state = 9;
    r.direction = 1;
    r.routePos = 91;
    r.headNode = 141;
    r.tailNode = 139;
    r.heldRunNo[0] = 5;
    trainTable[s].heldRunNo[0] = 3;
    ASSERT_EQ(coupleByOther((int16_t)t, (int16_t)s), 0);
    // The absorbed train's cars come first, followed by the arriving train's own cars.
    EXPECT_EQ(formation(t), (std::vector<int>{30, 31, 32, 20, 21}));
    EXPECT_EQ(r.headNode, 147);
    EXPECT_EQ(r.routePos, 97);
    // The route is extended back over the absorbed train's route up to where it ended.
    EXPECT_EQ(r.route[97], 147);
    EXPECT_EQ(r.route[94], 144);
    EXPECT_EQ(r.route[98], -1);
    EXPECT_EQ(r.heldRunNo[0], 5);
    EXPECT_EQ(r.heldRunNo[1], 3);
    // The absorbed train is removed, and its run number becomes the second one held by the
    // arriving train.
    EXPECT_EQ(trainTable[s].state, -1);
    EXPECT_TRUE(logHas("他列車に連結され消滅"));
}

TEST_F(TrainsTest, CoupleByOtherRefusals) {
    int s = standingWith(13, 30, kPlatform3, 11, 500);
    int t = standingWith(3, 20, kPlatform2, 9, 501);
    trainTable[t].heldRunNo[0] = 5;
    trainTable[s].heldRunNo[0] = 3;
    // The standing train is in state 11, so the call is refused before any run number moves.
    EXPECT_EQ(coupleByOther((int16_t)t, (int16_t)s), -1);  // not standing to be coupled
    EXPECT_EQ(trainTable[t].heldRunNo[1], 0);
    trainTable[s].state = 6;
    // In state 6, 13 + 3 = 16 cars is refused here, a total that coupleToOther accepts.
    EXPECT_EQ(coupleByOther((int16_t)t, (int16_t)s), -1);  // 16 cars: more than a coupled train has
    // The run numbers moved all the same.
    EXPECT_EQ(trainTable[t].heldRunNo[1], 3);
    EXPECT_EQ(trainTable[s].heldRunNo[0], 0);
    EXPECT_EQ(formation(t), codes(20, 3));
    EXPECT_EQ(trainTable[s].state, 6);
}

TEST_F(TrainsTest, FindPartnerPlatformOnlyAtAPlatformInState6) {
    int s = standingWith(2, 30, kPlatform2, 6, 4321);
    int t = world::addTrain({.number = 9});
    // A planned platform of 10000 plus a number asks for the standing train with that number; it
    // is found only in state 6 and only at a platform, not at kTrack12.
    trainTable[t].plannedPlatform = 10000 + 4321;
    EXPECT_EQ(findPartnerPlatform((int16_t)t), s);
    trainTable[s].state = 11;
    EXPECT_EQ(findPartnerPlatform((int16_t)t), -1);
    world::buildStation();
    standingWith(2, 30, world::kTrack12, 6, 4321);
    t = world::addTrain({.number = 9});
    trainTable[t].plannedPlatform = 10000 + 4321;
    EXPECT_EQ(findPartnerPlatform((int16_t)t), -1);
}

// ---- reversal, compaction, removal ----------------------------------------------------------------

TEST_F(TrainsTest, ReverseTwiceRestoresTheTrain) {
    int t = standingWith(3, 10);
    // The copy is taken before routeAttr is set to 5, so the final byte compare also shows the
    // attributes end up as they were before that step.
    TrainRecord before = trainTable[t];
    for (int k = 0; k < 128; ++k) trainTable[t].routeAttr[k] = 5;
    reverseTrain((int16_t)t);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.direction, -1);
    EXPECT_EQ(formation(t), (std::vector<int>{12, 11, 10}));
    EXPECT_EQ(r.headNode, before.tailNode);
    // After reversal the route is rebuilt from the old tail's side, so the entry at routePos is
    // the new head, and every route attribute is cleared.
    EXPECT_EQ(r.route[0], 159);
    EXPECT_EQ(r.route[r.routePos], r.headNode);
    EXPECT_EQ(r.routeAttr[0], 0);
    reverseTrain((int16_t)t);
    EXPECT_EQ(std::memcmp(&trainTable[t], &before, sizeof before), 0);
}

TEST_F(TrainsTest, CompactFormationMovesTheCarsForward) {
    int t = standingWith(3, 10);
    TrainRecord& r = trainTable[t];
    const uint8_t f[6] = {0, 255, 10, 11, 0, 12};
    // All 16 slots are zeroed first, so only the six listed values remain; 0 and 255 both count as
    // empty and are squeezed out.
    std::memset(r.formation, 0, sizeof r.formation);
    std::memcpy(r.formation, f, sizeof f);
    r.frontCorrection = 2;
    compactFormation((int16_t)t);
    EXPECT_EQ(formation(t), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(r.routePos, 43);
    EXPECT_EQ(r.headNode, 143);
    EXPECT_EQ(r.tailNode, 139);
    // Compaction zeroes the front correction and works out the position and nodes again.
    EXPECT_EQ(r.frontCorrection, 0);
}

TEST_F(TrainsTest, RemoveTrainLeavesEveryTable) {
    int t = standingWith(3, 10);
    int w = world::addTrain({.number = 8});
    // The train is put on kTrack12 as well as its platform, so removal must clear two occupancy
    // entries.
    addZaisen(world::kTrack12, (int16_t)t, 9);
    // The train is current in the approach queue and w is waiting; after removal w moves up and
    // the waiting place becomes -1.
    gD.approachQueue[world::kLineIn - 20] = {(int16_t)t, (int16_t)w};
    setTrackLabel((int16_t)t, kPlatform1);
    setBoardEntry((int16_t)t, kPlatform1);
    EXPECT_EQ(removeTrain((int16_t)t), 0);
    EXPECT_EQ(trainTable[t].state, -1);
    EXPECT_EQ(gD.zaisenTable[kPlatform1].count, 0);
    EXPECT_EQ(gD.zaisenTable[world::kTrack12].count, 0);
    EXPECT_EQ(gD.approachQueue[world::kLineIn - 20].current, w);
    EXPECT_EQ(gD.approachQueue[world::kLineIn - 20].waiting, -1);
    EXPECT_EQ(gD.labelTrain[kPlatform1].slot1, -1);
    EXPECT_EQ(gD.boardState[kPlatform1][2], -1);
}

// ---- external turnaround --------------------------------------------------------------------------

TEST_F(TrainsTest, CreateTrainExMakesTheDeadheadAndTheReturningTrain) {
    int t = standingWith(3, 10);
    TrainRecord& r = trainTable[t];
    setText(r.outName, "みさき");
    r.outGo = 5;
    r.plannedPlatform = world::kTurnaround;
    r.activateMinute = 400;
    r.schedDeparture = 400;
    r.heldRunNo[0] = 7;
    r.pairIdOut = 12;
    r.via[0] = kPlatform2;
    r.viaTime[0] = 440;
    r.via[1] = world::kTrack12;
    r.viaTime[1] = 450;
    int count = gD.trainCount;
    ASSERT_EQ(createTrainEx((int16_t)t), 0);
    // The returning train is appended at the old count.
    int n = count;
    EXPECT_EQ(gD.trainCount, count + 1);
    const TrainRecord& b = trainTable[n];
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.entrance, world::kLineIn);
    // The returning train enters at the inbound line, heads for via[0] with its time 440 as
    // arrival, and takes the rest of the via list shifted down.
    EXPECT_EQ(b.plannedPlatform, kPlatform2);
    EXPECT_EQ(b.schedArrival, 440);
    EXPECT_EQ(b.schedDeparture, 400);
    EXPECT_EQ(b.activateMinute, 19999);
    EXPECT_EQ(b.outNumber, 1234);
    EXPECT_TRUE(textIs(b.outName, "みさき"));
    EXPECT_EQ(b.outGo, 5);
    // 5234 here and 5235 for the outgoing train are rows of the deadhead-number table above for
    // 1234.
    EXPECT_EQ(b.inNumber, 5234);
    EXPECT_TRUE(textIs(b.inTypeName, "回"));
    EXPECT_EQ(b.inType, 4);
    EXPECT_TRUE(textIs(b.inDestination, "当駅止まり"));
    EXPECT_TRUE(textIs(b.trainText, "北浜"));
    EXPECT_EQ(b.originNumber, 1234);
    EXPECT_EQ(b.runNo[0], 7);
    EXPECT_EQ(b.heldRunNo[0], 7);
    EXPECT_EQ(b.inPlatform, -1);
    EXPECT_EQ(b.outPlatform, kPlatform1);
    EXPECT_EQ(b.via[0], world::kTrack12);
    EXPECT_EQ(b.via[1], -1);
    EXPECT_EQ(b.viaExtra[23], world::kTurnaround);
    EXPECT_EQ(b.route[0], -1);
    // The cars come back in reverse order.
    EXPECT_EQ(formation(n), (std::vector<int>{12, 11, 10}));  // it comes back turned round
    // The pair id moves to the returning train: the original record is left at 0, and pair 12
    // lists the new train as departing.
    EXPECT_EQ(b.pairIdOut, 12);
    // The train itself leaves as a deadhead over line 22.
    EXPECT_EQ(r.trainNo, 5235);
    EXPECT_EQ(r.outNumber, 5235);
    EXPECT_TRUE(textIs(r.outTypeName, "回"));
    EXPECT_TRUE(textIs(r.outDestination, "北浜"));
    EXPECT_EQ(r.outName[0], 0);
    EXPECT_EQ(r.outGo, 0);
    EXPECT_EQ(r.destination, world::kLineOut);
    EXPECT_EQ(r.exitLine, world::kLineOut);
    EXPECT_EQ(r.schedDeparture, 400);
    EXPECT_EQ(r.state, 11);
    EXPECT_EQ(r.via[0], -1);
    // via[23] and viaExtra[23] link the outgoing deadhead to its returning train and to the
    // turnaround.
    EXPECT_EQ(r.via[23], n);
    EXPECT_EQ(r.viaExtra[23], world::kTurnaround);
    EXPECT_EQ(r.outPlatform, kPlatform1);
    EXPECT_EQ(r.pairIdOut, 0);
    EXPECT_EQ(pairTable[12].departing[0], n);
    EXPECT_TRUE(logHas("● createTrainEx: 新回送列車を生成"));
}

TEST_F(TrainsTest, DeadheadOfATrainMadeFromAnotherTakesTheOriginalNumber) {
    int t = standingWith(2, 10);
    TrainRecord& r = trainTable[t];
    // A train made from another deadheads under its origin number: 3051 gives 3151, the table row
    // for direction 1 and purpose 1.
    r.originNumber = 3051;
    r.plannedPlatform = world::kTurnaround;
    r.via[0] = kPlatform2;
    gD.clockMinute = 420;
    ASSERT_EQ(createTrainEx((int16_t)t), 0);
    EXPECT_EQ(r.inNumber, 3051);
    EXPECT_TRUE(textIs(r.inSuffix, "M"));
    EXPECT_TRUE(textIs(r.outSuffix, "M"));
    EXPECT_EQ(r.actualMinute, 420);
    EXPECT_EQ(r.trainNo, 3151);
}

TEST_F(TrainsTest, CreateTrainExRefusals) {
    int t = standingWith(2, 10);
    trainTable[t].plannedPlatform = kPlatform2;
    int count = gD.trainCount;
    // A planned platform that is not the turnaround gives -1, the turnaround without a via step
    // gives -2, and 300 gives -1; none of these adds a record.
    EXPECT_EQ(createTrainEx((int16_t)t), -1);
    EXPECT_TRUE(logHas("● createTrainEx: 行先異常"));
    trainTable[t].plannedPlatform = world::kTurnaround;
    EXPECT_EQ(createTrainEx((int16_t)t), -2);
    EXPECT_TRUE(logHas("● createTrainEx: 経由異常"));
    trainTable[t].plannedPlatform = 300;
    EXPECT_EQ(createTrainEx((int16_t)t), -1);
    EXPECT_EQ(gD.trainCount, count);
}

TEST_F(TrainsTest, SplitTowardsAnExternalTurnaroundMakesTheDeadheadAtOnce) {
    int t = standingWith(4, 10);
    trainTable[t].succNumber = 600;
    setText(trainTable[t].succTypeName, "普");
    // bVia starting at the turnaround makes the split call createTrainEx at once, so two records
    // are added: the split-off deadhead, then the returning train for kPlatform2.
    trainTable[t].bVia[0] = world::kTurnaround;
    trainTable[t].bVia[1] = kPlatform2;
    ASSERT_EQ(createTrain((int16_t)t, 22, 0, 0), 0);
    int n = gD.trainCount - 2;
    EXPECT_TRUE(textIs(trainTable[n].outTypeName, "回"));
    EXPECT_EQ(trainTable[n].destination, world::kLineOut);
    EXPECT_EQ(trainTable[gD.trainCount - 1].plannedPlatform, kPlatform2);
}

// ---- determinism ----------------------------------------------------------------------------------

namespace {

// A morning of record operations: placements, routes, a split, couplings, a reversal, a deadhead.
void runScenario() {
    // Rebuilding the station at the start gives each run of the scenario the same starting world.
    world::buildStation();
    int a = world::addTrain({.number = 1201, .planned = kPlatform1, .cars = 6, .runNo0 = 3});
    int b = world::addTrain({.number = 1203, .planned = kPlatform3, .cars = 4, .runNo0 = 4});
    createPath((int16_t)a);
    registerRunNumbers((int16_t)a);
    // The placement steps run in this order: path, run numbers, waiting at the home signal, a
    // cleared and repainted node map, locks, then the path set.
    world::waitAtHomeSignal((int16_t)a);
    world::clearNodeMap();
    paintNodeMap(0);
    applyLocks();
    setPath((int16_t)a);
    world::standAt((int16_t)a, kPlatform1, 11);
    trainTable[a].succNumber = 2201;
    setText(trainTable[a].succTypeName, "快");
    // Code 23 with both flags set, after the successor identity is given.
    createTrain((int16_t)a, 23, 1, 1);
    world::standAt((int16_t)b, kPlatform3, 11);
    trainTable[b].plannedPlatform = world::kTurnaround;
    trainTable[b].via[0] = kPlatform2;
    // Makes the deadhead and its returning train, then turns the original record round.
    createTrainEx((int16_t)b);
    reverseTrain((int16_t)b);
    rebuildPairTable();
    cleanZaisen();
}

}  // namespace

TEST_F(TrainsTest, SameCallsOnTheSameWorldGiveTheSameBytes) {
    runScenario();
    // One buffer per global table, sized to match it, holds the first run's bytes.
    std::vector<unsigned char> data(sizeof gD), trains(sizeof trainTable), runs(sizeof runNumberTable),
        pairs(sizeof pairTable);
    std::memcpy(data.data(), &gD, sizeof gD);
    std::memcpy(trains.data(), trainTable, sizeof trainTable);
    std::memcpy(runs.data(), runNumberTable, sizeof runNumberTable);
    std::memcpy(pairs.data(), pairTable, sizeof pairTable);
    // The second run starts from buildStation like the first, and every table must then match byte
    // for byte.
    runScenario();
    EXPECT_EQ(std::memcmp(data.data(), &gD, sizeof gD), 0);
    EXPECT_EQ(std::memcmp(trains.data(), trainTable, sizeof trainTable), 0);
    EXPECT_EQ(std::memcmp(runs.data(), runNumberTable, sizeof runNumberTable), 0);
    EXPECT_EQ(std::memcmp(pairs.data(), pairTable, sizeof pairTable), 0);
    // Shows that the scenario did create trains, so the comparison is not between two empty
    // tables.
    EXPECT_GT(gD.trainCount, 2);
}
