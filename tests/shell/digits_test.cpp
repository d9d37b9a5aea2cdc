// The digit fields and the punctuality tables, against the pictures the headless kit recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/digits.h"
#include "shell/image_sheets.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "tests/shell/panel_fixture.h"

namespace {

using Digits = std::vector<Drawn>;

// The digits of one set ("smallDigit1", "largeDigit") from x on, one per entry of `text` (' ' a blank
// place), `step` pixels apart.
Digits field(const std::string& set, int x, int y, const std::string& text, int step) {
    Digits out;
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != ' ') out.push_back({set + ":" + std::string(1, text[k]), x + (int)k * step, y});
    return out;
}

class DigitTest : public PanelTest {
protected:
    // The digits drawn in one row of the screen, between two x positions.
    static Digits row(int y, int x1, int x2) {
        Digits out;
        for (const Drawn& d : pictures())
            if (d.y == y && d.x >= x1 && d.x < x2) out.push_back(d);
        return out;
    }
};

struct FieldCase {
    int x, value, style;
    Digits expected;
};

TEST_F(DigitTest, Number16NarrowAndWideFields) {
    const FieldCase cases[] = {
        {391, 7, 0, field("smallDigit0", 391, 50, "        7", 7)},          // wide, one digit at x + 56
        {391, 12345, 1, field("smallDigit1", 391, 50, "12345", 16)},        // wide, five digits from x
        {391, 1234, 2, field("smallDigit2", 399, 50, "1234", 16)},          // wide below 10000: from x + 8
        {113, 12345, 0, field("smallDigit0", 113, 50, "2345", 16)},         // narrow: no ten-thousands
        {113, 999, 0, field("smallDigit0", 121, 50, "999", 16)},            // narrow below 1000: x + 8
        {113, 5, 1, field("smallDigit1", 153, 50, "5", 16)},
        {380, 1000, 0, field("smallDigit0", 380, 50, "1000", 16)},          // 380 is still narrow
        {381, 1000, 0, field("smallDigit0", 389, 50, "1000", 16)},          // 381 is wide
        {113, 0, 2, field("smallDigit2", 153, 50, "0", 16)},                // the units always show
        {113, 5, 3, {}},                                                    // no such style
    };
    for (const FieldCase& c : cases) {
        clearDraws();
        drawNumber16(c.x, 50, c.value, c.style);
        EXPECT_EQ(pictures(), c.expected) << "x " << c.x << " value " << c.value << " style " << c.style;
    }
}

TEST_F(DigitTest, Number18And20Fields) {
    drawNumber18(100, 40, 5, 0);
    EXPECT_EQ(pictures(), field("smallDigit0", 136, 40, "5", 18));
    clearDraws();
    drawNumber18(100, 40, 123, 1);
    EXPECT_EQ(pictures(), field("smallDigit1", 100, 40, "123", 18));
    clearDraws();
    drawNumber18(100, 40, 40, 1);
    EXPECT_EQ(pictures(), field("smallDigit1", 118, 40, "40", 18));
    clearDraws();
    drawNumber18(100, 40, 40, 2);
    EXPECT_TRUE(pictures().empty());

    const FieldCase sixPlaces[] = {
        {0, 1234567, 1, field("smallDigit1", 1312, 60, "234567", 20)},  // the six lower digits
        {0, 4005, 1, field("smallDigit1", 1312, 60, "  4005", 20)},
        {0, 0, 1, field("smallDigit1", 1412, 60, "0", 20)},
    };
    for (const FieldCase& c : sixPlaces) {
        clearDraws();
        drawNumber20(c.value, 60);
        EXPECT_EQ(pictures(), c.expected) << c.value;
    }
}

