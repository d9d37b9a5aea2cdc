// Train records: new records, the partner lookup, compaction, reversal, removal and deadhead numbers.
#include "sim/trains.h"

#include "tables/display_tables.h"
#include "sim/approach.h"
#include "sim/occupancy.h"
#include "sim/step_phases.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

// The table's capacity as the creating code reads it, kept inside the table.
int tableLimit() { return trainLimit < 5 ? 5 : trainLimit > kTrainTableSize ? kTrainTableSize : trainLimit; }

}  // namespace

// Hands out the record at gD.trainCount while it is below the limit minus 4; otherwise the first
// free record among 11..199 that stays below limit−1, the template record that splits copy. -1
// when neither is found.
int chooseNewRecord() {
    int limit = tableLimit();
    if (gD.trainCount >= 0 && gD.trainCount < limit - 4) return gD.trainCount;
    for (int i = 11; i <= 199 && i < limit - 1; ++i) {
        if (trainTable[i].state == kTrainFree) return i;
    }
    return -1;
}

void countNewRecord(int record) {
    // A record filled during a step takes part in the rest of it.
    markTrainInPlay(record);
    // gD.trainCount moves on only when the filled record was the one at it, and never reaches the
    // limit minus 4; a reused free record leaves it unchanged.
    if (record == gD.trainCount && gD.trainCount < tableLimit() - 4) gD.trainCount += 1;
}

// Returns a train index, not a platform: the first train awaiting coupling whose number is the
// partner number of this train's planned platform. It scans locations 0..lastPlatform and at most
// 4 slots each. -1 when there is none.
int findPartnerPlatform(int16_t train) {
    if (!validTrain(train)) return -1;
    int partner = partnerNumberOf(trainTable[train].plannedPlatform);
    for (int l = 0; l <= lastPlatform && l < kLocations; ++l) {
        const ZaisenEntry& e = gD.zaisenTable[l];
        int used = e.count < 0 ? 0 : e.count > 4 ? 4 : e.count;
        for (int s = 0; s < used; ++s) {
            int o = e.slot[s].train;
            if (o < 0 || o >= kTrainTableSize) continue;
            if (trainTable[o].trainNo == partner && trainTable[o].state == kTrainAwaitingCoupling) return o;
        }
    }
    return -1;
}

// Packs the cars other than empty and unknown slots to the front. Each car spans two route steps.
// Example: cars in slots 2..5 give first 2, routePos −4 and length 4, with the tail at routePos−6.
int compactFormation(int16_t train) {
    if (!validTrain(train)) return 0;
    TrainRecord& t = trainTable[train];
    uint8_t kept[16] = {};
    int n = 0, first = -1;
    for (int k = 0; k < 16; ++k) {
        if (t.formation[k] == kNoCar || t.formation[k] == kUnknownVehicle) continue;
        if (first < 0) first = k;
        kept[n++] = t.formation[k];
    }
    for (int k = 0; k < 16; ++k) t.formation[k] = kept[k];
    t.trainLength = t.cars = (int16_t)n;
    t.frontCorrection = 0;
    if (first > 0) t.routePos = (int16_t)(t.routePos - 2 * first);
    t.headNode = routeAt(t, t.routePos);
    t.tailNode = routeAt(t, t.routePos + 2 - 2 * t.trainLength);
    return 0;
}

// Clears the train from every location, its approach queue, track label and board entry before
// freeing the record.
int removeTrain(int16_t train) {
    delZaisen(kEveryLocation, train);
    dequeueApproach(train, 99);
    clearTrackLabel(train, 99);
    clearBoardEntry(train, 99);
    if (validTrain(train)) trainTable[train].state = kTrainFree;
    return 0;
}

// Reverses cars and route nodes, dropping gaps, and negates the direction. routePos is kept, with
// a debug line, when the new head is not on the route.
void reverseTrain(int16_t train) {
    if (!validTrain(train)) return;
    TrainRecord& t = trainTable[train];
    int16_t head = t.headNode;
    t.headNode = t.tailNode;
    t.tailNode = head;
    uint8_t cars[16] = {};
    int n = 0;
    for (int k = 15; k >= 0; --k) {
        if (isRealCar(t.formation[k])) cars[n++] = t.formation[k];
    }
    for (int k = 0; k < 16; ++k) t.formation[k] = cars[k];
    t.trainLength = t.cars = (int16_t)n;
    t.frontCorrection = 0;
    t.direction = (int16_t)-t.direction;
    int16_t nodes[128];
    int m = 0;
    for (int k = 127; k >= 0; --k) {
        if (t.route[k] != -1) nodes[m++] = t.route[k];
    }
    int found = -1;
    for (int k = 0; k < 128; ++k) {
        t.route[k] = k < m ? nodes[k] : -1;
        t.routeAttr[k] = 0;
        if (found < 0 && k < m && t.route[k] == t.headNode) found = k;
    }
    if (found >= 0) t.routePos = (int16_t)found;
    else putDebugLog("【範囲外】反転後の先頭ノードが経路にない：列車%d ノード%d", train, t.headNode);
}

// Example: 123, direction −1: hundreds 1, so thousands becomes 5; 5123 becomes even, 5122; purpose
// 2 gives 5123. Example: 45, direction +1: 4145 is odd and kept; purpose 2 gives 4144.
int makeDeadheadNumber(int16_t number, int16_t direction, int16_t purpose) {
    // Train numbers read as unsigned 16-bit values; only the four lowest digits make the number.
    int n = (uint16_t)number;
    int thousands = n / 1000 % 10;
    int hundreds = n / 100 % 10;
    int rest = n % 100;
    if (hundreds != 0) {
        if (thousands < 5) thousands = 5;
    } else {
        if (thousands == 0) thousands = n <= 30 ? 5 : 4;
        hundreds = direction == -1 ? 2 : direction == 1 ? 1 : 0;
    }
    int m = thousands * 1000 + hundreds * 100 + rest;
    if (direction == -1) {
        if (m % 2 != 0) m -= 1;
        if (purpose == 2) m += 1;
    } else {
        if (m % 2 == 0) m += 1;
        if (purpose == 2) m -= 1;
    }
    return m;
}
