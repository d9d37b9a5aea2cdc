// The in-game commands and the pause menu: the mode cycle, the level bounds, the mute, the
// instructions to a chosen train and what is taken back from the log; the pause menu's screens with
// keys and mouse, saving the log, the save that fails, and the ends of a game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "shell/commands.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/pause_menu.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/thumbnails.h"
#include "state/train_record.h"
#include "tests/support/durable_steps.h"
#include "tests/support/headless_kit.h"
#include "tests/support/temp_dir.h"

namespace {

class CommandsTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        kitMouseMove(0, 0);  // on no button
        gD.selection = -1;
        clearTrainTable();
        setOptionDefaults();
        // The menus' texts are drawn (and recorded) only with their fonts.
        for (int f = 1; f <= 3; ++f) fontHandle[f] = CreateFontToHandle("ＭＳＰ明朝", 13 + f, -1, 0);
        blendMask = MakeGraph(4, 4);
    }

    // Train t standing at platform p in state s, chosen for an instruction (manual mode).
    static TrainRecord& chooseTrain(int t, int p, int16_t state) {
        TrainRecord& r = trainTable[t];
        r.state = state;
        r.location = (int16_t)p;
        r.trainNo = (int16_t)(100 + t);
        r.activateMinute = 700;
        r.schedDeparture = 610;
        gD.selection = (int16_t)(-100 - t);
        gD.trackTimer[p] = 300;
        gC.runFlg = 3;
        return r;
    }
    // One recorded operation, so that a take-back shows.
    static void recordOne(int16_t op) {
        gD.opLog[0] = {600, 3, op};
        gD.opCount = 1;
    }
    static void setOperations(int n) {
        gD.opCount = (int16_t)n;
        for (int k = 0; k < n; ++k) gD.opLog[k] = {(int16_t)(600 + k), 1, (int16_t)(k + 1)};
    }
    static int command(int op) {
        int result = 99;
        EXPECT_EQ(handleGameCommand(op, &result), 0);
        return result;
    }
};

TEST_F(CommandsTest, ModeChangeCyclesBetweenManualAndAuto2) {
    TempDir dir;
    struct Case {
        int from, to;
        const char* line;
    } cases[] = {{0, 3, "【手動】に切り替えました。（通常実行）"},
                 {3, 1, "【自動２】に切り替えました。（通常実行）"},
                 {1, 3, "【手動】に切り替えました。（通常実行）"},
                 {2, 4, "【手動】に切り替えました。（遅延回復）"},
                 {4, 2, "【自動２】に切り替えました。（遅延回復）"}};
    for (const Case& c : cases) {
        gC.runFlg = (int16_t)c.from;
        redrawRequest = 0;
        command(kOpModeChange);
        EXPECT_EQ(gC.runFlg, c.to) << c.from;
        EXPECT_EQ(redrawRequest, 1);
        EXPECT_NE(dir.read(logFileName()).find(c.line), std::string::npos) << c.from;
    }
    EXPECT_NE(nullWindowState().title.find(reinterpret_cast<const char*>(u8"自動２")), std::string::npos);
}

TEST_F(CommandsTest, LevelsStayWithinTheirBoundsAndReachTheMusic) {
    TempDir dir;
    dir.write("tr03.ogg", "music");
    gameMusic.handle = LoadSoundMem("tr03.ogg");
    struct Case {
        int op;
        int start, expected;
        int which;  // 0 speed, 1 music, 2 effects
    } cases[] = {{kOpSpeedUp, 9, 9, 0},    {kOpSpeedUp, 5, 6, 0},    {kOpSpeedDown, 1, 1, 0},
                 {kOpSpeedDown, 5, 4, 0},  {kOpMusicUp, 9, 9, 1},    {kOpMusicDown, 1, 1, 1},
                 {kOpMusicUp, 3, 4, 1},    {kOpEffectUp, 9, 9, 2},   {kOpEffectDown, 1, 1, 2},
                 {kOpEffectDown, 7, 6, 2}};
    for (const Case& c : cases) {
        gC.gameSpeed = (int16_t)c.start;
        gC.bgmVolume = c.start;
        gC.seVolume = c.start;
        command(c.op);
        int got = c.which == 0 ? gC.gameSpeed : c.which == 1 ? gC.bgmVolume : gC.seVolume;
        EXPECT_EQ(got, c.expected) << c.op << " from " << c.start;
    }
    int volume = -1, pan = 0;
    gC.bgmVolume = 3;
    command(kOpMusicUp);
    soundSettingsOf(gameMusic.handle, &volume, &pan);
    EXPECT_EQ(volume, 4 * 255 / 9);
    command(kOpMute);
    EXPECT_EQ(gC.seMute, 1);
    command(kOpMusicUp);  // louder while muted: the music stays silent
    soundSettingsOf(gameMusic.handle, &volume, &pan);
    EXPECT_EQ(gC.bgmVolume, 5);
    EXPECT_EQ(volume, 0);
    command(kOpMute);
    gameMusic.fading = 1;  // a fading track is the loop's
    command(kOpMusicDown);
    soundSettingsOf(gameMusic.handle, &volume, &pan);
    EXPECT_EQ(volume, 5 * 255 / 9);
    EXPECT_EQ(gC.bgmVolume, 4);
}

