// Key decoding and the hit tests as tables of keys and positions to operations, fed through the
// headless backend's scripted input.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/run_state.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/headless_kit.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets up a headless kit whose scripted input stands in for keyboard and mouse, with a small
// station layout that the hit tests read. Each helper sends its events at frame 0 and then runs
// ProcessMessage, so a case's input is in place before the read under test.
class InputTest : public HeadlessKitTest {
protected:
    void SetUp() override {
        HeadlessKitTest::SetUp();
        if (HasFatalFailure()) return;
        // Every track key starts unset at -1, so the only location keys are the ones a test
        // assigns after this.
        for (int16_t& k : gD.bansenKey) k = -1;
        // Phase 2 is the phase the key table pairs with mode 1, its in-game cases.
        programPhase = 2;
        // Board 0 (platform 11) and board 4; station track 12 and line 23 with their hit boxes; a
        // platform's own layout row, which the mouse never hits (its board stands for it).
        setBoard(0, 1400, 100, 200, 60, 10);
        // setBoard puts the box at y+top to y+bottom. For board 4 that is x 100 to 300 and y 110
        // to 160, edges included: a press at (100,110) released at (300,160) gives 4, while y 109
        // gives -1.
        setBoard(4, 100, 100, 200, 60, 10);
        // Track 12 spans x 300 to 492 and y 300 to 364, so (400,330) lies inside it.
        setLocation(12, 300, 300, 192, 64);
        setLocation(23, 600, 560, 420, 120);
        // A press or hover at (1050,150), inside this row's box, still yields -1 and sets no hover
        // flag.
        setLocation(5, 1000, 100, 100, 100);
    }
    // Leaves the scripted backend with no key held and no mouse event logged before the base class
    // tears down.
    void TearDown() override {
        releaseKeys();
        // Each call with last argument 1 takes one logged event out and returns 0. The loop stops
        // at the first call that finds none.
        while (GetMouseInputLog2(nullptr, nullptr, nullptr, nullptr, 1) == 0) {
        }
        HeadlessKitTest::TearDown();
    }
    // The fields are stored as x, y, width, then bottom and top. Bottom and top are offsets from
    // y, not absolute rows.
    static void setBoard(int b, int16_t x, int16_t y, int16_t w, int16_t bottom, int16_t top) {
        int16_t* r = gD.boardLayout[b];
        r[0] = x, r[1] = y, r[2] = w, r[3] = bottom, r[4] = top;
    }
    // Only fields 0, 1, 4 and 5 are written; fields 2 and 3 keep whatever the station data holds.
    static void setLocation(int p, int16_t x, int16_t y, int16_t w, int16_t h) {
        int16_t* r = gD.locLayout[p];
        r[0] = x, r[1] = y, r[4] = w, r[5] = h;
    }
    // The script's events for the next frame, applied at once.
    static void play(std::initializer_list<NullInputEvent> events) {
        for (NullInputEvent e : events) {
            // Frame 0 is at or before the backend's current frame, whatever frame the caller built
            // the event with. That lets the ProcessMessage below apply it.
            e.frame = 0;
            nullQueueInput(e);
        }
        ProcessMessage();
    }
    // Sends only key-down events. Each case relies on releaseKeys afterwards, or its keys would
    // still be held in the next case.
    static void keys(std::initializer_list<int> codes) {
        for (int c : codes) nullQueueInput({0, kNullKeyDown, c, 0, 0});
        ProcessMessage();
    }
    static void releaseKeys() {
        // Sends an up for every code from 1 to 255, covering any key a case could have pressed.
        for (int c = 1; c < 256; ++c) nullQueueInput({0, kNullKeyUp, c, 0, 0});
        ProcessMessage();
    }
    static NullInputEvent move(int x, int y) { return {0, kNullMouseMove, x, y, 0}; }
    // The release of a press that a hit test has read, taken out of the log again.
    static void letGo(int x, int y) {
        // Without the drain the release would stay logged, and the next case's read would take it
        // as its own click.
        play({release(x, y)});
        while (GetMouseInputLog2(nullptr, nullptr, nullptr, nullptr, 1) == 0) {
        }
    }
    static NullInputEvent press(int x, int y, int button = MOUSE_INPUT_LEFT) {
        return {0, kNullMousePress, x, y, button};
    }
    static NullInputEvent release(int x, int y, int button = MOUSE_INPUT_LEFT) {
        return {0, kNullMouseRelease, x, y, button};
    }
    TempDir dir;
};

}  // namespace

