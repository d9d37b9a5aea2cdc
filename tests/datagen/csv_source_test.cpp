// The readers' common conventions: the scan formats with their carry-over, line pieces and cleaning,
// numbers, and the system file copied out of the folder's archive or from the disk.
#include "datagen/csv_source.h"

#include <filesystem>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "datagen_test.h"
#include "tests/support/archive_writer.h"

namespace {

using CsvSourceTest = DatagenTest;

// One scan case: the lines are scanned in order into the same ScanFields, so fields the last line
// leaves unread keep their earlier text.
struct ScanCase {
    const char* what;
    const char* format;
    std::vector<const char*> lines;  // scanned in turn; the fields after the last line are checked
    int read;                        // fields read from the last line
    std::vector<const char*> fields;
};

// Without a room setting a field holds nine characters; a longer one reads as empty and ends the
// scan, like an empty field. In the carry-over case, "4,,6" reads only "4", so fields 1 and 2 stay
// "2" and "3".
TEST(ScanFields, FieldsCarryOverAndStopAtEmptyOrLong) {
    const ScanCase cases[] = {
        {"all fields", "%[^,],%[^,],%s", {"1,ab,cd\n"}, 3, {"1", "ab", "cd"}},
        {"the last word stops at a blank", "%[^,],%[^,],%s", {"1,a b,c d\n"}, 3, {"1", "a b", "c"}},
        {"an empty field keeps the line before's text, and so do the later ones",
         "%[^,],%[^,],%s", {"1,2,3\n", "4,,6\n"}, 1, {"4", "2", "3"}},
        {"a short line keeps the later fields", "%[^,],%[^,],%s", {"1,2,3\n", "7\n"}, 1, {"7", "2", "3"}},
        {"a short line's last text field has no line feed", "%[^,],%[^,],%s", {"1,name\n"}, 2, {"1", "name", ""}},
        {"a field of ten characters reads as empty, the later ones are kept",
         "%[^,],%[^,],%s", {"1,2,3\n", "5,0123456789,9\n"}, 1, {"5", "", "3"}},
        {"nine characters fit", "%[^,],%s", {"123456789,x\n"}, 2, {"123456789", "x"}},
        {"a blank in the format skips blanks; [^, ] stops at one",
         "%[^, ], %[^, ],%s", {"1 ,  2,3\n"}, 1, {"1", "", ""}},
        {"blanks after the comma are skipped", "%[^, ], %[^, ],%s", {"1,  2,3\n"}, 3, {"1", "2", "3"}},
        {"nothing read from an empty line before the first", "%[^,],%s", {",x\n"}, 0, {"", ""}},
    };
    // A single ScanFields per case, reused across its lines, is what gives the carry-over.
    for (const ScanCase& c : cases) {
        ScanFields f;
        int read = -1;
        // Only the count from the last line is kept and checked.
        for (const char* line : c.lines) read = scanFields(line, c.format, &f);
        EXPECT_EQ(read, c.read) << c.what;
        for (size_t k = 0; k < c.fields.size(); ++k) EXPECT_STREQ(f.text[k], c.fields[k]) << c.what << " field " << k;
    }
}

// room[1] = 59 lets field 1 take 59 characters. A 60-character field then reads as empty, and only
// one field is counted.
TEST(ScanFields, NamedRoomHoldsLongerFields) {
    ScanFields f;
    f.room[1] = 59;
    std::string name(59, 'n');
    std::string line = "70," + name + ",x,y\n";
    EXPECT_EQ(scanFields(line.c_str(), "%[^,],%[^,],%[^,],%s", &f), 4);
    EXPECT_EQ(std::string(f.text[1]), name);
    line = "70," + name + "n,x,y\n";
    EXPECT_EQ(scanFields(line.c_str(), "%[^,],%[^,],%[^,],%s", &f), 1);
    EXPECT_STREQ(f.text[1], "");
}

TEST(CsvNumbers, ReadAsTheRuntimeReadsDecimals) {
    const struct {
        const char* text;
        int number;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"4.9", 4}, {"99999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(csvNumber(c.text), c.number) << c.text;
    // 12 * 60 + 5 = 725. Without a colon the result is 0, and " 5: 7" gives 5 * 60 + 7 = 307.
    EXPECT_EQ(csvClockMinutes("12:05"), 725);
    EXPECT_EQ(csvClockMinutes("12"), 0);
    EXPECT_EQ(csvClockMinutes(" 5: 7"), 307);
}

TEST(CsvLines, CleaningKeepsTheLastByte) {
    char line[32];
    std::strcpy(line, "a\tb\x01,c\n");
    // The tab and the 0x01 become blanks, while the final line feed is kept.
    blankControlChars(line);
    EXPECT_STREQ(line, "a b ,c\n");
    std::strcpy(line, "\t");
    blankControlChars(line);
    // A control character in the last byte is left as it is, even when it is the only byte.
    EXPECT_STREQ(line, "\t");
    std::strcpy(line, "x\t");
    blankControlChars(line);
    EXPECT_STREQ(line, "x\t");
}

// Whole lines: a line longer than the buffer gives what fits and the rest of it is skipped (a line
// end right after what fits belongs to it); a NUL byte reads as a blank. Both are the row's error,
// counted once per line and logged with the file and its line.
TEST_F(CsvSourceTest, LinesComeWholeAndLongOrNulLinesAreErrors) {
    // The explicit length 39 is needed because the text holds NUL bytes: 12 + 4 + 6 + 5 + 8 + 4
    // bytes.
    dir.write("user/t.csv", std::string("abcdefghij\r\nxy\r\nabcd\r\na\0b\0\ncdefghi\nlast", 39));
    CsvSource source;
    ASSERT_EQ(openUserFile(&source, "user\\t.csv"), 0);
    // Five bytes leave room for four bytes and the terminating NUL. So "abcdefghij" gives "abcd"
    // with the rest skipped, while "xy\r\n" fits and keeps its line end as "\n".
    char buffer[5];
    std::vector<std::string> lines;
    while (readSourceLine(&source, buffer, sizeof buffer)) lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "xy\n", "abcd", "a b ", "cdef", "last"}));
    EXPECT_EQ(source.lineNo, 6);
    EXPECT_EQ(source.rowErrors, 3) << "the long lines 1 and 5 and the NUL in line 4, each once";
    closeCsvSource(&source);
    EXPECT_TRUE(logHas("ファイル user\\t.csv の 1 行目が長すぎます（この行で読めるのは 4 バイトまでです）。"));
    EXPECT_TRUE(logHas("ファイル user\\t.csv の 4 行目に NUL 文字（0x00）があります。"));
    EXPECT_TRUE(logHas("ファイル user\\t.csv の 5 行目が長すぎます"));
    EXPECT_FALSE(logHas("3 行目")) << "four bytes and the line end fit";
}

