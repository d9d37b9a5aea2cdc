// Numbers drawn from the digit pictures of PngDataA, and the punctuality tables of the game panel and
// of the result screen. Leading zeros are blank, the units digit is always drawn. Main thread; under
// the headless kit they draw nothing (the kit records the calls).
#pragma once

// Small digits 16 pixels apart in style 0, 1 or 2 (any other style draws nothing). Left of x 381 a
// four-digit field (thousands at x, or hundreds from x + 8 below 1000); from x 381 a five-digit one
// (ten-thousands at x, or thousands from x + 8 below 10000).
void drawNumber16(int x, int y, int value, int style);
// Up to three small digits 18 pixels apart in style 0 or 1: hundreds at x, tens x + 18, units x + 36.
void drawNumber18(int x, int y, int value, int style);
// Small digits 19 pixels apart in style 0..2: thousands at x, then hundreds, tens, units; for k of 2
// or 4 the field starts one place to the left with the ten-thousands digit at x.
void drawNumber19(int x, int y, int value, int style, int k);
// Small style-1 digits in a fixed six-digit field at x = 1312 + 20k (k = 0..5).
void drawNumber20(int value, int y);
// Large digits 28 pixels apart, at most six: alignment 0 a fixed six-place field from x, 2 left-aligned
// from x, any other value right-aligned to end at x.
void drawNumber28(int value, int x, int y, int alignment);

// The small punctuality table of the game panel (the delay-recovery layout in those run modes).
void drawScoreTable();
// The large punctuality table of the result screen, its rows from yBase.
void drawScoreTableLarge(int yBase);
