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
    // Resting on a button does not undo a later Tab.
    titleMenuMouse(1058);
    titleMenuHover();
    titleMenuKey(kOpTab);
    EXPECT_EQ(titleMenu.focus, 59);
    titleMenuMouse(1058);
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

}  // namespace
