// Track labels: inbound and outbound labels, the two slots of a location, clearing, and the station
// names they look up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tables/display_tables.h"
#include "sim/occupancy.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

class LabelTest : public WorldTest {
protected:
    // Reads the label text of a location and slot from gD.labelText. Slot 0 is the first train
    // there.
    const TrackLabel& label(int p, int slot = 0) const { return gD.labelText[p][slot]; }
    std::string number(int p, int slot = 0) const { return std::string(label(p, slot).numberText); }
    std::string time(int p, int slot = 0) const { return std::string(label(p, slot).timeText); }
};

}  // namespace

// The number text puts the type mark in front, except for 普. The suffix replaces ﾚ, and type 9
// shows 入換列車 in place of the number. The hour is padded with a space, as in " 6:10".
TEST_F(LabelTest, InboundLabelOfATrainNotYetArrived) {
    struct Case {
        const char* mark;
        int16_t type;
        const char* suffix;
        const char* number;
        int typeIndex;
    } cases[] = {
        {"普", 0, "", "1234ﾚ", 0},
        {"普", 0, "M", "1234M", 0},
        {"回", 4, "", "回1234ﾚ", 4},
        {"単", 6, "D", "単1234D", 6},
        {"附", 9, "", "入換列車", 9},
    };
    for (const Case& c : cases) {
        world::buildStation();
        int t = world::addTrain({.number = 1234, .mark = c.mark, .type = c.type, .arrive = 370});
        setText(trainTable[t].inSuffix, c.suffix);
        // A first train at a location returns 0 and takes slot 1.
        ASSERT_EQ(setTrackLabel((int16_t)t, world::kPlatform1), 0);
        EXPECT_EQ(gD.labelTrain[1].slot1, t);
        EXPECT_EQ(number(1), c.number) << c.mark;
        EXPECT_EQ(time(1), " 6:10");
        EXPECT_EQ(label(1).destIndex, 1);  // "港町"
        EXPECT_EQ(label(1).typeIndex, c.typeIndex);
        EXPECT_EQ(label(1).status, 5);
    }
}

TEST_F(LabelTest, NumbersPrintUnsignedAndHoursWrapAtMidnight) {
    // 40000 does not fit in int16_t, yet it prints as 40000. The time 1450 wraps past midnight to
    // " 0:10".
    int t = world::addTrain({.number = (int16_t)40000, .arrive = 1450});
    setTrackLabel((int16_t)t, world::kPlatform2);
    EXPECT_EQ(number(2), "40000ﾚ");
    EXPECT_EQ(time(2), " 0:10");
}

TEST_F(LabelTest, OutboundLabelAfterTheArrival) {
    int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 372, .destination = "北浜"});
    // Once the train has an actual minute and state 11, its label shows the departure time 372,
    // destination index 2 (北浜) and the exit line as status.
    trainTable[t].actualMinute = 370;
    trainTable[t].state = 11;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(number(1), "1234ﾚ");
    EXPECT_EQ(time(1), " 6:12");
    EXPECT_EQ(label(1).destIndex, 2);
    EXPECT_EQ(label(1).status, world::kLineOut);  // the exit line
    // Standing to be coupled, finished.
    trainTable[t].state = 6;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(label(1).status, 1);
    trainTable[t].state = 21;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(label(1).status, 7);
    // On a station track a status naming a platform becomes 2.
    trainTable[t].state = 11;
    trainTable[t].location = world::kTrack12;
    trainTable[t].exitLine = world::kPlatform3;
    setTrackLabel((int16_t)t, world::kTrack12);
    EXPECT_EQ(label(12).status, 2);
}

TEST_F(LabelTest, ShuntingMoveShowsTheTimeOfItsViaStep) {
    // A shunting move in state 12 shows 入換列車 with type index 4 and destination index 53. Its time
    // is the via time 380, shown as " 6:20".
    int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 400});
    TrainRecord& r = trainTable[t];
    r.actualMinute = 370;
    r.state = 12;
    r.via[0] = world::kTrack12;
    r.viaTime[0] = 380;
    r.via[1] = 256;
    r.trViaP = 1;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(number(1), "入換列車");
    EXPECT_EQ(label(1).typeIndex, 4);
    EXPECT_EQ(label(1).destIndex, 53);
    EXPECT_EQ(label(1).status, world::kTrack12);  // the via entry before the pointer
    EXPECT_EQ(time(1), " 6:20");
    // A via time of 0 shows the activation; a negative one also the planned platform as status.
    r.viaTime[0] = 0;
    r.activateMinute = 375;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(time(1), " 6:15");
    r.viaTime[0] = -1;
    r.plannedPlatform = world::kPlatform3;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(label(1).status, world::kPlatform3);
    // With the pointer on entry 0 the word before it is the exit line, and before its time via 23.
    r.trViaP = 0;
    // With the pointer at 0, the time comes from via[23]: 390, shown as " 6:30".
    r.via[23] = 390;
    setTrackLabel((int16_t)t, world::kPlatform1);
    EXPECT_EQ(time(1), " 6:30");
    EXPECT_EQ(label(1).status, world::kLineOut);
}