TEST_F(InputTest, KeysDecodeByTheFirstRuleThatApplies) {
    // The index is the operation that the key yields, as "Z in the result screen" shows by
    // returning 12.
    gD.bansenKey[12] = KEY_INPUT_Z;
    gD.bansenKey[13] = 45;  // X
    gD.bansenKey[16] = 46;  // C
    gD.bansenKey[23] = KEY_INPUT_E;
    gD.bansenKey[24] = 300;  // no such key: passed over
    gD.bansenKey[25] = 47;   // V
    struct Case {
        const char* what;
        std::initializer_list<int> down;
        // mode goes to readKeyOperation, phase to programPhase, and year to timetableYear. The
        // order of the rows shows precedence: Esc (255) beats all, F12 (232) beats F1, and a digit
        // beats a location key. Of two location keys the lower index wins: E (23) with X (13)
        // gives 13.
        int mode, phase, year, expected;
    } cases[] = {
        {"nothing", {}, 1, 2, 2023, -1},
        {"Esc with another key", {KEY_INPUT_H, KEY_INPUT_ESCAPE}, 1, 2, 2023, 255},
        {"Esc with F1", {KEY_INPUT_F1, KEY_INPUT_ESCAPE}, 0, 1, 2023, 255},
        {"F1 with H", {KEY_INPUT_H, KEY_INPUT_F1}, 1, 2, 2023, 221},
        {"F12 over F1", {KEY_INPUT_F1, KEY_INPUT_F12}, 1, 2, 2023, 232},
        {"Space", {KEY_INPUT_SPACE}, 1, 2, 2023, 213},
        {"Enter", {KEY_INPUT_RETURN}, 1, 2, 2023, 212},
        {"numeric-pad Enter", {KEY_INPUT_NUMPADENTER}, 2, 3, 2023, 212},
        {"Tab", {KEY_INPUT_TAB}, 1, 2, 2023, 211},
        {"BackSpace", {KEY_INPUT_BACK}, 1, 2, 2023, 210},
        {"M over Y", {KEY_INPUT_Y, KEY_INPUT_M}, 1, 2, 2023, 209},
        {"Right", {KEY_INPUT_RIGHT}, 1, 2, 2023, 207},
        {"Left", {KEY_INPUT_LEFT}, 1, 2, 2023, 208},
        {"N over Y", {KEY_INPUT_Y, KEY_INPUT_N}, 1, 2, 2023, 206},
        {"Y over a digit", {KEY_INPUT_5, KEY_INPUT_Y}, 1, 2, 2023, 205},
        {"Down", {KEY_INPUT_DOWN}, 1, 2, 2023, 204},
        {"Up", {KEY_INPUT_UP}, 1, 2, 2023, 203},
        {"L over H", {KEY_INPUT_H, KEY_INPUT_L}, 1, 2, 2023, 202},
        {"H", {KEY_INPUT_H}, 1, 2, 2023, 201},
        {"minus in a game", {KEY_INPUT_MINUS}, 1, 2, 2023, 11},
        {"numeric-pad minus in the title menu", {KEY_INPUT_SUBTRACT}, 0, 1, 2023, 10},
        {"0 and minus in a game", {KEY_INPUT_0, KEY_INPUT_MINUS}, 1, 2, 2023, 11},
        {"0 and minus in the title menu", {KEY_INPUT_0, KEY_INPUT_MINUS}, 0, 1, 2023, 10},
        {"0", {KEY_INPUT_0}, 1, 2, 2023, 0},
        {"numeric-pad 0 over a digit", {KEY_INPUT_4, KEY_INPUT_NUMPAD0}, 1, 2, 2023, 0},
        {"3 and 7", {KEY_INPUT_3, KEY_INPUT_7}, 1, 2, 2023, 7},
        {"9 and 1", {KEY_INPUT_1, KEY_INPUT_9}, 1, 2, 2023, 9},
        {"numeric-pad 9 and 2", {KEY_INPUT_2, KEY_INPUT_NUMPAD9}, 1, 2, 2023, 9},
        {"numeric-pad 4", {KEY_INPUT_NUMPAD4}, 1, 2, 2023, 4},
        {"a digit over a location key", {KEY_INPUT_Z, KEY_INPUT_2}, 1, 2, 2023, 2},
        {"location key of track 13", {45}, 1, 2, 2023, 13},
        {"two location keys: the lower location", {KEY_INPUT_E, 45}, 1, 2, 2023, 13},
        {"track 16 from 2016", {46}, 1, 2, 2016, 16},
        {"no track 16 up to 2015", {46}, 1, 2, 2015, -1},
        {"a key code beyond the keyboard is passed over", {47}, 1, 2, 2023, 25},
        {"E is a location key only as the station says", {KEY_INPUT_Q}, 1, 2, 2023, -1},
        {"E in the title menu", {KEY_INPUT_E, KEY_INPUT_Q}, 0, 1, 2023, 23},
        {"Z in the result screen", {KEY_INPUT_Z, KEY_INPUT_A}, 2, 3, 2023, 12},
        {"A", {KEY_INPUT_A, KEY_INPUT_Q}, 0, 1, 2023, 11},
        {"Q", {KEY_INPUT_Q}, 0, 1, 2023, 21},
        {"no key down in a game", {}, 1, 2, 2023, -1},
        {"no key down in the title menu", {}, 0, 1, 2023, -1},
        {"no key down on the result screen", {}, 2, 3, 2023, -1},
    };
    // Each case sets the phase and year, holds its keys, reads once, then releases everything so
    // the next case starts with no key down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        programPhase = c.phase;
        timetableYear = c.year;
        keys(c.down);
        EXPECT_EQ(readKeyOperation(c.mode), c.expected);
        releaseKeys();
    }
}

