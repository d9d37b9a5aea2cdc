// The train census: counts over the train table that the game loop uses to end the game, to judge the
// delay-recovery goal and to skip idle time. Main thread only, no lock.
#pragma once

#include <cstdint>

// The number of active trains (neither free nor finished); -2 when trains are active but none has
// work left (the end countdown starts); -1 when none is active.
int countActiveTrains();
// 1 when an active train still has work (countActiveTrains above 0), else 0.
int anyTrainWithWork();
// The number of active trains that still have work; -2 when that is 0 while trains are active; -1
// when none is active.
int countRunningTrains();
// The earliest minute at which a train appears next; 0 while a train moves or waits at a home
// signal; -1 when no train is due.
int getNextAppearanceTime();
// 1 when the extra-train level rinjiOpt drops trains of the category (each also with 10000 added).
int categoryDroppedAt(int32_t category, int rinjiOpt);
