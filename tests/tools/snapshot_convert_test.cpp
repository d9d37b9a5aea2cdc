// VdSnapshotConvert: a user-game snapshot becomes the editions' snapshots, which the editions load with
// the same trains and world; the user file itself does not load in an edition.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_builder.h"

namespace {

int runConverter() {
    std::string command = std::string("VD_KIT=null '") + VDSNAPSHOTCONVERT_PATH + "' > out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// An initial-settings file with a train in each block, so that a snapshot's second block is restored.
void writeInitFileWithTwoBlocks() {
    static GameData world;
    makeEmptyWorld(&world);
    TrainRecord blank;
    std::memcpy(&blank, &trainTable[kTrainTableSize - 1], sizeof blank);
    ASSERT_EQ(writeInitFile("Vd2023b.bin", &blank, 1, &blank, 1, world), 0);
}

// The test station with its initial-settings file in the folder, then a day of that many trains.
void busyStation(int trains) {
    resetKeySettings();
    world::buildStation();
    writeInitFileWithTwoBlocks();
    world::buildStation();
    ASSERT_GE(world::addBusyDay(trains), 0);
}

void loadAs(Deliverable d, const char* init) {
    selectProfile(d);
    applyBuildProfile();
    clearTrainTable();
    ASSERT_EQ(loadInitFile(), 0) << init;
    restoreTdB();
}

}  // namespace

TEST(SnapshotConvert, EditionsLoadTheTrainsAndWorldOfTheUserSnapshot) {
    TempDir dir;
    // A busy station: more trains than the first block of a snapshot takes.
    busyStation(150);
    // The station's own names in the user slots.
    std::snprintf(gD.stationName[64], 64, "港町");
    std::snprintf(gD.stationName[65], 64, "北浜");
    gD.stationName[kUserNameCountSlot][0] = 2;
    std::snprintf(gD.trainName[64], 64, "うみどり");
    gD.trainName[kUserNameCountSlot][0] = 1;
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
    mkdir("user", 0755);
    ASSERT_EQ(writeSaveData("U0"), 0);
    const int count = gD.trainCount;
    std::vector<TrainRecord> trains(trainTable, trainTable + count);
    static GameData saved;
    std::memcpy(&saved, &gD, sizeof saved);

    ASSERT_EQ(runConverter(), 0) << dir.read("out.txt");

    for (Deliverable d : {Deliverable::Ed2023, Deliverable::Ed2024, Deliverable::Ed2025}) {
        std::string product = d == Deliverable::Ed2023 ? "Vd2023" : d == Deliverable::Ed2024 ? "Vd2024" : "Vd2025";
        if (d != Deliverable::Ed2023) {
            ASSERT_EQ(std::system(("cp Vd2023b.bin " + product + "b.bin").c_str()), 0);
        }
        loadAs(d, product.c_str());
        ASSERT_EQ(loadSaveData("X0"), 0) << product;
        ASSERT_EQ(gD.trainCount, count) << product;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::memcmp(&trainTable[i], &trains[i], sizeof(TrainRecord)), 0) << product << " train " << i;
        EXPECT_EQ(std::memcmp(gD.pathNode, saved.pathNode, sizeof saved.pathNode), 0) << product;
        EXPECT_EQ(std::memcmp(gD.nodeX, saved.nodeX, sizeof saved.nodeX), 0) << product;
        // The editions find the station's names in their first slots; the user slots stay.
        EXPECT_STREQ(gD.stationName[0], "港町") << product;
        EXPECT_STREQ(gD.stationName[1], "北浜") << product;
        EXPECT_EQ(gD.stationNameCount, 2) << product;
        // Train names from slot 1 on: a board draws no train name for index 0.
        EXPECT_STREQ(gD.trainName[0], "") << product;
        EXPECT_STREQ(gD.trainName[1], "うみどり") << product;
        EXPECT_EQ(gD.trainNameCount, 2) << product;
        EXPECT_EQ(std::memcmp(gD.stationName[2], saved.stationName[2], 62 * 64), 0) << product;
        EXPECT_EQ(std::memcmp(gD.stationName[64], saved.stationName[64], 64 * 64), 0) << product;
        EXPECT_EQ(gD.clockMinute, saved.clockMinute) << product;
    }
}