TEST_F(DigitTest, Number19FourAndFivePlaceFields) {
    struct Case {
        int value, style, k;
        Digits expected;
    };
    const Case cases[] = {
        {1234, 0, 0, field("smallDigit0", 200, 70, "1234", 19)},
        {12345, 0, 1, field("smallDigit0", 200, 70, "2345", 19)},    // only k 2 and 4 have five places
        {12345, 1, 2, field("smallDigit1", 200, 70, "12345", 19)},
        {567, 2, 4, field("smallDigit2", 200, 70, "  567", 19)},
        {8, 1, 3, field("smallDigit1", 200, 70, "   8", 19)},
        {8, 5, 0, {}},
    };
    for (const Case& c : cases) {
        clearDraws();
        drawNumber19(200, 70, c.value, c.style, c.k);
        EXPECT_EQ(pictures(), c.expected) << c.value << " k " << c.k;
    }
}

TEST_F(DigitTest, Number28Alignments) {
    struct Case {
        int value, alignment;
        Digits expected;
    };
    const Case cases[] = {
        {0, 0, field("largeDigit", 640, 90, "0", 28)},           // the last of six places, x + 140
        {0, 1, field("largeDigit", 472, 90, "0", 28)},           // right-aligned: ends at x
        {0, 2, field("largeDigit", 500, 90, "0", 28)},
        {123, 0, field("largeDigit", 584, 90, "123", 28)},
        {123, 1, field("largeDigit", 416, 90, "123", 28)},
        {123, 7, field("largeDigit", 416, 90, "123", 28)},       // any other alignment is right
        {1234567, 2, field("largeDigit", 500, 90, "234567", 28)},  // six digits at most
        {-5, 2, field("largeDigit", 500, 90, "0", 28)},          // no pictures for a sign
    };
    for (const Case& c : cases) {
        clearDraws();
        drawNumber28(c.value, 500, 90, c.alignment);
        EXPECT_EQ(pictures(), c.expected) << c.value << " alignment " << c.alignment;
    }
}

TEST_F(DigitTest, PanelTableNormalLayout) {
    gC.runFlg = 0;
    gD.scoreCount[0][0] = 12;
    gD.scoreCount[1][1] = 3;
    gD.scoreCount[2][4] = 12345;
    gD.scoreCount[4][0] = 7;
    drawScoreTable();
    EXPECT_EQ(pictures().size(), 25u + 1 + 4);  // every cell, more digits where values are longer
    EXPECT_EQ(row(725, 113, 182), field("smallDigit0", 137, 725, "12", 16));
    EXPECT_EQ(row(747, 182, 251), field("smallDigit2", 222, 747, "3", 16));   // late events in style 2
    EXPECT_EQ(row(747, 251, 320), field("smallDigit0", 291, 747, "0", 16));   // but none in style 0
    EXPECT_EQ(row(763, 391, 500), field("smallDigit1", 391, 763, "12345", 16));  // the wide last column
    EXPECT_EQ(row(782, 320, 391), field("smallDigit0", 360, 782, "0", 16));
    EXPECT_EQ(row(798, 113, 182), field("smallDigit1", 153, 798, "7", 16));
}

TEST_F(DigitTest, PanelTableRecoveryLayout) {
    gC.runFlg = 2;
    gD.scoreCount[0][0] = 4;
    gD.scoreCount[5][0] = -6;   // six minutes early in all
    gD.scoreCount[3][1] = 2;    // very late only: still style 0
    gD.scoreCount[1][2] = 1;
    gD.scoreCount[3][2] = 2;
    gD.scoreCount[2][0] = 5;
    gD.scoreCount[4][0] = 6;
    drawScoreTable();
    EXPECT_EQ(pictures().size(), 20u + 1);
    EXPECT_EQ(row(725, 113, 182), field("smallDigit0", 153, 725, "4", 16));
    EXPECT_EQ(row(747, 113, 182), field("smallDigit1", 153, 747, "6", 16));
    EXPECT_EQ(row(780, 182, 251), field("smallDigit0", 222, 780, "2", 16));
    EXPECT_EQ(row(780, 251, 320), field("smallDigit2", 291, 780, "3", 16));
    EXPECT_EQ(row(798, 113, 182), field("smallDigit1", 137, 798, "11", 16));
    EXPECT_TRUE(row(763, 0, 1920).empty());
}

