// Phase 2 of the step, the movement pass: one node per tick along the route, the route's progress
// marks, the release of a leaving train's places, exits, home signals, and the hand-over of a train
// at its stop to the arrival within the same pass.
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/approach.h"
#include "sim/occupancy.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "sim/step_phases.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kRouteSize = 128;
// The route node at index k; past either end of the route table there is no node (-1), as behind
// the route's own end marker.
int16_t nodeAt(const TrainRecord& t, int k) { return k >= 0 && k < kRouteSize ? t.route[k] : (int16_t)-1; }

// 1 when another train's car or reservation holds the node (the route's end marker holds nothing).
int heldByOther(int node, int16_t train) {
    if (node == -1 || !validNode(node)) return 0;
    int16_t o = gD.nodeTrain[node];
    return o != train && o != -1;
}

// One node ahead, unless the train still stands its waiting ticks out. A train never runs onto its
// route's end marker: it would leave the route table behind.
void moveOn(int16_t i, TrainRecord& t) {
    if (t.waitCounter > 0) {
        t.waitCounter -= 1;
        return;
    }
    int16_t next = nodeAt(t, t.routePos + 1);
    if (next == -1) {
        putDebugLog("【範囲外】経路の終端を越える移動：列車%d 位置%d", i, t.routePos);
        return;
    }
    t.routePos = (int16_t)(t.routePos + 1);
    t.headNode = next;
    t.tailNode = routeAt(t, t.routePos - 2 * (t.trainLength + t.frontCorrection) + 2);
}

void markProgress(int16_t i, TrainRecord& t) {
    int16_t behind = nodeAt(t, t.routePos - 1);
    if (behind != -1 && behind == t.pS) t.progress = 1;
    int16_t head = nodeAt(t, t.routePos);
    if (head != -1 && head == t.pE) {
        // The head is at the end of the route's check: the place it left is free again.
        t.progress = 2;
        delZaisen(t.location, i);
        clearBoardEntry(i, t.location);
    }
}

// The stop kinds of the two stop tests: stopped at the stop node, at the route's end, or two nodes
// short of a train ahead once the route's end has been reached.
int atStopNode(const TrainRecord& t) { return t.stopNode != -1 && nodeAt(t, t.routePos) == t.stopNode; }
int atRouteEnd(const TrainRecord& t) { return nodeAt(t, t.routePos + 1) == -1; }
int runningIn(int16_t i, const TrainRecord& t) { return t.progress == 2 && heldByOther(nodeAt(t, t.routePos + 2), i); }

// The stop test before the exit: a later match overrides an earlier one.
int firstStopTest(int16_t i, const TrainRecord& t, int reprocess) {
    if (reprocess) return 0;
    int s = 0;
    if (atStopNode(t)) s = kStopAtStopNode;
    if (atRouteEnd(t)) s = kStopRouteEnd;
    if (runningIn(i, t)) s = kStopRunIn;
    return s;
}

// The stop test before the arrival, by precedence.
int secondStopTest(int16_t i, const TrainRecord& t, int reprocess) {
    if (reprocess) return kStopReprocess;
    if (atStopNode(t)) return kStopAtStopNode;
    if (atRouteEnd(t)) return kStopRouteEnd;
    if (runningIn(i, t)) return kStopRunIn;
    return 0;
}

void releaseAhead(int16_t i) {
    putTrainLog(i, "先行解放点到達");
    delZaisen(kEveryLocation, i);
    dequeueApproach(i, 99);
    clearTrackLabel(i, 99);
    clearBoardEntry(i, 99);
}

void leaveAtExit(int16_t i, TrainRecord& t) {
    putTrainLog(i, "出口点到達　運番(%d,%d)", t.heldRunNo[0], t.heldRunNo[1]);
    finishRunNumbers(i);
    removeTrain(i);
}

