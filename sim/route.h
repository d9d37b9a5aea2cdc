// Route setting: placing a train on its entrance line, setting a route from a home signal, platform or
// station track into a free path of the path database, and the player's move to a station track.
#pragma once

#include <cstdint>

// setPath refusals.
constexpr int kRouteOccupied = -1;      // the destination cannot take the train now
constexpr int kRouteNoFreePlatform = -2;
constexpr int kRouteTrainAhead = -3;
constexpr int kRouteNoFreePath = -4;
constexpr int kRouteCouplingBlocked = -6;
constexpr int kRouteTooLong = -8;
constexpr int kRouteImpossible = -12;   // not a candidate, a forbidden departure, or bad data
constexpr int kRouteBadState = -16;

// Sets the train's route to its destination (choosing a free platform for 255): 0, or a refusal
// above. Takes "DA1980Veduz" for the check and the copy. Does not change the train's state.
int setPath(int16_t train);
// Places a train of the timetable on its entrance line: 0 placed, -2 not this time (tried again).
int createPath(int16_t train);
// While on (phase 1 of the step turns it on for its pass and off after it), createPath keeps the
// entrance route it finds for each line instead of searching the path database again for every train
// that tries to appear: the paths do not change within a step. Turning it on or off forgets them.
void keepEntranceRoutes(int on);
// Sends a standing train to station track t, from which the player later sends it to a platform: 0
// done, -1 t is not a station track, -2 via entry 7 is in use, -3 the train may not be sent there.
int addViaPathEx(int16_t train, int16_t track);

// The trace text the step writes for a setPath refusal (the shunting phase appends "（入換）"); null
// for 0 and -1, which get no line of their own.
const char* setPathRefusalText(int result);
