// Scoring of the arrivals and departures: the point tables by delay, platform and connection, the
// statistics, the switches of the run modes and builds, the delay-recovery streak and goal, the end
// countdown's checks; then the same events as the step makes them in the test station.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/scoring.h"
#include "state/run_context.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;

constexpr int16_t kLocal = 0;    // 普通: point class 2, statistics class 2
constexpr int16_t kRapid = 1;    // 快速: 1, 1
constexpr int16_t kExpress = 2;  // 急行: 0, 0
constexpr int16_t kDeadhead = 4; // 回送: 3, 3

// Scoring tests run on the step fixture. Each test starts from the 2023 timetable, a non-user-data
// build with xScore off, empty popups and log level 2, so every trace line can be checked.
class ScoringTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        timetableYear = 2023;
        userDataBuild = 0;
        xScore = 0;
        clearScorePopups();
        gC.logLevel = 2;
    }
    // Puts the build switches back, because the cases below change timetableYear, userDataBuild
    // and xScore.
    void TearDown() override {
        timetableYear = 2023;
        userDataBuild = 0;
        xScore = 0;
    }
    // A train that has just come in from line 23 at the platform (its first arrival), `late` minutes
    // after its scheduled 06:10, planned for another platform when `planned` differs.
    int arrived(int16_t type, int16_t platform, int16_t planned, int late, int16_t number = 500) {
        // The train is placed standing at the platform in state 1. Its location is then put back
        // to the incoming line, so the scorer sees the move from kLineIn to `platform`. The clock
        // is set to the actual arrival minute.
        int t = world::addTrain({.number = number, .type = type, .planned = planned, .arrive = 370, .depart = 380});
        world::standAt((int16_t)t, platform, 1);
        TrainRecord& r = trainTable[t];
        r.location = kLineIn;  // still the place it came from
        r.destination = platform;
        r.actualMinute = (int16_t)(370 + late);
        gD.clockMinute = r.actualMinute;
        return t;
    }
    // A train leaving its platform, `late` minutes after its scheduled 06:20.
    int leaving(int16_t type, int16_t platform, int16_t planned, int late, int16_t number = 500) {
        // State 11 at the platform, arrived at 06:10. routeMinute and the clock become the actual
        // departure minute, 380 + late.
        int t = world::addTrain({.number = number, .type = type, .planned = planned, .arrive = 370, .depart = 380});
        world::standAt((int16_t)t, platform, 11);
        TrainRecord& r = trainTable[t];
        r.actualMinute = 370;
        r.routeMinute = (int16_t)(380 + late);
        r.destination = kLineOut;
        gD.clockMinute = r.routeMinute;
        return t;
    }
    // Slot k of the header score block: 0 is the total, 1 punctuality, 2 platform and 3
    // connection, as the cases below read them.
    static int32_t score(int k) { return gD.hdr[kHdrScore + k]; }
    static int32_t scoreSum() { return score(0) + score(1) + score(2) + score(3); }
};

// One row per scored event. total is the sum of the three parts, and rating is the figure the
// trace prints in brackets.
struct PointCase {
    const char* what;
    int16_t type;
    int16_t planned;  // the actual platform is platform 1 (group 1)
    int late;
    int32_t total, punctuality, platform, connection;
    int rating;
    int connectionKind = 0;  // departures only
};

// Platform 2 shares platform 1's group 1; platform 3 is group 2, the neighbouring one; platform 4 is
// given group 4 below, neither.
const PointCase kArrivalCases[] = {
    {"express 3 minutes late at its platform", kExpress, kPlatform1, 3, 103, 53, 50, 0, 8},
    {"local on time at a platform of the same group", kLocal, kPlatform2, 0, 140, 100, 40, 0, 9},
    {"rapid a minute late at a neighbouring group", kRapid, kPlatform3, 1, 127, 117, 10, 0, 6},
    {"deadhead 5 minutes late at its platform", kDeadhead, kPlatform1, 5, 19, 9, 10, 0, 6},
    {"express 2 minutes late at a neighbouring group", kExpress, kPlatform3, 2, 100, 90, 10, 0, 5},
    {"deadhead 4 minutes late at a neighbouring group", kDeadhead, kPlatform3, 4, 23, 18, 5, 0, 3},
    {"express 6 minutes late at its platform", kExpress, kPlatform1, 6, 50, 0, 50, 0, 5},
    {"rapid 7 minutes late at an unrelated group", kRapid, 4, 7, 0, 0, 0, 0, 0},
    {"local on time at an unrelated group", kLocal, 4, 0, 100, 100, 0, 0, 6},
};

