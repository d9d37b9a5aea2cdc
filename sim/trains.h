// Train records in play: taking a new record, removal, reversal, coupling, splitting, and the deadhead
// trains of an external turnaround. Main thread only; new records are taken under "VU1980TrainDB".
#pragma once

#include <cstdint>

// The index of the train standing at a platform to be coupled to this one (its plannedPlatform holds
// the partner's number + 10000), -1 when none stands yet.
int findPartnerPlatform(int16_t train);
// Moves the cars to the front of the formation and sets the length, head and tail to match. 0.
int compactFormation(int16_t train);
// The train gives its first `count` real cars to the other train; with no car left it disappears.
// Refused (nothing changes, logged) when the other train would hold more than 16 cars.
void coupleToOther(int16_t train, int16_t count, int16_t other);
// The train absorbs the other train standing to be coupled: 0, or -1 when the other is not standing to
// be coupled or the result would have more than 15 cars.
int coupleByOther(int16_t train, int16_t other);
// The train leaves every occupancy entry, approach queue, label and board and is gone (state -1). 0.
int removeTrain(int16_t train);
// Splits the train by the arrival-work code (11..19 the front part goes, 21..29 the rear part): 0 a
// new train was made, -1 none (no car goes, or no free record: nothing changed then). stay 1 makes the
// new train stand to be coupled; reverse turns a new rear train round.
int createTrain(int16_t train, int16_t code, int16_t stay, int16_t reverse);
// At an external-turnaround platform: the train becomes a deadhead that leaves over a line, and the
// train that comes back later is made. 0 created, -1 the planned platform is not an external-turnaround
// platform, -2 the train has no via left, -3 no free record.
int createTrainEx(int16_t train);
// A deadhead number from a train number (read as an unsigned 16-bit value) and a direction; purpose 1
// numbers the train that leaves, 2 the train that comes back.
int makeDeadheadNumber(int16_t number, int16_t direction, int16_t purpose);
// Turns the train round: head and tail, the order of its cars and of its route, its direction.
void reverseTrain(int16_t train);

// The record a new train takes, -1 when none is free; the caller holds "VU1980TrainDB". While the
// table has room it is the next record behind the trains, else the first free one among 11..199.
int chooseNewRecord();
// Counts a record taken by chooseNewRecord in trainCount.
void countNewRecord(int record);