// A location key that names no key is passed over without a word at every poll; the one line that
// tells of it is written when the game is set up (logOutOfRangeTrackKeys), and only when there is one.
TEST_F(InputTest, ALocationKeyBeyondTheKeyboardIsLoggedOnceNotAtEveryPoll) {
    // Sets the log level at which the out-of-range line is expected to appear in the log file.
    gC.logLevel = 2;
    timetableYear = 2023;
    gD.bansenKey[24] = 300;
    gD.bansenKey[25] = 47;  // V
    // Counts the occurrences of the out-of-range marker in the whole log file. Every line written
    // so far is included, so the counts below are running totals.
    auto lines = [&] {
        const std::string log = dir.read(logFileName());
        int n = 0;
        for (size_t at = log.find("【範囲外】番線キー"); at != std::string::npos; at = log.find("【範囲外】番線キー", at + 1))
            n += 1;
        return n;
    };
    // Fifty idle polls and five polls with V held leave the count at 0, so readKeyOperation itself
    // writes nothing about key 24.
    for (int poll = 0; poll < 50; ++poll) EXPECT_EQ(readKeyOperation(1), -1);
    keys({47});
    for (int poll = 0; poll < 5; ++poll) EXPECT_EQ(readKeyOperation(1), 25);
    releaseKeys();
    EXPECT_EQ(lines(), 0);

    logOutOfRangeTrackKeys();
    EXPECT_EQ(lines(), 1);
    // The line names the track index 24 and its code 300.
    EXPECT_NE(dir.read(logFileName()).find("【範囲外】番線キー：24-300"), std::string::npos);
    // With 255 in slot 24 a second call adds no line. The total stays at 1, so 255 counts as a key
    // within range.
    gD.bansenKey[24] = 255;
    logOutOfRangeTrackKeys();
    EXPECT_EQ(lines(), 1);
}

