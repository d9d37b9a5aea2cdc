// The game set-up and the game loop, headless on the null kit's virtual clock: a day started from a
// start-time snapshot through the real set-up runs through the real loop to its end; a save loaded
// through the set-up runs on as the uninterrupted game; a game played with scripted input and its
// operation log replayed through the set-up are the same game at every minute; the data tool's
// snapshots load back at their start times; the options at START, the schedules and the pacing as
// tables of cases; the failures of a chosen slot or log.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "shell/ending.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/tool_snapshots.h"
#include "shell/game_setup.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "sim/census.h"
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/scoring.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/headless_kit.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/world_test.h"

namespace {

class GameLoopTest : public WithHeadlessKit<WorldTest> {
protected:
    void SetUp() override {
        WithHeadlessKit::SetUp();
        if (HasFatalFailure()) return;
        dataVersion = activeProfile().dataVersion;
        std::snprintf(windowCaption, sizeof windowCaption, "%s", "caption");
        createFolder("Temp");
        ASSERT_EQ(world::prepareSaves(), 0);
        setMessageBoxHook(+[](const char* text) { lastMessage = text; });
        lastMessage.clear();
        std::memset(marks, 0, sizeof marks);
    }
    // The busy stretch of the scenario station, from 06:00 (with no trains: the station alone).
    void buildDay(int trains) {
        world::buildScenarioStation();
        world::loadTestSounds();
        gC.logLevel = 0;
        gC.gameSpeed = 5;
        gC.bgmVolume = 7;
        gC.seVolume = 7;
        if (trains > 0) {
            ASSERT_GE(world::addBusyDay(trains), 0);
        }
    }
    // What a fresh start-up leaves before the title menu: the records of the initial-settings file
    // (an empty world here) and the run state.
    void freshStartUp() {
        std::memset(&gD, 0, sizeof gD);
        clearTrainTable();
        clearRunNumberTable();
        for (PairEntry& e : pairTable) e = {};
        resetRunState();
        gD.singleTrack[0] = -4;
    }
    int countLog(const std::string& a, const std::string& b) const {
        int n = 0;
        for (const std::string& m : logMessages())
            if (m.find(a) != std::string::npos && m.find(b) != std::string::npos) n += 1;
        return n;
    }
    GameChoice choice(int saveSlot = -1, int opLogSlot = -1) { return {marks, saveSlot, opLogSlot}; }
    static void click(int frame, int x, int y) {
        nullQueueInput({frame, kNullMouseMove, x, y, 0});
        nullQueueInput({frame + 1, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
        nullQueueInput({frame + 2, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    }
    static void key(int frame, int code) {
        nullQueueInput({frame, kNullKeyDown, code, 0, 0});
        nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
    }
    // The result screen waits for the player. Its input is queued for frames well after the busy
    // day's last one (about 4,000 frames), and the window is closed later still: should the day ever
    // run past that point, the run ends with the closed window and the test fails instead of hanging.
    static constexpr int kResultInputFrame = 10000;
    static void closeLater() { nullQueueInput({kResultInputFrame + 3000, kNullClose, 0, 0, 0}); }
    // The result screen's buttons (drawing-surface pixels) and the save list's slot k.
    static constexpr int kButtonX = 1600, kSaveLogY = 760, kTitleY = 860, kEndY = 960;
    static void slotCentre(int k, int* x, int* y) {
        const MenuButton& b = menuButton(100 + k);
        *x = 640 + b.x + b.w / 2;
        *y = 192 + b.y + b.h / 2;
    }
    // gD and the train table byte for byte: every record, or the trains in use only (a save does not
    // keep the free records behind them).
    struct Bytes {
        std::vector<uint8_t> world;
        std::vector<TrainRecord> trains;
    };
    static Bytes bytesNow(int trainsInUseOnly = 0) {
        Bytes b;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&gD);
        b.world.assign(p, p + sizeof gD);
        b.trains.reserve(kTrainTableSize);
        for (int i = 0; i < kTrainTableSize; ++i)
            if (!trainsInUseOnly || (i < gD.trainCount && trainTable[i].state != -1)) b.trains.push_back(trainTable[i]);
        return b;
    }
    // The first field in which two games differ ("" when none does).
    static std::string firstDifference(const Bytes& a, const Bytes& b) {
        if (a.trains.size() != b.trains.size()) return "the number of trains";
        if (a.world == b.world && std::memcmp(a.trains.data(), b.trains.data(), a.trains.size() * sizeof(TrainRecord)) == 0)
            return "";
        for (size_t i = 0; i < a.world.size(); ++i)
            if (a.world[i] != b.world[i]) return "gD byte " + std::to_string(i);
        for (size_t i = 0; i < a.trains.size(); ++i)
            if (std::memcmp(&a.trains[i], &b.trains[i], sizeof(TrainRecord)) != 0) return "train " + std::to_string(i);
        return "";
    }
    // Loop iterations until the clock shows tick 0 of the minute.
    static void runLoopTo(int minute) {
        int result = 0;
        while (gD.clockMinute < minute || gD.clockTick != 0) {
            if (runLoopIteration(&result) != kLoopGoesOn) return;
        }
    }
    // The scripted day of the replay tests, written as the start-of-day snapshot X0: three platform
    // boards and the inbound line's plate to click on; a train standing at platform 1 until 06:12; the
    // 06:10 arrival, which the manual mode halts at the home signal for the player's platform; a later
    // arrival at platform 2.
    static constexpr int kBoardX[4] = {0, 100, 400, 700}, kBoardY = 100;
    static constexpr int kPlateX = 650, kPlateY = 590;
    void buildScriptedDay() {
        buildDay(0);
        gC.gameSpeed = 9;
        mouseB = 0;
        resetInstrButtons();
        for (int b = 1; b <= 3; ++b) {
            int16_t* r = gD.boardLayout[b];
            r[0] = (int16_t)kBoardX[b], r[1] = kBoardY, r[2] = 200, r[3] = 60, r[4] = 10;
        }
        int16_t* plate = gD.locLayout[world::kLineIn];
        plate[0] = 600, plate[1] = 560, plate[4] = 192, plate[5] = 64;
        const int standing =
            world::addTrain({.number = 5000, .planned = world::kPlatform1, .arrive = 350, .depart = 372});
        trainTable[standing].activateMinute = 372;
        world::standAt((int16_t)standing, world::kPlatform1, 11);
        trainTable[standing].destination = trainTable[standing].plannedPlatform = world::kLineOut;
        world::addTrain({.number = 1234, .planned = world::kPlatform1, .arrive = 370, .depart = 372, .runNo0 = 11});
        world::addTrain({.number = 1300, .planned = world::kPlatform2, .arrive = 384, .depart = 388});
        gD.hdr[kHdrLoadedVersion] = dataVersion;
        ASSERT_EQ(writeSaveData("X0"), 0);
    }
    // Input for the drawing iteration at a moment of the clock, counted from the frame of 06:00 tick 0,
    // the first of the loop begun from the scripted day.
    void scriptFrom(int frame) { scriptStart = frame; }
    void at(int minute, int tick, NullInputEvent e) const {
        e.frame = scriptStart + (minute - 360) * ticksPerMinute() + tick;
        nullQueueInput(e);
    }
    void clickAt(int minute, int tick, int x, int y) const {
        at(minute, tick, {0, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
        at(minute, tick + 1, {0, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    }
    void platformAt(int minute, int tick, int p) const { clickAt(minute, tick, kBoardX[p] + 50, kBoardY + 30); }
    // The scripted day played in 手動 from its start, the halted train sent to platform 3 at 06:08.
    void playManualFromTheStart() {
        freshStartUp();
        marks[0] = 1;
        marks[10] = 1;
        ASSERT_EQ(setUpGame(choice()), 0);
        ASSERT_EQ(gC.runFlg, 3);
        beginGameLoop();
        scriptFrom(nullFrameCount());
        clickAt(368, 0, kPlateX, kPlateY);      // the halted train ...
        platformAt(368, 4, world::kPlatform3);  // ... goes to platform 3
    }
    void keyAt(int minute, int tick, int code) const {
        at(minute, tick, {0, kNullKeyDown, code, 0, 0});
        at(minute, tick + 1, {0, kNullKeyUp, code, 0, 0});
    }
    // The replay's records now, beside the played game's: the one field a replay sets otherwise is the
    // score mark of the minute work ("再現" while it replays), taken from the played game.
    static Bytes replayedNow(const Bytes& played, int trainsInUseOnly = 0) {
        Bytes now = bytesNow(trainsInUseOnly);
        const size_t mark = offsetof(GameData, hdr) + sizeof(int32_t) * kHdrScoreMark;
        std::memcpy(&now.world[mark], &played.world[mark], sizeof(int32_t));
        return now;
    }
    int scriptStart = 0;
    int32_t marks[80];
    static std::string lastMessage;
};
std::string GameLoopTest::lastMessage;

}  // namespace

TEST_F(GameLoopTest, ADayFromTheStartSnapshotRunsThroughTheLoopToItsEnd) {
    constexpr int kTrains = 24;
    buildDay(kTrains);
    gC.runFlg = 0;
    gD.hdr[kHdrLoadedVersion] = dataVersion;
    ASSERT_EQ(writeSaveData("X0"), 0);

    freshStartUp();
    marks[0] = 1;   // start of the day
    marks[7] = 1;   // 自動１
    marks[10] = 1;  // every extra train (the busy day's trains are of a category the fewest would drop)
    click(kResultInputFrame, kButtonX, kEndY);  // the result screen's end button
    closeLater();
    // The set-up, the loop, the ending with its result screen and the shutdown with the result tables.
    EXPECT_EQ(playGame(choice()), 0);
    EXPECT_EQ(gC.sdataFlg, 10);
    EXPECT_EQ(programPhase, 3);  // the ending was reached
    EXPECT_GT(nullFrameCount(), kResultInputFrame);
    EXPECT_EQ(std::string(gameDescription).rfind("（通常実行，04:20開始，臨時列車：最大，番線：[", 0), 0u) << gameDescription;
    EXPECT_TRUE(logHas("ゲームを開始しました。（通常実行，04:20開始"));
    EXPECT_TRUE(logHas("start:06:00"));  // the snapshot's clock
    EXPECT_EQ(gameLoop.endCounter, kEndCountdown);
    EXPECT_LT(gD.clockMinute, 600);  // ended because no train was left, well before 29:00
    EXPECT_LE(countActiveTrains(), 0);
    EXPECT_TRUE(logHas("結果"));
    EXPECT_TRUE(logHas("おわり"));
    // Every train of the timetable arrived at its platform and left again.
    for (int n = 0; n < kTrains; ++n) {
        std::string number = std::to_string(1000 + 2 * n) + "ﾚ ";
        EXPECT_EQ(countLog("からの " + number + "が", "到着"), 1) << n;
        EXPECT_EQ(countLog("番から " + number, "発車"), 1) << n;
    }
}

TEST_F(GameLoopTest, AShortDayEndsOnTheResultScreenWhereItsLogIsSavedAndLoadsBack) {
    buildDay(4);
    gC.runFlg = 0;
    gD.hdr[kHdrLoadedVersion] = dataVersion;
    ASSERT_EQ(writeSaveData("X0"), 0);

    freshStartUp();
    marks[0] = 1;
    marks[7] = 1;   // 自動１
    marks[10] = 1;
    // Two operations that the game keeps in its log: F1 twice, 自動１ to 手動 and on to 自動２. (A
    // platform key or N in an automatic mode does nothing and is taken back from the log.)
    key(100, KEY_INPUT_F1);
    key(110, KEY_INPUT_F1);
    // On the result screen: save the log, choose slot 03, then back to the title.
    click(kResultInputFrame, kButtonX, kSaveLogY);
    int sx = 0, sy = 0;
    slotCentre(3, &sx, &sy);
    click(kResultInputFrame + 10, sx, sy);
    click(kResultInputFrame + 20, kButtonX, kTitleY);
    closeLater();
    EXPECT_EQ(playGame(choice()), 1);
    EXPECT_EQ(programPhase, 3);
    EXPECT_LE(countActiveTrains(), 0);
    EXPECT_EQ(gC.runFlg, 1);  // 自動２ after the two switches
    ASSERT_EQ(gD.opCount, 2);
    EXPECT_EQ(gL.XopCnt, 2);
    EXPECT_GT(opLogSaved, 0);  // the saved message was shown
    EXPECT_TRUE(logHas("【手動】に切り替えました。"));
    EXPECT_TRUE(logHas("【自動２】に切り替えました。"));
    EXPECT_TRUE(logHas("ゲーム本体の実行を終了しました。"));
    EXPECT_TRUE(logHas("おわり"));  // the shutdown followed the way back

    ASSERT_TRUE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG03.bin"));
    OpLogRecord saved[2];
    std::memcpy(saved, gD.opLog, sizeof saved);
    // The log's header is the options the game started under (自動１, not the mode it ended in), with
    // the count: it comes back whole.
    const OpLogHeader started = gL;
    std::memset(&gL, 0, sizeof gL);
    std::memset(replayLog, 0, sizeof replayLog);
    ASSERT_EQ(loadOpLog("03"), 0);
    EXPECT_EQ(gL.XopCnt, 2);
    EXPECT_EQ(gL.runFlg, 0);
    EXPECT_EQ(std::memcmp(&gL, &started, sizeof gL), 0);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(replayLog[k].op, kOpModeChange) << k;
        EXPECT_EQ(replayLog[k].minute, saved[k].minute) << k;
        EXPECT_EQ(replayLog[k].tick, saved[k].tick) << k;
        EXPECT_GE(replayLog[k].minute, 360) << k;  // recorded during the day, from 06:00 on
    }
    EXPECT_TRUE(replayLog[0].minute < replayLog[1].minute ||
                (replayLog[0].minute == replayLog[1].minute && replayLog[0].tick < replayLog[1].tick));
}

TEST(GameLoopTables, FramePeriodBySpeed) {
    struct Case {
        int speed, debugSpeed, current, period;
    } cases[] = {
        {1, 0, 83, 167}, {2, 0, 83, 133}, {3, 0, 83, 117}, {4, 0, 83, 100}, {5, 0, 1, 83},
        {6, 0, 83, 67},  {7, 0, 83, 55},  {8, 0, 83, 44},  {9, 0, 83, 33},  {9, 1, 83, 11},
        {8, 1, 83, 44},  {0, 0, 55, 55},  {10, 1, 67, 67}, {-3, 0, 83, 83},
    };
    for (const Case& c : cases)
        EXPECT_EQ(framePeriodFor(c.speed, c.debugSpeed, c.current), c.period) << c.speed << " " << c.debugSpeed;
}

// The second and third node passes draw the nodes found here: every car (1..199) and every mark or
// closed-platform glyph (201..208, 241..248), in node order, whatever else the map holds and however
// long it is.
TEST(GameLoopTables, NodePassFindsEveryCarAndMarkInNodeOrder) {
    const int16_t edges[] = {0, 1, 2, 199, 200, 201, 208, 209, 240, 241, 248, 249, 250, 251, 252, 253, 254,
                             255, 9999, 10000, 10001, 32767, -1, -32768, 100, 205, 245};
    struct Case {
        const char* what;
        int n;
        int fill;  // 0: the edge values over and over; 1: a seeded mix like a busy map
    } cases[] = {
        {"whole map, edge values", kNodes, 0}, {"whole map, busy", kNodes, 1},
        {"one short of a block", 63, 0},        {"one past a block", 65, 0},
        {"blocks of sixteen and a rest", 83, 1},
        {"odd length, busy", 1199, 1},          {"a few nodes", 7, 0},
        {"no nodes", 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> map(kNodes + 64, 7);  // beyond n: cars that must not be found
        uint32_t seed = 12345;
        for (int i = 0; i < c.n; ++i) {
            seed = seed * 1103515245u + 12345u;
            int16_t mixed[] = {0, 0, 0, 0, 251, 252, 253, 254, (int16_t)(10000 + (seed >> 20 & 1023)), 12, 203, 244, 199, 249};
            map[i] = c.fill == 0 ? edges[i % (int)(sizeof edges / sizeof edges[0])]
                                 : mixed[(seed >> 16) % (sizeof mixed / sizeof mixed[0])];
        }
        std::vector<int16_t> wantCars, wantMarks;
        for (int i = 0; i < c.n; ++i) {
            int s = map[i];
            if (s >= 1 && s <= 199) wantCars.push_back((int16_t)i);
            if ((s >= 201 && s <= 208) || (s >= 241 && s <= 248)) wantMarks.push_back((int16_t)i);
        }
        std::vector<int16_t> carList(kNodes + 64, -1), markList(kNodes + 64, -1);
        NodePassLists found = findCarAndMarkNodes(map.data(), c.n, carList.data(), markList.data());
        carList.resize(found.cars);
        markList.resize(found.marks);
        EXPECT_EQ(carList, wantCars) << c.what;
        EXPECT_EQ(markList, wantMarks) << c.what;
    }
}

// The panel's score pop-ups: every entry with time left is drawn beside its node in location order
// (first entry, then second) and ages by a tick; one whose time runs out is cleared; the others stay as
// they are. The entries are spread over the whole table, its ends among them.
TEST_F(GameLoopTest, ScorePopupsAreDrawnInOrderAndAge) {
    for (int d = 0; d < 11; ++d) largeDigit[d] = MakeGraph(36, 36);
    clearScorePopups();
    struct Case {
        int entry;  // location * 2 + (0 first, 1 second)
        ScorePopup popup;
        int drawn;  // 1 when it is drawn (its timer is above 0)
    } cases[] = {
        {0, {150, 30, 0}, 1}, {1, {20, 1, 0}, 1},   {2, {3, 5, 0}, 1},     {5, {44, 2, 0}, 1},
        {8, {9, -2, 0}, 0},   {17, {5, 4, 0}, 1},   {29, {7, 2, 0}, 1},    {41, {99, 0, 0}, 0},
        {44, {61, 9, 0}, 1},  {55, {8, 3, 0}, 1},   {57, {12, 1, 0}, 1},
        {58, {300, 1, 0}, 1}, {59, {45, 3, 0}, 1},
    };
    for (int k = 0; k < (int)(sizeof cases / sizeof cases[0]); ++k) {
        Case& c = cases[k];
        c.popup.node = (int16_t)(100 + k);  // a node of its own, at a height of its own
        gD.nodeX[100 + k] = 600;
        gD.nodeY[100 + k] = (int16_t)(200 + 40 * k);
        (&scorePopup[0][0])[c.entry] = c.popup;
    }
    nullClearDrawLog();
    nullRecordDraws(1);
    drawScorePopups();
    nullRecordDraws(0);
    std::vector<int> drawnAt, expectedAt;  // the heights drawn at, in drawing order, one per pop-up
    for (const NullDrawRecord& r : nullDrawLog())
        if (r.kind == kDrawGraph && (drawnAt.empty() || drawnAt.back() != r.y1)) drawnAt.push_back(r.y1);
    for (int k = 0; k < (int)(sizeof cases / sizeof cases[0]); ++k)
        if (cases[k].drawn) expectedAt.push_back(200 + 40 * k - 22);
    EXPECT_EQ(drawnAt, expectedAt);
    for (const Case& c : cases) {
        const ScorePopup& p = (&scorePopup[0][0])[c.entry];
        if (!c.drawn) {
            EXPECT_EQ(p.timer, c.popup.timer) << c.entry;
            EXPECT_EQ(p.points, c.popup.points) << c.entry;
        } else if (c.popup.timer == 1) {
            EXPECT_TRUE(p.points == 0 && p.timer == 0 && p.node == 0) << c.entry;
        } else {
            EXPECT_EQ(p.timer, c.popup.timer - 1) << c.entry;
            EXPECT_EQ(p.node, c.popup.node) << c.entry;
        }
    }
    // The first entry's points start right of its node, the second's end left of it.
    const std::vector<NullDrawRecord>& log = nullDrawLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().x1, 640);
    for (int d = 0; d < 11; ++d) DeleteGraph(largeDigit[d]), largeDigit[d] = -1;
    clearScorePopups();
}

TEST(GameLoopTables, ScheduleIndexesByMinute) {
    struct Case {
        int minute, background, music;
    } cases[] = {
        {0, 1, 3},    {180, 1, 3},  {276, 1, 3},  {277, 2, 3},  {359, 2, 3},  {360, 3, 3},  {479, 3, 3},
        {480, 3, 4},  {720, 3, 5},  {960, 3, 6},  {1059, 3, 6}, {1060, 4, 6}, {1086, 5, 6}, {1112, 6, 6},
        {1140, 6, 7}, {1320, 6, 8}, {1716, 6, 8}, {1717, 7, 8}, {1800, 7, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backgroundIndexAt(c.minute), c.background) << c.minute;
        EXPECT_EQ(musicIndexAt(c.minute), c.music) << c.minute;
    }
    // The next switch after the last background is none.
    EXPECT_EQ(backgroundSwitchMinute(backgroundIndexAt(1717)), 9999);
}

TEST(GameLoopTables, DataToolSnapshotsAtTheirMinutes) {
    struct Case {
        int minute, tick;
        const char* name;
    } cases[] = {
        {260, 0, "U0"}, {480, 0, "U1"}, {600, 0, "U2"}, {720, 0, "U3"}, {900, 0, "U4"},
        {1080, 0, "U5"}, {1190, 0, "U6"}, {260, 1, nullptr}, {259, 0, nullptr}, {1200, 0, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = snapshotNameAt(c.minute, c.tick);
        EXPECT_STREQ(name == nullptr ? "" : name, c.name == nullptr ? "" : c.name) << c.minute << "-" << c.tick;
    }
}

TEST(GameLoopTables, SnapshotsMovedToOtherMinutesAndBack) {
    const int32_t moved[6] = {482, 600, 750, 900, 1020, 1200};
    setSnapshotMinutes(moved);
    EXPECT_STREQ(snapshotNameAt(260, 0), "U0");  // the start of the day stays
    EXPECT_STREQ(snapshotNameAt(482, 0), "U1");
    EXPECT_STREQ(snapshotNameAt(750, 0), "U3");
    EXPECT_STREQ(snapshotNameAt(1200, 0), "U6");
    EXPECT_EQ(snapshotNameAt(480, 0), nullptr);
    EXPECT_EQ(snapshotNameAt(1080, 0), nullptr);
    setSnapshotMinutes(nullptr);
    EXPECT_STREQ(snapshotNameAt(480, 0), "U1");
    EXPECT_STREQ(snapshotNameAt(1190, 0), "U6");
    EXPECT_EQ(snapshotNameAt(750, 0), nullptr);
}

TEST_F(GameLoopTest, OptionsAtStart) {
    struct Case {
        const char* what;
        Deliverable build;
        std::vector<int> set;
        int runFlg, sdataFlg, chienTime, rinjiOpt;
        const char* label;
    } cases[] = {
        {"no mark: manual, start of the day", Deliverable::Ed2023, {}, 3, 0, 900, 1, "03:00"},
        {"自動１", Deliverable::Ed2023, {7}, 0, 0, 900, 1, "03:00"},
        {"自動２", Deliverable::Ed2023, {8}, 1, 0, 900, 1, "03:00"},
        {"自動２ with recovery at 10:00", Deliverable::Ed2023, {8, 9, 2}, 2, 0, 600, 1, "10:00"},
        {"manual with recovery at 15:00", Deliverable::Ed2023, {9, 4}, 4, 0, 900, 1, "15:00"},
        {"start time 1 in the 2023 edition", Deliverable::Ed2023, {1, 12}, 3, 11, 900, 2, "08:02"},
        {"start time 2 in the 2023 edition", Deliverable::Ed2023, {2}, 3, 12, 900, 1, "10:00"},
        {"start time 3 in the 2025 edition", Deliverable::Ed2025, {3}, 3, 13, 900, 1, "12:30"},
        {"start time 1 in the user-data runtime", Deliverable::UserData, {1, 10}, 3, 11, 900, 0, "08:00"},
        {"the data tool starts at 03:00 whatever the mark", Deliverable::DataGen, {5, 13}, 3, 0, 900, 3, "03:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectProfile(c.build);
        applyBuildProfile();
        world::buildStation();
        gC.rinjiOpt = 1;
        gC.chienTime = 900;
        std::memset(marks, 0, sizeof marks);
        for (int m : c.set) marks[m] = 1;
        char label[32] = "";
        applyStartOptions(marks, label);
        EXPECT_EQ(gC.runFlg, c.runFlg);
        EXPECT_EQ(gC.runFlgAtStart, c.runFlg);
        EXPECT_EQ(gL.runFlg, c.runFlg);
        EXPECT_EQ(gC.sdataFlg, c.sdataFlg);
        EXPECT_EQ(gC.chienTime, c.chienTime);
        EXPECT_EQ(gC.rinjiOpt, c.rinjiOpt);
        EXPECT_EQ(gL.rinjiOpt, c.rinjiOpt);
        EXPECT_STREQ(label, c.label);
    }
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
}

TEST_F(GameLoopTest, ClosedPlatformsAndTheDescription) {
    world::buildStation();  // platforms 1, 2, 3 (and the turnaround) have a usable length
    gC.rinjiOpt = 1;
    gC.amaiFlg = 1;
    marks[15] = 1;  // platform 1
    marks[14] = 1;  // platform 11: no usable length here, never closed
    marks[20] = 1;  // platform 6: none either
    char label[32] = "";
    applyStartOptions(marks, label);
    EXPECT_EQ(gC.amaiFlg, 0);  // unticked at START whatever the settings file had
    EXPECT_EQ(gC.closedPlatform[1], 1);
    EXPECT_EQ(gC.closedPlatform[6], 0);
    EXPECT_EQ(gC.closedPlatform[11], 0);
    EXPECT_EQ(gL.closedPlatform[1], 1);
    EXPECT_EQ(countClosedPlatforms(), 1);
    buildGameDescription(label);
    EXPECT_STREQ(gameDescription, "（通常実行，03:00開始，臨時列車：多，番線：[×○○－－－－－－－－]）  ");
    EXPECT_STREQ(gC.savedGameDescription, gameDescription);
}

TEST_F(GameLoopTest, LevelsAreClampedToTheirRanges) {
    struct Case {
        int speed, bgm, se, mute, changed;
        int wantSpeed, wantBgm, wantSe, wantMute;
    } cases[] = {
        {5, 7, 7, 0, 0, 5, 7, 7, 0},
        {0, 10, -1, 2, 1, 1, 9, 1, 1},
        {12, 0, 9, -5, 1, 9, 1, 9, 0},
    };
    for (const Case& c : cases) {
        gC.gameSpeed = (int16_t)c.speed;
        gC.bgmVolume = c.bgm;
        gC.seVolume = c.se;
        gC.seMute = (int16_t)c.mute;
        EXPECT_EQ(clampSettingLevels(), c.changed);
        EXPECT_EQ(gC.gameSpeed, c.wantSpeed);
        EXPECT_EQ(gC.bgmVolume, c.wantBgm);
        EXPECT_EQ(gC.seVolume, c.wantSe);
        EXPECT_EQ(gC.seMute, c.wantMute);
    }
}

TEST_F(GameLoopTest, AChoiceThatDoesNotLoadEndsTheSetUp) {
    struct Case {
        const char* what;
        int saveSlot, opLogSlot;
        const char* message;
    } cases[] = {
        {"a save slot without a file", 4, -1, "セーブデータ回復中に継続不能なエラーが発生しました。"},
        {"an operation log without a file", -1, 3, "【再現視聴】操作ログデータ回復中に継続不能なエラーが発生しました。"},
        {"no start-time snapshot", -1, -1, "必須ゲームファイル：Vd2023eX0.binが存在しないか異常です。-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DxLib_Init(), 0);
        freshStartUp();
        lastMessage.clear();
        EXPECT_EQ(setUpGame(choice(c.saveSlot, c.opLogSlot)), -1);
        EXPECT_EQ(lastMessage, c.message);
        EXPECT_TRUE(logHas(c.message));
        EXPECT_EQ(DxLib_IsInit(), 0);  // the kit ended before the message
        EXPECT_EQ(replayState, 0);     // no half-started replay
    }
}

TEST_F(GameLoopTest, ASavedGameLoadsWithItsOwnOptionsAndThePlayersLevels) {
    buildDay(6);
    gD.hdr[kHdrLoadedVersion] = dataVersion;
    gC.runFlg = gC.runFlgAtStart = 1;  // a game in 自動２ from its start
    gC.rinjiOpt = 0;
    gC.gameSpeed = 14;  // a save from before the levels were kept in range
    gD.clockMinute = 377;
    cp932Copy(gC.savedGameDescription, sizeof gC.savedGameDescription, "（通常実行，08:02開始，saved");
    ASSERT_EQ(writeSaveData("05"), 0);

    freshStartUp();
    gC.bgmVolume = 3;
    gC.seVolume = 2;
    gC.logLevel = 0;
    marks[7] = 1;   // the menu says 自動１; the save's own mode wins
    marks[13] = 1;
    ASSERT_EQ(setUpGame(choice(5)), 0);
    EXPECT_EQ(gC.runFlg, 1);
    EXPECT_EQ(gL.runFlg, 1);
    EXPECT_EQ(gC.rinjiOpt, 0);
    EXPECT_EQ(gC.bgmVolume, 3);
    EXPECT_EQ(gC.seVolume, 2);
    EXPECT_EQ(gC.gameSpeed, 9);
    EXPECT_EQ(gD.clockMinute, 377);
    EXPECT_STREQ(gameDescription, "（通常実行，08:02開始，saved");
    EXPECT_EQ(musicIndexAt(gD.clockMinute), 3);
}

// A station whose location key names no key: the set-up tells of it in one debug line, and the polls of
// the game (every loop iteration, keys down or not) add none.
TEST_F(GameLoopTest, ALocationKeyBeyondTheKeyboardGetsOneLineAtTheSetUpNotOneAPoll) {
    buildScriptedDay();
    gD.bansenKey[24] = 300;
    gC.logLevel = 2;
    ASSERT_EQ(writeSaveData("X0"), 0);
    freshStartUp();
    gC.logLevel = 2;
    marks[7] = 1;
    marks[10] = 1;
    ASSERT_EQ(setUpGame(choice()), 0);
    ASSERT_EQ(gC.logLevel, 2);
    EXPECT_EQ(countLog("【範囲外】番線キー", "24-300"), 1);
    beginGameLoop();
    scriptFrom(nullFrameCount());
    keyAt(361, 5, KEY_INPUT_H);
    runLoopTo(363);
    EXPECT_EQ(countLog("【範囲外】番線キー", ""), 1);
}

TEST_F(GameLoopTest, ASaveLoadedThroughTheSetUpRunsOnAsTheUninterruptedGame) {
    buildDay(30);
    gD.hdr[kHdrLoadedVersion] = dataVersion;
    gC.runFlg = 0;
    ASSERT_EQ(writeSaveData("X0"), 0);
    freshStartUp();
    marks[7] = 1;
    marks[10] = 1;
    ASSERT_EQ(setUpGame(choice()), 0);
    beginGameLoop();
    runLoopTo(390);
    ASSERT_EQ(writeSaveData("03"), 0);
    gD.hdr[kHdrRunNumbersSaved] = 0;  // only tells the load to rebuild the run numbers
    std::vector<Bytes> uninterrupted;
    for (int m = 391; m <= 420; ++m) {
        runLoopTo(m);
        uninterrupted.push_back(bytesNow(1));
    }

    freshStartUp();
    ASSERT_EQ(DxLib_Init(), 0);
    ASSERT_EQ(setUpGame(choice(3)), 0);
    EXPECT_EQ(gD.clockMinute, 390);
    beginGameLoop();
    for (int m = 391; m <= 420; ++m) {
        runLoopTo(m);
        ASSERT_EQ(firstDifference(bytesNow(1), uninterrupted[m - 391]), "") << "at minute " << m;
    }
}

// The 2025 edition keeps the earlier rules' hide-score choice in its saves where hideScore stands; a
// game resumed from a slot, or from slot 11 after its window was closed, still shows or hides the score
// as its player chose at START, whatever that kept choice and the menu's box say, and a save made
// from the resumed game stores both choices as the first save did.
TEST_F(GameLoopTest, The2025EditionsResumedGameShowsTheScoreAsItsPlayerChose) {
    selectProfile(Deliverable::Ed2025);
    applyBuildProfile();
    dataVersion = activeProfile().dataVersion;
    struct Case {
        const char* what;
        int hidden;       // box 67 at START: the game's own choice
        int closeWindow;  // saved in slot 11 by closing the window, else in slot 4
    } cases[] = {
        {"shown, saved in a slot", 0, 0},
        {"hidden, saved in a slot", 1, 0},
        {"shown, the window closed", 0, 1},
        {"hidden, the window closed", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DxLib_Init(), 0);
        buildDay(6);
        gD.hdr[kHdrLoadedVersion] = dataVersion;
        ASSERT_EQ(writeSaveData("X0"), 0);
        freshStartUp();
        const int kept = !c.hidden;  // the earlier rules' choice, the other way round
        gC.hideScore = (int16_t)kept;
        std::memset(marks, 0, sizeof marks);
        marks[0] = marks[7] = marks[10] = 1;
        marks[67] = c.hidden;
        ASSERT_EQ(setUpGame(choice()), 0);
        ASSERT_EQ(gC.hideScore, c.hidden);
        beginGameLoop();
        runLoopTo(365);
        int slot = 4;
        if (c.closeWindow) {
            slot = 11;
            nullQueueInput({nullFrameCount() + 2, kNullClose, 0, 0, 0});
            int result = 0, step = kLoopGoesOn;
            for (int i = 0; i < 100 && step == kLoopGoesOn; ++i) step = runLoopIteration(&result);
            ASSERT_EQ(step, kLoopRunEnded);
            ASSERT_EQ(DxLib_Init(), 0);
        } else {
            ASSERT_EQ(writeSaveData("04"), 0);
        }

        freshStartUp();
        gC.hideScore = (int16_t)kept;
        marks[67] = !c.hidden;  // the menu's box plays no part in a resumed game
        ASSERT_EQ(setUpGame(choice(slot)), 0);
        EXPECT_EQ(gC.hideScore, c.hidden);
        EXPECT_EQ(endingScoreShown(), !c.hidden);
        EXPECT_EQ(hideScoreKept, kept);

        ASSERT_EQ(writeSaveData("05"), 0);
        ASSERT_EQ(loadSaveData("05"), 0);
        EXPECT_EQ(gC.hideScore, kept);  // the file's bytes: the kept choice in hideScore's place
        EXPECT_EQ(gC.showScoreSet, !c.hidden);
        DxLib_End();
    }
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
}

TEST_F(GameLoopTest, ARecordedLogReplayedThroughTheSetUpEqualsTheRecordedGameAtEveryMinute) {
    buildScriptedDay();

    // [SECTION] the played game, manual mode from the start of the day, the player's input scripted
    ASSERT_NO_FATAL_FAILURE(playManualFromTheStart());
    platformAt(368, 10, world::kPlatform2); // no train stands there: refused, not recorded
    keyAt(368, 20, KEY_INPUT_H);            // the speed, not recorded
    platformAt(372, 0, world::kPlatform3);  // the train at platform 3 is chosen and held
    keyAt(372, 2, KEY_INPUT_Y);
    keyAt(375, 0, KEY_INPUT_F1);            // to 自動２ and back to 手動
    keyAt(376, 0, KEY_INPUT_F1);
    platformAt(378, 0, world::kPlatform3);  // chosen again and released
    keyAt(378, 2, KEY_INPUT_Y);
    constexpr int kFirstMinute = 361, kLastMinute = 400;
    std::vector<Bytes> played;
    for (int m = kFirstMinute; m <= kLastMinute; ++m) {
        runLoopTo(m);
        played.push_back(bytesNow());
    }
    const std::vector<OpLogRecord> expected = {
        {368, 1, world::kLineIn}, {368, 5, world::kPlatform3}, {372, 1, world::kPlatform3}, {372, 3, kOpHold},
        {375, 1, kOpModeChange},  {376, 1, kOpModeChange},     {378, 1, world::kPlatform3}, {378, 3, kOpHold},
    };
    ASSERT_EQ(gD.opCount, (int16_t)expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gD.opLog[i].minute, expected[i].minute) << i;
        EXPECT_EQ(gD.opLog[i].tick, expected[i].tick) << i;
        EXPECT_EQ(gD.opLog[i].op, expected[i].op) << i;
    }
    EXPECT_TRUE(logHas("06:10 南浜からの 1234ﾚ が 3番に到着（定刻）"));
    EXPECT_TRUE(logHas("06:19 3番から 1234ﾚ 港町ゆき が発車(おくれ 7分)"));  // held until 06:18
    gL.XopCnt = gD.opCount;
    ASSERT_EQ(saveOpLog("01"), 0);

    // [SECTION] the replay through the set-up's replay choice, whatever the menu says now
    freshStartUp();
    ASSERT_EQ(DxLib_Init(), 0);
    std::memset(marks, 0, sizeof marks);
    marks[7] = 1;  // 自動１: the log's manual mode wins
    marks[13] = 1;
    ASSERT_EQ(setUpGame(choice(-1, 1)), 0) << lastMessage;
    EXPECT_EQ(replayState, 1);
    EXPECT_EQ(gC.runFlg, 3);
    EXPECT_EQ(gC.rinjiOpt, 0);
    beginGameLoop();
    for (int m = kFirstMinute; m <= kLastMinute; ++m) {
        runLoopTo(m);
        ASSERT_EQ(firstDifference(replayedNow(played[m - kFirstMinute]), played[m - kFirstMinute]), "")
            << "at minute " << m;
    }
    EXPECT_EQ(gD.hdr[kHdrScoreMark], 2);
    EXPECT_TRUE(logHas("※※※※※ 再現データが終了しました ※※※※※"));
}

TEST_F(GameLoopTest, ALogSavedFromAResumedGameReplaysTheGameAsItWasPlayed) {
    buildScriptedDay();

    // [SECTION] played in 手動 from the start of the day, 自動２ from 06:15, saved and quit at 06:20
    ASSERT_NO_FATAL_FAILURE(playManualFromTheStart());
    keyAt(375, 0, KEY_INPUT_F1);            // to 自動２
    constexpr int kFirstMinute = 361, kSavedMinute = 380, kLastMinute = 400;
    std::vector<Bytes> played;
    for (int m = kFirstMinute; m <= kSavedMinute; ++m) {
        runLoopTo(m);
        played.push_back(bytesNow(1));
    }
    ASSERT_EQ(gC.runFlg, 1);
    ASSERT_EQ(gD.opCount, 3);
    ASSERT_EQ(writeSaveData("03"), 0);

    // [SECTION] resumed from slot 3 and played on in 自動２; the log saved at 06:40
    freshStartUp();
    ASSERT_EQ(DxLib_Init(), 0);
    std::memset(marks, 0, sizeof marks);
    ASSERT_EQ(setUpGame(choice(3)), 0) << lastMessage;
    EXPECT_EQ(gC.runFlg, 1);
    EXPECT_EQ(gL.runFlg, 3);  // the log begins where the game began
    beginGameLoop();
    for (int m = kSavedMinute + 1; m <= kLastMinute; ++m) {
        runLoopTo(m);
        played.push_back(bytesNow(1));
    }
    gL.XopCnt = gD.opCount;
    ASSERT_EQ(saveOpLog("02"), 0);

    // [SECTION] the log replayed from the title: 手動 up to the recorded F1, whatever the menu says
    freshStartUp();
    ASSERT_EQ(DxLib_Init(), 0);
    std::memset(marks, 0, sizeof marks);
    marks[8] = 1;  // 自動２
    marks[10] = 1;
    ASSERT_EQ(setUpGame(choice(-1, 2)), 0) << lastMessage;
    EXPECT_EQ(replayState, 1);
    EXPECT_EQ(gC.runFlg, 3);
    beginGameLoop();
    for (int m = kFirstMinute; m <= kLastMinute; ++m) {
        runLoopTo(m);
        const Bytes& then = played[m - kFirstMinute];
        ASSERT_EQ(firstDifference(replayedNow(then, 1), then), "") << "at minute " << m;
    }
    EXPECT_EQ(gC.runFlg, 1);

    // [SECTION] the player takes the replayed game over (as when a train asks for its platform) and
    // saves it: resumed, it keeps the log's start mode, not the menu's of the replay
    replayState = 0;
    ASSERT_EQ(writeSaveData("04"), 0);
    freshStartUp();
    ASSERT_EQ(DxLib_Init(), 0);
    std::memset(marks, 0, sizeof marks);
    marks[7] = 1;  // 自動１
    ASSERT_EQ(setUpGame(choice(4)), 0) << lastMessage;
    EXPECT_EQ(gC.runFlg, 1);
    EXPECT_EQ(gL.runFlg, 3);
}

TEST_F(GameLoopTest, TheDataToolsSnapshotsLoadBackThroughTheSetUpEachAtItsStartTime) {
    selectProfile(Deliverable::DataGen);
    applyBuildProfile();
    dataGenBuild = 1;
    std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
    createFolder("user");
    // The second train block of a snapshot is restored with the keys of the build's own init file.
    dropInitTdB();
    ASSERT_EQ(writeEmptyInitFile(), 0);
    ASSERT_EQ(loadInitFile(), 0);
    buildDay(40);
    // A late train keeps the day going past the last snapshot.
    world::addTrain({.number = 2000, .planned = world::kPlatform2, .arrive = 1230, .depart = 1234});
    dataGenBuild = 1;  // the test station is built as an edition's
    userDataBuild = 1;
    gC.gameSpeed = 9;
    gD.hdr[kHdrLoadedVersion] = activeProfile().dataVersion;
    gD.clockMinute = 259;
    gD.scoreCount[0][0] = 5;
    beginGameLoop();
    // The trains as each snapshot was written: right after the iteration at its minute, tick 0.
    constexpr int kMinutes[7] = {260, 480, 600, 720, 900, 1080, 1190};
    std::vector<Bytes> written;
    int result = 0;
    for (int minute : kMinutes) {
        while (gD.clockMinute < minute) ASSERT_EQ(runLoopIteration(&result), kLoopGoesOn);
        ASSERT_EQ(gD.clockTick, 0);
        ASSERT_EQ(runLoopIteration(&result), kLoopGoesOn);
        written.push_back(bytesNow(1));
        if (minute == 260) {
            EXPECT_EQ(gD.scoreCount[0][0], 0);  // cleared before U0 is written
        }
    }
    // The day's normal end puts the set in place.
    ASSERT_EQ(finishToolSnapshots(), 0);

    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    dataGenBuild = 0;
    std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
    for (int n = 0; n <= 6; ++n) {
        SCOPED_TRACE("U" + std::to_string(n));
        freshStartUp();
        ASSERT_EQ(DxLib_Init(), 0);
        std::memset(marks, 0, sizeof marks);
        marks[n] = 1;  // mark 0: the start of the day; marks 1 to 6: the start times
        marks[7] = 1;
        marks[10] = 1;
        ASSERT_EQ(setUpGame(choice()), 0) << lastMessage;
        EXPECT_EQ(gD.clockMinute, kMinutes[n]);
        EXPECT_EQ(gD.clockTick, 0);
        EXPECT_EQ(gC.sdataFlg, 10 + n);
        char label[48];
        const int start = n == 0 ? 260 : activeProfile().snapshotStartMinute[n - 1];
        std::snprintf(label, sizeof label, "（通常実行，%02d:%02d開始", start / 60, start % 60);
        EXPECT_EQ(std::string(gameDescription).rfind(label, 0), 0u) << gameDescription;
        Bytes loaded = bytesNow(1);
        ASSERT_EQ(loaded.trains.size(), written[n].trains.size());
        for (size_t i = 0; i < loaded.trains.size(); ++i)
            EXPECT_EQ(std::memcmp(&loaded.trains[i], &written[n].trains[i], sizeof(TrainRecord)), 0) << "train " << i;
    }
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
}
