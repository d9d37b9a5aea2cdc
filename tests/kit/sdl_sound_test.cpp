// The SDL backend's sound under SDL's disk audio driver, which writes what the mixer plays to a file:
// tones made here as Ogg Vorbis and Opus load, sound on three voices at once, obey volume and pan, are
// reported playing and stopped; a sound inside the folder's archive plays; broken files are refused;
// a worker loads while the main thread plays; without an audio device the kit still takes every call.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "kit/asset_files.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sound.h"
#include "tests/support/archive_writer.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kAmplitude = 0.25;
// Whole cycles in one mixing buffer (1024 frames at 44.1 kHz): voices that start a buffer apart are in
// phase, so their peaks add up.
constexpr double kToneHz = 44100.0 * 23 / 1024;
constexpr int kPeak = (int)(kAmplitude * 32767);  // of one voice at full volume

struct SdlSound : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetWindowSizeExtendRate(0.25, -1.0);
        dir.write("Vd2023a/Vd2023tr09.ogg", oggVorbisTone(44100, 1, 0.4, kToneHz, kAmplitude));
        dir.write("Vd2023a/Vd2023tr03.ogg", oggVorbisTone(44100, 2, 3.0, 500, kAmplitude));
        dir.write("Vd2023a/Vd2023tr19.ogg", oggOpusTone(2, 0.4, 1000, kAmplitude));
    }
    void TearDown() override {
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // Milliseconds until the sound no longer plays; -1 when it still plays after five seconds.
    int waitEnd(int handle) {
        int start = GetNowCount();
        while (CheckSoundMem(handle) == 1) {
            if (GetNowCount() - start > 5000) return -1;
            WaitTimer(5);
        }
        return GetNowCount() - start;
    }
};

// A stretch of the recorded output in which something sounded.
struct Segment {
    long first, last;  // frames
    int peakLeft, peakRight;
    double seconds() const { return (double)(last - first + 1) / 44100; }
};

// Splits 16-bit stereo output into the stretches that sound, 10 ms windows at a time; a silence of
// 50 ms or more separates two stretches.
std::vector<Segment> segmentsOf(const std::string& raw) {
    const int16_t* s = (const int16_t*)raw.data();
    long frames = (long)(raw.size() / 4);
    std::vector<Segment> out;
    long quietSince = -1;
    int inSegment = 0;
    for (long w = 0; w * 441 < frames; ++w) {
        int left = 0, right = 0;
        for (long f = w * 441; f < (w + 1) * 441 && f < frames; ++f) {
            left = std::max(left, std::abs((int)s[2 * f]));
            right = std::max(right, std::abs((int)s[2 * f + 1]));
        }
        int active = std::max(left, right) > 800;
        if (active) {
            if (!inSegment || (quietSince >= 0 && w - quietSince >= 5)) {
                out.push_back({w * 441, w * 441 + 440, 0, 0});
                inSegment = 1;
            }
            Segment& g = out.back();
            g.last = w * 441 + 440;
            g.peakLeft = std::max(g.peakLeft, left);
            g.peakRight = std::max(g.peakRight, right);
            quietSince = -1;
        } else if (inSegment && quietSince < 0) {
            quietSince = w;
        }
    }
    return out;
}

}  // namespace

