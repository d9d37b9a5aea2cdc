// What no reader reads past: a file that is not code page 932 text, a mandatory file without a record,
// and the rows that cannot be read as they stand (a NUL byte, a line longer than the reader's buffer,
// a number that does not fit its field, a train row that ends before its entrance, exit or cars). Each
// stops the run with a message that names the file, and the line where there is one.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "datagen/csv_source.h"
#include "datagen_test.h"
#include "tests/support/csv_station.h"

namespace {

class ReaderFaultsTest : public DatagenTest {
protected:
    // The fixture again for the next case of a table, without the files of the case before.
    void fresh() {
        TearDown();
        std::filesystem::remove_all(dir.path() + "/user");
        std::filesystem::remove_all(dir.path() + "/Vd2023a");
        SetUp();
    }
};

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// [SECTION] the code page

TEST_F(ReaderFaultsTest, FilesThatAreNotCodePage932TextAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;  // "" when the file is taken
    } cases[] = {
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFh\n1,2\n",
         "ユーザファイル：user\\t.csv は UTF-8（BOM付き）で保存されています（1行目）。Shift_JIS（コードページ932）で保存し直してください。"},
        {"UTF-8 with Japanese from line 3", "h\n1,2\n1," + utf8(u8"普通") + "\n" + utf8(u8"快速") + "\n",
         "ユーザファイル：user\\t.csv は UTF-8 で保存されています（3行目）。Shift_JIS（コードページ932）で保存し直してください。"},
        {"a byte pair that code page 932 lacks", "h\n1,2\n\x81\xAD,3\n",
         "ユーザファイル：user\\t.csv の 3行目に Shift_JIS（コードページ932）にない文字コードがあります。"},
        {"a lead byte before a line end", "h\n1,\x82\n",
         "ユーザファイル：user\\t.csv の 2行目に Shift_JIS（コードページ932）にない文字コードがあります。"},
        {"a lead byte that ends the file", "h\n\x82", "ユーザファイル：user\\t.csv の 2行目に"},
        {"a byte that is no character", "h\n\xFF\n", "ユーザファイル：user\\t.csv の 2行目に"},
        {"code page 932 with Japanese", "h\n1,普通,ﾚ,霧岬≪止≫\n", ""},
        {"plain ASCII (valid UTF-8 as well)", "h\n1,2,x\n", ""},
        {"an empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        write("user/t.csv", c.bytes);
        CsvSource source;
        const int result = openUserFile(&source, "user\\t.csv");
        if (c.message[0] == '\0') {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(boxes().empty()) << boxes();
            char line[64];
            std::string read;
            while (readSourceLine(&source, line, sizeof line)) read += line;
            EXPECT_EQ(read, c.bytes) << "the file is read from its start";
            closeCsvSource(&source);
            continue;
        }
        EXPECT_EQ(result, -2);
        EXPECT_EQ(source.file, nullptr);
        EXPECT_TRUE(logHas(c.message)) << log();
        EXPECT_NE(boxes().find(c.message), std::string::npos) << boxes();
        EXPECT_NE(boxes().find("\n\n処理を中止します。"), std::string::npos) << boxes();
    }
}

