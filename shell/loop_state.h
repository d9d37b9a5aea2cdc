// State that the game loop shares with the operation flow and the instruction box, and the game
// caption they all set. Main thread.
#pragma once

#include <cstdint>

#include "sim/game_clock.h"  // idleMessage, the idle text of the caption and the instruction box

extern int32_t inputOnlyPass;     // 1 while the loop's iteration only reads input
extern int32_t redrawRequest;     // the next iteration must draw (commands and the pause menu set it)
extern int32_t pendingOp;         // an operation read by an input-only iteration, 0 none
extern int32_t idleMessageTimer;  // drawing iterations left to show idleMessage in the box

// Start-up of every run: nothing pending, no idle text.
void resetLoopState();

// The window title of the game: "<caption> for Windows - <version> - □□□□□□□  <description>", the
// run mode's name, the replay mark and the idle text, cut on a character boundary to 250 bytes.
void setGameCaption();
// The caption's replay mark ("　【再現】", "　【再現終了】", or ""), which the log lines of the game's end
// repeat beside the run mode's name (runModeName).
const char* replayMark();