TEST_F(SdlSound, TonesSoundOnThreeVoicesAndObeyVolumeAndPan) {
    std::string output = dir.path() + "/mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    ASSERT_EQ(DxLib_Init(), 0);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);

    int tone = LoadSoundMem("Vd2023a\\Vd2023tr09.ogg", 3);
    int music = LoadSoundMem("vd2023A\\VD2023TR03.OGG", 3);  // the file layer's spelling fallback
    int opus = LoadSoundMem("Vd2023a\\Vd2023tr19.ogg", 3);
    ASSERT_NE(tone, -1);
    ASSERT_NE(music, -1);
    ASSERT_NE(opus, -1);
    EXPECT_EQ(CheckSoundMem(tone), 0);
    auto gap = [] { WaitTimer(200); };

    // 1: four plays at once; three voices sound, the fourth restarts the first.
    for (int k = 0; k < 4; ++k) ASSERT_EQ(PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1), 0);
    EXPECT_EQ(CheckSoundMem(tone), 1);
    int took = waitEnd(tone);
    EXPECT_GE(took, 250);  // the tone lasts 400 ms
    EXPECT_NE(took, -1);
    gap();
    // 2, 3: hard left, hard right.
    ChangePanSoundMem(-255, tone);
    PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
    waitEnd(tone);
    gap();
    ChangePanSoundMem(255, tone);
    PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
    waitEnd(tone);
    gap();
    // 4: half volume in the middle; then volume 0 plays (and is reported playing) without a sound.
    ChangePanSoundMem(0, tone);
    ChangeVolumeSoundMem(128, tone);
    PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
    waitEnd(tone);
    gap();
    ChangeVolumeSoundMem(0, tone);
    PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
    EXPECT_EQ(CheckSoundMem(tone), 1);
    waitEnd(tone);
    gap();
    // 5: the long sound on the left and the tone on the right at the same time; the long one stops.
    ChangeVolumeSoundMem(255, tone);
    ChangePanSoundMem(255, tone);
    ChangePanSoundMem(-255, music);
    PlaySoundMem(music, DX_PLAYTYPE_BACK, 1);
    PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
    waitEnd(tone);
    EXPECT_EQ(CheckSoundMem(music), 1);
    EXPECT_EQ(StopSoundMem(music), 0);
    EXPECT_EQ(CheckSoundMem(music), 0);
    gap();
    // 6: the volume of a playing sound changes at once (the music fades rely on it).
    ChangePanSoundMem(0, music);
    PlaySoundMem(music, DX_PLAYTYPE_BACK, 1);
    WaitTimer(150);
    ChangeVolumeSoundMem(0, music);
    WaitTimer(300);
    EXPECT_EQ(CheckSoundMem(music), 1);  // silent, still playing
    StopSoundMem(music);
    gap();
    // 7: Opus.
    PlaySoundMem(opus, DX_PLAYTYPE_BACK, 1);
    EXPECT_NE(waitEnd(opus), -1);
    gap();
    DxLib_End();

    std::vector<Segment> seen = segmentsOf(dir.read("mixed.raw"));
    ASSERT_EQ(seen.size(), 7u);
    auto near = [](int peak, double times) { return peak > times * kPeak * 0.85 && peak < times * kPeak * 1.15; };
    EXPECT_TRUE(near(seen[0].peakLeft, 3) && near(seen[0].peakRight, 3)) << seen[0].peakLeft << " " << seen[0].peakRight;
    EXPECT_NEAR(seen[0].seconds(), 0.4, 0.1);
    EXPECT_TRUE(near(seen[1].peakLeft, 1) && seen[1].peakRight < kPeak / 50) << seen[1].peakLeft << " " << seen[1].peakRight;
    EXPECT_TRUE(near(seen[2].peakRight, 1) && seen[2].peakLeft < kPeak / 50) << seen[2].peakLeft << " " << seen[2].peakRight;
    EXPECT_TRUE(near(seen[3].peakLeft, 0.5) && near(seen[3].peakRight, 0.5)) << seen[3].peakLeft;
    EXPECT_TRUE(near(seen[4].peakLeft, 1) && near(seen[4].peakRight, 1)) << seen[4].peakLeft << " " << seen[4].peakRight;
    EXPECT_GT(seen[4].seconds(), 0.35);
    EXPECT_LT(seen[4].seconds(), 2.0);  // the 3 s sound was stopped
    EXPECT_LT(seen[5].seconds(), 1.0);  // silenced after 150 ms
    EXPECT_TRUE(seen[6].peakLeft > kPeak * 0.7 && seen[6].peakLeft < kPeak * 1.3) << seen[6].peakLeft;
    EXPECT_NEAR(seen[6].seconds(), 0.4, 0.1);
}

