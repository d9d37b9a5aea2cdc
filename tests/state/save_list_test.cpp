// The save list: slot names, missing and damaged files, the infos with the file dates, and the two
// title parts of a description at their length limits.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/container.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/play_state.h"
#include "state/save_files.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/thumbnails.h"
#include "state/train_record.h"
#include "tests/support/headless_kit.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that is only "TD" and a file header: all that the list reads.
std::string headerFile(int32_t tag, int32_t length, int32_t minute, int32_t runMode, const std::string& description) {
    // The header is zeroed first, so every field the test does not set, and the description bytes
    // past the copied text, are zero.
    FileHeader h;
    std::memset(&h, 0, sizeof h);
    h.tag = tag;
    h.length = length;
    h.minute = minute;
    h.runMode = runMode;
    // The copy stops at the field size, so a 128-byte description is stored with no terminator.
    std::memcpy(h.description, description.data(), std::min(description.size(), sizeof h.description));
    // The file is the two bytes "TD" followed by the raw header bytes.
    return "TD" + std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// The description ends in two ASCII blanks; the test for a whole field without a terminator drops
// exactly those two bytes.
const std::string kDescription = "（通常実行，04:20開始，臨時列車：少，番線：[○○○○○○○○○○×]）  ";

class SaveListTest : public ::testing::Test {
protected:
    // Each test starts in the Ed2023 build; the user-data test switches to its own build
    // afterwards.
    void SetUp() override { useBuild(Deliverable::Ed2023); }
    // The log level and build profile are global, so they are put back here for the tests that
    // follow.
    void TearDown() override {
        gC.logLevel = 0;
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
    }
    void useBuild(Deliverable id) {
        selectProfile(id);
        applyBuildProfile();
        // In a user-data build the run prefix becomes "Vd2023User", and so the log file becomes
        // "Vd2023Userx.log".
        if (userDataBuild) std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
        createFolder("SaveData");
        // Level 2 makes the list write the messages that the tests look for, and clearing the log
        // first leaves only this test's lines in it.
        gC.logLevel = 2;
        clearLogFile();
    }
    void put(const std::string& name, const std::string& bytes) { dir.write("SaveData/" + name, bytes); }
    std::string log() { return dir.read(std::string(runPrefix) + "x.log"); }
    int logHas(const std::string& text) { return log().find(text) != std::string::npos; }
    std::string usedSlots() {
        std::string used;
        // Gives one character per slot, 'x' for used and '.' for empty; the expected strings have
        // 12 characters, for slots 0 to 11.
        for (int s = 0; s < kSlotListSize; ++s) used += saveFileList.info[s].used ? 'x' : '.';
        return used;
    }
    TempDir dir;
};

}  // namespace

