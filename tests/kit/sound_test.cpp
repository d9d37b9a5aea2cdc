// The kit's sound handles under the headless backend: loads, bad and stale handles, clamped volume and
// pan, the record of plays, held sounds, loads from a worker thread and the kit's end.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test starts on the headless backend with no sounds loaded and an empty record of plays; the
// files the tests load by relative path are written into the temporary folder.
struct KitSound : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        selectBackend(nullBackend());
        nullResetBackend();
        InitSoundMem();
        clearSoundPlays();
        // Headless the bytes are not decoded; the files only have to be there.
        for (const char* name : {"Vd2023a/Vd2023tr09.ogg", "a.ogg", "b.ogg"}) dir.write(name, "OggS");
    }
    // Sounds are deleted and the backend is reset again after each test, as they were before it.
    void TearDown() override {
        InitSoundMem();
        nullResetBackend();
    }
};

}  // namespace

TEST_F(KitSound, HandlesAndTheRecordOfPlays) {
    EXPECT_EQ(LoadSoundMem(nullptr), -1);
    EXPECT_EQ(LoadSoundMem(""), -1);
    EXPECT_EQ(LoadSoundMem("Vd2023a\\Vd2023tr10.ogg"), -1);  // no such file
    // A backslash names the folder as on Windows, and the handle keeps the path as it was given.
    int h = LoadSoundMem("Vd2023a\\Vd2023tr09.ogg", 3);
    ASSERT_GT(h, 0);
    EXPECT_STREQ(soundPathOf(h), "Vd2023a\\Vd2023tr09.ogg");
    // Volume 300 is clamped to 255 and pan -999 to -255, both still reported as success, and the
    // record of plays keeps the clamped values.
    EXPECT_EQ(ChangeVolumeSoundMem(300, h), 0);
    EXPECT_EQ(ChangePanSoundMem(-999, h), 0);
    int volume = 0, pan = 0;
    ASSERT_EQ(soundSettingsOf(h, &volume, &pan), 0);
    EXPECT_EQ(volume, 255);
    EXPECT_EQ(pan, -255);
    EXPECT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK, 1), 0);
    SoundPlayRecord r{};
    ASSERT_EQ(soundPlayAt(0, &r), 0);
    EXPECT_EQ(r.handle, h);
    EXPECT_EQ(r.volume, 255);
    EXPECT_EQ(r.pan, -255);
    EXPECT_EQ(CheckSoundMem(h), 0);  // nothing keeps sounding without a device
    // -1 and 0 are never handles and h + 1 was never loaded, so each call fails and none adds a
    // play: the count stays 1.
    for (int bad : {-1, 0, h + 1}) {
        EXPECT_EQ(PlaySoundMem(bad, DX_PLAYTYPE_BACK, 1), -1);
        EXPECT_EQ(ChangeVolumeSoundMem(10, bad), -1);
        EXPECT_EQ(CheckSoundMem(bad), -1);
    }
    EXPECT_EQ(soundPlayCount(), 1);
    EXPECT_EQ(soundPlayAt(1, &r), -1);
    EXPECT_EQ(DeleteSoundMem(h), 0);
    EXPECT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK, 1), -1);
}

TEST_F(KitSound, RecordKeepsTheLatestPlays) {
    int a = LoadSoundMem("a.ogg"), b = LoadSoundMem("b.ogg");
    // Even i plays a and odd i plays b. The record keeps the latest 256 plays, oldest first, so
    // index 255 is play 299 (odd, hence b) and 256 is past the end, while the count still says
    // 300.
    for (int i = 0; i < 300; ++i) PlaySoundMem(i % 2 ? b : a, DX_PLAYTYPE_BACK, 1);
    EXPECT_EQ(soundPlayCount(), 300);
    SoundPlayRecord r{};
    ASSERT_EQ(soundPlayAt(255, &r), 0);
    EXPECT_EQ(r.handle, b);  // play 299
    EXPECT_EQ(soundPlayAt(256, &r), -1);
}

TEST_F(KitSound, AStaleHandleStaysDeadWhenItsSlotIsReused) {
    // The fresh load may take the deleted sound's slot, yet its handle must differ, so the old one
    // still fails and records nothing.
    int old = LoadSoundMem("a.ogg");
    ASSERT_EQ(DeleteSoundMem(old), 0);
    int fresh = LoadSoundMem("b.ogg");
    ASSERT_NE(fresh, -1);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(PlaySoundMem(old, DX_PLAYTYPE_BACK, 1), -1);
    EXPECT_EQ(soundPlayCount(), 0);
    EXPECT_STREQ(soundPathOf(fresh), "b.ogg");
}

TEST_F(KitSound, HeldSoundsSoundUntilStopped) {
    // Held, a started sound reports playing until it is stopped, and volume 0 does not stop it;
    // once holding is off, even a sound just played reports 0.
    nullHoldSounds(1);
    int h = LoadSoundMem("a.ogg");
    EXPECT_EQ(CheckSoundMem(h), 0);  // not started yet
    ASSERT_EQ(PlaySoundMem(h, DX_PLAYTYPE_LOOP, 1), 0);
    EXPECT_EQ(CheckSoundMem(h), 1);
    EXPECT_EQ(ChangeVolumeSoundMem(0, h), 0);  // silent, but still playing
    EXPECT_EQ(CheckSoundMem(h), 1);
    ASSERT_EQ(StopSoundMem(h), 0);
    EXPECT_EQ(CheckSoundMem(h), 0);
    PlaySoundMem(h, DX_PLAYTYPE_BACK, 1);
    nullHoldSounds(0);
    EXPECT_EQ(CheckSoundMem(h), 0);
}

TEST_F(KitSound, TheKitsEndDeletesEverySound) {
    // DxLib_End deletes every loaded sound: the handle then fails and its path reads as empty.
    ASSERT_EQ(DxLib_Init(), 0);
    int h = LoadSoundMem("a.ogg");
    ASSERT_NE(h, -1);
    DxLib_End();
    EXPECT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK, 1), -1);
    EXPECT_STREQ(soundPathOf(h), "");
}

TEST_F(KitSound, AWorkerLoadsWhileTheMainThreadPlays) {
    int playing = LoadSoundMem("a.ogg");
    std::vector<int> loaded(60, -1);
    // The worker's 60 loads run alongside the main thread's 2000 plays; every load must get its
    // own valid handle and every play must be counted.
    std::thread worker([&] {
        for (int& h : loaded) h = LoadSoundMem("b.ogg");
    });
    for (int i = 0; i < 2000; ++i) {
        PlaySoundMem(playing, DX_PLAYTYPE_BACK, 1);
        ChangeVolumeSoundMem(i % 256, playing);
        CheckSoundMem(playing);
    }
    worker.join();
    for (size_t i = 0; i < loaded.size(); ++i) {
        ASSERT_NE(loaded[i], -1) << i;
        for (size_t j = 0; j < i; ++j) ASSERT_NE(loaded[i], loaded[j]);
    }
    EXPECT_EQ(soundPlayCount(), 2000);
}
