// The panel's displays under the headless kit: what drawing them does to the game (the ticker ages,
// the boards roll and count their marks, the panels keep the platform requests and the on-time
// streak), and what they draw where.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/panel_draw.h"
#include "sim/occupancy.h"
#include "sim/step_phases.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tests/shell/panel_fixture.h"

namespace {

// The panels read global state: gD, trainTable, hover flags, timetableYear and instrButton. SetUp
// and TearDown reset the parts that one test could leave set for the next.
class PanelDrawTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        for (int32_t& h : locationHover) h = 0;
        // Track 16's panel is drawn only from 2016 on, so setting 2023 keeps it present unless a
        // test lowers the year.
        timetableYear = 2023;
        gC.logLevel = 0;
    }
    void TearDown() override {
        for (int32_t& h : locationHover) h = 0;
        for (InstrButton& b : instrButton) b.shown = 0;
        PanelTest::TearDown();
    }
    static void place(int p, int16_t x, int16_t y, int16_t px, int16_t py) {
        gD.locLayout[p][0] = x, gD.locLayout[p][1] = y, gD.locLayout[p][2] = px, gD.locLayout[p][3] = py;
    }
    // The first text drawn that contains the part, or nullptr.
    static const NullDrawRecord* textWith(const std::string& part) {
        for (const NullDrawRecord& r : nullDrawLog())
            if (r.kind == kDrawText && r.text.find(part) != std::string::npos) return &r;
        return nullptr;
    }
    // Matches both corners and the colour exactly. It returns 1 or 0 so that EXPECT_TRUE can read
    // it directly.
    static int boxAt(int x1, int y1, int x2, int y2, unsigned int colour) {
        for (const NullDrawRecord& r : boxes())
            if (r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2 && r.color == colour) return 1;
        return 0;
    }
    static int drawnAt(const std::string& picture, int x, int y) {
        for (const Drawn& d : pictures())
            if (d == Drawn{picture, x, y}) return 1;
        return 0;
    }
};

// ---- ticker -----------------------------------------------------------------------------------------

void setTicker(const std::vector<int16_t>& timers) {
    // Fills all ten slots. A slot with a nonzero timer gets train i, a slot with a zero timer gets
    // -1. The third field alternates 0 and 1 by slot index, and every slot gets the text "line i",
    // empty slots included.
    for (int i = 0; i < 10; ++i) {
        int16_t timer = i < (int)timers.size() ? timers[i] : 0;
        gD.ticker[i] = {(int16_t)(timer ? i : -1), timer, (int16_t)(i % 2)};
        std::snprintf(gD.tickerText[i], sizeof gD.tickerText[i], "line %d", i);
    }
}

