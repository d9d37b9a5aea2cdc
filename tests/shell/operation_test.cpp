// The operation flow on the test station: reading one operation a tick (keys on release, clicks on
// one target), recording, the platform and train choices, the replay's filters and feed, and the
// instruction box.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/commands.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "tables/sound_play.h"
#include "sim/occupancy.h"
#include "sim/step_phases.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/record_text.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/headless_kit.h"
#include "tests/support/picture_files.h"
#include "tests/support/world_test.h"

namespace {

// Board b's hit box and the hit boxes of station track 12 and line 23.
constexpr int kBoardX[4] = {0, 100, 400, 700};
constexpr int kBoardY = 100;

class OperationTest : public WithHeadlessKit<WorldTest> {
protected:
    void SetUp() override {
        WithHeadlessKit::SetUp();
        if (HasFatalFailure()) return;
        world::loadTestSounds();
        programPhase = 2;
        setScreen();
        fontHandle[3] = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    }
    void TearDown() override {
        for (int c = 1; c < 256; ++c) nullQueueInput({0, kNullKeyUp, c, 0, 0});
        ProcessMessage();
        while (GetMouseInputLog2(nullptr, nullptr, nullptr, nullptr, 1) == 0) {
        }
        WithHeadlessKit::TearDown();
    }
    // The test station again, with the screen layout of these tests.
    static void rebuild() {
        world::buildStation();
        setScreen();
    }
    static void setScreen() {
        for (int b = 1; b <= 3; ++b) {
            int16_t* r = gD.boardLayout[b];
            r[0] = (int16_t)kBoardX[b], r[1] = kBoardY, r[2] = 200, r[3] = 60, r[4] = 10;
        }
        setLocation(12, 300, 300);
        setLocation(23, 600, 560);
        gD.hdr[kHdrInstrBoxX] = 749;
        gD.hdr[kHdrInstrBoxY] = 753;
        gD.opCount = 0;
        std::memset(gD.opLog, 0, sizeof gD.opLog);
    }
    static void setLocation(int p, int16_t x, int16_t y) {
        int16_t* r = gD.locLayout[p];
        r[0] = x, r[1] = y, r[4] = 192, r[5] = 64;
    }
    static void play(std::initializer_list<NullInputEvent> events) {
        for (NullInputEvent e : events) {
            e.frame = 0;
            nullQueueInput(e);
        }
        ProcessMessage();
    }
    // One drawing iteration's poll after the script's events.
    static int poll(std::initializer_list<NullInputEvent> events = {}) {
        play(events);
        return pollOperation();
    }
    static NullInputEvent down(int key) { return {0, kNullKeyDown, key, 0, 0}; }
    static NullInputEvent up(int key) { return {0, kNullKeyUp, key, 0, 0}; }
    static NullInputEvent press(int x, int y) { return {0, kNullMousePress, x, y, MOUSE_INPUT_LEFT}; }
    static NullInputEvent release(int x, int y) { return {0, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT}; }
    // A key pressed in one iteration and released in the next: the second poll's result.
    static int tap(int key) {
        poll({down(key)});
        return poll({up(key)});
    }
    // Press and release over two iterations on one point.
    static int click(int x, int y) {
        poll({press(x, y)});
        return poll({release(x, y)});
    }
    static int clickPlatform(int p) { return click(kBoardX[p] + 50, kBoardY + 30); }
    static int clickTrack12() { return click(350, 330); }
    static int clickLine23() { return click(650, 590); }

    // A train of the timetable standing at a platform or track.
    static int standing(int16_t location, int16_t state = 11, int cars = 4) {
        const int t = world::addTrain({.number = (int16_t)(500 + gD.trainCount), .cars = (int16_t)cars});
        world::standAt((int16_t)t, location, state);
        return t;
    }
    // A train on line 23 waiting at the home signal for the player to choose its platform.
    static int waitingOnLine(int cars) {
        const int t = world::addTrain({.number = 900, .planned = 256, .cars = (int16_t)cars});
        world::waitAtHomeSignal((int16_t)t);
        TrainRecord& r = trainTable[t];
        r.state = 5;
        r.destination = r.plannedPlatform = 256;
        r.waitCounter = 30;
        gD.platformRequest[world::kLineIn] = (int16_t)t;
        return t;
    }
    static int errorSounds() {
        int n = 0;
        for (int i = 0; i < soundPlayCount(); ++i) {
            SoundPlayRecord r{};
            if (soundPlayAt(i, &r) == 0 && r.handle == soundHandle[11 + 9]) ++n;
        }
        return n;
    }
    static void expectRecords(std::initializer_list<OpLogRecord> records) {
        ASSERT_EQ(gD.opCount, (int16_t)records.size());
        int i = 0;
        for (const OpLogRecord& r : records) {
            EXPECT_EQ(gD.opLog[i].minute, r.minute) << i;
            EXPECT_EQ(gD.opLog[i].tick, r.tick) << i;
            EXPECT_EQ(gD.opLog[i].op, r.op) << i;
            ++i;
        }
        EXPECT_EQ(gD.opLog[i].op, 0);
    }
};

}  // namespace

