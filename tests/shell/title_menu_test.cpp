// The title menu as tables of (marks, input) -> marks: the option rules, the delay-recovery
// restrictions, the levels that act at once, focus and Tab, a click and a key on every kind of button;
// and whole runs of the menu on the headless kit: START, QUIT with its farewell, the closed window and
// a run without a script.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "shell/run_state.h"
#include "shell/start_pictures.h"
#include "shell/sound_loading.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "tables/sound_play.h"
#include "tests/support/headless_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/title_script.h"

namespace {

class TitleMenuTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        kitMouseMove(0, 0);  // on no button
        for (int p = 1; p <= 11; ++p) gD.rosenLength[p] = 100;
        setOptionDefaults();
        blendMask = MakeGraph(4, 4);
        openTitleMenu();
    }
    void TearDown() override {
        // The sound-loading worker ends with its run.
        waitSoundThreadEnd();
        joinSoundThread();
        nullHoldSounds(0);
        HeadlessKitTest::TearDown();
    }
    // The marks of a group that are set, in order.
    static std::vector<int> marks(int first, int last) {
        std::vector<int> set;
        for (int i = first; i <= last; ++i)
            if (menuChecked[i]) set.push_back(i);
        return set;
    }
    static void setMarks(std::initializer_list<int> ids) {
        for (int i = 0; i < 70; ++i) menuChecked[i] = 0;
        for (int id : ids) menuChecked[id] = 1;
    }
    // A loaded title music (any file loads headless).
    static void loadMusic(const TempDir& dir) {
        dir.write("tr01.ogg", "music");
        soundHandle[10] = LoadSoundMem("tr01.ogg");
        ASSERT_NE(soundHandle[10], -1);
    }
};

using Marks = std::vector<int>;

// Start time 0..6 and run mode 7..9 together, as the toggle and group rules leave them.
TEST_F(TitleMenuTest, RunModeAndStartTimeRules) {
    struct Case {
        Marks before;
        int click;
        Marks after;  // the set marks among 0..9
    } cases[] = {
        {{0, 7}, 9, {1, 8, 9}},     // recovery: start time 0 -> 1, 自動１ -> 自動２
        {{5}, 9, {4, 9}},           // 5 -> 4
        {{6, 8}, 9, {4, 8, 9}},     // 6 -> 4
        {{2}, 9, {2, 9}},           // 1..4 stay
        {{1, 8, 9}, 7, {1, 7}},     // 自動１ clears 自動２ and recovery
        {{0, 7}, 8, {0, 8}},        // 自動２ clears 自動１
        {{0, 8}, 8, {0}},           // unticking both leaves 手動
        {{1, 8, 9}, 8, {1, 9}},     // ... or 手動 with recovery
        {{1, 9}, 9, {1}},           // recovery off leaves the start time
        {{1, 9}, 0, {1, 9}},        // with recovery 0, 5 and 6 cannot be chosen
        {{1, 9}, 5, {1, 9}},
        {{1, 9}, 6, {1, 9}},
        {{1, 9}, 3, {3, 9}},
        {{0}, 6, {6}},
    };
    for (const Case& c : cases) {
        std::vector<int> before = c.before;
        setMarks({});
        for (int id : before) menuChecked[id] = 1;
        titleMenuClick(c.click);
        EXPECT_EQ(marks(0, 9), c.after) << "click " << c.click << " after " << before.size() << " marks";
    }
}

