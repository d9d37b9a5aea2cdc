// The text settings file, the temporary files and the key settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/text.h"
#include "state/build_profile.h"
#include "state/config_text.h"
#include "state/env_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "tests/support/temp_dir.h"

namespace {

class ConfigTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test begins from the Ed2023 profile, the default keys and an empty log, because the
        // profile, keys and settings are globals that earlier tests may have changed.
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
        clearLogFile();
        reset();
    }
    // Puts the profile and keys back, so a test that switched the build or loaded other keys does
    // not leak into the next test.
    void TearDown() override {
        reset();
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        resetKeySettings();
    }
    static void reset() {
        gC.logLevel = 0;
        dbgspd = winflg = mouseB = xScore = 0;
    }
    // The log's messages, one a line, without the date and time.
    std::string messages() {
        // Drops the first 18 bytes of each log line (the date and time) and ends each message with
        // "|". This expects every line to end in a newline.
        std::string out, text = dir.read("Vd2023x.log");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            out += text.substr(at + 18, end - at - 18) + "|";
            at = end + 1;
        }
        return out;
    }
    TempDir dir;
};

// The closing line that loadConfigText logs after reading the whole file.
const char* kDone = "環境ファイル：Vd2023d.cnfの入力が正常終了しました。|";

}  // namespace