// [SECTION] reading

TEST_F(OperationTest, AHeldKeyActsOnceWhenReleased) {
    gC.runFlg = 3;
    const int t = standing(3);
    EXPECT_EQ(poll({down(KEY_INPUT_3)}), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(gD.opCount, 0);
    EXPECT_EQ(poll({up(KEY_INPUT_3)}), 0);
    EXPECT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(poll(), 0);
    expectRecords({{360, 0, 3}});
    // Commands come back the same way.
    EXPECT_EQ(poll({down(KEY_INPUT_H)}), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(poll({up(KEY_INPUT_H)}), kOpSpeedUp);
    EXPECT_EQ(poll(), 0);
}

TEST_F(OperationTest, TheKeyZeroIsPlatformTen) {
    gC.logLevel = 2;
    EXPECT_EQ(tap(KEY_INPUT_0), 0);
    EXPECT_TRUE(logHas("06:00(360-0): 0 ＞＞＞＞＞＞＞＞＞＞ 操作（10）")) << dir.read(logFileName());
    EXPECT_EQ(gD.opCount, 0);  // platform 10 does nothing in an automatic mode: taken back
}

TEST_F(OperationTest, AClickNeedsPressAndReleaseOnOneTarget) {
    gC.runFlg = 3;
    const int t = standing(2);
    poll({press(kBoardX[1] + 50, kBoardY + 30)});
    EXPECT_EQ(poll({release(kBoardX[2] + 50, kBoardY + 30)}), 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(gD.opCount, 0);
    // The release on platform 2 is remembered: the next press on it completes the click.
    poll({press(kBoardX[2] + 50, kBoardY + 30)});
    EXPECT_EQ(gD.selection, -100 - t);
    expectRecords({{360, 0, 2}});
}

// A key struck or a board tapped with no hold goes down and up between two polls: it is seen down at
// the first and let go at the second, so it acts once, as a press and release a poll apart do.
TEST_F(OperationTest, AKeyTappedBetweenTwoPollsActsOnce) {
    gC.runFlg = 3;
    const int t = standing(3);
    EXPECT_EQ(poll({down(KEY_INPUT_3), up(KEY_INPUT_3)}), 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(poll(), 0);
    expectRecords({{360, 0, 3}});
}

TEST_F(OperationTest, ABoardTappedBetweenTwoPollsActsOnce) {
    gC.runFlg = 3;
    const int t = standing(2);
    EXPECT_EQ(poll({press(kBoardX[2] + 50, kBoardY + 30), release(kBoardX[2] + 50, kBoardY + 30)}), 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(poll(), 0);
    expectRecords({{360, 0, 2}});
}

TEST_F(OperationTest, WithMouseBThePressAloneActs) {
    gC.runFlg = 3;
    mouseB = 1;
    const int t = standing(2);
    poll({press(kBoardX[2] + 50, kBoardY + 30)});
    EXPECT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(poll({release(kBoardX[2] + 50, kBoardY + 30)}), 0);  // the release is no second click
    expectRecords({{360, 0, 2}});
}

TEST_F(OperationTest, TheKeyWinsOverTheMouseInOneIteration) {
    mouseB = 1;
    poll({down(KEY_INPUT_H)});
    EXPECT_EQ(poll({up(KEY_INPUT_H), press(20, 910)}), kOpSpeedUp);  // speed down clicked at once
    EXPECT_EQ(poll(), 0);
}

TEST_F(OperationTest, AnInputOnlyIterationKeepsItsOperationForTheNextDrawing) {
    inputOnlyPass = 1;
    poll({down(KEY_INPUT_H)});
    EXPECT_EQ(poll({up(KEY_INPUT_H)}), 0);
    EXPECT_EQ(pendingOp, kOpSpeedUp);
    // A later one in the same period replaces it.
    poll({down(KEY_INPUT_L)});
    EXPECT_EQ(poll({up(KEY_INPUT_L)}), 0);
    EXPECT_EQ(pendingOp, kOpSpeedDown);
    inputOnlyPass = 0;
    // The drawing iteration takes it without reading: a key held now is first seen by the next one.
    EXPECT_EQ(poll({down(KEY_INPUT_M)}), kOpSpeedDown);
    EXPECT_EQ(pendingOp, 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(poll({up(KEY_INPUT_M)}), kOpMute);
}

// [SECTION] recording

TEST_F(OperationTest, WhatIsRecorded) {
    gC.runFlg = 3;
    gC.logLevel = 2;
    struct Case {
        int key;
        int result;
        int recorded;
    } cases[] = {
        {KEY_INPUT_H, kOpSpeedUp, 0},  {KEY_INPUT_L, kOpSpeedDown, 0}, {KEY_INPUT_UP, kOpMusicUp, 0},
        {KEY_INPUT_M, kOpMute, 0},     {KEY_INPUT_Y, kOpHold, 1},      {KEY_INPUT_N, kOpCancel, 1},
        {KEY_INPUT_F1, kOpModeChange, 1}, {KEY_INPUT_F12, kOpSaveOpLog, 0}, {KEY_INPUT_ESCAPE, kOpMenu, 0},
        {KEY_INPUT_SPACE, kOpSpace, 0}, {KEY_INPUT_TAB, kOpTab, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        gD.opCount = 0;
        gD.clockMinute = 610;
        gD.clockTick = 17;
        clearLogFile();
        EXPECT_EQ(tap(c.key), c.result);
        if (c.recorded) {
            expectRecords({{610, 17, (int16_t)c.result}});
            EXPECT_TRUE(logHas("10:10(610-17): 0 ＞＞＞＞＞＞＞＞＞＞ 操作（" + std::to_string(c.result) + "）"));
        } else {
            EXPECT_EQ(gD.opCount, 0);
        }
    }
}

TEST_F(OperationTest, AFullLogTakesNoFurtherOperation) {
    gD.opCount = kOpLogMax - 1;
    EXPECT_EQ(tap(KEY_INPUT_F1), kOpModeChange);
    EXPECT_EQ(gD.opCount, kOpLogMax);
    EXPECT_EQ(gD.opLog[kOpLogMax - 1].op, kOpModeChange);
    gD.opLog[kOpLogMax] = {1, 2, 3};
    // Refused with a log line rather than acting without a record.
    EXPECT_EQ(tap(KEY_INPUT_F1), 0);
    EXPECT_EQ(gD.opCount, kOpLogMax);
    EXPECT_EQ(gD.opLog[kOpLogMax].op, 3);
    EXPECT_TRUE(logHas("操作ログが一杯（4095 件）なので、操作（221）は受け付けませんでした。"));
    // Commands that are not recorded still work.
    EXPECT_EQ(tap(KEY_INPUT_H), kOpSpeedUp);
}

// [SECTION] choosing a platform for a waiting train

TEST_F(OperationTest, APlatformChoiceRefusedThenAssigned) {
    gC.runFlg = 3;
    const int t = waitingOnLine(7);  // too long for platforms 1 and 2
    EXPECT_EQ(clickLine23(), 0);
    EXPECT_EQ(gD.selection, world::kLineIn);
    EXPECT_EQ(gD.trackTimer[world::kLineIn], 200);
    EXPECT_EQ(gD.trackTimer[1], 0);
    EXPECT_EQ(gD.trackTimer[2], 0);
    EXPECT_EQ(gD.trackTimer[3], 200);

    EXPECT_EQ(clickPlatform(1), 0);
    EXPECT_STREQ(gD.gameMessage, "エラー：選択された番線には入ることができません");
    EXPECT_EQ(gD.gameMessageTimer, 10);
    EXPECT_EQ(errorSounds(), 1);
    EXPECT_EQ(gD.trackTimer[1], 5);
    EXPECT_EQ(gD.selection, world::kLineIn);  // kept: another platform can be tried at once
    expectRecords({{360, 0, 23}});

    EXPECT_EQ(clickPlatform(3), 0);
    const TrainRecord& r = trainTable[t];
    EXPECT_EQ(r.destination, 3);
    EXPECT_EQ(r.plannedPlatform, 3);
    EXPECT_EQ(r.state, 7);
    EXPECT_EQ(r.waitCounter, 0);
    EXPECT_EQ(gD.platformRequest[world::kLineIn], -1);
    EXPECT_EQ(gD.selection, -1);
    for (int p = 0; p < kLocations; ++p) EXPECT_EQ(gD.trackTimer[p], p == 3 ? 5 : 0) << p;
    expectRecords({{360, 0, 23}, {360, 0, 3}});
}

TEST_F(OperationTest, ATrainOnAStationTrackGoesByShunting) {
    gC.runFlg = 3;
    const int t = standing(world::kTrack12, 5);
    trainTable[t].destination = trainTable[t].plannedPlatform = 256;
    gD.platformRequest[world::kTrack12] = (int16_t)t;
    clickTrack12();
    EXPECT_EQ(gD.selection, world::kTrack12);
    clickPlatform(2);
    EXPECT_EQ(trainTable[t].state, 13);
    EXPECT_EQ(trainTable[t].destination, 2);
}

TEST_F(OperationTest, APlatformHeldByAStandingTrainIsOfferedToATrainFromTheLine) {
    // The train there may wait for its partner, for its departure or have finished: the platform is lit
    // and the choice taken alike; route setting keeps the train at its home signal until it clears.
    for (int16_t stateThere : {6, 11, 21}) {
        SCOPED_TRACE(stateThere);
        rebuild();
        gC.runFlg = 3;
        standing(2, stateThere);
        const int t = waitingOnLine(4);
        cleanZaisen();
        clickLine23();
        ASSERT_EQ(gD.selection, world::kLineIn);
        EXPECT_EQ(gD.trackTimer[1], 200);
        EXPECT_EQ(gD.trackTimer[2], 200);
        EXPECT_EQ(gD.trackTimer[3], 200);
        EXPECT_EQ(clickPlatform(2), 0);
        EXPECT_EQ(trainTable[t].destination, 2);
        EXPECT_EQ(trainTable[t].plannedPlatform, 2);
        EXPECT_EQ(trainTable[t].state, 7);
        EXPECT_EQ(gD.selection, -1);
        expectRecords({{360, 0, 23}, {360, 0, 2}});
    }
}

TEST_F(OperationTest, AClosedPlatformWhileALocationIsSelected) {
    gC.runFlg = 3;
    const int t = waitingOnLine(4);
    gC.closedPlatform[3] = 1;
    clickLine23();
    EXPECT_EQ(clickPlatform(3), 0);
    EXPECT_EQ(gD.selection, world::kLineIn);
    EXPECT_EQ(trainTable[t].plannedPlatform, 256);
    expectRecords({{360, 0, 23}, {360, 0, 3}});  // the record stays
    EXPECT_EQ(errorSounds(), 0);
}

TEST_F(OperationTest, AnotherRequestingLocationTakesTheSelectionOver) {
    gC.runFlg = 3;
    waitingOnLine(4);
    const int u = standing(world::kTrack12, 5);
    gD.platformRequest[world::kTrack12] = (int16_t)u;
    clickLine23();
    clickTrack12();
    EXPECT_EQ(gD.selection, world::kTrack12);
    EXPECT_EQ(gD.trackTimer[world::kLineIn], 0);
    EXPECT_EQ(gD.trackTimer[world::kTrack12], 200);
    expectRecords({{360, 0, 23}, {360, 0, 12}});
}

// [SECTION] choosing a train for an instruction

TEST_F(OperationTest, PlatformClicksWithoutASelection) {
    struct Case {
        const char* what;
        int runFlg;
        int train;        // stands at platform 2
        int16_t timer;    // trackTimer of platform 2
        int16_t closed;
        int selected;     // the train is chosen
        int errorSound;
        int16_t state = 11;
    } cases[] = {
        {"manual, a train stands there", 3, 1, 0, 0, 1, 0},
        {"manual, a train to be coupled takes no instructions", 3, 1, 0, 0, 0, 1, 6},
        {"manual, a halted train", 3, 1, 0, 0, 1, 0, 5},
        {"manual with recovery", 4, 1, 0, 0, 1, 0},
        {"manual, no train", 3, 0, 0, 0, 0, 1},
        {"manual, the train there is moving", 3, 1, 0, 0, 0, 1, 1},
        {"automatic", 1, 1, 0, 0, 0, 0},
        {"highlighted", 3, 1, 5, 0, 0, 0},
        {"closed", 3, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild();
        gC.runFlg = (int16_t)c.runFlg;
        gC.closedPlatform[2] = c.closed;
        const int t = c.train ? standing(2, c.state) : -1;
        cleanZaisen();  // the modes as every tick leaves them
        gD.trackTimer[2] = c.timer;
        gD.trackTimer[1] = 200;  // a highlight left from before
        clearSoundPlays();
        EXPECT_EQ(clickPlatform(2), 0);
        if (c.selected) {
            EXPECT_EQ(gD.selection, -100 - t);
            for (int p = 0; p < kLocations; ++p) EXPECT_EQ(gD.trackTimer[p], p == 2 ? 300 : 0) << p;
            expectRecords({{360, 0, 2}});
        } else {
            EXPECT_EQ(gD.selection, -1);
            EXPECT_EQ(gD.opCount, 0);  // taken back
            EXPECT_EQ(gD.opLog[0].op, 0);
            EXPECT_EQ(gD.trackTimer[1], c.errorSound ? 0 : 200);
        }
        EXPECT_EQ(errorSounds(), c.errorSound);
    }
}

TEST_F(OperationTest, AStationTrackDuringAnInstructionGoesToTheLoop) {
    gC.runFlg = 3;
    const int t = standing(2);
    clickPlatform(2);
    ASSERT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(click(900, 790), 12);  // instruction button 0
    expectRecords({{360, 0, 2}, {360, 0, 12}});
    // Automatic modes have no instructions: a station track without a waiting train does nothing.
    gC.runFlg = 1;
    EXPECT_EQ(click(900, 790), 0);
    expectRecords({{360, 0, 2}, {360, 0, 12}});
}

TEST_F(OperationTest, ADamagedSelectionMeansNone) {
    gC.runFlg = 3;
    const int t = standing(2);
    gD.selection = 45;
    EXPECT_EQ(clickPlatform(2), 0);
    EXPECT_EQ(gD.selection, -100 - t);
}

// [SECTION] replay

TEST_F(OperationTest, ALoneRecordIsFedAtItsTickAndEndsTheReplay) {
    gC.runFlg = 3;
    gD.clockMinute = 600;
    replayLog[0] = {600, 3, kOpModeChange};
    gL.XopCnt = 1;
    beginReplay();
    ASSERT_EQ(replayState, 1);
    for (int tick = 0; tick < 3; ++tick) {
        gD.clockTick = (int16_t)tick;
        EXPECT_EQ(poll(), 0);
        EXPECT_EQ(replayState, 1);
    }
    gD.clockTick = 3;
    EXPECT_EQ(poll(), kOpModeChange);
    EXPECT_EQ(replayState, 2);
    expectRecords({{600, 3, kOpModeChange}});  // the replay's own log grows as the recorded one did
    EXPECT_TRUE(logHas("※※※※※ 再現データが終了しました ※※※※※"));
    EXPECT_NE(nullWindowState().title.find(cp932ToUtf8("手動　【再現終了】")), std::string::npos)
        << nullWindowState().title;
}

TEST_F(OperationTest, AnEmptyReplayEndsAtOnce) {
    gL.XopCnt = 0;
    beginReplay();
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(replayState, 2);
}

TEST_F(OperationTest, TheFeedPassesOverRecordsItHasMissed) {
    gC.runFlg = 3;
    const int t = standing(2);
    replayLog[0] = {500, 0, 1};   // before the start: never fed
    replayLog[1] = {601, 0, 2};
    replayLog[2] = {601, 5, kOpCancel};
    gL.XopCnt = 3;
    beginReplay();
    gD.clockMinute = 600;
    gD.clockTick = 30;
    EXPECT_EQ(poll(), 0);
    gD.clockMinute = 601;
    gD.clockTick = 0;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(gD.selection, -100 - t);
    EXPECT_EQ(replayState, 1);
    gD.clockTick = 5;
    EXPECT_EQ(poll(), kOpCancel);
    EXPECT_EQ(replayState, 2);
    expectRecords({{601, 0, 2}, {601, 5, kOpCancel}});
}

TEST_F(OperationTest, WhatThePlayerMayDoDuringAndAfterAReplay) {
    gC.runFlg = 3;
    standing(2);
    struct Case {
        int replay;
        int key;
        int result;
    } cases[] = {
        {1, KEY_INPUT_F1, 0},          {1, KEY_INPUT_F12, 0},          {1, KEY_INPUT_Y, 0},
        {1, KEY_INPUT_N, 0},           {1, KEY_INPUT_2, 0},            {1, KEY_INPUT_H, kOpSpeedUp},
        {1, KEY_INPUT_DOWN, kOpMusicDown}, {1, KEY_INPUT_M, kOpMute},  {1, KEY_INPUT_ESCAPE, kOpMenu},
        {2, KEY_INPUT_F1, 0},          {2, KEY_INPUT_F12, 0},          {2, KEY_INPUT_Y, kOpHold},
        {2, KEY_INPUT_H, kOpSpeedUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.replay) + " " + std::to_string(c.key));
        gD.opCount = 0;
        gD.selection = -1;
        replayLog[0] = {1700, 0, 1};  // a record still to come keeps the replay running
        replayCount = 1;
        replayPos = 0;
        replayState = c.replay;
        EXPECT_EQ(tap(c.key), c.result);
        EXPECT_EQ(gD.selection, -1);
        EXPECT_EQ(gD.opCount, c.result == kOpHold ? 1 : 0);
        EXPECT_EQ(replayState, c.replay);
    }
    // After the replay the player's locations act again.
    replayState = 2;
    tap(KEY_INPUT_2);
    EXPECT_LE(gD.selection, -100);
}

TEST_F(OperationTest, ARecordedOperationReplacesALiveKey) {
    replayLog[0] = {360, 1, kOpModeChange};
    replayLog[1] = {999, 0, 1};
    gL.XopCnt = 2;
    beginReplay();
    poll({down(KEY_INPUT_H)});
    gD.clockTick = 1;
    EXPECT_EQ(poll({up(KEY_INPUT_H)}), kOpModeChange);
    gD.clockTick = 2;
    EXPECT_EQ(poll(), 0);  // the speed key is gone
}

// [SECTION] the instruction box

TEST_F(OperationTest, TheBoxAgesTheFlashesAndHandsAFinishedReplayOver) {
    waitingOnLine(4);
    gD.trackTimer[1] = 5;
    gD.trackTimer[2] = 99;
    gD.trackTimer[3] = 200;
    gD.trackTimer[4] = 100;
    gD.recoveryTime = 900;
    replayState = 2;
    drawInstructionBox();
    EXPECT_EQ(replayState, 2);  // delay recovery reached: the replay keeps the game
    EXPECT_EQ(gD.trackTimer[1], 4);
    EXPECT_EQ(gD.trackTimer[2], 98);
    EXPECT_EQ(gD.trackTimer[3], 200);
    EXPECT_EQ(gD.trackTimer[4], 100);
    gD.recoveryTime = 0;
    drawInstructionBox();
    EXPECT_EQ(replayState, 0);
    EXPECT_TRUE(logHas("※※※※※ 再現視聴モードを解除しました ※※※※※"));
    EXPECT_EQ(nullWindowState().title.find(cp932ToUtf8("【再現")), std::string::npos);
    // F1 works again.
    EXPECT_EQ(tap(KEY_INPUT_F1), kOpModeChange);
}

TEST_F(OperationTest, TheBoxDropsAnInstructionWhenTheTrainHasLeft) {
    gC.runFlg = 3;
    const int t = standing(2);
    clickPlatform(2);
    drawInstructionBox();
    EXPECT_EQ(gD.selection, -100 - t);
    trainTable[t].state = 1;  // it has got its route out
    drawInstructionBox();
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(gD.trackTimer[2], 0);
}

TEST_F(OperationTest, AfterASplitThatLeavesAPartToBeCoupledAClickChoosesTheUnitThatLeaves) {
    // Code 17 splits one car off the front, which leaves on its own identity, and the part that stays
    // stands to be coupled: it takes no instructions, the unit that leaves does.
    gC.runFlg = 3;
    gD.clockMinute = 360;
    const int t = world::addTrain({.number = 500, .planned = 2, .arrive = 355, .depart = 375, .arrivalWork = 17});
    world::standAt((int16_t)t, 2, 1);
    TrainRecord& r = trainTable[t];
    r.succNumber = 5678;
    setText(r.succTypeName, "普");
    r.bVia[0] = world::kLineOut;
    r.bViaTime[0] = 380;
    doArrivalWork((int16_t)t, 0, 0);
    cleanZaisen();  // the modes as every tick leaves them
    const int n = gD.trainCount - 1;
    ASSERT_NE(n, t);
    ASSERT_EQ(r.state, 6);
    ASSERT_EQ(trainTable[n].state, 11);
    ASSERT_EQ(trainTable[n].trainNo, 5678);
    ASSERT_EQ(gD.zaisenTable[2].slot[0].train, t);
    ASSERT_EQ(gD.zaisenTable[2].slot[1].train, n);
    clickPlatform(2);
    drawInstructionBox();
    EXPECT_EQ(gD.selection, -100 - n);
    EXPECT_EQ(gD.trackTimer[2], 300);
    expectRecords({{360, 0, 2}});
    // It can be held there like any train waiting for its departure.
    int result = 0;
    handleGameCommand(kOpHold, &result);
    EXPECT_EQ(trainTable[n].activateMinute, 7200);
    EXPECT_NE(r.activateMinute, 7200);
}

TEST_F(OperationTest, TheBoxShowsTheStationTracksATrainMayGoTo) {
    gC.runFlg = 3;
    const int t = standing(2);
    clickPlatform(2);
    for (int j = 0; j < 10; ++j) instrButton[j].shown = 1;
    trainTable[t].via[22] = 51;
    drawInstructionBox();
    for (int j = 0; j < 8; ++j) EXPECT_EQ(instrButton[j].shown, j == 0 ? 1 : 0) << j;  // only track 12
    trainTable[t].via[22] = 0;
    drawInstructionBox();
    for (int j = 0; j < 8; ++j) EXPECT_EQ(instrButton[j].shown, 0) << j;
}

// A station whose header packs its own button positions may put a station-track button partly left of
// the screen. Only x = -1 means "no button": the one at x = -20 is offered, drawn where it lies, and the
// track's key moves the train.
TEST_F(OperationTest, AStationTrackButtonLeftOfTheScreenIsOfferedAndItsKeyMovesTheTrain) {
    struct Case {
        const char* what;
        int32_t packed;  // button 0 (station track 12), dx * 10000 + dy + 10001000 from the box at 749, 753
        int x;
        int shown;
    } cases[] = {
        {"inside the screen", (865 - 749) * 10000 + (778 - 753) + 10001000, 865, 1},
        {"partly left of the screen", (-20 - 749) * 10000 + (778 - 753) + 10001000, -20, 1},
        {"no button", 0, -1, 0},
    };
    dir.write("Vd2023a/Vd2023PngDataC.png", solidPng(1024, 1024, 0xFF808080));
    loadImageSheets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild();
        gC.runFlg = 3;
        gD.bansenKey[12] = KEY_INPUT_Z;
        for (int j = 0; j < 10; ++j) gD.hdr[kHdrButtonPos + j] = 0;
        gD.hdr[kHdrButtonPos + 0] = c.packed;
        gD.hdr[kHdrButtonPos + 9] = (1100 - 749) * 10000 + (778 - 753) + 10001000;  // the cancel button
        applyHeaderButtonLayout();
        ASSERT_EQ(instrButton[0].x, c.x);
        const int t = standing(2);
        trainTable[t].via[22] = 51;
        clickPlatform(2);
        nullRecordDraws(1);
        nullClearDrawLog();
        drawInstructionBox();
        ASSERT_EQ(gD.selection, -100 - t);
        EXPECT_EQ(instrButton[0].shown, c.shown);
        int drawnAtButton = 0;
        for (const NullDrawRecord& r : nullDrawLog())
            drawnAtButton += r.kind == kDrawGraph && r.x1 == c.x && r.y1 == 778 && r.handle == buttonImage[0][0];
        EXPECT_EQ(drawnAtButton, c.shown);
        nullRecordDraws(0);

        const int before = gD.opCount;
        const int op = tap(KEY_INPUT_Z);
        ASSERT_EQ(op, 12);
        int result = 0;
        handleGameCommand(op, &result);
        EXPECT_EQ(gD.selection, -1);
        EXPECT_EQ(gD.opCount, before + 1);  // recorded either way: the train's highlight was there
        EXPECT_EQ(trainTable[t].destination == 12, c.shown);  // sent to the track, or left where it is
        EXPECT_EQ(gD.trackTimer[12], c.shown ? 5 : 0);
    }
    resetInstrButtons();
}

TEST_F(OperationTest, TheBoxTexts) {
    nullRecordDraws(1);
    auto texts = [] {
        std::string all;
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kDrawText) all += std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + r.text + "\n";
        nullClearDrawLog();
        return all;
    };
    auto boxColour = [] {
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kDrawBox && r.x1 == 749 && r.x2 == 749 + 672) return r.color;
        return 0u;
    };
    // Nothing to ask: the idle text while its timer runs.
    snprintf(idleMessage, sizeof idleMessage, "　※ しばらく列車が動かないため時刻を少し進めます");
    idleMessageTimer = 2;
    drawInstructionBox();
    EXPECT_EQ(boxColour(), GetColor(238, 238, 170));
    EXPECT_EQ(texts(), std::string("757,759 ") + idleMessage + "\n");
    EXPECT_EQ(idleMessageTimer, 1);

    // A waiting train: the prompt, and the error line while its timer runs.
    gC.runFlg = 3;
    waitingOnLine(7);
    snprintf(gD.gameMessage, sizeof gD.gameMessage, "エラー：選択された番線には入ることができません");
    gD.gameMessageTimer = 1;
    drawInstructionBox();
    EXPECT_EQ(boxColour(), GetColor(255, 199, 149));
    EXPECT_EQ(texts(), "757,759 到着番線を設定する列車を選んでください\n757,793 "
                       "エラー：選択された番線には入ることができません\n");
    EXPECT_EQ(gD.gameMessageTimer, 0);
    EXPECT_EQ(idleMessageTimer, 0);

    clickLine23();
    drawInstructionBox();
    EXPECT_EQ(boxColour(), GetColor(170, 238, 170));
    EXPECT_EQ(texts(), "797,759 到着番線を設定してください\n");

    // A train chosen for an instruction.
    rebuild();
    gC.runFlg = 3;
    standing(2);
    clickPlatform(2);
    nullClearDrawLog();
    drawInstructionBox();
    EXPECT_EQ(boxColour(), GetColor(200, 210, 240));
    EXPECT_EQ(texts(), "769,757 ■ 2番線の列車に指示してください\n");
}

TEST_F(OperationTest, TheBoxKeepsAnInstructionWhileATrainWaitsForItsPlatform) {
    nullRecordDraws(1);
    // The texts drawn and the colour of every box filled over the instruction box, in order.
    auto drawn = [] {
        std::string all;
        for (const NullDrawRecord& r : nullDrawLog()) {
            if (r.kind == kDrawText) all += r.text + "\n";
            if (r.kind == kDrawBox && r.x1 == 749 && r.x2 == 749 + 672) all += "box " + std::to_string(r.color) + "\n";
        }
        nullClearDrawLog();
        return all;
    };
    const std::string instruction = "box " + std::to_string(GetColor(200, 210, 240)) + "\n■ 2番線の列車に指示してください\n";
    const std::string prompt = "box " + std::to_string(GetColor(255, 199, 149)) + "\n到着番線を設定する列車を選んでください\n";
    gC.runFlg = 3;
    waitingOnLine(4);
    const int t = standing(2);
    clickPlatform(2);
    ASSERT_EQ(gD.selection, -100 - t);
    nullClearDrawLog();
    drawInstructionBox();
    EXPECT_EQ(drawn(), instruction);
    drawInstructionBox();
    EXPECT_EQ(drawn(), instruction);
    // The chosen train leaves: the box shows the prompt in the same iteration.
    trainTable[t].state = 1;
    nullClearDrawLog();
    drawInstructionBox();
    EXPECT_EQ(drawn(), prompt);
    EXPECT_EQ(gD.selection, -1);
}

TEST_F(OperationTest, TheBoxPictures) {
    for (const char* sheet : {"PngDataA", "PngDataB", "PngDataC"})
        dir.write(std::string("Vd2023a/Vd2023") + sheet + ".png", solidPng(1024, 1024, 0xFF808080));
    loadImageSheets();
    nullRecordDraws(1);
    // The pictures drawn: their source rectangle and where they went.
    auto pictures = [] {
        std::string all;
        for (const NullDrawRecord& r : nullDrawLog()) {
            if (r.kind != kDrawGraph && r.kind != kDrawExtend) continue;
            all += std::to_string(r.srcX) + "," + std::to_string(r.srcY) + "," + std::to_string(r.srcW) + "," +
                   std::to_string(r.srcH) + " at " + std::to_string(r.x1) + "," + std::to_string(r.y1) + "-" +
                   std::to_string(r.x2) + "," + std::to_string(r.y2) + "\n";
        }
        nullClearDrawLog();
        return all;
    };
    const std::string frame = "0,912,680,72 at 745,749-1425,821\n";

    // Two requests: line 23 shows its tall waiting plate, station track 12 its short one.
    gC.runFlg = 3;
    waitingOnLine(4);
    const int u = standing(world::kTrack12, 5);
    gD.platformRequest[world::kTrack12] = (int16_t)u;
    drawInstructionBox();
    EXPECT_EQ(pictures(), frame + "552,64,40,64 at 1169,754-1197,800\n" + "592,256,40,96 at 1201,754-1229,822\n");

    // The selected line's plate.
    clickLine23();
    drawInstructionBox();
    EXPECT_EQ(pictures(), frame + "592,256,40,96 at 757,754-785,822\n");

    // An instruction: its picture, station track 12 hovered, the hold and the cancel button.
    rebuild();
    gC.runFlg = 3;
    const int t = standing(2);
    trainTable[t].via[22] = 51;
    clickPlatform(2);
    play({{0, kNullMouseMove, 900, 790, 0}});
    readMouseOperation();
    nullClearDrawLog();
    drawInstructionBox();
    EXPECT_EQ(pictures(), frame + "0,986,240,38 at 1185,734-1425,772\n" + "864,512,96,36 at 865,778-961,814\n" +
                              "768,836,96,36 at 994,778-1090,814\n" + "768,800,96,36 at 1100,778-1196,814\n");
    // A held train offers the release; a halted train no hold at all.
    trainTable[t].activateMinute = 7200;
    play({{0, kNullMouseMove, 5, 5, 0}});
    readMouseOperation();
    drawInstructionBox();
    EXPECT_EQ(pictures(), frame + "0,986,240,38 at 1185,734-1425,772\n" + "768,512,96,36 at 865,778-961,814\n" +
                              "768,872,96,36 at 994,778-1090,814\n" + "768,800,96,36 at 1100,778-1196,814\n");
    trainTable[t].state = 5;
    drawInstructionBox();
    EXPECT_EQ(pictures(), frame + "0,986,240,38 at 1185,734-1425,772\n" + "768,512,96,36 at 865,778-961,814\n" +
                              "768,800,96,36 at 1100,778-1196,814\n");
    // The hold and the cancel button take their hovered forms under the mouse, as a station track's does.
    trainTable[t].state = 11;
    trainTable[t].activateMinute = 0;
    for (const auto& [x, hold, cancel] : {std::tuple{1000, 864, 768}, std::tuple{1110, 768, 864}}) {
        SCOPED_TRACE(x);
        play({{0, kNullMouseMove, x, 790, 0}});
        readMouseOperation();
        drawInstructionBox();
        EXPECT_EQ(pictures(), frame + "0,986,240,38 at 1185,734-1425,772\n" + "768,512,96,36 at 865,778-961,814\n" +
                                  std::to_string(hold) + ",836,96,36 at 994,778-1090,814\n" + std::to_string(cancel) +
                                  ",800,96,36 at 1100,778-1196,814\n");
    }
    deleteImageSheets();
}