TEST_F(TitleMenuTest, OpensFromTheSettings) {
    struct Case {
        int runFlg;
        Marks marks;  // among 0..9
        int restriction;
    } cases[] = {{0, {0, 7}, 0}, {1, {0, 8}, 0}, {2, {1, 8, 9}, 2}, {3, {0}, 0}, {4, {1, 9}, 2}};
    for (const Case& c : cases) {
        gC.runFlg = (int16_t)c.runFlg;
        openTitleMenu();
        EXPECT_EQ(marks(0, 9), c.marks) << c.runFlg;
        EXPECT_EQ(menuRestriction, c.restriction) << c.runFlg;
    }
    gC.gameSpeed = 3;
    gC.bgmVolume = 9;
    gC.seVolume = 1;
    gC.seMute = 1;
    gC.amaiFlg = 1;
    gC.rinjiOpt = 2;
    gC.closedPlatform[4] = 1;
    gC.closedPlatform[11] = 1;
    gC.closedPlatform[7] = 1;
    gD.rosenLength[7] = 0;  // a platform without usable length is never shown closed
    openTitleMenu();
    EXPECT_EQ(marks(10, 24), (Marks{12, 14, 18}));
    EXPECT_EQ(marks(25, 55), (Marks{28, 44, 46, 55}));
    EXPECT_TRUE(menuChecked[64]);
    EXPECT_FALSE(menuChecked[67]);  // the 2023 edition shows the score unless hidden
    EXPECT_EQ(titleMenu.focus, 58);
    EXPECT_EQ(titleMenu.keyMode, 1);
    EXPECT_EQ(menuScreen, 0);

    // The score box: ticked below 2023, in the user-data builds, or when the score is hidden.
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    openTitleMenu();
    EXPECT_TRUE(menuChecked[67]);
    selectProfile(Deliverable::Ed2025);
    applyBuildProfile();
    gC.showScoreSet = 0;
    openTitleMenu();
    EXPECT_TRUE(menuChecked[67]);
    gC.showScoreSet = 1;
    gC.hideScore = 1;
    openTitleMenu();
    EXPECT_FALSE(menuChecked[67]);  // from 2025 the switch of its own decides
}

TEST_F(TitleMenuTest, GroupsAndToggles) {
    titleMenuClick(12);
    EXPECT_EQ(marks(10, 13), (Marks{12}));
    titleMenuClick(10);
    EXPECT_EQ(marks(10, 13), (Marks{10}));
    titleMenuClick(14);  // platform 11
    titleMenuClick(18);  // platform 4
    titleMenuClick(18);
    EXPECT_EQ(marks(14, 24), (Marks{14}));
    titleMenuClick(64);
    EXPECT_TRUE(menuChecked[64]);
    titleMenuClick(67);
    EXPECT_TRUE(menuChecked[67]);
    // Buttons without a meaning change nothing.
    int before[kMenuButtons];
    std::memcpy(before, menuChecked, sizeof before);
    for (int id : {25, 35, 45, 56, 57, 61, 62, 63, 68, 69, 113, -1, 500}) titleMenuClick(id);
    EXPECT_EQ(std::memcmp(before, menuChecked, sizeof before), 0);
    EXPECT_EQ(titleMenu.leave, 0);
    EXPECT_EQ(titleMenu.quit, 0);

    // The user-data builds have no score switch.
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    openTitleMenu();
    titleMenuClick(67);
    titleMenuKey(kOpCancel);  // N
    EXPECT_TRUE(menuChecked[67]);
}

