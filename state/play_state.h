// The state of the game in play that the data files read as well as the shell: whether a replay
// runs (nothing is saved then) and the game's description (the header of every save).
#pragma once

#include <cstdint>

extern int32_t replayState;            // 0 live, 1 replaying, 2 replay ended
extern char gameDescription[128];      // NUL-terminated CP932 text

// No replay, no description.
void clearReplayState();