TEST_F(SdlSound, ASoundInsideTheFoldersArchivePlays) {
    resetArchiveKeySettings();
    installArchiveReader();
    SetDXArchiveExtension("bin");
    SetDXArchiveKeyString(assetArchiveKeyString());
    SetUseDXArchiveFlag(1);
    ArchiveWriterOptions options;
    options.keyString = assetArchiveKeyString();
    options.defaultKeyString = defaultArchiveKeyString();
    dir.write("Vd2023a.bin", buildArchive({{"Vd2023tr25.ogg", oggVorbisTone(44100, 1, 0.4, kToneHz, kAmplitude),
                                            kStoreLzHuffman, 0, 0}},
                                          options));
    ASSERT_EQ(DxLib_Init(), 0);
    int archived = LoadSoundMem("Vd2023a\\Vd2023tr25.ogg", 3);
    ASSERT_NE(archived, -1);
    ASSERT_EQ(PlaySoundMem(archived, DX_PLAYTYPE_BACK, 1), 0);
    EXPECT_EQ(CheckSoundMem(archived), 1);
    EXPECT_NE(waitEnd(archived), -1);
    DxLib_End();
    SetUseDXArchiveFlag(0);
}

TEST_F(SdlSound, BrokenFilesAreRefusedAndACutFilePlaysWhatItHas) {
    ASSERT_EQ(DxLib_Init(), 0);
    // A tone packs tightly: 20 s make enough pages that half the file still holds sound.
    std::string whole = oggVorbisTone(22050, 1, 20.0, 440, kAmplitude);
    dir.write("text.ogg", "not a sound at all");
    dir.write("empty.ogg", "");
    dir.write("headers.ogg", whole.substr(0, 60));
    dir.write("half.ogg", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(LoadSoundMem("text.ogg"), -1);
    EXPECT_EQ(LoadSoundMem("empty.ogg"), -1);
    EXPECT_EQ(LoadSoundMem("headers.ogg"), -1);
    EXPECT_EQ(LoadSoundMem("missing.ogg"), -1);
    int half = LoadSoundMem("half.ogg");
    ASSERT_NE(half, -1);
    ASSERT_EQ(PlaySoundMem(half, DX_PLAYTYPE_BACK, 1), 0);
    WaitTimer(300);
    EXPECT_EQ(CheckSoundMem(half), 1);
    // Played again from the start, and looped, though a cut file cannot be sought in.
    ASSERT_EQ(PlaySoundMem(half, DX_PLAYTYPE_LOOP, 1), 0);
    ASSERT_EQ(PlaySoundMem(half, DX_PLAYTYPE_LOOP, 1), 0);
    WaitTimer(300);
    EXPECT_EQ(CheckSoundMem(half), 1);
    EXPECT_EQ(StopSoundMem(half), 0);
    EXPECT_EQ(CheckSoundMem(half), 0);
    EXPECT_EQ(DeleteSoundMem(half), 0);
    EXPECT_EQ(CheckSoundMem(half), -1);
}

TEST_F(SdlSound, AWorkerLoadsWhileTheMainThreadPlays) {
    ASSERT_EQ(DxLib_Init(), 0);
    int tone = LoadSoundMem("Vd2023a\\Vd2023tr09.ogg", 3);
    ASSERT_NE(tone, -1);
    std::vector<int> loaded(12, -1);
    std::thread worker([&] {
        for (size_t i = 0; i < loaded.size(); ++i) loaded[i] = LoadSoundMem(i % 2 ? "Vd2023a\\Vd2023tr03.ogg" : "Vd2023a\\Vd2023tr19.ogg", 3);
    });
    for (int i = 0; i < 40; ++i) {
        PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1);
        ChangePanSoundMem(i % 2 ? 128 : -128, tone);
        WaitTimer(5);
    }
    worker.join();
    for (int h : loaded) {
        ASSERT_NE(h, -1);
        EXPECT_EQ(PlaySoundMem(h, DX_PLAYTYPE_BACK, 1), 0);
        EXPECT_EQ(CheckSoundMem(h), 1);
    }
    EXPECT_EQ(InitSoundMem(), 0);
    EXPECT_EQ(CheckSoundMem(loaded[0]), -1);
}

TEST_F(SdlSound, WithoutAnAudioDeviceEveryCallIsStillTaken) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(DxLib_Init(), 0);
    clearSoundPlays();
    int tone = LoadSoundMem("Vd2023a\\Vd2023tr09.ogg", 3);
    ASSERT_NE(tone, -1);
    EXPECT_EQ(PlaySoundMem(tone, DX_PLAYTYPE_BACK, 1), 0);
    EXPECT_EQ(CheckSoundMem(tone), 0);
    EXPECT_EQ(soundPlayCount(), 1);
    EXPECT_EQ(LoadSoundMem("missing.ogg"), -1);
}
