// The platform, line and vehicle databases against small hand-made files.
#include <filesystem>
#include <functional>
#include <utility>

#include "datagen_test.h"

namespace {

using WorldDbTest = DatagenTest;

// Builds one platform row: location, kind, key, then columns 3 to 15 and 16 to 28, where only
// column 3 (firstS) and column 16 (firstN) are chosen. The other columns hold 100 + c or 200 + c,
// so each value shows which column it came from; columns 29 and 30 hold 29 and 30.
std::string bansenRow(int location, int kind, int key, int firstS, int firstN) {
    std::ostringstream row;
    row << location << "," << kind << "," << key;
    for (int c = 3; c <= 15; ++c) row << "," << (c == 3 ? firstS : 100 + c);
    for (int c = 16; c <= 28; ++c) row << "," << (c == 16 ? firstN : 200 + c);
    row << ",29,30,x\n";
    return row.str();
}

// Columns 4..15 land at stopNodeS indices 16 - c, so column 4 goes to 12 and column 15 goes to 1;
// columns 17..28 land at stopNodeN indices 29 - c. Column 29 goes to baNjo and column 30 goes to
// baSjo.
TEST_F(WorldDbTest, BansenColumnsLandInReversedStopNodes) {
    // Two header lines come first. Locations 30 and -1 fall outside 0..29 and are rejected, while
    // a negative kind (-12) is accepted as it stands.
    write("user/2023UserBansenDB.csv", "h1\nh2\n" + bansenRow(3, 10, 51, 40, 41) + bansenRow(30, 1, 1, 1, 1) +
                                           bansenRow(-1, 1, 1, 1, 1) + bansenRow(5, -12, 52, 60, 61));
    // The system file would set location 7, but it is not read while the user file exists.
    dir.write("Vd2023a/2023BansenDB.csv", "h1\nh2\n" + bansenRow(7, 1, 1, 1, 1));
    ASSERT_EQ(readBansenDB(), 0);
    EXPECT_EQ(gD.bansenKind[3], 10);
    EXPECT_EQ(gD.bansenKey[3], 51);
    EXPECT_EQ(gD.stopNodeS[3][0], 40);
    EXPECT_EQ(gD.stopNodeS[3][12], 104) << "column 4";
    EXPECT_EQ(gD.stopNodeS[3][1], 115) << "column 15";
    EXPECT_EQ(gD.stopNodeN[3][0], 41);
    EXPECT_EQ(gD.stopNodeN[3][12], 217) << "column 17";
    EXPECT_EQ(gD.stopNodeN[3][1], 228) << "column 28";
    EXPECT_EQ(gD.baNjo[3], 29);
    EXPECT_EQ(gD.baSjo[3], 30);
    EXPECT_EQ(gD.bansenKind[5], -12);
    // The user file made the system file unused: the other locations are -1.
    EXPECT_EQ(gD.bansenKind[7], -1);
    EXPECT_EQ(gD.stopNodeN[0][6], -1);
    // The row numbers in these messages count data rows after the two headers, so location 30 is
    // row 2.
    EXPECT_TRUE(logHas("番線データ：2行目のデータが不正です。30"));
    EXPECT_TRUE(logHas("番線データ：3行目のデータが不正です。-1"));
    std::vector<std::string> dump = dumpLines("bansen>");
    // Four dump lines for each of the 30 locations, then one summary line counting only the 2 rows
    // taken.
    ASSERT_EQ(dump.size(), 30u * 4 + 1);
    EXPECT_EQ(dump[12], "bansen> 3 = 10 51 : \t40 115 114 113 112 111 110 109 108 107 106 105 104 ");
    EXPECT_EQ(dump[13], "bansen> \t baSjo=30");
    EXPECT_EQ(dump[14], "bansen>   -        \t41 228 227 226 225 224 223 222 221 220 219 218 217 ");
    EXPECT_EQ(dump[15], "bansen> \t baNjo=29");
    EXPECT_EQ(dump.back(), "bansen> 番線データ：2 項目を入力しました。");
}

TEST_F(WorldDbTest, BansenRowWithAnEmptyFieldTakesTheRestFromTheRowBefore) {
    std::string second = bansenRow(4, 8, 0, 0, 0);
    // The scan stops at the empty key, so the key, the stop nodes and baSjo keep the values of the
    // row before (51, 40, 30).
    second = "4,8,,9,9\n";  // column 2 empty: the scan stops there
    write("user/2023UserBansenDB.csv", "h\nh\n" + bansenRow(3, 10, 51, 40, 41) + second);
    ASSERT_EQ(readBansenDB(), 0);
    EXPECT_EQ(gD.bansenKind[4], 8);
    EXPECT_EQ(gD.bansenKey[4], 51);
    EXPECT_EQ(gD.stopNodeS[4][0], 40);
    EXPECT_EQ(gD.baSjo[4], 30);
}

// Fields as dumped: name, location, direction, two values, home, one value, exit, length, then the
// next-line list.
TEST_F(WorldDbTest, RosenRowsTakenOrPassedOver) {
    write("user/2023UserRosenDB.csv",
          "header\n"
          "北線,21,1,100,110,1,120,12,1,2,-1\n"
          ",22,1,1,1,1,1,0,-1\n"       // empty name: the scan stops, all fields kept from the row before
          "南線,23,-1,5,6,-1,7,0,-1\n"  // length 0, first reachable -1: passed over
          "東線,24,-1,5,6,-1,7,0,0\n"   // length 0 but first reachable 0: taken
          "西線,31,1,1,1,1,1,1,1\n");   // location outside 0..29
    ASSERT_EQ(readRosenDB(), 0);
    EXPECT_STREQ(u8(rosenName[21]).c_str(), "北線");
    EXPECT_EQ(gD.rosenDir[21], 1);
    EXPECT_EQ(gD.rosenHome[21], 110);
    EXPECT_EQ(gD.rosenExit[21], 120);
    EXPECT_EQ(gD.rosenNext[21][0], 1);
    EXPECT_EQ(gD.rosenNext[21][1], 2);
    EXPECT_EQ(gD.rosenNext[21][2], -1);
    EXPECT_EQ(rosenDirCopy[21], 1);
    EXPECT_EQ(rosenDirCheckCopy[21], 1);
    // Location 22 stays unset because that row was stored at location 21 again.
    EXPECT_STREQ(rosenName[22], "---") << "the row repeated the one before, for location 21";
    EXPECT_STREQ(rosenName[23], "---");
    EXPECT_EQ(gD.rosenDir[23], -1);
    // A row passed over still sets rosenDir, yet its copy stays 0.
    EXPECT_EQ(rosenDirCopy[23], 0);
    EXPECT_STREQ(u8(rosenName[24]).c_str(), "東線");
    EXPECT_EQ(rosenDirCheckCopy[24], -1);
    EXPECT_TRUE(logHas("路線データ：4行目のデータをコメント処理しました。23"));
    EXPECT_TRUE(logHas("路線データ：6行目のデータが不正です。31"));
    std::vector<std::string> dump = dumpLines("rosen>");
    // 30 locations plus the summary. The 3 rows taken are 北線, its repeat at 21, and 東線.
    ASSERT_EQ(dump.size(), 31u);
    EXPECT_EQ(dump[21], "rosen> 北線 : 21 = 1 100 110 1 120 12 : \t1 2 -1 0 0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(dump[0].substr(0, 14), "rosen> --- : 0");
    EXPECT_EQ(dump.back(), "rosen> 路線データ：3 項目を入力しました。");
}

// The system file passes over the same kind of row as the user file, but it logs nothing.
TEST_F(WorldDbTest, RosenSystemFilePassesRowsOverSilently) {
    dir.write("Vd2023a/2023RosenDB.csv", "h\nx,23,-1,5,6,-1,7,0,-1\ny,21,1,5,6,1,7,10,0\n");
    ASSERT_EQ(readRosenDB(), 0);
    EXPECT_FALSE(logHas("コメント処理"));
}

// One vehicle row for each code from from to to, all with sounds 20 and 21.
std::string vehicles(int from, int to) {
    std::ostringstream s;
    for (int v = from; v <= to; ++v) s << "V" << v << ",20,21,0,0\n";
    return s.str();
}

TEST_F(WorldDbTest, SharyoSystemListThenUserRowsFromZZZ2) {
    // 14 and 32 are kept as given, while 13, 33 and a non-number all become 28.
    dir.write("Vd2023a/2023SharyoDB.csv", "A,14,32,0,0\nB,13,33,0,0\nC,x,20,0,0\n" + vehicles(4, 170));
    // The rows before ZZZ2 are passed over. ZZZ2 takes code 160 and the rows after it follow from
    // 161.
    write("user/2023UserSharyoDB.csv", "skipped,20,20,0,0\nZZZ2,15,16,0,0\n" + vehicles(161, 205));
    ASSERT_EQ(readSharyoDB(), 0);
    EXPECT_STREQ(sharyoName[1], "A");
    EXPECT_EQ(gD.sharyoClass[1][0], 14);
    EXPECT_EQ(gD.sharyoClass[1][1], 32);
    EXPECT_EQ(gD.sharyoClass[2][0], 28) << "13 becomes 28";
    EXPECT_EQ(gD.sharyoClass[2][1], 28) << "33 becomes 28";
    EXPECT_EQ(gD.sharyoClass[3][0], 28) << "not a number";
    EXPECT_STREQ(sharyoName[159], "V159");
    EXPECT_STREQ(sharyoName[160], "ZZZ2") << "the system list stops at 159; ZZZ2 is vehicle 160 itself";
    EXPECT_EQ(gD.sharyoClass[160][0], 15);
    EXPECT_STREQ(sharyoName[161], "V161");
    EXPECT_STREQ(sharyoName[199], "V199");
    // 199 is also the lookup's answer for a name it does not find (see VehicleNamesToCodes), so
    // V200 was never stored.
    EXPECT_EQ(findSharyoByName("V200"), 199) << "the 41st user vehicle after ZZZ2 ends the reading";
    EXPECT_TRUE(logHas("標準の車両ファイル(2023)を使用します。"));
    std::vector<std::string> dump = dumpLines("sharyo>");
    // 199 vehicle lines plus the summary.
    ASSERT_EQ(dump.size(), 200u);
    EXPECT_EQ(dump[0], "sharyo> 1 = A (14 32)");
    EXPECT_EQ(dump.back(), "sharyo> 車両データ：199 項目を入力しました。");
}

TEST_F(WorldDbTest, SharyoOwnVehicleSetSkipsTheSystemList) {
    dir.write("user/Vd2023UserPngDataT.png", "png");
    // The PNG in user selects the own vehicle set. END ends the reading, so After is never stored.
    write("user/2023UserSharyoDB.csv", "Own,20,21,0,0\nOwn2,20,21,0,0\nEND,0,0,0,0\nAfter,1,1,0,0\n");
    ASSERT_EQ(readSharyoDB(), 0) << "no system file is needed";
    EXPECT_STREQ(sharyoName[1], "Own");
    EXPECT_STREQ(sharyoName[2], "Own2");
    EXPECT_STREQ(sharyoName[3], "---");
    EXPECT_TRUE(logHas("拡張ユーザ車両ファイル user\\Vd2023UserPngDataT.png を検出しました。標準の車両ファイル(2023)は使用しません。"));
    EXPECT_EQ(dumpLines("sharyo>").back(), "sharyo> 車両データ：2 項目を入力しました。");
}

TEST_F(WorldDbTest, SharyoWithoutUserFileKeepsTheSystemList) {
    dir.write("Vd2023a/2023SharyoDB.csv", "A,14,32,0,0\nEND,0,0,0,0\nB,14,14,0,0\n");
    ASSERT_EQ(readSharyoDB(), 0);
    EXPECT_STREQ(sharyoName[1], "A");
    EXPECT_STREQ(sharyoName[2], "---");
    EXPECT_TRUE(logHas("任意ユーザファイル：user\\2023UserSharyoDB.csv がありません。（使用しません）"));
    // Only the system list was read, and nothing is dumped.
    EXPECT_TRUE(dumpLines("sharyo>").empty());
}

// A blank line is a row of its own only in the vehicle database, where a row's place is its vehicle
// code; every other reader passes it over, because there it would only add a junk record (a repeat of
// the row before, at location or index 0, or a lock between node 0 and the node before).
TEST_F(WorldDbTest, BlankLinesInEachReader) {
    // Each case gives the files to write, the reader to run and the checks on what it built.
    const struct {
        const char* reader;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<int()> read;
        std::function<void()> check;
    } cases[] = {
        {"vehicles, user file",
         {{"user/Vd2023UserPngDataT.png", "png"}, {"user/2023UserSharyoDB.csv", "A,20,21,0,0\n\nB,22,23,0,0\n"}},
         readSharyoDB,
         [] {
             EXPECT_STREQ(sharyoName[2], "\n") << "the blank line is vehicle 2: its name is the line end";
             EXPECT_EQ(gD.sharyoClass[2][0], 20) << "its sounds carry over from the line before";
             EXPECT_EQ(gD.sharyoClass[2][1], 21);
             EXPECT_EQ(findSharyoByName("B"), 3);
         }},
        {"vehicles, system list",
         {{"Vd2023a/2023SharyoDB.csv", "A,14,15,0,0\n\r\nB,16,17,0,0\nEND,0,0,0,0\n"}},
         readSharyoDB,
         [] {
             EXPECT_EQ(findSharyoByName("B"), 3);
             EXPECT_EQ(gD.sharyoClass[3][0], 16);
         }},
        {"vehicles, user file after ZZZ2",
         {{"Vd2023a/2023SharyoDB.csv", "A,14,15,0,0\nEND,0,0,0,0\n"},
          {"user/2023UserSharyoDB.csv", "x,20,20,0,0\n\nZZZ2,18,19,0,0\n\nC,20,21,0,0\n"}},
         readSharyoDB,
         [] {
             EXPECT_EQ(findSharyoByName("ZZZ2"), 160) << "a blank line before ZZZ2 is passed over like any row";
             EXPECT_EQ(findSharyoByName("C"), 162);
         }},
        {"platforms",
         {{"user/2023UserBansenDB.csv", "h\nh\n" + bansenRow(3, 10, 51, 40, 41) + "\n" + bansenRow(31, 1, 1, 1, 1)}},
         readBansenDB,
         [this] {
             // Had the blank row been taken, it would have copied location 3's row into location
             // 0.
             EXPECT_EQ(gD.bansenKind[0], -1) << "no repeat of the row before as location 0";
             EXPECT_TRUE(logHas("番線データ：3行目のデータが不正です。31")) << "the blank line keeps its line number";
         }},
        {"lines",
         {{"user/2023UserRosenDB.csv", "h\n北線,21,1,100,110,1,120,12,1,2,-1\n\n"}},
         readRosenDB,
         [this] {
             EXPECT_STREQ(u8(rosenName[21]).c_str(), "北線");
             EXPECT_EQ(dumpLines("rosen>").back(), "rosen> 路線データ：1 項目を入力しました。");
         }},
        {"types",
         {{"user/2023UserShubetsuDB.csv", "header\n12,新快速\n\n"}},
         readShubetsuDB,
         [this] { EXPECT_EQ(u8(gD.shubetsuTable[0].name), "普通") << "type 0 stays as built in"; }},
        {"locks and the two layout lists",
         {{"user/2023UserZahyouBase.csv", "header\n0,1,2,3,x\n"},
          {"user/2023UserLockDB.csv", "header\n5,6,x\n\n7,8,x\n"},
          {"user/2023UserMSG3.csv", "header\n3,1,2,3,4,5,6,x\n\n"},
          {"user/2023UserMSG5.csv", "header\n4,1,2,3,4,5,x\n\n"}},
         readZahyouBase,
         [] {
             // The rows 5,6 and 7,8 give two locks, and 7 sits at index 1 because nothing came
             // between them.
             EXPECT_EQ(gD.lockCount, 2) << "no lock between node 0 and node 6";
             EXPECT_EQ(gD.lockA[1], 7);
             // The blank lines of both layout lists left location 0 and board 0 untouched.
             EXPECT_EQ(gD.locLayout[0][0], 0);
             EXPECT_EQ(gD.boardLayout[0][0], 0);
         }},
    };
    // Each case runs on a fresh fixture. Its files are removed afterwards, so a later case sees
    // only its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        TearDown();
        SetUp();
        for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
        EXPECT_EQ(c.read(), 0) << log();
        c.check();
        for (const auto& file : c.files) std::filesystem::remove(dir.path() + "/" + file.first);
    }
}

TEST_F(WorldDbTest, VehicleNamesToCodes) {
    std::snprintf(sharyoName[1], 32, "A");
    std::snprintf(sharyoName[2], 32, "B");
    // With every slot up to 199 filled, no empty name ends the search early.
    for (int s = 3; s < 200; ++s) std::snprintf(sharyoName[s], 32, "---");
    const struct {
        const char* name;
        int code;
    } cases[] = {{"", 0}, {"-", 255}, {"-x", 255}, {"A", 1}, {"B", 2}, {"Z", 199}};
    for (const auto& c : cases) EXPECT_EQ(findSharyoByName(c.name), c.code) << c.name;
    sharyoName[3][0] = '\0';
    // With slot 3 empty, the unknown name gives 159 instead of 199.
    EXPECT_EQ(findSharyoByName("Z"), 159) << "an empty name met first";
}

}  // namespace
