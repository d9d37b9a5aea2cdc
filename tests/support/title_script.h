// Scripted players for headless runs that pass the title menu: keys queued on the null kit, counted
// from the screens flipped so far, late enough to fall after the splash's fade.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Presses and releases each key in turn, two screens apart, starting some frames from now.
void queueTitleKeys(const std::vector<int>& keyCodes, int startInFrames = 20);
// Enter on the focus the menu opens with: START.
void queueTitleStart();
// Tab three times (START, load, replay, QUIT) and Enter: the program ends from the menu.
void queueTitleQuit();
// The same as lines of a VD_NULL_INPUT script file for a program started from frame 0.
std::string titleQuitScript();
