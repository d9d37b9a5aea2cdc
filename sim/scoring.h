// Scoring, statistics and delay-recovery counting of the timetable arrivals and departures at the
// platforms, as the simulation step reports them, and the recovery checks of the game loop's end
// countdown. The points, statistics, streak and recovery time live in gD (and are saved with it); the
// pop-ups are not saved.
#pragma once

#include <cstdint>

#include "state/game_data.h"

// One score pop-up: drawn at its node while its timer counts down.
struct ScorePopup {
    int16_t points;
    int16_t timer;
    int16_t node;
};
// Per location, per direction (0 for a train running in direction -1, 1 for +1).
extern ScorePopup scorePopup[kLocations][2];
constexpr int kScorePopupTicks = 30;

// Every pop-up cleared (game set-up).
void clearScorePopups();
// 1 when events earn points: an era from 2023 in the editions, or xScore set in the user-data builds;
// never in the delay-recovery run modes (2 and 4).
int scoringOn();
// 1 in the delay-recovery run modes.
int recoveryMode();
// The point tables' column of a train type index: 0 express, 1 rapid, 2 local, 3 the rest.
int pointClass(int type);
// The statistics class of a train type index: its first attribute byte, -1 when the type is outside
// the type table or the byte outside 0..3 (not counted).
int statisticsClass(int type);

// The first arrival of a train at a platform (not a shunting move), `delay` minutes late (0 or more).
void scoreArrival(int16_t train, int delay);
// A normal route set for a timetable departure from a platform, `delay` minutes late (0 or more);
// connectionKind 0 none or broken, 1 a connection kept, 2 a special connection kept.
void scoreDeparture(int16_t train, int delay, int connectionKind);

// The game loop's recovery checks at a value of its end counter (delay-recovery modes; only values
// above 5 that are multiples of 10 check anything).
void checkRecoveryAtEndCount(int endCounter);
// The game loop's end of the streak: a train standing more than a minute past its departure.
void breakStreakOnLateDepartures();
