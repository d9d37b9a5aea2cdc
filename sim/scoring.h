// Scoring, statistics and delay-recovery counting of the timetable arrivals and departures at the
// platforms, as the simulation step reports them.
#pragma once

#include <cstdint>

// The first arrival of a train at a platform (not a shunting move), `delay` minutes late (0 or more).
void scoreArrival(int16_t train, int delay);
// A normal route set for a timetable departure from a platform, `delay` minutes late (0 or more);
// connectionKind 0 none or broken, 1 a connection kept, 2 a special connection kept.
void scoreDeparture(int16_t train, int delay, int connectionKind);
