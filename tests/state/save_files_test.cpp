// Save-type files: names and keys per build, the three splits of the trains, the round trip of a
// whole game state, every refusal of the loader, and the restoring of the second train block.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/record_checks.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/arbitrary_records.h"
#include "tests/support/file_edits.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/save_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

// Hooks for saveSimLinks: countPairRebuild counts its calls, so a test can check that a load made
// exactly one pair rebuild; answerRunNumbersHeld returns whatever a test stored in
// runNumbersHeldAnswer.
int pairRebuilds = 0;
int runNumbersHeldAnswer = 0;
int countPairRebuild() { return ++pairRebuilds; }
int answerRunNumbersHeld() { return runNumbersHeldAnswer; }

// A record of arbitrary bytes that the loaders leave as it is: a valid state, a category they do not
// free, a destination that is not the old terminating form, and no countdowns.
TrainRecord plainTrain(int seed, int16_t state) {
    TrainRecord t;
    // Seeded arbitrary bytes make each record distinct, so a round trip is checked over every
    // field, including ones no loader inspects.
    fillBytes(&t, sizeof t, seed);
    t.state = state;
    // Category 1 keeps its state after the second-block restore under every runFlg in
    // SecondBlockRestoreFreesConvertsAndRebuilds.
    t.category = 1;
    // The destination is zeroed before the short text goes in, so no old terminating form can sit
    // past the terminator.
    std::memset(t.inDestination, 0, sizeof t.inDestination);
    std::strcpy(t.inDestination, "東京");
    // With both countdowns at 0, a copy of this record set free is left out of the file.
    t.runNoCountdown = 0;
    t.pairCountdown = 0;
    // Minute 500 lies before the usual clock of 600, so no due-later rule applies.
    t.activateMinute = 500;
    t.originNumber = -1;
    // Entrance 20 is an outside line (20..29), so the per-entrance cap in the split counts it
    // under 20.
    t.entrance = 20;
    // -1 names no turnaround location, so the rule for trains that turn round outside never
    // applies.
    t.viaExtra[23] = -1;
    return t;
}

// A saved world: arbitrary bytes with three trains waiting, every platform of kind 6 and no run
// numbers noted.
void fillSavedWorld(GameData* d, int seed, int trainCount) {
    fillWorld(d, seed, trainCount, 3);
    // With no platform kind below -1, no train turns round outside unless a test sets one entry
    // negative.
    for (int16_t& k : d->bansenKind) k = 6;
    // Starting from 0 lets a test see that writing a save set this header field.
    d->hdr[kHdrRunNumbersSaved] = 0;
}

void fillConfig(GameConfig* c, int seed) {
    fillBytes(c, sizeof *c, seed);
    c->logLevel = 2;  // a loaded slot save brings its own log level
    // runFlg 3 is what WrittenFileHasTheLayoutByteForByte reads back as header.runMode.
    c->runFlg = 3;
    // The round trip expects hideScore to come back as 1 under a profile with scoreDisplaySwitch,
    // so it starts at 0.
    c->hideScore = 0;
}

// Wrapping raw bytes in a string lets == compare every byte, embedded zeros and padding included.
std::string asText(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// A record as clearTrainTable leaves it, freed by a load. Clears the train table.
TrainRecord clearedFreeRecord() {
    clearTrainTable();
    TrainRecord cleared = trainTable[0];
    // Only the state differs from the reset record: a freed slot reads -1 where the reset leaves
    // 0.
    cleared.state = -1;
    return cleared;
}

class SaveFilesTest : public ::testing::Test {
protected:
    void SetUp() override { useBuild(Deliverable::Ed2023); }
    // Puts back every global that the tests change (keys, held blocks, replay flag, hooks, log
    // level, build), so each test starts from the Ed2023 build.
    void TearDown() override {
        resetKeySettings();
        dropInitTdB();
        dropHeldTsB();
        replayState = 0;
        saveSimLinks = {nullptr, nullptr};
        gC.logLevel = 0;
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
    }
    // The build, its folders and an initial-settings file with a second train block, which the
    // restoring of a save's second block requires.
    void useBuild(Deliverable id) {
        selectProfile(id);
        applyBuildProfile();
        // The data version is printed at the end of the overflow log lines checked in
        // FirstBlockIsCappedAt120InEveryBuild.
        dataVersion = activeProfile().dataVersion;
        // runPrefix also names the log file that log() reads.
        if (userDataBuild) std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
        resetKeySettings();
        createNamedLock("VU1980TrainDB");
        // Slot saves go into SaveData and snapshots into user, as the name table in
        // NamesChooseFileKindWordAndTags shows.
        createFolder("SaveData");
        createFolder("user");
        gC.logLevel = 2;
        ASSERT_EQ(writeEmptyInitFile(), 0);
        ASSERT_EQ(loadInitFile(), 0);
        // Emptied after the set-up, so logHas sees only lines written under this build.
        clearLogFile();
        gameDescription[0] = '\0';
    }
    // dir is the temporary folder that the relative paths of the tests are read and written in;
    // the log is runPrefix followed by x.log.
    std::string log() { return dir.read(std::string(runPrefix) + "x.log"); }
    int logHas(const std::string& text) { return log().find(text) != std::string::npos; }
    TempDir dir;
};

// The game state of a round trip: 60 trains in six groups that every split sends to both blocks.
// Group 3 is free with no countdowns: absent from the file.
struct HandFilledGame {
    std::vector<TrainRecord> trains;
    std::unique_ptr<GameData> world = std::make_unique<GameData>();
    GameConfig config;
    static constexpr int kCount = 60;

    void fill(int seed) {
        trains.clear();
        for (int i = 0; i < kCount; ++i) {
            // The seed depends on the game seed and the index, so every train of every game is
            // distinct.
            TrainRecord t = plainTrain(seed * 1000 + i, 9);
            switch (i % 6) {
                case 0: break;                                  // running
                // 2100 is past clock 600 plus a day (600 + 1440 = 2040), the second-block
                // condition in every build.
                case 1: t.state = 11; t.activateMinute = 2100; break;  // running, due again in more than a day
                case 2: t.state = -1; t.runNoCountdown = 5; break;     // free, still holding its run number
                case 3: t.state = -1; break;                           // free: not saved
                // Waiting trains on entrances 20 and 21: ten of each stay well inside the
                // per-entrance cap of 20. Under DataGen's 100-minute window from clock 600, minute
                // 700 falls inside and 800 outside.
                case 4: t.state = 0; t.activateMinute = 700; t.entrance = 20; break;
                case 5: t.state = 0; t.activateMinute = 800; t.entrance = 21; break;
            }
            if (i == 4) t.viaExtra[23] = 5;  // turns round outside (bansenKind[5] below -1)
            trains.push_back(t);
        }
        fillSavedWorld(world.get(), seed, kCount);
        world->clockMinute = 600;
        // A kind below -1 at location 5 makes train 4 count as turning round outside.
        world->bansenKind[5] = -10;
        fillConfig(&config, seed);
    }
    void install() const {
        // Clearing first gives every slot past the 60 copied trains its reset values, which the
        // round trip expects back.
        clearTrainTable();
        std::memcpy(trainTable, trains.data(), trains.size() * sizeof(TrainRecord));
        std::memcpy(&gD, world.get(), sizeof gD);
        // gC is replaced whole, the log level and runFlg from fillConfig included.
        gC = config;
    }
};

}  // namespace

