// The initial-settings file: round trips through the writer, every refusal from hand-made bytes, and
// the appending of the second train block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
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
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/arbitrary_records.h"
#include "tests/support/file_edits.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

// Records of arbitrary bytes, with a state and a category that the loaders leave alone.
std::vector<TrainRecord> makeTrains(int count, int seed) {
    // The records are built in a vector so one fillBytes call can fill all of them as a single
    // byte range.
    std::vector<TrainRecord> out((size_t)count);
    fillBytes(out.data(), out.size() * sizeof(TrainRecord), seed);
    for (TrainRecord& t : out) {
        // The raw state is read as unsigned before taking the remainder, so the result is always
        // 0..21, even when the filled bytes read as negative. For example, raw -5 reads as 65531,
        // and 65531 % 22 is 15.
        t.state = (int16_t)((uint16_t)t.state % 22);
        // Category 1 is the only category that TrainsTheRunModeDoesNotRunAreFreed shows surviving
        // every run mode it tries. That keeps these records alive through restoreTdB.
        t.category = 1;
    }
    return out;
}

// A world of arbitrary bytes whose counts its tables hold.
std::unique_ptr<GameData> makeWorld(int seed) {
    auto world = std::make_unique<GameData>();
    fillWorld(world.get(), seed, 77, 0);
    return world;
}

// Each test starts from the Ed2023 profile, default keys and an empty log. TearDown drops any kept
// tdB text and resets the keys, so no test sees keys or a pending second block left by another
// test.
class InitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile is picked and then applied before the keys are reset, which is the same
        // order the op-log fixture uses.
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        clearLogFile();
        // Level 2 is the level at which LogTest shows every log function writing. The success and
        // refusal lines searched for below therefore all reach the file.
        gC.logLevel = 2;
        // Run mode 3 is the starting mode. The run-mode test changes it per case between loading
        // and restoreTdB.
        gC.runFlg = 3;
        createNamedLock("VU1980TrainDB");
    }
    void TearDown() override {
        resetKeySettings();
        // loadInitFile keeps the tdB text for a later restoreTdB. Dropping it here stops a
        // leftover from reaching the next test.
        dropInitTdB();
        gC.logLevel = 0;
    }
    // Returns everything logged since the last clearLogFile.
    std::string log() { return dir.read("Vd2023x.log"); }
    TempDir dir;
};

}  // namespace

TEST_F(InitFileTest, WrittenFileComesBackByteForByte) {
    std::vector<TrainRecord> first = makeTrains(3, 1), second = makeTrains(5, 2);
    auto world = makeWorld(1);
    // tdA gets three records and tdB gets five. The writer returns 0 on success.
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 3, second.data(), 5, *world), 0);
    // The table is cleared and gD is filled with 0x55, so the comparisons below pass only if the
    // loader wrote every byte they cover.
    clearTrainTable();
    std::memset(&gD, 0x55, sizeof gD);
    ASSERT_EQ(loadInitFile(), 0) << log();
    EXPECT_EQ(std::memcmp(trainTable, first.data(), 3 * sizeof(TrainRecord)), 0);
    EXPECT_EQ(gD.trainCount, 3);  // the records of tdA decide, not the count the gD block carries
    // The expected world takes the count that the loader sets from tdA before the whole of gD is
    // compared byte for byte.
    world->trainCount = 3;
    EXPECT_EQ(std::memcmp(&gD, world.get(), sizeof gD), 0);
    // A nonzero length shows the tdB text was kept for restoreTdB.
    EXPECT_GT(initTdBLength(), 0);
    EXPECT_NE(log().find("初期設定ファイル(tdA)の入力が正常終了しました : 3"), std::string::npos);
    EXPECT_NE(log().find("初期設定ファイル(gD)の入力が正常終了しました : 181328"), std::string::npos);

    // restoreTdB appends the kept tdB records behind the tdA ones. The count becomes 3 + 5 = 8,
    // and second[0] lands at index 3.
    ASSERT_EQ(restoreTdB(), 0) << log();
    EXPECT_EQ(gD.trainCount, 8);
    EXPECT_EQ(std::memcmp(trainTable, first.data(), 3 * sizeof(TrainRecord)), 0);
    EXPECT_EQ(std::memcmp(&trainTable[3], second.data(), 5 * sizeof(TrainRecord)), 0);
    EXPECT_GT(initTdBLength(), 0);  // stays set for the save loader
    EXPECT_NE(log().find("初期設定ファイル(tdB)の入力が正常終了しました : 5"), std::string::npos);
    EXPECT_EQ(restoreTdB(), -1);  // the kept text is used once
}