// The user-data runtime's labels and boards index the user slots (64 on), which the editions neither
// search nor draw: every index into a name table points at the name's copy (destinations from slot 0,
// train names from slot 1), and the codes that are not names (53 shunting, 54 freight, 63 not found,
// 191 and 0 no train name) stay.
TEST(SnapshotConvert, EveryIndexIntoANameTablePointsAtTheCopiedName) {
    TempDir dir;
    busyStation(10);
    const char* stations[] = {"当駅止まり", "港町", "北浜", "岬端"};
    for (int i = 0; i < 4; ++i) std::snprintf(gD.stationName[64 + i], 64, "%s", stations[i]);
    gD.stationName[kUserNameCountSlot][0] = 4;
    std::snprintf(gD.trainName[64], 64, "うみどり");
    std::snprintf(gD.trainName[65], 64, "ほしなみ");
    gD.trainName[kUserNameCountSlot][0] = 2;
    // Labels and board lines as the runtime wrote them: user slots, codes, and a shipped slot past the
    // user names (kept: it is no user name).
    const uint8_t labelDest[] = {67, 64, 53, 63, 10, 68};
    for (int k = 0; k < 6; ++k) gD.labelText[k / 2][k % 2].destIndex = labelDest[k];
    const uint8_t boardDest[] = {65, 54, 53, 66, 63, 0};
    const uint8_t boardName[] = {65, 191, 64, 191, 66, 0};
    for (int k = 0; k < 6; ++k) {
        gD.boardText[1 + k / 3][k % 3].destIndex = boardDest[k];
        gD.boardText[1 + k / 3][k % 3].trainNameIndex = boardName[k];
    }
    // An external-turnaround platform with its turnaround place in a user slot; a home-signal node of
    // an ordinary location that happens to lie in that range stays a node.
    gD.bansenKind[16] = -15;
    gD.rosenHome[16] = 67;
    gD.bansenKind[22] = 10;
    gD.rosenHome[22] = 66;
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
    mkdir("user", 0755);
    ASSERT_EQ(writeSaveData("U0"), 0);

    ASSERT_EQ(runConverter(), 0) << dir.read("out.txt");

    loadAs(Deliverable::Ed2023, "Vd2023");
    ASSERT_EQ(loadSaveData("X0"), 0);
    const uint8_t labelWant[] = {3, 0, 53, 63, 10, 68};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(gD.labelText[k / 2][k % 2].destIndex, labelWant[k]) << "label " << k;
    const uint8_t boardDestWant[] = {1, 54, 53, 2, 63, 0};
    const uint8_t boardNameWant[] = {2, 191, 1, 191, 66, 0};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(gD.boardText[1 + k / 3][k % 3].destIndex, boardDestWant[k]) << "board line " << k;
        EXPECT_EQ(gD.boardText[1 + k / 3][k % 3].trainNameIndex, boardNameWant[k]) << "board line " << k;
    }
    EXPECT_STREQ(gD.stationName[gD.labelText[0][0].destIndex], "岬端");
    EXPECT_STREQ(gD.stationName[gD.boardText[1][0].destIndex], "港町");
    EXPECT_STREQ(gD.trainName[gD.boardText[1][0].trainNameIndex], "ほしなみ");
    EXPECT_EQ(gD.rosenHome[16], 3);
    EXPECT_STREQ(gD.stationName[gD.rosenHome[16]], "岬端");
    EXPECT_EQ(gD.rosenHome[22], 66);
}

TEST(SnapshotConvert, TheUserSnapshotItselfIsRefusedByAnEdition) {
    TempDir dir;
    busyStation(10);
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023User");
    mkdir("user", 0755);
    ASSERT_EQ(writeSaveData("U0"), 0);
    // An edition reading the user file under its own snapshot name finds other tags and keys.
    ASSERT_EQ(std::system("cp user/Vd2023UserU0.bin Vd2023eX0.bin"), 0);
    loadAs(Deliverable::Ed2023, "Vd2023");
    EXPECT_LT(loadSaveData("X0"), 0);
}

TEST(SnapshotConvert, NoUserSnapshotIsAnError) {
    TempDir dir;
    resetKeySettings();
    world::buildStation();
    writeInitFileWithTwoBlocks();
    EXPECT_EQ(runConverter(), 1);
    EXPECT_NE(dir.read("out.txt").find("no user snapshot"), std::string::npos);
}