// The panel's table is drawn every tick: drawn again it shows the same pictures, and it follows a
// changed count, a change of mode and changed digit pictures at once.
TEST_F(DigitTest, PanelTableDrawnAgainFollowsItsNumbers) {
    gC.runFlg = 0;
    gD.scoreCount[0][0] = 12;
    drawScoreTable();
    const Digits first = pictures();
    ASSERT_EQ(first.size(), 26u);
    clearDraws();
    drawScoreTable();
    EXPECT_EQ(pictures(), first);

    gD.scoreCount[0][0] = 13;
    clearDraws();
    drawScoreTable();
    EXPECT_EQ(row(725, 113, 182), field("smallDigit0", 137, 725, "13", 16));

    gC.runFlg = 2;  // the recovery layout has four rows
    clearDraws();
    drawScoreTable();
    EXPECT_EQ(pictures().size(), 20u + 1);
    EXPECT_TRUE(row(763, 0, 1920).empty());

    gC.runFlg = 0;
    clearDraws();
    drawScoreTable();
    EXPECT_EQ(pictures().size(), 26u);
    const int32_t zero = smallDigit[0][0];
    smallDigit[0][0] = -1;  // no picture for the zeros of style 0: nothing drawn for them
    clearDraws();
    drawScoreTable();
    smallDigit[0][0] = zero;
    EXPECT_EQ(row(747, 251, 320), Digits{});
    EXPECT_EQ(row(725, 113, 182), field("smallDigit0", 137, 725, "13", 16));
}

TEST_F(DigitTest, ResultTableNormalLayout) {
    gC.runFlg = 3;
    gD.scoreCount[0][0] = 1234;
    gD.scoreCount[1][1] = 5;
    gD.scoreCount[2][0] = 12345;
    gD.scoreCount[3][2] = 9;
    gD.scoreCount[4][4] = 7;
    drawScoreTableLarge(180);
    EXPECT_EQ(row(226, 225, 361), field("smallDigit0", 225, 226, "1234", 19));
    EXPECT_EQ(row(268, 225, 361), field("smallDigit0", 282, 268, "0", 19));
    EXPECT_EQ(row(268, 361, 497), field("smallDigit2", 418, 268, "5", 19));
    EXPECT_EQ(row(296, 225, 361), field("smallDigit1", 233, 296, "12345", 19));
    EXPECT_EQ(row(324, 497, 633), field("smallDigit2", 554, 324, "9", 19));
    EXPECT_EQ(row(352, 769, 1000), field("smallDigit1", 853, 352, "7", 19));
}

TEST_F(DigitTest, ResultTableRecoveryLayout) {
    gC.runFlg = 4;
    gD.scoreCount[0][0] = 1234;
    gD.scoreCount[3][1] = 3;    // very late only: style 0
    gD.scoreCount[1][2] = 2;
    gD.scoreCount[2][0] = 10000;
    gD.scoreCount[4][0] = 2345;
    drawScoreTableLarge(236);
    EXPECT_EQ(row(268, 200, 361), field("smallDigit0", 225, 268, "1234", 19));
    EXPECT_EQ(row(296, 200, 361), field("smallDigit1", 309, 296, "0", 19));
    EXPECT_EQ(row(324, 361, 497), field("smallDigit0", 418, 324, "3", 19));
    EXPECT_EQ(row(324, 497, 633), field("smallDigit2", 554, 324, "2", 19));
    EXPECT_EQ(row(352, 200, 361), field("smallDigit1", 233, 352, "12345", 19));
    EXPECT_TRUE(row(282, 0, 1920).empty());
}

}  // namespace
