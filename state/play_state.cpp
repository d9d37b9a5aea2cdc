// The state of the game in play shared by the shell and the data files.
#include "state/play_state.h"

int32_t replayState = 0;
char gameDescription[128] = "";

void clearReplayState() {
    replayState = 0;
    gameDescription[0] = '\0';
}