TEST_F(CommandsTest, HoldAndReleaseADeparture) {
    gD.clockMinute = 600;
    TrainRecord& t = chooseTrain(7, 4, 11);
    t.progress = 2;
    recordOne(kOpHold);
    command(kOpHold);
    EXPECT_EQ(t.activateMinute, 7200);
    EXPECT_EQ(t.progress, 0);
    EXPECT_EQ(gD.boardState[4][3], -1);
    EXPECT_EQ(gD.trackTimer[4], 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(gD.opCount, 1);  // kept in the log
    // Chosen again: released to its scheduled departure, which lies ahead.
    chooseTrain(7, 4, 11);
    t.activateMinute = 7200;
    command(kOpHold);
    EXPECT_EQ(t.activateMinute, 610);
    EXPECT_EQ(gD.boardState[4][3], 0);
    // Past its departure: the next minute. Platform 11's board is board 0.
    chooseTrain(8, 11, 6);
    trainTable[8].activateMinute = 7200;
    trainTable[8].schedDeparture = 590;
    gD.boardState[0][3] = -1;
    command(kOpHold);
    EXPECT_EQ(trainTable[8].activateMinute, 601);
    EXPECT_EQ(gD.boardState[0][3], 0);
}

TEST_F(CommandsTest, InstructionsThatDoNotApplyAreTakenBack) {
    struct Case {
        const char* what;
        int runFlg;
        int16_t state;
        int op;
        int marked;     // the platform highlight of the chosen train is there
        int taken;      // the operation leaves the log
        int16_t timer;  // the highlight afterwards
    } cases[] = {
        {"automatic mode", 1, 11, kOpHold, 1, 1, 300},
        {"hold while moving, highlight there", 3, 9, kOpHold, 1, 0, 0},
        {"hold while moving, no highlight", 3, 9, kOpHold, 0, 1, 0},
        {"cancel", 3, 11, kOpCancel, 1, 0, 0},
        {"cancel without highlight", 4, 11, kOpCancel, 0, 1, 0},
        {"station track while moving", 3, 9, 13, 1, 1, 300},
        {"station track not offered, highlight there", 3, 11, 13, 1, 0, 0},
        {"station track not offered, no highlight", 3, 5, 13, 0, 1, 0},
    };
    for (const Case& c : cases) {
        std::memset(gD.trackTimer, 0, sizeof gD.trackTimer);
        TrainRecord& t = chooseTrain(3, 6, c.state);
        gC.runFlg = (int16_t)c.runFlg;
        if (!c.marked) gD.trackTimer[6] = 0;
        instrButton[1].shown = 0;
        recordOne((int16_t)c.op);
        command(c.op);
        EXPECT_EQ(gD.opCount, c.taken ? 0 : 1) << c.what;
        EXPECT_EQ(gD.trackTimer[6], c.timer) << c.what;
        EXPECT_EQ(t.activateMinute, 700) << c.what;
    }
    // Without a chosen train nothing applies either.
    gD.selection = -1;
    recordOne(kOpCancel);
    command(kOpCancel);
    EXPECT_EQ(gD.opCount, 0);
}

TEST_F(CommandsTest, MoveToAStationTrackWhenItsButtonIsShown) {
    TempDir dir;
    chooseTrain(3, 6, 11);
    instrButton[1].shown = 1;  // station track 13
    recordOne(13);
    command(13);
    EXPECT_EQ(gD.trackTimer[13], 5);
    EXPECT_EQ(gD.trackTimer[6], 0);
    EXPECT_EQ(gD.selection, -1);
    EXPECT_EQ(gD.opCount, 1);
    // The simulation's answer is in the log, whatever it was.
    EXPECT_NE(dir.read(logFileName()).find("6 番線の 103 列車を 13 線に退避　rc="), std::string::npos);
}

// [SECTION] pause menu

class PauseMenuTest : public CommandsTest {};

TEST_F(PauseMenuTest, KeysMoveTheCursorAndChooseTheScreens) {
    openPauseMenu();
    EXPECT_EQ(menuScreen, 1);
    std::string order;
    for (int i = 0; i < 4; ++i) {
        pauseMenuKey(kOpTab);
        order += std::to_string(pauseMenu.cursor);
    }
    EXPECT_EQ(order, "3123");
    pauseMenu.cursor = -1;
    order.clear();
    for (int i = 0; i < 4; ++i) {
        pauseMenuKey(kOpEffectDown);  // Left
        order += std::to_string(pauseMenu.cursor);
    }
    EXPECT_EQ(order, "3213");
    pauseMenu.cursor = 1;
    pauseMenuKey(kOpEnter);
    EXPECT_EQ(menuScreen, 2);
    pauseMenuKey(kOpTab);
    EXPECT_EQ(pauseMenu.cursor, 84);
    for (int i = 0; i < 10; ++i) pauseMenuKey(kOpTab);
    EXPECT_EQ(pauseMenu.cursor, 94);
    pauseMenuKey(kOpTab);
    EXPECT_EQ(pauseMenu.cursor, 84);
    pauseMenuKey(kOpMenu);
    EXPECT_EQ(menuScreen, 1);
    // F12 needs a recorded operation and live play.
    pauseMenuKey(kOpSaveOpLog);
    EXPECT_EQ(menuScreen, 1);
    gD.opCount = 2;
    replayState = 1;
    pauseMenuKey(kOpSaveOpLog);
    EXPECT_EQ(menuScreen, 1);
    replayState = 0;
    pauseMenuKey(kOpSaveOpLog);
    EXPECT_EQ(menuScreen, 3);
    pauseMenuKey(kOpMenu);
    pauseMenuKey(kOpMenu);
    EXPECT_EQ(menuScreen, 0);
}

TEST_F(PauseMenuTest, ReplayOffersNoSaveAndQuit) {
    replayState = 1;
    openPauseMenu();
    EXPECT_EQ(saveAndQuitOffered(), 0);
    pauseMenuActivate(1);
    EXPECT_EQ(menuScreen, 1);
    pauseMenuActivate(3);
    EXPECT_EQ(menuScreen, 0);
    replayState = 0;
    openPauseMenu();
    pauseMenuActivate(2);
    EXPECT_EQ(pauseMenu.quit, 1);
}

TEST_F(PauseMenuTest, MouseChoosesOnPressAndReleaseOnOneButton) {
    openPauseMenu();
    pauseMenuMouse(3);
    pauseMenuMouse(1002);  // moved to DISCARD AND QUIT in between
    pauseMenuMouse(3);
    EXPECT_EQ(menuScreen, 1);
    pauseMenuMouse(1003);
    pauseMenuMouse(3);
    EXPECT_EQ(menuScreen, 0);
    // Keyboard cursor shown; the mouse moving onto another button takes over.
    openPauseMenu();
    pauseMenuKey(kOpTab);
    EXPECT_EQ(pauseMenu.keyMode, 1);
    pauseMenuMouse(1001);
    EXPECT_EQ(pauseMenu.keyMode, 0);
    EXPECT_EQ(pauseMenu.cursor, 1);
    mouseB = 1;
    pauseMenuMouse(1);
    EXPECT_EQ(menuScreen, 2);
    pauseMenuMouse(95);  // the eleventh cell of the list is no slot here
    EXPECT_EQ(pauseMenu.quit, 0);
}

// In mouse mode the cursor is the button under the mouse: once the mouse has left every button,
// Enter chooses none (not the one hovered last). A cursor the keys moved stays where they put it.
TEST_F(PauseMenuTest, OffEveryButtonEnterChoosesNothingInMouseMode) {
    openPauseMenu();
    pauseMenuMouse(1002);  // over DISCARD AND QUIT
    EXPECT_EQ(pauseMenu.cursor, 2);
    pauseMenuMouse(-1);  // and off it
    EXPECT_EQ(pauseMenu.cursor, -1);
    pauseMenuKey(kOpEnter);
    EXPECT_EQ(pauseMenu.quit, 0);
    EXPECT_EQ(menuScreen, 1);
    // The save list: a slot hovered, then the mouse off the list.
    pauseMenuActivate(1);
    ASSERT_EQ(menuScreen, 2);
    pauseMenuMouse(1000 + 86);
    pauseMenuMouse(1000 + 95);  // the eleventh cell is no slot here
    pauseMenuKey(kOpEnter);
    EXPECT_EQ(pauseMenu.quit, 0);
    pauseMenuMouse(1000 + 86);
    pauseMenuMouse(-1);
    pauseMenuKey(kOpEnter);
    EXPECT_EQ(pauseMenu.quit, 0);
    EXPECT_EQ(menuScreen, 2);
    // Keyboard mode: the mouse on no button leaves the cursor alone.
    pauseMenuKey(kOpMenu);
    pauseMenuKey(kOpTab);
    ASSERT_EQ(pauseMenu.cursor, 3);
    pauseMenuMouse(-1);
    EXPECT_EQ(pauseMenu.cursor, 3);
    pauseMenuKey(kOpEnter);
    EXPECT_EQ(menuScreen, 0);
}

// What each frame of the pause menu drew lit: 1..3 the main row's boxes (SAVE AND QUIT, DISCARD AND
// QUIT, RESUME), 101..110 a list's slot 1..10 by its box, 100 a list's back button by its picture.
std::vector<std::vector<int>> litPerFrame() {
    const unsigned int lit = GetColor(247, 194, 241);
    std::vector<std::vector<int>> frames(1);
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.kind == kDrawFlip) {
            frames.emplace_back();
            continue;
        }
        if (r.kind == kDrawGraph && r.x1 == 640 + 748 && r.y1 == 192 + 50) frames.back().push_back(100);
        if (r.kind != kDrawBox || r.color != lit) continue;
        if (r.y1 == 484) frames.back().push_back(r.x1 == 690 ? 1 : r.x1 == 1160 ? 2 : 3);
        for (int k = 1; k <= 10; ++k) {
            const MenuButton& b = menuButton(100 + k);
            if (r.x1 == 640 + b.x && r.y1 == 192 + b.y) frames.back().push_back(100 + k);
        }
    }
    return frames;
}

