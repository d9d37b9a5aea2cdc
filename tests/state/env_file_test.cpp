// The environment file: round trip, every refusal from hand-made bytes, the safe write.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "state/build_profile.h"
#include "state/container.h"
#include "state/env_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/file_edits.h"
#include "tests/support/temp_dir.h"

namespace {

void fillConfig(GameConfig* c, int seed) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(c);
    // Byte i gets (i * 13 + seed) mod 256, so neighbouring bytes differ and each seed gives other
    // settings. For example, byte 2 under seed 1 is 27.
    for (size_t i = 0; i < sizeof *c; ++i) bytes[i] = (uint8_t)(i * 13 + (size_t)seed);
    c->logLevel = 0;  // keeps the test's log quiet
}

// "TD", a block of tag 107 over plain bytes of any length under the gC keys, the end block.
std::string envBytes(const std::vector<uint8_t>& plain, int32_t tag = kTagGC) {
    int length = 0;
    // encodeBlock returns a buffer that is freed below, and it reports the encrypted size through
    // length.
    uint8_t* cipher = encodeBlock(plain.data(), (int)plain.size(), keyText(kKeyGCAes), keyText(kKeyGCXor), &length);
    BlockHeader header = {tag, length, 0, 0}, end = {kEndBlockTag, 0, 32767, 32767};
    // The layout is 2 magic bytes, a 16-byte header, the encrypted bytes, and a 16-byte end block.
    std::string out = "TD" + std::string(reinterpret_cast<char*>(&header), 16) +
                      std::string(reinterpret_cast<char*>(cipher), (size_t)length) +
                      std::string(reinterpret_cast<char*>(&end), 16);
    std::free(cipher);
    return out;
}

class EnvFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        clearLogFile();
    }
    void TearDown() override {
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        gC.logLevel = 0;
    }
    std::string log() { return dir.read("Vd2023x.log"); }
    TempDir dir;
};

}  // namespace

TEST_F(EnvFileTest, SavedSettingsComeBackByteForByte) {
    GameConfig saved;
    fillConfig(&saved, 1);
    gC = saved;
    ASSERT_EQ(saveEnvFile(), 0);
    std::string file = dir.read("Vd2023z.bin");
    // 258 = 2 + 16 + 224 + 16. The 208-byte GameConfig is stored as 224 encrypted bytes.
    ASSERT_EQ(file.size(), 2u + 16 + 224 + 16);
    EXPECT_EQ(file.substr(0, 2), "TD");
    BlockHeader header, end;
    std::memcpy(&header, file.data() + 2, 16);
    std::memcpy(&end, file.data() + 2 + 16 + 224, 16);
    EXPECT_EQ(header.tag, 107);
    EXPECT_EQ(header.length, 224);
    EXPECT_EQ(header.word2, 0);
    EXPECT_EQ(end.tag, 255);
    EXPECT_EQ(end.word3, 32767);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Vd2023z.bin.tmp"));
    // gC is cleared, so the memcmp proves every byte came from the file.
    std::memset(&gC, 0, sizeof gC);
    EXPECT_EQ(loadEnvFile(), 0);
    EXPECT_EQ(std::memcmp(&gC, &saved, sizeof gC), 0);
}

