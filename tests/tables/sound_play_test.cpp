// The effects the simulation plays: which sound, at what volume and pan.
#include <gtest/gtest.h>

#include <initializer_list>

#include "kit/sound.h"
#include "tables/sound_play.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

// Runs the world set-up and then loads the test sounds, so every test starts with the sound handle
// table filled.
class SoundTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world::loadTestSounds();
    }
    // The sound number of the last play, -1 when nothing was played.
    int lastNumber(SoundPlayRecord* out = nullptr) const {
        // Finds the handle of the last recorded play and maps it back to a sound number. The
        // result is -1 when nothing was played or the record cannot be read, and -2 when the
        // handle matches none of numbers 1 to 32.
        int n = soundPlayCount();
        SoundPlayRecord r{};
        if (n == 0 || soundPlayAt(n - 1, &r) != 0) return -1;
        if (out) *out = r;
        // Sound numbers are stored 9 slots along in soundHandle: sound 25, for example, is found
        // at index 34.
        for (int nn = 1; nn <= 32; ++nn) {
            if (soundHandle[nn + 9] == r.handle) return nn;
        }
        return -2;
    }
    int train(int16_t location) {
        // Adds train number 1, puts it at the given location and returns its table index, so each
        // case gets a fresh train.
        int t = world::addTrain({.number = 1});
        trainTable[t].location = location;
        return t;
    }
};

}  // namespace

TEST_F(SoundTest, PlainEffectsOnlyWithinTheLoadedNumbers) {
    // Neither 33 nor 8 records a play, while 25 and 9 do, so only numbers inside that range are
    // played.
    playSound(33);
    playSound(8);
    EXPECT_EQ(soundPlayCount(), 0);
    playSound(25);
    SoundPlayRecord r{};
    EXPECT_EQ(lastNumber(&r), 25);
    // At the default settings an effect plays at the full volume of 255, as a background play.
    EXPECT_EQ(r.volume, 255);
    EXPECT_EQ(r.playType, DX_PLAYTYPE_BACK);
    // Setting the effect volume to 4 lowers the played volume from 255 to 102.
    gC.seVolume = 4;
    playSound(9);
    EXPECT_EQ(lastNumber(&r), 9);
    EXPECT_EQ(r.volume, 102);
}

TEST_F(SoundTest, MutedEffectsStillStartAtVolumeZero) {
    // Muting still records the play, but at volume 0, and it also brings the music volume to 0.
    // After unmuting, a music setting of 3 gives 85.
    gC.seMute = 1;
    playSound(12);
    SoundPlayRecord r{};
    EXPECT_EQ(lastNumber(&r), 12);
    EXPECT_EQ(r.volume, 0);
    EXPECT_EQ(musicVolume(), 0);
    gC.seMute = 0;
    gC.bgmVolume = 3;
    EXPECT_EQ(musicVolume(), 85);
}

TEST_F(SoundTest, UnloadedSoundsPlayNothing) {
    // A handle of 0 and a handle of -1 both count as not loaded, so neither play is recorded.
    soundHandle[25 + 9] = 0;
    playSound(25);
    soundHandle[25 + 9] = -1;
    playSound(25);
    EXPECT_EQ(soundPlayCount(), 0);
}

// Locations 13, 24, 25 and 27 pan fully right (128), while 1, 12 and 21 pan fully left (-128).
TEST_F(SoundTest, TrainSoundsPanByLocation) {
    struct Case {
        int16_t location;
        int pan;
    } cases[] = {{25, 128}, {13, 128}, {24, 128}, {27, 128}, {12, -128}, {21, -128}, {1, -128}};
    for (const Case& c : cases) {
        playTrainSound(9, (int16_t)train(c.location));
        SoundPlayRecord r{};
        EXPECT_EQ(lastNumber(&r), 9);
        EXPECT_EQ(r.pan, c.pan) << c.location;
    }
    // Sound number 40 lies outside the loaded numbers, so a train sound with it adds no record.
    int before = soundPlayCount();
    playTrainSound(40, (int16_t)train(1));
    EXPECT_EQ(soundPlayCount(), before);
}

TEST_F(SoundTest, DepartureSoundIsTheFirstVehiclesFirstSound) {
    // A train leaving platform 1 plays sound 18 at half pan: 64 by default and -64 once its
    // direction is -1.
    int t = train(world::kPlatform1);
    playPlatformDepartureSound((int16_t)t);
    SoundPlayRecord r{};
    EXPECT_EQ(lastNumber(&r), 18);
    EXPECT_EQ(r.pan, 64);
    trainTable[t].direction = -1;
    playPlatformDepartureSound((int16_t)t);
    EXPECT_EQ(lastNumber(&r), 18);
    EXPECT_EQ(r.pan, -64);
}

TEST_F(SoundTest, ShuntStartPansByTrack) {
    struct Case {
        int16_t location, direction;
        int pan;
    } cases[] = {{13, 1, 128}, {12, 1, -128}, {16, 1, -128}, {2, 1, 64}, {2, -1, -64}};
    for (const Case& c : cases) {
        int t = train(c.location);
        trainTable[t].direction = c.direction;
        playShuntStartSound((int16_t)t);
        SoundPlayRecord r{};
        EXPECT_EQ(lastNumber(&r), 18);
        EXPECT_EQ(r.pan, c.pan) << c.location;
    }
}

