// The run's sound table under the headless backend: the title music of each build, the worker that
// loads tr02 to tr32 and clears soundLoading, and the waits for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "shell/run_state.h"
#include "shell/sound_loading.h"
#include "tables/sound_play.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/headless_kit.h"
#include "tests/support/temp_dir.h"

namespace {

struct SoundLoading : HeadlessKitTest {
    TempDir dir;
    void SetUp() override {
        gC.logLevel = 2;
        gC.bgmVolume = 7;
        clearLogFile();
        HeadlessKitTest::SetUp();
    }
    void TearDown() override {
        joinSoundThread();
        HeadlessKitTest::TearDown();
    }
    void writeSound(const char* name) const { dir.write(std::string("Vd2023a/") + name, "OggS"); }
    std::string log() const { return dir.read(logFileName()); }
};

}  // namespace

TEST_F(SoundLoading, TheTitleMusicOfEachBuildAtTheMusicVolumeNotStarted) {
    struct Case {
        Deliverable build;
        int bgmVolume, seMute;
        const char* path;
        int volume;
    } cases[] = {
        {Deliverable::Ed2023, 7, 0, "Vd2023a\\Vd2023tr01.ogg", 198},
        {Deliverable::Ed2025, 9, 0, "Vd2023a\\Vd2023tr01.ogg", 255},  // the base product's file
        {Deliverable::UserData, 3, 0, "Vd2023a\\Vd2023tr01u.ogg", 85},
        {Deliverable::DataGen, 7, 1, "Vd2023a\\Vd2023tr01u.ogg", 0},
    };
    writeSound("Vd2023tr01.ogg");
    writeSound("Vd2023tr01u.ogg");
    for (const Case& c : cases) {
        selectProfile(c.build);
        applyBuildProfile();
        gC.bgmVolume = c.bgmVolume;
        gC.seMute = (int16_t)c.seMute;
        soundHandle[20] = 12345;  // left from an earlier run
        loadTitleMusic();
        int volume = -1;
        ASSERT_EQ(soundSettingsOf(soundHandle[10], &volume, nullptr), 0) << c.path;
        EXPECT_STREQ(soundPathOf(soundHandle[10]), c.path);
        EXPECT_EQ(volume, c.volume) << c.path;
        EXPECT_EQ(soundHandle[20], 0);
    }
    EXPECT_EQ(soundPlayCount(), 0);
}

TEST_F(SoundLoading, TheWorkerFillsTheTableAndClearsTheFlagLast) {
    for (int nn = 1; nn <= 32; ++nn) {
        if (nn == 13) continue;  // one file is missing
        char name[32];
        std::snprintf(name, sizeof name, "Vd2023tr%02d.ogg", nn);
        writeSound(name);
    }
    loadTitleMusic();
    int title = soundHandle[10];
    EXPECT_EQ(soundLoading, 1);
    ASSERT_EQ(startSoundLoading(), 0);
    EXPECT_EQ(startSoundLoading(), 0);  // once per run
    waitSoundThreadEnd();
    EXPECT_EQ(soundLoading, 0);
    EXPECT_EQ(soundHandle[10], title);
    for (int nn = 2; nn <= 32; ++nn) {
        char path[32];
        std::snprintf(path, sizeof path, "Vd2023a\\Vd2023tr%02d.ogg", nn);
        if (nn == 13) {
            EXPECT_EQ(soundHandle[nn + 9], -1);
        } else {
            EXPECT_STREQ(soundPathOf(soundHandle[nn + 9]), path);
        }
    }
    EXPECT_NE(log().find("サウンドファイルのセットアップを終了しました"), std::string::npos);
    // Nothing more is loaded by a second start in the same run.
    int before = soundHandle[15];
    EXPECT_EQ(startSoundLoading(), 0);
    waitSoundLoadingClear();
    EXPECT_EQ(soundHandle[15], before);
}

TEST_F(SoundLoading, TheWaitsOfTheTitleMenuAndTheEndOfTheRun) {
    gC.logLevel = 0;
    writeSound("Vd2023tr05.ogg");
    // Nothing was started: the flag would never clear, so the wait does not wait.
    waitSoundLoadingClear();
    EXPECT_EQ(soundLoading, 1);
    waitSoundThreadEnd();

    ASSERT_EQ(startSoundLoading(), 0);
    waitSoundLoadingClear();
    EXPECT_EQ(soundLoading, 0);
    EXPECT_NE(soundHandle[14], -1);
    EXPECT_EQ(log().find("サウンドファイルのセットアップを終了しました"), std::string::npos);  // level 0
    // The end of the run joins the worker; the next run starts one of its own.
    joinSoundThread();
    resetRunState();
    EXPECT_EQ(soundLoading, 1);
    ASSERT_EQ(startSoundLoading(), 0);
    waitSoundThreadEnd();
    EXPECT_EQ(soundLoading, 0);
}
