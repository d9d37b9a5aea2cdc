// The whole program headless, played as a player plays it: the title, START, a few game minutes in the
// manual mode with a route set by clicks, the pause menu, the operation log and the game saved, the
// way back to the title, the saved game resumed from the save list, and the operation log replayed
// from its list; and a day played to its end, its operation log saved on the result screen and the
// way from there back to the title. Each run is one gameMain, as WinMain calls it again after a game;
// the player watches the screens through the headless kit and answers them with mouse and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/input.h"
#include "shell/operation.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "sim/census.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/title_script.h"
#include "tests/support/world_builder.h"

namespace {

using world::kLineIn;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;

using world::kBoardX;
using world::kBoardY;
using world::kLineInX;
using world::kLineInY;
// The pause menu's SAVE AND QUIT and DISCARD AND QUIT, and the lists' origin.
constexpr int kSaveQuitX = 900, kDiscardQuitX = 1370, kChoiceY = 512;
constexpr int kListX = 640, kListY = 192;
// Should a run never reach what the player waits for, the window closes at this frame and the test
// fails instead of hanging.
constexpr int kGiveUpFrame = 40000;

// A game state: the game-data record, the train table and the clock it was taken at.
struct GameState {
    std::unique_ptr<GameData> data;
    std::vector<TrainRecord> trains;
    int minute = -1, tick = -1;
    bool taken() const { return data != nullptr; }
};
GameState takeState() {
    GameState s;
    s.data = std::make_unique<GameData>(gD);
    s.trains.assign(trainTable, trainTable + kTrainTableSize);
    s.minute = gD.clockMinute;
    s.tick = gD.clockTick;
    return s;
}

// The first train whose record differs, -1 when the tables are the same bytes.
int firstDifferentTrain(const GameState& a, const GameState& b) {
    for (int i = 0; i < kTrainTableSize; ++i)
        if (std::memcmp(&a.trains[i], &b.trains[i], sizeof(TrainRecord)) != 0) return i;
    return -1;
}

// The offset of the first byte where the game-data records differ, -1 when they are the same.
long firstDifferentByte(const GameData& a, const GameData& b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(GameData); ++i)
        if (p[i] != q[i]) return (long)i;
    return -1;
}

