// The game clock: ticks of a minute, the minute's countdowns, the idle jump, the 28:00 rule, the end
// condition, the countdown caption's numbers and the statistics reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

// SetUp clears dataGenBuild, replayState and the idle stretch, so every test starts outside replay
// and the data tool with no idle minutes counted. TearDown clears dataGenBuild again because one
// test sets it to 1.
class GameClockTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dataGenBuild = 0;
        replayState = 0;
        resetIdleState();
    }
    void TearDown() override { dataGenBuild = 0; }
    // Runs the clock to the start of the next minute and returns what that advance did.
    ClockAdvance nextMinute() {
        // Putting the tick on the last of the minute makes the single advanceGameClock call cross
        // into the next minute.
        gD.clockTick = (int16_t)(ticksPerMinute() - 1);
        return advanceGameClock();
    }
    // The train appears at minute, arrives 4 minutes later and departs 6 later. Because
    // activateMinute is set, minute is what the census reports as the next appearance.
    int waitingTrainAppearingAt(int minute) {
        int t = world::addTrain({.arrive = (int16_t)(minute + 4), .depart = (int16_t)(minute + 6)});
        trainTable[t].activateMinute = (int16_t)minute;
        return t;
    }
};

}  // namespace

// With no extra ticks, calls 1 to 29 begin no minute and leave the tick at 29. The thirtieth call
// returns 1 and moves 600 to 601 with the tick back at 0. With 3 extra ticks, the tick reaches 32
// first.
TEST_F(GameClockTest, AMinuteHasThirtyTicksPlusTheExtraOnes) {
    for (int extra : {0, 3}) {
        world::buildStation();
        extraTicksPerMinute = extra;
        gD.clockMinute = 600;
        gD.clockTick = 0;
        int begun = 0;
        for (int n = 1; n < 30 + extra; ++n) begun += advanceClockTick();
        EXPECT_EQ(begun, 0) << extra;
        EXPECT_EQ(gD.clockTick, 29 + extra) << extra;
        EXPECT_EQ(advanceClockTick(), 1) << extra;
        EXPECT_EQ(gD.clockMinute, 601) << extra;
        EXPECT_EQ(gD.clockTick, 0) << extra;
    }
    // extraTicksPerMinute is a global that outlives the test. It is left at 3 here.
    extraTicksPerMinute = 3;
}

// After one minute, train a's countdown goes from 2 to 1 and the pair countdown of 2 is copied
// down to 1 on train c. After the second minute, a's countdown reaches 0. That clears
// runNumberTable[0] and the pair slot. Entry 1, with a third field of 1, keeps its number, and b's
// countdown stays at 2.
TEST_F(GameClockTest, TheMinuteCountsFinishedRunNumbersAndPairWaitsDown) {
    int a = world::addTrain({.number = 1, .runNo0 = 7});
    int b = world::addTrain({.number = 2, .runNo0 = 8});
    int c = world::addTrain({.number = 3});
    trainTable[a].runNoCountdown = 2;
    trainTable[b].runNoCountdown = 2;
    runNumberTable[0] = {7, (int16_t)a, 2};  // finished: counts down
    runNumberTable[1] = {8, (int16_t)b, 1};  // in use: stays
    pairTable[5].arriving = (int16_t)c;
    pairTable[5].countdown = 2;
    // The second pair slot in the header names pairTable[5]. It is expected to read 0 once that
    // pair's countdown runs out.
    gD.hdr[kHdrPairSlot + 1] = 5;

    nextMinute();
    EXPECT_EQ(trainTable[a].runNoCountdown, 1);
    EXPECT_EQ(runNumberTable[0].runNo, 7);
    EXPECT_EQ(trainTable[c].pairCountdown, 1);
    EXPECT_EQ(gD.hdr[kHdrPairSlot + 1], 5);

    nextMinute();
    EXPECT_EQ(trainTable[a].runNoCountdown, 0);
    EXPECT_EQ(runNumberTable[0].runNo, 0);
    EXPECT_EQ(runNumberTable[0].train, 0);
    EXPECT_EQ(runNumberTable[1].runNo, 8);
    EXPECT_EQ(trainTable[b].runNoCountdown, 2);
    EXPECT_EQ(pairTable[5].countdown, 0);
    EXPECT_EQ(trainTable[c].pairCountdown, 0);
    EXPECT_EQ(gD.hdr[kHdrPairSlot + 1], 0);
}