TEST_F(TitleMenuTest, LevelsActAtOnceWithinTheirBounds) {
    TempDir dir;
    loadMusic(dir);
    int volume = -1, pan = 0;
    titleMenuClick(30);
    EXPECT_EQ(gC.gameSpeed, 5);
    titleMenuClick(44);
    EXPECT_EQ(gC.bgmVolume, 9);
    ASSERT_EQ(soundSettingsOf(soundHandle[10], &volume, &pan), 0);
    EXPECT_EQ(volume, 255);
    titleMenuClick(47);
    EXPECT_EQ(gC.seVolume, 2);
    EXPECT_EQ(marks(26, 54), (Marks{30, 44, 47}));

    struct Case {
        int key;
        int16_t* speed;
        int32_t* volume;
        int start, expected, base;
    } cases[] = {
        {kOpSpeedUp, &gC.gameSpeed, nullptr, 9, 9, 25},   {kOpSpeedUp, &gC.gameSpeed, nullptr, 4, 5, 25},
        {kOpSpeedDown, &gC.gameSpeed, nullptr, 1, 1, 25}, {kOpSpeedDown, &gC.gameSpeed, nullptr, 4, 3, 25},
        {kOpMusicUp, nullptr, &gC.bgmVolume, 9, 9, 35},   {kOpMusicDown, nullptr, &gC.bgmVolume, 1, 1, 35},
        {kOpMusicDown, nullptr, &gC.bgmVolume, 6, 5, 35}, {kOpEffectUp, nullptr, &gC.seVolume, 9, 9, 45},
        {kOpEffectDown, nullptr, &gC.seVolume, 1, 1, 45}, {kOpEffectUp, nullptr, &gC.seVolume, 2, 3, 45},
    };
    for (const Case& c : cases) {
        if (c.speed) *c.speed = (int16_t)c.start;
        if (c.volume) *c.volume = c.start;
        titleMenuKey(c.key);
        int now = c.speed ? *c.speed : *c.volume;
        EXPECT_EQ(now, c.expected) << c.key << " from " << c.start;
        EXPECT_EQ(marks(c.base + 1, c.base + 9), (Marks{c.base + c.expected})) << c.key;
    }
    // Down changes the music's volume at once; M silences it and brings it back.
    gC.bgmVolume = 5;
    titleMenuKey(kOpMusicDown);
    soundSettingsOf(soundHandle[10], &volume, &pan);
    EXPECT_EQ(volume, 4 * 255 / 9);
    titleMenuKey(kOpMute);
    soundSettingsOf(soundHandle[10], &volume, &pan);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(gC.seMute, 1);
    EXPECT_TRUE(menuChecked[55]);
    titleMenuKey(kOpMusicUp);  // louder while muted: still silent
    soundSettingsOf(soundHandle[10], &volume, &pan);
    EXPECT_EQ(volume, 0);
    titleMenuClick(55);
    soundSettingsOf(soundHandle[10], &volume, &pan);
    EXPECT_EQ(volume, 5 * 255 / 9);
    EXPECT_EQ(gC.seMute, 0);
}

TEST_F(TitleMenuTest, KeysOfTheMainScreen) {
    struct Case {
        Marks before;
        int key;
        Marks after;  // the set marks among 0..24, 55, 64, 67
    } cases[] = {
        {{0}, 3, {3}},          {{1, 9}, 0, {1, 9}},   {{1, 9}, 5, {1, 9}},  {{1, 9}, 4, {4, 9}},
        {{0}, 7, {0, 7}},       {{0}, 9, {1, 9}},      {{0, 10}, 21, {0, 11}}, {{0, 10}, 11, {0, 12}},
        {{0, 10}, 12, {0, 13}}, {{0, 13}, 10, {0, 10}}, {{0}, 23, {0, 64}},  {{0, 64}, 23, {0}},
        {{0}, kOpCancel, {0, 67}}, {{0}, kOpSaveOpLog, {0}}, {{0}, kOpModeChange, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> before = c.before;
        setMarks({});
        for (int id : before) menuChecked[id] = 1;
        titleMenuKey(c.key);
        Marks got = marks(0, 24);
        for (int id : {55, 64, 67})
            if (menuChecked[id]) got.push_back(id);
        EXPECT_EQ(got, c.after) << "key " << c.key;
    }
}

TEST_F(TitleMenuTest, FocusTabAndEnter) {
    EXPECT_EQ(titleMenu.focus, 58);
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        titleMenuKey(kOpTab);
        order.push_back(titleMenu.focus);
    }
    EXPECT_EQ(order, (std::vector<int>{59, 66, 60, 58, 59}));
    titleMenuKey(kOpEnter);  // on load: the save list
    EXPECT_EQ(menuScreen, 2);
    titleMenuKey(kOpMenu);
    EXPECT_EQ(menuScreen, 0);
    titleMenu.focus = -1;
    titleMenuKey(kOpEnter);  // no focus: nothing
    EXPECT_EQ(menuScreen, 0);
    titleMenuKey(kOpTab);
    EXPECT_EQ(titleMenu.focus, 58);
    titleMenuKey(kOpEnter);
    EXPECT_EQ(titleMenu.leave, 1);
}

