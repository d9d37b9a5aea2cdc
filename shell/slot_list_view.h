// One cell of the save list or the operation-log list as the title menu and the pause menu draw it:
// the thumbnail (or a grey box), the saved game time, the two title lines in the colour of the run
// mode and the file's date. Main thread.
#pragma once

#include "state/save_list.h"

// Colours of the lists.
constexpr int kHoverR = 247, kHoverG = 194, kHoverB = 241;

// Slot k of list in the cell whose top-left corner is (x, y) on the screen, its box filled with the
// colour given (the plain or the hover colour).
void drawSlotCell(const SlotFileList& list, int k, int x, int y, unsigned int boxColor);
