// Pairs (ペア): the connections between an arriving train and up to three trains that leave after it,
// rebuilt from the trains' pair ids after every load. Not saved; main thread only, no lock.
#pragma once

#include <cstdint>

struct PairEntry {
    int16_t active;          // 1 once a train refers to the entry
    int16_t arriving;        // the arriving train, -1 none
    int16_t homeGroup;       // platform group at which the arriving train waits
    int16_t special;         // 1 when a pair id of one of its trains is above 1000
    int16_t departingCount;  // 0..3
    int16_t departing[3];    // the departing trains in the order found
    int16_t countdown;       // game minutes the arriving train still waits; 0 none
};

constexpr int kPairEntries = 96;
extern PairEntry pairTable[kPairEntries];

// The pair entry a pair id selects (its value mod 1000), or -1 for none: an id of 0 or below, and an
// entry of 0 (which the pair slots of gD could not tell from a free slot) or of 96 or more.
int pairEntryOf(int pairId);
// Refills the table from the trains' pairIdIn and pairIdOut. The train count.
int rebuildPairTable();
// An empty pair table (every entry 0), as a program starts.
void clearPairTable();