TEST_F(PanelDrawTest, TickerAgesDropsAndCompacts) {
    struct Case {
        std::vector<int16_t> before;
        std::vector<int16_t> timersAfter;
        std::vector<std::string> textsAfter;
    };
    const Case cases[] = {
        {{5, 900}, {4, 899}, {"line 0", "line 1"}},
        {{1, 5, 0, 1, 900}, {4, 899}, {"line 1", "line 4"}},  // two run out, a gap closes
        {{1}, {}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        setTicker(c.before);
        drawTicker();
        std::vector<int16_t> timers;
        std::vector<std::string> texts;
        // Reading stops at the first zero timer. A gap left open would therefore show up here as
        // missing lines.
        for (int i = 0; i < 10 && gD.ticker[i].timer != 0; ++i) {
            timers.push_back(gD.ticker[i].timer);
            texts.push_back(gD.tickerText[i]);
        }
        EXPECT_EQ(timers, c.timersAfter);
        EXPECT_EQ(texts, c.textsAfter);
        // Every slot behind the kept lines must be fully emptied: train -1 and an empty text.
        for (size_t i = timers.size(); i < 10; ++i) {
            EXPECT_EQ(gD.ticker[i].train, -1) << i;
            EXPECT_EQ(gD.tickerText[i][0], '\0') << i;
        }
    }
}

// The posted line starts with a timer of 900. After 899 draws the timer is 1, and the 900th draw
// clears the line.
TEST_F(PanelDrawTest, TickerLineLivesNineHundredDrawingTicks) {
    int t = world::addTrain({.number = 321, .arrive = 370});
    trainTable[t].actualMinute = 371;
    trainTable[t].destination = world::kPlatform1;
    trainTable[t].location = world::kLineIn + 0;
    postTrainEvent((int16_t)t, 1);
    for (int k = 0; k < 899; ++k) drawTicker();
    EXPECT_EQ(gD.ticker[0].timer, 1);
    drawTicker();
    EXPECT_EQ(gD.ticker[0].timer, 0);
    EXPECT_EQ(gD.ticker[0].train, -1);
}

// Nine live lines, but only the newest seven (slots 2 to 8) are drawn. They sit 18 pixels apart,
// starting at the header position plus (8, 2). The two frame halves sit at the header minus 4, the
// second one 500 pixels further right.
TEST_F(PanelDrawTest, TickerShowsTheNewestSevenLines) {
    setTicker({9, 9, 9, 9, 9, 9, 9, 9, 9});
    gD.hdr[kHdrTickerX] = 1224;
    gD.hdr[kHdrTickerY] = 15;
    drawTicker();
    EXPECT_EQ(pictures("pictureA"), (std::vector<Drawn>{{"pictureA:0", 1220, 11}, {"pictureA:1", 1720, 11}}));
    std::vector<NullDrawRecord> lines = texts();
    ASSERT_EQ(lines.size(), 7u);
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(lines[j].text, "line " + std::to_string(j + 2));  // the oldest two stay in the table only
        EXPECT_EQ(lines[j].x1, 1232);
        EXPECT_EQ(lines[j].y1, 17 + 18 * j);
        // setTicker gives odd slots a 1 in the third field, and those lines are drawn in blue;
        // even slots are drawn in the dark colour.
        EXPECT_EQ(lines[j].color, (j + 2) % 2 ? GetColor(16, 48, 224) : GetColor(0, 16, 8));  // arrival blue
    }
    EXPECT_EQ(gD.ticker[0].timer, 8);
}

// ---- departure boards ----------------------------------------------------------------------------

class BoardDrawTest : public PanelDrawTest {
protected:
    void SetUp() override {
        PanelDrawTest::SetUp();
        gD.boardLayout[1][0] = 300, gD.boardLayout[1][1] = 200;
        gD.boardLayout[2][0] = 500, gD.boardLayout[2][1] = 200;
    }
    static int16_t* board(int b) { return gD.boardState[b]; }
    static void draws(int n) {
        for (int k = 0; k < n; ++k) drawBoards();
    }
};

// setBoardEntry on an empty board puts the train on the next line and starts a roll. The current
// line is still empty after 29 draws and takes the train on the 30th, when the timer reaches 0.
TEST_F(BoardDrawTest, RollsMoveTheLinesUp) {
    int a = world::addTrain({.number = 11, .depart = 400});
    int b = world::addTrain({.number = 12, .depart = 410});
    ASSERT_EQ(setBoardEntry((int16_t)a, 1), 0);  // an empty board: the next line, and a roll
    draws(29);
    EXPECT_EQ(board(1)[kBoardCurrent], -1);
    EXPECT_EQ(board(1)[kBoardNext], a);
    draws(1);
    EXPECT_EQ(board(1)[kBoardCurrent], a);
    EXPECT_EQ(board(1)[kBoardNext], -1);
    EXPECT_EQ(board(1)[kBoardRollTimer], 0);
    // A departure at minute 400 is 06:40, so the tens digit of the minutes is 4.
    EXPECT_EQ(gD.boardText[1][kBoardCurrentLine].minuteTens, 4);  // 06:40
    EXPECT_EQ(gD.boardText[1][kBoardNextLine].minuteTens, 0);     // emptied

    // The train leaves; a train reported during that roll waits on the third line and comes up with a
    // second roll.
    ASSERT_EQ(clearBoardEntry((int16_t)a, 1), 0);
    // The clear has started a roll. Five draws into it, train b is added and goes to the third
    // line.
    draws(5);
    ASSERT_EQ(setBoardEntry((int16_t)b, 1), 0);
    EXPECT_EQ(board(1)[kBoardThird], b);
    // Five plus 25 draws end the roll started by the clear. That moves b up to the next line and
    // at once starts a second roll with the full kBoardRollTicks.
    draws(25);
    EXPECT_EQ(board(1)[kBoardCurrent], -1);
    EXPECT_EQ(board(1)[kBoardNext], b);
    EXPECT_EQ(board(1)[kBoardThird], -1);
    EXPECT_EQ(board(1)[kBoardRollTimer], kBoardRollTicks);
    EXPECT_EQ(gD.boardText[1][kBoardNextLine].minuteTens, 5);  // 06:50 moved with its train
    draws(30);
    EXPECT_EQ(board(1)[kBoardCurrent], b);
    EXPECT_EQ(board(1)[kBoardRollTimer], 0);
}