// In normal play, modes 0 to 2 raise the mark from 0 to 1. Mode 3 leaves it unchanged and mode 4
// keeps 2. Replay states 1 and 2 raise 1 to 2.
TEST_F(GameClockTest, ScoreMarkByReplayAndRunMode) {
    struct Case {
        int replay, runFlg, before, after;
    } cases[] = {
        {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 1}, {0, 3, 1, 1}, {0, 3, 0, 0}, {0, 4, 2, 2},
        {1, 3, 1, 2}, {2, 0, 1, 2},
    };
    for (const Case& c : cases) {
        replayState = c.replay;
        gC.runFlg = (int16_t)c.runFlg;
        gD.hdr[kHdrScoreMark] = c.before;
        nextMinute();
        EXPECT_EQ(gD.hdr[kHdrScoreMark], c.after) << c.replay << " " << c.runFlg;
    }
    replayState = 0;
}

// Tracing the first row: minutes 601 to 605 show the waiting text. At 606 the clock lands on 655,
// five minutes before the appearance, so the jump is 655 - 606 = 49. In row two the landing is
// held at 1675 instead of 1705. Row four jumps 621 - 606 = 15. Row three never jumps and shows no
// text.
TEST_F(GameClockTest, IdleStretchShowsTheWaitingTextThenJumps) {
    struct Case {
        const char* what;
        int start;       // clock when no train moves any more
        int next;        // the next appearance
        int jumpAfter;   // idle minutes after which the clock jumps, 0 never (within 8 minutes)
        int landsAt;     // clock right after the jump
    } cases[] = {
        {"10:00, next at 11:00: jumps at 10:06 by 49 minutes", 600, 660, 6, 655},
        {"27:00, next at 28:30: held to 27:55", 1620, 1710, 6, 1675},
        {"next 25 minutes after the stretch began: no jump", 600, 625, 0, 0},
        {"next 26 minutes after: jumps", 600, 626, 6, 621},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildStation();
        clearLogFile();
        resetIdleState();
        waitingTrainAppearingAt(c.next);
        gD.clockMinute = (int16_t)c.start;
        int jumped = 0;
        // At most eight minutes are tried, and the loop stops at the first jump.
        for (int m = 1; m <= 8 && !jumped; ++m) {
            ClockAdvance r = nextMinute();
            if (c.jumpAfter != 0 && m == c.jumpAfter) {
                EXPECT_EQ(r.idle, kIdleJumped);
                // The jump is measured from the minute the clock reached before jumping, start +
                // m, to the landing minute.
                int jump = c.landsAt - (c.start + m);
                EXPECT_EQ(r.jump, jump);
                EXPECT_EQ(gD.clockMinute, c.landsAt);
                char line[128];
                // The log line and idleMessage must both carry the same jump count.
                std::snprintf(line, sizeof line, "■■■■■ ゲーム内の時刻を %d 分 進めました。", jump);
                EXPECT_TRUE(logHas(line));
                std::snprintf(line, sizeof line, "　※ ゲーム内の時刻を %d 分 進めました", jump);
                EXPECT_STREQ(idleMessage, line);
                EXPECT_EQ(idleMinutes, 0);
                jumped = 1;
            } else if (c.jumpAfter != 0) {
                EXPECT_EQ(r.idle, kIdleWaiting) << m;
                EXPECT_STREQ(idleMessage, "　※ しばらく列車が動かないため時刻を少し進めます");
                EXPECT_EQ(gD.clockMinute, c.start + m);
            } else {
                EXPECT_EQ(r.idle, kIdleNone) << m;
                EXPECT_STREQ(idleMessage, "");
            }
        }
        EXPECT_EQ(jumped, c.jumpAfter != 0 ? 1 : 0);
    }
}