// A click on (x, y) in the next frames: the move, the press, the release. The frame it starts from.
int queueClick(int x, int y) {
    const int f = nullFrameCount();
    nullQueueInput({f + 1, kNullMouseMove, x, y, 0});
    nullQueueInput({f + 2, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
    nullQueueInput({f + 3, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    return f;
}

int inGame() { return programPhase == 2 && menuScreen == 0; }
int inPauseMenu(int screen) { return programPhase == 2 && menuScreen == screen; }

// The scripted player: called by the kit's screen watcher at every clear and flip of the screen, it
// looks at the game and queues its next input a frame or two ahead, one action at a time.
class Player {
public:
    enum Step {
        kIdle,
        // the first game
        kChooseTrain, kChoosePlatform, kPlayOn, kPause, kSaveLog, kSaveAndQuit, kSaveSlot,
        // the resumed game and the replay
        kTakeResumed, kWatchReplay, kPauseToDiscard, kDiscard,
        kDone
    };
    Step step = kIdle;
    int halted = -1;          // the train the player sends to platform 3
    int pauseFrom = 0;        // the game minute from which the player pauses
    GameState saved;          // the game as it was saved
    GameState resumed;        // the resumed game before its first tick
    GameState replayed;       // the replay at the moment the played game was saved
    int replayStateThen = -1;  // the replay's state at that moment
    bool finished[3] = {};     // each of the first three runs went as far as the player meant
    int run = 0;

    void onScreen(int event) {
        if (event == kKitScreenFlipped && runCount != run) {
            // A new run shows the title after its splash: the player's keys there.
            if (run >= 1 && run <= 3) finished[run - 1] = step == kDone;
            run = runCount;
            beginRun();
        }
        if (step == kTakeResumed && event == kKitScreenCleared && inGame()) {
            // The loop's first clear comes before its first step: the game as the set-up left it.
            resumed = takeState();
            step = kPauseToDiscard;
            return;
        }
        if (event != kKitScreenFlipped || nullFrameCount() < busyUntil) return;
        act();
    }

private:
    int busyUntil = 0;

    void beginRun() {
        switch (run) {
            case 1:  // START, the game of the scenario
                queueTitleStart();
                step = kChooseTrain;
                break;
            case 2:  // load, then Tab past the list's back button to slot 1
                queueTitleKeys({KEY_INPUT_TAB, KEY_INPUT_RETURN, KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_RETURN});
                step = kTakeResumed;
                break;
            case 3:  // replay, log 1
                queueTitleKeys({KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_RETURN, KEY_INPUT_TAB, KEY_INPUT_TAB,
                                KEY_INPUT_RETURN});
                step = kWatchReplay;
                break;
            default:  // QUIT
                queueTitleQuit();
                step = kDone;
                break;
        }
    }

    void click(int x, int y) { busyUntil = queueClick(x, y) + 5; }
    void key(int code) {
        const int f = nullFrameCount();
        nullQueueInput({f + 1, kNullKeyDown, code, 0, 0});
        nullQueueInput({f + 3, kNullKeyUp, code, 0, 0});
        busyUntil = f + 5;
    }
    void clickListSlot(int id) {
        const MenuButton& b = menuButton(id);
        click(kListX + b.x + b.w / 2, kListY + b.y + b.h / 2);
    }

    void act() {
        switch (step) {
            case kChooseTrain:
                // The train waits at the home signal of line 23 for the player's choice of platform.
                if (inGame() && trainTable[halted].state == 5) {
                    click(kLineInX + 50, kLineInY + 30);
                    step = kChoosePlatform;
                }
                break;
            case kChoosePlatform:
                if (inGame()) {
                    click(kBoardX[kPlatform3] + 50, kBoardY + 30);
                    step = kPlayOn;
                }
                break;
            case kPlayOn:
                if (inGame() && gD.clockMinute >= pauseFrom) {
                    key(KEY_INPUT_ESCAPE);
                    step = kPause;
                }
                break;
            case kPause:
                if (inPauseMenu(1)) {
                    key(KEY_INPUT_F12);
                    step = kSaveLog;
                }
                break;
            case kSaveLog:
                if (inPauseMenu(3)) {
                    clickListSlot(101);
                    step = kSaveAndQuit;
                }
                break;
            case kSaveAndQuit:
                if (inPauseMenu(1) && opLogSaved) {
                    click(kSaveQuitX, kChoiceY);
                    step = kSaveSlot;
                }
                break;
            case kSaveSlot:
                if (inPauseMenu(2)) {
                    // The game stands still while the menu is open: what the slot will hold.
                    saved = takeState();
                    clickListSlot(85);
                    step = kDone;
                }
                break;
            case kWatchReplay:
                if (inGame() && gD.clockMinute == saved.minute && gD.clockTick == saved.tick) {
                    replayed = takeState();
                    replayStateThen = replayState;
                    step = kPauseToDiscard;
                }
                break;
            case kPauseToDiscard:
                if (inGame()) {
                    key(KEY_INPUT_ESCAPE);
                    step = kDiscard;
                }
                break;
            case kDiscard:
                if (inPauseMenu(1)) {
                    click(kDiscardQuitX, kChoiceY);
                    step = kDone;
                }
                break;
            default: break;
        }
    }
};

// A second scripted player: the game of the scenario played to the end of its day, the operation log
// saved from the result screen, then back to the title, whose replay list now holds that log.
class DayPlayer {
public:
    enum Step { kIdle, kChooseTrain, kChoosePlatform, kPlayOn, kSaveLog, kSlot, kTitle, kOpenReplays, kLook, kQuit, kDone };
    Step step = kIdle;
    int run = 0;
    int endedAt = -1;             // the game minute at which the result screen came up
    int trainsLeft = -1;          // trains still in the game then
    OpLogHeader header{};         // the options the game started under, as the result screen has them
    std::vector<OpLogRecord> played;  // the game's operations
    int listedLog3 = 0;           // the second title's replay list holds log 3

    void onScreen(int event) {
        if (event != kKitScreenFlipped) return;
        if (runCount != run) {
            run = runCount;
            if (run == 1) {
                queueTitleStart();
                step = kChooseTrain;
            } else {
                // The title again, after its splash: the player goes to the replay list by mouse.
                busyUntil = nullFrameCount() + 40;
                step = kOpenReplays;
            }
        }
        if (nullFrameCount() < busyUntil) return;
        act();
    }

private:
    int busyUntil = 0;
    int choice = -1;  // the platform the player gives the waiting train

    void click(int x, int y, int wait = 5) { busyUntil = queueClick(x, y) + wait; }

    void act() {
        switch (step) {
            case kChooseTrain:
            case kPlayOn:
                // Each train that waits on line 23 for the player gets a platform: the first one
                // platform 3 (its own is taken), the next platform 2.
                if (inGame() && gD.platformRequest[kLineIn] >= 0 && gD.selection < 0) {
                    choice = step == kChooseTrain ? kPlatform3 : kPlatform2;
                    click(kLineInX + 50, kLineInY + 30);
                    step = kChoosePlatform;
                    break;
                }
                // The day ends by itself once its last train has left; the result screen follows the
                // fade (30 frames), so the player waits a little before the first click.
                if (step == kPlayOn && programPhase == 3) {
                    endedAt = gD.clockMinute;
                    trainsLeft = countActiveTrains();
                    header = gL;
                    played.assign(gD.opLog, gD.opLog + (gD.opCount > 0 ? gD.opCount : 0));
                    busyUntil = nullFrameCount() + 60;
                    step = kSaveLog;
                }
                break;
            case kChoosePlatform:
                if (inGame()) {
                    click(kBoardX[choice] + 50, kBoardY + 30);
                    step = kPlayOn;
                }
                break;
            case kSaveLog:
                click(kResultButtonX, kSaveLogY, 10);
                step = kSlot;
                break;
            case kSlot: {
                const MenuButton& b = menuButton(103);
                click(kListX + b.x + b.w / 2, kListY + b.y + b.h / 2, 10);
                step = kTitle;
                break;
            }
            case kTitle:
                if (opLogSaved > 0) {
                    click(kResultButtonX, kTitleY);
                    step = kDone;
                }
                break;
            case kOpenReplays:
                if (programPhase == 1 && menuScreen == 0) {
                    clickTitleButton(66);  // 運転記録の再生
                    step = kLook;
                }
                break;
            case kLook:
                if (programPhase == 1 && menuScreen == 4 && opLogListReady) {
                    listedLog3 = opLogFileList.info[3].used;
                    clickTitleButton(100, kListX, kListY);  // the list's back button
                    step = kQuit;
                }
                break;
            case kQuit:
                if (menuScreen == 0) {
                    clickTitleButton(60);  // QUIT
                    step = kDone;
                }
                break;
            default: break;
        }
    }
    void clickTitleButton(int id, int originX = 0, int originY = 0) {
        const MenuButton& b = menuButton(id);
        click(originX + b.x + b.w / 2, originY + b.y + b.h / 2);
    }
    // The result screen's buttons.
    static constexpr int kResultButtonX = 1600, kSaveLogY = 760, kTitleY = 860;
};

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        dataVersion = activeProfile().dataVersion;
        setProgramPath("Vd2023V1");
        deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
        selectBackend(nullBackend());
        nullResetBackend();
        // The kit keeps the mouse where the last test left it, as it keeps it between runs: away
        // from every button of the title.
        kitMouseMove(10, 10);
        mouseB = 0;
        dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
        ASSERT_EQ(writeEmptyInitFile(), 0);
        writeStartSnapshot();
    }
    void TearDown() override {
        kitSetScreenHook(nullptr);
        nullResetBackend();
        resetRunState();
        setMessageBoxHook(nullptr);
        gC.logLevel = 0;
    }

    // The day the game starts from, shipped as the start-time snapshot of the start of the day:
    // the scenario station at 06:00, platform 1 taken by a train that leaves at 06:12, the 06:10
    // arrival for platform 1 (which in the manual mode waits at the home signal until the player
    // chooses), and a later arrival. The boards and line 23's panel are where the player clicks.
    void writeStartSnapshot() {
        world::buildScenarioStation();
        world::layOutScenarioScreen();
        gD.hdr[kHdrLoadedVersion] = dataVersion;
        const int standing = world::addTrain({.number = 5000, .planned = kPlatform1, .arrive = 350, .depart = 372});
        trainTable[standing].activateMinute = 372;
        world::standAt((int16_t)standing, kPlatform1, 11);
        trainTable[standing].destination = trainTable[standing].plannedPlatform = world::kLineOut;
        player.halted = world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 372});
        world::addTrain({.number = 1300, .planned = kPlatform2, .arrive = 384, .depart = 388});
        ASSERT_EQ(writeSaveData("X0"), 0);
    }

    TempDir dir;
    Player player;
    DayPlayer dayPlayer;
};

}  // namespace