// The buttons lit in the last frame that lit any (of the main row only, with mainRow), and whether a
// frame ever lit two.
std::vector<int> lastLit(int* twoAtOnce, int mainRow = 0) {
    std::vector<int> last;
    *twoAtOnce = 0;
    for (std::vector<int> f : litPerFrame()) {
        if (mainRow) std::erase_if(f, [](int id) { return id > 3; });
        if (f.size() > 1) *twoAtOnce = 1;
        if (!f.empty()) last = f;
    }
    return last;
}

void queueKey(int frame, int code) {
    nullQueueInput({frame, kNullKeyDown, code, 0, 0});
    nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
}

// The mouse rests on a button while a key moves the keyboard's cursor, then Enter: the menu is back
// with the mouse, the button under it is the one lit, and Enter takes that one. With the mouse on no
// button the keys' cursor is lit and taken.
TEST_F(PauseMenuTest, EnterTakesTheButtonLitWhileTheMouseRestsOnOne) {
    struct Case {
        const char* what;
        int mouseX;  // on the row of the three buttons; 0: on none
        int key;
        int acts;  // 1 SAVE AND QUIT (the save list opens), 2 DISCARD AND QUIT, 3 RESUME
    } cases[] = {
        {"mouse on RESUME, Tab", 1700, KEY_INPUT_TAB, 3},
        {"mouse on DISCARD AND QUIT, Right", 1300, KEY_INPUT_RIGHT, 2},
        {"mouse on SAVE AND QUIT, Left", 800, KEY_INPUT_LEFT, 1},
        {"mouse on RESUME, Right", 1700, KEY_INPUT_RIGHT, 3},
        {"mouse on no button, Tab", 0, KEY_INPUT_TAB, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        if (!DxLib_IsInit()) {
            ASSERT_EQ(DxLib_Init(), 0);
            blendMask = MakeGraph(4, 4);
        }
        kitMouseMove(c.mouseX, c.mouseX ? 510 : 10);
        const int f = nullFrameCount();
        queueKey(f + 3, c.key);
        queueKey(f + 7, KEY_INPUT_RETURN);
        nullRecordDraws(1);
        nullClearDrawLog();
        testing::internal::CaptureStderr();
        const int result = runPauseMenu();
        testing::internal::GetCapturedStderr();
        const int acted = result == kPauseResumed ? 3 : result == 1 ? 2 : menuScreen == 2 ? 1 : -1;
        int twoAtOnce = 0;
        EXPECT_EQ(lastLit(&twoAtOnce, 1), std::vector<int>{c.acts}) << c.what;
        EXPECT_EQ(twoAtOnce, 0) << c.what;
        EXPECT_EQ(acted, c.acts) << c.what;
        nullRecordDraws(0);
    }
}

// The same in the two lists: the mouse on slot 7 while Tab is pressed, then Enter, saves the game in
// slot 7 (not in the slot after it); in the operation-log list the log goes to the slot under the
// mouse. An empty slot under the keyboard's cursor is lit as its box.
TEST_F(PauseMenuTest, InTheListsEnterTakesTheSlotLitUnderTheMouse) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    thumbImage = MakeSoftImage(240, 128);
    gD.clockMinute = 500;
    ASSERT_EQ(writeSaveData("07"), 0);
    ASSERT_EQ(writeSaveData("08"), 0);
    gD.clockMinute = 654;
    const MenuButton& seven = menuButton(85 + 6);
    mouseB = 1;
    nullQueueInput({1, kNullMousePress, 800, 510, MOUSE_INPUT_LEFT});  // SAVE AND QUIT
    nullQueueInput({3, kNullMouseMove, 640 + seven.x + 100, 192 + seven.y + 100, 0});
    queueKey(5, KEY_INPUT_TAB);
    queueKey(9, KEY_INPUT_RETURN);
    nullRecordDraws(1);
    EXPECT_EQ(runPauseMenu(), 1);
    int twoAtOnce = 0;
    EXPECT_EQ(lastLit(&twoAtOnce), std::vector<int>{107});
    EXPECT_EQ(twoAtOnce, 0);
    nullRecordDraws(0);
    gD.clockMinute = 0;
    ASSERT_EQ(loadSaveData("08"), 0);
    EXPECT_EQ(gD.clockMinute, 500);  // slot 8 as it was
    ASSERT_EQ(loadSaveData("07"), 0);
    EXPECT_EQ(gD.clockMinute, 654);

    // The operation-log list: logs in slots 3 and 4, the mouse on slot 3.
    ASSERT_EQ(DxLib_Init(), 0);
    blendMask = MakeGraph(4, 4);
    mouseB = 0;
    setOperations(1);
    gL.XopCnt = 1;
    ASSERT_EQ(saveOpLog("03"), 0);
    ASSERT_EQ(saveOpLog("04"), 0);
    setOperations(2);
    opLogListReady = 0;
    opLogSaved = 0;
    const MenuButton& three = menuButton(100 + 3);
    int f = nullFrameCount();
    kitMouseMove(10, 10);
    queueKey(f + 1, KEY_INPUT_F12);
    nullQueueInput({f + 5, kNullMouseMove, 640 + three.x + 100, 192 + three.y + 100, 0});
    queueKey(f + 7, KEY_INPUT_TAB);
    queueKey(f + 11, KEY_INPUT_RETURN);
    nullRecordDraws(1);
    nullClearDrawLog();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runPauseMenu(), -1);  // no one left to close the menu
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(lastLit(&twoAtOnce), std::vector<int>{103});
    EXPECT_EQ(twoAtOnce, 0);
    nullRecordDraws(0);
    EXPECT_EQ(opLogSaved, 1);
    ASSERT_EQ(loadOpLog("04"), 0);
    EXPECT_EQ(gL.XopCnt, 1);
    ASSERT_EQ(loadOpLog("03"), 0);
    EXPECT_EQ(gL.XopCnt, 2);

    // With the mouse on no slot, Tab to an empty slot lights its box, and Enter saves there.
    ASSERT_EQ(DxLib_Init(), 0);
    blendMask = MakeGraph(4, 4);
    saveListReady = 0;
    f = nullFrameCount();
    mouseB = 1;
    nullQueueInput({f + 1, kNullMousePress, 800, 510, MOUSE_INPUT_LEFT});
    nullQueueInput({f + 3, kNullMouseMove, 10, 10, 0});
    queueKey(f + 5, KEY_INPUT_TAB);  // the back button
    queueKey(f + 9, KEY_INPUT_TAB);  // slot 1, empty
    queueKey(f + 13, KEY_INPUT_RETURN);
    nullRecordDraws(1);
    nullClearDrawLog();
    EXPECT_EQ(runPauseMenu(), 1);
    EXPECT_EQ(lastLit(&twoAtOnce), std::vector<int>{101});
    nullRecordDraws(0);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv01.bin"));
}

