// The occupancy table: entering trains by mode, the answers of checkZaisen, removal and the clean-up.
#include <gtest/gtest.h>

#include <vector>

#include "tables/display_tables.h"
#include "sim/occupancy.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

// A train index and a slot mode side by side. Both fields take part in equality, so whole entries
// can be compared as vectors with EXPECT_EQ.
struct Slot {
    int16_t train, mode;
    bool operator==(const Slot& o) const { return train == o.train && mode == o.mode; }
};

class OccupancyTest : public WorldTest {
protected:
    // The trains get numbers 100 to 105, so index i has number 100 + i. The 4-car and 9-car
    // lengths matter only where a track's length is counted, as on track 12.
    void SetUp() override {
        WorldTest::SetUp();
        // Trains 0..5 exist, not yet appeared; trains 4 and 5 are long.
        for (int i = 0; i < 6; ++i) world::addTrain({.number = (int16_t)(100 + i), .cars = (int16_t)(i < 4 ? 4 : 9)});
    }
    // Writes the entry straight into gD.zaisenTable, without addZaisen, so each case starts from
    // an exact table. Unused slots get train -1 and mode 0, the empty form that slots() insists
    // on.
    void fill(int location, std::vector<Slot> slots) {
        ZaisenEntry& e = gD.zaisenTable[location];
        e.count = (int16_t)slots.size();
        for (int s = 0; s < 4; ++s) e.slot[s] = s < (int)slots.size() ? ZaisenSlot{slots[s].train, slots[s].mode} : ZaisenSlot{-1, 0};
    }
    // Returns the first count slots. As a side check it expects every slot past count to be back
    // in the empty form, so any routine that moves entries up must also clear the slot it leaves.
    std::vector<Slot> slots(int location) const {
        const ZaisenEntry& e = gD.zaisenTable[location];
        std::vector<Slot> out;
        for (int s = 0; s < e.count; ++s) out.push_back({e.slot[s].train, e.slot[s].mode});
        for (int s = e.count; s < 4; ++s) {
            EXPECT_EQ(e.slot[s].train, -1);
            EXPECT_EQ(e.slot[s].mode, 0);
        }
        return out;
    }
};

}  // namespace

// Train 0 asks for a mode at platform 1 against a prefilled entry. Per the cases, mode 3 is stored
// as 1, mode 7 only changes a slot the train already holds, and mode 4 is refused.
TEST_F(OccupancyTest, AddZaisenByMode) {
    struct Case {
        const char* what;
        std::vector<Slot> before;
        int16_t otherState;  // state of train 1 (the other train)
        int16_t mode;        // train 0 asks
        // 0 when the train is entered or its slot is left as it is, -1 on refusal; after a refusal
        // the slots must equal those before.
        int result;
        std::vector<Slot> after;
    } cases[] = {
        {"empty standing", {}, 0, 1, 0, {{0, 1}}},
        {"empty register", {}, 0, 3, 0, {{0, 1}}},
        {"empty reserve", {}, 0, 9, 0, {{0, 9}}},
        {"empty coupling", {}, 0, 2, 0, {{0, 2}}},
        {"empty leaving", {}, 0, 7, -1, {}},
        {"bad mode", {}, 0, 4, -1, {}},
        {"own reservation registered", {{0, 9}}, 0, 3, 0, {{0, 1}}},
        {"own reservation coupling", {{0, 9}}, 0, 2, 0, {{0, 2}}},
        {"own standing stays on reserve", {{0, 1}}, 0, 9, 0, {{0, 1}}},
        {"own leaving stays", {{0, 7}}, 0, 1, 0, {{0, 7}}},
        {"reserve over standing", {{1, 1}}, 0, 9, -1, {{1, 1}}},
        {"reserve over coupling", {{1, 2}}, 0, 9, -1, {{1, 2}}},
        {"reserve takes a reservation over", {{1, 9}}, 0, 9, 0, {{0, 9}}},
        {"reserve keeps an appeared train's", {{1, 9}}, 3, 9, -1, {{1, 9}}},
        {"reserve keeps a starting train's", {{1, 9}}, 8, 9, -1, {{1, 9}}},
        {"reserve passes a leaving train", {{1, 7}}, 0, 9, 0, {{1, 7}, {0, 1}}},
        {"register takes a reservation over", {{1, 9}}, 3, 3, 0, {{0, 1}}},
        {"register appends", {{1, 1}}, 0, 3, 0, {{1, 1}, {0, 1}}},
        {"standing behind standing", {{1, 1}}, 0, 1, -1, {{1, 1}}},
        {"standing behind leaving", {{1, 7}}, 0, 1, -1, {{1, 7}}},
        {"standing behind coupling", {{1, 2}}, 0, 1, -1, {{1, 2}}},
        {"coupling behind coupling", {{1, 2}}, 0, 2, 0, {{1, 2}, {0, 1}}},
        {"coupling takes a reservation over", {{1, 9}}, 0, 2, 0, {{0, 2}}},
        {"leaving not entered", {{1, 1}}, 0, 7, -1, {{1, 1}}},
        {"leaving", {{1, 1}, {0, 1}}, 0, 7, 0, {{1, 1}, {0, 7}}},
        {"same train decides before a later slot", {{0, 9}, {1, 1}}, 0, 1, 0, {{0, 1}, {1, 1}}},
        {"a standing slot decides before the own one", {{1, 1}, {0, 9}}, 0, 1, -1, {{1, 1}, {0, 9}}},
        {"fifth train refused", {{1, 7}, {2, 7}, {3, 7}, {4, 7}}, 0, 3, -1, {{1, 7}, {2, 7}, {3, 7}, {4, 7}}},
    };
    // Both platforms are refilled on every pass, because each case writes into the same shared
    // table.
    for (const Case& c : cases) {
        fill(world::kPlatform1, c.before);
        fill(world::kPlatform2, {});
        // Train 1's state decides only whether its reservation can be taken over: state 0 gives it
        // up, while 3 (appeared) and 8 (starting) keep it.
        trainTable[1].state = c.otherState;
        EXPECT_EQ(addZaisen(world::kPlatform1, 0, c.mode), c.result) << c.what;
        EXPECT_EQ(slots(world::kPlatform1), c.after) << c.what;
        EXPECT_TRUE(slots(world::kPlatform2).empty()) << c.what;  // never spills into the next entry
    }
}

