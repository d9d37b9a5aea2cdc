// The occupancy table (在線): for each of the 30 locations, up to four trains that stand there, are
// about to leave, or have a route set into it. Guarded by "VU1980Zaisen"; main thread only.
#pragma once

#include <cstdint>

// ZaisenMode values as stored; kZaisenRegister is a request of addZaisen only and is stored as 1.
constexpr int16_t kZaisenStanding = 1;
constexpr int16_t kZaisenCoupling = 2;   // its train stands to be coupled (state 6)
constexpr int16_t kZaisenRegister = 3;   // enter as standing, or append
constexpr int16_t kZaisenLeaving = 7;    // its departure route is set
constexpr int16_t kZaisenReserved = 9;   // a route into the location is set for it
constexpr int kZaisenSlots = 4;
constexpr int16_t kEveryLocation = 99;

// Enters the train at the location in the mode: -1 refused; 0 entered (or nothing to change); 1
// entered at station track 12 or 13 behind a train already there. A fifth train is refused.
int addZaisen(int16_t location, int16_t train, int16_t mode);
// What the location can take: -1 occupied or closed; 0 free; 1 a train stands there to be coupled;
// 2 only reservations; 101..109 at tracks 12 and 13: room for (result - 100) more cars.
int checkZaisen(int16_t location);
// The first train entered as standing at the location whose state is 5, 6 or 11; -1 none.
int findStandingTrain(int16_t location);
// Removes the train from the location (99: from every location), then clears its track labels. 0, or
// -1 for any other location (nothing done).
int delZaisen(int16_t location, int16_t train);
// End-of-tick tidy-up: derives the modes again from the trains' states and drops the trains that are
// gone (state -1) from every location. Always 0.
int cleanZaisen();
// Minus the number of trains entered as standing at a platform whose departure is two or more minutes
// past. Reads the table without the lock.
int countLateDepartures();
