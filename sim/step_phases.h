// The phases of one simulation step and what they share; only the step's own files (and the making of
// new train records, which adds to the records in play) include this.
#pragma once

#include <cstdint>

#include "state/train_record.h"

// Stop kinds the movement pass hands to the arrival.
constexpr int kStopReprocess = 1;   // the train does its next arrival work where it stands
constexpr int kStopAtStopNode = 2;
constexpr int kStopRouteEnd = 3;
constexpr int kStopRunIn = 4;       // run into a train two nodes ahead at the end of its route

// Per train, set in phase 1 of this step: it does its next arrival work where it stands.
extern int16_t reprocessMark[kTrainTableSize];

// Per record, 1 when it may stand or move in this step: set in phase 1 for every train left in a state
// above 0 (only phase 1 looks at every record), and for every record a split or a turnaround makes
// later in the step. The movement pass and the painting of the map skip the other records, which do
// nothing there: most of a day's records are free or not yet due, and the table is large.
// One bit per record, 64 records a word.
extern uint64_t trainInPlay[kTrainTableSize / 64];
inline int isTrainInPlay(int record) { return (int)(trainInPlay[record >> 6] >> (record & 63) & 1); }
// Phase 1 found the record in play.
inline void setTrainInPlay(int record) { trainInPlay[record >> 6] |= uint64_t{1} << (record & 63); }
// The next record at or after i that may be in play, or `end` when none is before it.
int nextTrainInPlay(int i, int end);
// A record that a split or a turnaround has just filled.
void markTrainInPlay(int record);
// Paints the node-state map as paintNodeMap does, from the records in play only.
int paintInPlayNodeMap(int16_t stationaryOnly);

// Stage 1: the per-step tables.
void clearStepTables();
// Phase 1: time triggers, appearance, first moves, the waiting list.
void runTimeTriggers();
// Phase 2: movement, home signals, exits, and the arrivals within the pass.
void runMovement();
// The arrival of a train at its stop and the work its arrival-work code asks for. `other` is the
// train it ran into (stop kind 4), else -1.
void handleArrival(int16_t train, int stopKind, int reprocess, int16_t other);
// The arrival work alone; runIn is 1 when the run into the train in front counts for a coupling.
void doArrivalWork(int16_t train, int runIn, int reprocess);
// Phase 3: at most one normal route. The number of routes set (0 or 1).
int runNormalRoutes();
// Phase 4: at most one shunting route.
void runShuntingRoutes();

// Appends the train to gD.waitList: 0, or -1 when the list is full (the train waits unlisted).
int appendToWaitList(int16_t train);
// 1 when the train turns round at an external-turnaround platform (its viaExtra[23] names one).
int hasExternalTurnaround(const TrainRecord& t);
// The board of a platform (11 uses board 0), -1 for a location without one.
int boardOfPlatform(int location);
// The destination is fixed: a partner's platform or a "same place" entry keeps it from 255 and 256.
int isFixedDestination(const TrainRecord& t);
// The hour of a game minute as the log lines show it (0..23).
int hourOf(int minute);