// Departure platform points: 100 at the planned platform, 75 in the same group, 10 in a
// neighbouring group. Connection kind 1 gives 200 and kind 2 gives 1000, but a deadhead gets none.
// Example: 100 + 75 + 1000 = 1175.
const PointCase kDepartureCases[] = {
    {"local on time, same group, special connection", kLocal, kPlatform2, 0, 1175, 100, 75, 1000, 34, 2},
    {"express 2 minutes late at its platform, connection", kExpress, kPlatform1, 2, 390, 90, 100, 200, 14, 1},
    {"local on time at its platform, connection broken", kLocal, kPlatform1, 0, 200, 100, 100, 0, 11, 0},
    {"rapid 3 minutes late, neighbouring group", kRapid, kPlatform3, 3, 56, 46, 10, 0, 4, 0},
    {"deadhead on time at its platform, special connection", kDeadhead, kPlatform1, 0, 100, 90, 10, 0, 36, 2},
    {"express 8 minutes late, unrelated group", kExpress, 4, 8, 0, 0, 0, 0, 0, 0},
};

}  // namespace

TEST_F(ScoringTest, ArrivalPointsByDelayAndPlatform) {
    for (const PointCase& c : kArrivalCases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        gC.logLevel = 2;
        // rosenStart[4] = 4 makes platform 4 its own group, unrelated to platforms 1–3, for the
        // cases planned there.
        gD.rosenStart[4] = 4;
        clearScorePopups();
        clearLogFile();
        int t = arrived(c.type, kPlatform1, c.planned, c.late);
        scoreArrival((int16_t)t, c.late);
        EXPECT_EQ(score(0), c.total);
        EXPECT_EQ(score(1), c.punctuality);
        EXPECT_EQ(score(2), c.platform);
        EXPECT_EQ(score(3), 0);
        // An arrival's popup is filed under the line it came in from, column 1 for the default
        // direction, and anchored at the train's tail node.
        const ScorePopup& p = scorePopup[kLineIn][1];
        if (c.total > 0) {
            EXPECT_EQ(p.points, c.total);
            EXPECT_EQ(p.timer, 30);
            EXPECT_EQ(p.node, trainTable[t].tailNode);
            char line[80];
            std::snprintf(line, sizeof line, "◎ 【到着時得点加算】＋%d (%d) -> %d", (int)c.total, c.rating,
                          (int)c.total);
            EXPECT_TRUE(logHas(line)) << line;
        } else {
            EXPECT_EQ(p.timer, 0);
            EXPECT_FALSE(logHas("得点加算"));
        }
    }
}

TEST_F(ScoringTest, DeparturePointsByDelayPlatformAndConnection) {
    for (const PointCase& c : kDepartureCases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        gC.logLevel = 2;
        gD.rosenStart[4] = 4;
        clearScorePopups();
        clearLogFile();
        gD.hdr[kHdrScore] = 1000;  // points from before add up
        int t = leaving(c.type, kPlatform1, c.planned, c.late);
        scoreDeparture((int16_t)t, c.late, c.connectionKind);
        EXPECT_EQ(score(0), 1000 + c.total);
        EXPECT_EQ(score(1), c.punctuality);
        EXPECT_EQ(score(2), c.platform);
        EXPECT_EQ(score(3), c.connection);
        const ScorePopup& p = scorePopup[kPlatform1][1];
        if (c.total > 0) {
            EXPECT_EQ(p.points, c.total);
            EXPECT_EQ(p.timer, 30);
            char line[80];
            std::snprintf(line, sizeof line, "◎ 【出発時得点加算】＋%d (%d) -> %d", (int)c.total, c.rating,
                          (int)(1000 + c.total));
            EXPECT_TRUE(logHas(line)) << line;
        } else {
            EXPECT_EQ(p.timer, 0);
            EXPECT_FALSE(logHas("得点加算"));
        }
    }
}