void stopAtHomeSignal(int16_t i, TrainRecord& t) {
    putTrainLog(i, "場内到着処理");
    t.state = kTrainAtHomeSignal;
    t.waitCounter = 0;
    if (t.location > 20 && hasExternalTurnaround(t)) {
        // The unit is back from its turnaround: the place it held out there is given up.
        int16_t place = t.viaExtra[23];
        int r = delZaisen(place, i);
        clearTrackLabel(i, place);
        putTrainLog(i, "● 特別処理 ● 在線削除 %d　自分：%d  rc：%d", place, i, r);
        t.viaExtra[23] = -1;
    }
    // A train from a line that goes to a station track enters it the other way round.
    if (t.location > 20 && t.destination > lastPlatform && t.destination < 20) t.direction = (int16_t)-t.direction;
    if (t.destination == kPlayerChooses) {
        t.state = kTrainHalted;
        playTrainSound(12, i);
    } else {
        appendToWaitList(i);
    }
}

// The train in front of a train that ran into it, and a coupling it meets earlier than its via list
// has it: the train skips forward to that via step.
int16_t meetTrainInFront(int16_t i, TrainRecord& t) {
    int front = t.headNode + 2 * t.direction;
    int16_t o = validNode(front) ? gD.nodeTrain[front] : (int16_t)-1;
    if (viaAt(t, t.trViaP) == -1) return o;
    for (int k = t.trViaP; k >= 0 && k <= 23; ++k) {
        if (!isPartnerRef(t.via[k])) continue;
        int number = partnerNumberOf(t.via[k]);
        if (number != 0 && o >= 0 && o < kTrainTableSize && number == (uint16_t)trainTable[o].trainNo) {
            putTraceLog("＊＊＊＊＊ %d 連結予定列車(%d(%d))に前倒しで衝突。trViaP=%d->%d", i, number, o, t.trViaP, k + 1);
            t.arrivalWork = t.viaExtra[k];
            t.trViaP = (int16_t)(k + 1);
        }
        break;
    }
    return o;
}

}  // namespace

void runMovement() {
    // A record that is not in play neither moves nor is reprocessed: it does nothing in this pass.
    for (int i = 0; (i = nextTrainInPlay(i, trainsInUse())) < trainsInUse(); ++i) {
        TrainRecord& t = trainTable[i];
        int16_t train = (int16_t)i;
        int reprocess = reprocessMark[i] != 0;
        if (reprocess) {
            putTrainLog(train, "再処理列車検出（再処理入口）");
            gD.trainDone[i] = 0;
        }
        if (gD.trainDone[i] != 0) continue;

        if (isMoving(t.state)) moveOn(train, t);
        if (isOnRoute(t.state)) markProgress(train, t);
        if (!isMoving(t.state) && !reprocess) continue;
        gD.trainDone[i] = 1;

        // Twenty nodes before its exit stop node a leaving train gives up its places. For a line whose
        // exit node is none (-1) that is where the route's end comes within twenty nodes.
        if (t.destination >= 22 && t.destination <= 29 && nodeAt(t, t.routePos + 20) == t.stopNode)
            releaseAhead(train);

        int s = firstStopTest(train, t, reprocess);
        if (s != 0 && t.destination > 20 && t.destination != kChooseFree && t.destination != kPlayerChooses) {
            leaveAtExit(train, t);
            return;  // the trains behind it in the table move in the next tick
        }
        if (!reprocess && t.homeNode != -1 &&
            (t.plannedPlatform <= 20 || t.plannedPlatform == kChooseFree || t.plannedPlatform == kPlayerChooses) &&
            nodeAt(t, t.routePos) == t.homeNode) {
            stopAtHomeSignal(train, t);
            return;  // as at an exit
        }
        if (!reprocess && t.location >= 22 && t.location <= 29 && t.route[127] != -1 && t.plannedPlatform <= 20 &&
            nodeAt(t, t.routePos) == t.route[127]) {
            delZaisen(t.location, train);
            putTrainLog(train, "場外進路解放　元：%d", t.location);
        }

        s = secondStopTest(train, t, reprocess);
        int16_t other = -1;
        if (s == kStopRunIn) other = meetTrainInFront(train, t);
        if (s == kStopReprocess || (s != 0 && t.destination <= 20)) handleArrival(train, s, reprocess, other);
    }
}