TEST_F(EnvFileTest, EveryRefusalKeepsTheDefaults) {
    std::vector<uint8_t> plain(sizeof(GameConfig), 0x21);
    const std::string good = envBytes(plain);
    // Offsets 2 and 6 hold the header's tag and length words, as the messages for withWord show.
    const FileEdits edit(good);
    const std::string bad = "環境ファイル：Vd2023z.binが不正なので、初期値で起動します";
    struct Case {
        const char* name;
        std::string bytes;  // "-": no file
        int result;
        std::string message;
        KeyRole wrongKey;
    } cases[] = {
        {"missing", "-", -1, "環境ファイル：Vd2023z.binがないので、初期値で起動します。", kKeyRoleCount},
        {"empty", "", -1, bad + "(ID)。0", kKeyRoleCount},
        {"one byte", "T", -1, bad + "(ID)。1", kKeyRoleCount},
        {"wrong magic", "DT" + good.substr(2), -1, bad + "(ID)。2", kKeyRoleCount},
        {"cut after magic", edit.cut(2), -2, bad + "　1-(0)。0", kKeyRoleCount},
        {"cut in header", edit.cut(10), -2, bad + "　1-(107)。224", kKeyRoleCount},
        {"cut after header", edit.cut(18), -2, bad + "　1-(107)。224", kKeyRoleCount},
        {"cut in block", edit.cut(18 + 100), -2, bad + "　1-(107)。224", kKeyRoleCount},
        {"block of tag 106", edit.withWord(2, 106), -2, bad + "　1-(106)。224", kKeyRoleCount},
        {"length 0", edit.withWord(6, 0), -2, bad + "　1-(107)。0", kKeyRoleCount},
        {"length 256001", edit.withWord(6, 256001), -2, bad + "　1-(107)。256001", kKeyRoleCount},
        {"wrong AES key", good, -2, "環境設定 gC(z)を復号できないので、初期値で起動します : 224", kKeyGCAes},
        {"wrong XOR key", good, -2, "環境設定 gC(z)を復号できないので、初期値で起動します : 224", kKeyGCXor},
        {"207 bytes", envBytes(std::vector<uint8_t>(207, 0x21)), 0,
         "環境設定 gC(z)が不正なので、初期値で起動します : 208 - 207", kKeyRoleCount},
        {"209 bytes", envBytes(std::vector<uint8_t>(209, 0x21)), 0,
         "環境設定 gC(z)が不正なので、初期値で起動します : 208 - 209", kKeyRoleCount},
    };
    // A missing file, an empty one or a wrong magic gives -1, with the number of magic bytes found
    // after "(ID)". A damaged header or block, or a failed decryption, gives -2. A block of the
    // wrong size returns 0. In every case gC stays untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.path() + "/Vd2023z.bin");
        if (c.bytes != "-") dir.write("Vd2023z.bin", c.bytes);
        // Only one key role is wrong per case. It is reset right after the load so the next case
        // encodes with the right keys.
        if (c.wrongKey != kKeyRoleCount) setKeyText(c.wrongKey, "WrongKeyWrongKeyWrongKeyWrongKey");
        clearLogFile();
        // 0x44 in every byte shows any write by a refused load.
        std::memset(&gC, 0x44, sizeof gC);
        EXPECT_EQ(loadEnvFile(), c.result);
        resetKeySettings();
        EXPECT_NE(log().find(c.message + "\n"), std::string::npos) << log();
        std::vector<uint8_t> untouched(sizeof gC, 0x44);
        EXPECT_EQ(std::memcmp(&gC, untouched.data(), sizeof gC), 0);
    }
}

TEST_F(EnvFileTest, AFileThatCannotBeCreatedKeepsTheOldOne) {
    fillConfig(&gC, 2);
    ASSERT_EQ(saveEnvFile(), 0);
    const std::string before = dir.read("Vd2023z.bin");
    // A folder under the temporary name makes the new file impossible to create.
    std::filesystem::create_directory(dir.path() + "/Vd2023z.bin.tmp");  // the temporary name is taken
    fillConfig(&gC, 3);
    EXPECT_EQ(saveEnvFile(), -1);
    EXPECT_EQ(dir.read("Vd2023z.bin"), before);
    EXPECT_NE(log().find("環境ファイル：Vd2023z.binが作成できません。"), std::string::npos);
}

TEST_F(EnvFileTest, AFailedWriteKeepsTheOldFileAndIsReported) {
    fillConfig(&gC, 4);
    ASSERT_EQ(saveEnvFile(), 0);
    const std::string before = dir.read("Vd2023z.bin");
    // No file may grow past 200 bytes: the 258 bytes of the new file cannot all be written (the log's
    // one line stays below the limit).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored, so a write past the limit fails with an error rather than ending the
    // process. The old limit and handler come back before the checks run.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    clearLogFile();
    fillConfig(&gC, 5);
    int result = saveEnvFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.read("Vd2023z.bin"), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Vd2023z.bin.tmp"));
    EXPECT_NE(log().find("環境ファイル：Vd2023z.binの書き込みに失敗しました。"), std::string::npos) << log();
}

TEST_F(EnvFileTest, Edition2025KeepsThePlayersOwnScoreChoice) {
    struct Case {
        Deliverable id;
        int year;
        int16_t stored;
    } cases[] = {{Deliverable::Ed2025, 2025, 0}, {Deliverable::Ed2024, 2024, 1}};
    for (const Case& c : cases) {
        selectProfile(c.id);
        applyBuildProfile();
        timetableYear = c.year;
        setOptionDefaults();
        // Under Ed2025 the file keeps hideScoreKept (0) rather than the forced 1. Under Ed2024 it
        // keeps 1. The value 7 shows that the load overwrote hideScore.
        gC.hideScore = 1;  // forced by the rules from 2025
        hideScoreKept = 0;
        ASSERT_EQ(saveEnvFile(), 0);
        EXPECT_EQ(gC.hideScore, 1);
        gC.hideScore = 7;
        ASSERT_EQ(loadEnvFile(), 0);
        EXPECT_EQ(gC.hideScore, c.stored) << c.year;
    }
}
