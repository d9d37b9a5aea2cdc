// One tick of the railway: stepSimulation and the run values it reads besides gD and gC.
#pragma once

#include <cstdint>

#include "state/game_data.h"

// Ticks of a game minute beyond 30: 3 in the edition releases; the game set-up sets 0 or 3 from the
// era year in the user-data builds. A minute has 30 + extraTicksPerMinute ticks.
extern int32_t extraTicksPerMinute;
// The number of platforms 1..11 the player closed for this game; set at game set-up. While it is not
// 0 the waiting trains hand their destination back sooner.
extern int32_t closedPlatformCount;
// Per outside line (21..29 are used): clockMinute x 30 + clockTick at which the first train began to
// wait at its home signal, 0 none. Only the route trace lines read it; not saved.
extern int32_t lineWaitStart[kLocations];

// The step's own state as a program starts: 3 extra ticks a minute, no closed platform, no train
// waiting at a line, nothing marked for reprocessing.
void resetStepState();

// Phase 1 of the step keeps, for the rest of a game minute, which records it must look at; the step
// drops that knowledge itself whenever it changes such records. A writer outside the step that puts
// back or changes records that are free or have not appeared (a load, a test) in the middle of a
// minute calls this, so that the next step looks at every record again. Loads also give a new clock.
void forgetTriggerRoster();

// Advances the railway by one tick at the clock in gD (the game loop advances the clock): appearance,
// first moves and the waiting list; the movement pass with arrivals and their work; the normal route,
// else one shunting route. Main thread only; takes the simulation's locks itself. Always 0.
int stepSimulation();