TEST_F(InitFileTest, EveryRefusalGivesItsMessageAndCopiesNothing) {
    std::vector<TrainRecord> first = makeTrains(3, 3), second = makeTrains(2, 4);
    auto world = makeWorld(2);
    // The whole valid file is held as bytes. Each case below is a copy of it with one cut or one
    // changed word.
    const std::string good = initFileBytes(first.data(), 3, second.data(), 2, *world);
    const FileEdits edit(good);
    // Offsets of the pieces: magic, header 1, tdA, header 2, tdB, header 3, gD, end block.
    const size_t h1 = 2;
    // Each block header is 16 bytes, with the payload length in the word at offset 4. The next
    // header follows that payload, so h2 = 2 + 16 + l1.
    const int l1 = edit.lengthAt(h1);
    const size_t h2 = h1 + 16 + (size_t)l1;
    const int l2 = edit.lengthAt(h2);
    const size_t h3 = h2 + 16 + (size_t)l2;
    const int l3 = edit.lengthAt(h3);
    const size_t end = h3 + 16 + (size_t)l3;
    // A 16-byte end block follows gD. This assertion ties the computed offsets to the real file
    // size.
    ASSERT_EQ(good.size(), end + 16);
    auto number = [](int v) { return std::to_string(v); };
    const std::string bad = "必須ファイル：Vd2023b.binが不正です";
    // A block refusal names the block number, the tag read and the length read, with 0 for
    // anything the file ends before. For example, a file cut right after the magic gives 1-(0) and
    // 0, and one cut after the tag gives 1-(101) and 0.
    auto blockMessage = [&](int block, int tag, int length) {
        return bad + "　" + number(block) + "-(" + number(tag) + ")。" + number(length);
    };
    // A gD block one byte longer than the record.
    std::vector<uint8_t> longWorld(sizeof(GameData) + 1, 0);
    // The valid file is cut at header 3, and a gD block built from sizeof(GameData) + 1 zero bytes
    // is appended in its place.
    const std::string longGD = edit.cut(h3) + initBlockBytes(kTagInitGD, longWorld.data(), (int)longWorld.size());
    int32_t longLength;
    // The expected message uses the length word actually written for that block, read back from
    // its header.
    std::memcpy(&longLength, longGD.data() + h3 + 4, 4);

    // firstBlockAccepted marks the refusals from block 2 on. By then tdA has been read whole, so
    // its records must already be in the table.
    struct Case {
        const char* name;
        std::string bytes;  // "-": no file at all
        std::string message;
        int firstBlockAccepted;
        KeyRole wrongKey;  // kKeyRoleCount: the right keys
    } cases[] = {
        {"missing", "-", "必須ファイル：Vd2023b.binがオープンできません。", 0, kKeyRoleCount},
        {"empty", edit.cut(0), bad + "(ID)。0", 0, kKeyRoleCount},
        {"one byte", edit.cut(1), bad + "(ID)。1", 0, kKeyRoleCount},
        {"wrong magic", "TX" + good.substr(2), bad + "(ID)。2", 0, kKeyRoleCount},
        {"cut after magic", edit.cut(h1), blockMessage(1, 0, 0), 0, kKeyRoleCount},
        {"cut in header 1", edit.cut(h1 + 4), blockMessage(1, 101, 0), 0, kKeyRoleCount},
        {"cut in header 1 after length", edit.cut(h1 + 8), blockMessage(1, 101, l1), 0, kKeyRoleCount},
        {"cut after header 1", edit.cut(h1 + 16), blockMessage(1, 101, l1), 0, kKeyRoleCount},
        {"cut in tdA", edit.cut(h1 + 16 + (size_t)l1 / 2), blockMessage(1, 101, l1), 0, kKeyRoleCount},
        {"cut one byte short of tdA", edit.cut(h2 - 1), blockMessage(1, 101, l1), 0, kKeyRoleCount},
        {"tdA tag 102", edit.withWord(h1, 102), blockMessage(1, 102, l1), 0, kKeyRoleCount},
        {"tdA length 0", edit.withWord(h1 + 4, 0), blockMessage(1, 101, 0), 0, kKeyRoleCount},
        {"tdA length 1024001", edit.withWord(h1 + 4, 1024001), blockMessage(1, 101, 1024001), 0, kKeyRoleCount},
        {"tdA length not whole blocks", edit.withWord(h1 + 4, l1 - 1), blockMessage(1, 101, l1 - 1), 0, kKeyRoleCount},
        {"tdA wrong key", good, blockMessage(1, 101, l1), 0, kKeyTdAAes},
        {"tdA wrong XOR key", good, blockMessage(1, 101, l1), 0, kKeyInitXor},
        {"cut after tdA", edit.cut(h2), blockMessage(2, 0, 0), 1, kKeyRoleCount},
        {"cut in header 2", edit.cut(h2 + 8), blockMessage(2, 102, l2), 1, kKeyRoleCount},
        {"cut after header 2", edit.cut(h2 + 16), blockMessage(2, 102, l2), 1, kKeyRoleCount},
        {"cut in tdB", edit.cut(h3 - 1), blockMessage(2, 102, l2), 1, kKeyRoleCount},
        {"second block tag 103", edit.withWord(h2, 103), blockMessage(2, 103, l2), 1, kKeyRoleCount},
        {"tdB length 1024001", edit.withWord(h2 + 4, 1024001), blockMessage(2, 102, 1024001), 1, kKeyRoleCount},
        {"cut after tdB", edit.cut(h3), blockMessage(3, 0, 0), 1, kKeyRoleCount},
        {"cut in header 3", edit.cut(h3 + 12), blockMessage(3, 103, l3), 1, kKeyRoleCount},
        {"cut after header 3", edit.cut(h3 + 16), blockMessage(3, 103, l3), 1, kKeyRoleCount},
        {"cut in gD", edit.cut(h3 + 16 + (size_t)l3 / 2), blockMessage(3, 103, l3), 1, kKeyRoleCount},
        {"cut one byte short of gD", edit.cut(end - 1), blockMessage(3, 103, l3), 1, kKeyRoleCount},
        {"gD tag 102", edit.withWord(h3, 102), blockMessage(3, 102, l3), 1, kKeyRoleCount},
        {"gD length 256001", edit.withWord(h3 + 4, 256001), blockMessage(3, 103, 256001), 1, kKeyRoleCount},
        {"gD wrong key", good, blockMessage(3, 103, l3), 1, kKeyInitGDAes},
        {"gD longer than its record", longGD, blockMessage(3, 103, longLength), 1, kKeyRoleCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, so the missing-file case cannot see bytes left by an
        // earlier case.
        removeFile("Vd2023b.bin");
        if (c.bytes != "-") dir.write("Vd2023b.bin", c.bytes);
        // A wrong key holds only for its one case. resetKeySettings right after the load returns
        // the later cases to the right keys.
        if (c.wrongKey != kKeyRoleCount) setKeyText(c.wrongKey, "WrongKeyWrongKeyWrongKeyWrongKey");
        clearLogFile();
        // The fill patterns 0x5A and 0x6B show afterwards exactly which bytes a refused load
        // wrote.
        std::memset(trainTable, 0x5A, sizeof trainTable);
        std::memset(&gD, 0x6B, sizeof gD);
        EXPECT_EQ(loadInitFile(), -1);
        resetKeySettings();
        std::string text = log();
        EXPECT_NE(text.find(c.message + "\n"), std::string::npos) << text;
        std::vector<uint8_t> untouchedGD(sizeof gD, 0x6B);
        // Every case, including the refusals inside block 3, expects gD still all 0x6B.
        EXPECT_EQ(std::memcmp(&gD, untouchedGD.data(), sizeof gD), 0);
        // Where tdA was accepted, its three records must be copied. Every byte of the table after
        // them must still be 0x5A.
        size_t firstBytes = c.firstBlockAccepted ? 3 * sizeof(TrainRecord) : 0;
        if (c.firstBlockAccepted) {
            EXPECT_EQ(std::memcmp(trainTable, first.data(), firstBytes), 0);
        }
        const uint8_t* rest = reinterpret_cast<const uint8_t*>(trainTable) + firstBytes;
        size_t restBytes = sizeof trainTable - firstBytes;
        // std::count returns a signed difference type, hence the cast for the comparison.
        EXPECT_EQ(std::count(rest, rest + restBytes, 0x5A), (long)restBytes);
        // No refusal leaves tdB text kept for restoreTdB.
        EXPECT_EQ(initTdBLength(), 0);
    }
    // The reader never reads the end block: a file cut right before it loads.
    dir.write("Vd2023b.bin", edit.cut(end));
    EXPECT_EQ(loadInitFile(), 0);
}

TEST_F(InitFileTest, CountsOutsideTheirTablesRefuseTheFile) {
    struct Case {
        const char* message;  // the count and its value
        // spoil changes one count of the world before it is written. Captureless lambdas convert
        // to this plain function pointer.
        void (*spoil)(GameData&);
    } cases[] = {
        {"opCount)。4096", [](GameData& d) { d.opCount = 4096; }},
        {"opCount)。-1", [](GameData& d) { d.opCount = -1; }},
        {"nodeCount)。1200", [](GameData& d) { d.nodeCount = 1200; }},
        {"pathCount)。160", [](GameData& d) { d.pathCount = 160; }},
        {"lockCount)。36", [](GameData& d) { d.lockCount = 36; }},
        {"waitCount)。101", [](GameData& d) { d.waitCount = 101; }},
        {"stationNameCount)。129", [](GameData& d) { d.stationNameCount = 129; }},
        {"trainNameCount)。-5", [](GameData& d) { d.trainNameCount = -5; }},
        {"stationNameUserCount)。61", [](GameData& d) { d.stationName[kUserNameCountSlot][0] = 61; }},
        {"trainNameUserCount)。-1", [](GameData& d) { d.trainName[kUserNameCountSlot][0] = (char)-1; }},
        {"zaisenTable[7].count)。5", [](GameData& d) { d.zaisenTable[7].count = 5; }},
        {nullptr, [](GameData& d) {  // every count at its largest loads
             // Each refused value above is one past these: 4095, 1199, 159, 35, 100, 128 and 60,
             // and 4 for every zaisenTable entry. trainNameCount is also set to 128 here.
             d.opCount = 4095;
             d.nodeCount = 1199;
             d.pathCount = 159;
             d.lockCount = 35;
             d.waitCount = 100;
             d.stationNameCount = 128;
             d.trainNameCount = 128;
             d.stationName[kUserNameCountSlot][0] = 60;
             for (ZaisenEntry& e : d.zaisenTable) e.count = 4;
         }},
    };
    std::vector<TrainRecord> trains = makeTrains(2, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "largest");
        // A fresh world for each case, so only that case's one count differs from a valid world.
        auto world = makeWorld(3);
        c.spoil(*world);
        // tdB reuses the first of the two tdA records, since only the gD block is under test.
        ASSERT_EQ(writeInitFile("Vd2023b.bin", trains.data(), 2, trains.data(), 1, *world), 0);
        clearLogFile();
        std::memset(&gD, 0x6B, sizeof gD);
        int result = loadInitFile();
        if (c.message) {
            EXPECT_EQ(result, -1);
            // Count refusals are reported against block 3, with the field name and its value where
            // a block refusal puts the tag and length.
            EXPECT_NE(log().find(std::string("必須ファイル：Vd2023b.binが不正です　3-(") + c.message), std::string::npos)
                << log();
            // nodeCount still reading the 0x6B fill shows that gD was left alone.
            EXPECT_EQ(gD.nodeCount, 0x6B6B);
        } else {
            EXPECT_EQ(result, 0) << log();
            EXPECT_EQ(gD.opCount, 4095);
        }
    }
}

