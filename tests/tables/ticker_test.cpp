// The event ticker: line formats, early arrivals, the delay-recovery forms, the ten-entry list.
#include <gtest/gtest.h>

#include <string>

#include "tables/display_tables.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

class TickerTest : public WorldTest {
protected:
    // An arriving train from line 21 into platform 1, scheduled 06:10.
    int arriving(int16_t actual, int16_t destination = world::kPlatform1) {
        // The train is scheduled to arrive at 370 (06:10) and leave at 372 (06:12). Its actual
        // minute decides whether it is late.
        int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 372});
        trainTable[t].location = world::kLineIn;
        trainTable[t].destination = destination;
        trainTable[t].actualMinute = actual;
        return t;
    }
    // A train leaving platform 1, scheduled 06:12.
    int leaving(int16_t routeMinute) {
        int t = world::addTrain({.number = 1234, .arrive = 370, .depart = 372});
        trainTable[t].location = world::kPlatform1;
        trainTable[t].destination = world::kLineOut;
        trainTable[t].routeMinute = routeMinute;
        return t;
    }
    std::string text(int i) const { return std::string(gD.tickerText[i]); }
    std::string post(int t, int kind) {
        // Counts the entries whose timer is still running, to predict where the new line lands.
        // That is the first free slot, or slot 9 when all ten were full, since the oldest entry is
        // then dropped.
        int n = 0;
        while (n < 10 && gD.ticker[n].timer != 0) ++n;
        postTrainEvent((int16_t)t, (int16_t)kind);
        return text(n < 10 ? n : 9);
    }
};

}  // namespace

TEST_F(TickerTest, ArrivalLines) {
    // An arrival at 373 against 370 is printed as 3 minutes late. The late form uses different
    // brackets and ends with a space.
    EXPECT_EQ(post(arriving(370), 1), "06:10 南浜からの 1234ﾚ が 1番に到着（定刻）");
    EXPECT_EQ(post(arriving(373), 1), "06:13 南浜からの 1234ﾚ が 1番に到着(おくれ 3分) ");
    EXPECT_EQ(gD.ticker[1].kind, 1);
    // The new entry is stored as kind 1, an arrival, with its timer starting at 900.
    EXPECT_EQ(gD.ticker[1].timer, 900);
    // Every line goes to the log whatever the level.
    EXPECT_TRUE(logHas("06:13 南浜からの 1234ﾚ が 1番に到着(おくれ 3分) "));
}

TEST_F(TickerTest, EarlyArrivalAtAPlatformTakesItsScheduledMinute) {
    // At a platform the early minute 368 is raised to the scheduled 370. At a station track it
    // stays, yet the line still reads as on time.
    int t = arriving(368);
    EXPECT_EQ(post(t, 1), "06:10 南浜からの 1234ﾚ が 1番に到着（定刻）");
    EXPECT_EQ(trainTable[t].actualMinute, 370);
    // At a station track the early minute stays.
    int s = arriving(368, world::kTrack12);
    EXPECT_EQ(post(s, 1), "06:08 南浜からの 1234ﾚ が 12番に到着（定刻）");
    EXPECT_EQ(trainTable[s].actualMinute, 368);
}

TEST_F(TickerTest, DepartureLinesWithTypeMarkAndSuffix) {
    // A route minute of 373 against the scheduled 372 gives a 1-minute delay. The type name 回 is
    // printed before the number.
    int t = leaving(373);
    setText(trainTable[t].outTypeName, "回");
    trainTable[t].outType = 4;
    setText(trainTable[t].outName, "みさき");  // type 4 never shows a name
    EXPECT_EQ(post(t, 0), "06:13 1番から 回1234ﾚ 港町ゆき が発車(おくれ 1分)");
    int u = leaving(372);
    // A suffix takes the place of ﾚ after the number.
    setText(trainTable[u].outSuffix, "M");
    EXPECT_EQ(post(u, 0), "06:12 1番から 1234M 港町ゆき が発車（定刻）");
    EXPECT_EQ(gD.ticker[1].kind, 0);
}

// Type 0 prints 普通 and the name, and type 3 prints 特急 with the name in half-width and the number 5
// as 5号. Type 1 prints 快速 even with an empty name. Types 6 and 9 print no name, and type 11 prints
// 特別快速.
TEST_F(TickerTest, NameTextByType) {
    struct Case {
        int16_t type;
        const char* name;
        int16_t go;
        const char* expected;
    } cases[] = {
        {0, "", 0, "06:12 1番から 1234ﾚ 港町ゆき が発車（定刻）"},
        {0, "みさき", 0, "06:12 1番から 1234ﾚ 港町ゆき 普通 みさき が発車（定刻）"},
        {3, "ホームライナー", 5, "06:12 1番から 1234ﾚ 港町ゆき 特急 ﾎｰﾑﾗｲﾅｰ5号 が発車（定刻）"},
        {1, "", 0, "06:12 1番から 1234ﾚ 港町ゆき 快速  が発車（定刻）"},
        {6, "みさき", 2, "06:12 1番から 1234ﾚ 港町ゆき が発車（定刻）"},
        {9, "みさき", 0, "06:12 1番から 1234ﾚ 港町ゆき が発車（定刻）"},  // 附属: attribute -1
        {11, "エアポート", 0, "06:12 1番から 1234ﾚ 港町ゆき 特別快速 ｴｱﾎﾟｰﾄ が発車（定刻）"},
    };
    for (const Case& c : cases) {
        world::buildStation();
        int t = leaving(372);
        trainTable[t].outType = c.type;
        trainTable[t].outGo = c.go;
        setText(trainTable[t].outName, c.name);
        EXPECT_EQ(post(t, 0), c.expected) << c.type;
    }
}