// Marks count up only from 2. Starting at 2, 28 draws reach 30, and the 29th draw resets the mark
// to 0 and starts a roll. That roll already loses one tick in the same draw. Marks 1, -1 and 0 are
// left alone. With a roll running, one draw clears any mark and the timer goes from 10 to 9.
TEST_F(BoardDrawTest, MarksCountUpAndStartARoll) {
    struct Case {
        int16_t mark;
        int16_t rollTimer;
        int draws;
        int16_t markAfter;
        int16_t timerAfter;
    };
    const Case cases[] = {
        {2, 0, 28, 30, 0},    // the strip stays lit up to 30
        {2, 0, 29, 0, kBoardRollTicks - 1},  // then a roll starts (and runs in the same tick)
        {1, 0, 5, 1, 0},      // announced: stays
        {-1, 0, 5, -1, 0},    // held: stays
        {0, 0, 5, 0, 0},
        {1, 10, 1, 0, 9},     // a running roll clears the mark
    };
    // All three lines are emptied, so a roll has no train to move and only the mark and the timer
    // change.
    for (const Case& c : cases) {
        board(1)[kBoardCurrent] = -1;
        board(1)[kBoardNext] = -1;
        board(1)[kBoardThird] = -1;
        board(1)[kBoardMark] = c.mark;
        board(1)[kBoardRollTimer] = c.rollTimer;
        draws(c.draws);
        EXPECT_EQ(board(1)[kBoardMark], c.markAfter) << "mark " << c.mark << " draws " << c.draws;
        EXPECT_EQ(board(1)[kBoardRollTimer], c.timerAfter) << "mark " << c.mark << " draws " << c.draws;
    }
}

// While platform 2 is closed, its board's timer and mark are untouched. Once it reopens, a single
// draw lowers the timer from 12 to 11.
TEST_F(BoardDrawTest, AClosedPlatformsBoardNeitherDrawsNorRolls) {
    board(2)[kBoardRollTimer] = 12;
    board(2)[kBoardMark] = 5;
    gC.closedPlatform[2] = 1;
    drawBoards();
    EXPECT_EQ(board(2)[kBoardRollTimer], 12);
    EXPECT_EQ(board(2)[kBoardMark], 5);
    gC.closedPlatform[2] = 0;
    drawBoards();
    EXPECT_EQ(board(2)[kBoardRollTimer], 11);
}

// The box colour depends on trackTimer and hover. Timer 230 is yellow when not hovered and green
// when hovered, 50 gives purple, and 150 draws no box at all. For the board at (300, 200), the box
// spans (295, 143) to (449, 293).
TEST_F(BoardDrawTest, HighlightsByPlatformState) {
    struct Case {
        int16_t timer;
        int hover;
        unsigned int colour;
    };
    const Case cases[] = {
        {300, 0, GetColor(108, 114, 196)}, {200, 0, GetColor(96, 190, 96)},  {230, 0, GetColor(192, 190, 96)},
        {230, 1, GetColor(160, 220, 155)}, {50, 0, GetColor(178, 128, 174)},
    };
    for (const Case& c : cases) {
        clearDraws();
        gD.trackTimer[1] = c.timer;
        locationHover[1] = c.hover;
        drawBoards();
        EXPECT_TRUE(boxAt(295, 143, 449, 293, c.colour)) << c.timer << " hover " << c.hover;
    }
    clearDraws();
    gD.trackTimer[1] = 150;
    drawBoards();
    EXPECT_TRUE(boxes().empty());
}