TEST_F(InitFileTest, SecondBlockWithADamagedStateIsFreed) {
    std::vector<TrainRecord> first = makeTrains(3, 6), second = makeTrains(5, 7);
    second[1].state = 300;  // becomes record 4
    auto world = makeWorld(4);
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 3, second.data(), 5, *world), 0);
    ASSERT_EQ(loadInitFile(), 0);
    // A damaged appended record makes restoreTdB report -1.
    EXPECT_EQ(restoreTdB(), -1);
    EXPECT_EQ(gD.trainCount, 8);  // the appended records stay counted
    // Every appended record is freed, not only the damaged one. Each gets state -1 and
    // activateMinute 14400, while the tdA records keep their states.
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(trainTable[i].state, -1) << i;
        EXPECT_EQ(trainTable[i].activateMinute, 14400) << i;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trainTable[i].state, first[(size_t)i].state);
    // The detail gives the tdB record count, the table index and the bad state: 5, 4 and 300.
    EXPECT_NE(log().find("初期設定ファイル(tdB)に異常を検出しました : 5-4-300"), std::string::npos) << log();
}

TEST_F(InitFileTest, DamagedFirstBlockRecordIsFreedToo) {
    std::vector<TrainRecord> first = makeTrains(3, 8), second = makeTrains(2, 9);
    // -2 is a state makeTrains never produces, and this record sits in tdA.
    first[1].state = -2;
    auto world = makeWorld(5);
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 3, second.data(), 2, *world), 0);
    // loadInitFile still accepts the file. The damage shows only in restoreTdB's result and its
    // log line.
    ASSERT_EQ(loadInitFile(), 0);
    EXPECT_EQ(restoreTdB(), -1);
    // The damaged tdA record is freed along with both appended records, while record 0 keeps its
    // state.
    EXPECT_EQ(trainTable[1].state, -1);
    EXPECT_EQ(trainTable[1].activateMinute, 14400);
    EXPECT_EQ(trainTable[0].state, first[0].state);
    EXPECT_EQ(trainTable[3].state, -1);
    EXPECT_EQ(trainTable[4].state, -1);
    // The line is the tdB one, giving count 2, index 1 and state -2.
    EXPECT_NE(log().find("初期設定ファイル(tdB)に異常を検出しました : 2-1--2"), std::string::npos) << log();
}

