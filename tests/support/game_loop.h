// The game loop's share of the simulation for headless runs of the test station: one stepSimulation
// per tick, then the game clock advanced as the loop advances it (advanceGameClock: the minute's
// countdowns, the score mark and the idle jump). Drawing, input, music, the end test and the 28:00
// rule are not part of it; tests that need them run the game loop itself.
#pragma once

#include <ostream>

namespace loop {

// A moment of the game clock.
struct GameTime {
    int minute;
    int tick;
    friend bool operator==(const GameTime&, const GameTime&) = default;
};
std::ostream& operator<<(std::ostream& out, const GameTime& t);

// The clock as it stands in gD.
GameTime now();

// advanceGameClock: tick + 1; at the end of a minute the next minute begins and its minute work runs.
void advanceClock();
// One drawing iteration's simulation work: stepSimulation at the current clock, then advanceClock.
void runTick();
void runTicks(int count);
// stepSimulation alone, the clock left as it is.
void stepOnly();
// Runs ticks until `done()` holds right after a step, at most `limit` ticks. The clock of that step
// (the clock has already moved on by one tick), or {-1, -1} when the limit was reached first.
template <typename Done>
GameTime runUntil(Done done, int limit) {
    for (int n = 0; n < limit; ++n) {
        GameTime at = now();
        stepOnly();
        int met = done() ? 1 : 0;
        advanceClock();
        if (met) return at;
    }
    return {-1, -1};
}
// Runs until the clock shows the minute and tick (the step of that moment not yet run).
void runTo(int minute, int tick);

}  // namespace loop