// Positions are relative to the board at (300, 200). The destination is at (-1, +55) and the name
// at (-1, -50). The time digits sit on y 220 at x 336, 358 (colon), 378 and 402, and a zero hour
// tens digit is left out. The picture for 号 7 and its sign sit on y 185.
TEST_F(BoardDrawTest, ALineShowsNameNumberTimeAndDestination) {
    gD.shubetsuTable[3].typeAttrB = 0;   // 号 digits in style 0
    gD.shubetsuTable[3].typeAttrC = 0;   // no name picture of its own
    BoardSlot& s = gD.boardText[1][kBoardCurrentLine];
    s = BoardSlot{};
    s.destIndex = 2;
    s.hourTens = 0, s.hourUnits = 9, s.minuteTens = 0, s.minuteUnits = 5;  // 9:05
    s.trainNameIndex = 191;  // none: the type's default name picture
    s.typeIndex = 3;
    s.goHundreds = 0, s.goRest = 7;
    board(1)[kBoardCurrent] = (int16_t)world::addTrain({});
    drawBoards();
    EXPECT_EQ(pictures(), (std::vector<Drawn>{
                              {"lastN", 0, 0},
                              {"dest:2", 299, 255},
                              {"trainName:51", 299, 150},
                              {"boardDigit0:7", 392, 185},  // only the units of 号 7
                              {"column:2", 414, 185},       // the 号 sign of style 0
                              {"boardDigit0:10", 358, 220},  // the colon
                              {"boardDigit0:9", 336, 220},   // no tens of the hour
                              {"boardDigit0:0", 378, 220},
                              {"boardDigit0:5", 402, 220},
                          }));
    // Index 191 is above 124, so the board shows the type's default name picture (trainName:51)
    // and writes 0 back into the slot.
    EXPECT_EQ(s.trainNameIndex, 0);  // an index above 124 is cleared

    // A shunting-style line without a time: the shunting picture of type 4.
    s.destIndex = 53;
    // A minute units value of 10 is not a digit. Together with goRest 0, the expected list shows
    // no time digits and no 号 picture.
    s.minuteUnits = 10;
    s.goRest = 0;
    clearDraws();
    drawBoards();
    EXPECT_EQ(pictures(), (std::vector<Drawn>{{"lastN", 0, 0}, {"dest:53", 299, 255}, {"trainName:52", 299, 150}}));
}

// ---- location panels -------------------------------------------------------------------------------

class LocationPanelTest : public PanelDrawTest {
protected:
    // The arguments are the panel's position, then the plate's position. Track 12's panel is at
    // (100, 500) and its plate at (60, 500).
    void SetUp() override {
        PanelDrawTest::SetUp();
        place(1, 100, 300, 0, 0);
        place(12, 100, 500, 60, 500);
        place(13, 600, 500, 560, 500);
        place(16, 100, 600, 60, 600);
    }
    // A train standing on a station track with its label in slot 1 (or 2).
    static int trainOn(int16_t p, int slot = 1, int16_t planned = 1) {
        // The train number is 700 + p + slot, so a train on track 16 in slot 1 is number 717.
        // Destination and plannedPlatform are both set to the planned value.
        int t = world::addTrain({.number = (int16_t)(700 + p + slot), .planned = planned});
        trainTable[t].location = p;
        trainTable[t].state = 11;
        trainTable[t].destination = planned;
        trainTable[t].plannedPlatform = planned;
        (slot == 1 ? gD.labelTrain[p].slot1 : gD.labelTrain[p].slot2) = (int16_t)t;
        return t;
    }
};

// A planned value of 256 keeps the train as track 12's request and draws the orange panel with
// plate:32. Hover and timer 50 change only the colour. A real platform (2) clears the request to
// -1 and draws plate:12 on a pale panel.
TEST_F(LocationPanelTest, StationTrackRequestFollowsThePlannedPlatform) {
    struct Case {
        int16_t planned;
        int16_t timer;
        int hover;
        int expectRequest;  // 1: the train, 0: -1
        unsigned int colour;
        const char* plate;
    };
    const Case cases[] = {
        {256, 0, 0, 1, GetColor(255, 175, 104), "plate:32"},
        {256, 0, 1, 1, GetColor(255, 199, 149), "plate:32"},
        {256, 50, 1, 1, GetColor(247, 194, 241), "plate:32"},
        {2, 0, 0, 0, GetColor(253, 250, 212), "plate:12"},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the world, so the train and request are fresh. Track 12's layout is
        // set again after the rebuild.
        world::buildStation();
        place(12, 100, 500, 60, 500);
        int t = trainOn(12, 1, c.planned);
        // A stale request of 5 shows that the panel overwrites the value instead of keeping it.
        gD.platformRequest[12] = 5;
        gD.trackTimer[12] = c.timer;
        locationHover[12] = c.hover;
        clearDraws();
        drawPlatformPanels();
        EXPECT_EQ(gD.platformRequest[12], c.expectRequest ? t : -1) << c.planned;
        EXPECT_TRUE(boxAt(100, 500, 520, 564, c.colour)) << c.planned << " timer " << c.timer;
        EXPECT_TRUE(drawnAt(c.plate, 60, 500)) << c.planned;
    }
}