TEST_F(ScoringTest, PopUpTakesTheDirectionOfTheTrain) {
    int t = arrived(kLocal, kPlatform1, kPlatform1, 0);
    trainTable[t].direction = -1;
    scoreArrival((int16_t)t, 0);
    // With direction -1 the popup moves to column 0. An on-time local at its own platform scores
    // 100 + 50 = 150.
    EXPECT_EQ(scorePopup[kLineIn][0].points, 150);
    EXPECT_EQ(scorePopup[kLineIn][1].timer, 0);
}

// row is the scoreCount row that counts the event. Delays 1–5 sum in row 2 and delays over 5 in
// row 4, while on-time events keep their summed delay in row 5.
struct StatisticsCase {
    const char* what;
    int late;
    int16_t amai;
    int row;  // the count's row; its delay sum is row + 1, or row 5 for on-time events
};

TEST_F(ScoringTest, StatisticsRowsByDelayAndLeniency) {
    const StatisticsCase cases[] = {
        {"on time", 0, 0, 0},
        {"a minute late, strict", 1, 0, 1},
        {"a minute late, lenient", 1, 1, 0},
        {"two minutes late, lenient", 2, 1, 1},
        {"five minutes late", 5, 0, 1},
        {"six minutes late", 6, 0, 3},
        {"twenty minutes late", 20, 1, 3},
    };
    // The lenient flag (amai) moves a 1-minute delay into the on-time row, and its minute is added
    // to row 5. Delays of 2–5 minutes stay in row 1, and 6 or more go to row 3, whichever setting
    // is used.
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int departure = 0; departure < 2; ++departure) {
            world::buildScenarioStation();
            gC.amaiFlg = c.amai;
            if (departure) scoreDeparture((int16_t)leaving(kRapid, kPlatform2, kPlatform2, c.late), c.late, 0);
            else scoreArrival((int16_t)arrived(kRapid, kPlatform2, kPlatform2, c.late), c.late);
            // Column 1 is the rapid class and column 4 the all-classes total; the other classes
            // must stay at zero.
            for (int row = 0; row < 6; ++row) {
                int32_t expected = 0;
                if (row == c.row) expected = 1;
                if (c.row == 0 && row == 5) expected = c.late;
                if (c.row != 0 && row == c.row + 1) expected = c.late;
                EXPECT_EQ(gD.scoreCount[row][1], expected) << "row " << row;
                EXPECT_EQ(gD.scoreCount[row][4], expected) << "row " << row;
                EXPECT_EQ(gD.scoreCount[row][0] + gD.scoreCount[row][2] + gD.scoreCount[row][3], 0);
            }
            // Rapid: class 1, column 2 (arrivals) or 12 (departures); every class in 8 or 18.
            int base = departure ? 10 : 0;
            EXPECT_EQ(gD.platformStats[kPlatform2][base + 2], 1);
            EXPECT_EQ(gD.platformStats[kPlatform2][base + 8], 1);
            int32_t all = 0;
            for (auto& row : gD.platformStats)
                for (int32_t v : row) all += v;
            // Each event writes exactly two platform cells, its class column and the all-classes
            // column.
            EXPECT_EQ(all, 2);
        }
    }
}

TEST_F(ScoringTest, ExtraTrainsCountInTheirOwnColumn) {
    const struct {
        int16_t number;
        int extra;
    } cases[] = {{6000, 0}, {6001, 1}, {9999, 1}, {10001, 0}, {16001, 1}, {26000, 0}, {-1, 0}, {-9535, 1}};
    // Numbers are read unsigned: -1 is 65535 (5535, a timetable train), -9535 is 56001 (an extra train).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        world::buildScenarioStation();
        int a = arrived(kExpress, kPlatform3, kPlatform3, 0, c.number);
        scoreArrival((int16_t)a, 0);
        int d = leaving(kExpress, kPlatform3, kPlatform3, 0, c.number);
        scoreDeparture((int16_t)d, 0, 0);
        // Express: class 0.
        int expectedExtra = (uint16_t)c.number % 10000 > 6000 ? 1 : 0;
        EXPECT_EQ(expectedExtra, c.extra);
        EXPECT_EQ(gD.platformStats[kPlatform3][0 + c.extra], 1);
        EXPECT_EQ(gD.platformStats[kPlatform3][8 + c.extra], 1);
        EXPECT_EQ(gD.platformStats[kPlatform3][10 + c.extra], 1);
        EXPECT_EQ(gD.platformStats[kPlatform3][18 + c.extra], 1);
        EXPECT_EQ(gD.platformStats[kPlatform3][1 - c.extra], 0);
    }
}

