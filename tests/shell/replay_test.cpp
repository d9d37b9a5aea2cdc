// Record, save, load, replay: a scripted sequence of the player's operations is played live on the
// scenario station through the headless backend's input, the operation log is saved and loaded, and
// the game is replayed from the same start: gD, the train table and the ticker lines of the log come
// out the same.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "sim/occupancy.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/headless_kit.h"
#include "tests/support/game_loop.h"
#include "tests/support/world_test.h"

namespace {

using world::kLineIn;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;

using world::kBoardX;
using world::kBoardY;
constexpr int kStart = 360;  // the scenario station's clock starts at 06:00, tick 0
constexpr int kTicks = 33;

// The drawing iteration (and so the frame of the scripted input) that runs at a moment of the clock.
int frameAt(int minute, int tick) { return (minute - kStart) * kTicks + tick; }

class ReplayTest : public WithHeadlessKit<WorldTest> {
protected:
    void SetUp() override {
        WithHeadlessKit::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directory(dir.path() + "/SaveData");
    }

    // The start of the game, the same for the live game and its replay: platform 1 occupied by a
    // train leaving at 06:12; the 06:10 arrival, which the manual mode halts at the home signal for
    // the player's choice; a later arrival at platform 2.
    void startGame() {
        world::buildScenarioStation();
        world::loadTestSounds();
        resetRunState();
        programPhase = 2;
        mouseB = 0;
        resetInstrButtons();
        world::layOutScenarioScreen();
        gD.opCount = 0;
        std::memset(gD.opLog, 0, sizeof gD.opLog);
        gC.runFlg = 3;

        standing = world::addTrain({.number = 5000, .planned = kPlatform1, .arrive = 350, .depart = 372});
        trainTable[standing].activateMinute = 372;
        world::standAt((int16_t)standing, kPlatform1, 11);
        trainTable[standing].destination = trainTable[standing].plannedPlatform = world::kLineOut;
        halted = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 372, .runNo0 = 11});
        later = world::addTrain({.number = 1300, .planned = kPlatform2, .arrive = 384, .depart = 388});
        first = frames();
    }

    static int frames() { return nullFrameCount(); }
    // Scripted input at a moment of the clock, relative to the start of this game's frames.
    void at(int minute, int tick, NullInputEvent e) {
        e.frame = first + frameAt(minute, tick);
        nullQueueInput(e);
    }
    // A click: pressed at the moment, released one tick later (the operation acts then).
    void clickAt(int minute, int tick, int x, int y) {
        at(minute, tick, {0, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
        at(minute, tick + 1, {0, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    }
    void clickPlatformAt(int minute, int tick, int p) { clickAt(minute, tick, kBoardX[p] + 50, kBoardY + 30); }
    // A key: pressed at the moment, released one tick later.
    void keyAt(int minute, int tick, int key) {
        at(minute, tick, {0, kNullKeyDown, key, 0, 0});
        at(minute, tick + 1, {0, kNullKeyUp, key, 0, 0});
    }

    // What the game loop's commands do with the operations this scenario uses (the mode change and
    // the departure hold and release of the chosen train); every other command does nothing here.
    static void handleCommand(int op) {
        if (op == kOpModeChange) {
            static const int16_t next[5] = {3, 3, 4, 1, 2};
            if (gC.runFlg >= 0 && gC.runFlg <= 4) gC.runFlg = next[gC.runFlg];
            return;
        }
        if (op != kOpHold) return;
        int c = -1;
        for (int p = 0; p <= 11; ++p)
            if (gD.trackTimer[p] == 300) c = p;
        const int manual = gC.runFlg == 3 || gC.runFlg == 4;
        if (!manual || gD.selection > -100 || c < 0) {
            undoOpLog();
            return;
        }
        TrainRecord& t = trainTable[-100 - gD.selection];
        int16_t& mark = gD.boardState[c == 11 ? 0 : c][3];
        if (t.state == 6 || t.state == 11) {
            if (t.activateMinute == 7200) {
                t.activateMinute = t.schedDeparture > gD.clockMinute ? t.schedDeparture : (int16_t)(gD.clockMinute + 1);
                mark = 0;
            } else {
                mark = -1;
                t.activateMinute = 7200;
                t.progress = 0;
            }
        }
        gD.trackTimer[c] = 0;
        gD.selection = -1;
    }

    // What the approach panels keep current while they draw: the request of a train on an outside
    // line whose platform the player chooses.
    static void updateApproachRequests() {
        for (int k = 0; k < 10; ++k) {
            ApproachQueue& q = gD.approachQueue[k];
            if (q.current == -1 && q.waiting != -1) {
                q.current = q.waiting;
                q.waiting = -1;
                continue;
            }
            if (q.current < 0 || q.current >= kTrainTableSize) continue;
            const TrainRecord& t = trainTable[q.current];
            if (t.location >= 0 && t.location < kLocations)
                gD.platformRequest[t.location] = t.plannedPlatform == 256 ? q.current : (int16_t)-1;
        }
    }

    // The drawing iterations of the game loop that these flows take part in: input, the step, the
    // operation, the instruction box, the commands, the flip, the clock.
    static void runIterations(int count) {
        for (int n = 0; n < count; ++n) {
            ProcessMessage();
            stepSimulation();
            updateApproachRequests();
            const int op = pollOperation();
            drawInstructionBox();
            handleCommand(op);
            ScreenFlip();
            loop::advanceClock();
        }
    }

    // The ticker's lines in the log (arrivals and departures), without their wall-clock dates.
    std::vector<std::string> tickerLines() const {
        std::vector<std::string> out;
        for (const std::string& m : logMessages())
            if (m.find("に到着") != std::string::npos || m.find("が発車") != std::string::npos) out.push_back(m);
        return out;
    }

    int standing = -1, halted = -1, later = -1, first = 0;
};

}  // namespace

TEST_F(ReplayTest, AReplayedGameEndsAsThePlayedOne) {
    const int iterations = frameAt(400, 0);

    // [SECTION] the live game
    startGame();
    fillOpLogHeader();
    // 06:08: the halted train is sent to platform 3 instead of waiting for platform 1.
    clickAt(368, 0, 650, 590);
    clickPlatformAt(368, 4, kPlatform3);
    // A click on platform 2, where no train stands: an error, and nothing is kept in the log.
    clickPlatformAt(368, 10, kPlatform2);
    // The speed key, which the replay does not record.
    keyAt(368, 20, KEY_INPUT_H);
    // 06:12: the train now at platform 3 is chosen and held past its departure time.
    clickPlatformAt(372, 0, kPlatform3);
    keyAt(372, 2, KEY_INPUT_Y);
    // 06:15: to 自動２ and back to 手動.
    keyAt(375, 0, KEY_INPUT_F1);
    keyAt(376, 0, KEY_INPUT_F1);
    // 06:18: chosen again and released.
    clickPlatformAt(378, 0, kPlatform3);
    keyAt(378, 2, KEY_INPUT_Y);
    runIterations(iterations);

    // The game went as the player made it go.
    const std::vector<OpLogRecord> expected = {
        {368, 1, kLineIn}, {368, 5, kPlatform3}, {372, 1, kPlatform3}, {372, 3, kOpHold},
        {375, 1, kOpModeChange}, {376, 1, kOpModeChange}, {378, 1, kPlatform3}, {378, 3, kOpHold},
    };
    ASSERT_EQ(gD.opCount, (int16_t)expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gD.opLog[i].minute, expected[i].minute) << i;
        EXPECT_EQ(gD.opLog[i].tick, expected[i].tick) << i;
        EXPECT_EQ(gD.opLog[i].op, expected[i].op) << i;
    }
    EXPECT_EQ(gC.runFlg, 3);
    const std::vector<std::string> liveTicker = tickerLines();
    EXPECT_TRUE(logHas("06:10 南浜からの 1234ﾚ が 3番に到着（定刻）"));
    EXPECT_TRUE(logHas("06:19 3番から 1234ﾚ 港町ゆき が発車(おくれ 7分)"));  // held until 06:18
    EXPECT_EQ(trainTable[later].state, 5);  // the 06:24 arrival waits for the player's choice

    GameData* played = new GameData(gD);
    std::vector<TrainRecord> playedTrains(trainTable, trainTable + kTrainTableSize);
    gL.XopCnt = gD.opCount;
    ASSERT_EQ(saveOpLog("01"), 0);

    // [SECTION] the replay, from the same start with the options of the log
    clearLogFile();
    startGame();
    gC.runFlg = 0;  // the menu's choice; the log's options replace it
    gL = {};
    ASSERT_EQ(loadOpLog("01"), 0);
    applyOpLogHeader();
    beginReplay();
    EXPECT_EQ(gC.runFlg, 3);
    // The player's own clicks and keys during a replay change nothing.
    clickPlatformAt(368, 10, kPlatform2);
    keyAt(369, 0, KEY_INPUT_F1);
    runIterations(iterations);

    // The replay ended after 06:18, and the player took over once the 06:24 arrival asked for a platform.
    EXPECT_EQ(replayState, 0);
    EXPECT_TRUE(logHas("※※※※※ 再現データが終了しました ※※※※※"));
    EXPECT_TRUE(logHas("※※※※※ 再現視聴モードを解除しました ※※※※※"));
    EXPECT_EQ(tickerLines(), liveTicker);
    // Byte for byte: the replay's own log grew as the recorded one had. The one field a replay sets
    // otherwise is the score mark of the minute work: "再現" for the replay, "自動" for the played game,
    // which ran a few minutes in 自動２.
    EXPECT_EQ(gD.hdr[kHdrScoreMark], 2);
    EXPECT_EQ(played->hdr[kHdrScoreMark], 1);
    played->hdr[kHdrScoreMark] = gD.hdr[kHdrScoreMark];
    EXPECT_EQ(std::memcmp(&gD, played, sizeof gD), 0);
    for (int i = 0; i < kTrainTableSize; ++i)
        ASSERT_EQ(std::memcmp(&trainTable[i], &playedTrains[i], sizeof(TrainRecord)), 0) << "train " << i;
    delete played;
}
