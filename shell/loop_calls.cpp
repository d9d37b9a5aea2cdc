// The loop's hand-overs, filled with what the shell has.
#include "shell/loop_calls.h"

#include "shell/commands.h"
#include "shell/ending.h"
#include "shell/game_loop.h"
#include "shell/panel_draw.h"

void loopDrawPlatformPanels() { drawPlatformPanels(); }

void loopDrawDisplays() {
    drawTicker();
    drawApproachPanels();
    drawBoards();
}

int loopCommand(int op, int* runResult) {
    // gameMusic is refreshed from the loop's current music handle and fade state before every
    // command, because the pause menu's quitting ends fade and stop gameMusic.handle and must act
    // on the music playing now.
    gameMusic = {gameMusicHandle(), gameMusicFading()};
    return handleGameCommand(op, runResult);
}

int loopEnding(int musicHandle, int* kitEnded) {
    const EndingResult r = runEnding(musicHandle);
    *kitEnded = r.kitEnded;
    return r.result;
}
