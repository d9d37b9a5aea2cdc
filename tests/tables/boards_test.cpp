// Departure boards: line choice, the record of a line, clearing, and the once-a-minute roll check.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/display_tables.h"
#include "sim/occupancy.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

enum { kCurrent = 0, kTimer = 1, kNext = 2, kMark = 3, kThird = 4 };

class BoardTest : public WorldTest {
protected:
    int16_t* board(int b) { return gD.boardState[b]; }
    const BoardSlot& line(int b, int l) const { return gD.boardText[b][l]; }
    void expectTime(const BoardSlot& s, int a, int b, int c, int d) {
        EXPECT_EQ(s.hourTens, a);
        EXPECT_EQ(s.hourUnits, b);
        EXPECT_EQ(s.minuteTens, c);
        EXPECT_EQ(s.minuteUnits, d);
    }
    int train(int16_t number, const char* destination = "港町") {
        return world::addTrain({.number = number, .depart = 372, .destination = destination});
    }
};

}  // namespace

TEST_F(BoardTest, TrainReportedToAnEmptyBoardGoesToTheNextLineAndStartsARoll) {
    int t = train(1234);
    trainTable[t].outType = 3;
    trainTable[t].outGo = 107;
    setText(trainTable[t].outName, "みさき");
    EXPECT_EQ(setBoardEntry((int16_t)t, 1), 0);
    EXPECT_EQ(board(1)[kNext], t);
    EXPECT_EQ(board(1)[kTimer], 30);
    const BoardSlot& s = line(1, 1);
    EXPECT_EQ(s.destIndex, 1);
    expectTime(s, 0, 6, 1, 2);
    EXPECT_EQ(s.trainNameIndex, 2);
    EXPECT_EQ(s.typeIndex, 3);
    EXPECT_EQ(s.goHundreds, 1);
    EXPECT_EQ(s.goRest, 7);
}

TEST_F(BoardTest, LineChoice) {
    int a = train(1), b = train(2), c = train(3);
    // The next line holds another train: refused.
    setBoardEntry((int16_t)a, 2);
    EXPECT_EQ(setBoardEntry((int16_t)b, 2), -1);
    // Reporting the current train again stops a roll under way.
    board(2)[kCurrent] = (int16_t)a;
    board(2)[kNext] = -1;
    board(2)[kTimer] = 12;
    EXPECT_EQ(setBoardEntry((int16_t)a, 2), 0);
    EXPECT_EQ(board(2)[kTimer], 0);
    // A roll under way with 25 ticks or less left: the train waits on the third line.
    board(2)[kTimer] = 25;
    EXPECT_EQ(setBoardEntry((int16_t)c, 2), 0);
    EXPECT_EQ(board(2)[kThird], c);
    EXPECT_EQ(board(2)[kNext], -1);
    EXPECT_EQ(line(2, 2).destIndex, 1);
    // Early in a roll it still takes the next line, without a new roll.
    board(2)[kTimer] = 28;
    EXPECT_EQ(setBoardEntry((int16_t)b, 2), 0);
    EXPECT_EQ(board(2)[kNext], b);
    EXPECT_EQ(board(2)[kTimer], 28);
}

TEST_F(BoardTest, BoardNumbersAndRefusals) {
    int t = train(1);
    EXPECT_EQ(setBoardEntry((int16_t)t, 11), 0);  // platform 11 has board 0
    EXPECT_EQ(board(0)[kNext], t);
    EXPECT_EQ(setBoardEntry((int16_t)t, 12), -8);
    EXPECT_EQ(setBoardEntry((int16_t)t, -1), -8);
    EXPECT_EQ(setBoardEntry(-1, 1), -8);
    EXPECT_EQ(setBoardEntry(3000, 1), -8);
}

TEST_F(BoardTest, DestinationsAndTypeMarks) {
    struct Case {
        const char* destination;
        const char* mark;
        int dest;
        int blank;
    } cases[] = {
        {"港町", "普", 1, 0},
        {"どこか", "普", 53, 1},  // not in the name tables: no time either
        {"北浜", "貨", 54, 0},
        {"北浜", "回", 53, 0},
        {"北浜", "単", 53, 0},
        {"北浜", "試", 53, 0},
    };
    for (const Case& c : cases) {
        world::buildStation();
        int t = world::addTrain({.number = 5, .mark = c.mark, .depart = 545, .destination = c.destination});
        setBoardEntry((int16_t)t, 3);
        const BoardSlot& s = line(3, 1);
        EXPECT_EQ(s.destIndex, c.dest) << c.destination << c.mark;
        if (c.blank) expectTime(s, 10, 10, 10, 10);
        else expectTime(s, 0, 9, 0, 5);  // 9:05
        EXPECT_EQ(s.trainNameIndex, 191);
    }
}

