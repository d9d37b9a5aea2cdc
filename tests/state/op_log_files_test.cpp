// Operation-log files: the layout written, the round trip, every refusal of the reader from
// hand-made bytes, the safe write, and taking an operation back out of the live log.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "state/build_profile.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/thumbnails.h"
#include "tests/support/file_edits.h"
#include "tests/support/headless_kit.h"
#include "tests/support/temp_dir.h"

namespace {

// Copies n raw bytes, zeros included, into a string so that structs can be joined into a file
// image.
std::string bytesOf(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Encrypts a buffer with the given AES and XOR key texts and returns the cipher as bytes.
std::string cipherOf(const std::vector<uint8_t>& plain, const char* aesKey, const char* xorKey) {
    int length = 0;
    // encodeBlock returns a heap buffer and its length through the pointer. The bytes are copied
    // out before std::free releases the buffer.
    uint8_t* cipher = encodeBlock(plain.data(), (int)plain.size(), aesKey, xorKey, &length);
    std::string out = bytesOf(cipher, (size_t)length);
    std::free(cipher);
    return out;
}

// The parts of a hand-made operation-log file, each changeable on its own.
struct OpLogParts {
    int32_t fileTag = kTagOpLogFile;
    // The plain gL bytes, zeroed and one OpLogHeader long. Cases push or pop a byte to build a
    // header of the wrong size.
    std::vector<uint8_t> header = std::vector<uint8_t>(sizeof(OpLogHeader), 0);
    int32_t blockTag = kTagOpLogBlock;
    // The plain operation table of kOpLogSize six-byte entries. Cases resize it to a count the
    // reader refuses.
    std::vector<uint8_t> log = std::vector<uint8_t>(sizeof(OpLogRecord) * kOpLogSize, 0);
    const char* headerAes = nullptr;  // null: the build's own keys
    int32_t lengthOverride = -1;      // the file header's length word, -1: the real one

    // These views over the plain bytes let a case set fields before bytes() encrypts them.
    OpLogHeader& gl() { return *reinterpret_cast<OpLogHeader*>(header.data()); }
    OpLogRecord& entry(int i) { return reinterpret_cast<OpLogRecord*>(log.data())[i]; }

    // Builds the file image in order: "TD", the 144-byte file header, the gL cipher, a 16-byte
    // block header, the table cipher, and an end block with 32767 in its last two words.
    std::string bytes() const {
        const std::string headerCipher =
            cipherOf(header, headerAes ? headerAes : keyText(kKeyGLAes), keyText(kKeyGLXor));
        const std::string logCipher = cipherOf(log, keyText(kKeyOpAes), keyText(kKeyOpXor));
        FileHeader fh;
        std::memset(&fh, 0, sizeof fh);
        fh.tag = fileTag;
        // The length word is the gL cipher size, 48 bytes in the round-trip test for the 36-byte
        // gL.
        fh.length = lengthOverride >= 0 ? lengthOverride : (int32_t)headerCipher.size();
        fh.minute = 600;
        fh.runMode = 3;
        std::snprintf(fh.description, sizeof fh.description, "（通常実行，10:00開始）");
        BlockHeader block = {blockTag, (int32_t)logCipher.size(), 0, 0}, end = {kEndBlockTag, 0, 32767, 32767};
        return "TD" + bytesOf(&fh, sizeof fh) + headerCipher + bytesOf(&block, sizeof block) + logCipher +
               bytesOf(&end, sizeof end);
    }
};

// A valid log of n entries, one every few ticks from 10:00.
OpLogParts validParts(int n) {
    OpLogParts p;
    p.gl().sdataFlg = 12;
    p.gl().chienTime = 900;
    p.gl().runFlg = 3;
    p.gl().rinjiOpt = 2;
    p.gl().closedPlatform[4] = 1;
    p.gl().XopCnt = (int16_t)n;
    // Entry i runs at minute 600 + i / 4 and tick (i % 4) * 8, with op 1 + i % 11. Entry 5, for
    // example, is minute 601, tick 8, op 6.
    for (int i = 0; i < n; ++i) p.entry(i) = {(int16_t)(600 + i / 4), (int16_t)(i % 4 * 8), (int16_t)(1 + i % 11)};
    return p;
}

// Each test runs under Ed2023 with default keys, an empty log, a SaveData folder in the temp
// directory and replayState 0. TearDown restores the profile, keys, log level and replay state for
// the next test.
class OpLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        std::filesystem::create_directory(dir.path() + "/SaveData");
        clearLogFile();
        replayState = 0;
    }
    void TearDown() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        gC.logLevel = 0;
        replayState = 0;
    }
    std::string log() const { return dir.read(logFileName()); }
    int logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    TempDir dir;
};

}  // namespace