TEST_F(ScenarioTest, PlaySaveQuitResumeAndReplay) {
    player.pauseFrom = 372;  // five game minutes after the snapshot's 06:00 and more
    kitSetScreenHook([this](int event, int) {
        player.onScreen(event);
        return 0;
    });
    nullQueueInput({kGiveUpFrame, kNullClose, 0, 0, 0});
    // The program: its fourth title ends it by QUIT.
    ASSERT_EQ(WinMain("Vd2023V1"), 0) << dir.read("Vd2023x.log");
    EXPECT_EQ(player.run, 4);
    std::string log = dir.read("Vd2023x.log");

    // [SECTION] the first game: START, a route by clicks, the operation log and the game saved
    ASSERT_TRUE(player.finished[0]);
    ASSERT_TRUE(player.saved.taken());
    // The player's two clicks were the game's operations: the waiting train, then platform 3.
    const GameData& played = *player.saved.data;
    ASSERT_EQ(played.opCount, 2);
    EXPECT_EQ(played.opLog[0].op, kLineIn);
    EXPECT_EQ(played.opLog[1].op, kPlatform3);
    EXPECT_EQ(player.saved.trains[player.halted].location, kPlatform3) << "the train took the route the player set";
    EXPECT_GE(player.saved.minute, 372);
    EXPECT_EQ(dir.read("SaveData/Vd2023sv01.bin").empty(), false);
    EXPECT_EQ(dir.read("SaveData/Vd2023LG01.bin").empty(), false);
    const size_t savedQuit = log.find("ゲーム中断(保存して終了)が選択されたので、プログラムを終了しました。");
    ASSERT_NE(savedQuit, std::string::npos) << log;
    EXPECT_LT(log.find("06:10 南浜からの 1234ﾚ が 3番に到着"), savedQuit) << log;

    // [SECTION] back at the title: the save list, slot 1
    ASSERT_TRUE(player.finished[1]);
    ASSERT_TRUE(player.resumed.taken());
    EXPECT_EQ(player.resumed.minute, player.saved.minute);
    EXPECT_EQ(player.resumed.tick, player.saved.tick);
    EXPECT_EQ(firstDifferentTrain(player.resumed, player.saved), -1);
    EXPECT_EQ(firstDifferentByte(*player.resumed.data, played), -1);
    const size_t discarded = log.find("ゲーム終了(破棄して終了)が選択されたので、プログラムを終了しました。", savedQuit);
    EXPECT_NE(discarded, std::string::npos);

    // [SECTION] back at the title again: the operation-log list, log 1
    ASSERT_TRUE(player.finished[2]);
    ASSERT_TRUE(player.replayed.taken()) << "the replay reached the moment the game was saved";
    // The replay made the recorded choices at their ticks: the same trains at the same moment, the
    // log played to its end by then.
    EXPECT_EQ(player.replayStateThen, 2);
    EXPECT_EQ(firstDifferentTrain(player.replayed, player.saved), -1);
    EXPECT_EQ(player.replayed.data->opCount, 2);
    // Byte for byte but for the score mark of the minute work, which a replay sets to its own.
    EXPECT_EQ(player.replayed.data->hdr[kHdrScoreMark], 2);
    EXPECT_NE(played.hdr[kHdrScoreMark], 2);
    player.replayed.data->hdr[kHdrScoreMark] = played.hdr[kHdrScoreMark];
    EXPECT_EQ(firstDifferentByte(*player.replayed.data, played), -1);
    const size_t replay = log.find("手動　【再現】", discarded);
    ASSERT_NE(replay, std::string::npos);
    EXPECT_NE(log.find("06:10 南浜からの 1234ﾚ が 3番に到着", replay), std::string::npos);

    // [SECTION] the fourth title
    EXPECT_NE(log.find("プログラムを終了しました。(メニュー)", replay), std::string::npos);
}