TEST_F(SaveListTest, SlotsComeFromTheNamesMissingAndDamagedFilesAreLeftOut) {
    const std::string good = headerFile(36, 1152, 600, 0, kDescription);
    put("Vd2023sv01.bin", good);
    put("Vd2023sv10.bin", good);
    // The expected map "xx.x...x..xx" comes from these names: 00 and "ab" give slot 0, 01 gives 1,
    // " 3" gives 3, 7 gives 7, 10 gives 10, and the bare name gives 11.
    put("Vd2023sv.bin", good);     // no digits: slot 11
    put("Vd2023sv7.bin", good);    // one digit
    put("Vd2023sv00.bin", good);
    put("Vd2023sv12.bin", good);   // no such slot
    put("Vd2023sv-1.bin", good);
    put("Vd2023svab.bin", good);   // no number: slot 0
    put("Vd2023sv 3.bin", good);   // a blank before the digit: slot 3
    put("Vd2023sv111.bin", good);  // three characters: not matched
    put("Vd2024sv04.bin", good);   // another product
    put("Vd2023sv02.bin", "DT" + good.substr(2));
    // Slot 3 still ends up used, because "sv 3.bin" fills it with a good header even though this
    // file is rejected.
    put("Vd2023sv03.bin", headerFile(136, 1152, 600, 0, kDescription));  // a snapshot's tag
    put("Vd2023sv04.bin", headerFile(36, 0, 600, 0, kDescription));
    put("Vd2023sv06.bin", good.substr(0, 10));
    put("Vd2023sv08.bin", "T");
    // Tag 96 is rejected in this build; tag 36 is rejected in the user-data build in the same way.
    put("Vd2023sv09.bin", headerFile(96, 1152, 600, 0, kDescription));   // a user-data build's save
    // A directory carrying a slot name does not fill slot 5.
    std::filesystem::create_directories(dir.path() + "/SaveData/Vd2023sv05.bin");

    saveListReady = 0;
    EXPECT_EQ(listSaveFiles(), 0);
    EXPECT_EQ(saveListReady, 1);
    EXPECT_EQ(usedSlots(), "xx.x...x..xx");
    EXPECT_FALSE(logHas("【範囲外】")) << log();  // the names without a slot are no slot files
    // No .bmp sits next to any save, so every thumbnail handle stays -1.
    for (int s = 0; s < kSlotListSize; ++s) EXPECT_EQ(saveFileList.thumb[s], -1);
    // Each slot title is one 128-byte buffer holding two strings: the first part at offset 0 and
    // the second at offset 64.
    EXPECT_STREQ(saveFileList.title[11], "通常実行，04:20開始");
    EXPECT_STREQ(saveFileList.title[11] + 64, "臨時列車：少，自動１");
    const std::string bad = "セーブファイル：SaveData\\Vd2023sv0";
    // For an ID failure the trailing number equals the bytes available for the ID: 2 for the "DT"
    // file and 1 for the one-byte "T" file.
    EXPECT_TRUE(logHas(bad + "2.binが不正です(ID)。2\n")) << log();
    // Header failures report the tag in brackets and then the length field.
    EXPECT_TRUE(logHas(bad + "3.binが不正です　1-(136)。1152\n"));
    EXPECT_TRUE(logHas(bad + "4.binが不正です　1-(36)。0\n"));
    EXPECT_TRUE(logHas(bad + "6.binが不正です　1-(36)。1152\n"));
    EXPECT_TRUE(logHas(bad + "8.binが不正です(ID)。1\n"));
    EXPECT_TRUE(logHas(bad + "9.binが不正です　1-(96)。1152\n"));
    EXPECT_TRUE(logHas("セーブファイル情報の取得を開始しました。\n"));
    EXPECT_TRUE(logHas("セーブファイル情報の取得を終了しました。\n"));

    // A rescan shows what is there now: a removed save leaves its slot empty.
    std::filesystem::remove(dir.path() + "/SaveData/Vd2023sv10.bin");
    // A rescan rebuilds the used flags from the files that are present now.
    listSaveFiles();
    EXPECT_EQ(usedSlots(), "xx.x...x...x");
    // Clearing resets the ready flag as well as every slot.
    clearSaveFileList();
    EXPECT_EQ(saveListReady, 0);
    EXPECT_EQ(usedSlots(), "............");
}

TEST_F(SaveListTest, InfoHoldsTheSavedMinuteRunModeAndTheFilesDate) {
    put("Vd2023sv05.bin", headerFile(36, 1152, 1745, 4, kDescription));
    std::tm local{};
    local.tm_year = 2025 - 1900;
    // tm_mon counts from 0, so 11 is December, which the info reports as month 12; tm_year counts
    // from 1900, and the info reports the full year 2025.
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // A value of -1 lets mktime decide daylight saving, so the stored local time reads back
    // unchanged.
    local.tm_isdst = -1;
    // The access time and the modification time get the same value.
    utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(utime((dir.path() + "/SaveData/Vd2023sv05.bin").c_str(), &times), 0);
    listSaveFiles();
    const SlotFileInfo& info = saveFileList.info[5];
    EXPECT_EQ(info.used, 1);
    EXPECT_EQ(info.minute, 1745);
    EXPECT_EQ(info.runMode, 4);
    EXPECT_EQ(info.year, 2025);
    EXPECT_EQ(info.month, 12);
    EXPECT_EQ(info.day, 31);
    EXPECT_EQ(info.hour, 23);
    EXPECT_EQ(info.min, 59);
    EXPECT_EQ(info.sec, 58);
    // Run mode 4 gives the same word as run mode 3.
    EXPECT_STREQ(saveFileList.title[5] + 64, "臨時列車：少，手動");
}

