// Painting the node-state map from the trains, the closed platforms and the lock database.
#include "sim/nodes.h"

#include "sim/locks.h"
#include "sim/step_phases.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

constexpr int kRouteSize = 128;

// The node at a route index, or -1 when the index or the node lies outside its table (logged; the
// route's own end marker -1 is not).
int routeNode(const TrainRecord& t, int k) {
    if (!inRange(k, kRouteSize, "経路インデックス")) return -1;
    int n = t.route[k];
    if (n == -1) return -1;
    return validNode(n) ? n : -1;
}

int takesMarkOver(int16_t state) { return state == kNodeFree || isNodeReservation(state); }

// The route mark in front of a train, by its state class and direction; 0 when it gets none.
int16_t markOf(const TrainRecord& t) {
    int plus = t.direction == 1, minus = t.direction == -1;
    if (!plus && !minus) return 0;
    switch (t.state) {
        case kTrainOnRoute: case kTrainOnShuntRoute: case kTrainFirstMove: case kTrainMoving:
            return plus ? kNodeMarkMovingPlus : kNodeMarkMovingMinus;
        case kTrainAppeared: case kTrainAwaitingPartner: case kTrainAwaitingDeparture: case kTrainAwaitingShunt:
            return plus ? kNodeMarkWaitingPlus : kNodeMarkWaitingMinus;
        case kTrainHalted: case kTrainAtHomeSignal: case kTrainShuntingToPlatform:
            return plus ? kNodeMarkHaltedPlus : kNodeMarkHaltedMinus;
        default:
            return 0;
    }
}

void paintReservation(int16_t train, const TrainRecord& t) {
    // The last entry of the route before its final slot that holds a node.
    int last = kRouteSize - 2;
    while (last >= 0 && t.route[last] == -1) --last;
    int16_t code = kNodeReservedAhead;
    // The record's fields read once: the map's writes below cannot change them.
    const int tail = t.tailNode, home = t.homeNode;
    const int passAt = t.progress == 2 ? t.pS : -2;  // -2 meets no node
    int16_t* nodeState = gD.nodeState;
    int16_t* nodeTrain = gD.nodeTrain;
    for (int k = last; k >= 0; --k) {
        // routeNode without its index check: k stays inside the route.
        int n = t.route[k];
        if (n == -1 || !validNode(n)) continue;
        if (n == tail || code == kNodeReservedBehind) {
            code = kNodeReservedBehind;
            if (n == home) code = kNodePassable;
        }
        if (n == passAt) code = kNodePassable;
        int16_t& state = nodeState[n];
        if (state == kNodeFree || state == kNodePassable) {
            state = code;
            if (code == kNodeReservedAhead || code == kNodeReservedBehind) nodeTrain[n] = train;
        }
    }
}

}  // namespace

void applyLockPass(int overPassable) {
    int pairs = gD.lockCount;
    if (pairs > kLocks) {
        putDebugLog("【範囲外】連動数：%d", pairs);
        pairs = kLocks;
    }
    for (int i = 0; i < pairs; ++i) {
        int a = gD.lockA[i], b = gD.lockB[i];
        if (!validNode(a) || !validNode(b)) continue;
        int16_t sa = gD.nodeState[a], sb = gD.nodeState[b];
        if (sa < 1 || sa >= kNodeHoldBase || sa == kNodePassable) continue;
        if (sb == kNodeFree || sb > kNodeHoldBase || (overPassable && sb == kNodePassable)) gD.nodeState[b] = kNodeLocked;
    }
}

int applyLocks() {
    int lock = takeLock(kNodeMapLock);
    applyLockPass(1);
    releaseLock(lock);
    return 0;
}

namespace {

void paintTrains(int16_t stationaryOnly, int inPlayOnly) {
    int count = trainsInUse();
    for (int i = 0; i < count; ++i) {
        if (inPlayOnly) {
            i = nextTrainInPlay(i, count);
            if (i >= count) break;
        }
        int state = trainTable[i].state;
        if (state <= kTrainNotAppeared) continue;
        if (stationaryOnly == 0 || isStanding(state)) paintTrain((int16_t)i);
    }
}

int paintMap(int16_t stationaryOnly, int inPlayOnly) {
    int lock = takeLock(kNodeMapLock);
    // A closed platform shows its glyph on six nodes from its stop node for six cars.
    const int16_t glyph[6] = {kNodeClosedFirst,     kNodeClosedFirst + 1, kNodeClosedFirst + 2,
                              kNodeClosedFirst + 3, kNodeClosedFirst + 4, kNodeClosedFirst};
    for (int p = lastPlatform - 10; p <= lastPlatform; ++p) {
        if (!isPlatform(p) || gC.closedPlatform[p] == 0) continue;
        int first = gD.stopNodeS[p][6];
        if (first < 0) {
            putDebugLog("【範囲外】閉鎖番線の停止位置：%d (%d番線)", first, p);
            continue;
        }
        for (int k = 0; k < 6; ++k) {
            if (validNode(first + k)) gD.nodeState[first + k] = glyph[k];
        }
    }
    paintTrains(stationaryOnly, inPlayOnly);
    releaseLock(lock);
    return 0;
}

}  // namespace

int paintNodeMap(int16_t stationaryOnly) { return paintMap(stationaryOnly, 0); }

int paintInPlayNodeMap(int16_t stationaryOnly) { return paintMap(stationaryOnly, 1); }

int paintTrain(int16_t train) {
    if (!validTrain(train)) return -1;
    const TrainRecord& t = trainTable[train];
    if (t.state <= kTrainNotAppeared) return -1;

    if (isMoving(t.state)) paintReservation(train, t);

    int16_t mark = t.state == kTrainAwaitingCoupling || t.state == kTrainFinished ? 0 : markOf(t);
    if (mark != 0 && t.formation[0] != kUnknownVehicle) {
        int n = routeNode(t, t.routePos + 2);
        if (n >= 0 && takesMarkOver(gD.nodeState[n])) gD.nodeState[n] = mark;
    }

    int cars = t.cars;
    if (cars > 16) {
        putDebugLog("【範囲外】両数：%d (列車%d)", cars, train);
        cars = 16;
    }
    int painted = 0;
    for (int j = 0; j < cars; ++j) {
        int k = t.routePos - 2 * j;
        uint8_t code = t.formation[j];
        // Slots behind the formation hold no car.
        uint8_t behind = j + 1 < 16 ? t.formation[j + 1] : 0;
        if (mark != 0 && !painted && code == kUnknownVehicle && behind != kUnknownVehicle) {
            // The mark stands in front of the first real car, on the unknown car's place.
            int ahead = routeNode(t, k + 2);
            int n = routeNode(t, k);
            if (ahead >= 0 && n >= 0 && takesMarkOver(gD.nodeState[ahead])) gD.nodeState[n] = mark;
        }
        if (isRealCar(code)) {
            int n = routeNode(t, k);
            if (n < 0) continue;
            gD.nodeState[n] = code;
            gD.nodeDrawAngle[n] = t.routeAttr[k];
            gD.nodeTrain[n] = train;
            painted = 1;
        }
    }
    return 0;
}
