// The kit's sound handles: loads, bad handles, clamped volume and pan, and the record of plays.
#include <gtest/gtest.h>

#include "kit/sound.h"

TEST(KitSound, HandlesAndTheRecordOfPlays) {
    InitSoundMem();
    clearSoundPlays();
    EXPECT_EQ(LoadSoundMem(nullptr), -1);
    EXPECT_EQ(LoadSoundMem(""), -1);
    int h = LoadSoundMem("Vd2023a\\Vd2023tr09.ogg", 3);
    ASSERT_GT(h, 0);
    EXPECT_STREQ(soundPathOf(h), "Vd2023a\\Vd2023tr09.ogg");
    EXPECT_EQ(ChangeVolumeSoundMem(300, h), 0);
    EXPECT_EQ(ChangePanSoundMem(-999, h), 0);
    EXPECT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK, 1), 0);
    SoundPlayRecord r{};
    ASSERT_EQ(soundPlayAt(0, &r), 0);
    EXPECT_EQ(r.handle, h);
    EXPECT_EQ(r.volume, 255);
    EXPECT_EQ(r.pan, -255);
    EXPECT_EQ(CheckSoundMem(h), 0);  // nothing keeps sounding without a device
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

TEST(KitSound, RecordKeepsTheLatestPlays) {
    InitSoundMem();
    clearSoundPlays();
    int a = LoadSoundMem("a.ogg"), b = LoadSoundMem("b.ogg");
    for (int i = 0; i < 300; ++i) PlaySoundMem(i % 2 ? b : a, DX_PLAYTYPE_BACK, 1);
    EXPECT_EQ(soundPlayCount(), 300);
    SoundPlayRecord r{};
    ASSERT_EQ(soundPlayAt(255, &r), 0);
    EXPECT_EQ(r.handle, b);  // play 299
    EXPECT_EQ(soundPlayAt(256, &r), -1);
}
