// Checks of loaded records: the counts in gD that the game uses as bounds of its tables, and the
// train states a loaded record may hold.
#pragma once

#include "state/game_data.h"
#include "state/train_record.h"

// 0 when every count of the record lies within its table (trainCount, opCount, nodeCount, pathCount,
// lockCount, waitCount, the name counts, the occupancy counts); else -1, with the first count out of
// range named in *field and its value in *value.
int checkGameDataCounts(const GameData& d, const char** field, int* value);

// A loaded record's state must lie in -1..256; any other value marks a damaged record.
inline int trainStateInRange(int state) { return state >= -1 && state <= 256; }
// A damaged or unwanted record becomes free and never activates.
inline void freeTrainRecord(TrainRecord& t) {
    t.state = -1;
    t.activateMinute = 14400;
}