TEST_F(PauseMenuTest, SavingTheOperationLog) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    gD.opCount = 2;
    gD.opLog[0] = {600, 1, 5};
    gD.opLog[1] = {601, 2, 221};
    openPauseMenu();
    pauseMenuKey(kOpSaveOpLog);
    opLogListReady = 1;
    pauseMenuActivate(107);
    EXPECT_EQ(menuScreen, 1);
    EXPECT_EQ(opLogSaved, 1);
    EXPECT_EQ(opLogListReady, 0);  // read again next time
    EXPECT_EQ(gL.XopCnt, 2);
    ASSERT_EQ(loadOpLog("07"), 0);
    EXPECT_EQ(replayLog[1].op, 221);
    nullRecordDraws(1);
    drawPauseMenu();
    int shown = 0;
    for (const NullDrawRecord& r : nullDrawLog()) shown += r.text == std::string("操作データをセーブしました");
    EXPECT_EQ(shown, 1);
    nullRecordDraws(0);
}

// The slot save's cipher text alone is larger than this: a file of the folder cannot grow that far.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

// A save that cannot be written (the tests run as root, so a read-only folder would not stop them:
// the file-size limit stands in for a full or read-only disk) keeps the player in the pause menu with
// the error line, and the old save stays as it was.
TEST_F(PauseMenuTest, AFailedSaveKeepsTheMenuOpenAndTheOldSave) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    ASSERT_EQ(writeSaveData("03"), 0);
    const std::string oldSave = dir.read("SaveData/Vd2023sv03.bin");
    ASSERT_GT(oldSave.size(), 64u * 1024);
    gD.clockMinute = 777;  // the game moved on since
    mouseB = 1;
    nullRecordDraws(1);
    // SAVE AND QUIT, slot 3; after the failure Esc twice back to the game.
    nullQueueInput({1, kNullMousePress, 900, 510, MOUSE_INPUT_LEFT});
    nullQueueInput({3, kNullMousePress, 640 + 511 + 100, 192 + 112 + 100, MOUSE_INPUT_LEFT});
    nullQueueInput({6, kNullKeyDown, KEY_INPUT_ESCAPE, 0, 0});
    nullQueueInput({7, kNullKeyUp, KEY_INPUT_ESCAPE, 0, 0});
    nullQueueInput({8, kNullKeyDown, KEY_INPUT_ESCAPE, 0, 0});
    nullQueueInput({9, kNullKeyUp, KEY_INPUT_ESCAPE, 0, 0});
    int result;
    {
        FileSizeLimit limit(64 * 1024);
        result = runPauseMenu();
    }
    EXPECT_EQ(result, kPauseResumed);
    EXPECT_EQ(DxLib_IsInit(), 1);
    EXPECT_EQ(dir.read("SaveData/Vd2023sv03.bin"), oldSave);
    int errorLines = 0;
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.text != std::string("エラー：ゲームをセーブできませんでした")) continue;
        errorLines += 1;
        // Clear of the list's panel (640, 192)-(1664, 960): its head is the title and the line that
        // says what to do, its cells are the slots.
        EXPECT_GE(r.y1, 960) << r.x1 << "," << r.y1;
        EXPECT_LE(r.y1 + 24, 1024) << r.x1 << "," << r.y1;
    }
    EXPECT_GE(errorLines, 1);
    nullRecordDraws(0);
    EXPECT_EQ(redrawRequest, 1);
}

