// Scoring of arrivals and departures.
#include "sim/scoring.h"

// Points, statistics and the recovery streak are not counted yet: the step already reports every event.
void scoreArrival(int16_t, int) {}

void scoreDeparture(int16_t, int, int) {}
