// The instruction buttons' built-in layout and the layout a station's header can give.
#include "shell/instr_buttons.h"

#include "state/game_data.h"

// Filled by resetInstrButtons with the built-in layout; applyHeaderButtonLayout may then overwrite
// it.
InstrButton instrButton[10];

namespace {

// Entries 2, 3 and 7 have x -1 and so no button.
const InstrButton kBuiltIn[10] = {
    {865, 778, 96, 36, {240, 229, 11}, 0},  {1206, 740, 96, 36, {241, 230, 12}, 0},
    {-1, -1, -1, -1, {-1, -1, 0}, 0},       {-1, -1, -1, -1, {-1, -1, 0}, 0},
    {759, 778, 96, 36, {244, 233, 10}, 0},  {1312, 778, 96, 36, {245, 234, 14}, 0},
    {1312, 740, 96, 36, {246, 235, 13}, 0}, {-1, -1, -1, -1, {-1, -1, 0}, 0},
    {994, 778, 96, 36, {249, 238, 0}, 0},   {1100, 778, 96, 36, {248, 237, 0}, 0},
};

}  // namespace

void resetInstrButtons() {
    for (int i = 0; i < 10; ++i) instrButton[i] = kBuiltIn[i];
}

void removeOldEraButton() {
    InstrButton& b = instrButton[4];
    b.x = b.y = b.w = b.h = -1;
    b.further[0] = b.further[1] = b.further[2] = -1;
}

void applyHeaderButtonLayout() {
    const int32_t* packed = &gD.hdr[kHdrButtonPos];
    int any = 0;
    for (int i = 0; i < 10; ++i) any |= packed[i] != 0;
    // All ten words zero keeps the layout already in the table.
    if (!any) return;
    for (int i = 0; i < 10; ++i) {
        // Each entry is cleared first, so a zero word leaves its button disabled.
        instrButton[i] = {-1, -1, -1, -1, {-1, -1, 0}, 0};
        int32_t v = packed[i];
        if (v == 0) continue;
        // A word of 10051020 gives 1005 - 1000 = 5 right of the box's x and 1020 - 1000 = 20 below
        // its y.
        instrButton[i].x = gD.hdr[kHdrInstrBoxX] + v / 10000 - 1000;
        instrButton[i].y = gD.hdr[kHdrInstrBoxY] + v % 10000 - 1000;
        instrButton[i].w = 96;
        instrButton[i].h = 36;
    }
}
