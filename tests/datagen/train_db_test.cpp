// The train database against small hand-made files: rows to fields, continuation and successor rows,
// the row errors, the formations from the operation tables and the dump.
#include <filesystem>
#include <map>

#include "datagen_test.h"
#include "state/record_text.h"

namespace {

// A train row of 50 columns, each ended by its comma; the columns not given are empty.
std::string row(const std::map<int, std::string>& columns) {
    std::string s;
    for (int c = 0; c < 50; ++c) {
        auto it = columns.find(c);
        if (it != columns.end()) s += it->second;
        s += ",";
    }
    return s + "\n";
}

// A plain train: entrance 21 (northbound line, direction 1), exit 22, platform 3.
std::map<int, std::string> plainTrain() {
    return {{0, "H"}, {1, "12:05"}, {2, "12:10"}, {3, "3"}, {4, "北線"}, {5, "22"}, {6, "海浜"}, {7, "普"},
            {8, "123"}, {9, "M"}, {10, "山里"}, {11, "はやて3号"}, {12, "快"}, {13, "124"}, {14, "-"},
            {15, "海浜"}, {16, "-"}, {17, "4"}, {18, "1"}, {19, "A"}, {20, "B"}, {21, "C"}, {22, "D"},
            {34, "5"}, {35, "12:07"}, {36, "9"}, {37, "6"}, {38, "12:08"}, {39, "1"}, {40, "7"}, {43, "8"},
            {46, "11"}, {47, "12"}, {48, "3"}, {49, "4"}};
}

std::map<int, std::string> with(std::map<int, std::string> columns, const std::map<int, std::string>& changes) {
    for (const auto& [c, text] : changes) columns[c] = text;
    return columns;
}

class TrainDbTest : public DatagenTest {
protected:
    void SetUp() override {
        DatagenTest::SetUp();
        std::snprintf(rosenName[21], 32, "%s", "北線");
        gD.rosenDir[21] = 1;
        gD.rosenDir[22] = -1;
        gD.rosenDir[23] = -1;
        rosenDirCopy[21] = 1;
        rosenDirCheckCopy[22] = 1;
        rosenDirCheckCopy[5] = -1;
        const char* names[] = {"", "A", "B", "C", "D", "E", "F"};
        for (int s = 1; s < 200; ++s) std::snprintf(sharyoName[s], 32, "%s", s < 7 ? names[s] : "---");
    }
    void trains(const std::string& rows) { write("user/2023UserTrainDB.csv", "head1\nhead2\n" + rows); }
    static std::string text(const char (&field)[36]) {
        char copy[37];
        return recordText(field, copy);
    }
};

TEST_F(TrainDbTest, RowToFields) {
    trains(row(plainTrain()));
    ASSERT_EQ(readTrainDB(), 0);
    ASSERT_EQ(gD.trainCount, 1);
    const TrainRecord& t = trainTable[0];
    EXPECT_EQ(t.category, 1);
    EXPECT_EQ(t.schedArrival, 725);
    EXPECT_EQ(t.activateMinute, 721);
    EXPECT_EQ(t.schedDeparture, 730);
    EXPECT_EQ(t.plannedPlatform, 3);
    EXPECT_EQ(t.inPlatform, 3);
    EXPECT_EQ(t.outPlatform, 3);
    EXPECT_EQ(t.entrance, 21) << "by name";
    EXPECT_EQ(t.direction, 1);
    EXPECT_EQ(t.exitLine, 22) << "by number";
    EXPECT_EQ(text(t.trainText), "海浜");
    EXPECT_EQ(t.inType, 0);
    EXPECT_EQ(t.inNumber, 123);
    EXPECT_EQ(t.originNumber, -1);
    EXPECT_STREQ(t.inSuffix, "M");
    EXPECT_EQ(text(t.inDestination), "山里");
    EXPECT_EQ(text(t.inName), "はやて");
    EXPECT_EQ(t.inGo, 3);
    EXPECT_EQ(t.outType, 1);
    EXPECT_EQ(t.outNumber, 124);
    EXPECT_STREQ(t.outSuffix, "") << "a lone - is an empty text";
    EXPECT_EQ(text(t.outName), "");
    EXPECT_EQ(t.outGo, 0);
    EXPECT_EQ(t.trainLength, 4);
    EXPECT_EQ(t.frontCorrection, 1);
    EXPECT_EQ(t.cars, 4);
    const uint8_t reversed[16] = {4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(t.formation, reversed, 16), 0) << "direction 1: D C B A, then zeros";
    EXPECT_EQ(t.arrivalWork, 10000) << "entrance direction 1, required direction of via 5 is -1";
    EXPECT_EQ(t.via[0], 5);
    EXPECT_EQ(t.viaTime[0], 727);
    EXPECT_EQ(t.viaExtra[0], 9);
    EXPECT_EQ(t.via[1], 6);
    EXPECT_EQ(t.via[2], 7);
    EXPECT_EQ(t.viaTime[2], 0) << "empty time";
    EXPECT_EQ(t.via[3], 8);
    EXPECT_EQ(t.runNo[0], 11);
    EXPECT_EQ(t.runNo[1], 12);
    EXPECT_EQ(t.pairIdIn, 3);
    EXPECT_EQ(t.pairIdOut, 4);
}

struct ColumnCase {
    const char* what;
    std::map<int, std::string> changes;
    bool (*check)(const TrainRecord&);
};

TEST_F(TrainDbTest, ColumnRules) {
    const ColumnCase cases[] = {
        {"no colon leaves both times 0", {{1, "12"}}, [](const TrainRecord& t) { return t.schedArrival == 0 && t.activateMinute == 0; }},
        {"empty outbound number copies the inbound identity", {{13, ""}},
         [](const TrainRecord& t) {
             return t.outNumber == 123 && t.outType == 0 && t.outGo == 3 && std::strcmp(t.outSuffix, "M") == 0 &&
                    std::memcmp(t.outName, t.inName, 36) == 0 && std::memcmp(t.outDestination, t.inDestination, 36) == 0;
         }},
        {"empty destination ends here", {{10, "-"}}, [](const TrainRecord& t) { return textIs(t.inDestination, "当駅止まり") == 1; }},
        {"the station's name with 止 fourth ends here", {{10, "霧岬≪止≫"}},
         [](const TrainRecord& t) { return textIs(t.inDestination, "当駅止まり") == 1; }},
        {"the station's name alone is a destination", {{10, "霧岬駅"}},
         [](const TrainRecord& t) { return textIs(t.inDestination, "霧岬駅") == 1; }},
        {"a name without digits has 号 0", {{11, "あさひ"}}, [](const TrainRecord& t) { return t.inGo == 0; }},
        {"a vehicle - is code 255 and a car", {{20, "-"}},
         [](const TrainRecord& t) { return t.cars == 4 && t.formation[2] == 255; }},
        {"direction -1 keeps the formation as read", {{4, "23"}},
         [](const TrainRecord& t) { return t.direction == -1 && t.formation[0] == 1 && t.formation[3] == 4; }},
        {"empty arrival work is 999, then decided by via 0", {{33, ""}, {34, "22"}},
         [](const TrainRecord& t) { return t.arrivalWork == 0; }},
        {"arrival work 10000 when the directions differ", {{33, ""}, {34, "5"}},
         [](const TrainRecord& t) { return t.arrivalWork == 10000; }},
        {"an arrival work given stays", {{33, "7"}}, [](const TrainRecord& t) { return t.arrivalWork == 7; }},
        {"empty via 0 is stored as -1 and the row goes on", {{34, ""}},
         [](const TrainRecord& t) { return t.via[0] == -1 && t.via[1] == 6 && t.pairIdOut == 4; }},
        {"empty via 1 ends the row: no run numbers, no pair ids", {{37, ""}},
         [](const TrainRecord& t) {
             return t.via[0] == 5 && t.viaExtra[0] == 9 && t.via[1] == -1 && t.via[2] == -1 && t.runNo[0] == 0 &&
                    t.pairIdIn == 0;
         }},
        {"a negative via 3 ends the row", {{43, "-3"}}, [](const TrainRecord& t) { return t.via[3] == -1 && t.runNo[0] == 0; }},
        {"the second run number needs the first", {{46, "0"}}, [](const TrainRecord& t) { return t.runNo[0] == 0 && t.runNo[1] == 0; }},
        {"any other row letter is category 0", {{0, "Z"}}, [](const TrainRecord& t) { return t.category == 0; }},
        {"the origin text is cut to 35 bytes", {{6, std::string(40, 'o')}},
         [](const TrainRecord& t) { return strnlen(t.trainText, 36) == 35; }},
    };
    for (const ColumnCase& c : cases) {
        SetUp();
        trains(row(with(plainTrain(), c.changes)));
        EXPECT_EQ(readTrainDB(), 0) << c.what;
        EXPECT_TRUE(c.check(trainTable[0])) << c.what;
    }
}

TEST_F(TrainDbTest, ContinuationAndSuccessorRows) {
    trains("#,comment row\n" + row(plainTrain()) + row({{0, "C"}, {34, "9"}, {35, "13:00"}, {37, "10"}, {40, "11"}, {43, "12"}, {46, "99"}}) +
           row({{0, "C"}, {34, "13"}}) + row({{0, "1"}, {1, "23:00"}, {12, "回"}, {13, "555"}, {14, "D"}, {15, "車庫"}, {16, "かもめ12号"}, {34, "14"}, {37, "15"}}) +
           row({{0, "C"}, {34, "16"}, {36, "5"}}) + row({{0, "C"}, {34, "17"}}) + "K,another comment\n" +
           row(with(plainTrain(), {{0, "S"}})));
    ASSERT_EQ(readTrainDB(), 0);
    ASSERT_EQ(gD.trainCount, 2);
    const TrainRecord& t = trainTable[0];
    EXPECT_EQ(t.via[4], 9);
    EXPECT_EQ(t.viaTime[4], 780);
    EXPECT_EQ(t.via[7], 12);
    EXPECT_EQ(t.runNo[0], 11) << "a continuation row sets no train column";
    EXPECT_EQ(t.via[9], -1);
    EXPECT_EQ(t.schedArrival, 725) << "a successor row reads its identity columns only";
    EXPECT_EQ(t.outNumber, 124);
    EXPECT_EQ(t.succNumber, 555);
    EXPECT_EQ(std::string(t.succTypeName), std::string("回"));
    EXPECT_STREQ(t.succSuffix, "D");
    EXPECT_EQ(text(t.succDestination), "車庫");
    EXPECT_EQ(text(t.succName), "かもめ");
    EXPECT_EQ(t.succGo, 12);
    EXPECT_EQ(t.bVia[0], 14);
    EXPECT_EQ(t.bVia[1], 15);
    EXPECT_EQ(t.bVia[4], 16);
    EXPECT_EQ(t.bViaExtra[4], 5);
    EXPECT_EQ(t.via[8], 17) << "a second continuation after the successor row goes to via[8..] again";
    EXPECT_EQ(trainTable[1].category, 2);
}

TEST_F(TrainDbTest, RowsBeyondTheViaListAreSkippedWithALogLine) {
    std::string rows = row(plainTrain());
    for (int k = 0; k < 6; ++k) rows += row({{0, "C"}, {34, std::to_string(40 + k)}});
    trains(rows);
    ASSERT_EQ(readTrainDB(), 0);
    EXPECT_EQ(trainTable[0].via[20], 44) << "the fifth continuation row";
    EXPECT_TRUE(logHas("経由地の行が多すぎます"));
}

TEST_F(TrainDbTest, RowErrorsAreCountedAndEndTheRun) {
    trains(row(with(plainTrain(), {{4, "0"}})) + row(with(plainTrain(), {{5, "-"}})) +
           row(with(plainTrain(), {{19, ""}, {20, ""}, {21, ""}, {22, ""}})) + row(plainTrain()));
    EXPECT_EQ(readTrainDB(), -3);
    EXPECT_EQ(gD.trainCount, 4);
    EXPECT_TRUE(logHas("列車ＤＢ：1列車目：入口の定義が異常です。user\\2023UserTrainDB.csv"));
    EXPECT_TRUE(logHas("列車ＤＢ：2列車目：出口の定義が異常です。user\\2023UserTrainDB.csv"));
    EXPECT_TRUE(logHas("列車ＤＢ：3列車目：編成の定義が異常です。user\\2023UserTrainDB.csv"));
    EXPECT_TRUE(logHas("列車データ：4 件入力しました。エラー：3 件"));
    EXPECT_TRUE(logHas("エラーのため処理を中断しました。"));
    EXPECT_NE(boxes().find("エラー：3\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。"), std::string::npos);
}

TEST_F(TrainDbTest, EntranceOutsideTheLineTableIsTheRowsError) {
    const struct {
        const char* entrance;
        int error;
    } cases[] = {{"0", 1}, {"-1", 1}, {"1", 0}, {"29", 0}, {"30", 1}, {"45", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entrance);
        clearLogFile();
        trains(row(with(plainTrain(), {{4, c.entrance}})));
        EXPECT_EQ(readTrainDB(), -c.error);
        EXPECT_EQ(logHas("列車ＤＢ：1列車目：入口の定義が異常です。"), c.error);
    }
}

TEST_F(TrainDbTest, NoTrainOrNoFileIsFatal) {
    trains("#,only a comment\n" + row({{0, "C"}, {34, "1"}}));
    EXPECT_EQ(readTrainDB(), -1);
    EXPECT_EQ(gD.trainCount, 0);
    EXPECT_TRUE(logHas("有効な列車データが１件もありません。user\\2023UserTrainDB.csv"));
    EXPECT_NE(boxes().find("有効な列車データが１件もありません。\n\nエラーの詳細"), std::string::npos);
    std::filesystem::remove(dir.path() + "/user/2023UserTrainDB.csv");
    EXPECT_EQ(readTrainDB(), -1);
    EXPECT_TRUE(logHas("必須ユーザファイル：user\\2023UserTrainDB.csv が開けません。"));
}

// A row longer than the line buffer is the row's error: its first 1,999 bytes are read as the row, the
// rest of it is skipped, never read as a row of its own.
TEST_F(TrainDbTest, LinesLongerThanTheBufferAreErrorsAndTheirRestIsSkipped) {
    // 2,100 characters of origin text: the row is cut inside column 6.
    trains(row(with(plainTrain(), {{6, std::string(2100, 'o')}})) + row(with(plainTrain(), {{8, "456"}})));
    EXPECT_EQ(readTrainDB(), -1);
    EXPECT_EQ(gD.trainCount, 2);
    EXPECT_EQ(strnlen(trainTable[0].trainText, 36), 0u) << "the row is cut inside column 6, which is no field";
    EXPECT_EQ(trainTable[1].inNumber, 456) << "the next line is the next train";
    EXPECT_TRUE(logHas("ファイル user\\2023UserTrainDB.csv の 3 行目が長すぎます（この行で読めるのは 1999 バイトまでです）。"));
    EXPECT_FALSE(logHas("行が終わっています")) << "the cut row has its one error";
    EXPECT_TRUE(logHas("列車データ：2 件入力しました。エラー：1 件"));
}

// A new-train row that ends before its entrance, exit or car columns is the row's error, as an
// entrance of 0 or a row without cars is when those columns are there; a row that reaches column 32
// is not.
TEST_F(TrainDbTest, ARowThatEndsBeforeItsEntranceExitOrCarsIsAnError) {
    // The plain train's first columns, each ended by its comma, then a text without one.
    auto cut = [](int columns, const std::string& rest) {
        std::map<int, std::string> t = plainTrain();
        std::string s;
        for (int c = 0; c < columns; ++c) s += t[c] + ",";
        return s + rest + "\n";
    };
    const struct {
        const char* what;
        std::string row;
        const char* missing;  // nullptr: no error
    } cases[] = {
        {"three columns without a last comma", "A,6:05,6:06\n", "入口"},
        {"the entrance without its comma", cut(4, "北線"), "入口"},
        {"up to the entrance", cut(5, ""), "出口"},
        {"up to the first car", cut(20, ""), "編成"},
        {"the fourteenth car without its comma", cut(32, "D"), "編成"},
        {"up to the fourteenth car", cut(33, ""), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearLogFile();
        trains(c.row + row(with(plainTrain(), {{8, "456"}})));
        EXPECT_EQ(readTrainDB(), c.missing ? -1 : 0) << log();
        EXPECT_EQ(gD.trainCount, 2);
        EXPECT_EQ(trainTable[1].inNumber, 456);
        const std::string message = std::string("列車ＤＢ：1列車目：") + (c.missing ? c.missing : "") +
                                    "の列の前で行が終わっています。user\\2023UserTrainDB.csv の 3 行目";
        EXPECT_EQ(logHas(message), c.missing != nullptr) << log();
    }
}

// A number that does not fit the 16-bit field it is stored in is the row's error, logged with the
// file, the line and the number as written.
TEST_F(TrainDbTest, NumbersBeyondTheirFieldsAreRowErrors) {
    const struct {
        int column;
        const char* text;
        const char* shown;  // nullptr: it fits
    } cases[] = {
        {3, "100000", "100000"},         {3, "32767", nullptr},         {3, "-32768", nullptr},
        {1, "600:00", "600:00"},         {1, "-546:-6", "-546:-6"},     {2, "546:07", nullptr},
        {2, "546:08", "546:08"},         {8, "70000", "70000"},         {11, "はやて99999号", "99999号"},
        {13, "-40000", "-40000"},        {17, "32768", "32768"},        {33, "65536", "65536"},
        {34, "40000", "40000"},          {35, "9999:00", "9999:00"},    {36, "-99999", "-99999"},
        {46, "99999999999", "99999999999"}, {48, "40000", "40000"},      {49, "-32769", "-32769"},
        {38, "99999999999999999999:00", "99999999999999999999:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ": " + c.text);
        clearLogFile();
        trains(row(with(plainTrain(), {{c.column, c.text}})));
        EXPECT_EQ(readTrainDB(), c.shown ? -1 : 0) << log();
        if (c.shown) {
            EXPECT_TRUE(logHas(std::string("ファイル user\\2023UserTrainDB.csv の 3 行目：数値 ") + c.shown +
                               " は格納できる範囲（-32768～32767）を超えています。"))
                << log();
        }
    }
}

// A NUL byte in a row is the row's error; the row is read whole with the byte as a blank, so the
// train keeps its columns and the rows after it their trains.
TEST_F(TrainDbTest, ANulByteInARowIsAnError) {
    trains(row(with(plainTrain(), {{6, std::string("海") + '\0' + "浜"}})) + row(with(plainTrain(), {{8, "456"}})));
    EXPECT_EQ(readTrainDB(), -1);
    ASSERT_EQ(gD.trainCount, 2);
    EXPECT_EQ(text(trainTable[0].trainText), "海 浜");
    EXPECT_EQ(trainTable[0].inNumber, 123);
    EXPECT_EQ(trainTable[0].cars, 4);
    EXPECT_EQ(trainTable[1].inNumber, 456);
    EXPECT_TRUE(logHas("ファイル user\\2023UserTrainDB.csv の 3 行目に NUL 文字（0x00）があります。"));
    EXPECT_TRUE(logHas("列車ＤＢ：誤りのある行：1 行（user\\2023UserTrainDB.csv）"));
    EXPECT_TRUE(logHas("列車データ：2 件入力しました。エラー：1 件"));
    EXPECT_NE(boxes().find("エラー：1\n\nエラーの詳細はログファイルを確認してください。"), std::string::npos) << boxes();
}

// A train database that is not code page 932 text is refused before a row is read.
TEST_F(TrainDbTest, ATrainDatabaseInUtf8IsRefused) {
    write("user/2023UserTrainDB.csv", "head1\nhead2\n" + std::string(reinterpret_cast<const char*>(u8"A,5:35,5:36,2,港町線着,\n")));
    EXPECT_EQ(readTrainDB(), -2);
    EXPECT_EQ(gD.trainCount, 0);
    EXPECT_TRUE(logHas("ユーザファイル：user\\2023UserTrainDB.csv は UTF-8 で保存されています（3行目）。"));
    EXPECT_FALSE(logHas("列車データ："));
}

// The rows past the 1,023rd train are not read, and each is an error (the train rows and the rows
// that continue them alike, comments not), so the notice does not tell of a timetable read whole and
// the run stops; the log names the line of the first.
TEST_F(TrainDbTest, RowsBeyondTheTableAreErrors) {
    const struct {
        int trains;
        std::string after;  // rows after the last train row
        int result;
    } cases[] = {
        {1023, "", 0},
        {1024, "", -1},
        {1100, "", -77},
        {1024, row({{0, "C"}, {34, "5"}}) + row({{0, "#"}}) + row({{0, "1"}, {13, "9"}}), -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trains);
        clearLogFile();
        boxes().clear();
        std::string rows;
        for (int i = 0; i < c.trains; ++i) rows += row(plainTrain());
        trains(rows + c.after);
        EXPECT_EQ(readTrainDB(), c.result);
        EXPECT_EQ(gD.trainCount, 1023);
        EXPECT_EQ(trainTable[kTemplateTrain].inNumber, 0) << "the template stays blank";
        // Two header lines, then the trains: the 1,024th train is line 1,026.
        EXPECT_EQ(logHas("列車ＤＢ：列車が 1023 件を超えました。user\\2023UserTrainDB.csv の 1026 行目から後の行は使用しません。"),
                  c.result != 0);
        EXPECT_EQ(logHas("エラー：" + std::to_string(-c.result) + " 件"), true);
        EXPECT_NE(boxes().find("エラー：" + std::to_string(-c.result)), std::string::npos) << boxes();
        EXPECT_EQ(logHas("エラーのため処理を中断しました。"), c.result != 0);
    }
}

TEST_F(TrainDbTest, DumpLines) {
    trains(row(plainTrain()) + row({{0, "1"}, {12, "回"}, {13, "555"}, {34, "14"}, {35, "1:02"}, {37, ""}}) +
           row(with(plainTrain(), {{20, "-"}, {4, "23"}})));
    ASSERT_EQ(readTrainDB(), 0);
    std::vector<std::string> dump = dumpLines("train>");
    const std::vector<std::string> expected = {
        "train> 12:05(21) 12:10(22) 3 海浜 普 123M はやて[3] 山里 (快 124 [0] 海浜)",
        "train>   - Via[0] (5 12:07 9)",
        "train>   - Via[1] (6 12:08 1)",
        "train>   - Via[2] (7 00:00 0)",
        "train>   - Via[3] (8 00:00 0)",
        "train>   - B-Via[0] (14 01:02 0)",
        "train>   = ->(回 555 [0] )",
        "train>   -- D C B A . . . . . . . . . . . . 4 1 4 (21 22) 1 10000 ac:721",
        "train> 12:05(23) 12:10(22) 3 海浜 普 123M はやて[3] 山里 (快 124 [0] 海浜)",
        "train>   - Via[0] (5 12:07 9)",
        "train>   - Via[1] (6 12:08 1)",
        "train>   - Via[2] (7 00:00 0)",
        "train>   - Via[3] (8 00:00 0)",
        "train>   -- A ？ C D . . . . . . . . . . . . 4 1 4 (23 22) -1 10000 ac:721",
    };
    EXPECT_EQ(dump, expected);
    EXPECT_TRUE(logHas("(H:2  S:0  D:0  G:0  -:0  =:0  k:0  X:0  Y:0  Q:0)"));
}

// [SECTION] formations from the operation tables

class OperationTest : public TrainDbTest {
protected:
    void tables(const std::string& formations, const std::string& operations) {
        write("user/2023UserUnyouhyouDB.csv", formations);
        write("user/2023UserUnyouDB.csv", operations);
        ASSERT_EQ(readUnyouDB(), 0);
    }
};

TEST_F(OperationTest, TablesAndLookups) {
    tables("#,formations\nx,101,A,B,C\nx,102,D,E,,F\nx,103,F\n",
           "#,operations\n123M,,101\n200,F,101\n200,B,102\nK300D,B,103\n400,F,102\n400,F,103\n500,,999\n");
    EXPECT_EQ(unyouhyouCount, 3);
    EXPECT_EQ(unyouhyouTable[0].number, 101);
    EXPECT_EQ(unyouhyouTable[0].vehicle[2], 3);
    EXPECT_EQ(unyouhyouTable[0].vehicle[3], -1);
    EXPECT_EQ(unyouhyouTable[1].vehicle[1], 5);
    EXPECT_EQ(unyouhyouTable[1].vehicle[2], -1) << "up to the first empty column";
    EXPECT_EQ(unyouCount, 7);
    EXPECT_EQ(unyouTable[3].kFlag, 1);
    EXPECT_EQ(unyouTable[3].trainNumber, 300);
    EXPECT_EQ(unyouTable[3].suffix, 2);
    EXPECT_EQ(unyouTable[0].suffix, 1);
    EXPECT_TRUE(logHas("運用ＤＢ：編成番号異常 8行目(999) 500,,999"));
    const struct {
        int k, number, suffix, result;
    } cases[] = {{0, 123, 1, 1}, {0, 123, 0, -1}, {0, 200, 0, 1 + 1000 * 2}, {1, 300, 2, -2},
                 {0, 400, 0, -3}, {0, 500, 0, -1}, {0, 999, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(findUnyou(c.k, c.number, c.suffix), c.result) << c.number;
    EXPECT_EQ(findUnyouhyou(103), 3);
    EXPECT_EQ(findUnyouhyou(104), -1);
}

// The formation and operation rows the tables cannot hold are not read; each is an error of the train
// database that follows, whose notice shows them and whose result stops the run.
TEST_F(OperationTest, RecordsBeyondTheTablesAreErrors) {
    std::string formations = "#,formations\n", operations = "#,operations\n";
    for (int k = 1; k <= kFormationRecords + 2; ++k) formations += "x," + std::to_string(k) + ",A\n";
    for (int k = 1; k <= kOperationRecords + 3; ++k) operations += std::to_string(k) + ",,1\n";
    tables(formations, operations);
    EXPECT_EQ(unyouhyouCount, kFormationRecords);
    EXPECT_EQ(findUnyouhyou(kFormationRecords + 1), -1) << "the 128th formation";
    EXPECT_TRUE(logHas("運用表ＤＢ：編成が 127 件を超えました。user\\2023UserUnyouhyouDB.csv の 129 行目から後の編成は使用しません。"));
    EXPECT_EQ(unyouCount, kOperationRecords);
    EXPECT_EQ(findUnyou(0, kOperationRecords + 1, 0), -1) << "the 1,024th operation";
    EXPECT_TRUE(logHas("運用ＤＢ：運用が 1023 件を超えました。user\\2023UserUnyouDB.csv の 1025 行目から後の運用は使用しません。"));
    EXPECT_EQ(unyouRowErrors, 5);

    trains(row(plainTrain()));
    EXPECT_EQ(readTrainDB(), -5);
    EXPECT_TRUE(logHas("列車データ：1 件入力しました。エラー：5 件"));
    EXPECT_NE(boxes().find("エラー：5"), std::string::npos) << boxes();

    // Tables that fit are no error.
    tables("x,1,A\n", "1,,1\n");
    EXPECT_EQ(unyouRowErrors, 0);
    EXPECT_EQ(readTrainDB(), 0);
}

// The rows of the formation and operation tables that cannot be read as they stand are errors of the
// train database that follows, as the rows beyond the tables are; a table that is not code page 932
// text is refused.
TEST_F(OperationTest, RowsThatCannotBeReadAreErrorsOfTheTrainDatabase) {
    tables(std::string("x,101,A\nx,99999999999,B\nx,1") + '\0' + "2,C\n", "1,,101\n" + std::string(300, '9') + ",,101\n");
    EXPECT_EQ(unyouRowErrors, 3);
    EXPECT_TRUE(logHas("ファイル user\\2023UserUnyouhyouDB.csv の 2 行目：数値 99999999999 は格納できる範囲（-2147483648～2147483647）を超えています。"));
    EXPECT_TRUE(logHas("ファイル user\\2023UserUnyouhyouDB.csv の 3 行目に NUL 文字（0x00）があります。"));
    EXPECT_TRUE(logHas("ファイル user\\2023UserUnyouDB.csv の 2 行目が長すぎます（この行で読めるのは 255 バイトまでです）。"));
    trains(row(plainTrain()));
    EXPECT_EQ(readTrainDB(), -3);
    EXPECT_TRUE(logHas("運用表ＤＢ・運用ＤＢ：誤りのある行：3 行"));
    EXPECT_TRUE(logHas("列車データ：1 件入力しました。エラー：3 件"));

    write("user/2023UserUnyouhyouDB.csv", "\xEF\xBB\xBFx,101,A\n");
    EXPECT_EQ(readUnyouDB(), -2);
    EXPECT_TRUE(logHas("ユーザファイル：user\\2023UserUnyouhyouDB.csv は UTF-8（BOM付き）で保存されています（1行目）。"));
}

// Every line that does not begin with "#" is a record: a blank line or one without a comma is a
// formation numbered 0 without vehicles, or an operation without a formation number (logged, and
// kept); each counts toward the tables' limits.
TEST_F(OperationTest, BlankLinesAndLinesWithoutACommaAreRecords) {
    tables("#,formations\nx,101,A\n\nsolo\nx,102,B\n", "#,operations\n123,,101\n");
    EXPECT_EQ(unyouhyouCount, 4);
    EXPECT_EQ(unyouhyouTable[1].number, 0);
    EXPECT_EQ(unyouhyouTable[1].vehicle[0], -1);
    EXPECT_EQ(unyouhyouTable[2].number, 0);
    EXPECT_EQ(unyouhyouTable[2].vehicle[0], -1);
    EXPECT_EQ(findUnyouhyou(102), 4);

    tables("x,101,A\nx,102,B\n", "#,operations\n123,,101\n\n124\n125,,102\n");
    EXPECT_EQ(unyouCount, 4);
    EXPECT_EQ(unyouTable[1].trainNumber, 0);
    EXPECT_EQ(unyouTable[1].formation, 0);
    EXPECT_EQ(unyouTable[2].trainNumber, 124);
    EXPECT_EQ(unyouTable[2].formation, 0);
    EXPECT_TRUE(logHas("運用ＤＢ：編成番号異常 3行目(0) \n"));
    EXPECT_TRUE(logHas("運用ＤＢ：編成番号異常 4行目(0) 124\n"));
    EXPECT_EQ(findUnyou(0, 125, 0), 2);

    // The 127th formation is a blank line: the formation after it is beyond the table.
    std::string formations;
    for (int k = 1; k <= kFormationRecords - 1; ++k) formations += "x," + std::to_string(k) + ",A\n";
    tables(formations + "\nx,999,A\n", "1,,1\n");
    EXPECT_EQ(unyouhyouCount, kFormationRecords);
    EXPECT_EQ(findUnyouhyou(999), -1);
    EXPECT_EQ(unyouRowErrors, 1);
    std::string operations;
    for (int k = 1; k <= kOperationRecords - 1; ++k) operations += std::to_string(k) + ",,1\n";
    tables("x,1,A\n", operations + "solo\n2000,,1\n");
    EXPECT_EQ(unyouCount, kOperationRecords);
    EXPECT_EQ(findUnyou(0, 2000, 0), -1);
    EXPECT_EQ(unyouRowErrors, 1);
}

TEST_F(OperationTest, MissingFormationTableLeavesBothEmpty) {
    write("user/2023UserUnyouDB.csv", "1,,1\n");
    EXPECT_EQ(readUnyouDB(), -1);
    EXPECT_EQ(unyouhyouCount, 0);
    EXPECT_EQ(unyouCount, 0);
}

TEST_F(OperationTest, FirstReplacementFromTheOperation) {
    tables("x,101,E,F\nx,102,C,D\n", "123M,,101\n124,F,101\n124,B,102\n");
    // A single formation: written from place 0 over the row's A B C D, then reversed (direction 1).
    trains(row(with(plainTrain(), {{17, "2"}})) + row(with(plainTrain(), {{8, "124"}, {9, "-"}})) +
           row(with(plainTrain(), {{8, "124"}, {9, "-"}, {4, "23"}})));
    ASSERT_EQ(readTrainDB(), 0);
    const uint8_t single[16] = {4, 3, 6, 5};
    EXPECT_EQ(std::memcmp(trainTable[0].formation, single, 16), 0);
    EXPECT_EQ(trainTable[0].runNo[0], 101);
    EXPECT_EQ(trainTable[0].runNo[1], 12) << "column 47 still fills the empty second run number";
    EXPECT_TRUE(logHas("列車ＤＢ：1列車目(普123M)：車両置換１。(運番:101 - 2両)"));
    // Front and back, direction 1: F from place 3, B from place 0: C D C E F, reversed.
    const uint8_t pairForward[16] = {6, 5, 3, 4, 3};
    EXPECT_EQ(std::memcmp(trainTable[1].formation, pairForward, 16), 0);
    EXPECT_EQ(trainTable[1].runNo[0], 102);
    EXPECT_EQ(trainTable[1].runNo[1], 101);
    EXPECT_TRUE(logHas("列車ＤＢ：2列車目(普124)：車両置換１。(運番:102＋101 - 4両)[ＢＦ]"));
    // Direction -1: F from place 0, B from place 3: E F C C D, as read.
    const uint8_t pairBackward[16] = {5, 6, 3, 3, 4};
    EXPECT_EQ(std::memcmp(trainTable[2].formation, pairBackward, 16), 0);
    EXPECT_TRUE(logHas("列車ＤＢ：3列車目(普124)：車両置換１。(運番:101＋102 - 4両)[ＦＢ]"));
}

TEST_F(OperationTest, FirstReplacementNotFoundAndLengthMismatch) {
    tables("x,101,E,F,A\n", "123M,,101\n");
    trains(row(with(plainTrain(), {{8, "777"}})) + row(plainTrain()));
    ASSERT_EQ(readTrainDB(), 0);
    EXPECT_TRUE(logHas("列車ＤＢ：1列車目(普777M)：運用ＤＢが見つかりません（１）。rc=-1"));
    EXPECT_TRUE(logHas("列車ＤＢ：2列車目(普123M)：車両置換１。(運番:101 - 3両)【両数不一致】DB:4両"));
}

TEST_F(OperationTest, SecondReplacementByRunNumbers) {
    tables("x,11,E,F\nx,12,C\n", "9999,,11\n");
    // No operation for 123M: the run numbers of columns 46 and 47 choose formations 11 and 12.
    trains(row(plainTrain()) + row(with(plainTrain(), {{47, "13"}})) + row(with(plainTrain(), {{46, "14"}})));
    ASSERT_EQ(readTrainDB(), 0);
    // Direction 1 with a second run number: F from place 3 (A B C E F), B from place 0 (C B C E F).
    const uint8_t both[16] = {6, 5, 3, 2, 3};
    EXPECT_EQ(std::memcmp(trainTable[0].formation, both, 16), 0);
    EXPECT_TRUE(logHas("列車ＤＢ：1列車目(普123M)：車両置換２。(運番:12＋11 - 3両)[ＢＦ]"));
    EXPECT_EQ(trainTable[0].runNo[0], 12);
    EXPECT_EQ(trainTable[0].runNo[1], 11);
    // Run number 13 is missing: no B, but F still goes from place 3.
    const uint8_t frontOnly[16] = {6, 5, 3, 2, 1};
    EXPECT_EQ(std::memcmp(trainTable[1].formation, frontOnly, 16), 0);
    EXPECT_TRUE(logHas("列車ＤＢ：3列車目(普123M)：【W】運用表ＤＢに 14 が見つかりません（２）。rc=-1"));
}

}  // namespace