TEST_F(TitleMenuTest, KeysActWhenReleased) {
    titleMenuKeys(3);
    EXPECT_EQ(marks(0, 6), (Marks{0}));
    titleMenuKeys(3);
    EXPECT_EQ(marks(0, 6), (Marks{0}));
    titleMenuKeys(-1);
    EXPECT_EQ(marks(0, 6), (Marks{3}));
    titleMenuKeys(2);
    titleMenuKeys(4);  // 2 released while 4 goes down
    EXPECT_EQ(marks(0, 6), (Marks{2}));
}

TEST_F(TitleMenuTest, MouseClickNeedsPressAndReleaseOnOneButton) {
    titleMenuMouse(58);  // press
    EXPECT_EQ(titleMenu.leave, 0);
    EXPECT_EQ(titleMenu.pendingPress, 58);
    titleMenuMouse(1059);  // moved over load between press and release
    titleMenuMouse(58);    // the release only arms again
    EXPECT_EQ(titleMenu.leave, 0);
    titleMenuMouse(1058);
    titleMenuMouse(58);
    EXPECT_EQ(titleMenu.leave, 1);

    openTitleMenu();
    mouseB = 1;  // the press alone acts
    titleMenuMouse(59);
    EXPECT_EQ(menuScreen, 2);
}

TEST_F(TitleMenuTest, HoverMovesTheFocusAndTheMode) {
    // Keyboard focus on load; the mouse moved onto START takes the menu back to the mouse.
    titleMenuKey(kOpTab);
    titleMenuMouse(1058);
    titleMenuHover();
    EXPECT_EQ(titleMenu.keyMode, 0);
    EXPECT_EQ(titleMenu.focus, 58);
    // A hovered option clears the focus.
    titleMenuMouse(1012);
    titleMenuHover();
    EXPECT_EQ(titleMenu.focus, -1);
    // Resting on START: in the next frame the button under the pointer is the focus again, in mouse mode.
    titleMenuMouse(1058);
    titleMenuHover();
    titleMenuKey(kOpTab);
    EXPECT_EQ(titleMenu.focus, 59);
    titleMenuMouse(1058);
    titleMenuHover();
    EXPECT_EQ(titleMenu.keyMode, 0);
    EXPECT_EQ(titleMenu.focus, 58);
    // Off every button the keys' focus stays.
    titleMenuKey(kOpTab);
    titleMenuMouse(-1);
    titleMenuHover();
    EXPECT_EQ(titleMenu.keyMode, 1);
    EXPECT_EQ(titleMenu.focus, 59);
}

