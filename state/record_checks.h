// Checks of loaded records: the counts in gD that the game uses as bounds of its tables, the train
// states a loaded record may hold, and the clean-up the loaders of train blocks share.
#pragma once

#include <cstdint>

#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/train_record.h"

// 0 when every count of the record lies within its table (trainCount, opCount, nodeCount, pathCount,
// lockCount, waitCount, the name counts, the occupancy counts); else -1, with the first count out of
// range named in *field and its value in *value.
int checkGameDataCounts(const GameData& d, const char** field, int* value);

// A damaged or unwanted record becomes free and never activates.
inline void freeTrainRecord(TrainRecord& t) {
    t.state = kTrainFree;
    t.activateMinute = kInvalidMinute;
}

// Frees every record 0..count-1 (count kept within the table) whose state lies outside -1..256.
// The number freed; the first such record and its state go to *firstBad and *firstState (-1 and 0
// when there is none; either may be null).
int freeDamagedTrains(int count, int* firstBad, int* firstState);
// After a train block is in place: records 0..trainCount-1 of category 3 or 10003 become free, and
// in the delay-recovery modes (runFlg 2 or 4) those of category 9 too.
void freeTrainsNotRun();

// Puts a decoded gD block over gD: the plain bytes go over a copy of gD from its start (a shorter
// block leaves the rest as it was), trainCount is replaced by forcedTrainCount when that is 0 or
// more, and the copy is taken only when checkGameDataCounts accepts it. 0 taken; -1 the block is
// longer than gD (or no memory), *field ""; -2 a count out of range, named in *field and *value.
// gD is unchanged unless the result is 0.
int applyGameDataImage(const uint8_t* plain, int plainLength, int forcedTrainCount, const char** field, int* value);
