// The player's operations in a game: at most one a loop iteration, from the mouse, the keys, an
// operation kept from an input-only iteration or, in a replay, the recorded log; each operation that
// changes the game is recorded as {minute, tick, operation} in the live log. The choice of a waiting
// train's platform and the choice of a train for an instruction are carried out here; every other
// command goes back to the game loop. Main thread.
#pragma once

#include <cstdint>

// Entries of replayLog a replay feeds (gL.XopCnt of the loaded log).
extern int32_t replayCount;
// No replayed operation counted.
void resetReplayCount();

// Starts a replay of the log that loadOpLog has put into gL and replayLog: replayCount from XopCnt,
// the feed from its first entry, replayState 1. Called by the game set-up.
void beginReplay();

// Once per loop iteration (drawing and input-only). Result: a command above 200 (201..213, 221, 232,
// 255) for the game loop; a station track 12..19 while a train is chosen for an instruction in the
// manual modes (the loop moves the train there); otherwise 0. An input-only iteration only keeps what
// it read in pendingOp and returns 0.
int pollOperation();

// Draws the instruction box of these flows (the prompt for a platform choice, the instruction to a
// chosen train, the error line, the idle text), ages the highlight timers and hands a finished replay
// over to the player when a train waits for the player's choice. Once per drawing iteration, after
// pollOperation.
void drawInstructionBox();