TEST_F(OpLogFileTest, TheFileHoldsTheHeaderGLAndTheWholeTable) {
    // Only seven entries are set and the rest are zero, yet the whole table is written.
    std::memset(&gD.opLog, 0, sizeof gD.opLog);
    for (int i = 0; i < 7; ++i) gD.opLog[i] = {(int16_t)(500 + i), (int16_t)i, (int16_t)(i + 1)};
    gD.opCount = 7;
    gD.clockMinute = 777;
    gC.runFlg = 4;
    // The file header's description is compared against gameDescription below.
    std::snprintf(gameDescription, sizeof gameDescription, "（遅延回復，15:00開始，臨時列車：少，番線：[]）");
    gL = {};
    gL.sdataFlg = 13;
    gL.runFlg = 4;
    gL.XopCnt = gD.opCount;
    ASSERT_EQ(saveOpLog("03"), 0);

    const std::string file = dir.read("SaveData/Vd2023LG03.bin");
    // The total is 2 bytes of magic, the 144-byte file header, 48 bytes of gL cipher, the 16-byte
    // block header, 24592 bytes of table cipher and the 16-byte end block: 24818 in all.
    ASSERT_EQ(file.size(), 2u + 144 + 48 + 16 + 24592 + 16);
    EXPECT_EQ(file.substr(0, 2), "TD");
    FileHeader fh;
    std::memcpy(&fh, file.data() + 2, sizeof fh);
    EXPECT_EQ(fh.tag, 108);
    EXPECT_EQ(fh.length, 48);
    EXPECT_EQ(fh.minute, 777);
    EXPECT_EQ(fh.runMode, 4);
    EXPECT_STREQ(fh.description, gameDescription);
    BlockHeader block, end;
    std::memcpy(&block, file.data() + 2 + 144 + 48, 16);
    std::memcpy(&end, file.data() + file.size() - 16, 16);
    EXPECT_EQ(block.tag, 109);
    // 24592 is the 24576 plain bytes of 4096 six-byte entries, plus 16.
    EXPECT_EQ(block.length, 24592);
    EXPECT_EQ(block.word2, 0);
    EXPECT_EQ(end.tag, 255);
    EXPECT_EQ(end.word2, 32767);
    // Saving goes through the .tmp name, as the next two tests show, and leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG03.bin.tmp"));

    const OpLogHeader saved = gL;
    gL = {};
    // replayLog is filled with 0x5A, so the comparison proves the whole table was read back.
    std::memset(replayLog, 0x5A, sizeof replayLog);
    ASSERT_EQ(loadOpLog("03"), 0);
    // The load restores gL exactly and puts the table into replayLog, not into gD.opLog.
    EXPECT_EQ(std::memcmp(&gL, &saved, sizeof gL), 0);
    EXPECT_EQ(std::memcmp(replayLog, gD.opLog, sizeof replayLog), 0);
}