TEST_F(BoardTest, ShuntingStyleLines) {
    int t = train(7);
    TrainRecord& r = trainTable[t];
    r.via[0] = world::kTrack12;
    r.viaTime[0] = 380;
    r.via[1] = 256;
    r.viaTime[1] = 395;
    r.trViaP = 0;
    r.state = 11;
    setBoardEntry((int16_t)t, 1);
    EXPECT_EQ(line(1, 1).destIndex, 53);
    EXPECT_EQ(line(1, 1).trainNameIndex, 191);
    expectTime(line(1, 1), 0, 6, 2, 0);
    // Waiting at a platform with the pointer past the first entry: the time of the entry before it.
    r.trViaP = 1;
    setBoardEntry((int16_t)t, 1);
    expectTime(line(1, 1), 0, 6, 2, 0);
    r.state = 9;
    setBoardEntry((int16_t)t, 1);
    expectTime(line(1, 1), 0, 6, 3, 5);
    r.viaTime[1] = 0;
    setBoardEntry((int16_t)t, 1);
    expectTime(line(1, 1), 10, 10, 10, 10);
    // A train made from another shows its activation while it waits.
    r.originNumber = 3;
    r.state = 12;
    r.activateMinute = 400;
    setBoardEntry((int16_t)t, 1);
    expectTime(line(1, 1), 0, 6, 4, 0);
    // A "附" unit without a via is shunting-style too; a via 0 of 253 keeps the normal line.
    int u = world::addTrain({.number = 8, .mark = "附", .depart = 372});
    setBoardEntry((int16_t)u, 3);
    EXPECT_EQ(line(3, 1).destIndex, 53);
    expectTime(line(3, 1), 10, 10, 10, 10);
    trainTable[u].via[0] = 253;
    setBoardEntry((int16_t)u, 3);
    EXPECT_EQ(line(3, 1).destIndex, 1);
    expectTime(line(3, 1), 0, 6, 1, 2);
}

TEST_F(BoardTest, ClearBoardEntryForms) {
    int a = train(1), b = train(2), c = train(3);
    board(4)[kCurrent] = (int16_t)a;
    setBoardEntry((int16_t)b, 4);
    board(4)[kThird] = (int16_t)c;
    // The current train stays on its line until the roll has turned it over.
    EXPECT_EQ(clearBoardEntry((int16_t)a, 4), 0);
    EXPECT_EQ(board(4)[kCurrent], a);
    EXPECT_EQ(board(4)[kTimer], 30);
    EXPECT_EQ(clearBoardEntry((int16_t)b, 4), 0);
    EXPECT_EQ(board(4)[kNext], -1);
    EXPECT_EQ(line(4, 1).destIndex, 0);
    // 9999: only the next line.
    setBoardEntry((int16_t)b, 4);
    EXPECT_EQ(clearBoardEntry(9999, 4), 0);
    EXPECT_EQ(board(4)[kNext], -1);
    EXPECT_EQ(board(4)[kThird], c);
    EXPECT_EQ(clearBoardEntry(9999, 99), -8);  // no board to clear
    // 99: every board; lines go, their records stay.
    board(4)[kTimer] = 0;
    board(5)[kNext] = (int16_t)a;
    gD.boardText[5][1].destIndex = 9;
    EXPECT_EQ(clearBoardEntry((int16_t)a, 99), 0);
    EXPECT_EQ(board(4)[kCurrent], -1);
    EXPECT_EQ(board(4)[kTimer], 30);
    EXPECT_EQ(board(5)[kNext], -1);
    EXPECT_EQ(gD.boardText[5][1].destIndex, 9);
    EXPECT_EQ(clearBoardEntry((int16_t)a, 50), -8);
    // A negative train empties the next and third lines.
    board(4)[kTimer] = 0;
    setBoardEntry((int16_t)b, 4);
    EXPECT_EQ(clearBoardEntry(-1, 4), 0);
    EXPECT_EQ(board(4)[kNext], -1);
    EXPECT_EQ(board(4)[kThird], -1);
    EXPECT_EQ(board(4)[kTimer], 30);
}

TEST_F(BoardTest, RollBoardsStartsRollsAndFillsEmptyBoards) {
    gC.logLevel = 2;
    int gone = train(1), coming = train(2), standing = train(3);
    board(1)[kCurrent] = (int16_t)gone;
    trainTable[gone].state = 9;
    board(2)[kCurrent] = (int16_t)coming;
    trainTable[coming].state = 3;  // appeared, not yet moving: keeps its board
    world::standAt((int16_t)standing, world::kPlatform3);
    rollBoards();
    EXPECT_EQ(board(1)[kTimer], 30);
    EXPECT_TRUE(logHas("●●●●● 幕回し  1  at F  " + std::to_string(gone) + "(9)"));
    EXPECT_EQ(board(2)[kTimer], 0);
    EXPECT_EQ(board(3)[kNext], standing);
    EXPECT_EQ(board(3)[kTimer], 30);
    EXPECT_EQ(gD.labelTrain[3].slot1, standing);
}

TEST_F(BoardTest, RollBoardsUsesBoardZeroForPlatformEleven) {
    int t = train(1);
    ZaisenEntry& e = gD.zaisenTable[11];
    e.count = 1;
    e.slot[0] = {(int16_t)t, 1};
    rollBoards();
    EXPECT_EQ(board(0)[kNext], t);
    EXPECT_EQ(board(11)[kNext], -1);
}

// An edition's shipped train names may run past slot 63 and are all searched; a user-data build's
// shipped names end at 63, where its own names begin.
TEST_F(BoardTest, TrainNamesPastSlot63AreFoundOnlyInTheEditions) {
    gD.trainNameCount = 100;
    setText(gD.trainName[10], "みさき10");
    setText(gD.trainName[70], "みさき70");
    setText(gD.trainName[99], "みさき99");
    setText(gD.trainName[100], "みさき100");  // beyond the count
    struct Case {
        int user;
        const char* name;
        int index;
    } cases[] = {
        {0, "みさき10", 10}, {0, "みさき70", 70}, {0, "みさき99", 99}, {0, "みさき100", 191},
        {1, "みさき10", 10}, {1, "みさき70", 191}, {1, "みさき99", 191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        userDataBuild = c.user;
        int t = train(7);
        setText(trainTable[t].outName, c.name);
        board(4)[kNext] = -1;
        ASSERT_EQ(setBoardEntry((int16_t)t, 4), 0);
        EXPECT_EQ(line(4, 1).trainNameIndex, c.index) << "user-data build " << c.user;
    }
    userDataBuild = 0;
}