TEST_F(ConfigTextTest, EachLineSetsItsKeyOrIsDroppedOrLogged) {
    struct Case {
        const char* line;  // behind "dbgflg=3\n", which makes the debug lines visible
        Deliverable build;
        int logLevel, dbgspd, winflg, mouseB, xScore;
        std::string logged;  // between the first line's confirmation and the closing line
    } cases[] = {
        {"dbgflg=2\n", Deliverable::Ed2023, 2, 0, 0, 0, 0, "dbgflg2 を設定しました。|"},
        {"dbgflg=4\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},
        {"dbgflg=x\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},
        {"dbgflg=2 and more\n", Deliverable::Ed2023, 2, 0, 0, 0, 0, "dbgflg2 を設定しました。|"},
        {"dbgflg=\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},  // too short
        {" dbgflg=2\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, " dbgflg=2|"},
        {"#dbgflg=2\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},
        {"dbgspd=1\n", Deliverable::Ed2023, 3, 1, 0, 0, 0, "dbgspd1 を設定しました。|"},
        {"winflg=1\r\n", Deliverable::Ed2023, 3, 0, 1, 0, 0, "winflg1 を設定しました。|"},
        {"mouseB=1\tcomment\n", Deliverable::Ed2023, 3, 0, 0, 1, 0, "mouseB1 を設定しました。|"},
        {"mouseB=2\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},
        {"xScore=1\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, "xScore=1|"},
        {"xScore=1\n", Deliverable::UserData, 3, 0, 0, 0, 1, "xScore1 を設定しました。|"},
        {"xScore=1\n", Deliverable::DataGen, 3, 0, 0, 0, 1, "xScore1 を設定しました。|"},
        {"hello world\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, "hello world|"},
        {"abcdefgh表ij\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, "abcdefgh|"},  // cut at the CP932 byte
        {"short\n", Deliverable::Ed2023, 3, 0, 0, 0, 0, ""},
    };
    // Each case writes the file afresh under its own build. The first line sets level 3, so the
    // expected log is that line's confirmation, then the case's own lines, then kDone. Lines that
    // are comments, too short or out of range leave no trace, and a line that sets no key is
    // logged as it stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(cp932ToUtf8(c.line));
        selectProfile(c.build);
        applyBuildProfile();
        reset();
        clearLogFile();
        dir.write("Vd2023d.cnf", std::string("dbgflg=3\n") + c.line);
        // A file that can be read returns 0 even when lines in it are rejected.
        EXPECT_EQ(loadConfigText(), 0);
        EXPECT_EQ(gC.logLevel, c.logLevel);
        EXPECT_EQ(dbgspd, c.dbgspd);
        EXPECT_EQ(winflg, c.winflg);
        EXPECT_EQ(mouseB, c.mouseB);
        EXPECT_EQ(xScore, c.xScore);
        // A case whose line lowers the level to 2 still logs that line's own confirmation.
        if (c.logLevel >= 2) {
            EXPECT_EQ(messages(), "dbgflg3 を設定しました。|" + c.logged + kDone);
        }
    }
}

TEST_F(ConfigTextTest, LongLinesAreReadInPiecesOf127) {
    // 8 + 119 = 127 bytes make up the first piece, so "winflg=1" starts the next piece and is read
    // as a key of its own. Without the split, winflg would stay 0.
    dir.write("Vd2023d.cnf", "dbgflg=2\n" + std::string("dbgspd=1") + std::string(119, 'x') + "winflg=1\n");
    EXPECT_EQ(loadConfigText(), 0);
    EXPECT_EQ(dbgspd, 1);
    EXPECT_EQ(winflg, 1);  // the second piece begins with the key
}

TEST_F(ConfigTextTest, DebugLinesAppearFromTheLineThatSetsTheLevel) {
    // The first line comes before any level is set, so at level 0 it is not logged. The line after
    // "dbgflg=2" is.
    dir.write("Vd2023d.cnf", "before the level\ndbgflg=2\nafter the level\n");
    EXPECT_EQ(loadConfigText(), 0);
    EXPECT_EQ(messages(), std::string("dbgflg2 を設定しました。|after the level|") + kDone);
}

TEST_F(ConfigTextTest, MissingFileKeepsEverythingAtZero) {
    // No file returns -1, and nothing at all is logged.
    EXPECT_EQ(loadConfigText(), -1);
    EXPECT_EQ(gC.logLevel, 0);
    EXPECT_EQ(dir.read("Vd2023x.log"), "");
}

TEST(TempFiles, OnlyTemporaryFilesAreDeleted) {
    TempDir dir;
    // Removed: files whose names start with "tmp" and end in ".tmp", in either case. Kept: other
    // prefixes, other extensions, and a folder whose name fits.
    for (const char* name : {"tmp1.tmp", "TMPab.TMP", "tmp.tmp", "other.tmp", "tmp.txt", "keep.bin"})
        dir.write(std::string("Temp/") + name, "x");
    std::filesystem::create_directories(dir.path() + "/Temp/tmpdir.tmp");
    cleanTempFiles();
    std::string left;
    // Each name is followed by a space, which the search for "tmp.tmp " relies on.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/Temp")) left += e.path().filename().string() + " ";
    EXPECT_NE(left.find("other.tmp"), std::string::npos);
    EXPECT_NE(left.find("tmp.txt"), std::string::npos);
    EXPECT_NE(left.find("keep.bin"), std::string::npos);
    EXPECT_NE(left.find("tmpdir.tmp"), std::string::npos);
    EXPECT_EQ(left.find("tmp1.tmp"), std::string::npos);
    EXPECT_EQ(left.find("TMPab.TMP"), std::string::npos);
    EXPECT_EQ(left.find("tmp.tmp "), std::string::npos);
    std::filesystem::remove_all(dir.path() + "/Temp");
    // Once the Temp folder is gone, the call must simply return.
    cleanTempFiles();  // no folder: nothing to do
}

TEST_F(ConfigTextTest, KeySettingsFileOverridesKeysAndNeverLogsThem) {
    // Kept so the test can check later that resetKeySettings brings the built-in key back.
    const std::string defaultGcAes = keyText(kKeyGCAes);
    dir.write("keys.cnf",
              "# keys of another data set\n"
              "gCPzi=DsdjzFpqGaf52574\n"
              "gCXor=x\n"
              "tdAAes=tooShortKey\n"
              "installation=Short1234\n"
              "noSuchRole=Secret0123456789\n"
              "opAes=has a blank inside\n");
    gC.logLevel = 2;
    EXPECT_EQ(loadKeySettings(), 2);
    EXPECT_STREQ(keyText(kKeyGCAes), "OtherAesKey12345");
    EXPECT_STREQ(keyText(kKeyGCXor), "x");
    EXPECT_STRNE(keyText(kKeyTdAAes), "tooShortKey");
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("keys.cnf の 4 行目（tdAAes）は値が不正なので、無視します。"), std::string::npos) << log;
    EXPECT_NE(log.find("keys.cnf の 5 行目（installation）"), std::string::npos);
    EXPECT_NE(log.find("keys.cnf の 6 行目は鍵の名前がないので"), std::string::npos);
    EXPECT_NE(log.find("keys.cnf の 7 行目（opAes）"), std::string::npos);

    // A file written under the overridden keys needs them to be read again.
    setOptionDefaults();
    gC.gameSpeed = 9;
    // The environment file is now encrypted under the overridden gC keys.
    ASSERT_EQ(saveEnvFile(), 0);
    resetKeySettings();
    EXPECT_STREQ(keyText(kKeyGCAes), defaultGcAes.c_str());
    gC.gameSpeed = 1;
    // With the default keys the file cannot be read: the result is -2 and gameSpeed stays as it
    // was. Once the same key file is loaded again, the file reads and 9 comes back.
    EXPECT_EQ(loadEnvFile(), -2);
    EXPECT_EQ(gC.gameSpeed, 1);
    EXPECT_EQ(loadKeySettings(), 2);
    EXPECT_EQ(loadEnvFile(), 0);
    EXPECT_EQ(gC.gameSpeed, 9);

    log = dir.read("Vd2023x.log");
    // No key value, accepted or rejected, may appear in the log, even at level 2.
    for (const char* secret : {"OtherAesKey12345", "tooShortKey", "Short1234", "Secret0123456789", "has a blank"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // Texts shorter than 8 characters, such as "x", are skipped because they could match ordinary
    // log text.
    for (int r = 0; r < kKeyRoleCount; ++r)
        if (std::string(keyText((KeyRole)r)).size() >= 8) {
            EXPECT_EQ(log.find(keyText((KeyRole)r)), std::string::npos) << keyRoleName((KeyRole)r);
        }
    gC.logLevel = 0;
}
