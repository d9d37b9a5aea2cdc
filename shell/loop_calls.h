// Where the game loop hands over to the parts of the shell that sit beside it: the panel's drawing,
// the in-game commands with the pause menu, and the ending. Each is one function with a documented
// result, so the loop stays the same whichever way they are filled in. Main thread.
#pragma once

// Drawn right after the B-Before overlay: the location panels and track labels of the platforms.
void loopDrawPlatformPanels();
// Drawn after the once-a-minute roll of the boards: the event ticker, the approach panels and the
// departure boards (the score table follows from the loop itself).
void loopDrawDisplays();

// The operation op (above 200, or a station track 12..19 during an instruction; 0 none) that
// pollOperation returned in a drawing iteration, and the level digits every drawing iteration shows.
// 0: the game goes on. 1: the run ends here (the pause menu quit or
// the window was closed in it); *runResult is gameMain's result and the kit has ended by then.
int loopCommand(int op, int* runResult);

// The end countdown has run out: the ending and the result screen, entered with the last frame on the
// screen and musicHandle the game music the loop plays (-1 none). Result: gameMain's result (1 back to
// the title, 0 end, -1 the window was closed). *kitEnded is 1 when the kit has already ended; else the
// run frame's shutdown (end log, kit end, result tables) follows.
int loopEnding(int musicHandle, int* kitEnded);
