// State of one run of the shell that the start-up resets: the replay, the phase, the texts of the
// title and the game, and the hand-over flag of the sound-loading thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "state/play_state.h"  // replayState, gameDescription

extern int32_t programPhase;           // 1 title, 2 game, 3 after the game
extern int32_t replayPos;
extern int32_t opLogSaved;
extern std::atomic<int16_t> soundLoading;  // 1 until the sound-loading thread has loaded every sound
extern char statusText[256];
extern int32_t lastMouseOp;
extern int32_t lastKeyOp;

// Every run begins with these values; the start-up sets them first.
void resetRunState();