TEST_F(LocationPanelTest, StationTrackTexts) {
    int t = trainOn(12);
    // Minute 1450 is 10 minutes past 24:00. The expected text shows it as 00:10.
    trainTable[t].activateMinute = 1450;  // 24:10
    trainTable[t].trainLength = 3;
    trainTable[t].exitLine = 22;
    drawPlatformPanels();
    const NullDrawRecord* first = textWith("入換列車　00:10 発");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x1, 118);
    EXPECT_EQ(first->color, GetColor(16, 48, 224));
    EXPECT_TRUE(drawnAt("locationPlate:1", 112, 530));    // where it goes
    EXPECT_TRUE(drawnAt("locationPlate2:16", 404, 501));  // three cars
    EXPECT_TRUE(drawnAt("locationPlate:22", 326, 530));   // the exit line

    // Waiting for its partner, whose number its destination names.
    trainTable[t].state = 10;
    trainTable[t].trViaP = 0;
    // With state 10 and destination 10234, the line names the partner train as 234, drawn in red
    // one line lower (y 538). No destination plate or exit plate is drawn.
    trainTable[t].exitLine = 10234;
    trainTable[t].destination = trainTable[t].plannedPlatform = 10234;
    clearDraws();
    drawPlatformPanels();
    const NullDrawRecord* second = textWith("相手列車 234 待ち");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->y1, 538);
    EXPECT_EQ(second->color, GetColor(224, 16, 16));
    EXPECT_TRUE(pictures("locationPlate:").empty());  // no destination and no exit plate
}

// The first line is found at the panel position plus (18, 6). Every case expects locationPlate:22
// at (326, 530) as the exit plate for kLineOut, whatever the state. Activation minute 370 shows as
// 06:10.
TEST_F(LocationPanelTest, StationTrackApproachingStandingAndFinished) {
    struct Case {
        const char* what;
        int16_t location;
        int16_t state;
        int16_t destination;
        const char* first;
        const char* destinationPlate;  // at the panel's left, nullptr none
        int exitPlate;                 // the exit line's plate
    } cases[] = {
        {"on its way from platform 3", 3, 2, 12, "入換列車　接近中", nullptr, 1},
        {"standing, finished", 12, 21, 22, "入換列車", nullptr, 1},
        {"standing, leaving for the line next", 12, 11, 22, "入換列車　06:10 発", "locationPlate:22", 1},
        {"standing, going on to track 13", 12, 12, 13, "入換列車　06:10 発", "locationPlate:13", 1},
        {"standing, going to platform 1", 12, 11, 1, "入換列車　06:10 発", "locationPlate:1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world::buildStation();
        place(12, 100, 500, 60, 500);
        const int t = trainOn(12);
        TrainRecord& r = trainTable[t];
        r.location = c.location;
        r.state = c.state;
        r.destination = r.plannedPlatform = c.destination;
        r.activateMinute = 370;
        r.exitLine = world::kLineOut;
        clearDraws();
        drawPlatformPanels();
        std::vector<std::string> first;
        for (const NullDrawRecord& d : texts())
            if (d.x1 == 118 && d.y1 == 506) first.push_back(d.text);
        EXPECT_EQ(first, std::vector<std::string>{c.first});
        if (c.destinationPlate) {
            EXPECT_TRUE(drawnAt(c.destinationPlate, 112, 530));
        }
        int left = 0, exit = 0;
        for (const Drawn& d : pictures()) {
            // Counts every picture at the destination-plate spot, so a wrong plate drawn there
            // also fails the count.
            left += d.x == 112 && d.y == 530;
            exit += d == Drawn{"locationPlate:22", 326, 530};
        }
        EXPECT_EQ(left, c.destinationPlate ? 1 : 0);
        EXPECT_EQ(exit, c.exitPlate);
    }
}

TEST_F(LocationPanelTest, ATrainThatFinishesOnAStationTrackStopsShowingItselfApproaching) {
    // A shunting move from platform 3 to track 12, where the train finishes (work 3).
    const int t = world::addTrain({.number = 9301, .mark = "回", .planned = world::kTrack12, .arrivalWork = 3});
    world::standAt((int16_t)t, world::kPlatform3, 2);
    TrainRecord& r = trainTable[t];
    r.destination = world::kTrack12;
    r.inType = 9;
    addZaisen(world::kTrack12, (int16_t)t, kZaisenRegister);
    setTrackLabel((int16_t)t, world::kTrack12);
    drawPlatformPanels();
    EXPECT_NE(textWith("入換列車　接近中"), nullptr);

    // Arrival at a stop node finishes the train on track 12, and its label stays in slot 1.
    handleArrival((int16_t)t, kStopAtStopNode, 0, -1);
    ASSERT_EQ(r.state, kTrainFinished);
    ASSERT_EQ(r.location, world::kTrack12);
    ASSERT_EQ(gD.labelTrain[world::kTrack12].slot1, t);
    clearDraws();
    drawPlatformPanels();
    EXPECT_EQ(textWith("接近中"), nullptr);
    EXPECT_EQ(textWith(" 発"), nullptr);
    ASSERT_NE(textWith("入換列車"), nullptr);
    // No next place; the exit plate still names the line the train's record leaves by.
    ASSERT_LT(r.exitLine, 30);
    // The only plate left is the exit plate, named by the record's exitLine.
    const std::vector<Drawn> plates = pictures("locationPlate:");
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0].picture, "locationPlate:" + std::to_string(r.exitLine));
}