// A system file is checked in its temporary copy and named as the system file; the copy goes.
TEST_F(ReaderFaultsTest, ASystemFileInUtf8IsRefusedByItsName) {
    dir.write("Vd2023a/2023RosenDB.csv", "h\n" + utf8(u8"北線") + ",21,1,5,6,1,7,10,0\n");
    EXPECT_EQ(readRosenDB(), -2);
    EXPECT_TRUE(logHas("システムファイル：Vd2023a\\2023RosenDB.csv は UTF-8 で保存されています（2行目）。"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Temp/temptemp1980.tmp"));
}

// The copy of a system file keeps every byte of its lines, so its faults are found as in a user file.
TEST_F(ReaderFaultsTest, SystemCopyKeepsNulBytesAndLongLines) {
    const std::string longName(1500, 'n');
    dir.write("Vd2023a/x.csv", std::string("a\0b\r\n", 5) + longName + "\r\nlast");
    ASSERT_EQ(copySystemFile("Vd2023a\\x.csv"), 0);
    EXPECT_EQ(dir.read("Temp/temptemp1980.tmp"), std::string("a\0b\n", 4) + longName + "\nlast\n");
}

// [SECTION] rows that cannot be read as they stand

// A reader's file for the table below: its header lines, a good data line, and a line with a number
// too big for its 16-bit (or, for the types, 8-bit) field.
struct ReaderFile {
    const char* reader;
    const char* file;  // under user/
    std::string header;
    std::string good;
    std::string tooBig;
    std::function<int()> read;
    std::map<std::string, std::string> before;  // the files the reader needs read before it
};

std::vector<ReaderFile> readerFiles() {
    const std::string zahyou = "header\n0,1,2,3,x\n";
    return {
        {"lines", "2023UserRosenDB.csv", "h\n", "北線,21,1,100,110,1,120,12,1,2,-1\n",
         "南線,22,1,100,110,1,120,40000,1,2,-1\n", readRosenDB, {}},
        {"platforms", "2023UserBansenDB.csv", "h\nh\n", "3,10,51,40,41,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,x\n",
         "4,10,51,40,41,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,100000,0,x\n", readBansenDB, {}},
        {"vehicles", "2023UserSharyoDB.csv", "", "A,20,21,0,0\n", "", readSharyoDB,
         {{"Vd2023UserPngDataT.png", "png"}}},
        {"types", "2023UserShubetsuDB.csv", "header\n", "12,新快速,新,1,0,0\n", "13,快特,快特,1,200,0\n",
         readShubetsuDB, {}},
        {"paths", "2023UserPathBase.csv", "header\n", "21,3,1,-,10,11,0,0,\n,,,角度補正,0,0,\n",
         "21,4,1,-,10,-40000,0,0,\n", readPathBase, {}},
        {"station names", "2023UserStationDB.csv", "", "64,山里,x,y\n", "", readStationDB, {}},
        {"train names", "2023UserTrainNameDB.csv", "", "64,はやて,x,y\n", "", readTrainNameDB, {}},
        {"coordinates", "2023UserZahyouBase.csv", "header\n", "0,1,2,3,x\n", "1,5,32722,0,x\n", readZahyouBase, {}},
        {"locks", "2023UserLockDB.csv", "header\n", "5,6,x\n", "7,32768,x\n", readZahyouBase,
         {{"2023UserZahyouBase.csv", zahyou}}},
        {"panel layout", "2023UserMSG3.csv", "header\n", "3,1,2,3,4,5,6,x\n", "3,1,2,3,40000,5,6,x\n",
         readZahyouBase, {{"2023UserZahyouBase.csv", zahyou}, {"2023UserLockDB.csv", "header\n"}}},
        {"board layout", "2023UserMSG5.csv", "header\n", "4,1,2,3,4,5,x\n", "5,1,2,3,-32769,5,x\n", readZahyouBase,
         {{"2023UserZahyouBase.csv", zahyou}, {"2023UserLockDB.csv", "header\n"}, {"2023UserMSG3.csv", "header\n"}}},
    };
}

// Each fault comes in the line after a good data line; the reader ends with -2 after its message box,
// whatever its file (mandatory or optional), and the log names the file and the line.
TEST_F(ReaderFaultsTest, NulBytesLongLinesAndNumbersBeyondTheirFieldsAreRowErrors) {
    for (const ReaderFile& r : readerFiles()) {
        const int faultLine = (int)std::count(r.header.begin(), r.header.end(), '\n') +
                              (int)std::count(r.good.begin(), r.good.end(), '\n') + 1;
        std::string withNul = r.good.substr(0, r.good.find('\n'));
        withNul.insert(withNul.find(',') + 1, 1, '\0');
        const struct {
            const char* fault;
            std::string line;
            std::string message;
        } faults[] = {
            {"a NUL byte", withNul + "\n", "の " + std::to_string(faultLine) + " 行目に NUL 文字（0x00）があります。"},
            {"a long line", r.good.substr(0, r.good.find('\n')) + std::string(2100, 'x') + "\n",
             "の " + std::to_string(faultLine) + " 行目が長すぎます（この行で読めるのは "},
            {"a number too big", r.tooBig, "の " + std::to_string(faultLine) + " 行目：数値 "},
        };
        for (const auto& f : faults) {
            if (f.line.empty()) continue;  // no number of this reader is stored beyond its text
            SCOPED_TRACE(std::string(r.reader) + ", " + f.fault);
            fresh();
            for (const auto& [name, bytes] : r.before) write("user/" + name, bytes);
            write(std::string("user/") + r.file, r.header + r.good + f.line);
            EXPECT_EQ(r.read(), -2) << log();
            const std::string file = std::string("ファイル user\\") + r.file;
            EXPECT_TRUE(logHas(file + " " + f.message)) << log();
            EXPECT_NE(boxes().find(file + " に誤りのある行が 1 行あります。\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。"),
                      std::string::npos)
                << boxes();
        }
        // The good lines alone read without an error.
        SCOPED_TRACE(r.reader);
        fresh();
        for (const auto& [name, bytes] : r.before) write("user/" + name, bytes);
        write(std::string("user/") + r.file, r.header + r.good);
        EXPECT_EQ(r.read(), 0) << log();
        EXPECT_TRUE(boxes().empty()) << boxes();
    }
}

// The number in the message is the field as written, and the range the field holds.
TEST_F(ReaderFaultsTest, ANumberBeyondItsFieldNamesItsRange) {
    write("user/2023UserBansenDB.csv",
          "h\nh\n3,10,51,40,41,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,x\n"
          "4,10,51,40,41,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,100000,0,x\n");
    EXPECT_EQ(readBansenDB(), -2);
    EXPECT_TRUE(logHas("ファイル user\\2023UserBansenDB.csv の 4 行目：数値 100000 は格納できる範囲（-32768～32767）を超えています。"));
    write("user/2023UserShubetsuDB.csv", "header\n12,快特,快特,1,200,0\n");
    EXPECT_EQ(readShubetsuDB(), -2);
    EXPECT_TRUE(logHas("ファイル user\\2023UserShubetsuDB.csv の 2 行目：数値 200 は格納できる範囲（-128～127）を超えています。"));
}

// [SECTION] mandatory files without a record

TEST_F(ReaderFaultsTest, AMandatoryFileWithoutARecordIsAnError) {
    const struct {
        const char* file;
        std::string bytes;
        std::function<int()> read;
        const char* message;
    } cases[] = {
        {"user/2023UserBansenDB.csv", "h\nh\n", readBansenDB, "必須ユーザファイル：user\\2023UserBansenDB.csv に有効なデータが１件もありません。"},
        {"user/2023UserBansenDB.csv", "h\nh\n\n40,1,1\n", readBansenDB, "user\\2023UserBansenDB.csv に有効なデータが１件もありません。"},
        {"Vd2023a/2023BansenDB.csv", "h\nh\n", readBansenDB, "必須システムファイル：Vd2023a\\2023BansenDB.csv に有効なデータが１件もありません。"},
        {"user/2023UserRosenDB.csv", "h\n,21,1,5,6,1,7,0,-1\n", readRosenDB, "必須ユーザファイル：user\\2023UserRosenDB.csv に有効なデータが１件もありません。"},
        {"user/2023UserPathBase.csv", "header\n", readPathBase, "必須ユーザファイル：user\\2023UserPathBase.csv に有効なデータが１件もありません。"},
        {"user/2023UserZahyouBase.csv", "header\n", readZahyouBase, "必須ユーザファイル：user\\2023UserZahyouBase.csv に有効なデータが１件もありません。"},
        {"Vd2023a/2023SharyoDB.csv", "END,0,0,0,0\n", readSharyoDB, "必須システムファイル：Vd2023a\\2023SharyoDB.csv に有効なデータが１件もありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes);
        fresh();
        dir.write(c.file, c.bytes);
        EXPECT_EQ(c.read(), -1);
        EXPECT_TRUE(logHas(c.message)) << log();
        EXPECT_NE(boxes().find(std::string(c.message) + "\n\n処理を中止します。"), std::string::npos) << boxes();
    }
    // An optional file without a record is no error.
    write("user/2023UserStationDB.csv", "");
    EXPECT_EQ(readStationDB(), 0);
}

// [SECTION] the start-up's order

// An optional file that was refused ends the reading as a failed mandatory file does; an absent one
// does not (the test station has no type file of its own).
TEST_F(ReaderFaultsTest, ARefusedOptionalFileEndsTheReading) {
    world::writeCsvStation(2023, runPrefix);
    ASSERT_EQ(readSourceDatabases(), 0) << log();
    write("user/2023UserShubetsuDB.csv", "header\n" + utf8(u8"0,普通,普,2,0,0\n"));
    clearLogFile();
    EXPECT_EQ(readSourceDatabases(), -1);
    EXPECT_TRUE(logHas("ユーザファイル：user\\2023UserShubetsuDB.csv は UTF-8 で保存されています（2行目）。"));
    EXPECT_FALSE(logHas("列車データ：")) << "the readers after it do not run";
}

}  // namespace