struct SwitchCase {
    const char* what;
    int32_t year;
    int32_t userData;
    int32_t xScoreSet;
    int16_t runMode;
    int scored;
};

// Points need a recovery-free run mode (0, 1 or 3) together with a 2023-or-later non-user build,
// or else xScore. Modes 2 and 4 never score. Statistics are counted in every case.
TEST_F(ScoringTest, PointsOnlyInScoredBuildsAndModesStatisticsAlways) {
    const SwitchCase cases[] = {
        {"2023 edition, 自動１", 2023, 0, 0, 0, 1},
        {"2025 edition, 自動２", 2025, 0, 0, 1, 1},
        {"2023 edition, 手動", 2023, 0, 0, 3, 1},
        {"2023 edition, recovery 2", 2023, 0, 0, 2, 0},
        {"2023 edition, recovery 4", 2023, 0, 0, 4, 0},
        {"xScore does not lift the recovery modes", 2023, 1, 1, 4, 0},
        {"an era before 2023", 2019, 0, 0, 0, 0},
        {"an era before 2023 with xScore", 2019, 0, 1, 0, 1},
        {"user data", 2023, 1, 0, 0, 0},
        {"user data with xScore", 2023, 1, 1, 3, 1},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        timetableYear = c.year;
        userDataBuild = c.userData;
        xScore = c.xScoreSet;
        gC.runFlg = c.runMode;
        EXPECT_EQ(scoringOn(), c.scored);
        scoreArrival((int16_t)arrived(kLocal, kPlatform1, kPlatform1, 0), 0);
        scoreDeparture((int16_t)leaving(kLocal, kPlatform1, kPlatform1, 0), 0, 1);
        // 150 is the arrival (100 + 50). 400 is the departure: 100 punctuality, 100 platform and
        // 200 for connection kind 1.
        EXPECT_EQ(score(0), c.scored ? 150 + 400 : 0);
        EXPECT_EQ(gD.scoreCount[0][2], 2);
        EXPECT_EQ(gD.platformStats[kPlatform1][4], 1);
        EXPECT_EQ(gD.platformStats[kPlatform1][14], 1);
    }
}

// Only modes 2 and 4 move the streak. An event 0 or 1 minute late adds one, and 2 or more resets
// it to zero. Other modes leave it at 3 and score points instead.
TEST_F(ScoringTest, StreakRunsOnlyInTheRecoveryModes) {
    const struct {
        int16_t runMode;
        int late;
        int32_t streak;
    } cases[] = {{2, 0, 4}, {2, 1, 4}, {2, 2, 0}, {4, 1, 4}, {4, 9, 0}, {0, 0, 3}, {3, 9, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.runMode << " late " << c.late);
        world::buildScenarioStation();
        gC.runFlg = c.runMode;
        gD.onTimeStreak = 3;
        scoreArrival((int16_t)arrived(kLocal, kPlatform1, kPlatform1, c.late), c.late);
        EXPECT_EQ(gD.onTimeStreak, c.streak);
        gD.onTimeStreak = 3;
        scoreDeparture((int16_t)leaving(kLocal, kPlatform1, kPlatform1, c.late), c.late, 0);
        EXPECT_EQ(gD.onTimeStreak, c.streak);
        if (c.runMode == 2 || c.runMode == 4) EXPECT_EQ(scoreSum(), 0);
        else EXPECT_GT(score(0), 0);
    }
}