TEST_F(GameClockTest, AJumpCountsTheWaitsDownByTheMinutesJumped) {
    waitingTrainAppearingAt(660);
    int unit = world::addTrain({.number = 5, .runNo0 = 9});
    trainTable[unit].state = -1;
    trainTable[unit].runNoCountdown = 60;
    runNumberTable[0] = {9, (int16_t)unit, 2};
    int arriving = world::addTrain({.number = 6});
    trainTable[arriving].state = -1;
    pairTable[3].arriving = (int16_t)arriving;
    pairTable[3].countdown = 20;
    gD.hdr[kHdrPairSlot] = 3;
    gD.clockMinute = 600;
    // Six single minutes take the run-number countdown from 60 to 54, and the 49-minute jump then
    // takes it to 5. The pair countdown of 20 runs out during the jump, so its slot is cleared.
    for (int m = 0; m < 6; ++m) nextMinute();
    // ASSERT stops the test here unless the jump landed on 655, because the countdown figures
    // below assume exactly that.
    ASSERT_EQ(gD.clockMinute, 655);
    // Six minutes one by one, then 49 at once.
    EXPECT_EQ(trainTable[unit].runNoCountdown, 5);
    EXPECT_EQ(runNumberTable[0].runNo, 9);
    EXPECT_EQ(pairTable[3].countdown, 0);
    EXPECT_EQ(trainTable[arriving].pairCountdown, 0);
    EXPECT_EQ(gD.hdr[kHdrPairSlot], 0);
}

// Three idle minutes are counted. One train moving in the next minute returns kIdleEnded and
// zeroes idleMinutes, idleTarget and the message.
TEST_F(GameClockTest, AMovingTrainEndsTheIdleStretch) {
    int t = waitingTrainAppearingAt(660);
    gD.clockMinute = 600;
    for (int m = 0; m < 3; ++m) nextMinute();
    EXPECT_EQ(idleMinutes, 3);
    trainTable[t].state = 9;
    EXPECT_EQ(nextMinute().idle, kIdleEnded);
    EXPECT_EQ(idleMinutes, 0);
    EXPECT_EQ(idleTarget, 0);
    EXPECT_STREQ(idleMessage, "");
}

// With dataGenBuild set, eight minutes pass one by one from 600 to 608 with no idle state. The
// score mark stays at 0.
TEST_F(GameClockTest, TheDataGenerationToolNeverJumpsNorMarks) {
    dataGenBuild = 1;
    waitingTrainAppearingAt(660);
    gD.clockMinute = 600;
    gD.hdr[kHdrScoreMark] = 0;
    for (int m = 0; m < 8; ++m) EXPECT_EQ(nextMinute().idle, kIdleNone);
    EXPECT_EQ(gD.clockMinute, 608);
    EXPECT_EQ(gD.hdr[kHdrScoreMark], 0);
}

// Minute 1680 is 28:00, and only tick 1 of that minute counts as the revive moment. Both state 21
// trains are revived and put in category 10, so the call returns 2. The state 11 train is left in
// category 1.
TEST_F(GameClockTest, At2800FinishedTrainsWaitToDepartAgain) {
    int last = world::addTrain({.number = 11});
    int onward = world::addTrain({.number = 12});
    int standing = world::addTrain({.number = 13});
    world::standAt((int16_t)last, world::kPlatform1, 21);
    world::standAt((int16_t)onward, world::kPlatform2, 21);
    world::standAt((int16_t)standing, world::kPlatform3, 11);
    // A finished train with -1 at its via pointer returns as state 11 with 51 in via[22]. One
    // whose pointer still names kTrack12 returns as state 12.
    trainTable[last].via[trainTable[last].trViaP] = -1;
    trainTable[onward].via[trainTable[onward].trViaP] = world::kTrack12;

    struct Moment {
        int minute, tick, is;
    } moments[] = {{1680, 1, 1}, {1680, 0, 0}, {1680, 2, 0}, {1679, 1, 0}, {1681, 1, 0}};
    for (const Moment& m : moments) {
        gD.clockMinute = (int16_t)m.minute;
        gD.clockTick = (int16_t)m.tick;
        EXPECT_EQ(isReviveMoment(), m.is) << m.minute << "-" << m.tick;
    }

    EXPECT_EQ(reviveFinishedTrains(), 2);
    EXPECT_EQ(trainTable[last].state, 11);
    EXPECT_EQ(trainTable[last].via[22], 51);
    EXPECT_EQ(trainTable[onward].state, 12);
    EXPECT_NE(trainTable[onward].via[22], 51);
    EXPECT_EQ(trainTable[last].category, 10);
    EXPECT_EQ(trainTable[onward].category, 10);
    EXPECT_EQ(trainTable[standing].category, 1);
    // Each revived train must appear in one of the two label slots of its platform.
    EXPECT_TRUE(gD.labelTrain[world::kPlatform1].slot1 == last || gD.labelTrain[world::kPlatform1].slot2 == last);
    EXPECT_TRUE(gD.labelTrain[world::kPlatform2].slot1 == onward ||
                gD.labelTrain[world::kPlatform2].slot2 == onward);
}