// [SECTION] names

TEST_F(SaveFilesTest, NamesChooseFileKindWordAndTags) {
    struct Case {
        Deliverable build;
        const char* name;
        const char* file;
        const char* thumb;
        const char* word;
        int32_t fileTag, tsBTag, gDTag, hasGC;
    } cases[] = {
        {Deliverable::Ed2023, "03", "SaveData\\Vd2023sv03.bin", "SaveData\\Vd2023sv03.bmp", "セーブ", 36, 104, 106, 1},
        {Deliverable::Ed2024, "11", "SaveData\\Vd2024sv11.bin", "SaveData\\Vd2024sv11.bmp", "セーブ", 36, 104, 106, 1},
        {Deliverable::Ed2025, "X2", "Vd2025eX2.bin", "", "初期設定", 136, 104, 106, 0},
        {Deliverable::Ed2023, "U4", "user\\Vd2023U4.bin", "", "ユーザゲーム", 136, 104, 106, 0},
        {Deliverable::Ed2023, "X", "SaveData\\Vd2023svX.bin", "SaveData\\Vd2023svX.bmp", "セーブ", 36, 104, 106, 1},
        {Deliverable::UserData, "05", "SaveData\\Vd2023UsersU05.bin", "SaveData\\Vd2023UsersU05.bmp", "セーブ(U)", 96,
         41, 45, 1},
        {Deliverable::UserData, "U1", "user\\Vd2023UserU1.bin", "", "ユーザゲーム", 97, 41, 45, 0},
        {Deliverable::DataGen, "U6", "user\\Vd2023UserU6.bin", "", "ユーザゲーム", 97, 41, 45, 0},
        {Deliverable::DataGen, "X0", "Vd2023eX0.bin", "", "初期設定", 97, 41, 45, 0},
        {Deliverable::UserData, "U", "SaveData\\Vd2023UsersUU.bin", "SaveData\\Vd2023UsersUU.bmp", "セーブ(U)", 96, 41,
         45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useBuild(c.build);
        SaveFileChoice choice;
        ASSERT_EQ(chooseSaveFile(c.name, &choice), 0);
        EXPECT_STREQ(choice.fileName, c.file);
        EXPECT_STREQ(choice.thumbName, c.thumb);
        EXPECT_STREQ(choice.word, c.word);
        EXPECT_EQ(choice.fileTag, c.fileTag);
        EXPECT_EQ(choice.tsBTag, c.tsBTag);
        EXPECT_EQ(choice.gDTag, c.gDTag);
        EXPECT_EQ(choice.hasGC, c.hasGC);
    }
    // A name that does not fit the 64-byte file name is refused, never cut into another file's name.
    SaveFileChoice choice;
    // 60 characters cannot fit: "SaveData\\Vd2023sv" (17 bytes) plus 60 plus ".bin" (4) comes to
    // 81 bytes, past the 63 that a 64-byte name holds.
    const std::string longName(60, '7');
    EXPECT_EQ(chooseSaveFile(longName.c_str(), &choice), -1);
    EXPECT_EQ(writeSaveData(longName.c_str()), -1);
    EXPECT_EQ(loadSaveData(longName.c_str()), -1);
    // The refusals create nothing, not even a thumbnail.
    EXPECT_TRUE(findFiles("SaveData\\*").empty());
}

TEST_F(SaveFilesTest, EditionsAndUserDataBuildsUseTheirOwnKeys) {
    useBuild(Deliverable::Ed2023);
    SaveBlockKeys edition[4], user[4];
    // Keys are gathered per block under each build, because saveBlockKeys answers for whichever
    // build is active.
    for (int b = 0; b < 4; ++b) edition[b] = saveBlockKeys((SaveBlock)b);
    useBuild(Deliverable::UserData);
    for (int b = 0; b < 4; ++b) user[b] = saveBlockKeys((SaveBlock)b);
    const std::string installation = keyText(kKeyInstallation);
    EXPECT_STREQ(edition[kSaveBlockTsA].xorKey, keyText(kKeyTsAXor));
    EXPECT_STREQ(user[kSaveBlockTsA].aesKey, keyText(kKeyTsAAesUser));
    EXPECT_STREQ(edition[kSaveBlockTsB].xorKey, keyText(kKeyTsBXor));
    EXPECT_STREQ(user[kSaveBlockTsB].xorKey, keyText(kKeyTsBXorUser));
    // The second block's AES key is the installation text from its fifth or its ninth character.
    EXPECT_EQ(std::string(edition[kSaveBlockTsB].aesKey, 16), installation.substr(4, 16));
    EXPECT_EQ(std::string(user[kSaveBlockTsB].aesKey, 16), installation.substr(8, 16));
    EXPECT_STREQ(edition[kSaveBlockGD].aesKey, keyText(kKeySaveGDAes));
    EXPECT_STREQ(user[kSaveBlockGD].xorKey, keyText(kKeySaveGDXorUser));
    // gC has the same keys in every build.
    EXPECT_STREQ(edition[kSaveBlockGC].aesKey, user[kSaveBlockGC].aesKey);
    EXPECT_STREQ(edition[kSaveBlockGC].xorKey, keyText(kKeyGCXor));
}

// [SECTION] the split

namespace {

struct SplitCase {
    const char* what;
    TrainRecord train;
    char block;  // 'A', 'B' or '-' (in neither)
};

// Splits the cases' trains (clock 600 unless given) and names the block each one went to.
std::string splitBlocks(const std::vector<SplitCase>& cases, int clock = 600) {
    // trainCount is set to the number of cases, so the split sees exactly the trains placed in
    // slots 0..n-1.
    clearTrainTable();
    fillSavedWorld(&gD, 1, (int)cases.size());
    gD.clockMinute = (int16_t)clock;
    // Location 7 counts as turning round outside in the split tests.
    gD.bansenKind[7] = -15;
    for (size_t i = 0; i < cases.size(); ++i) trainTable[i] = cases[i].train;
    static TrainSplit split;
    splitTrains(&split);
    // Unlisted trains stay '-'; the indexes in first and second are table positions.
    std::string blocks(cases.size(), '-');
    for (int k = 0; k < split.firstCount; ++k) blocks[(size_t)split.first[k]] = 'A';
    for (int k = 0; k < split.secondCount; ++k) blocks[(size_t)split.second[k]] = 'B';
    return blocks;
}

TrainRecord train(int16_t state, int16_t activate, void (*more)(TrainRecord&) = nullptr) {
    // The seed comes from the state and the minute, so trains built from different pairs get
    // different bytes.
    TrainRecord t = plainTrain(state * 100 + activate, state);
    t.activateMinute = activate;
    if (more) more(t);
    return t;
}

std::string expectedBlocks(const std::vector<SplitCase>& cases) {
    std::string blocks;
    for (const SplitCase& c : cases) blocks += c.block;
    return blocks;
}

}  // namespace

TEST_F(SaveFilesTest, EveryBuildSplitsTheRunningTrainsAlike) {
    auto countdownRun = [](TrainRecord& t) { t.runNoCountdown = 3; };
    auto countdownPair = [](TrainRecord& t) { t.pairCountdown = 1; };
    // Worked bounds at clock 600: 2041 is past 600 + 1440 and goes to the second block, while 2040
    // stays in the first. The day rule moves only the state-11 trains here: held 7200 and finished
    // 21 at 2100 stay in the first block. Free trains are kept only while a countdown runs, and an
    // invalid state is saved in neither block.
    const std::vector<SplitCase> cases = {
        {"running", train(9, 500), 'A'},
        {"due again after more than a day", train(11, 2041), 'B'},
        {"a day ahead exactly", train(11, 2040), 'A'},
        {"held (7200)", train(11, 7200), 'A'},
        {"finished, due later", train(21, 2100), 'A'},
        {"free, run number counting down", train(-1, 2100, countdownRun), 'A'},
        {"free, pair counting down", train(-1, 500, countdownPair), 'A'},
        {"free", train(-1, 500), '-'},
        {"damaged state", train(-3, 500), '-'},
    };
    for (Deliverable build : {Deliverable::DataGen, Deliverable::UserData, Deliverable::Ed2023, Deliverable::Ed2025}) {
        SCOPED_TRACE((int)build);
        useBuild(build);
        EXPECT_EQ(splitBlocks(cases), expectedBlocks(cases));
    }
}

TEST_F(SaveFilesTest, TrainsNotYetAppearedSplitByTheBuildsRule) {
    auto turnsRound = [](TrainRecord& t) { t.viaExtra[23] = 7; };       // bansenKind[7] is -15
    auto badTurnaround = [](TrainRecord& t) { t.viaExtra[23] = 45; };   // no such location: none
    auto madeFromAnother = [](TrainRecord& t) {
        t.originNumber = 12;
        t.entrance = 22;
    };
    auto otherEntrance = [](TrainRecord& t) { t.entrance = 23; };
    auto badEntrance = [](TrainRecord& t) { t.entrance = 30; };
    // 21 trains of entrance 22, then one made from another train of that entrance.
    auto entrance22 = [](TrainRecord& t) { t.entrance = 22; };
    auto turnsRoundFromEntrance22 = [](TrainRecord& t) {
        t.viaExtra[23] = 7;
        t.entrance = 22;
    };
    struct RuleCase {
        Deliverable build;
        int clock;
        std::vector<SplitCase> cases;
    };
    std::vector<SplitCase> perEntrance;
    // Only the first 20 trains of one entrance fit the first block; the 21st goes to the second.
    for (int i = 0; i < 21; ++i) perEntrance.push_back({"entrance 22", train(0, (int16_t)(700 + i), entrance22), i < 20 ? 'A' : 'B'});
    // Although entrance 22 is already full, a train made from another train (originNumber 12)
    // still goes to the first block: the per-entrance cap does not hold it back.
    perEntrance.push_back({"made from another train", train(0, 900, madeFromAnother), 'A'});
    perEntrance.push_back({"another entrance", train(0, 900, otherEntrance), 'A'});
    // Entrance 30 lies outside the locations 0..29: the train goes to the second block and is
    // logged.
    perEntrance.push_back({"entrance outside the locations", train(0, 600, badEntrance), 'B'});

    std::vector<SplitCase> edition = perEntrance;
    edition.push_back({"turns round outside: with the running ones", train(0, 20000, turnsRound), 'A'});
    // In the editions the 19000 rule does not exist, so with entrance 22 full this train goes to
    // the second block.
    edition.push_back({"minute 19000 means nothing here", train(0, 20000, entrance22), 'B'});
    // A turnaround location that does not exist still leaves the train in the first block, and the
    // location is logged.
    edition.push_back({"turnaround outside the locations", train(0, 800, badTurnaround), 'A'});

    std::vector<SplitCase> userRuntime = perEntrance;
    // In the user-data build a minute past 19000 sends a waiting train to the first block; this
    // one's entrance is 20, so its cap is not involved.
    userRuntime.push_back({"past minute 19000: with the running ones", train(0, 20000, turnsRound), 'A'});
    // Here turning round outside does not help: entrance 22 is full, so the train goes to the
    // second block.
    userRuntime.push_back({"turning round outside means nothing here", train(0, 800, turnsRoundFromEntrance22), 'B'});

    std::vector<SplitCase> dataGenLate = {
        {"within 100 minutes", train(0, 700), 'A'},
        {"past 100 minutes", train(0, 701), 'B'},
        {"past minute 19000", train(0, 19001), 'A'},
    };
    // At clock 300 the bound is minute 480 rather than 300 + 100 = 400.
    std::vector<SplitCase> dataGenEarly = {
        {"before 08:00", train(0, 480), 'A'},
        {"after 08:00", train(0, 481), 'B'},
    };
    std::vector<SplitCase> dataGenFull;
    // At clock 260 all 92 trains are due (400 is within 480), but only 90 go to the first block.
    for (int i = 0; i < 92; ++i) dataGenFull.push_back({"", train(0, 400), i < 90 ? 'A' : 'B'});

    const RuleCase rules[] = {
        {Deliverable::Ed2023, 600, edition},         {Deliverable::Ed2024, 600, edition},
        {Deliverable::UserData, 600, userRuntime},   {Deliverable::DataGen, 600, dataGenLate},
        {Deliverable::DataGen, 300, dataGenEarly},   {Deliverable::DataGen, 260, dataGenFull},
    };
    for (const RuleCase& r : rules) {
        SCOPED_TRACE(std::to_string((int)r.build) + " at " + std::to_string(r.clock));
        useBuild(r.build);
        EXPECT_EQ(splitBlocks(r.cases, r.clock), expectedBlocks(r.cases));
    }
    // The edition split is run once more on a cleared log to check that both out-of-range values
    // are named.
    useBuild(Deliverable::Ed2023);
    splitBlocks(edition);
    EXPECT_TRUE(logHas("【範囲外】入線：30")) << log();
    EXPECT_TRUE(logHas("【範囲外】折返番線：45")) << log();
}

TEST_F(SaveFilesTest, FirstBlockIsCappedAt120InEveryBuild) {
    struct Case {
        Deliverable build;
        int16_t state;     // 9: the running pass fills the block; 0: the pass of the waiting trains
        const char* line;  // with the build's data version
    } cases[] = {
        {Deliverable::Ed2023, 9, "【保守用】tsAオーバーフロー（１：稼働済）2515"},
        {Deliverable::Ed2025, 0, "【保守用】tsAオーバーフロー（２：未稼働）2571"},
        {Deliverable::UserData, 9, "【保守用】tsAオーバーフロー（１：稼働済）2513"},
        {Deliverable::UserData, 0, "【保守用】tsAオーバーフロー（２：未稼働）2513"},
        {Deliverable::DataGen, 9, "【保守用】tsAオーバーフロー（１：稼働済）2513"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        useBuild(c.build);
        std::vector<SplitCase> trains;
        for (int i = 0; i < 130; ++i) {
            TrainRecord t = train(c.state, 500);
            // Spreading over ten entrances keeps the per-entrance cap of 20 out of play, so only
            // the block cap of 120 splits the trains.
            t.entrance = (int16_t)(i % 10);  // 13 to each entrance: within the 20
            trains.push_back({"", t, i < 120 ? 'A' : 'B'});
        }
        EXPECT_EQ(splitBlocks(trains), expectedBlocks(trains));
        // Matching the newline makes the data version the whole end of the line.
        EXPECT_TRUE(logHas(std::string(c.line) + "\n")) << log();
    }
    // 120 exactly reaches the cap: the line tells the block is full.
    useBuild(Deliverable::Ed2023);
    std::vector<SplitCase> full;
    for (int i = 0; i < 120; ++i) full.push_back({"", train(9, 500), 'A'});
    EXPECT_EQ(splitBlocks(full), expectedBlocks(full));
    EXPECT_TRUE(logHas("（１：稼働済）2515"));
    clearLogFile();
    // 119 trains stay under the cap, so no overflow line is logged.
    full.pop_back();
    splitBlocks(full);
    EXPECT_FALSE(logHas("tsAオーバーフロー"));
}

// [SECTION] writing

TEST_F(SaveFilesTest, WrittenFileHasTheLayoutByteForByte) {
    for (Deliverable build : {Deliverable::Ed2023, Deliverable::UserData}) {
        for (const char* name : {"05", "U2", "X3"}) {
            SCOPED_TRACE(name);
            useBuild(build);
            HandFilledGame game;
            game.fill(3);
            game.install();
            std::snprintf(gameDescription, sizeof gameDescription, "%s", "（通常実行，10:00開始，臨時列車：中，番線：[○]）  ");
            SaveFileChoice c;
            chooseSaveFile(name, &c);
            // The expected bytes come from the support writer's own encoder run over the installed
            // state, so any layout difference in writeSaveData shows up.
            const std::string expected = saveFileBytes(currentSaveParts(name));
            ASSERT_EQ(writeSaveData(name), 0) << log();
            // mapPath turns the backslash name into the local path.
            const std::string file = dir.read(mapPath(c.fileName));
            EXPECT_EQ(file.size(), expected.size());
            EXPECT_TRUE(file == expected);
            FileHeader header;
            // The file header starts right after the two-byte magic.
            std::memcpy(&header, file.data() + 2, sizeof header);
            // The header takes the minute from gD.clockMinute (600) and the run mode from
            // gC.runFlg (3).
            EXPECT_EQ(header.minute, 600);
            EXPECT_EQ(header.runMode, 3);
            EXPECT_STREQ(header.description, gameDescription);
            EXPECT_TRUE(logHas(std::string(c.word) + "ファイル：" + c.fileName + "を作成しました。")) << log();
        }
    }
}

TEST_F(SaveFilesTest, DescriptionIsCutOnACharacterBoundary) {
    HandFilledGame game;
    game.fill(4);
    game.install();
    // 64 two-byte characters fill all 128 bytes: no room for the terminator.
    for (size_t i = 0; i < sizeof gameDescription; i += 2) std::memcpy(gameDescription + i, "あ", 2);
    ASSERT_EQ(writeSaveData("09"), 0);
    // The fixture's build is Ed2023, so slot 09 is this file.
    const std::string file = dir.read("SaveData/Vd2023sv09.bin");
    FileHeader header;
    std::memcpy(&header, file.data() + 2, sizeof header);
    // Keeping 127 bytes would split the 64th two-byte character, so the cut falls at 126 bytes (63
    // characters), followed by a zero terminator.
    EXPECT_EQ(std::strlen(header.description), 126u);
    EXPECT_EQ(std::memcmp(header.description, gameDescription, 126), 0);
    EXPECT_EQ(header.description[127], 0);
}

TEST_F(SaveFilesTest, RoundTripGivesBackEveryByteInEachBuildsSplit) {
    struct Case {
        Deliverable build;
        const char* name;
    } cases[] = {
        {Deliverable::Ed2023, "03"}, {Deliverable::Ed2023, "X1"}, {Deliverable::Ed2024, "11"},
        {Deliverable::Ed2025, "07"}, {Deliverable::Ed2025, "X6"}, {Deliverable::UserData, "02"},
        {Deliverable::UserData, "U3"}, {Deliverable::DataGen, "U0"}, {Deliverable::DataGen, "10"},
    };
    // Made once before the loop, since it clears the train table itself.
    const TrainRecord freeCleared = clearedFreeRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string((int)c.build) + " " + c.name);
        useBuild(c.build);
        HandFilledGame game;
        // Each build gets its own seed, so a loader reading another build's data would not match
        // by chance.
        game.fill((int)c.build + 7);
        game.install();
        // From 2025 the 2025 edition stores the player's own score choice in the place of hideScore.
        hideScoreKept = 1;
        runNumbersHeldAnswer = 1;
        pairRebuilds = 0;
        saveSimLinks = {answerRunNumbersHeld, countPairRebuild};
        static TrainSplit split;
        // The split is taken before the write so that its counts can be matched against the
        // recovery log lines after the load.
        splitTrains(&split);
        ASSERT_GT(split.firstCount, 0);
        ASSERT_GT(split.secondCount, 0);  // both blocks carry trains in every split
        ASSERT_EQ(writeSaveData(c.name), 0) << log();
        EXPECT_EQ(gD.hdr[kHdrRunNumbersSaved], 1);  // the set-up rebuilds the run numbers after the load
        EXPECT_EQ(gC.hideScore, 0);                 // the live record is left as it was

        // Into a cleared state.
        clearTrainTable();
        // The loaded state must come wholly from the file: gD starts zeroed and gC holds a 0x33
        // pattern.
        std::memset(&gD, 0, sizeof gD);
        std::memset(&gC, 0x33, sizeof gC);
        gC.logLevel = 2;
        gC.runFlg = 3;
        // Saves without a gC block must leave this menu configuration as it was.
        const GameConfig menuConfig = gC;
        ASSERT_EQ(loadSaveData(c.name), 0) << log();
        EXPECT_EQ(pairRebuilds, 1);

        GameData expectedWorld = *game.world;
        // The only expected difference in gD is the header field that the write set.
        expectedWorld.hdr[kHdrRunNumbersSaved] = 1;
        EXPECT_TRUE(asText(&gD, sizeof gD) == asText(&expectedWorld, sizeof gD));
        SaveFileChoice choice;
        chooseSaveFile(c.name, &choice);
        GameConfig expectedConfig = choice.hasGC ? game.config : menuConfig;
        // Under scoreDisplaySwitch the loaded hideScore is 1, coming from hideScoreKept rather
        // than from the saved 0.
        if (choice.hasGC && activeProfile().scoreDisplaySwitch) expectedConfig.hideScore = 1;
        EXPECT_TRUE(asText(&gC, sizeof gC) == asText(&expectedConfig, sizeof gC));
        for (int i = 0; i < kTrainTableSize; ++i) {
            const TrainRecord expected =
                i < HandFilledGame::kCount && i % 6 != 3 ? game.trains[(size_t)i] : freeCleared;
            ASSERT_TRUE(asText(&trainTable[i], sizeof(TrainRecord)) == asText(&expected, sizeof expected))
                << "train " << i;
        }
        EXPECT_TRUE(logHas(std::string(choice.word) + "データ tsAを回復しました : " + std::to_string(split.firstCount)));
        EXPECT_TRUE(logHas("初期設定ファイル(tsB)を回復しました : " + std::to_string(split.secondCount))) << log();
        // Reset inside the loop so the next build starts without it; TearDown does not touch it.
        hideScoreKept = 0;
    }
}