TEST_F(OpLogFileTest, EachBuildNamesAndTagsItsOwnLogs) {
    struct Case {
        Deliverable id;
        const char* file;
        int32_t tag;
        const char* word;
    } cases[] = {
        {Deliverable::Ed2025, "SaveData/Vd2025LG01.bin", 108, "操作ログ"},
        {Deliverable::UserData, "SaveData/Vd2023UserLU01.bin", 98, "操作ログ(U)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        selectProfile(c.id);
        applyBuildProfile();
        // runPrefix is matched to the file each build writes: productCode for the edition and a
        // fixed prefix for the user-data build.
        std::snprintf(runPrefix, sizeof runPrefix, "%s", c.id == Deliverable::UserData ? "Vd2023User" : productCode);
        gL = {};
        gL.XopCnt = 0;
        ASSERT_EQ(saveOpLog("01"), 0);
        const std::string file = dir.read(c.file);
        ASSERT_GT(file.size(), 6u);
        int32_t tag = 0;
        std::memcpy(&tag, file.data() + 2, 4);
        EXPECT_EQ(tag, c.tag);
        // The restored-gL line, naming the build's word and the 36-byte gL, is checked at log
        // level 3. The level then goes back to 0.
        gC.logLevel = 3;
        EXPECT_EQ(loadOpLog("01"), 0);
        gC.logLevel = 0;
        EXPECT_TRUE(logHas(std::string(c.word) + "データ gL(s)を回復しました : 36\n")) << log();
    }
}

TEST_F(OpLogFileTest, AnEditionRefusesALogOfAUserDataBuild) {
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");  // both builds then name the same file
    gL = {};
    // The user-data build writes LU02 with tag 98.
    ASSERT_EQ(saveOpLog("02"), 0);
    const std::string userFile = dir.read("SaveData/Vd2023LU02.bin");
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
    // Copying the user file under the edition's LG name leaves its tag as the one difference the
    // edition reader sees.
    dir.write("SaveData/Vd2023LG02.bin", userFile);
    // A tag from the other build is a block-1 refusal (-2), not an open failure.
    EXPECT_EQ(loadOpLog("02"), -2);
    EXPECT_TRUE(logHas("操作ログファイル：SaveData\\Vd2023LG02.binが不正です　1-(98)。48\n")) << log();
}

TEST_F(OpLogFileTest, EveryRefusalOfTheReader) {
    const std::string good = validParts(12).bytes();
    const FileEdits edit(good);
    // Builds an n-entry valid file after applying one change to its parts.
    auto parts = [](int n, auto change) {
        OpLogParts p = validParts(n);
        change(p);
        return p.bytes();
    };
    // The operation block header sits behind the magic, the 144-byte file header and the 48-byte
    // gL cipher, at offset 194.
    const size_t blockAt = 2 + 144 + 48;
    const std::string name = "操作ログファイル：SaveData\\Vd2023LG05.bin";
    enum Kept { kNothing, kHeader, kBoth };  // what a refusal has already replaced
    struct Case {
        const char* what;
        std::string bytes;  // "-": no file
        int result;
        std::string message;
        Kept replaced;
    } cases[] = {
        {"missing", "-", -1, name + "がオープンできません。", kNothing},
        {"empty", "", -1, name + "が不正です(ID)。0", kNothing},
        {"one byte", "T", -1, name + "が不正です(ID)。1", kNothing},
        {"wrong magic", "DT" + good.substr(2), -1, name + "が不正です(ID)。2", kNothing},
        {"cut in the file header", edit.cut(40), -2, name + "が不正です　1-(108)。48", kNothing},
        {"save tag 36", edit.withWord(2, 36), -2, name + "が不正です　1-(36)。48", kNothing},
        {"length 0", edit.withWord(6, 0), -2, name + "が不正です　1-(108)。0", kNothing},
        {"length 1024001", edit.withWord(6, 1024001), -2, name + "が不正です　1-(108)。1024001", kNothing},
        {"gL cut short", edit.cut(2 + 144 + 20), -2, name + "が不正です　1-(108)。48", kNothing},
        {"gL under another key", parts(12, [](OpLogParts& p) { p.headerAes = "AnotherKeyOf16ch"; }), -2,
         name + "が不正です　1-(108)。48", kNothing},
        {"gL of 37 bytes",
         parts(12, [](OpLogParts& p) { p.header.push_back(0); }), -2, name + "が不正です　1-(108)。48", kNothing},
        {"gL of 35 bytes",
         parts(12, [](OpLogParts& p) { p.header.pop_back(); }), -2, name + "が不正です　1-(108)。48", kNothing},
        {"no operation block", edit.cut(blockAt), -2, name + "が不正です　2-(0)。0", kHeader},
        {"block tag 106", edit.withWord(blockAt, 106), -2, name + "が不正です　2-(106)。24592", kHeader},
        {"block length 0", edit.withWord(blockAt + 4, 0), -2, name + "が不正です　2-(109)。0", kHeader},
        {"block length 256001", edit.withWord(blockAt + 4, 256001), -2, name + "が不正です　2-(109)。256001", kHeader},
        {"block cut short", edit.cut(blockAt + 16 + 1000), -2, name + "が不正です　2-(109)。24592", kHeader},
        {"a table of 4097 entries",
         parts(12, [](OpLogParts& p) { p.log.resize(p.log.size() + 6, 0); }), -2,
         name + "が不正です　2-(109)。24592", kHeader},
        {"a table of 4095 entries",
         parts(12, [](OpLogParts& p) { p.log.resize(p.log.size() - 6); }), -2,
         name + "が不正です　2-(109)。24576", kHeader},
        {"XopCnt 5000", parts(12, [](OpLogParts& p) { p.gl().XopCnt = 5000; }), -3,
         name + "の内容が不正です　(-3)。", kBoth},
        {"XopCnt -1, entries bad too",
         parts(12, [](OpLogParts& p) {
             // XopCnt -1 is refused with -3, and op 999 in entry 0 changes nothing about the
             // result.
             p.gl().XopCnt = -1;
             p.entry(0).op = 999;
         }),
         -3, name + "の内容が不正です　(-3)。", kBoth},
        {"minute 1801 at 3, tick 61 at 7",
         parts(12, [](OpLogParts& p) {
             // The table is checked in order, so entry 3's fault decides the code. Minute 1801
             // there gives -5.
             p.entry(3).minute = 1801;
             p.entry(7).tick = 61;
         }),
         -5, name + "の内容が不正です　(-5)。", kBoth},
        {"tick 61 at 3, minute 1801 at 7",
         parts(12, [](OpLogParts& p) {
             // The same two faults are swapped here. Tick 61 now sits at entry 3, and the code is
             // -4.
             p.entry(7).minute = 1801;
             p.entry(3).tick = 61;
         }),
         -4, name + "の内容が不正です　(-4)。", kBoth},
        {"minute -1 and code 300 in one entry",
         parts(12, [](OpLogParts& p) {
             // Both faults sit in one entry, and the expected code is -6.
             p.entry(5).minute = -1;
             p.entry(5).op = 300;
         }),
         -6, name + "の内容が不正です　(-6)。", kBoth},
        {"negative tick", parts(12, [](OpLogParts& p) { p.entry(11).tick = -1; }), -5,
         name + "の内容が不正です　(-5)。", kBoth},
        {"the limits themselves pass",
         parts(12, [](OpLogParts& p) { p.entry(11) = {1800, 60, 256}; p.entry(0) = {0, 0, 0}; }), 0, "", kBoth},
        {"entries behind XopCnt are not examined",
         parts(12, [](OpLogParts& p) { p.entry(12) = {-5, -5, -5}; }), 0, "", kBoth},
        {"the full count of 4095",
         parts(kOpLogMax, [](OpLogParts&) {}), 0, "", kBoth},
    };
    // A sentinel gL of 111s. Any changed field means the reader replaced gL.
    const OpLogHeader sentinelHeader = {111, 111, 111, 111, {}, 111, 111};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.path() + "/SaveData/Vd2023LG05.bin");
        if (c.bytes != "-") dir.write("SaveData/Vd2023LG05.bin", c.bytes);
        clearLogFile();
        gL = sentinelHeader;
        std::memset(replayLog, 0x5A, sizeof replayLog);
        EXPECT_EQ(loadOpLog("05"), c.result);
        // A case without a message must leave no refusal word in the log at all.
        if (!c.message.empty()) {
            EXPECT_TRUE(logHas(c.message + "\n")) << log();
        } else {
            EXPECT_EQ(log().find("不正"), std::string::npos) << log();
        }
        const int headerKept = std::memcmp(&gL, &sentinelHeader, sizeof gL) == 0;
        // The first entry and the entry at kOpLogMax still holding 0x5A5A mean the table was not
        // copied.
        const int logKept = replayLog[0].minute == 0x5A5A && replayLog[kOpLogMax].op == 0x5A5A;
        // Open, magic and block-1 refusals leave both gL and the table alone. Block-2 refusals
        // replace gL only. Content refusals (-3 to -6) and successes replace both.
        EXPECT_EQ(headerKept, c.replaced == kNothing);
        EXPECT_EQ(logKept, c.replaced != kBoth);
    }
}