TEST_F(TickerTest, MisspelledServiceNamesAreCaughtFrom2024On) {
    int t = leaving(372);
    trainTable[t].outType = 1;
    setText(trainTable[t].outName, "ｴｱポート");
    EXPECT_EQ(post(t, 0), "06:12 1番から 1234ﾚ 港町ゆき 快速 ｴｱポート が発車（定刻）");
    // Only the 2024 profile turns the mixed-width name fully half-width. The 2023 profile is
    // chosen again afterwards so later tests run under it.
    selectProfile(Deliverable::Ed2024);
    EXPECT_EQ(post(t, 0), "06:12 1番から 1234ﾚ 港町ゆき 快速 ｴｱﾎﾟｰﾄ が発車（定刻）");
    selectProfile(Deliverable::Ed2023);
}

// In the modes with a figure, that figure is the delay minus the entry delay. For example, 375 is
// 5 late, less an entry delay of 2, giving +3, and 371 less an entry delay of 4 gives -3. A result
// of 0 prints as -0. Mode 2 calls a 1-minute delay on time, mode 4 prints it as late, and mode 0
// or a nonzero recovery time gives the plain form.
TEST_F(TickerTest, DelayRecoveryForms) {
    struct Case {
        int16_t runFlg;
        int32_t recoveryTime;
        int16_t actual, entryDelay;
        const char* expected;
    } cases[] = {
        {2, 0, 371, 0, "06:11 南浜からの 1234ﾚ が 1番に到着（定刻,+1分）"},
        {0, 0, 371, 0, "06:11 南浜からの 1234ﾚ が 1番に到着(おくれ 1分) "},
        {4, 0, 373, 3, "06:13 南浜からの 1234ﾚ が 1番に到着(おくれ 3分,-0分)"},
        {4, 0, 375, 2, "06:15 南浜からの 1234ﾚ が 1番に到着(おくれ 5分,+3分)"},
        {2, 0, 371, 4, "06:11 南浜からの 1234ﾚ が 1番に到着（定刻,-3分）"},
        {2, 500, 371, 0, "06:11 南浜からの 1234ﾚ が 1番に到着(おくれ 1分) "},
    };
    for (const Case& c : cases) {
        world::buildStation();
        gC.runFlg = c.runFlg;
        gD.recoveryTime = c.recoveryTime;
        int t = arriving(c.actual);
        trainTable[t].entryDelay = c.entryDelay;
        EXPECT_EQ(post(t, 1), c.expected);
    }
}

TEST_F(TickerTest, EarlyArrivalInRecoveryChoosesItsFormBeforeTheMove) {
    gC.runFlg = 2;
    int t = arriving(368);  // 2 early: d = -2, c = -5 chose the minus form
    trainTable[t].entryDelay = 3;
    EXPECT_EQ(post(t, 1), "06:10 南浜からの 1234ﾚ が 1番に到着（定刻,-3分）");
}

TEST_F(TickerTest, ElevenEventsDropTheOldestAndExpiredEntriesMoveOut) {
    int trains[11];
    // Eleven departures at 372 to 382 fill the ten slots, and the first is dropped. Slot 0 then
    // holds train 1 (06:13) and slot 9 holds train 10 (06:22).
    for (int i = 0; i < 11; ++i) {
        trains[i] = leaving((int16_t)(372 + i));
        postTrainEvent((int16_t)trains[i], 0);
    }
    EXPECT_EQ(gD.ticker[0].train, trains[1]);
    EXPECT_EQ(gD.ticker[9].train, trains[10]);
    EXPECT_EQ(text(9).substr(0, 5), "06:22");
    EXPECT_EQ(text(0).substr(0, 5), "06:13");
    // An entry that ran out is compacted away before the next line is placed.
    gD.ticker[3].timer = 0;
    gD.ticker[7].timer = 0;
    int u = leaving(400);
    postTrainEvent((int16_t)u, 0);
    EXPECT_EQ(gD.ticker[3].train, trains[5]);
    EXPECT_EQ(text(3).substr(0, 5), "06:17");
    EXPECT_EQ(gD.ticker[8].train, u);
    EXPECT_EQ(gD.ticker[9].train, -1);
    EXPECT_EQ(gD.ticker[9].timer, 0);
    EXPECT_EQ(text(9), "");
}

TEST_F(TickerTest, LatestEventMinuteAndMidnight) {
    // Minute 1450 is 10 minutes past midnight, so it prints as 00:10.
    int t = arriving(1450);
    trainTable[t].schedArrival = 1450;
    EXPECT_EQ(post(t, 1), "00:10 南浜からの 1234ﾚ が 1番に到着（定刻）");
    EXPECT_EQ(lastEventMinute, 1450);
    // A later event at an earlier minute (route minute 400) leaves the latest event minute at
    // 1450.
    int u = leaving(400);
    post(u, 0);
    EXPECT_EQ(lastEventMinute, 1450);
    // Train indexes -1 and 5000 both return 0.
    EXPECT_EQ(postTrainEvent(-1, 0), 0);
    EXPECT_EQ(postTrainEvent(5000, 0), 0);
}
