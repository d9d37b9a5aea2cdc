// The node-state map: what stands on each of the 1200 track nodes in this tick (a car, a route mark,
// a reservation, a closed platform, a lock, a timed hold), painted from the trains and the lock
// database. Main thread only; the map is guarded by "DA1980Veduz".
#pragma once

#include <cstdint>

#include "state/record_codes.h"

// Locks node B of every lock pair whose node A holds a car, a mark or a reservation (not 253): B
// becomes 254 when it is free, 253 or held. Takes "DA1980Veduz". Always 0.
int applyLocks();
// The lock pass without the lock, for a caller that holds "DA1980Veduz". With overPassable 0 a node B
// in state 253 stays 253 (the form route setting uses).
void applyLockPass(int overPassable);
// Paints the closed platforms and then the trains (only the standing ones when stationaryOnly is 1).
// Takes "DA1980Veduz" for the whole run. Always 0.
int paintNodeMap(int16_t stationaryOnly);
// Paints one train: its reservation (when moving), its mark and its cars. -1 when the train has not
// appeared or is gone (nothing painted), else 0. The caller holds "DA1980Veduz".
int paintTrain(int16_t train);
