// The game loop: one drawing iteration is one tick of the game clock (end test, 28:00 rule, one
// simulation step, the whole screen, at most one operation, the music and background schedules, the
// data-generation tool's snapshots, the flip, the tick), paced to the frame period of the game speed,
// with input-only iterations in the spare time. Main thread; under the headless kit it runs on the
// virtual clock as fast as the processor allows.
#pragma once

#include <cstdint>

// The loop's own state for one game.
struct GameLoopState {
    int32_t endCounter;      // drawing iterations in a row in which the end condition held
    int32_t framePeriod;     // ms
    int32_t spent;           // ms spent in the current period
    int32_t iterationStart;  // the kit's millisecond count at the start of the iteration
    int32_t drawIterations;  // drawing iterations since the loop began
    // Background schedule: the index of the next switch, the pictures, the blend.
    int32_t backgroundIndex;
    int32_t backgroundCurrent;
    int32_t backgroundPrevious;
    int32_t blending;
    int32_t blendBorder;
    // Music schedule: the index of the next switch (the track of that number plays before it), the
    // fade counter (45 down to 0) and the index whose track has been faded out.
    int32_t musicIndex;
    int32_t fadeCounter;
    int32_t fadedIndex;
};
extern GameLoopState gameLoop;
// The loop's state as a program starts: every field 0.
void resetGameLoop();

// The frame period of a game speed (1..9; 11 ms at 9 with dbgspd 1); `current` for a speed outside.
int framePeriodFor(int speed, int debugSpeed, int current);
// The data-generation tool's snapshot written at this clock ("U0".."U6" at tick 0 of its minute), or
// nullptr.
const char* snapshotNameAt(int minute, int tick);
// Moves the snapshots U1..U6 to these six minutes (U0 stays at the start of the day), or back to the
// tool's own minutes with nullptr. The build uses it to write states at the editions' start times from
// the same day the tool runs.
void setSnapshotMinutes(const int32_t* minutes);
// The minute of the day at which snapshot k (0..6) is written; -1 for another k.
int snapshotMinute(int k);
// The nodes of `states[0..n)` that hold a car (1..199) and those that hold a route mark or a closed
// platform's glyph (201..208, 241..248), each list in node order: what the loop draws in its second and
// third node passes. The lists need room for n nodes.
struct NodePassLists {
    int cars, marks;
};
NodePassLists findCarAndMarkNodes(const int16_t* states, int n, int16_t* carList, int16_t* markList);
// The score pop-ups of the panel: each one whose timer is above 0 is drawn beside its node, in
// location order (first entry, then second), and its timer drops by 1; at 0 the entry is cleared.
void drawScorePopups();
// The music handle the loop plays now (the fading one while it fades), -1 none.
int gameMusicHandle();
// 1 while the music fades out before a switch.
int gameMusicFading();

// The loop's state as the set-up leaves the game: counters 0, the schedules at the clock's indexes,
// the period of the speed, the iteration start read.
void beginGameLoop();

enum LoopResult : int {
    kLoopGoesOn = 0,  // the next iteration follows
    kLoopEnded = 1,   // the end countdown ran out: the ending follows
    kLoopRunEnded = 2 // the run ended inside the loop (pause menu, closed window); the kit has ended
};
// The game screen's own pictures, the backgrounds of the day, released when a game ends (the pause
// menu's quit, the ending): backgroundTable and the loop's current and previous background are -1.
void releaseGameScreenPictures();

// One iteration, drawing or input-only as the pacing decided. *runResult is set with kLoopRunEnded.
int runLoopIteration(int* runResult);
// Iterations until the loop ends: kLoopEnded or kLoopRunEnded (with *runResult gameMain's result).
int runGameLoop(int* runResult);