TEST_F(OpLogFileTest, ALogThatCannotBeCreatedKeepsTheOldOne) {
    gL = {};
    gL.XopCnt = 1;
    gD.opLog[0] = {600, 1, 3};
    ASSERT_EQ(saveOpLog("04"), 0);
    const std::string before = dir.read("SaveData/Vd2023LG04.bin");
    // A folder at the .tmp name makes creating the new file fail.
    std::filesystem::create_directory(dir.path() + "/SaveData/Vd2023LG04.bin.tmp");  // the temporary name is taken
    gD.opLog[0] = {700, 1, 3};
    EXPECT_EQ(saveOpLog("04"), -1);
    // The save fails with -1, and the existing file with minute 600 is unchanged.
    EXPECT_EQ(dir.read("SaveData/Vd2023LG04.bin"), before);
    EXPECT_TRUE(logHas("操作ログファイル：SaveData\\Vd2023LG04.binが作成できません。\n")) << log();
}

TEST_F(OpLogFileTest, AFailedWriteKeepsTheOldLogAndIsReported) {
    gL = {};
    ASSERT_EQ(saveOpLog("06"), 0);
    const std::string before = dir.read("SaveData/Vd2023LG06.bin");
    // No file may grow past 4,000 bytes: the new log cannot be written whole (the log's lines stay below).
    struct rlimit old {};
    // The current limit is kept so it can be restored. SIGXFSZ is ignored, so going over the limit
    // fails the write instead of ending the process.
    getrlimit(RLIMIT_FSIZE, &old);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 4000 bytes is far below the 24818 a log file needs.
    small.rlim_cur = 4000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    clearLogFile();
    gL.XopCnt = 2;
    const int result = saveOpLog("06");
    // The limit and handler are restored before the checks run, so no later write in the process
    // is held to 4000 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.read("SaveData/Vd2023LG06.bin"), before);
    // The partly written temporary is removed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG06.bin.tmp"));
    EXPECT_TRUE(logHas("操作ログファイル：SaveData\\Vd2023LG06.binの書き込みに失敗しました。\n")) << log();
}