TEST_F(LabelTest, RefusalsAndTheTwoSlots) {
    int a = world::addTrain({.number = 1});
    int b = world::addTrain({.number = 2});
    int c = world::addTrain({.number = 3});
    int none = world::addTrain({.number = 4});
    // A train whose out number is 0 is refused with -4.
    trainTable[none].outNumber = 0;
    EXPECT_EQ(setTrackLabel((int16_t)none, 1), -4);
    // Location 20 or -1, and train -1 or 2000, are all refused with -8.
    EXPECT_EQ(setTrackLabel((int16_t)a, 20), -8);
    EXPECT_EQ(setTrackLabel((int16_t)a, -1), -8);
    EXPECT_EQ(setTrackLabel(-1, 1), -8);
    EXPECT_EQ(setTrackLabel(2000, 1), -8);
    EXPECT_EQ(setTrackLabel((int16_t)a, 1), 0);
    EXPECT_EQ(setTrackLabel((int16_t)b, 1), 0);
    EXPECT_EQ(setTrackLabel((int16_t)a, 1), 0);  // rewritten in its slot
    // With both slots taken by other trains, a third train is refused with -1 and the slots keep a
    // and b.
    EXPECT_EQ(setTrackLabel((int16_t)c, 1), -1);
    EXPECT_EQ(gD.labelTrain[1].slot1, a);
    EXPECT_EQ(gD.labelTrain[1].slot2, b);
    EXPECT_EQ(number(1, 1), "2ﾚ");
}

TEST_F(LabelTest, ClearingMovesTheSecondTrainUpOrEmptiesInPlace) {
    int a = world::addTrain({.number = 1});
    int b = world::addTrain({.number = 2});
    // A nonzero count keeps a location out of the sweep of empty locations, so only the clearing
    // calls change it.
    gD.zaisenTable[1].count = 2;  // occupied: the sweep leaves the location alone
    gD.zaisenTable[12].count = 1;
    setTrackLabel((int16_t)a, 1);
    setTrackLabel((int16_t)b, 1);
    setTrackLabel((int16_t)a, 12);
    setTrackLabel((int16_t)b, 12);
    // Clearing slot 1 moves b up into it and empties slot 2's text. Clearing a again returns -1,
    // and location 25 is refused with -8.
    EXPECT_EQ(clearTrackLabel((int16_t)a, 1), 0);
    EXPECT_EQ(gD.labelTrain[1].slot1, b);
    EXPECT_EQ(gD.labelTrain[1].slot2, -1);
    EXPECT_EQ(number(1), "2ﾚ");
    EXPECT_EQ(label(1, 1).numberText[0], 0);
    EXPECT_EQ(clearTrackLabel((int16_t)a, 1), -1);
    EXPECT_EQ(clearTrackLabel((int16_t)a, 25), -8);
    // 99: in place, slot 2 stays slot 2.
    EXPECT_EQ(clearTrackLabel((int16_t)a, 99), 0);
    EXPECT_EQ(gD.labelTrain[12].slot1, -1);
    EXPECT_EQ(gD.labelTrain[12].slot2, b);
    // A negative train empties both slots of the location.
    EXPECT_EQ(clearTrackLabel(-1, 12), 0);
    EXPECT_EQ(gD.labelTrain[12].slot2, -1);
}