// The second train (slot 2, planned 256) becomes track 13's request, and track 13's plate position
// shows plate:33.
TEST_F(LocationPanelTest, TracksTwelveAndThirteenShowTheSecondTrain) {
    trainOn(13, 1);
    int second = trainOn(13, 2, 256);
    drawPlatformPanels();
    EXPECT_EQ(gD.platformRequest[13], second);
    EXPECT_TRUE(drawnAt("plate:33", 560, 500));
}

// Train 717 on track 16, planned 256. This track never keeps a request, even one preset to this
// train. Its panel is 192 wide, the time 605 shows as 10:05, and pictureA:8 is drawn at the panel
// position minus 4.
TEST_F(LocationPanelTest, ExternalTurnaroundTrack) {
    int t = trainOn(16, 1, 256);
    trainTable[t].schedArrival = 605;
    gD.platformRequest[16] = (int16_t)t;
    drawPlatformPanels();
    EXPECT_EQ(gD.platformRequest[16], -1);  // never a request here
    EXPECT_TRUE(boxAt(100, 600, 292, 664, GetColor(253, 250, 212)));
    ASSERT_NE(textWith("10:05 着予定"), nullptr);
    ASSERT_NE(textWith(" 717"), nullptr);  // "%4d" of the number
    EXPECT_TRUE(drawnAt("pictureA:8", 96, 596));

    // Before 2016 the track does not exist on the panel.
    timetableYear = 2015;
    place(12, 0, 0, 0, 0);
    place(13, 0, 0, 0, 0);
    gD.platformRequest[16] = (int16_t)t;
    clearDraws();
    // With the year at 2015, the request is still cleared but the log stays completely empty.
    drawPlatformPanels();
    EXPECT_EQ(gD.platformRequest[16], -1);
    EXPECT_TRUE(nullDrawLog().empty());
}