TEST_F(SoundTest, VehicleSoundsOutsideTheTablePlayNothing) {
    int t = train(1);
    // Each of the three calls plays nothing: an unknown first car, a vehicle whose sound number is
    // 40, and train index -1.
    trainTable[t].formation[0] = 255;  // no known vehicle
    playPlatformDepartureSound((int16_t)t);
    trainTable[t].formation[0] = world::kVehicleEmu;
    gD.sharyoClass[world::kVehicleEmu][0] = 40;
    playShuntStartSound((int16_t)t);
    playPlatformDepartureSound(-1);
    EXPECT_EQ(soundPlayCount(), 0);
}

TEST_F(SoundTest, CouplingSound) {
    playCouplingSound();
    SoundPlayRecord r{};
    EXPECT_EQ(lastNumber(&r), 26);
    EXPECT_EQ(r.volume, 255);
}

// Sound 20 comes whenever the train does not qualify: a type 9 or a deadhead leaving 60 minutes or
// more after the clock, a deadhead staying a deadhead, one with a via place left, one leaving as
// type 9, or a platform kind of 0 or below. Otherwise the car two slots behind the first known car
// decides: an EMU there gives 21, while a DMU, an unknown car or no car gives 19.
TEST_F(SoundTest, ArrivalSoundByTypeVehiclesAndPlatform) {
    using world::kVehicleDmu;
    using world::kVehicleEmu;
    constexpr uint8_t kUnknown = 255;
    struct Case {
        const char* what;
        int16_t inType, outType;
        int16_t viaLeft;  // the via entry at trViaP (-1: none left)
        int16_t departure;
        int16_t location, destination;
        std::initializer_list<uint8_t> formation;
        int expected;
    } cases[] = {
        {"local, two-sound unit two cars behind", 0, 0, -1, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 21},
        {"type 8 counts as a passenger train", 8, 4, 5, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 21},
        {"types above 9 count too", 10, 4, 5, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 21},
        {"type 9 leaving within the hour", 9, 0, -1, 429, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 21},
        {"type 9 leaving an hour later", 9, 0, -1, 430, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"deadhead staying a deadhead", 4, 4, -1, 370, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"deadhead leaving soon as a local", 4, 0, -1, 400, 23, 1, {kVehicleDmu, kVehicleDmu, kVehicleDmu}, 19},
        {"deadhead leaving an hour later as a local", 4, 0, -1, 430, 23, 1, {kVehicleDmu, kVehicleDmu, kVehicleDmu}, 20},
        {"deadhead with a via place left", 4, 0, 7, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"deadhead leaving as type 9", 4, 9, -1, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"standing at a platform of kind 0", 0, 0, -1, 400, 2, 1, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"bound for a platform of kind 0", 0, 0, -1, 400, 23, 2, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"bound for a platform of kind below 0", 0, 0, -1, 400, 23, 3, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 20},
        {"bound for a free platform of the program's choice", 0, 0, -1, 400, 23, 255, {kVehicleEmu, kVehicleEmu, kVehicleEmu}, 21},
        {"one-sound unit", 0, 0, -1, 400, 23, 1, {kVehicleDmu, kVehicleDmu, kVehicleDmu}, 19},
        {"first real car behind an unknown one", 0, 0, -1, 400, 23, 1, {kUnknown, kVehicleDmu, kVehicleDmu, kVehicleEmu}, 21},
        {"an unknown car two behind", 0, 0, -1, 400, 23, 1, {kVehicleEmu, kVehicleEmu, kUnknown}, 19},
        {"no car at all", 0, 0, -1, 400, 23, 1, {}, 19},
    };
    for (const Case& c : cases) {
        world::buildStation();
        world::loadTestSounds();
        // Platforms 2 and 3 are given kinds 0 and -1 for the platform-kind cases. Location 23 and
        // destination 1 keep the kinds the station build gave them.
        gD.bansenKind[2] = 0;
        gD.bansenKind[3] = -1;
        // With the clock at 370, a departure at 429 is 59 minutes away and still counts, while one
        // at 430 is a full hour away and gives sound 20.
        gD.clockMinute = 370;
        int t = world::addTrain({.number = 1, .type = c.inType});
        TrainRecord& r = trainTable[t];
        r.location = c.location;
        r.destination = c.destination;
        r.outType = c.outType;
        r.schedDeparture = c.departure;
        // With the via pointer on entry 0, via[0] is the next entry: -1 means none is left, and
        // any other value is a place still to visit.
        r.trViaP = 0;
        r.via[0] = c.viaLeft;
        int k = 0;
        // All 16 slots are zeroed first, so an empty formation list means no car at all.
        for (int s = 0; s < 16; ++s) r.formation[s] = 0;
        for (uint8_t v : c.formation) r.formation[k++] = v;
        playArrivalSound((int16_t)t);
        EXPECT_EQ(lastNumber(), c.expected) << c.what;
    }
}

TEST_F(SoundTest, TheArrivalSoundReadsNoSlotPastTheFormation) {
    // The first car in the last two slots: the car two behind it would lie past the 16 slots.
    for (int first : {14, 15}) {
        world::buildStation();
        world::loadTestSounds();
        int t = world::addTrain({.number = 1, .type = 0});
        TrainRecord& r = trainTable[t];
        r.location = world::kLineIn;
        r.destination = world::kPlatform1;
        for (int s = 0; s < 16; ++s) r.formation[s] = s >= first ? world::kVehicleEmu : 0;
        // The pan is preset to -40 on sound 19's handle so the test can show that the arrival play
        // leaves it untouched.
        ChangePanSoundMem(-40, soundHandle[19 + 9]);
        playArrivalSound((int16_t)t);
        SoundPlayRecord played{};
        EXPECT_EQ(lastNumber(&played), 19) << first;
        EXPECT_EQ(played.pan, -40);  // the arrival sound leaves the pan as it was
    }
}
