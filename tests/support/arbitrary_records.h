// Records of arbitrary bytes for the data files' round trips and refusals: the same seed gives the
// same bytes, and a world keeps the counts its tables can hold so that a reader accepts it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game_data.h"

inline void fillBytes(void* data, size_t size, int seed) {
    uint32_t x = 0x9E3779B9u * (uint32_t)(seed + 1);
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = (uint8_t)(x >> 24);
    }
}

// A world of arbitrary bytes whose counts its tables hold: trainCount and waitCount as given, 12
// operations, 900 nodes, 100 paths, 20 locks, 50 station and 60 train names, 2 trains per entry of
// the occupancy table.
inline void fillWorld(GameData* d, int seed, int trainCount, int waitCount) {
    fillBytes(d, sizeof *d, seed);
    d->trainCount = (int16_t)trainCount;
    d->opCount = 12;
    d->nodeCount = 900;
    d->pathCount = 100;
    d->lockCount = 20;
    d->waitCount = (int16_t)waitCount;
    d->stationNameCount = 50;
    d->trainNameCount = 60;
    d->stationName[kUserNameCountSlot][0] = 3;
    d->trainName[kUserNameCountSlot][0] = 0;
    for (ZaisenEntry& e : d->zaisenTable) e.count = 2;
}