// On a file system that does not sync folders (the folder's sync answers EINVAL or ENOTSUP) a save
// whose file reached the disk is done: SAVE AND QUIT ends the game as on any disk. Any other answer
// of the folder's sync is a failed save that keeps the player in the menu.
TEST_F(PauseMenuTest, SaveAndQuitOnAFileSystemThatDoesNotSyncFolders) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    thumbImage = MakeSoftImage(240, 128);
    gD.clockMinute = 777;
    RecordedDurableSteps steps;
    steps.fail("syncFolderHandle", EIO);
    openPauseMenu();
    EXPECT_EQ(quitGameSaving(3), -2);
    EXPECT_EQ(DxLib_IsInit(), 1);

    steps.fail("syncFolderHandle", EINVAL);
    gD.clockMinute = 778;
    mouseB = 1;
    // SAVE AND QUIT, slot 3.
    nullQueueInput({1, kNullMousePress, 900, 510, MOUSE_INPUT_LEFT});
    nullQueueInput({3, kNullMousePress, 640 + 511 + 100, 192 + 112 + 100, MOUSE_INPUT_LEFT});
    EXPECT_EQ(runPauseMenu(), 1);
    EXPECT_EQ(DxLib_IsInit(), 0);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv03.bmp"));
    const std::string log = dir.read(logFileName());
    EXPECT_NE(log.find("ゲーム中断(保存して終了)が選択されたので、プログラムを終了しました。"), std::string::npos) << log;
    gD.clockMinute = 0;
    ASSERT_EQ(loadSaveData("03"), 0);
    EXPECT_EQ(gD.clockMinute, 778);
}