TEST_F(ScoringTest, SixteenthPunctualEventReachesTheGoalOnce) {
    gC.runFlg = 2;
    int t = arrived(kLocal, kPlatform1, kPlatform1, 1);
    // The delay alternates between 1 and 0 minutes, and both count as punctual, so the streak
    // climbs to 15 with no goal yet.
    for (int n = 1; n <= 15; ++n) scoreArrival((int16_t)t, n % 2);
    EXPECT_EQ(gD.onTimeStreak, 15);
    EXPECT_EQ(gD.recoveryTime, 0);
    // The goal time is the train's actual minute: 425 is 07:05.
    trainTable[t].actualMinute = 425;
    scoreArrival((int16_t)t, 1);
    EXPECT_EQ(gD.onTimeStreak, 16);
    EXPECT_EQ(gD.recoveryTime, 425);
    EXPECT_TRUE(logHas("07:05 ＊＊＊＊＊ 遅延回復達成(a1) ＊＊＊＊＊"));
    // Once reached, the goal time stays at 425 while the streak keeps counting, up to 18 here.
    trainTable[t].actualMinute = 430;
    scoreArrival((int16_t)t, 0);
    int d = leaving(kLocal, kPlatform1, kPlatform1, 0);
    scoreDeparture((int16_t)d, 0, 0);
    EXPECT_EQ(gD.onTimeStreak, 18);
    EXPECT_EQ(gD.recoveryTime, 425);
}

TEST_F(ScoringTest, DepartureGoalTakesTheClock) {
    gC.runFlg = 4;
    gC.logLevel = 0;  // the goal's line stands at every level
    gD.onTimeStreak = 15;
    int t = leaving(kLocal, kPlatform1, kPlatform1, 1);
    // A departure's goal takes the clock, 383, not the train's routeMinute of 381.
    gD.clockMinute = 383;
    scoreDeparture((int16_t)t, 1, 0);
    EXPECT_EQ(gD.recoveryTime, 383);
    EXPECT_TRUE(logHas("06:23 ＊＊＊＊＊ 遅延回復達成(d1) ＊＊＊＊＊"));
}

TEST_F(ScoringTest, LastEventsAfterMidnightReachTheGoal) {
    // After 24:00 the last punctual event of the day counts once no other train runs: at an arrival
    // none may run; at a departure the leaving train itself may.
    gC.runFlg = 2;
    // Only 2 punctual events, yet the goal is reached because the clock is past 24:00 (1440) and
    // nothing else runs: 1450 is 24:10.
    gD.onTimeStreak = 2;
    int t = arrived(kLocal, kPlatform1, kPlatform1, 0);
    trainTable[t].state = 21;  // nothing else runs in the table
    trainTable[t].actualMinute = 1450;
    gD.clockMinute = 1450;
    scoreArrival((int16_t)t, 0);
    EXPECT_EQ(gD.recoveryTime, 1450);
    EXPECT_TRUE(logHas("24:10 ＊＊＊＊＊ 遅延回復達成(a2) ＊＊＊＊＊"));

    world::buildScenarioStation();
    gC.runFlg = 2;
    gD.onTimeStreak = 2;
    int d = leaving(kLocal, kPlatform1, kPlatform1, 0);
    trainTable[d].routeMinute = 380;
    gD.clockMinute = 1452;
    trainTable[d].state = 1;
    scoreDeparture((int16_t)d, 0, 0);
    EXPECT_EQ(gD.recoveryTime, 1452);
    EXPECT_TRUE(logHas("24:12 ＊＊＊＊＊ 遅延回復達成(d2) ＊＊＊＊＊"));

    // A second running train keeps the goal open; before midnight it is never reached this way.
    world::buildScenarioStation();
    gC.runFlg = 2;
    gD.onTimeStreak = 2;
    int a = leaving(kLocal, kPlatform1, kPlatform1, 0);
    int b = leaving(kLocal, kPlatform2, kPlatform2, 0, 501);
    // Here two trains run, so at 24:12 the goal stays open. At 23:20 (1400) it stays open even
    // with only one train running.
    trainTable[a].state = trainTable[b].state = 1;
    gD.clockMinute = 1452;
    scoreDeparture((int16_t)a, 0, 0);
    EXPECT_EQ(gD.recoveryTime, 0);
    trainTable[b].state = 21;
    gD.clockMinute = 1400;
    scoreDeparture((int16_t)a, 0, 0);
    EXPECT_EQ(gD.recoveryTime, 0);
}