// 29:00 (1740) is still play and 1741 ends the game. No train, only finished trains, or only a
// state 6 train end it at any hour. With a recovery time of 25:00, modes 2 and 4 end at 25:06,
// while mode 3 ignores the recovery time.
TEST_F(GameClockTest, EndCondition) {
    struct Case {
        const char* what;
        int runFlg, recovery, clock, trainState;  // trainState -2: no train at all
        int holds;
    } cases[] = {
        {"a moving train at 20:00", 0, 0, 1200, 9, 0},
        {"29:00 is still play", 0, 0, 1740, 9, 0},
        {"past 29:00", 0, 0, 1741, 9, 1},
        {"no train at all", 0, 0, 600, -2, 1},
        {"only finished trains", 0, 0, 600, 21, 1},
        {"active but none with work left", 0, 0, 600, 6, 1},
        {"recovery 25:00 at 25:05", 2, 1500, 1505, 9, 0},
        {"recovery 25:00 at 25:06", 2, 1500, 1506, 9, 1},
        {"recovery mode 4", 4, 1500, 1506, 9, 1},
        {"recovery time outside the recovery modes", 3, 1500, 1506, 9, 0},
    };
    for (const Case& c : cases) {
        world::buildStation();
        gC.runFlg = (int16_t)c.runFlg;
        gD.recoveryTime = c.recovery;
        gD.clockMinute = (int16_t)c.clock;
        // A trainState of -2 adds no train at all.
        if (c.trainState != -2) {
            int t = world::addTrain({});
            trainTable[t].state = (int16_t)c.trainState;
        }
        EXPECT_EQ(endConditionHolds(), c.holds) << c.what;
    }
}

// Only multiples of 10 from 10 to 110 show a number. The number counts down from 4 to 1, for three
// steps each except the last, which has two.
TEST_F(GameClockTest, CountdownNumberOfTheCaption) {
    std::string shown;
    for (int count = 0; count < kEndCountdown; ++count) {
        int n = endCountdownShown(count);
        if (n != 0) shown += std::to_string(count) + ":" + std::to_string(n) + " ";
    }
    EXPECT_EQ(shown, "10:4 20:4 30:4 40:3 50:3 60:3 70:2 80:2 90:2 100:1 110:1 ");
}

// Only minute 255 at tick 0 (04:15) resets: the call returns 1 and zeroes the score counts,
// platform statistics and both header score fields. Every other moment returns 0 and keeps the
// values.
TEST_F(GameClockTest, StatisticsStartFromZeroAt0415) {
    struct Case {
        int minute, tick, reset;
    } cases[] = {{255, 0, 1}, {255, 1, 0}, {254, 0, 0}, {256, 0, 0}, {480, 0, 0}};
    for (const Case& c : cases) {
        // The values are seeded again for each row because a resetting row leaves them at zero.
        gD.scoreCount[2][3] = 5;
        gD.platformStats[4][7] = 6;
        gD.hdr[kHdrScore] = 70;
        gD.hdr[kHdrScore + 3] = 8;
        gD.clockMinute = (int16_t)c.minute;
        gD.clockTick = (int16_t)c.tick;
        EXPECT_EQ(resetStatisticsAtDayStart(), c.reset) << c.minute << "-" << c.tick;
        int zero = c.reset;
        EXPECT_EQ(gD.scoreCount[2][3], zero ? 0 : 5);
        EXPECT_EQ(gD.platformStats[4][7], zero ? 0 : 6);
        EXPECT_EQ(gD.hdr[kHdrScore], zero ? 0 : 70);
        EXPECT_EQ(gD.hdr[kHdrScore + 3], zero ? 0 : 8);
    }
}