// A closed platform refuses every entering mode and writes nothing. Locations 30 and -1 lie
// outside the table.
TEST_F(OccupancyTest, AddZaisenRefusesClosedPlatformsAndBadLocations) {
    gC.closedPlatform[world::kPlatform2] = 1;
    for (int16_t mode : {1, 2, 3, 9}) EXPECT_EQ(addZaisen(world::kPlatform2, 0, mode), -1);
    EXPECT_TRUE(slots(world::kPlatform2).empty());
    EXPECT_EQ(addZaisen(30, 0, 1), -1);
    EXPECT_EQ(addZaisen(-1, 0, 1), -1);
    EXPECT_EQ(checkZaisen(world::kPlatform2), -1);
}

// On track 12 the first train's cars go into zaisenAux, and checkZaisen answers 100 plus the cars
// still free. The second train is answered 1, also when it repeats the call.
TEST_F(OccupancyTest, StationTrackTakesASecondTrainBehindTheFirst) {
    EXPECT_EQ(addZaisen(world::kTrack12, 0, 3), 0);
    EXPECT_EQ(gD.zaisenAux[world::kTrack12], 4);
    // The track holds 9 cars; 9 − 4 = 5 free, so the answer is 100 + 5 = 105.
    EXPECT_EQ(checkZaisen(world::kTrack12), 105);  // room for 5 more cars
    EXPECT_EQ(addZaisen(world::kTrack12, 1, 3), 1);
    EXPECT_EQ(gD.zaisenAux[world::kTrack12], 4);
    EXPECT_EQ(addZaisen(world::kTrack12, 1, 3), 1);  // entered already: nothing to change
    EXPECT_EQ(checkZaisen(world::kTrack12), -1);     // two holding trains
    // Deleting the first train moves train 1 up to slot 0, and it keeps mode 1.
    delZaisen(world::kTrack12, 0);
    EXPECT_EQ(slots(world::kTrack12), (std::vector<Slot>{{1, 1}}));
    delZaisen(world::kTrack12, 1);
    // zaisenAux returns to 0 only once the track holds no train at all.
    EXPECT_EQ(gD.zaisenAux[world::kTrack12], 0);
    // A first train of 9 cars fills the track.
    EXPECT_EQ(addZaisen(world::kTrack12, 4, 1), 0);
    EXPECT_EQ(checkZaisen(world::kTrack12), -1);
}