TEST_F(PauseMenuTest, SaveInSlot7EndsTheRunForTheTitle) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    std::snprintf(gameDescription, sizeof gameDescription, "%s", "（通常実行，04:20開始，）");
    gD.clockMinute = 654;
    thumbImage = MakeSoftImage(240, 128);
    openPauseMenu();
    EXPECT_EQ(quitGameSaving(7), 1);
    EXPECT_EQ(DxLib_IsInit(), 0);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv07.bin"));
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv07.bmp"));
    EXPECT_TRUE(std::filesystem::exists(envFileName()));
    std::string log = dir.read(logFileName());
    EXPECT_NE(log.find("ゲーム中断(保存して終了)が選択されたので、プログラムを終了しました。"), std::string::npos);
    EXPECT_NE(log.find("ゲームを中断しました。  （通常実行，04:20開始，）手動"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(80, '-')), std::string::npos);
    gD.clockMinute = 0;
    ASSERT_EQ(loadSaveData("07"), 0);
    EXPECT_EQ(gD.clockMinute, 654);
}

TEST_F(PauseMenuTest, DiscardAndTheClosedWindow) {
    TempDir dir;
    std::filesystem::create_directory("SaveData");
    openPauseMenu();
    EXPECT_EQ(quitGameDiscarding(), 1);
    EXPECT_FALSE(std::filesystem::exists("SaveData/Vd2023sv11.bin"));
    EXPECT_NE(dir.read(logFileName()).find("ゲーム終了(破棄して終了)が選択された"), std::string::npos);

    // The window closed while the save list is shown: the game goes to slot 11.
    ASSERT_EQ(DxLib_Init(), 0);
    mouseB = 1;
    nullQueueInput({nullFrameCount() + 1, kNullMousePress, 900, 510, MOUSE_INPUT_LEFT});
    nullQueueInput({nullFrameCount() + 3, kNullClose, 0, 0, 0});
    EXPECT_EQ(runPauseMenu(), -1);
    EXPECT_EQ(menuScreen, 2);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv11.bin"));
    EXPECT_NE(dir.read(logFileName()).find("ゲーム画面が閉じられました。"), std::string::npos);
}

}  // namespace
