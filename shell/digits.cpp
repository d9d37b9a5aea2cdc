// Numbers from digit pictures and the punctuality tables drawn with them.
#include "shell/digits.h"

#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "sim/scoring.h"
#include "state/game_data.h"

namespace {

// Negative values have no pictures; they show as 0 (only the recovery tables' negated minutes can be
// negative, and then only when the on-time trains were late on the whole).
int shown(int value) { return value < 0 ? 0 : value; }

// The score table as it was last drawn on the panel: while its numbers, its layout and the digit
// pictures stay as they were, the same pictures go to the same places again without being worked out
// (it is drawn every tick and changes a few times a game hour).
struct DrawnTable {
    int valid = 0;
    int recovery = 0;
    int32_t counts[6][5] = {};
    int32_t digits[3][11] = {};
    int n = 0;
    KitGraphAt at[5 * 5 * 10];
};
static_assert(sizeof DrawnTable::counts == sizeof gD.scoreCount);
static_assert(sizeof DrawnTable::digits == sizeof smallDigit);
DrawnTable lastTable;
DrawnTable* noting = nullptr;  // the table whose digits smallAt notes while it is worked out

void smallAt(int x, int y, int style, int digit) {
    const int graph = smallDigit[style][digit];
    if (noting && noting->n < (int)(sizeof noting->at / sizeof noting->at[0])) noting->at[noting->n++] = {x, y, graph};
    DrawGraph(x, y, graph, 1);
}

// The digits of `value` (not negative) from the place `top` (a power of ten) down to the units, one
// every `step` pixels from x; a place is drawn once the value reaches it (the units always). A value
// past the top place shows its lower places only. The score table draws some thirty of these a tick.
void smallField(int x, int y, int value, int style, int top, int step) {
    int places = 1;
    for (int place = top; place >= 10; place /= 10) ++places;
    int reached = 1;  // the places drawn, from the units up
    for (int place = 10; reached < places && value >= place; place *= 10) ++reached;
    int digit[10];  // from the units up
    for (int k = 0, v = value; k < reached; ++k, v /= 10) digit[k] = v % 10;
    for (int k = reached - 1; k >= 0; --k) smallAt(x + (places - 1 - k) * step, y, style, digit[k]);
}

int isSmallStyle(int style) { return style >= 0 && style <= 2; }

// The row sums of the statistics as the tables show them.
int32_t count(int row, int column) { return gD.scoreCount[row][column]; }
int32_t allLate(int column) { return count(1, column) + count(3, column); }
int32_t allLateMinutes(int column) { return count(2, column) + count(4, column); }
// Late events are drawn in the warning style unless there are none (in the recovery tables: unless
// the column has no plain late event).
int lateStyle(int32_t value) { return value == 0 ? 0 : 2; }

}  // namespace

void drawNumber16(int x, int y, int value, int style) {
    if (!isSmallStyle(style)) return;
    value = shown(value);
    if (x > 380) {
        if (value >= 10000) smallField(x, y, value, style, 10000, 16);
        else smallField(x + 8, y, value, style, 1000, 16);
    } else {
        if (value >= 1000) smallField(x, y, value, style, 1000, 16);
        else smallField(x + 8, y, value, style, 100, 16);
    }
}

void drawNumber18(int x, int y, int value, int style) {
    if (style != 0 && style != 1) return;
    smallField(x, y, shown(value), style, 100, 18);
}

void drawNumber19(int x, int y, int value, int style, int k) {
    if (!isSmallStyle(style)) return;
    value = shown(value);
    if (k == 2 || k == 4) smallField(x, y, value, style, 10000, 19);
    else smallField(x, y, value, style, 1000, 19);
}

void drawNumber20(int value, int y) { smallField(1312, y, shown(value), 1, 100000, 20); }

void drawNumber28(int value, int x, int y, int alignment) {
    value = shown(value) % 1000000;
    int digit[6];  // from the units up
    int digits = 0;
    for (int v = value; digits == 0 || v > 0; v /= 10) digit[digits++] = v % 10;
    int first = alignment == 0 ? x + 28 * (6 - digits) : alignment == 2 ? x : x - 28 * digits;
    for (int k = 0; k < digits; ++k) DrawGraph(first + 28 * k, y, largeDigit[digit[digits - 1 - k]], 1);
}

void drawScoreTable() {
    DrawnTable& t = lastTable;
    const int recovery = recoveryMode();
    if (t.valid && t.recovery == recovery && std::memcmp(t.counts, gD.scoreCount, sizeof t.counts) == 0 &&
        std::memcmp(t.digits, smallDigit, sizeof t.digits) == 0) {
        DrawGraphList(t.at, t.n, 1);
        return;
    }
    t.valid = 0;
    t.n = 0;
    noting = &t;
    static const int kColumnX[5] = {113, 182, 251, 320, 391};
    for (int c = 0; c < 5; ++c) {
        const int x = kColumnX[c];
        if (recovery) {
            drawNumber16(x, 725, count(0, c), 0);
            drawNumber16(x, 747, -count(5, c), 1);
            drawNumber16(x, 780, allLate(c), lateStyle(count(1, c)));
            drawNumber16(x, 798, allLateMinutes(c), 1);
            continue;
        }
        static const int kRowY[5] = {725, 747, 763, 782, 798};
        drawNumber16(x, kRowY[0], count(0, c), 0);
        drawNumber16(x, kRowY[1], count(1, c), lateStyle(count(1, c)));
        drawNumber16(x, kRowY[2], count(2, c), 1);
        drawNumber16(x, kRowY[3], count(3, c), lateStyle(count(3, c)));
        drawNumber16(x, kRowY[4], count(4, c), 1);
    }
    noting = nullptr;
    t.recovery = recovery;
    std::memcpy(t.counts, gD.scoreCount, sizeof t.counts);
    std::memcpy(t.digits, smallDigit, sizeof t.digits);
    t.valid = t.n < (int)(sizeof t.at / sizeof t.at[0]);  // a full record may have missed digits
}

void drawScoreTableLarge(int yBase) {
    for (int c = 0; c < 5; ++c) {
        if (recoveryMode()) {
            // Events in four places ending at X + 11, minutes in five places centred on X.
            const int x = 271 + 136 * c;
            drawNumber19(x - 46, yBase + 32, count(0, c), 0, 0);
            drawNumber19(x - 38, yBase + 60, -count(5, c), 1, 2);
            drawNumber19(x - 46, yBase + 88, allLate(c), lateStyle(count(1, c)), 0);
            drawNumber19(x - 38, yBase + 116, allLateMinutes(c), 1, 2);
            continue;
        }
        // Events in four places from x; minutes in five places from x + 8.
        const int x = 225 + 136 * c;
        drawNumber19(x, yBase + 46, count(0, c), 0, 0);
        drawNumber19(x, yBase + 88, count(1, c), lateStyle(count(1, c)), 1);
        drawNumber19(x + 8, yBase + 116, count(2, c), 1, 2);
        drawNumber19(x, yBase + 144, count(3, c), lateStyle(count(3, c)), 3);
        drawNumber19(x + 8, yBase + 172, count(4, c), 1, 4);
    }
}