// Status values 0 and 40 are rewritten to 6; 5, 2 and 22 are kept. The tag drawn afterwards uses
// the new value. The time is blue for 5 and 2 and dark otherwise.
TEST_F(LocationPanelTest, PlatformLabelAndItsStatusTag) {
    struct Case {
        uint8_t status;
        uint8_t statusAfter;
        unsigned int timeColour;
    };
    const Case cases[] = {
        {0, 6, GetColor(0, 16, 8)}, {40, 6, GetColor(0, 16, 8)}, {5, 5, GetColor(16, 48, 224)},
        {2, 2, GetColor(16, 48, 224)}, {22, 22, GetColor(0, 16, 8)},
    };
    for (const Case& c : cases) {
        gD.labelTrain[1].slot1 = 0;
        TrackLabel& l = gD.labelText[1][0];
        l = TrackLabel{};
        l.status = c.status;
        l.typeIndex = 2;
        l.destIndex = 3;
        setText(l.numberText, "1234M");
        setText(l.timeText, " 6:10");
        clearDraws();
        drawPlatformPanels();
        EXPECT_EQ(l.status, c.statusAfter);
        EXPECT_TRUE(drawnAt("statusTag:" + std::to_string(c.statusAfter), 343, 300)) << (int)c.status;
        EXPECT_TRUE(drawnAt("typeImage:2", 160, 300));
        EXPECT_TRUE(drawnAt("destName:3", 188, 300));
        std::vector<NullDrawRecord> t = texts();
        ASSERT_EQ(t.size(), 10u);
        // The width is taken from the drawn number, so the check that it is right-aligned at x +
        // 60 works for any font width. The first text has the same width, sits one pixel further
        // left and is drawn in light grey.
        const int w = t[4].x2 - t[4].x1;
        EXPECT_EQ(t[4].x1, 160 - w);  // the number ends at x + 60
        EXPECT_EQ(t[4].y1, 302);
        EXPECT_EQ(t[0].x1, 159 - w);
        EXPECT_EQ(t[0].color, GetColor(224, 224, 224));
        EXPECT_EQ(t[9].x1, 288);
        EXPECT_EQ(t[9].color, c.timeColour) << (int)c.status;
    }
}

// With selection -100 and an instruction button shown, the hovered track 12 is highlighted. Once
// the button is hidden, no box is drawn.
TEST_F(LocationPanelTest, CandidateTracksWhileAnInstructionIsUnderWay) {
    gD.selection = -100;
    instrButton[0].shown = 1;
    locationHover[12] = 1;
    drawPlatformPanels();
    EXPECT_TRUE(boxAt(100, 500, 520, 564, GetColor(255, 199, 149)));
    clearDraws();
    instrButton[0].shown = 0;
    drawPlatformPanels();
    EXPECT_TRUE(boxes().empty());
}

// ---- approach panels --------------------------------------------------------------------------------

class ApproachPanelTest : public PanelDrawTest {
protected:
    void SetUp() override {
        PanelDrawTest::SetUp();
        place(23, 1000, 400, 960, 400);
        // Clock minute 370 is 06:10. The arrival times in these tests are measured against it.
        gD.clockMinute = 370;
    }
    static int approaching(int16_t arrive, int16_t planned = 1) {
        int t = world::addTrain({.number = 2345, .planned = planned, .arrive = arrive});
        trainTable[t].location = world::kLineIn;
        trainTable[t].state = 9;
        return t;
    }
};

// A waiting train moves to current during the draw, but on that tick only the frame (the panel
// minus 4) and the plate are drawn. Its text appears on the next draw.
TEST_F(ApproachPanelTest, AWaitingTrainMovesUpAndShowsFromTheNextTick) {
    int t = approaching(375);
    gD.approachQueue[3] = {-1, (int16_t)t};
    drawApproachPanels();
    EXPECT_EQ(gD.approachQueue[3].current, t);
    EXPECT_EQ(gD.approachQueue[3].waiting, -1);
    EXPECT_EQ(pictures(), (std::vector<Drawn>{{"pictureA:2", 996, 396}, {"plate:23", 960, 400}}));  // the frame only
    EXPECT_TRUE(texts().empty());
    clearDraws();
    drawApproachPanels();
    ASSERT_NE(textWith("南浜 からの"), nullptr);
}

