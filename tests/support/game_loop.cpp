// Headless clock and minute work around stepSimulation.
#include "tests/support/game_loop.h"

#include "sim/game_clock.h"
#include "sim/step.h"
#include "state/game_data.h"

namespace loop {

std::ostream& operator<<(std::ostream& out, const GameTime& t) {
    // Prints the hour, a colon, the minute of the hour padded to two digits, then the raw minute
    // and tick; minute 370 at tick 5 prints "6:10(370-5)".
    return out << t.minute / 60 << ":" << (t.minute % 60 < 10 ? "0" : "") << t.minute % 60 << "(" << t.minute << "-"
               << t.tick << ")";
}

GameTime now() { return {gD.clockMinute, gD.clockTick}; }

void countDownMinute() { countDownTimers(1); }

void advanceClock() { advanceGameClock(); }

void stepOnly() { stepSimulation(); }

void runTick() {
    stepSimulation();
    advanceGameClock();
}

void runTicks(int count) {
    for (int n = 0; n < count; ++n) runTick();
}

// Compares minute first and tick second, so a clock already at or past (minute, tick) runs no tick
// at all.
void runTo(int minute, int tick) {
    while (gD.clockMinute < minute || (gD.clockMinute == minute && gD.clockTick < tick)) runTick();
}

}  // namespace loop