TEST_F(ScenarioTest, ADayPlayedToItsEndSavesItsLogOnTheResultScreenAndGoesBackToTheTitle) {
    kitSetScreenHook([this](int event, int) {
        dayPlayer.onScreen(event);
        return 0;
    });
    nullQueueInput({kGiveUpFrame, kNullClose, 0, 0, 0});
    // The program: the game, the result screen's way back, the second title ends it by QUIT.
    ASSERT_EQ(WinMain("Vd2023V1"), 0) << dir.read("Vd2023x.log");
    EXPECT_EQ(dayPlayer.run, 2);
    ASSERT_EQ(dayPlayer.step, DayPlayer::kDone);
    std::string log = dir.read("Vd2023x.log");

    // The day ended by itself, with no train left, well before 29:00.
    EXPECT_GE(dayPlayer.endedAt, 384);
    EXPECT_LT(dayPlayer.endedAt, 600);
    EXPECT_LE(dayPlayer.trainsLeft, 0);
    const size_t ended = log.find("ゲームを終了しました。  （通常実行，04:20開始");
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_NE(log.find("手動", ended), std::string::npos);
    EXPECT_NE(log.find("06:10 南浜からの 1234ﾚ が 3番に到着"), std::string::npos);
    EXPECT_NE(log.find("06:24 南浜からの 1300ﾚ が 2番に到着"), std::string::npos);
    // The four clicks are the log; it was saved from the result screen into slot 3 and loads back with
    // the options the game started under.
    const int ops[4] = {kLineIn, kPlatform3, kLineIn, kPlatform2};
    ASSERT_EQ(dayPlayer.played.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dayPlayer.played[k].op, ops[k]) << k;
    EXPECT_EQ(dayPlayer.header.XopCnt, 4);
    std::memset(&gL, 0, sizeof gL);
    ASSERT_EQ(loadOpLog("03"), 0);
    EXPECT_EQ(std::memcmp(&gL, &dayPlayer.header, sizeof gL), 0);
    EXPECT_EQ(gL.runFlg, 3);  // 手動, the title's default
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(replayLog[k].minute, dayPlayer.played[k].minute) << k;
        EXPECT_EQ(replayLog[k].tick, dayPlayer.played[k].tick) << k;
        EXPECT_EQ(replayLog[k].op, dayPlayer.played[k].op) << k;
    }
    // The way back: the run's shutdown with the result tables, then the title of a fresh run, whose
    // replay list shows the log just saved.
    const size_t tables = log.find("定刻 本 :", ended);
    EXPECT_NE(tables, std::string::npos) << log;
    EXPECT_NE(log.find("プログラムの実行を開始しました。", tables), std::string::npos);
    EXPECT_EQ(dayPlayer.listedLog3, 1);
    EXPECT_NE(log.find("プログラムを終了しました。(メニュー)", tables), std::string::npos);
}
