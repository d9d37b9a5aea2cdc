// The path, coordinate, name, type, lock and layout databases against small hand-made files.
#include "datagen_test.h"

namespace {

using LayoutDbTest = DatagenTest;

// A path-database line of the given fields, each ended by its comma.
std::string pathLine(const std::vector<std::string>& fields) {
    // Every field is followed by a comma, including the last, so {"a","b"} gives "a,b,\n".
    std::string s;
    for (const std::string& f : fields) s += f + ",";
    return s + "\n";
}

// Each case is a single node line with no angle line after it. Entries are read up to the second
// zero, and the list ends there. In the second case, the zero at entry 1 stays 0, while the zero
// at entry 3 ends the list, so entries 3 and 4 read -1. Where two zeros stand together, as in the
// first and third cases, both read -1. An empty field reads 0 and "x" ends the list like a zero.
TEST_F(LayoutDbTest, PathNodeListsEndAtTheSecondZero) {
    const struct {
        std::vector<std::string> nodes;
        std::vector<int> expected;  // the first entries of pathNode
    } cases[] = {
        {{"5", "6", "7", "0", "0", "9"}, {5, 6, 7, -1, -1, -1}},
        {{"5", "0", "7", "0", "8"}, {5, 0, 7, -1, -1}},
        {{"0", "0"}, {-1, -1}},
        {{"5", "", "7", "x", "9"}, {5, 0, 7, -1, -1}},
        {{"1", "2", "3"}, {1, 2, 3, 77}},  // the entries the line does not reach keep what gD held
    };
    for (const auto& c : cases) {
        // SetUp runs again for each case so the gD and files of the case before are gone.
        SetUp();
        // Entries are filled with 77 first, so any entry the reader does not touch shows as 77
        // instead of a zero from the fixture.
        for (int k = 0; k < kPathNodes; ++k) gD.pathNode[0][k] = 77;
        // Fields 0 to 2 are from, to and number. The fourth is "-", not the angle marker, which
        // makes this a node line.
        std::vector<std::string> fields = {"21", "3", "1", "-"};
        fields.insert(fields.end(), c.nodes.begin(), c.nodes.end());
        write("user/2023UserPathBase.csv", "header\n" + pathLine(fields));
        EXPECT_EQ(readPathBase(), -1) << "a node line alone is no path: the file holds no record";
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(gD.pathNode[0][k], c.expected[k]) << c.nodes.size() << " nodes, entry " << k;
        EXPECT_EQ(gD.pathCount, 0) << "a node line alone leaves the index";
    }
}

// A path is a node line followed by an angle line whose fourth field is "角度補正". The first field
// "North" matches rosenName[21], so it reads as 21. The blank line and the closing "a,b" line are
// passed over, and the middle node line has no angle line, so the next node line takes its place.
TEST_F(LayoutDbTest, PathsAreNodeLinesWithTheirAngleLines) {
    std::snprintf(rosenName[21], 32, "North");
    write("user/2023UserPathBase.csv",
          "header\n" + pathLine({"North", "3", "1", "", "10", "11", "0", "0"}) + "\n" +
              pathLine({"", "", "", "角度補正", "5", "-5"}) +
              pathLine({"", "4", "-1", "x", "20", "0", "0"}) +  // overwritten by the next node line
              pathLine({"", "5", "2", "x", "30", "31", "0", "0"}) + pathLine({"", "", "", "角度補正", "1"}) +
              "a,b\n");
    ASSERT_EQ(readPathBase(), 0);
    EXPECT_EQ(gD.pathCount, 2);
    EXPECT_EQ(gD.pathFrom[0], 21);
    EXPECT_EQ(gD.pathTo[0], 3);
    EXPECT_EQ(gD.pathNo[0], 1);
    EXPECT_EQ(gD.pathNode[0][1], 11);
    EXPECT_EQ(gD.pathAngle[0][0], 5);
    EXPECT_EQ(gD.pathAngle[0][1], -5);
    EXPECT_EQ(gD.pathFrom[1], 21) << "empty: the line before's value";
    EXPECT_EQ(gD.pathTo[1], 5);
    EXPECT_EQ(gD.pathNo[1], 2) << "negative: the line before's value";
    EXPECT_EQ(gD.pathNode[1][0], 30);
    EXPECT_EQ(gD.pathNode[1][2], -1);
    EXPECT_EQ(gD.pathAngle[1][0], 1);
    std::vector<std::string> dump = dumpLines("pathBase>");
    // The dump has a summary line and then two lines per path (nodes, then angles), so 1 + 2 × 2 =
    // 5.
    ASSERT_EQ(dump.size(), 1u + 2 * 2);
    EXPECT_EQ(dump[0], "pathBase> 基本パスデータ：2 件入力しました。");
    // Nodes 10, 11, 0, 0 read as 10 11 -1 -1. The remaining entries keep the zeros the fixture
    // cleared gD to.
    EXPECT_EQ(dump[1].substr(0, 40), "pathBase> 0 : 21 3 1 ,10 11 -1 -1 0 0 0 ");
    EXPECT_EQ(dump[2].substr(0, 33), "pathBase>   ------------ 5 -5 0 0");
}

// There are 161 paths, each a node line with its angle line. Paths 0 to 158 take slots 0 to 158,
// and pathCount stops at 159. Paths 159 and 160 are both written into slot 159, where the later
// one's number, 160, stays.
TEST_F(LayoutDbTest, PathsBeyondTheTableLandInTheLastSlot) {
    std::string lines = "header\n";
    for (int p = 0; p < 161; ++p)
        lines += pathLine({"1", "2", std::to_string(p), "x", "1", "0", "0"}) + pathLine({"", "", "", "角度補正", "0"});
    write("user/2023UserPathBase.csv", lines);
    ASSERT_EQ(readPathBase(), 0);
    EXPECT_EQ(gD.pathCount, 159);
    EXPECT_EQ(gD.pathNo[158], 158);
    EXPECT_EQ(gD.pathNo[159], 160) << "the 160th and 161st paths both went into slot 159";
}

// A button position whose packed value does not fit an int is the row's error: the reader stops
// the run (the value is held within an int meanwhile, never overflowing).
TEST_F(LayoutDbTest, ButtonPositionsThatDoNotFitAnIntAreErrors) {
    // The packed value is x × 10000 + y + 10001000. For x 213748 that is 2137480000 + 10001000 =
    // 2147481000, which fits. For x 213749 it is 2147491000, beyond INT32_MAX, so the field holds
    // INT32_MAX and the reader returns -2.
    const struct {
        const char* x;
        const char* y;
        int32_t expected;
        int result;
    } cases[] = {
        {"7", "8", 70008 + 10001000, 0},
        {"1001290", "0", INT32_MAX, -2},  // 10,012,900,000 and more
        {"-1001290", "0", INT32_MIN, -2},
        {"213748", "0", 2147481000, 0},  // the last x that fits
        {"213749", "0", INT32_MAX, -2},
        {"-214", "-1000", -214 * 10000 - 1000 + 10001000, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // The coordinate and lock files must exist before the layout file is read at all (see
        // WithoutTheLockFileTheLayoutFilesAreNotRead).
        write("user/2023UserZahyouBase.csv", "header\n0,1,2,3,x\n");
        write("user/2023UserLockDB.csv", "header\n");
        write("user/2023UserMSG3.csv", std::string("header\n30,") + c.x + "," + c.y + ",91,0,0,0,x\n");
        EXPECT_EQ(readZahyouBase(), c.result) << c.x << "," << c.y;
        EXPECT_EQ(gD.hdr[16], c.expected) << c.x << "," << c.y;
        EXPECT_EQ(logHas("ファイル user\\2023UserMSG3.csv の 2 行目："), c.result != 0) << c.x << "," << c.y;
    }
}

TEST_F(LayoutDbTest, CoordinatesLocksAndLayout) {
    std::string nodes = "header\n7,100,200,90,x\n";
    for (int n = 1; n < 1300; ++n) nodes += "0," + std::to_string(n) + ",0,0,x\n";
    write("user/2023UserZahyouBase.csv", nodes);
    std::string locks = "header\n";
    for (int k = 0; k < 40; ++k) locks += std::to_string(k) + "," + std::to_string(k + 500) + ",x\n";
    write("user/2023UserLockDB.csv", locks);
    write("user/2023UserMSG3.csv",
          "header\n3,1,2,3,4,5,6,x\n30,100,50,12,0,0,0,x\n30,7,8,91,0,0,0,x\n30,7,9,11,0,0,0,x\n31,300,400,0,0,0,0,x\n"
          "34,5,6,0,0,0,0,x\n35,1,1,1,1,1,1,x\n");
    write("user/2023UserMSG5.csv", "header\n11,1,2,3,4,5,x\n12,9,9,9,9,9,x\n");
    ASSERT_EQ(readZahyouBase(), 0);
    EXPECT_EQ(gD.nodeX[0], 100) << "field 0 does not choose the node";
    EXPECT_EQ(gD.nodeY[0], 246);
    EXPECT_EQ(gD.nodeAngle[0], 90);
    EXPECT_EQ(gD.nodeX[1198], 1198);
    EXPECT_EQ(gD.nodeX[1199], 1299) << "the last line";
    EXPECT_EQ(gD.nodeCount, 1199);
    EXPECT_EQ(gD.lockCount, 35);
    EXPECT_EQ(gD.lockA[34], 34);
    EXPECT_EQ(gD.lockB[35], 539);
    EXPECT_EQ(gD.locLayout[3][5], 6);
    // The layout row 30 with code 12 packs x 100, y 50 into 1000000 + 50 + 10001000 = 11001050.
    // Code 91 goes to hdr[16] instead, and code 11 changes nothing.
    EXPECT_EQ(gD.hdr[8], 11001050);
    EXPECT_EQ(gD.hdr[16], 70008 + 10001000);
    EXPECT_EQ(gD.hdr[0], 300);
    EXPECT_EQ(gD.hdr[1], 400);
    EXPECT_EQ(gD.hdr[6], 5);
    EXPECT_EQ(gD.hdr[7], 6);
    for (int h = 9; h < 16; ++h) EXPECT_EQ(gD.hdr[h], 0) << "code 11 changes nothing";
    EXPECT_EQ(gD.boardLayout[11][4], 5);
    std::vector<std::string> dump = dumpLines("other>");
    // The dump is the summary, one line per counted node and one per counted lock; the overflow
    // slots 1199 and 35 get none.
    ASSERT_EQ(dump.size(), 1u + 1199 + 35);
    EXPECT_EQ(dump[0], "other> 基本座標データ 1199 項目,ロックデータ 35 項目を入力しました。");
    EXPECT_EQ(dump[1], "other> 0 : 100 246 90");
}

// With no lock file, the layout file is skipped. lockCount keeps the 4 set before, and nothing is
// dumped, though nodeCount is set.
TEST_F(LayoutDbTest, WithoutTheLockFileTheLayoutFilesAreNotRead) {
    write("user/2023UserZahyouBase.csv", "header\n0,1,2,3,x\n");
    write("user/2023UserMSG3.csv", "header\n3,1,2,3,4,5,6,x\n");
    gD.lockCount = 4;
    ASSERT_EQ(readZahyouBase(), 0);
    EXPECT_EQ(gD.nodeCount, 1);
    EXPECT_EQ(gD.locLayout[3][0], 0);
    EXPECT_EQ(gD.lockCount, 4);
    EXPECT_TRUE(dumpLines("other>").empty());
}

// With no user coordinate file, the system folder's file is read (y 2 becomes 48). No "other>"
// lines are dumped even though the lock and layout files are read.
TEST_F(LayoutDbTest, CoordinatesFromTheSystemFileAreNotDumped) {
    dir.write("Vd2023a/2023ZahyouBase.csv", "header\n0,1,2,3,x\n");
    write("user/2023UserLockDB.csv", "header\n1,2,x\n");
    write("user/2023UserMSG3.csv", "header\n");
    write("user/2023UserMSG5.csv", "header\n");
    ASSERT_EQ(readZahyouBase(), 0);
    EXPECT_EQ(gD.nodeY[0], 48);
    EXPECT_EQ(gD.lockCount, 1);
    EXPECT_TRUE(dumpLines("other>").empty());
}

// Station ids 63 and 116 are outside the table and are dropped. Station 65, written "霧岬≪止≫", reads
// as "当駅止まり" like station 66, while the train-name table keeps the text as written. A blank line
// in the train names is skipped.
TEST_F(LayoutDbTest, StationAndTrainNames) {
    write("user/2023UserStationDB.csv",
          "64,山里,x,y\n65,霧岬≪止≫,x,y\n66,当駅止まり,x,y\n63,低すぎ,x,y\n116,高すぎ,x,y\n");
    write("user/2023UserTrainNameDB.csv", "64,霧岬≪止≫,x,y\n\n70,はやて,x,y\n");
    ASSERT_EQ(readStationDB(), 0);
    ASSERT_EQ(readTrainNameDB(), 0);
    EXPECT_EQ(u8(gD.stationName[64]), "山里");
    EXPECT_EQ(u8(gD.stationName[65]), "当駅止まり");
    EXPECT_EQ(u8(gD.stationName[66]), "当駅止まり");
    EXPECT_EQ(gD.stationName[63][0], 0);
    EXPECT_EQ(gD.stationName[116][0], 0);
    EXPECT_EQ(gD.stationName[124][0], 3);
    EXPECT_EQ(u8(gD.trainName[64]), "霧岬≪止≫");
    EXPECT_EQ(u8(gD.trainName[70]), "はやて");
    EXPECT_EQ(gD.trainName[124][0], 2);
    std::vector<std::string> dump = dumpLines("station>");
    ASSERT_EQ(dump.size(), 2u) << "the entries have no line end";
    // The station entries carry no line end, so they run on into the train-name summary on one log
    // line.
    EXPECT_EQ(dump[1], "station> 64 : 山里station> 65 : 当駅止まりstation> 66 : 当駅止まりtrainName> 列車名データ：2 件入力しました。");
}

// A 59-byte name is kept whole; one more byte and the entry reads empty, not cut short.
TEST_F(LayoutDbTest, NameLongerThanItsRoomReadsEmpty) {
    std::string fits(59, 'n');
    write("user/2023UserStationDB.csv", "64," + fits + ",x,y\n65," + fits + "n,x,y\n");
    ASSERT_EQ(readStationDB(), 0);
    EXPECT_EQ(std::string(gD.stationName[64]), fits);
    EXPECT_EQ(gD.stationName[65][0], 0);
}

// Each missing optional file returns -1, logs its name, and leaves its table as it was.
TEST_F(LayoutDbTest, MissingOptionalFilesAreLoggedAndLeaveTheTables) {
    std::snprintf(gD.stationName[64], 64, "kept");
    EXPECT_EQ(readStationDB(), -1);
    EXPECT_EQ(readTrainNameDB(), -1);
    EXPECT_EQ(readShubetsuDB(), -1);
    EXPECT_STREQ(gD.stationName[64], "kept");
    EXPECT_TRUE(logHas("任意ユーザファイル：user\\2023UserStationDB.csv がありません。（使用しません）"));
    EXPECT_TRUE(logHas("任意ユーザファイル：user\\2023UserShubetsuDB.csv がありません。（使用しません）"));
}

// Rows 12, 1 and 3 are counted (3 件). Row 16 is not, and the blank line is passed over. Row 12 has
// only a name, so its A is the preset -2. The long name is cut at 30 bytes. Type 13 is absent from
// the file and its A is cleared to -1, while type 0 keeps the built-in name and the C set before.
TEST_F(LayoutDbTest, TrainTypes) {
    gD.shubetsuTable[0].typeAttrC = 9;
    gD.shubetsuTable[13].typeAttrA = 5;
    write("user/2023UserShubetsuDB.csv",
          "header\n12,新快速\n1,快速急行長い名前をつけてみるとどうなるか,快速急,1,2,3,x\n\n16,x,x,1,1,1,x\n3,特急,特,,5\n");
    ASSERT_EQ(readShubetsuDB(), 0);
    EXPECT_EQ(u8(gD.shubetsuTable[12].name), "新快速");
    EXPECT_EQ(gD.shubetsuTable[12].typeAttrA, -2) << "unused";
    EXPECT_EQ(u8(gD.shubetsuTable[1].name).size(), 30u) << "31 bytes hold 15 characters";
    EXPECT_EQ(u8(gD.shubetsuTable[1].mark), "快");
    EXPECT_EQ(gD.shubetsuTable[1].typeAttrC, 3);
    EXPECT_EQ(u8(gD.shubetsuTable[0].name), "普通") << "built in; a blank line changes nothing";
    EXPECT_EQ(gD.shubetsuTable[0].typeAttrC, 9) << "the built-in set leaves C";
    EXPECT_EQ(gD.shubetsuTable[13].typeAttrA, -1) << "cleared";
    EXPECT_EQ(gD.shubetsuTable[3].typeAttrA, -2) << "empty A: the preset, no carry-over";
    EXPECT_EQ(gD.shubetsuTable[3].typeAttrB, 0);
    EXPECT_EQ(findShubetsuByMark("特"), 0) << "type 3 is unused now";
    std::vector<std::string> dump = dumpLines("Shubetsu>");
    // The dump is the summary and one line per type, 0 to 15.
    ASSERT_EQ(dump.size(), 17u);
    EXPECT_EQ(dump[0], "Shubetsu> 種別データ：3 件入力しました。");
    EXPECT_EQ(dump[1], "Shubetsu> 0 : 普通(普) , 2, 0, 9");
}

// [SECTION] the start-up's order

TEST_F(LayoutDbTest, MandatoryFileMissingEndsTheReading) {
    // The readers run in a fixed order: the system line and vehicle files are present, and then
    // the missing user train file stops the run with -1 before the platform reader is reached.
    dir.write("Vd2023a/2023RosenDB.csv", "h\nx,21,1,5,6,1,7,10,0\n");
    dir.write("Vd2023a/2023SharyoDB.csv", "A,14,14,0,0\n");
    EXPECT_EQ(readSourceDatabases(), -1);
    EXPECT_TRUE(logHas("必須ユーザファイル：user\\2023UserTrainDB.csv が開けません。"));
    EXPECT_FALSE(logHas("2023BansenDB")) << "the readers after the train database do not run";
}

}  // namespace