TEST_F(InitFileTest, SecondBlockThatWouldPassTheTemplateIsRefused) {
    std::vector<TrainRecord> first = makeTrains(895, 10), second = makeTrains(200, 11);
    auto world = makeWorld(6);
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 895, second.data(), 200, *world), 0);
    clearTrainTable();
    // The template record is copied before loading, to prove the refused append leaves it alone.
    TrainRecord templateBefore = trainTable[kTemplateTrain];
    ASSERT_EQ(loadInitFile(), 0);
    EXPECT_EQ(restoreTdB(), -1);
    // 895 + 200 exceeds 1023, so restoreTdB refuses the append and the count stays at tdA's 895.
    EXPECT_EQ(gD.trainCount, 895);
    EXPECT_EQ(std::memcmp(&trainTable[kTemplateTrain], &templateBefore, sizeof templateBefore), 0);
    // Record 895, the first one an append would fill, still matches the template bytes, so nothing
    // was appended.
    EXPECT_EQ(std::memcmp(&trainTable[895], &templateBefore, sizeof templateBefore), 0);
    EXPECT_NE(log().find("初期設定ファイル(tdB)の列車が多すぎます : 895 + 200 > 1023"), std::string::npos) << log();

    // 895 + 128 = 1023 still fits below the template.
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 895, second.data(), 128, *world), 0);
    // A total of exactly 1023 is accepted. restoreTdB returns 0 and the count becomes 1023.
    ASSERT_EQ(loadInitFile(), 0);
    EXPECT_EQ(restoreTdB(), 0);
    EXPECT_EQ(gD.trainCount, 1023);
}