// chienTime is the late start. An arrival 8 minutes late with entryDelay 6 is counted as 2 minutes
// late, so row 1 gets 1 and row 2 gets 2.
TEST_F(ScoringTest, RecoveryStatisticsLeaveOutTheDelayOfTheLateStart) {
    gC.runFlg = 2;
    gC.chienTime = 385;
    // An arrival 8 minutes late of which the late start made 6: counted 2 minutes late.
    int t = arrived(kLocal, kPlatform1, kPlatform1, 8);
    trainTable[t].entryDelay = 6;
    scoreArrival((int16_t)t, 8);
    EXPECT_EQ(gD.onTimeStreak, 0);  // the streak sees the whole delay
    EXPECT_EQ(gD.scoreCount[1][2], 1);
    EXPECT_EQ(gD.scoreCount[2][2], 2);
    // A train that stood there from before 04:00 leaves 7 minutes after 06:20 in a game started at
    // 06:25: 2 minutes late.
    int d = leaving(kLocal, kPlatform1, kPlatform1, 7);
    // An actual minute of 200 is before 04:00. The scorer derives entryDelay as 385 - 380 = 5, so
    // 7 - 5 = 2 is counted, and row 2 reaches 2 + 2 = 4.
    trainTable[d].actualMinute = 200;
    scoreDeparture((int16_t)d, 7, 0);
    EXPECT_EQ(trainTable[d].entryDelay, 5);
    EXPECT_EQ(gD.scoreCount[1][2], 2);
    EXPECT_EQ(gD.scoreCount[2][2], 4);
}