TEST_F(TitleMenuTest, ListsChooseOnlySlotsThatHoldAFile) {
    titleMenuClick(59);
    ASSERT_EQ(menuScreen, 2);
    saveListReady = 1;
    titleMenuClick(87);  // slot 3 empty
    EXPECT_EQ(titleMenu.leave, 0);
    saveFileList.info[3].used = 1;
    saveFileList.info[11].used = 1;
    // Tab: from no focus the back button, then each slot that holds a file, then back again.
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        titleMenuKey(kOpTab);
        order.push_back(titleMenu.focus);
    }
    EXPECT_EQ(order, (std::vector<int>{84, 87, 95, 84}));
    titleMenuClick(95);
    EXPECT_EQ(titleMenu.saveSlot, 11);
    EXPECT_EQ(titleMenu.leave, 1);
    EXPECT_EQ(menuScreen, 0);

    openTitleMenu();
    titleMenuClick(66);
    ASSERT_EQ(menuScreen, 4);
    opLogFileList.info[10].used = 1;
    opLogFileList.info[11].used = 1;
    titleMenuClick(111);  // the eleventh log is neither shown nor chosen
    EXPECT_EQ(titleMenu.leave, 0);
    titleMenuClick(100);
    EXPECT_EQ(menuScreen, 0);
    titleMenuClick(66);
    titleMenuClick(110);
    EXPECT_EQ(titleMenu.opLogSlot, 10);
    EXPECT_EQ(titleMenu.saveSlot, -1);
    EXPECT_EQ(titleMenu.leave, 1);

    openTitleMenu();
    titleMenuClick(65);
    EXPECT_EQ(menuScreen, 3);
    titleMenuKey(kOpMenu);
    EXPECT_EQ(menuScreen, 0);
    titleMenuClick(65);
    titleMenuClick(98);
    EXPECT_EQ(menuScreen, 0);
}

TEST_F(TitleMenuTest, EscWaitsForTheTitleMusic) {
    TempDir dir;
    titleMenuKey(kOpMenu);  // the music did not load: Esc does nothing
    EXPECT_EQ(titleMenu.quit, 0);
    loadMusic(dir);
    nullHoldSounds(1);
    PlaySoundMem(soundHandle[10], DX_PLAYTYPE_BACK);
    titleMenuKey(kOpMenu);
    EXPECT_EQ(titleMenu.quit, 0);
    StopSoundMem(soundHandle[10]);
    titleMenuKey(kOpMenu);
    EXPECT_EQ(titleMenu.quit, 1);
    openTitleMenu();
    titleMenuClick(60);  // QUIT at any time
    EXPECT_EQ(titleMenu.quit, 1);
}

TEST_F(TitleMenuTest, DataGenerationPreset) {
    std::memset(menuChecked, 1, sizeof menuChecked);
    gC.gameSpeed = 4;
    applyDataGenPreset();
    EXPECT_EQ(marks(0, 69), (Marks{0, 7, 13, 55}));
    EXPECT_EQ(gC.gameSpeed, 4);
    EXPECT_EQ(soundLoading.load(), 0);
}

// [SECTION] whole runs on the headless kit

class TitleMenuRunTest : public TitleMenuTest {
protected:
    void SetUp() override {
        TitleMenuTest::SetUp();
        soundLoading = 1;
        gC.logLevel = 2;
    }
};

TEST_F(TitleMenuRunTest, StartWithTheMouseOnTheFirstFrame) {
    TempDir dir;
    mouseB = 1;
    nullQueueInput({0, kNullMousePress, 300, 640, MOUSE_INPUT_LEFT});
    ProcessMessage();  // the press arrives while the splash fades to the title
    EXPECT_EQ(runTitleMenu(), 1);
    EXPECT_EQ(titleMenu.frame, 1);
    EXPECT_EQ(titleMenu.saveSlot, -1);
    EXPECT_EQ(DxLib_IsInit(), 1);  // the set-up goes on with the kit
    std::string log = dir.read(logFileName());
    EXPECT_NE(log.find("サウンドファイルのセットアップを開始します。"), std::string::npos) << log;
}

