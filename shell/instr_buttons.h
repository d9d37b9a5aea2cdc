// The ten instruction buttons under the instruction box: where they are and whether the box shows
// them now. Buttons 0..7 send a train to station track 12..19, 8 and 9 are the two extra commands.
#pragma once

#include <cstdint>

struct InstrButton {
    int32_t x, y, w, h;  // a negative x disables the button
    int32_t further[3];  // picture numbers of the button (reserved for drawing)
    int32_t shown;       // set by the instruction box while it shows the button
};

extern InstrButton instrButton[10];

// The built-in layout.
void resetInstrButtons();
// Era years before 2016 have no button at (759, 778).
void removeOldEraButton();
// A station whose header packs its own button positions (dx * 10000 + dy + 10001000 from the
// instruction box) replaces the built-in layout; all ten zero keeps it.
void applyHeaderButtonLayout();
