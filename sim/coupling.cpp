// Coupling: a train joining another with some or all of its cars, and a train absorbing one that
// stands to be coupled.
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/train_record.h"

namespace {

constexpr int kFormationSlots = 16;
constexpr int kMostCoupledCars = 15;

// The real cars of a formation in slot order (or from the last slot down).
int realCars(const TrainRecord& t, uint8_t* out, int backwards) {
    int n = 0;
    for (int i = 0; i < kFormationSlots; ++i) {
        int k = backwards ? kFormationSlots - 1 - i : i;
        if (isRealCar(t.formation[k])) out[n++] = t.formation[k];
    }
    return n;
}

// A train that takes cars on leaves no earlier than the next minute.
void holdDeparture(TrainRecord& t) {
    if (t.activateMinute < gD.clockMinute + 1)
        t.activateMinute = (int16_t)(gD.clockMinute + (gD.clockTick < 10 ? 1 : 2));
}

void setHeadAndTail(TrainRecord& t) {
    t.headNode = routeAt(t, t.routePos);
    t.tailNode = routeAt(t, t.routePos + 2 - 2 * t.trainLength);
}

}  // namespace

void coupleToOther(int16_t train, int16_t count, int16_t other) {
    if (!validTrain(train) || !validTrain(other)) return;
    TrainRecord& t = trainTable[train];
    TrainRecord& o = trainTable[other];

    uint8_t mine[kFormationSlots];
    int n = realCars(t, mine, 0);
    int a = count < 0 ? 0 : count > n ? n : count;
    const uint8_t* joining = mine;
    const uint8_t* staying = mine + a;
    int b = n - a;

    // Where the joining cars go, and whether they fit the other train's sixteen slots.
    int same = t.direction == o.direction;
    int firstFree = 0;
    while (firstFree < kFormationSlots && isRealCar(o.formation[firstFree])) ++firstFree;
    int keptSlots = 0;  // the other train's slots up to its first empty one
    while (keptSlots < kFormationSlots && o.formation[keptSlots] != 0) ++keptSlots;
    int needed = same ? firstFree + a : a + keptSlots;
    if (needed > kFormationSlots) {
        putLog("連結不可：編成が%d両を超える　自分：%d(%d)　相手：%d(%d) %d両", kFormationSlots, train, t.trainNo, other,
               o.trainNo, needed);
        return;
    }

    if (same) {
        for (int i = 0; i < a; ++i) o.formation[firstFree + i] = joining[i];
        o.trainLength = (int16_t)(o.trainLength + a);
        o.cars = o.trainLength;
        o.frontCorrection = 0;
        o.tailNode = routeAt(o, o.routePos + 2 - 2 * o.trainLength);
    } else {
        uint8_t merged[kFormationSlots] = {};
        for (int i = 0; i < a; ++i) merged[i] = joining[a - 1 - i];
        for (int i = 0; i < keptSlots; ++i) merged[a + i] = o.formation[i];
        for (int i = 0; i < kFormationSlots; ++i) o.formation[i] = merged[i];
        o.trainLength = (int16_t)(o.trainLength + a);
        o.cars = o.trainLength;
        o.frontCorrection = 0;
        o.routePos = (int16_t)(o.routePos + 2 * a);
        setHeadAndTail(o);
    }
    if (t.heldRunNo[0] > 0) {
        // The joining unit's run number goes first when its cars are at the other train's front.
        int first = same ? o.direction == 1 : o.direction == -1;
        if (first) {
            o.heldRunNo[1] = o.heldRunNo[0];
            o.heldRunNo[0] = t.heldRunNo[0];
        } else {
            o.heldRunNo[1] = t.heldRunNo[0];
        }
        t.heldRunNo[0] = 0;
        if (o.heldRunNo[0] < 1) {
            o.heldRunNo[0] = o.heldRunNo[1];
            o.heldRunNo[1] = 0;
        }
    }
    holdDeparture(o);
    if (o.destination == o.location) {
        o.destination = o.plannedPlatform;
        if (o.destination == o.location) o.destination = o.exitLine;
    }
    o.state = (uint16_t)o.trainNo < 20000 ? kTrainAwaitingDeparture : kTrainAwaitingShunt;
    o.waitCounter = 0;
    setTrackLabel(other, o.location);

    if (b == 0) {
        removeTrain(train);
        putTrainLog(train, "他列車に連結して消滅　自分：%d(%d)　相手：%d(%d) %d両", train, t.trainNo, other, o.trainNo,
                    o.trainLength);
    } else {
        for (int i = 0; i < kFormationSlots; ++i) t.formation[i] = i < b ? staying[i] : 0;
        t.trainLength = t.cars = (int16_t)b;
        t.frontCorrection = 0;
        t.routePos = (int16_t)(t.routePos - 2 * a);
        setHeadAndTail(t);
    }
    playCouplingSound();
}

int coupleByOther(int16_t train, int16_t other) {
    if (!validTrain(train) || !validTrain(other)) return -1;
    TrainRecord& t = trainTable[train];
    TrainRecord& s = trainTable[other];
    if (s.state != kTrainAwaitingCoupling) return -1;

    int same = t.direction == s.direction;
    uint8_t front[kFormationSlots];
    int a = realCars(s, front, same ? 0 : 1);
    int16_t newHead = same ? s.headNode : s.tailNode;

    if (t.heldRunNo[0] > 0) {
        if (t.direction == -1) {
            t.heldRunNo[1] = t.heldRunNo[0];
            t.heldRunNo[0] = s.heldRunNo[0];
        } else {
            t.heldRunNo[1] = s.heldRunNo[0];
        }
        s.heldRunNo[0] = 0;
        if (t.heldRunNo[0] < 1) {
            t.heldRunNo[0] = t.heldRunNo[1];
            t.heldRunNo[1] = 0;
        }
    }

    uint8_t mine[kFormationSlots];
    int b = realCars(t, mine, 0);
    if (a + b > kMostCoupledCars) return -1;  // the run numbers stay as changed above
    int oldPos = t.routePos;
    int newPos = t.routePos + 2 * a;
    if (newPos < 0 || newPos > 127) {
        putTrainLog(train, "■■■ 連結後の先頭が経路の外【ＤＢ異常】■■■");
        return -1;
    }

    for (int i = 0; i < kFormationSlots; ++i) t.formation[i] = i < a ? front[i] : i < a + b ? mine[i - a] : 0;
    t.trainLength = t.cars = (int16_t)(a + b);
    t.frontCorrection = 0;
    t.headNode = newHead;
    t.routePos = (int16_t)newPos;

    if (t.route[newPos] == -1) {
        // The route does not reach the absorbed cars: it is extended back over the other train's route.
        int j = -1;
        int16_t from = same ? s.headNode : s.tailNode;
        for (int k = 0; k < 128; ++k) {
            if (s.route[k] == from) {
                j = k;
                break;
            }
        }
        for (int i = newPos; j >= 0 && j < 128 && i > oldPos && t.route[i] == -1; --i) {
            t.route[i] = s.route[j];
            j += same ? -1 : 1;
        }
    }
    holdDeparture(t);
    removeTrain(other);
    putTrainLog(train, "他列車に連結され消滅　自分：%d(%d)　相手：%d(%d) %d両", train, t.trainNo, other, s.trainNo,
                s.trainLength);
    playCouplingSound();
    return 0;
}