TEST_F(SaveFilesTest, NothingIsWrittenDuringAReplay) {
    HandFilledGame game;
    game.fill(1);
    game.install();
    // Any nonzero replayState refuses the write.
    replayState = 1;
    clearLogFile();
    EXPECT_EQ(writeSaveData("04"), -1);
    EXPECT_EQ(writeSaveData("11"), -1);
    EXPECT_TRUE(findFiles("SaveData\\*").empty());  // neither the save nor its thumbnail
    // Even a refused write logs that the save step was passed.
    EXPECT_TRUE(logHas("セーブ処理を通過しました。\n"));
    replayState = 2;  // an ended replay still counts as one
    EXPECT_EQ(writeSaveData("04"), -1);
    replayState = 0;
    // Once the replay is over the same write succeeds, so the refusals above came from the replay
    // alone.
    EXPECT_EQ(writeSaveData("04"), 0);
}

TEST_F(SaveFilesTest, AFailedSaveKeepsThePreviousFileAndIsReported) {
    HandFilledGame game;
    game.fill(2);
    game.install();
    ASSERT_EQ(writeSaveData("06"), 0);
    const std::string before = dir.read("SaveData/Vd2023sv06.bin");
    // More than 150,000 bytes, so the 100,000-byte limit below must cut the new file short.
    ASSERT_GT(before.size(), 150000u);

    // No file may grow past 100,000 bytes: the new save cannot be written whole.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    clearLogFile();
    // A different minute gives the new save different bytes from the old one.
    gD.clockMinute = 900;
    int result = writeSaveData("06");
    // The limit and the handler are restored before any check, so a failed expectation does not
    // leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    // The earlier file survives byte for byte, and no .tmp file is left beside it.
    EXPECT_TRUE(dir.read("SaveData/Vd2023sv06.bin") == before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023sv06.bin.tmp"));
    EXPECT_TRUE(logHas("セーブファイル：SaveData\\Vd2023sv06.binの書き込みに失敗しました。\n")) << log();

    // No folder to create the file in.
    std::filesystem::remove_all(dir.path() + "/SaveData");
    EXPECT_EQ(writeSaveData("06"), -1);
    EXPECT_TRUE(logHas("セーブファイル：SaveData\\Vd2023sv06.bin が作成できません。\n")) << log();
}

TEST_F(SaveFilesTest, ASaveWhoseSecondBlockCouldNotBeReadBackIsRefused) {
    // 1,023 running trains: 120 go into the first block, 903 would pass the second block's limit.
    clearTrainTable();
    // The table is filled up to kMaxTrainCount, and trainCount goes with it.
    fillSavedWorld(&gD, 4, kMaxTrainCount);
    gD.clockMinute = 600;
    for (int i = 0; i < kMaxTrainCount; ++i) trainTable[i] = plainTrain(i, 9);
    ASSERT_EQ(writeSaveData("08"), -1);
    EXPECT_TRUE(logHas("セーブファイル：SaveData\\Vd2023sv08.bin が作成できません。tsBの列車が多すぎます : 903"))
        << log();
    EXPECT_TRUE(findFiles("SaveData\\Vd2023sv08.*").empty());
    // 895 in the second block still fit.
    gD.trainCount = 120 + kBlockRecordLimit;
    ASSERT_EQ(writeSaveData("08"), 0) << log();
    clearTrainTable();
    ASSERT_EQ(loadSaveData("08"), 0) << log();
    // The last slot within the count returns running; the next one, outside the count, was never
    // saved and loads free.
    EXPECT_EQ(trainTable[120 + kBlockRecordLimit - 1].state, 9);
    EXPECT_EQ(trainTable[120 + kBlockRecordLimit].state, -1);
}

// [SECTION] loading

TEST_F(SaveFilesTest, EveryRefusalOfTheLoaderLeavesAStateThatEndsCleanly) {
    HandFilledGame saved;
    saved.fill(5);
    saved.install();
    SaveFileParts parts = currentSaveParts("01");
    const std::string good = saveFileBytes(parts);
    const FileEdits edit(good);
    const std::set<int32_t> firstSlots(parts.firstSlots.begin(), parts.firstSlots.end());
    // Offsets: file header, tsA slot table and cipher text, tsB header, slot table and cipher text,
    // gD header and cipher text, gC header and cipher text, end block.
    const size_t h1 = 2, slotsA = h1 + 144;
    const int lA = edit.lengthAt(h1);
    const size_t h2 = slotsA + 480 + (size_t)lA, slotsB = h2 + 16;
    const int lB = edit.lengthAt(h2);
    const size_t h3 = slotsB + 4096 + (size_t)lB;
    const int lG = edit.lengthAt(h3);
    const size_t h4 = h3 + 16 + (size_t)lG;
    const int lC = edit.lengthAt(h4);
    const size_t end = h4 + 16 + (size_t)lC;
    // Sixteen bytes of end block follow gC.
    ASSERT_EQ(good.size(), end + 16);
    auto withParts = [&](void (*change)(SaveFileParts&)) {
        SaveFileParts p = parts;
        change(p);
        return saveFileBytes(p);
    };
    std::string flippedTsB = good;
    flippedTsB[h3 - 1] = (char)(flippedTsB[h3 - 1] ^ 0x5A);  // the last cipher byte holds the padding
    const std::string name = "セーブファイル：SaveData\\Vd2023sv01.bin";
    // Formats the refusal line for a block number (1..4), the tag read and the length read; a cut
    // before a header reads tag 0 and length 0.
    auto bad = [&](int block, int tag, int length) {
        return name + "が不正です　" + std::to_string(block) + "-(" + std::to_string(tag) + ")。" +
               std::to_string(length);
    };
    const std::string longGD = withParts([](SaveFileParts& p) { p.gD += std::string(16, 'x'); });
    // The padded cipher text grows by the 16 added bytes, so the logged length is the old length
    // plus the growth of the file.
    const int longGDLength = (int)(longGD.size() - good.size()) + lG;

    enum Stage : int {
        kUnchanged,  // train table, gD and gC as they were
        kFirstBlock, // the first block's trains in place, every other train free
        kWorld,      // and gD replaced
        kSettings,   // and gC replaced
    };
    struct Case {
        const char* what;
        std::string bytes;  // "-": no file
        int result;
        std::string message;
        Stage stage;
        // Cases up to the first block return -1 (no file, or a bad magic) or -2 and leave
        // everything unchanged. From the second block on, the first block's trains are already in
        // place. The second block's key and cipher text are checked only after gD and gC have been
        // replaced, which is why its last two cases reach kSettings.
        KeyRole wrongKey;   // kKeyRoleCount: the right keys
    } cases[] = {
        {"missing", "-", -1, name + "がオープンできません。", kUnchanged, kKeyRoleCount},
        {"empty", edit.cut(0), -1, name + "が不正です(ID)。0", kUnchanged, kKeyRoleCount},
        {"one byte", edit.cut(1), -1, name + "が不正です(ID)。1", kUnchanged, kKeyRoleCount},
        {"wrong magic", "DT" + good.substr(2), -1, name + "が不正です(ID)。2", kUnchanged, kKeyRoleCount},
        {"cut after the magic", edit.cut(h1), -2, bad(1, 0, 0), kUnchanged, kKeyRoleCount},
        {"cut in the file header", edit.cut(h1 + 4), -2, bad(1, 36, 0), kUnchanged, kKeyRoleCount},
        {"cut in the description", edit.cut(h1 + 100), -2, bad(1, 36, lA), kUnchanged, kKeyRoleCount},
        {"snapshot tag in a slot save", edit.withWord(h1, 136), -2, bad(1, 136, lA), kUnchanged, kKeyRoleCount},
        {"first length 0", edit.withWord(h1 + 4, 0), -2, bad(1, 36, 0), kUnchanged, kKeyRoleCount},
        {"first length 1024001", edit.withWord(h1 + 4, 1024001), -2, bad(1, 36, 1024001), kUnchanged, kKeyRoleCount},
        {"cut in the first slot table", edit.cut(slotsA + 200), -2, bad(1, 36, lA), kUnchanged, kKeyRoleCount},
        {"cut in the first block", edit.cut(h2 - 1), -2, bad(1, 36, lA), kUnchanged, kKeyRoleCount},
        {"first block under another key", good, -2, bad(1, 36, lA), kUnchanged, kKeyTsAAes},
        {"first block under another XOR key", good, -2, bad(1, 36, lA), kUnchanged, kKeyTsAXor},
        {"cut after the first block", edit.cut(h2), -2, bad(2, 0, 0), kFirstBlock, kKeyRoleCount},
        {"second block tag of the user-data builds", edit.withWord(h2, 41), -2, bad(2, 41, lB), kFirstBlock,
         kKeyRoleCount},
        {"second length 1024001", edit.withWord(h2 + 4, 1024001), -2, bad(2, 104, 1024001), kFirstBlock, kKeyRoleCount},
        {"cut in the second slot table", edit.cut(slotsB + 1000), -2, bad(2, 104, lB), kFirstBlock, kKeyRoleCount},
        {"cut in the second block", edit.cut(h3 - 1), -2, bad(2, 104, lB), kFirstBlock, kKeyRoleCount},
        {"cut after the second block", edit.cut(h3), -2, bad(3, 0, 0), kFirstBlock, kKeyRoleCount},
        {"gD tag 103", edit.withWord(h3, 103), -2, bad(3, 103, lG), kFirstBlock, kKeyRoleCount},
        {"gD length 256001", edit.withWord(h3 + 4, 256001), -2, bad(3, 106, 256001), kFirstBlock, kKeyRoleCount},
        {"cut in gD", edit.cut(h4 - 1), -2, bad(3, 106, lG), kFirstBlock, kKeyRoleCount},
        {"gD under another key", good, -2, bad(3, 106, lG), kFirstBlock, kKeySaveGDAes},
        {"gD longer than its record", longGD, -2, bad(3, 106, longGDLength), kFirstBlock, kKeyRoleCount},
        {"gD count outside its table",
         withParts([](SaveFileParts& p) { reinterpret_cast<GameData*>(p.gD.data())->nodeCount = 1200; }), -2,
         name + "が不正です　3-(nodeCount)。1200", kFirstBlock, kKeyRoleCount},
        {"gD train count outside the table",
         withParts([](SaveFileParts& p) { reinterpret_cast<GameData*>(p.gD.data())->trainCount = 1024; }), -2,
         name + "が不正です　3-(trainCount)。1024", kFirstBlock, kKeyRoleCount},
        {"cut after gD", edit.cut(h4), -2, bad(4, 0, 0), kWorld, kKeyRoleCount},
        {"last block of another tag", edit.withWord(h4, 109), -2, bad(4, 109, lC), kWorld, kKeyRoleCount},
        {"cut in gC", edit.cut(end - 1), -2, bad(4, 107, lC), kWorld, kKeyRoleCount},
        {"gC under another key", good, -2, bad(4, 107, lC), kWorld, kKeyGCAes},
        {"gC longer than its record", withParts([](SaveFileParts& p) { p.gC += std::string(1, 'x'); }), -2,
         bad(4, 107, 224), kWorld, kKeyRoleCount},
        {"second block of another installation", good, -2, bad(2, 104, lB), kSettings, kKeyInstallation},
        {"second block damaged", flippedTsB, -2, bad(2, 104, lB), kSettings, kKeyRoleCount},
    };

    HandFilledGame before;
    // A different seed from the saved game, so anything the loader replaces differs from what was
    // there before.
    before.fill(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeFile("SaveData\\Vd2023sv01.bin");
        // Each case starts with a fresh file, or with none for "missing".
        if (c.bytes != "-") dir.write("SaveData/Vd2023sv01.bin", c.bytes);
        before.install();
        gC.logLevel = 2;
        // Snapshots of the state before the load, for the stages that must leave it unchanged.
        const std::string tableBefore = asText(trainTable, sizeof trainTable);
        const std::string worldBefore = asText(&gD, sizeof gD), configBefore = asText(&gC, sizeof gC);
        if (c.wrongKey != kKeyRoleCount) setKeyText(c.wrongKey, "WrongKeyWrongKeyWrongKeyWrongKey");
        clearLogFile();
        EXPECT_EQ(loadSaveData("01"), c.result);
        // The keys are restored right after the load, so a wrong key cannot leak into later cases.
        resetKeySettings();
        EXPECT_TRUE(logHas(c.message + "\n")) << log();

        // The caller can end the run: counts within their tables, every train's state valid.
        const char* field = "";
        int value = 0;
        // Whatever the stage, the counts in gD stay within their tables and every train state
        // stays in range.
        EXPECT_EQ(checkGameDataCounts(gD, &field, &value), 0) << field;
        for (const TrainRecord& t : trainTable) ASSERT_TRUE(trainStateInRange(t.state));
        if (c.stage == kUnchanged) {
            EXPECT_TRUE(asText(trainTable, sizeof trainTable) == tableBefore);
        } else {
            for (int i = 0; i < kTrainTableSize; ++i) {
                // Exactly the slots named by the first block hold the saved records byte for byte;
                // every other slot is free.
                if (firstSlots.count(i))
                    ASSERT_TRUE(asText(&trainTable[i], sizeof(TrainRecord)) ==
                                asText(&saved.trains[(size_t)i], sizeof(TrainRecord)))
                        << i;
                else
                    ASSERT_EQ(trainTable[i].state, -1) << i;
            }
        }
        EXPECT_TRUE(asText(&gD, sizeof gD) == (c.stage >= kWorld ? asText(saved.world.get(), sizeof gD) : worldBefore));
        EXPECT_TRUE(asText(&gC, sizeof gC) == (c.stage >= kSettings ? asText(&saved.config, sizeof gC) : configBefore));
        // A refused load holds nothing for a later restoreTsB.
        EXPECT_EQ(restoreTsB(), -1);
    }

    // The good file loads, also without its end block, which the reader never reads.
    for (const std::string& bytes : {good, edit.cut(end)}) {
        dir.write("SaveData/Vd2023sv01.bin", bytes);
        before.install();
        // The state is installed again before each load.
        EXPECT_EQ(loadSaveData("01"), 0) << log();
    }
}

TEST_F(SaveFilesTest, AUserDataBuildRefusesAnEditionsSlotSave) {
    useBuild(Deliverable::Ed2024);
    HandFilledGame game;
    game.fill(8);
    game.install();
    // Written under Ed2024, so the first block carries the editions' slot-save tag 36.
    ASSERT_EQ(writeSaveData("02"), 0);
    const std::string edition = dir.read("SaveData/Vd2024sv02.bin");
    useBuild(Deliverable::UserData);
    dir.write("SaveData/Vd2023UsersU02.bin", edition);
    // Under the user-data name the load is refused at the first block's tag.
    EXPECT_EQ(loadSaveData("02"), -2);
    EXPECT_TRUE(logHas("セーブ(U)ファイル：SaveData\\Vd2023UsersU02.binが不正です　1-(36)。")) << log();
    // A snapshot of the user-data builds is no slot save either.
    HandFilledGame user;
    user.fill(9);
    user.install();
    ASSERT_EQ(writeSaveData("U1"), 0);
    // A snapshot (tag 97) copied under a slot-save name is refused the same way.
    dir.write("SaveData/Vd2023UsersU03.bin", dir.read("user/Vd2023UserU1.bin"));
    EXPECT_EQ(loadSaveData("03"), -2);
    EXPECT_TRUE(logHas("セーブ(U)ファイル：SaveData\\Vd2023UsersU03.binが不正です　1-(97)。")) << log();
}

TEST_F(SaveFilesTest, RecordsWithoutAPlaceAreSkipped) {
    for (Deliverable build : {Deliverable::UserData, Deliverable::Ed2023}) {
        SCOPED_TRACE((int)build);
        useBuild(build);
        HandFilledGame game;
        game.fill(10);
        game.install();
        // The snapshot's parts are rewritten below before the file is encoded.
        SaveFileParts parts = currentSaveParts("U5");
        // The first block: 125 records, of which the slot table can place only 120; two of those
        // name slots outside the table.
        parts.firstSlots.clear();
        parts.firstRecords.clear();
        for (int k = 0; k < 125; ++k) {
            TrainRecord t = plainTrain(500 + k, 9);
            t.trainNo = (int16_t)k;
            parts.firstRecords += asText(&t, sizeof t);
            // Record k names slot 200 + k. Record 3 names -1 and record 4 names 1024; both lie
            // outside the table and are skipped.
            parts.firstSlots.push_back(k == 3 ? -1 : k == 4 ? 1024 : 200 + k);
        }
        // The second block: one record for slot 7 and one for slot 5000.
        TrainRecord a = plainTrain(900, 9), b = plainTrain(901, 9);
        a.trainNo = 7007;
        b.trainNo = 5005;
        parts.secondSlots = {7, 5000};
        parts.secondRecords = asText(&a, sizeof a) + asText(&b, sizeof b);
        dir.write("user/Vd2023U5.bin", saveFileBytes(parts));
        // Ed2023 reads user/Vd2023U5.bin and the user-data build reads user/Vd2023UserU5.bin, so
        // both names get the same bytes.
        if (build == Deliverable::UserData) dir.write("user/Vd2023UserU5.bin", saveFileBytes(parts));
        clearTrainTable();
        ASSERT_EQ(loadSaveData("U5"), 0) << log();
        int placed = 0;
        for (int i = 0; i < kTrainTableSize; ++i)
            if (trainTable[i].state == 9) ++placed;
        // Of the first 120 records, records 3 and 4 have no valid slot, which leaves 118; the
        // second block adds slot 7.
        EXPECT_EQ(placed, 118 + 1);
        EXPECT_EQ(trainTable[200].trainNo, 0);
        EXPECT_EQ(trainTable[319].trainNo, 119);
        // Records 120..124 lie past the 120 entries of the slot table: record 119 lands at 319 and
        // 320 stays free.
        EXPECT_EQ(trainTable[320].state, -1);  // record 120 had no slot
        EXPECT_EQ(trainTable[7].trainNo, 7007);
        // Slot 5000 is out of range, so nothing reaches kTemplateTrain.
        EXPECT_EQ(trainTable[kTemplateTrain].state, -1);
        // The overflow line counts the five records past the slot table.
        EXPECT_TRUE(logHas("【保守用】tsAオーバーフロー（5）《2.51c saveData》\n")) << log();
        // The recovery line counts every record in the block, placed or not.
        EXPECT_TRUE(logHas("ユーザゲームデータ tsAを回復しました : 125")) << log();
        EXPECT_TRUE(logHas("【範囲外】列車：1024")) << log();
        EXPECT_TRUE(logHas("【範囲外】列車：5000")) << log();
    }
}

// [SECTION] the second train block

TEST_F(SaveFilesTest, SecondBlockRestoreFreesConvertsAndRebuilds) {
    struct Case {
        int16_t runFlg;
        int16_t expected[4];  // states after the load of categories 1, 3, 9 and 10003
    } cases[] = {{0, {9, -1, 9, -1}}, {3, {9, -1, 9, -1}}, {2, {9, -1, -1, -1}}, {4, {9, -1, -1, -1}}};
    const int32_t categories[4] = {1, 3, 9, 10003};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runFlg);
        clearTrainTable();
        fillSavedWorld(&gD, 11, 12);
        gD.clockMinute = 600;
        // The loaded version appears at the end of the conversion line.
        gD.hdr[kHdrLoadedVersion] = 2513;
        for (int i = 0; i < 12; ++i) trainTable[i] = plainTrain(i, 9);
        for (int k = 0; k < 4; ++k) {
            trainTable[k].category = categories[k];        // first block
            trainTable[4 + k].category = categories[k];    // second block (due again after a day)
            // 2100 is past 600 + 1440, so trains 4..7 go into the second block.
            trainTable[4 + k].activateMinute = 2100;
        }
        // Old terminating destinations: one in each block; the fourth character decides.
        std::strcpy(trainTable[8].inDestination, "霧岬≪止≫");
        std::strcpy(trainTable[9].inDestination, "霧岬行止");
        trainTable[9].activateMinute = 2100;
        std::strcpy(trainTable[10].inDestination, "霧岬≪着≫");
        std::strcpy(trainTable[11].inDestination, "霧岬");
        trainTable[11].activateMinute = 2100;
        // A damaged record in the second block.
        trainTable[5].state = 300;
        ASSERT_EQ(writeSaveData("X4"), 0);

        clearTrainTable();
        gC.runFlg = c.runFlg;
        pairRebuilds = 0;
        saveSimLinks = {nullptr, countPairRebuild};
        clearLogFile();
        ASSERT_EQ(loadSaveData("X4"), 0) << log();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(trainTable[k].state, c.expected[k]) << k;
            if (k != 1) {
                EXPECT_EQ(trainTable[4 + k].state, c.expected[k]) << 4 + k;
            }
        }
        EXPECT_EQ(trainTable[5].state, -1);
        // A freed damaged record gets kInvalidMinute as its activate minute.
        EXPECT_EQ(trainTable[5].activateMinute, 14400);
        EXPECT_STREQ(trainTable[8].inDestination, "当駅止まり");
        EXPECT_STREQ(trainTable[9].inDestination, "当駅止まり");
        EXPECT_STREQ(trainTable[10].inDestination, "霧岬≪着≫");
        EXPECT_STREQ(trainTable[11].inDestination, "霧岬");
        // Trains 8 (first block) and 9 (second block) are converted out of the 12 trains.
        EXPECT_TRUE(logHas("旧形式のデータを 2 / 12 件 正常に変換しました。(2513)\n")) << log();
        // The count stays 0 here, although train 5 of the second block was freed.
        EXPECT_TRUE(logHas("初期設定データ 異常データチェック : 0")) << log();
        EXPECT_EQ(pairRebuilds, 1);
    }
}