TEST_F(LabelTest, EveryClearSweepsLocationsWithoutTrains) {
    // Platforms 2 and 3 both get a label, but only 3 is marked occupied.
    int a = world::addTrain({.number = 1});
    setTrackLabel((int16_t)a, 2);
    setTrackLabel((int16_t)a, 3);
    gD.zaisenTable[3].count = 1;
    // Even a clear that finds no train sweeps every location whose count is 0. The label at 2 goes
    // and the one at 3 stays.
    EXPECT_EQ(clearTrackLabel(5, 1), -1);  // the train asked for is not there...
    EXPECT_EQ(gD.labelTrain[2].slot1, -1);  // ...but the empty platform 2 is swept
    EXPECT_EQ(label(2).numberText[0], 0);
    EXPECT_EQ(gD.labelTrain[3].slot1, a);
}

TEST_F(LabelTest, StationNamesUserNamesFirstInUserDataBuilds) {
    // A name that is not found, and the empty name, both give 63.
    EXPECT_EQ(findStationByName("港町"), 1);
    EXPECT_EQ(findStationByName("どこか"), 63);
    EXPECT_EQ(findStationByName(""), 63);
    // A user name is placed in slot 64, and the first byte of the count slot says one user name is
    // present.
    setText(gD.stationName[64], "港町");
    gD.stationName[kUserNameCountSlot][0] = 1;
    EXPECT_EQ(findStationByName("港町"), 1);
    // Only a user-data build searches the user names first, so 港町 is then found at 64. Shipped
    // names such as 北浜 are still found.
    userDataBuild = 1;
    EXPECT_EQ(findStationByName("港町"), 64);
    EXPECT_EQ(findStationByName("北浜"), 2);
    userDataBuild = 0;
}

// An edition's shipped destination names may run past slot 63 and are all searched; a user-data
// build's shipped names end at 63, where its own names begin.
TEST_F(LabelTest, StationNamesPastSlot63AreFoundOnlyInTheEditions) {
    // With 90 shipped names, an edition searches up to slot 89, and slot 90 lies beyond the count.
    // A user-data build stops at 63, so 遠浜 and 果浜 give the not-found 63.
    gD.stationNameCount = 90;
    setText(gD.stationName[70], "遠浜");
    setText(gD.stationName[89], "果浜");
    setText(gD.stationName[90], "外浜");  // beyond the count
    struct Case {
        int user;
        const char* name;
        int index;
    } cases[] = {
        {0, "港町", 1}, {0, "遠浜", 70}, {0, "果浜", 89}, {0, "外浜", 63},
        {1, "港町", 1}, {1, "遠浜", 63}, {1, "果浜", 63},
    };
    for (const Case& c : cases) {
        userDataBuild = c.user;
        EXPECT_EQ(findStationByName(c.name), c.index) << c.name << " in user-data build " << c.user;
    }
    userDataBuild = 0;
}

TEST_F(LabelTest, NameFillingItsWholeSlotStillCompares) {
    // The comparison stops at the 64-byte slot, so a name with no terminator still matches a
    // 64-character query.
    std::memset(gD.stationName[3], 'A', 64);  // no terminator
    std::string full(64, 'A');
    EXPECT_EQ(findStationByName(full.c_str()), 3);
}

TEST_F(LabelTest, ResetEmptiesEveryDisplayTable) {
    int a = world::addTrain({.number = 1});
    setTrackLabel((int16_t)a, 1);
    setBoardEntry((int16_t)a, 1);
    // The ticker, approach queue, platform request, track timer and selection fields are all set
    // before the reset, to show that it clears them too.
    gD.ticker[0] = {3, 100, 1};
    gD.approachQueue[2] = {3, 4};
    gD.platformRequest[5] = 3;
    gD.trackTimer[5] = 200;
    gD.selection = 4;
    EXPECT_EQ(resetDisplayTables(), 0);
    EXPECT_EQ(gD.labelTrain[1].slot1, -1);
    EXPECT_EQ(label(1).numberText[0], 0);
    // After the reset the board states hold -1 in slot 2 and 0 in slot 1, and the destination
    // index is 0.
    EXPECT_EQ(gD.boardState[1][2], -1);
    EXPECT_EQ(gD.boardState[1][1], 0);
    EXPECT_EQ(gD.boardText[1][1].destIndex, 0);
    EXPECT_EQ(gD.ticker[0].train, -1);
    EXPECT_EQ(gD.ticker[0].timer, 0);
    EXPECT_EQ(gD.approachQueue[2].current, -1);
    EXPECT_EQ(gD.approachQueue[2].waiting, -1);
    EXPECT_EQ(gD.platformRequest[5], -1);
    EXPECT_EQ(gD.trackTimer[5], 0);
    EXPECT_EQ(gD.selection, -1);
}