// Answers: 0 for empty, 2 for a reservation alone, 1 when a train waiting to be coupled (mode 2,
// state 6) decides, -1 when occupied, and 100 plus free cars on track 12.
TEST_F(OccupancyTest, CheckZaisenAnswers) {
    struct Case {
        const char* what;
        int16_t location;
        std::vector<Slot> slots;
        int16_t state1;  // state of train 1
        int result;
    } cases[] = {
        {"empty", 1, {}, 0, 0},
        {"reservation only", 1, {{1, 9}}, 0, 2},
        {"standing", 1, {{1, 1}}, 11, -1},
        {"leaving", 1, {{1, 7}}, 11, -1},
        {"reservation behind standing", 1, {{0, 1}, {1, 9}}, 0, -1},
        {"standing behind reservation", 1, {{1, 9}, {0, 1}}, 0, -1},
        {"a train to be coupled wins", 1, {{0, 1}, {1, 2}}, 6, 1},
        {"coupling entry whose train moved on", 1, {{1, 2}}, 11, -1},
        {"track 12 with a leaving train", 12, {{1, 7}}, 11, 105},
        {"track 12 reservation", 12, {{1, 9}}, 0, 2},
        {"track 12 standing and leaving", 12, {{1, 1}, {0, 7}}, 11, 105},
        {"outside the table", 30, {}, 0, -1},
    };
    for (const Case& c : cases) {
        // Location 30 is outside the table, so it is neither filled nor cleared. Clearing after
        // each case keeps the next case's entry empty.
        if (c.location < 30) fill(c.location, c.slots);
        // With 4 cars recorded, the track-12 cases that give 100 plus free cars expect 100 + 9 − 4
        // = 105.
        gD.zaisenAux[12] = 4;
        trainTable[1].state = c.state1;
        EXPECT_EQ(checkZaisen(c.location), c.result) << c.what;
        if (c.location < 30) fill(c.location, {});
    }
}

// Train 0 is skipped because it only holds a reservation, though its state is 11. Train 1 is
// skipped while in state 9, so train 2 (state 5) is found. Once train 1 is in state 6 it comes
// first.
TEST_F(OccupancyTest, FindStandingTrainTakesTheFirstStandingInAWaitingState) {
    fill(world::kPlatform1, {{0, 9}, {1, 1}, {2, 1}});
    trainTable[0].state = 11;
    trainTable[1].state = 9;
    trainTable[2].state = 5;
    EXPECT_EQ(findStandingTrain(world::kPlatform1), 2);
    trainTable[1].state = 6;
    EXPECT_EQ(findStandingTrain(world::kPlatform1), 1);
    EXPECT_EQ(findStandingTrain(world::kPlatform2), -1);
    // Location 40 is outside the table and answers -1, like an empty entry.
    EXPECT_EQ(findStandingTrain(40), -1);
}

// A mode-1 slot is found in states 11, 5 and 6. A mode-2 slot is found only in state 6. Leaving
// and reserved slots are never found, nor is a moving train.
TEST_F(OccupancyTest, FindStandingTrainByModeAndState) {
    struct Case {
        const char* what;
        int16_t mode;
        int16_t state;
        int found;
    } cases[] = {
        {"standing, waiting for its departure", 1, 11, 1},
        {"standing, halted", 1, 5, 1},
        {"standing, to be coupled", 1, 6, 1},
        {"to be coupled, as the clean-up keeps it", 2, 6, 0},
        {"coupling entry of a train waiting for its departure", 2, 11, 0},
        {"coupling entry of a halted train", 2, 5, 0},
        {"leaving", 7, 11, 0},
        {"reserved", 9, 6, 0},
        {"standing, moving", 1, 1, 0},
    };
    for (const Case& c : cases) {
        fill(world::kPlatform2, {{3, c.mode}});
        trainTable[3].state = c.state;
        EXPECT_EQ(findStandingTrain(world::kPlatform2), c.found ? 3 : -1) << c.what;
    }
}

// cleanZaisen turns the mode-1 slot of a train in state 6 into mode 2. That lets the waiting train
// behind it be found.
TEST_F(OccupancyTest, AfterTheCleanUpTheTrainBehindOneToBeCoupledIsFound) {
    // The part of a split that stays to be coupled, and the unit that leaves behind it.
    fill(world::kPlatform1, {{1, 1}, {2, 1}});
    trainTable[1].state = 6;
    trainTable[2].state = 11;
    cleanZaisen();
    ASSERT_EQ(slots(world::kPlatform1), (std::vector<Slot>{{1, 2}, {2, 1}}));
    EXPECT_EQ(findStandingTrain(world::kPlatform1), 2);
    trainTable[2].state = 1;  // gone on its route: nothing there takes instructions
    EXPECT_EQ(findStandingTrain(world::kPlatform1), -1);
}