TEST_F(SaveFilesTest, DamagedFirstBlockRecordsAreFreedAndCounted) {
    clearTrainTable();
    fillSavedWorld(&gD, 12, 3);
    gD.clockMinute = 600;
    for (int i = 0; i < 3; ++i) trainTable[i] = plainTrain(i, 9);
    trainTable[1].state = -2;
    // A running countdown keeps the damaged record in the first block.
    trainTable[1].runNoCountdown = 4;  // saved with the running ones
    ASSERT_EQ(writeSaveData("X0"), 0);
    clearTrainTable();
    ASSERT_EQ(loadSaveData("X0"), 0);
    EXPECT_EQ(trainTable[1].state, -1);
    EXPECT_EQ(trainTable[1].activateMinute, 14400);
    EXPECT_EQ(trainTable[0].state, 9);
    // The damaged first-block record is counted in this line.
    EXPECT_TRUE(logHas("初期設定データ 異常データチェック : 1")) << log();

    // Also when the load is refused right behind the first block.
    const std::string file = dir.read("Vd2023eX0.bin");
    int32_t firstLength;
    // The first block's length sits at offset 6, that is, the header at 2 plus 4.
    std::memcpy(&firstLength, file.data() + 6, 4);
    // Cutting right after the first block (magic, header, slot table, cipher text) makes the load
    // stop at block 2.
    dir.write("Vd2023eX0.bin", file.substr(0, 2 + 144 + 480 + (size_t)firstLength));
    clearTrainTable();
    EXPECT_EQ(loadSaveData("X0"), -2);
    // Even a refused load frees the damaged first-block record and keeps the rest.
    EXPECT_EQ(trainTable[1].state, -1);
    EXPECT_EQ(trainTable[0].state, 9);
}

TEST_F(SaveFilesTest, SecondBlockIsSkippedWithoutTheInitialSettingsSecondBlock) {
    HandFilledGame game;
    game.fill(13);
    game.install();
    ASSERT_EQ(writeSaveData("X5"), 0);
    dropInitTdB();  // as if the initial-settings file had carried no second train block
    clearTrainTable();
    clearLogFile();
    EXPECT_EQ(loadSaveData("X5"), 0);
    // The skip line reports -2.
    EXPECT_TRUE(logHas("初期設定ファイル(tsB)の回復がスキップされました : -2")) << log();
    EXPECT_EQ(trainTable[1].state, -1);  // due again after a day: in the second block, stays free
    EXPECT_EQ(trainTable[0].state, 9);
    // Nothing is held for a later restoreTsB either.
    EXPECT_EQ(restoreTsB(), -1);
}