// Keys struck and clicks made with no hold (a touchpad's tap-to-click) go down and up between two of
// the menu's frames: each acts once.
TEST_F(TitleMenuRunTest, KeysAndClicksWithNoHoldActEachTime) {
    TempDir dir;
    constexpr int kLenientOption = 64;  // 判定をあまくする, a mark the click turns on and off
    gC.gameSpeed = 3;
    const int first = nullFrameCount() + 5;
    for (int k = 0; k < 3; ++k) {
        nullQueueInput({first + 3 * k, kNullKeyDown, KEY_INPUT_H, 0, 0});
        nullQueueInput({first + 3 * k, kNullKeyUp, KEY_INPUT_H, 0, 0});
    }
    const int clicks = first + 10;
    for (int k = 0; k < 10; ++k) {
        nullQueueInput({clicks + 3 * k, kNullMousePress, 1600, 255, MOUSE_INPUT_LEFT});
        nullQueueInput({clicks + 3 * k, kNullMouseRelease, 1600, 255, MOUSE_INPUT_LEFT});
    }
    nullQueueInput({clicks + 40, kNullClose, 0, 0, 0});
    int toggles = 0, shown = menuChecked[kLenientOption];
    kitSetScreenHook([&](int event, int) {
        if (event == kKitScreenFlipped && menuChecked[kLenientOption] != shown) {
            shown = menuChecked[kLenientOption];
            ++toggles;
        }
        return 0;
    });
    EXPECT_EQ(runTitleMenu(), -1);
    kitSetScreenHook({});
    EXPECT_EQ(gC.gameSpeed, 6);
    EXPECT_EQ(toggles, 10);
}

TEST_F(TitleMenuRunTest, QuitFadesToTheFarewellAndKeepsTheSettings) {
    TempDir dir;
    queueTitleKeys({KEY_INPUT_H, KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_RETURN}, 1);
    gC.gameSpeed = 5;
    nullRecordDraws(1);
    EXPECT_EQ(runTitleMenu(), 0);
    EXPECT_EQ(DxLib_IsInit(), 0);
    // After the copy of the menu's last screen, the farewell's frames draw its picture and that copy
    // through the mask over the frame before: none clears the screen.
    int blends = 0, lastBorder = -1, clearsInTheFade = 0, copied = 0;
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.kind == kDrawCopyToGraph) copied = 1;
        if (r.kind == kDrawClear) clearsInTheFade += copied;
        if (r.kind == kDrawBlend) {
            ++blends;
            lastBorder = r.extra1;
        }
    }
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(blends, 30);
    EXPECT_EQ(lastBorder, 232);
    EXPECT_EQ(clearsInTheFade, 0);
    nullRecordDraws(0);
    std::string log = dir.read(logFileName());
    EXPECT_NE(log.find("プログラムを終了しました。(メニュー)"), std::string::npos) << log;
    // The speed chosen on the menu is in the environment file.
    gC.gameSpeed = 1;
    ASSERT_EQ(loadEnvFile(), 0);
    EXPECT_EQ(gC.gameSpeed, 6);
}

// Every frame of the menu draws over the frame before: nothing clears the screen.
TEST_F(TitleMenuRunTest, FramesClearNothing) {
    TempDir dir;
    queueTitleStart();
    nullRecordDraws(1);
    EXPECT_EQ(runTitleMenu(), 1);
    int flips = 0, clears = 0;
    for (const NullDrawRecord& r : nullDrawLog()) {
        flips += r.kind == kDrawFlip;
        clears += r.kind == kDrawClear;
    }
    nullRecordDraws(0);
    EXPECT_GT(flips, 10);
    EXPECT_EQ(clears, 0);
}