// Removal from one location leaves the train's entries and labels at other locations as they are.
TEST_F(OccupancyTest, DelZaisenMovesTheOthersUpAndClearsLabels) {
    fill(world::kPlatform1, {{0, 1}, {1, 9}, {2, 1}});
    fill(world::kTrack12, {{1, 1}});
    trainTable[1].outNumber = 101;
    setTrackLabel(1, world::kPlatform1);
    setTrackLabel(1, world::kTrack12);
    EXPECT_EQ(delZaisen(world::kPlatform1, 1), 0);
    EXPECT_EQ(slots(world::kPlatform1), (std::vector<Slot>{{0, 1}, {2, 1}}));
    EXPECT_EQ(gD.labelTrain[world::kPlatform1].slot1, -1);
    EXPECT_EQ(gD.labelTrain[world::kTrack12].slot1, 1);
    // 99: every location, and every label of the train.
    fill(world::kPlatform3, {{1, 1}, {3, 1}});
    // kEveryLocation removes the train from every entry and clears all of its labels. Train 3,
    // behind it on platform 3, moves up.
    EXPECT_EQ(delZaisen(kEveryLocation, 1), 0);
    EXPECT_TRUE(slots(world::kTrack12).empty());
    EXPECT_EQ(slots(world::kPlatform3), (std::vector<Slot>{{3, 1}}));
    EXPECT_EQ(gD.labelTrain[world::kTrack12].slot1, -1);
    // A location outside the table does nothing.
    EXPECT_EQ(delZaisen(35, 0), -1);
    EXPECT_EQ(slots(world::kPlatform1), (std::vector<Slot>{{0, 1}, {2, 1}}));
}

// cleanZaisen drops trains in state -1 from every entry. A leaving slot of a train in state 11
// goes back to standing, a reservation of an appeared train (state 3) stays, and a train in state
// 6 gets mode 2.
TEST_F(OccupancyTest, CleanZaisenDerivesModesAndDropsGoneTrains) {
    fill(world::kPlatform1, {{0, 7}, {1, 9}, {2, 1}});
    fill(world::kTrack12, {{3, 1}, {2, 3}});
    fill(world::kTurnaround, {{2, 7}, {0, 9}});
    trainTable[0].state = 11;
    trainTable[1].state = 3;
    trainTable[2].state = -1;
    trainTable[3].state = 6;
    EXPECT_EQ(cleanZaisen(), 0);
    EXPECT_EQ(slots(world::kPlatform1), (std::vector<Slot>{{0, 1}, {1, 9}}));
    EXPECT_EQ(slots(world::kTrack12), (std::vector<Slot>{{3, 2}}));
    // The external-turnaround platform keeps its modes but loses the gone train.
    EXPECT_EQ(slots(world::kTurnaround), (std::vector<Slot>{{0, 9}}));
}

// Train index 2000 names no train in the table, so its slot is dropped and train 1 moves up.
TEST_F(OccupancyTest, CleanZaisenDropsSlotsNamingNoTrain) {
    fill(world::kPlatform3, {{2000, 1}, {1, 1}});
    trainTable[1].state = 11;
    cleanZaisen();
    EXPECT_EQ(slots(world::kPlatform3), (std::vector<Slot>{{1, 1}}));
}

// Only a standing slot (mode 1) at a platform counts, and only with state 11, a nonzero departure
// and the clock at least two minutes past it. Here 400 − 398 = 2 counts and 400 − 399 = 1 does
// not.
TEST_F(OccupancyTest, CountLateDeparturesCountsStandingTrainsTwoMinutesPast) {
    gD.clockMinute = 400;
    struct Train {
        int16_t location, mode, state, departure;
        int counts;
    } trains[] = {
        {1, 1, 11, 398, 1},  // two minutes past
        {1, 1, 11, 399, 0},  // one minute past
        {2, 1, 1, 390, 0},   // already on its way
        {2, 9, 11, 390, 0},  // only reserved
        {3, 1, 11, 0, 0},    // no departure
        {12, 1, 11, 390, 0}, // not a platform
    };
    int expected = 0;
    // Slots are appended directly with e.count++, which needs every entry empty from SetUp. Row i
    // is train i, and all six trains exist.
    for (int i = 0; i < 6; ++i) {
        trainTable[i].state = trains[i].state;
        trainTable[i].schedDeparture = trains[i].departure;
        ZaisenEntry& e = gD.zaisenTable[trains[i].location];
        e.slot[e.count++] = {(int16_t)i, trains[i].mode};
        expected += trains[i].counts;
    }
    // The count comes back negated, so the one late train gives -1.
    EXPECT_EQ(countLateDepartures(), -expected);
    EXPECT_EQ(expected, 1);
}