TEST_F(InputTest, ClicksOnTheGameScreen) {
    // The events come between two reads; a release whose press came with it waits for the next read.
    struct Case {
        const char* what;
        int mouseB;
        std::initializer_list<NullInputEvent> events;
        // A release whose press came in the same batch is left for the second read. In "press and
        // release elsewhere" the first read gives board 4 and the second gives track 12.
        int now, next;  // the operation of this read and of the next
    } cases[] = {
        {"no click", 0, {move(110, 120)}, -1, -1},
        {"board 0 gives platform 11", 0, {press(1500, 130), release(1500, 130)}, 11, 11},
        {"board 4", 0, {press(150, 130), release(150, 130)}, 4, 4},
        {"board edges count", 0, {press(100, 110), release(300, 160)}, 4, 4},
        {"above board 4", 0, {press(150, 109), release(150, 109)}, -1, -1},
        {"a platform's own layout is no target", 0, {press(1050, 150), release(1050, 150)}, -1, -1},
        {"station track 12", 0, {press(400, 330), release(400, 330)}, 12, 12},
        {"line 23", 0, {press(1020, 680), release(1020, 680)}, 23, 23},
        {"mute button", 0, {press(1830, 859), release(1856, 885)}, 209, 209},
        {"speed up", 0, {press(70, 910), release(70, 910)}, 201, 201},
        {"menu", 0, {press(20, 970), release(20, 970)}, 255, 255},
        {"hold", 0, {press(1000, 790), release(1000, 790)}, 205, 205},
        {"cancel", 0, {press(1150, 790), release(1150, 790)}, 206, 206},
        {"instruction button 0: track 12", 0, {press(900, 790), release(900, 790)}, 12, 12},
        {"instruction button 1: track 13", 0, {press(1250, 750), release(1250, 750)}, 13, 13},
        {"instruction button 4: track 16", 0, {press(800, 790), release(800, 790)}, 16, 16},
        {"instruction button 5: track 17", 0, {press(1350, 800), release(1350, 800)}, 17, 17},
        {"instruction button 6: track 18", 0, {press(1350, 750), release(1350, 750)}, 18, 18},
        {"right button", 0, {press(150, 130, MOUSE_INPUT_RIGHT), release(150, 130, MOUSE_INPUT_RIGHT)}, -1, -1},
        {"a release of an earlier press and a new press: the last decides", 0,
         {release(400, 330), press(150, 130)}, 4, -1},
        {"press and release elsewhere: each at its own read", 0, {press(150, 130), release(400, 330)}, 4, 12},
        {"press alone: the press decides", 1, {press(150, 130), release(400, 330)}, 4, -1},
        {"press alone: a release alone is no click", 1, {release(400, 330)}, -1, -1},
        {"press alone: 10 px left of mute", 1, {press(1820, 870)}, 209, -1},
        {"press alone: 12 px above speed down", 1, {press(20, 889)}, 202, -1},
        {"press alone: 13 px above speed down", 1, {press(20, 888)}, -1, -1},
        {"press alone: 10 px left of hold is no hit", 1, {press(984, 790)}, -1, -1},
        {"both: 10 px left of mute", 0, {press(1820, 870), release(1820, 870)}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // mouseB picks the rule. With 0, press and release are each read as shown above. With 1
        // the press alone decides, with a wider margin on some buttons: (1820,870) gives mute with
        // 1 but -1 with 0. A speed-down press 12 px above still counts and 13 px does not, yet 10
        // px left of hold never counts.
        mouseB = c.mouseB;
        play(c.events);
        EXPECT_EQ(readMouseOperation(), c.now);
        EXPECT_EQ(readMouseOperation(), c.next);
        // Two reads must have taken every event, so no event leaks into the next case.
        EXPECT_EQ(GetMouseInputLog2(nullptr, nullptr, nullptr, nullptr, 0), -1);  // the log is read empty
    }
}

TEST_F(InputTest, AStationTrackButtonRemovedForOldErasIsNoTarget) {
    // (800,790) gave track 16 in the click table; once the button is removed the same click hits
    // nothing.
    removeOldEraButton();
    play({press(800, 790), release(800, 790)});
    EXPECT_EQ(readMouseOperation(), -1);
}

// A move alone returns no operation but sets exactly one hover flag, either a location or an
// instruction button, and clears the rest. (1250,750) is instruction button 1 and (1000,790) is
// button 8, the hold button.
TEST_F(InputTest, HoverFlagsFollowTheMouse) {
    struct Case {
        int x, y;
        int location;  // -1 none
        int button;    // -1 none
    } cases[] = {
        {1500, 130, 11, -1}, {150, 130, 4, -1}, {400, 330, 12, -1}, {1020, 680, 23, -1},
        {1250, 750, -1, 1},  {1000, 790, -1, 8}, {1050, 150, -1, -1}, {5, 5, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        play({move(c.x, c.y)});
        EXPECT_EQ(readMouseOperation(), -1);
        for (int p = 0; p < 30; ++p) EXPECT_EQ(locationHover[p], p == c.location ? 1 : 0) << p;
        for (int j = 0; j < 15; ++j) EXPECT_EQ(instrHover[j], j == c.button ? 1 : 0) << j;
    }
}

TEST_F(InputTest, MenuButtonsByGroup) {
    struct Case {
        const char* what;
        int group;
        int mouseX, mouseY;  // where the mouse stays
        int clickX, clickY;  // -1: no click
        int restriction;
        Deliverable build;
        int expected;
    } cases[] = {
        {"nothing", 0, 5, 1000, -1, -1, 0, Deliverable::Ed2023, -1},
        {"start time 0", 0, 5, 1000, 1200, 250, 0, Deliverable::Ed2023, 0},
        {"start time 5", 0, 5, 1000, 1400, 330, 0, Deliverable::Ed2023, 5},
        {"start time 5 hovered", 0, 1400, 330, -1, -1, 0, Deliverable::Ed2023, 1005},
        {"start time 5 during delay recovery", 0, 1400, 330, 1400, 330, 2, Deliverable::Ed2023, -1},
        {"start time 4 during delay recovery", 0, 1400, 330, 1170, 330, 2, Deliverable::Ed2023, 4},
        {"a shared edge: the lower index", 0, 5, 1000, 1355, 700, 0, Deliverable::Ed2023, 26},
        {"a mark without a hit rectangle", 0, 5, 1000, 200, 200, 0, Deliverable::Ed2023, -1},
        {"the replay button", 0, 5, 1000, 200, 800, 0, Deliverable::Ed2023, 66},
        {"record 67 in an edition", 0, 5, 1000, 1320, 860, 0, Deliverable::Ed2024, 67},
        {"record 67 in the user-data runtime", 0, 5, 1000, 1320, 860, 0, Deliverable::UserData, -1},
        {"save list: back", 2, 5, 5, 640 + 750, 192 + 60, 0, Deliverable::Ed2023, 84},
        {"save list: cell 757, 536", 2, 5, 5, 640 + 800, 192 + 600, 0, Deliverable::Ed2023, 95},
        {"save list: slot 1 hovered", 2, 640 + 20, 192 + 113, -1, -1, 0, Deliverable::Ed2023, 1085},
        {"operation-log list: slot 10", 4, 5, 5, 640 + 300, 192 + 700, 0, Deliverable::Ed2023, 110},
        {"sub-screen 3", 3, 5, 5, 336 + 1230, 32 + 20, 0, Deliverable::Ed2023, 98},
        {"no group 1", 1, 200, 800, 200, 800, 0, Deliverable::Ed2023, -1},
        {"a click outside wins nothing over the hover", 2, 640 + 20, 192 + 113, 5, 5, 0, Deliverable::Ed2023, 1085},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectProfile(c.build);
        applyBuildProfile();
        menuRestriction = c.restriction;
        // The press goes in a frame before the move, so the mouse ends up at mouseX, mouseY while
        // the press is still logged.
        if (c.clickX >= 0) play({press(c.clickX, c.clickY)});
        play({move(c.mouseX, c.mouseY)});
        // A hit returns the button index, while hover alone returns 1000 plus the index: start
        // time 5 gives 5 when clicked and 1005 when hovered. Restriction 2 blocks start time 5 but
        // not 4, and group 2's buttons sit at offset 640, 192.
        EXPECT_EQ(hitMenuButton(c.group), c.expected);
        // The hit test must have taken the press out of the log.
        EXPECT_EQ(GetMouseInputLog2(nullptr, nullptr, nullptr, nullptr, 0), -1);
        // Releases the button and drains the log so the next case starts with the button up.
        if (c.clickX >= 0) letGo(c.clickX, c.clickY);
    }
}

TEST_F(InputTest, TheMenuTableKeepsItsRectangles) {
    const MenuButton& start = menuButton(0);
    EXPECT_EQ(start.markX, 1163);
    EXPECT_EQ(start.markY, 244);
    EXPECT_EQ(start.w, 226);
    const MenuButton& level = menuButton(54);
    EXPECT_EQ(level.x, 1702);
    EXPECT_EQ(level.y, 789);
    EXPECT_EQ(level.markX, 1727);
    EXPECT_EQ(level.markW, 1);
    EXPECT_EQ(menuButton(45).markY, 799);
    // Entry 45 has a mark but no hit rectangle, which is why a click on its mark gives -1 in the
    // group table.
    EXPECT_EQ(menuButton(45).x, -1);
    EXPECT_EQ(menuButton(111).x, 757);
    EXPECT_EQ(menuButton(111).markH, 210);
    // Each entry's id equals its index, for every index below kMenuButtons.
    for (int i = 0; i < kMenuButtons; ++i) EXPECT_EQ(menuButton(i).id, i);
    // Indices -1 and 114 both give an entry whose x is -1.
    EXPECT_EQ(menuButton(-1).x, -1);
    EXPECT_EQ(menuButton(114).x, -1);
}

TEST_F(InputTest, PauseMenuChoices) {
    struct Case {
        int mouseX, mouseY, clickX, clickY, expected;
    } cases[] = {
        {5, 5, 690, 484, 1},      {5, 5, 1580, 540, 2},    {5, 5, 1870, 500, 3},   {5, 5, 1871, 500, -1},
        {5, 5, 1120, 500, -1},    {5, 5, 700, 541, -1},    {1200, 484, -1, -1, 1002}, {700, 500, 1700, 500, 3},
    };
    // (1870,500) hits choice 3 and (1871,500) hits nothing, so 1870 is the last column. Hovering
    // gives 1000 plus the choice (1002). A click decides over where the mouse rests: resting at
    // (700,500) while clicking (1700,500) gives 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clickX) + "," + std::to_string(c.clickY));
        if (c.clickX >= 0) play({press(c.clickX, c.clickY)});
        play({move(c.mouseX, c.mouseY)});
        EXPECT_EQ(hitChoiceButton(), c.expected);
        if (c.clickX >= 0) letGo(c.clickX, c.clickY);
    }
}

TEST_F(InputTest, SideButtonsOfTheResultScreen) {
    struct Case {
        const char* what;
        int replay;
        int mouseX, mouseY, clickX, clickY, expected;
    } cases[] = {
        {"moved onto nothing", 0, 10, 10, -1, -1, 1250},
        {"stays", 0, 10, 10, -1, -1, -1},
        {"save the log", 0, 10, 10, 1500, 730, 253},
        {"back to the title hovered", 0, 1880, 826, -1, -1, 1255},
        {"the same hover again", 0, 1880, 826, -1, -1, 1255},
        {"end", 0, 1880, 826, 1496, 1006, 254},
        {"save hovered", 0, 1600, 806, -1, -1, 1253},
        {"in a replay the save neither hovers", 1, 1600, 790, -1, -1, 1250},
        {"nor clicks", 1, 1600, 790, 1600, 790, -1},
        {"after the replay", 2, 1600, 790, 1600, 790, -1},
    };
    // The cases run in order and depend on the mouse position left by the case before. The first
    // move to (10,10) gives 1250 and staying there gives -1, yet staying on back-to-title gives
    // 1255 both times. Clicks give 253 for saving the log and 254 for ending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With replayState 1 or 2 the save button neither hovers nor clicks.
        replayState = c.replay;
        if (c.clickX >= 0) play({press(c.clickX, c.clickY)});
        play({move(c.mouseX, c.mouseY)});
        EXPECT_EQ(hitSideButton(), c.expected);
        if (c.clickX >= 0) letGo(c.clickX, c.clickY);
    }
}
