// The phases of one simulation step and what they share; only the step's own files include this.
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