TEST_F(ScoringTest, ATrainDueAfterTheLateStartIsLateOnlyByItsOwnDelay) {
    // A train that never arrived (a part split off) or stood there from before 04:00, leaving in a
    // recovery game started at 06:00 after its scheduled 06:20: the late start made none of its delay.
    struct Case {
        const char* what;
        int late;
        int row;  // of scoreCount
        int counted;
    } cases[] = {
        {"on time", 0, 0, 0},
        {"3 minutes late", 3, 1, 3},
        {"7 minutes late", 7, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        gC.runFlg = 4;
        // The start at 06:00 comes before the 06:20 departure, so entryDelay stays 0 and the whole
        // delay is counted. 7 minutes goes to row 3 with 7 in row 4.
        gC.chienTime = 360;
        int d = leaving(kLocal, kPlatform1, kPlatform1, c.late);
        trainTable[d].actualMinute = 0;
        scoreDeparture((int16_t)d, c.late, 0);
        EXPECT_EQ(trainTable[d].entryDelay, 0);
        EXPECT_EQ(gD.scoreCount[c.row][2], 1);
        EXPECT_EQ(gD.scoreCount[c.row == 0 ? 5 : c.row + 1][2], c.counted);
        for (int row : {0, 1, 3}) {
            if (row != c.row) {
                EXPECT_EQ(gD.scoreCount[row][2], 0) << row;
            }
        }
    }
}

// The goal is checked only when the counter is a multiple of ten above 5, in recovery modes 2 or
// 4, after 24:00, with at most one train running. In 2019 the cases show it also reached at 24:56
// with two trains, but not at 24:58; in 2023 it is not reached at 24:57.
TEST_F(ScoringTest, EndCountdownChecks) {
    const struct {
        const char* what;
        int32_t year;
        int16_t runMode;
        int16_t clock;
        int endCounter;
        int running;  // trains running besides none
        int32_t reached;
        const char* line;
    } cases[] = {
        {"after midnight, one train left", 2023, 2, 1460, 20, 1, 1460, "24:20 ＊＊＊＊＊ 遅延回復達成（ex1） ＊＊＊＊＊"},
        {"not a multiple of ten", 2023, 2, 1460, 25, 1, 0, nullptr},
        {"counter 5 or below", 2023, 2, 1460, 0, 1, 0, nullptr},
        {"two trains running", 2023, 4, 1460, 30, 2, 0, nullptr},
        {"before midnight", 2023, 2, 1430, 30, 0, 0, nullptr},
        {"not a recovery mode", 2023, 3, 1460, 30, 0, 0, nullptr},
        {"2019 at 24:56", 2019, 2, 1496, 10, 2, 1496, "24:56 ＊＊＊＊＊ 遅延回復達成（ex2） ＊＊＊＊＊"},
        {"2019 at 24:58", 2019, 2, 1498, 10, 2, 0, nullptr},
        {"2023 at 24:57", 2023, 4, 1497, 10, 2, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        clearLogFile();
        timetableYear = c.year;
        gC.runFlg = c.runMode;
        gD.clockMinute = c.clock;
        gD.onTimeStreak = 3;
        for (int n = 0; n < c.running; ++n) {
            int t = leaving(kLocal, (int16_t)(kPlatform1 + n), (int16_t)(kPlatform1 + n), 0, (int16_t)(500 + n));
            trainTable[t].state = 1;
        }
        // leaving() moved the clock to the departure minute, so it is set back to the case's
        // minute.
        gD.clockMinute = c.clock;
        checkRecoveryAtEndCount(c.endCounter);
        EXPECT_EQ(gD.recoveryTime, c.reached);
        if (c.line) {
            EXPECT_TRUE(logHas(c.line));
        }
        // A reached goal is not moved again.
        gD.clockMinute = (int16_t)(c.clock + 1);
        checkRecoveryAtEndCount(c.endCounter);
        EXPECT_EQ(gD.recoveryTime, c.reached);
    }
}

// A state 11 train due at 380 keeps the streak at 381 but breaks it at 382.
TEST_F(ScoringTest, LateStandingTrainEndsTheStreak) {
    gD.onTimeStreak = 5;
    int t = leaving(kLocal, kPlatform1, kPlatform1, 0);
    trainTable[t].state = 11;
    gD.clockMinute = 381;
    breakStreakOnLateDepartures();
    EXPECT_EQ(gD.onTimeStreak, 5);
    gD.clockMinute = 382;
    breakStreakOnLateDepartures();
    EXPECT_EQ(gD.onTimeStreak, 0);
}

TEST_F(ScoringTest, IndexesFromTheRecordOutsideTheirTablesCountAsNone) {
    // A planned platform outside the locations earns no platform points; a type outside the type
    // table is not counted; an unknown train or location changes nothing.
    int t = arrived(kLocal, kPlatform1, kPlatform1, 0);
    // Out of range, so no platform points; punctuality still scores 100.
    trainTable[t].inPlatform = 500;
    scoreArrival((int16_t)t, 0);
    EXPECT_EQ(score(2), 0);
    EXPECT_EQ(score(1), 100);
    trainTable[t].inType = 40;
    scoreArrival((int16_t)t, 0);
    // Type 40 still scores 90 punctuality, but it is left out of the all-classes count, which
    // stays at 1.
    EXPECT_EQ(score(1), 190);  // an unknown type scores in the last column
    int32_t counted = gD.scoreCount[0][4];
    EXPECT_EQ(counted, 1);
    // An unknown location still counts the event: the count goes from 1 to 2.
    trainTable[t].location = 31000;
    trainTable[t].inType = kLocal;
    scoreArrival((int16_t)t, 0);
    EXPECT_EQ(gD.scoreCount[0][4], 2);
    int32_t before = scoreSum();
    scoreArrival(-1, 0);
    scoreDeparture(5000, 0, 2);
    EXPECT_EQ(scoreSum(), before);
    // The statistics never write past the twelve platform rows.
    int d = leaving(kLocal, kPlatform1, kPlatform1, 0);
    // Location 12 is one past the last platform row. The event is counted, but it writes no
    // platform row.
    trainTable[d].location = 12;
    scoreDeparture((int16_t)d, 0, 0);
    EXPECT_EQ(gD.scoreCount[0][4], 3);
}

// [SECTION] through the step

struct StepArrivalCase {
    const char* what;
    int16_t planned;
    int16_t startMinute;  // the clock when the train is due to appear (06:06 on time)
    int32_t punctuality, platform;
};

// The step itself makes the arrival from state 1 to 11. A start at 366 is on time; 369 arrives 2
// late and earns 65, and 373 arrives 7 late and earns 0.
TEST_F(ScoringTest, StepScoresTheFirstArrival) {
    const StepArrivalCase cases[] = {
        {"on time at its platform", kPlatform1, 366, 100, 50},
        {"on time, planned for platform 2 of the same group", kPlatform2, 366, 100, 40},
        {"on time, planned for platform 3 of the next group", kPlatform3, 366, 100, 10},
        {"2 minutes late at its platform", kPlatform1, 369, 65, 50},
        {"7 minutes late at its platform", kPlatform1, 373, 0, 50},
    };
    for (const StepArrivalCase& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        int t = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 380});
        trainTable[t].inPlatform = c.planned;
        gD.clockMinute = c.startMinute;
        ASSERT_NE(untilState(t, 11).minute, -1);
        EXPECT_EQ(score(1), c.punctuality);
        EXPECT_EQ(score(2), c.platform);
        // The real delay comes from the step's actual minute and decides the row: over 5 is row 3,
        // and 1–5 is row 1.
        int late = trainTable[t].actualMinute - 370;
        EXPECT_EQ(gD.scoreCount[late > 5 ? 3 : late > 0 ? 1 : 0][2], 1);
        EXPECT_EQ(gD.platformStats[kPlatform1][4], 1);
        EXPECT_EQ(scorePopup[kLineIn][1].points, c.punctuality + c.platform);
    }
}

