// Bounds checks for indexes that come from records or data files: an index outside its table means
// "none", with a line in the debug log, and is never used to read or write.
#pragma once

#include "state/game_data.h"
#include "state/log.h"
#include "state/train_record.h"

// 1 when 0 <= value < limit; otherwise 0 after the debug line "【範囲外】what：value".
inline int inRange(int value, int limit, const char* what) {
    if (value >= 0 && value < limit) return 1;
    putDebugLog("【範囲外】%s：%d", what, value);
    return 0;
}

inline int validTrain(int train) { return inRange(train, kTrainTableSize, "列車"); }
inline int validNode(int node) { return inRange(node, kNodes, "ノード"); }
inline int validLocation(int location) { return inRange(location, kLocations, "番線"); }

// The number of trains to walk: trainCount kept inside the table.
inline int trainsInUse() {
    int n = gD.trainCount;
    return n < 0 ? 0 : n > kTrainTableSize ? kTrainTableSize : n;
}

// Via entries read by a pointer that comes from the record: outside 0..23 there is no entry (-1, 0).
inline int16_t viaAt(const TrainRecord& t, int k) { return k >= 0 && k < 24 ? t.via[k] : -1; }
inline int16_t viaTimeAt(const TrainRecord& t, int k) { return k >= 0 && k < 24 ? t.viaTime[k] : 0; }
inline int16_t viaExtraAt(const TrainRecord& t, int k) { return k >= 0 && k < 24 ? t.viaExtra[k] : 0; }
// The word in front of via entry k as the record lays it out: for k = 0 the exitLine field.
inline int16_t viaWordBefore(const TrainRecord& t, int k) { return k == 0 ? t.exitLine : viaAt(t, k - 1); }
// The word in front of viaTime entry k: for k = 0 the last via entry.
inline int16_t viaTimeWordBefore(const TrainRecord& t, int k) { return k == 0 ? t.via[23] : viaTimeAt(t, k - 1); }

// The node at route index k of the train; -1 (logged) for an index outside the route.
inline int16_t routeAt(const TrainRecord& t, int k) {
    if (k >= 0 && k < 128) return t.route[k];
    putDebugLog("【範囲外】経路インデックス：%d", k);
    return -1;
}