TEST_F(OpLogFileTest, UndoTakesTheLastOperationBackOutsideAReplay) {
    struct Case {
        const char* what;
        int32_t replay;
        int16_t count;
        int16_t countAfter;
        int clearedAt;  // -1: the log is untouched
    } cases[] = {
        {"three entries", 0, 3, 2, 2},
        {"an empty log stays empty and clears entry 0", 0, 0, 0, 0},
        {"a count beyond the table is held at its last entry", 0, 5000, kOpLogMax, kOpLogMax},
        {"replaying", 1, 3, 3, -1},
        {"replay ended", 2, 3, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every entry is made nonzero so the one cleared entry stands out.
        for (int i = 0; i < kOpLogSize; ++i) gD.opLog[i] = {601, 2, 7};
        gD.opCount = c.count;
        replayState = c.replay;
        // With replayState 0, undo lowers opCount by one and clears the entry at the new count, so
        // 3 becomes 2 and entry 2 is cleared. A count of 0 stays 0 and clears entry 0. 5000 is
        // held to kOpLogMax and that entry is cleared. With replayState 1 or 2 nothing changes.
        undoOpLog();
        EXPECT_EQ(gD.opCount, c.countAfter);
        for (int i = 0; i < kOpLogSize; ++i) {
            const OpLogRecord& e = gD.opLog[i];
            const int cleared = e.minute == 0 && e.tick == 0 && e.op == 0;
            ASSERT_EQ(cleared, i == c.clearedAt) << i;
        }
    }
}

// [SECTION] the list

namespace {

// A file that is only "TD" and a file header: all that the list reads.
std::string headerOnly(int32_t tag, int32_t minute, int32_t runMode, const char* description) {
    // Length 48 matches a real gL cipher. No cipher follows, since the list reads only the header.
    FileHeader h;
    std::memset(&h, 0, sizeof h);
    h.tag = tag;
    h.length = 48;
    h.minute = minute;
    h.runMode = runMode;
    std::snprintf(h.description, sizeof h.description, "%s", description);
    return "TD" + bytesOf(&h, sizeof h);
}

// One character per slot, 'x' for used, so a whole list compares as one string.
std::string usedSlots() {
    std::string used;
    for (int s = 0; s < kSlotListSize; ++s) used += opLogFileList.info[s].used ? 'x' : '.';
    return used;
}

}  // namespace

TEST_F(OpLogFileTest, TheListTakesTheLogsOfItsOwnBuild) {
    const char* description = "（通常実行，10:00開始，臨時列車：中，番線：[○○○]）";
    gC.logLevel = 2;
    dir.write("SaveData/Vd2023LG01.bin", headerOnly(108, 600, 3, description));
    dir.write("SaveData/Vd2023LG10.bin", headerOnly(108, 1000, 0, description));
    dir.write("SaveData/Vd2023LG.bin", headerOnly(108, 700, 1, description));  // no digits: slot 11
    dir.write("SaveData/Vd2023LG12.bin", headerOnly(108, 700, 1, description));  // no such slot
    dir.write("SaveData/Vd2023LG-3.bin", headerOnly(108, 700, 1, description));  // nor here
    dir.write("SaveData/Vd2023LG+4.bin", headerOnly(108, 800, 1, description));  // slot 4
    dir.write("SaveData/Vd2023LG05.bin", headerOnly(36, 700, 1, description));   // a save's header
    dir.write("SaveData/Vd2023LG06.bin", "XX");
    dir.write("SaveData/Vd2023LU07.bin", headerOnly(98, 700, 1, description));   // a user-data log
    dir.write("SaveData/Vd2023sv02.bin", headerOnly(36, 700, 1, description));   // a save
    opLogListReady = 0;
    // Each file goes into the slot named by its digits. Of the files written, only LG01, LG+4,
    // LG10 and the digitless LG are taken, as slots 1, 4, 10 and 11.
    EXPECT_EQ(listOpLogFiles(), 0);
    EXPECT_EQ(opLogListReady, 1);
    EXPECT_EQ(usedSlots(), ".x..x.....xx");
    EXPECT_EQ(opLogFileList.info[4].minute, 800);
    // Slot 4, taken from "+4", is not logged as out of range.
    EXPECT_FALSE(logHas("【範囲外】")) << log();
    EXPECT_EQ(opLogFileList.info[1].minute, 600);
    EXPECT_EQ(opLogFileList.info[1].runMode, 3);
    EXPECT_GE(opLogFileList.info[1].year, 2024);
    // The title holds two strings 64 bytes apart.
    EXPECT_STREQ(opLogFileList.title[1], "通常実行，10:00開始");
    EXPECT_STREQ(opLogFileList.title[1] + 64, "臨時列車：中，手動");
    EXPECT_EQ(opLogFileList.info[11].minute, 700);
    EXPECT_EQ(saveListReady, 0);  // the save list is a list of its own
    // Refused files are logged with the same block-1 and (ID) forms the reader uses, between the
    // start and end lines.
    const char* lines[] = {
        "操作ログファイル情報の取得を開始しました。",
        "操作ログファイル：SaveData\\Vd2023LG05.binが不正です　1-(36)。48",
        "操作ログファイル：SaveData\\Vd2023LG06.binが不正です(ID)。2",
        "操作ログファイル情報の取得を終了しました。",
    };
    for (const char* line : lines) EXPECT_TRUE(logHas(std::string(line) + "\n")) << line << log();

    // The user-data runtime reads its own logs only.
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");
    listOpLogFiles();
    // With the same prefix, the user-data build takes only LU07, as slot 7.
    EXPECT_EQ(usedSlots(), ".......x....");

    // Clearing empties every slot, drops the ready flag and sets every thumbnail handle to -1.
    clearOpLogFileList();
    EXPECT_EQ(usedSlots(), "............");
    EXPECT_EQ(opLogListReady, 0);
    for (int s = 0; s < kSlotListSize; ++s) EXPECT_EQ(opLogFileList.thumb[s], -1);
}

TEST_F(OpLogFileTest, ALogCarriesItsThumbnailIntoTheList) {
    // The thumbnail path needs the headless graphics kit.
    ASSERT_NO_FATAL_FAILURE(startHeadlessKit());
    gL = {};
    ASSERT_EQ(saveOpLog("01"), 0);  // no game picture yet: no thumbnail
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023LG01.bmp"));
    // A 240 × 128 soft image captured from the screen becomes the thumbnail that the next save
    // writes.
    thumbImage = MakeSoftImage(240, 128);
    ASSERT_NE(thumbImage, -1);
    ASSERT_EQ(GetDrawScreenSoftImage(0, 0, 240, 128, thumbImage), 0);
    ASSERT_EQ(saveOpLog("02"), 0);
    const std::string bmp = dir.read("SaveData/Vd2023LG02.bmp");
    // The size is a 54-byte BMP header plus 128 rows of 240 three-byte pixels. A 720-byte row is
    // already a multiple of 4, so there is no row padding: 92214 bytes.
    ASSERT_EQ(bmp.size(), 54u + 240 * 3 * 128);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    listOpLogFiles();
    EXPECT_EQ(usedSlots(), ".xx.........");
    // The log saved without a picture lists with no thumbnail handle, while the other gets a 240 ×
    // 128 graph.
    EXPECT_EQ(opLogFileList.thumb[1], -1);
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphSize(opLogFileList.thumb[2], &w, &h), 0);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 128);
    // The soft image is deleted and the handle reset so later tests start with no thumbnail.
    DeleteSoftImage(thumbImage);
    thumbImage = -1;
    endHeadlessKit();
}