TEST_F(TitleMenuRunTest, ClosedWindowAndNoInputEndTheRun) {
    TempDir dir;
    nullQueueInput({3, kNullClose, 0, 0, 0});
    EXPECT_EQ(runTitleMenu(), -1);
    std::string log = dir.read(logFileName());
    EXPECT_NE(log.find("メニュー画面が閉じられました。"), std::string::npos);
    EXPECT_NE(log.find("プログラムを強制終了しました。"), std::string::npos);

    // No script at all: the menu does not wait for ever.
    ASSERT_EQ(DxLib_Init(), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runTitleMenu(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("VD_NULL_INPUT"), std::string::npos) << err;
    EXPECT_LT(titleMenu.frame, 5);
}

// What each frame drew lit: a big button by its picture drawn a second time at its place (58 START,
// 59 load, 66 replay, 60 QUIT), a list's slot k by its box in the hover colour (84 + k, in either
// list), a list's back button by its picture (84).
class TitleMenuLitTest : public TitleMenuRunTest {
protected:
    void SetUp() override {
        TitleMenuRunTest::SetUp();
        givePictures();
    }
    static void givePictures() {
        for (int pic : {kMenuStart, kMenuLoad, kMenuReplay, kMenuQuit, kMenuBack, kMenuCreditsButton})
            menuPicture[pic] = MakeGraph(16, 16);
        blendMask = MakeGraph(4, 4);
    }
    // A fresh run: the kit up again when the last one ended it, the sound worker of the last one gone.
    void nextRun() {
        waitSoundThreadEnd();
        joinSoundThread();
        resetSoundLoading();
        if (!DxLib_IsInit()) {
            ASSERT_EQ(DxLib_Init(), 0);
            givePictures();
        }
        soundLoading = 1;
        nullClearDrawLog();
    }
    static void key(int frame, int code) {
        nullQueueInput({frame, kNullKeyDown, code, 0, 0});
        nullQueueInput({frame + 2, kNullKeyUp, code, 0, 0});
    }
    static std::vector<std::vector<int>> litPerFrame() {
        struct Big {
            int id, x, y;
        };
        static const Big kBig[4] = {{58, 174, 602}, {59, 174, 697}, {66, 174, 792}, {60, 174, 887}};
        const unsigned int lit = GetColor(247, 194, 241);
        std::vector<std::vector<int>> frames(1);
        int count[4] = {0, 0, 0, 0};
        auto endFrame = [&] {
            for (int i = 0; i < 4; ++i)
                if (count[i] >= 2) frames.back().push_back(kBig[i].id);
            for (int& c : count) c = 0;
        };
        for (const NullDrawRecord& r : nullDrawLog()) {
            if (r.kind == kDrawFlip) {
                endFrame();
                frames.emplace_back();
                continue;
            }
            if (r.kind == kDrawGraph) {
                for (int i = 0; i < 4; ++i) count[i] += r.x1 == kBig[i].x && r.y1 == kBig[i].y;
                if (r.x1 == 640 + 748 && r.y1 == 192 + 50) frames.back().push_back(84);
            }
            if (r.kind == kDrawBox && r.color == lit)
                for (int k = 1; k <= 11; ++k) {
                    const MenuButton& b = menuButton(84 + k);
                    if (r.x1 == 640 + b.x && r.y1 == 192 + b.y) frames.back().push_back(84 + k);
                }
        }
        endFrame();
        return frames;
    }
    // The buttons lit in the last frame that lit any; twoAtOnce tells whether a frame lit two.
    static std::vector<int> lastLit(int* twoAtOnce, int fromFrame = 0) {
        std::vector<int> last;
        *twoAtOnce = 0;
        std::vector<std::vector<int>> frames = litPerFrame();
        for (size_t i = (size_t)fromFrame; i < frames.size(); ++i) {
            if (frames[i].size() > 1) *twoAtOnce = 1;
            if (!frames[i].empty()) last = frames[i];
        }
        return last;
    }
};

// The pointer resting on a button while Tab is pressed, then Enter: what acts is what was drawn lit.
// On a big button that is the button under the pointer (Tab does not move the focus off it); on an
// option nothing is lit, and Enter does nothing; off every button Tab's focus is lit and taken.
TEST_F(TitleMenuLitTest, EnterActsOnTheBigButtonLitWhileThePointerRests) {
    struct Case {
        const char* what;
        int x, y;       // where the pointer rests
        int clickFirst; // 1: the option under the pointer clicked, then the pointer moved off every button
        int result;     // runTitleMenu: 1 START, 0 QUIT, -1 nothing chosen (the run ends headless)
        std::vector<int> lit;
    } cases[] = {
        {"on おわる", 300, 920, 0, 0, {60}},
        {"on はじめる", 300, 640, 0, 1, {58}},
        {"on つづきから", 300, 730, 0, -1, {59}},  // the save list opens; then nobody chooses
        {"on an option (中)", 1500, 470, 0, -1, {}},
        {"off every button after a click on 中", 1500, 470, 1, 1, {58}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        nextRun();
        openTitleMenu();
        mouseB = 1;
        kitMouseMove(c.clickFirst ? 10 : c.x, c.clickFirst ? 10 : c.y);
        const int f = nullFrameCount();
        if (c.clickFirst) {
            nullQueueInput({f + 1, kNullMousePress, c.x, c.y, MOUSE_INPUT_LEFT});
            nullQueueInput({f + 3, kNullMouseMove, 10, 10, 0});
        }
        key(f + 5, KEY_INPUT_TAB);
        key(f + 9, KEY_INPUT_RETURN);
        testing::internal::CaptureStderr();
        nullRecordDraws(1);
        const int result = runTitleMenu();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.what;
        int twoAtOnce = 0;
        // From the second frame on: the first one shows the focus the menu opens with.
        EXPECT_EQ(lastLit(&twoAtOnce, 1), c.lit) << c.what;
        EXPECT_EQ(twoAtOnce, 0) << c.what;
        nullRecordDraws(0);
    }
}

// The same in both lists: the pointer resting on the back button or on a slot that holds a file
// while Tab is pressed, then Enter: the button lit is the one under the pointer, and Enter takes it.
// A slot without a file is no button: resting there, Tab's focus is lit and taken.
TEST_F(TitleMenuLitTest, InTheListsEnterActsOnTheButtonLitUnderThePointer) {
    struct Case {
        const char* what;
        int list;     // 59 the save list, 66 the operation-log list
        int rest;     // the button the pointer rests on
        int screen;   // menuScreen after Enter
        int slot;     // the save or log chosen, -1 none
    } cases[] = {
        {"save list, on back", 59, 84, 0, -1},
        {"save list, on slot 5", 59, 89, 0, 5},
        {"log list, on back", 66, 100, 0, -1},
        {"log list, on slot 5", 66, 105, 0, 5},
        {"save list, on empty slot 3: as on no button", 59, 87, 0, -1},  // Tab's back button
    };
    TempDir dir;
    for (const Case& c : cases) {
        nextRun();
        openTitleMenu();
        clearSaveFileList();
        clearOpLogFileList();
        saveListReady = opLogListReady = 1;
        for (int k : {2, 5}) saveFileList.info[k].used = opLogFileList.info[k].used = 1;
        mouseB = 1;
        kitMouseMove(10, 10);
        const MenuButton& b = menuButton(c.rest);
        const int f = nullFrameCount();
        nullQueueInput({f + 1, kNullMousePress, 300, c.list == 59 ? 730 : 830, MOUSE_INPUT_LEFT});
        nullQueueInput({f + 3, kNullMouseMove, 640 + b.x + 20, 192 + b.y + 20, 0});
        key(f + 5, KEY_INPUT_TAB);
        key(f + 9, KEY_INPUT_RETURN);
        testing::internal::CaptureStderr();
        nullRecordDraws(1);
        runTitleMenu();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(menuScreen, c.screen) << c.what;
        EXPECT_EQ(c.list == 59 ? titleMenu.saveSlot : titleMenu.opLogSlot, c.slot) << c.what;
        int twoAtOnce = 0;
        int shown = c.rest >= 100 ? c.rest - 16 : c.rest;  // as litPerFrame names it
        if (c.rest == 87) shown = 84;
        EXPECT_EQ(lastLit(&twoAtOnce), std::vector<int>{shown}) << c.what;
        EXPECT_EQ(twoAtOnce, 0) << c.what;
        nullRecordDraws(0);
    }
}

}  // namespace