TEST_F(SaveListTest, UserDataBuildsListTheirOwnSaves) {
    useBuild(Deliverable::UserData);
    put("Vd2023UsersU01.bin", headerFile(96, 1152, 600, 1, kDescription));
    put("Vd2023UsersU.bin", headerFile(96, 1152, 600, 1, kDescription));
    put("Vd2023sv02.bin", headerFile(36, 1152, 600, 1, kDescription));       // an edition's save
    put("Vd2023UsersU03.bin", headerFile(36, 1152, 600, 1, kDescription));   // an edition's save, renamed
    listSaveFiles();
    // UsersU01 fills slot 1 and the bare UsersU name fills slot 11; the edition-named file is not
    // matched at all.
    EXPECT_EQ(usedSlots(), ".x.........x");
    EXPECT_STREQ(saveFileList.title[1] + 64, "臨時列車：少，自動２");
    EXPECT_TRUE(logHas("セーブファイル：SaveData\\Vd2023UsersU03.binが不正です　1-(36)。1152")) << log();
}

TEST_F(SaveListTest, TitlePartsAreCutAtTheirFieldsOnCharacterBoundaries) {
    const std::string kana40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "あ";
        return s;
    }();
    // Bytes 88 8A | 4A | 8E 6E: a character, "J" and "始". Read byte-wise they hold "開始" (8A 4A 8E 6E)
    // starting on a trail byte, which is no "開始".
    const std::string falseStart = "\x88\x8A" "J始";
    // After the replace, the field holds kDescription without its two blanks and is padded with
    // 'x' to 128 bytes, so makeSlotTitle must stop at the field end.
    std::string full(128, 'x');  // no terminator: the whole field is text
    full.replace(0, kDescription.size() - 2, kDescription.substr(0, kDescription.size() - 2));
    struct Case {
        const char* what;
        std::string description;
        int runMode;
        std::string first, second;
    } cases[] = {
        {"the usual description", kDescription, 0, "通常実行，04:20開始", "臨時列車：少，自動１"},
        {"delay recovery", "（遅延回復，15:00開始，臨時列車：多，番線：[○]）", 2, "遅延回復，15:00開始",
         "臨時列車：多，自動２"},
        {"manual", kDescription, 3, "通常実行，04:20開始", "臨時列車：少，手動"},
        {"a run mode without a word", kDescription, 7, "通常実行，04:20開始", "臨時列車：少，"},
        {"no leading bracket", "通常実行，04:20開始，臨時列車：少，番線：[○]", 0, "", ""},
        {"a half-width bracket", "(通常実行，04:20開始，番線", 0, "", ""},
        {"empty", "", 0, "", ""},
        {"no start word", "（通常実行，番線：[○]）", 1, "通常実行，番線：[○]）", ""},
        {"no platforms word", "（通常実行，04:20開始，臨時列車：少）", 0, "通常実行，04:20開始", "臨時列車：少）自動１"},
        {"start word at the end", "（04:20開始", 0, "04:20開始", "自動１"},
        {"one byte behind the start word", "（04:20開始x", 0, "04:20開始", "自動１"},
        {"first part of 81 bytes", std::string("（a") + kana40 + "開始", 0, std::string("a") + kana40.substr(0, 62), "自動１"},
        {"first part ending on a lead byte", std::string("（") + kana40 + "開始", 0, kana40.substr(0, 62), "自動１"},
        {"second part with its word past 63 bytes", std::string("（開始，") + kana40 + "番線", 0, "開始", kana40.substr(0, 62)},
        {"second part of 63 bytes", std::string("（開始，b") + kana40.substr(0, 56) + "番線", 0, "開始",
         std::string("b") + kana40.substr(0, 56) + "自動１"},
        {"second part of 64 bytes", std::string("（開始，bc") + kana40.substr(0, 56) + "番線", 0, "開始",
         std::string("bc") + kana40.substr(0, 56) + "自動"},
        {"a false start word inside a character", std::string("（") + falseStart + "04:20開始，臨時列車：少，番線", 0,
         falseStart + "04:20開始", "臨時列車：少，自動１"},
        {"a whole field without terminator", full, 0, "通常実行，04:20開始", "臨時列車：少，自動１"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero-filled, so a shorter description is terminated inside the 128-byte field.
        char description[128] = {};
        std::memcpy(description, c.description.data(), std::min(c.description.size(), sizeof description));
        char title[128];
        // Filling with 0x7F shows whether both parts, including empty ones, get written and
        // terminated.
        std::memset(title, 0x7F, sizeof title);
        makeSlotTitle(description, c.runMode, title);
        EXPECT_EQ(std::string(title), c.first);
        EXPECT_EQ(std::string(title + 64), c.second);
        EXPECT_LE(std::strlen(title), 63u);
        EXPECT_LE(std::strlen(title + 64), 63u);
    }
    // Through a file: a description that fills its 128 bytes.
    put("Vd2023sv04.bin", headerFile(36, 1152, 600, 0, full));
    listSaveFiles();
    EXPECT_STREQ(saveFileList.title[4], "通常実行，04:20開始");
}