TEST_F(ScoringTest, StepScoresAMadeAndABrokenConnection) {
    const struct {
        const char* what;
        int16_t arrivingAt;
        int32_t connection;
    } cases[] = {{"kept: arriving at platform 2, same group", kPlatform2, 200},
                 {"broken: arriving at platform 3", kPlatform3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildScenarioStation();
        int a = world::addTrain({.number = 1111, .planned = c.arrivingAt, .arrive = 368, .depart = 390});
        // Pair id 5 links a's arrival with d's departure once rebuildPairTable runs. The
        // connection holds only if a arrives in platform 1's group before d leaves.
        trainTable[a].pairIdIn = 5;
        int d = world::addTrain({.number = 2222, .planned = kPlatform1, .arrive = 350, .depart = 372});
        world::standAt((int16_t)d, kPlatform1, 11);
        trainTable[d].destination = trainTable[d].plannedPlatform = kLineOut;
        trainTable[d].activateMinute = 372;
        trainTable[d].actualMinute = 350;
        trainTable[d].pairIdOut = 5;
        rebuildPairTable();
        gD.clockMinute = 364;
        ASSERT_NE(untilState(a, 11).minute, -1);
        int32_t before = score(0);
        ASSERT_NE(untilState(d, 1).minute, -1);
        EXPECT_EQ(score(3), c.connection);
        // d leaves on time from its own platform: 100 punctuality + 100 platform + the connection.
        EXPECT_EQ(score(0) - before, 100 + 100 + c.connection);  // on time from its platform
        EXPECT_EQ(gD.platformStats[kPlatform1][14], 1);
    }
}

TEST_F(ScoringTest, DelayRecoveryGameReachesItsGoal) {
    gC.runFlg = 2;
    gC.logLevel = 0;
    // A quiet morning: a train every five minutes to platforms 1, 2 and 3 in turn, each standing three.
    for (int n = 0; n < 12; ++n) {
        int16_t arrive = (int16_t)(370 + 5 * n);
        ASSERT_GE(world::addTrain({.number = (int16_t)(1000 + 2 * n), .planned = (int16_t)(kPlatform1 + n % 3),
                                   .arrive = arrive, .depart = (int16_t)(arrive + 3)}),
                  0);
    }
    // Twelve trains at five-minute intervals give enough punctual events for the 16-streak goal.
    // The run stops as soon as recoveryTime is set, or fails after the tick bound.
    GameTime at = loop::runUntil([] { return gD.recoveryTime != 0; }, 33 * 120);
    ASSERT_NE(at.minute, -1) << gD.onTimeStreak << " " << gD.scoreCount[0][4] << " " << gD.scoreCount[1][4] << " " << gD.scoreCount[3][4];
    EXPECT_GE(gD.onTimeStreak, 16);
    EXPECT_EQ(scoreSum(), 0);  // no points in a recovery game
    EXPECT_GE(gD.scoreCount[0][4], 16);
    char line[96];
    std::snprintf(line, sizeof line, "%02d:%02d ＊＊＊＊＊ 遅延回復達成", gD.recoveryTime / 60, gD.recoveryTime % 60);
    EXPECT_TRUE(logHas(line)) << line;
    const int32_t reached = gD.recoveryTime;
    // Running on further must leave the goal time unchanged.
    loop::runTicks(33 * 20);
    EXPECT_EQ(gD.recoveryTime, reached);
}
