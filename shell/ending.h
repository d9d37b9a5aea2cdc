// The end of a game: the end logs and caption, the outcome (completion or early end), the fade to the
// ending picture, the ending music or movie, and the result screen with its slideshow, evaluation,
// tables, score panel and buttons, until the player goes back to the title, ends the program or
// closes the window. Main thread; blocks for the whole result screen.
#pragma once

#include <cstdint>

// The completion ending: the clock reached 24:00, or the delay-recovery goal was reached.
int endingIsCompletion();
// The score panel is shown: scoring active in this build, not a delay-recovery mode, not hidden.
int endingScoreShown();
// Closed platforms 1..11 that exist at the station.
int closedPlatformCount();

// The evaluation of the result screen: the strip (0..27 of End02) of each of its three rows, -1 for
// none, and the time drawn over one row as hh:mm.
struct EndingEvaluation {
    int strip[3];
    int timeMinute;  // -1: no time
    int timeY;       // top of the time's digits (54 over row 1, 96 over row 2)
};
EndingEvaluation evaluateEnding(int completion);
// The three rows' tops: 54, 91, 128 (delay-recovery modes 54, 95, 136); each row is drawn at x 109.
int evaluationRowY(int row);
// No result pictures, the result screen's state as before a first ending.
void resetEndingState();

// The slideshow: up to seven slides with their start times in seconds (the end marker 9999 behind the
// last). Which picture each slide shows is told by `picture`: 0 the ending picture E, 1 the composite
// C (E, M95 and the black movie window), 2 C with M95a, 3 C with the second overlay, 4 the last
// picture (M93), 5 E with M95a, 6 E with the second overlay.
struct EndingSlides {
    int count;
    int picture[7];
    int startSeconds[8];
};
EndingSlides endingSlides(int completion);

// What runEnding ended with. `result` is what gameMain returns; when `kitEnded` is 1 the ending has
// already ended the kit (the window was closed, or the data-generation tool) and the caller returns
// the result as it stands, else the caller runs its shutdown (end log, the kit's end, the result
// tables) and returns the result.
struct EndingResult {
    int result;   // 1 back to the title, 0 end, -1 the window was closed
    int kitEnded;
};
// Entered from the game loop once its end countdown has run out, with the screen still showing the
// last game frame and gameMusic the handle of the music that the loop plays (-1 none).
EndingResult runEnding(int gameMusic);