TEST_F(SaveListTest, SlotCharactersTable) {
    struct Case {
        const char* chars;
        int slot;
    } cases[] = {{"01", 1}, {"10", 10}, {"11", 11}, {".b", 11}, {"7.", 7},  {"00", 0}, {"12", -1},
                 {"99", -1}, {"-1", -1}, {"-0", 0}, {"ab", 0}, {"1a", 1},  {" 1", 1}, {"\t9", 9},
                 {"+8", 8},  {"+.", 0},  {" .", 0}, {"/4", 0}, {"\x95\x5c", 0}};
    for (const Case& c : cases) EXPECT_EQ(slotOfChars(c.chars), c.slot) << c.chars;
}

TEST_F(SaveListTest, SlotSavesCarryTheirThumbnailIntoTheList) {
    ASSERT_NO_FATAL_FAILURE(startHeadlessKit());
    createNamedLock("VU1980TrainDB");
    ASSERT_EQ(writeEmptyInitFile(), 0);
    ASSERT_EQ(loadInitFile(), 0);
    clearTrainTable();
    makeEmptyWorld(&gD);
    gD.clockMinute = 754;
    gC.runFlg = 1;
    // Saves written below carry this description and the clock minute set above.
    std::snprintf(gameDescription, sizeof gameDescription, "%s", kDescription.c_str());

    // No game picture yet: the save is written without a thumbnail.
    ASSERT_EQ(writeSaveData("01"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023sv01.bmp"));

    thumbImage = MakeSoftImage(240, 128);
    ASSERT_NE(thumbImage, -1);
    // The thumbnail is a 240×128 copy of the draw screen.
    ASSERT_EQ(GetDrawScreenSoftImage(0, 0, 240, 128, thumbImage), 0);
    ASSERT_EQ(writeSaveData("02"), 0);
    ASSERT_EQ(writeSaveData("X3"), 0);  // a snapshot has no thumbnail
    replayState = 1;
    EXPECT_EQ(writeSaveData("04"), -1);  // nor does a save refused during a replay
    replayState = 0;
    const std::string bmp = dir.read("SaveData/Vd2023sv02.bmp");
    // The 54-byte header plus 240 pixels × 3 bytes × 128 rows; each 720-byte row is already a
    // multiple of 4, so no padding is added.
    ASSERT_EQ(bmp.size(), 54u + 240 * 3 * 128);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Offset 28 of a BMP header holds the bit count, 24 here.
    EXPECT_EQ(bmp[28], 24);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Vd2023eX3.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023sv04.bmp"));

    listSaveFiles();
    EXPECT_EQ(usedSlots(), ".xx.........");
    EXPECT_EQ(saveFileList.thumb[1], -1);
    const int thumb = saveFileList.thumb[2];
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphSize(thumb, &w, &h), 0);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 128);
    EXPECT_EQ(saveFileList.info[2].minute, 754);
    // With runFlg set to 1 when saving, the saved run mode reads back as 1.
    EXPECT_EQ(saveFileList.info[2].runMode, 1);
    EXPECT_STREQ(saveFileList.title[2] + 64, "臨時列車：少，自動２");
    // A rescan loads the thumbnail afresh and lets the old graphic go.
    listSaveFiles();
    EXPECT_NE(saveFileList.thumb[2], -1);
    // The handle from the first scan no longer answers, so the rescan released it.
    EXPECT_EQ(GetGraphSize(thumb, &w, &h), -1);

    // The soft image, the init data and the kit are released in turn, and thumbImage goes back to
    // -1, leaving no thumbnail state for later tests.
    DeleteSoftImage(thumbImage);
    thumbImage = -1;
    dropInitTdB();
    endHeadlessKit();
}
