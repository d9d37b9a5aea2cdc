// The approach queues: two places {current, waiting} per outside line 20..29 (gD.approachQueue),
// naming the trains that approach the station on that line. Main thread only, no lock.
#pragma once

#include <cstdint>

// Queues the train on the line: 0 queued (or already there), -1 both places held by other trains, -8
// a line outside 20..29 or a negative train.
int enqueueApproach(int16_t train, int16_t line);
// Takes the train out of the line's queue (line 91 or more: out of every queue; a negative train: the
// current place): 0 done, -1 the train is not in that queue, -8 a line outside 20..29.
int dequeueApproach(int16_t train, int16_t line);
