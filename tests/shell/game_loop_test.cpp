// The game set-up and the game loop, headless on the null kit's virtual clock: a day started from a
// start-time snapshot through the real set-up runs through the real loop to its end; a save loaded
// through the set-up runs on as the uninterrupted game; the options at START, the schedules and the
// pacing as tables of cases; the failures of a chosen slot or log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/game_setup.h"
#include "shell/loop_state.h"
#include "shell/run_state.h"
#include "sim/census.h"
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "state/build_profile.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/world_test.h"

namespace {

int anyRunNumberHeld() {
    for (const RunNumberEntry& e : runNumberTable)
        if (e.runNo > 0) return 1;
    return 0;
}

class GameLoopTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        dataVersion = activeProfile().dataVersion;
        std::snprintf(runPrefix, sizeof runPrefix, "%s", productCode);
        std::snprintf(windowCaption, sizeof windowCaption, "%s", "caption");
        resetKeySettings();
        selectBackend(nullBackend());
        nullResetBackend();
        ASSERT_EQ(DxLib_Init(), 0);
        createFolder("SaveData");
        createFolder("Temp");
        ASSERT_EQ(writeEmptyInitFile(), 0);
        ASSERT_EQ(loadInitFile(), 0);
        saveSimLinks = {anyRunNumberHeld, rebuildPairTable};
        setMessageBoxHook(+[](const char* text) { lastMessage = text; });
        lastMessage.clear();
        std::memset(marks, 0, sizeof marks);
    }
    void TearDown() override {
        DxLib_End();
        nullResetBackend();
        resetRunState();
        dropInitTdB();
        dropHeldTsB();
        saveSimLinks = {nullptr, nullptr};
        setMessageBoxHook(nullptr);
        dataGenBuild = 0;
        gC.logLevel = 0;
    }
    // The busy stretch of the scenario station, from 06:00.
    void buildDay(int trains) {
        world::buildScenarioStation();
        world::loadTestSounds();
        gC.logLevel = 0;
        gC.gameSpeed = 5;
        gC.bgmVolume = 7;
        gC.seVolume = 7;
        ASSERT_GE(world::addBusyDay(trains), 0);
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
    // The set-up, the loop, the ending's hand-over and the shutdown with the result tables.
    EXPECT_EQ(playGame(choice()), 0);
    EXPECT_EQ(gC.sdataFlg, 10);
    EXPECT_EQ(programPhase, 2);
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