TEST_F(InitFileTest, SecondBlockUnderAWrongKeyAppendsNothing) {
    std::vector<TrainRecord> first = makeTrains(3, 12), second = makeTrains(4, 13);
    auto world = makeWorld(7);
    ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 3, second.data(), 4, *world), 0);
    ASSERT_EQ(loadInitFile(), 0);
    clearLogFile();
    // Record 3 is filled with 0x5A so that any append would show.
    std::memset(&trainTable[3], 0x5A, sizeof(TrainRecord));
    // Changing the installation key between loading and restoring is enough to make the kept tdB
    // text fail to decode.
    setKeyText(kKeyInstallation, "AnotherMachineAnotherMachineAnotherMachine");
    EXPECT_EQ(restoreTdB(), -1);
    EXPECT_EQ(gD.trainCount, 3);
    // state is 16 bits, so two 0x5A bytes read as 0x5A5A: the record was not touched.
    EXPECT_EQ(trainTable[3].state, 0x5A5A);
    EXPECT_NE(log().find("初期設定ファイル(tdB)を復号できません"), std::string::npos) << log();
}

TEST_F(InitFileTest, TrainsTheRunModeDoesNotRunAreFreed) {
    struct Case {
        int16_t runFlg;
        int16_t expected[4];  // states after restoreTdB of categories 1, 3, 9, 10003
    } cases[] = {{0, {4, -1, -1, -1}}, {2, {4, -1, -1, -1}}, {3, {4, -1, -1, -1}}, {4, {4, -1, -1, -1}}};
    // The first two categories go into tdA and the last two into tdB.
    const int32_t categories[4] = {1, 3, 9, 10003};
    for (const Case& c : cases) {
        std::vector<TrainRecord> first = makeTrains(2, 14), second = makeTrains(2, 15);
        TrainRecord* all[4] = {&first[0], &first[1], &second[0], &second[1]};
        for (int k = 0; k < 4; ++k) {
            all[k]->category = categories[k];
            // Every record starts in state 4, so a freed record shows as -1.
            all[k]->state = 4;
        }
        auto world = makeWorld(8);
        ASSERT_EQ(writeInitFile("Vd2023b.bin", first.data(), 2, second.data(), 2, *world), 0);
        ASSERT_EQ(loadInitFile(), 0);
        // The run mode is changed only after loading, right before restoreTdB.
        gC.runFlg = c.runFlg;
        // restoreTdB still returns 0 when it frees records. In every mode tried, only the
        // category-1 record keeps state 4.
        EXPECT_EQ(restoreTdB(), 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(trainTable[k].state, c.expected[k]) << c.runFlg << " " << k;
    }
}

TEST_F(InitFileTest, NoSecondBlockSkips) {
    // With no kept tdB text, restoreTdB skips and logs -2 as the reason.
    dropInitTdB();
    EXPECT_EQ(restoreTdB(), -1);
    EXPECT_NE(log().find("初期設定ファイル(tdB)の入力がスキップされました : -2"), std::string::npos);
}