// Archive settings with the asset key and the default key, with no flags set.
ArchiveWriterOptions gameArchive() {
    ArchiveWriterOptions o;
    o.keyString = assetArchiveKeyString();
    o.defaultKeyString = defaultArchiveKeyString();
    return o;
}

// The same setup as the kit tests: reader installed, extension bin, asset key, archives on.
void archivesOn() {
    releaseUnusedArchives();
    resetArchiveKeySettings();
    installArchiveReader();
    SetDXArchiveExtension("bin");
    SetDXArchiveKeyString(assetArchiveKeyString());
    SetUseDXArchiveFlag(1);
}

// The line database from the system file, wherever it lies; the copy is gone afterwards.
TEST_F(CsvSourceTest, SystemFileFromTheArchiveFirstThenTheDisk) {
    const std::string header = "name,loc,dir,start,home,check,exit,len,n0\r\n";
    archivesOn();
    dir.write("Vd2023a.bin", buildArchive({{"2023RosenDB.csv", header + "archived,21,1,5,6,1,7,10,0\r\n", kStoreLzHuffman, 0, 0}},
                                          gameArchive()));
    dir.write("Vd2023a/2023RosenDB.csv", header + "disk,21,1,5,6,1,7,10,0\r\n");
    ASSERT_EQ(readRosenDB(), 0);
    EXPECT_STREQ(rosenName[21], "archived");
    EXPECT_EQ(gD.rosenStart[21], 5);
    EXPECT_EQ(dir.read("Temp/temptemp1980.tmp"), "");
    EXPECT_TRUE(dumpLines("rosen>").empty()) << "a system file is not dumped";

    // The archive is replaced by one without the database file, and unused archives are released
    // so the next read sees the new bytes and falls back to the disk copy.
    dir.write("Vd2023a.bin", buildArchive({{"other.csv", "x", kStoreLzHuffman, 0, 0}}, gameArchive()));
    releaseUnusedArchives();
    ASSERT_EQ(readRosenDB(), 0);
    EXPECT_STREQ(rosenName[21], "disk");
    releaseUnusedArchives();
}

TEST_F(CsvSourceTest, MissingSystemFileIsFatalWithItsMessages) {
    // With neither an archive nor a disk file present, the read fails with -1 and logs both the
    // open failure and the fatal notice; the four other system readers fail the same way.
    EXPECT_EQ(readRosenDB(), -1);
    EXPECT_TRUE(logHas("必須システムファイル：Vd2023a\\2023RosenDB.csv が開けません(0)。"));
    EXPECT_TRUE(logHas("システムファイル Vd2023a\\2023RosenDB.csv の異常を検出しました(-1)。処理を強制終了します。"));
    EXPECT_EQ(readBansenDB(), -1);
    EXPECT_EQ(readPathBase(), -1);
    EXPECT_EQ(readZahyouBase(), -1);
    EXPECT_EQ(readSharyoDB(), -1);
}

TEST_F(CsvSourceTest, TemporaryCopyThatCannotBeMadeIsFatal) {
    // The Temp folder is removed, so the temporary copy cannot be written even though the disk
    // file is present.
    std::filesystem::remove_all(dir.path() + "/Temp");
    dir.write("Vd2023a/2023RosenDB.csv", "h\nname,21,1,5,6,1,7,10,0\n");
    EXPECT_EQ(readRosenDB(), -1);
    EXPECT_TRUE(logHas("一時ファイル：Temp\\temptemp1980.tmp を作成できません。"));
}

}  // namespace