TEST_F(ApproachPanelTest, LateTrainsEndTheOnTimeStreak) {
    struct Case {
        int16_t arrive;
        const char* line;
        int32_t streakAfter;
    };
    // Measured against minute 370: 372 and 370 count as on time, 369 is one minute late and keeps
    // the streak of 7, and 368 is two minutes late and resets it to 0.
    const Case cases[] = {
        {372, "接近中（定刻）", 7},         // early
        {370, "接近中（定刻）", 7},
        {369, "接近中（おくれ 1分）", 7},   // one minute is still kept
        {368, "接近中（おくれ 2分）", 0},
    };
    // Both runFlg values 0 and 2 must give the same results.
    for (int mode : {0, 2}) {
        for (const Case& c : cases) {
            world::buildStation();
            place(23, 1000, 400, 960, 400);
            gD.clockMinute = 370;
            gC.runFlg = (int16_t)mode;
            gD.onTimeStreak = 7;
            gD.approachQueue[3] = {(int16_t)approaching(c.arrive), -1};
            clearDraws();
            drawApproachPanels();
            const NullDrawRecord* r = textWith(c.line);
            ASSERT_NE(r, nullptr) << c.line;
            // The status line sits at the panel position plus (24, 58).
            EXPECT_EQ(r->x1, 1024);
            EXPECT_EQ(r->y1, 458);
            EXPECT_EQ(gD.onTimeStreak, c.streakAfter) << c.arrive << " mode " << mode;
        }
    }
}

TEST_F(ApproachPanelTest, PlayersChoiceRequestAndPictures) {
    int t = approaching(375, 256);
    gD.approachQueue[3] = {(int16_t)t, -1};
    drawApproachPanels();
    EXPECT_EQ(gD.platformRequest[23], t);
    EXPECT_TRUE(boxAt(1000, 400, 1420, 520, GetColor(255, 175, 104)));
    EXPECT_TRUE(drawnAt("plate:3", 960, 400));             // the waiting plate
    EXPECT_TRUE(drawnAt("locationPlate2:12", 1012, 484));  // the player's choice
    EXPECT_TRUE(drawnAt("locationPlate2:17", 1304, 450));  // four cars
    EXPECT_TRUE(drawnAt("locationPlate:22", 1226, 484));   // out over line 22

    // Once its platform is set the request goes on the next tick.
    trainTable[t].plannedPlatform = 12;
    clearDraws();
    drawApproachPanels();
    EXPECT_EQ(gD.platformRequest[23], -1);
    EXPECT_TRUE(boxAt(1000, 400, 1420, 520, GetColor(253, 250, 212)));
    EXPECT_TRUE(drawnAt("choicePlate:2", 1012, 484));  // a station track
}

TEST_F(ApproachPanelTest, TypeWordsAndMarks) {
    setText(gD.shubetsuTable[2].name, "快速");
    gD.shubetsuTable[2].typeAttrA = 0;
    setText(gD.shubetsuTable[3].name, "区快");
    gD.shubetsuTable[3].typeAttrA = -1;
    setText(gD.shubetsuTable[5].mark, "回");
    struct Case {
        int16_t type;
        const char* suffix;
        int16_t go;
        const char* line;
    };
    // An empty suffix shows as ﾚ and go 3 adds 3号. Type 3 (negative first attribute) and type 0
    // show no type word, and type 5's mark 回 goes before the number.
    const Case cases[] = {
        {2, "M", 0, "2345M 快速みさきが"},
        {2, "", 3, "2345ﾚ 快速みさき3号が"},
        {3, "M", 0, "2345M みさきが"},  // a negative first attribute: no type word
        {0, "M", 0, "2345M みさきが"},
        {5, "M", 0, "回2345M みさきが"},
    };
    // buildStation resets the type table, so each case sets the names, attributes and mark again.
    for (const Case& c : cases) {
        world::buildStation();
        setText(gD.shubetsuTable[2].name, "快速");
        gD.shubetsuTable[2].typeAttrA = 0;
        setText(gD.shubetsuTable[3].name, "区快");
        gD.shubetsuTable[3].typeAttrA = -1;
        setText(gD.shubetsuTable[5].mark, "回");
        place(23, 1000, 400, 960, 400);
        int t = approaching(375);
        trainTable[t].inType = c.type;
        trainTable[t].inGo = c.go;
        setText(trainTable[t].inSuffix, c.suffix);
        setText(trainTable[t].inName, "みさき");
        gD.approachQueue[3] = {(int16_t)t, -1};
        clearDraws();
        drawApproachPanels();
        const NullDrawRecord* r = textWith("が");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text, c.line);
        EXPECT_EQ(r->y1, 432);
    }
}

}  // namespace
