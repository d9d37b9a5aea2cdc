// The loop's hand-overs, filled with what the shell has.
#include "shell/loop_calls.h"

#include "shell/panel_draw.h"

void loopDrawPlatformPanels() { drawPlatformPanels(); }

void loopDrawDisplays() {
    drawTicker();
    drawApproachPanels();
    drawBoards();
}

int loopCommand(int op, int* runResult) {
    (void)op;
    (void)runResult;
    return 0;
}

int loopEnding(int musicHandle, int* kitEnded) {
    (void)musicHandle;
    *kitEnded = 0;
    // Without a result screen the program ends with the game.
    return 0;
}
