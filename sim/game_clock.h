// The game clock and the work the game loop does on it: the tick advance, the once-a-minute
// countdowns of run numbers and pairs, the score mark, the jump over idle time, the 28:00 rule, the
// end condition and the late delay-recovery rules. The loop in the shell, the tests' headless runs and
// the benchmarks all advance the clock through these. Main thread only, no lock.
#pragma once

#include <cstdint>

// The clock stands at 28:00 and 29:00 at these minutes (the day runs on past 1440 after midnight).
constexpr int kMinute2800 = 1680;
constexpr int kMinute2900 = 1740;
// Drawing iterations in a row in which the end condition must hold before the game ends.
constexpr int kEndCountdown = 120;

// Game minutes in a row in which no train moved, and the earliest appearance found in that stretch
// (0 none); the idle text shown in the caption and the instruction box, empty while trains move.
extern int32_t idleMinutes;
extern int32_t idleTarget;
extern char idleMessage[64];

// 30 + extraTicksPerMinute.
int ticksPerMinute();

// No idle stretch, no idle text (start of every run and of every game).
void resetIdleState();

// Lowers the run-number countdowns of finished units (entries in state 2) and the pair waits by
// `minutes`; a run number whose countdown reaches 0 frees its entry, a pair wait that reaches 0 frees
// its pair slots and writes its trace line. One minute of the loop, or the minutes of an idle jump.
void countDownTimers(int minutes);

// The score panel's mark, once a minute outside the data-generation tool: 2 during and after a
// replay, else 1 in the automatic modes; the manual modes keep theirs.
void updateScoreMark();

// What the idle step did this minute.
enum IdleResult : int32_t {
    kIdleNone = 0,     // the next appearance is close (or the step did not run): no text change to show
    kIdleWaiting = 1,  // one of the first five idle minutes before a far appearance: the waiting text
    kIdleJumped = 2,   // the clock was set forward (idleJumpMinutes tells by how much)
    kIdleEnded = 3,    // a train moves, or none will come: no idle stretch, the idle text emptied
};
// Minutes of the last jump of the idle step, 0 when it made none.
extern int32_t idleJumpMinutes;
// The idle step of the minute work: counts the minutes in which no train moves and, when the next
// appearance is more than 25 minutes after the start of that stretch, shows the waiting text for five
// minutes and from the sixth sets the clock forward to five minutes before it (never past 27:55),
// counting the timers down by the minutes jumped.
IdleResult runIdleStep();

// What one tick advance did.
struct ClockAdvance {
    int32_t minuteBegun;  // 1 when the tick ended a minute and the minute work ran
    int32_t idle;         // IdleResult of this minute's idle step (kIdleNone when it did not run)
    int32_t jump;         // minutes the idle step jumped, 0 none
};

// The clock alone: tick + 1, and at the end of a minute the next minute with its countdowns of run
// numbers and pairs. 1 when a minute began, else 0.
int advanceClockTick();
// The clock as the game loop advances it: advanceClockTick, and at the start of a minute the score
// mark and the idle step (neither in the data-generation tool).
ClockAdvance advanceGameClock();

// The 28:00 rule, at 28:00 tick 1: every finished train waits to depart again at its platform (state
// 11 with the shunting mark when it has no further via, else 12 for a shunting route), counts as a
// train of category 10 and gets its track label back. The number of trains turned back.
int reviveFinishedTrains();
// 1 at 28:00 tick 1, when the loop applies the 28:00 rule.
int isReviveMoment();

// The end condition of one drawing iteration: in the delay-recovery modes five minutes after the
// recovery goal, past 29:00, or no active train with work left. 1 holds, 0 not.
int endConditionHolds();
// The countdown number shown in the caption at end-counter value `count`, or 0 when the caption is
// not set at that count (it is at 10, 20, ... 110: 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1).
int endCountdownShown(int count);
// 04:15 tick 0: the statistics and the four score totals start from zero. 1 when they were reset.
int resetStatisticsAtDayStart();
