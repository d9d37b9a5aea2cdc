// Route setting: createPath places a train on its entrance line, setPath sets a route into a free
// path of the path database, addViaPathEx sends a standing train to a station track.
//
// [SECTION] helpers
// [SECTION] setPath
// [SECTION] createPath
// [SECTION] addViaPathEx
#include "sim/route.h"

#include "tables/display_tables.h"
#include "sim/approach.h"
#include "sim/locks.h"
#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/step.h"
#include "sim/train_rules.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

// [SECTION] helpers

namespace {

constexpr int kRouteSize = 128;

int pathsInUse() {
    int n = gD.pathCount;
    return n < 0 ? 0 : n > kPaths ? kPaths : n;
}

// The stop node of the location for the train's length and direction (entry 0 for 13 or more cars).
int16_t stopNodeOf(int location, int cars, int direction) {
    int k = cars > 12 || cars < 0 ? 0 : cars;
    return direction == 1 ? gD.stopNodeN[location][k] : gD.stopNodeS[location][k];
}

// Whether a node between the start and the end of the check keeps another train's route out.
int blocksPath(int n, int16_t train) {
    int16_t s = gD.nodeState[n];
    int taken = isRealCar(s) || s == kNodeReservedAhead || s == kNodeReservedBehind || s == kNodeLocked ||
                s == kNodeLockedToo || s == kNodeMarkMovingMinus || s == kNodeMarkMovingPlus;
    return taken && gD.nodeTrain[n] != train;
}

struct PathCheck {
    int accepted;     // 1 when no node between start and end is taken
    int trainBeyond;  // the train standing first beyond the end, -1 none
};

// Walks one path from its first entry: the nodes after the check's start up to its end must be free.
PathCheck checkPath(int p, int16_t train, int start, int end) {
    enum { kBefore, kBetween, kBeyond } phase = kBefore;
    PathCheck result{1, -1};
    int startMet = 0;
    for (int k = 0; k < kPathNodes; ++k) {
        int n = gD.pathNode[p][k];
        if (n == -1) {
            if (!startMet) putTrainLog(train, "■■■ パスチェック開始点がない【ＤＢ異常】■■■");
            return result;
        }
        if (!validNode(n)) {
            // A path through a node the map does not hold cannot be used.
            putTrainLog(train, "■■■ パスのノード番号が範囲外【ＤＢ異常】■■■ (%d: %d)", p, n);
            result.accepted = 0;
            return result;
        }
        if (n == end) phase = kBeyond;
        if (phase == kBetween && blocksPath(n, train)) {
            result.accepted = 0;
            return result;
        }
        if (phase == kBeyond && result.trainBeyond < 0) {
            int16_t s = gD.nodeState[n];
            if (isRealCar(s)) result.trainBeyond = gD.nodeTrain[n];
        }
        if (n == start) {
            phase = kBetween;
            startMet = 1;
        }
    }
    return result;  // all 128 entries passed
}

struct RouteCopy {
    int16_t route[kRouteSize];
    int16_t attr[kRouteSize];
    int headAt;  // index of the head node in the copy, -1 when the path does not hold it
    int tailMet;
};

// The part of the path the train's route takes: from its tail node on (from the first entry for a
// train from an outside line) to two entries past the stop node.
RouteCopy copyPath(int p, const TrainRecord& t, int fromLine) {
    RouteCopy c;
    for (int k = 0; k < kRouteSize; ++k) {
        c.route[k] = -1;
        c.attr[k] = 0;
    }
    c.headAt = -1;
    c.tailMet = fromLine;
    int m = 0, endAt = -1;
    for (int k = 0; k < kPathNodes && m < kRouteSize; ++k) {
        int16_t n = gD.pathNode[p][k];
        if (n == -1) break;
        if (n == t.tailNode) c.tailMet = 1;
        if (c.tailMet) {
            if (n == t.headNode && c.headAt < 0) c.headAt = m;
            c.route[m] = n;
            c.attr[m] = gD.pathAngle[p][k];
            ++m;
            if (n == t.stopNode && endAt < 0) endAt = k + 2;
        }
        if (endAt >= 0 && k >= endAt) break;
    }
    return c;
}

}  // namespace

// [SECTION] setPath

namespace {

// What one route setting has found so far; the steps below fill it in order.
struct PathJob {
    int16_t train;
    TrainRecord& t;
    int location;
    int dest;
    int rc;        // checkZaisen of the destination; it chooses the stop node
    int searched;  // the destination was found by the search for a free platform
    int linked;    // via entry 23: the train that comes back from a turnaround, -1 none
    int fromLine;
    int chosen;    // the path taken
    PathCheck check;
};

// The destination must be one route setting can build to, the train must stand at a known location,
// and the place of a linked turnaround must be free.
int checkRequest(PathJob& job) {
    TrainRecord& t = job.t;
    if (t.destination == t.location) t.destination = t.plannedPlatform;
    if (isPartnerRef(t.destination) || t.destination == kPlayerChooses || t.destination == kViaSamePlace ||
        t.destination == kViaReprocessHere)
        return kRouteBadState;
    job.location = t.location;
    if (!validLocation(job.location)) {
        putTrainLog(job.train, "■■■ 列車の位置が範囲外【ＤＢ異常】■■■ (%d)", job.location);
        return kRouteImpossible;
    }
    job.linked = t.via[23];
    if (job.linked != -1 && checkZaisen(t.viaExtra[23]) != 0) return kRouteOccupied;
    return 0;
}

// Destination 255: the first candidate of the location that is free, long enough and allowed.
int chooseFreePlatform(PathJob& job) {
    TrainRecord& t = job.t;
    if (t.destination != kChooseFree) return 0;
    job.searched = 1;
    int location = job.location;
    int found = -1;
    for (int k = 0; k < 14; ++k) {
        int c = gD.rosenNext[location][k];
        if (c == -1) break;
        if (checkZaisen((int16_t)c) != 0) continue;  // a location holding only reservations is not free
        if (gD.rosenLength[c] < t.cars) continue;
        if (c < 20 && location > 20 && !isExemptFromPlatformLength(t) && gD.bansenKind[c] < t.cars) continue;
        if (isAutoMode(gC.runFlg) && !exitsReachableFrom(t, c)) continue;
        int typeMayUseTrack = textIs(t.inTypeName, "単") || textIs(t.inTypeName, "貨") ||
                              textIs(t.inTypeName, "試") || textIs(t.inTypeName, "附") || isStayingDeadhead(t);
        if (!typeMayUseTrack && gD.bansenKind[c] <= 0) continue;
        found = c;
        break;
    }
    if (found < 0) return kRouteNoFreePlatform;
    t.destination = (int16_t)found;
    putTrainLog(job.train, "(x=%d rc=%d) 空き番線発見", found, 0);
    return 0;
}

// The destination must have room for the train, be a candidate of its location and be long enough.
int checkDestination(PathJob& job) {
    TrainRecord& t = job.t;
    int location = job.location;
    int dest = job.dest = t.destination;
    int rc = job.rc = checkZaisen((int16_t)dest);
    // A station track with room enough counts as free; rc itself still chooses the stop node.
    int seen = rc;
    if ((dest == 12 || dest == 13) && rc >= 101) {
        if (rc - 100 < t.cars) return kRouteTooLong;
        seen = 0;
    } else if (rc < 0) {
        return kRouteOccupied;
    }
    if (location > 20 && seen != 0 && seen != 2) return kRouteOccupied;
    if (seen == 1) {
        if ((t.state == kTrainAwaitingShunt || t.state == kTrainShuntingToPlatform) && viaAt(t, t.trViaP) == -1 &&
            t.arrivalWork != 2)
            return kRouteOccupied;
        if ((t.inType == 6 || t.inType == 9) && t.arrivalWork == 0) return kRouteCouplingBlocked;
    }
    putTrainLog(job.train, "＊＊＊＊＊＊＊＊＊＊ 在線ＤＢ確認　%d (rc=%d)", dest, rc);

    if (!isCandidateOf(location, dest)) return kRouteImpossible;
    if (dest < 20 && gD.rosenLength[dest] < t.cars) return kRouteTooLong;
    if (location > 20 && dest <= lastPlatform && !isExemptFromPlatformLength(t)) {
        int fits = gD.bansenKind[dest] >= t.cars;
        int deadheadToTrack = isManualMode(gC.runFlg) && textIs(t.inTypeName, "回") && gD.bansenKind[dest] <= 0;
        if (!fits && !deadheadToTrack) return kRouteTooLong;
    }
    return 0;
}

// A passenger train may not leave a track without a platform for an outside line. The rule also
// reads the platform table at the index of the train's state, as the timetable data expect: with
// it a train that waits to depart (states 7, 11) from such a track is let go, and only a shunting
// train (states 12, 13, whose indexes are the station tracks) is held. 1 when the departure is
// forbidden; the train may then be sent to a station track.
int forbidsDeparture(PathJob& job) {
    TrainRecord& t = job.t;
    int stateRow = t.state >= 0 && t.state < kLocations ? gD.bansenKind[t.state] : 1;
    int departureType = textIs(t.outTypeName, "単") || textIs(t.outTypeName, "貨") || textIs(t.outTypeName, "試") ||
                        textIs(t.outTypeName, "回") || textIs(t.outTypeName, "附");
    if (gD.bansenKind[job.location] >= 1 || job.dest <= 20 || stateRow >= 1 || departureType) return 0;
    if (isManualMode(gC.runFlg)) putTrainLog(job.train, "■■■ ホーム長０線発の進路構成不能（Ｍ） ■■■");
    else putTrainLog(job.train, "■■■ ホーム長０線発の進路構成不能（Ａ） ■■■");
    if (t.via[kViaShuntPermit] != kShuntingPermitted) {
        t.via[kViaShuntPermit] = kShuntingPermitted;
        putTrainLog(job.train, "■■■ 当該列車の入換禁止設定を強制解除 ■■■");
    }
    return 1;
}

// The train turns to the direction its destination demands, then the first path from its location to
// the destination that is free between the check's start and end is taken.
int findFreePath(PathJob& job) {
    TrainRecord& t = job.t;
    int location = job.location, dest = job.dest;
    int16_t dirCheck = gD.rosenDirCheck[dest];
    if (dirCheck != 0 && dirCheck != t.direction) {
        t.direction = dirCheck;
        reverseTrain(job.train);
        t.direction = dirCheck;
    }

    int start, end;
    if (location < 20) {
        t.pS = t.direction > 0 ? gD.baNjo[location] : gD.baSjo[location];
        start = t.headNode;
    } else {
        t.pS = gD.rosenHome[location];
        start = t.pS;
    }
    if (dest < 20) {
        t.pE = t.direction > 0 ? gD.baSjo[dest] : gD.baNjo[dest];
        end = (job.rc == 0 || job.rc == 2) ? stopNodeOf(dest, t.cars, t.direction) : t.pE;
    } else {
        t.pE = gD.rosenHome[dest];
        end = t.pE;
    }
    putTrainLog(job.train, "(%d->%d) pS=%d pE=%d パス検索", location, dest, start, end);

    for (int p = 0; p < pathsInUse(); ++p) {
        if (gD.pathFrom[p] != location || gD.pathTo[p] != dest) continue;
        job.check = checkPath(p, job.train, start, end);
        if (job.check.accepted) {
            job.chosen = p;
            break;
        }
    }
    if (job.chosen < 0) return kRouteNoFreePath;
    // -1: no train stands beyond the end.
    if ((dest == 12 || dest == 13) && job.check.trainBeyond != -1 && validTrain(job.check.trainBeyond)) {
        if (isOnRoute(trainTable[job.check.trainBeyond].state)) return kRouteNoFreePath;
    }
    return 0;
}

// The new route must hold the train where it stands; a path that does not is bad data, and the train
// keeps its old route. A train standing right in front of the head refuses the route too.
int takeRoute(PathJob& job) {
    TrainRecord& t = job.t;
    int location = job.location, dest = job.dest;
    job.fromLine = location > 20;
    int16_t direction = t.direction;
    if (job.fromLine && dest > lastPlatform && dest < 20) direction = (int16_t)-direction;
    int16_t homeNode = gD.rosenHome[location];
    int16_t stopNode;
    if (dest > 20) {
        stopNode = gD.rosenExit[dest];
        homeNode = gD.rosenHome[dest];
    } else if (dest == 12 || dest == 13) {
        stopNode = stopNodeOf(dest, job.rc == 0 ? 13 : t.cars, direction);
    } else {
        stopNode = stopNodeOf(dest, t.cars, direction);
    }
    int16_t oldStop = t.stopNode;
    t.stopNode = stopNode;
    RouteCopy copy = copyPath(job.chosen, t, job.fromLine);
    t.stopNode = oldStop;
    if (copy.headAt < 0 || !copy.tailMet) {
        putTrainLog(job.train, "■■■ パスに列車の位置がない【ＤＢ異常】■■■ (path %d head %d tail %d)", job.chosen,
                    t.headNode, t.tailNode);
        return kRouteImpossible;
    }

    t.direction = direction;
    t.homeNode = homeNode;
    t.stopNode = stopNode;
    for (int k = 0; k < kRouteSize; ++k) {
        t.route[k] = copy.route[k];
        t.routeAttr[k] = copy.attr[k];
    }
    t.routePos = (int16_t)copy.headAt;

    if (location >= 22 && location <= 29) {
        // Thirty-two nodes past the home signal the train gives the outside line back.
        for (int m = 0; m < kRouteSize - 1 && t.route[m] >= 0; ++m) {
            if (t.route[m] == t.homeNode) {
                if (m <= 95) t.route[127] = t.route[m + 32];
                break;
            }
        }
    }

    int ahead = routeAt(t, t.routePos + 2);
    if (ahead >= 0 && validNode(ahead)) {
        int16_t other = gD.nodeTrain[ahead];
        if (other != -1 && other != job.train) {
            putTrainLog(job.train, "前に他列車あり　自分：%d(%d)　相手：%d(%d)", job.train, t.trainNo, other,
                        validTrain(other) ? trainTable[other].trainNo : -1);
            return kRouteTrainAhead;
        }
    }
    return 0;
}

// The occupancy table, the labels, the boards and the approach queue learn of the route.
void registerRoute(PathJob& job) {
    TrainRecord& t = job.t;
    int16_t train = job.train;
    int location = job.location, dest = job.dest;
    if (t.state == kTrainAwaitingShunt || t.state == kTrainShuntingToPlatform) {
        addZaisen((int16_t)location, train, kZaisenCoupling);
        addZaisen((int16_t)dest, train, kZaisenRegister);
        if (dest < 20) setTrackLabel(train, (int16_t)dest);
        return;
    }
    addZaisen((int16_t)location, train, kZaisenStanding);
    addZaisen((int16_t)dest, train, (dest == 12 || dest == 13) ? kZaisenRegister : kZaisenStanding);
    if (t.plannedPlatform == kChooseFree) t.plannedPlatform = (int16_t)dest;
    if (job.fromLine) enqueueApproach(train, (int16_t)location);
    if (dest < 20) {
        setTrackLabel(train, (int16_t)dest);
        if (dest <= lastPlatform) setBoardEntry(train, (int16_t)dest);
    }
}

// The checks and the route itself, under "DA1980Veduz". Every refusal but the forbidden departure
// hands a searched destination back.
int setPathLocked(PathJob& job) {
    LockScope lock(kNodeMapLock);
    applyLockPass(0);
    int r = checkRequest(job);
    if (r == 0) r = chooseFreePlatform(job);
    if (r == 0) r = checkDestination(job);
    if (r == 0 && forbidsDeparture(job)) return kRouteImpossible;
    if (r == 0) r = findFreePath(job);
    if (r == 0) r = takeRoute(job);
    if (r != 0) {
        if (job.searched) job.t.destination = kChooseFree;
        return r;
    }
    registerRoute(job);
    return 0;
}

// After the lock: the single-track counters and the train that comes back from a turnaround.
void afterRouteSet(const PathJob& job) {
    const TrainRecord& t = job.t;
    // The single-track line 21 lets a limited number of trains in, three minutes apart.
    if (job.dest == 21) {
        if (gD.singleTrack[0] == -1) gD.singleTrack[0] = 6;
        gD.singleTrack[0] += 1;
        gD.singleTrack[1] = (int16_t)(gD.clockMinute + 3);
        if (gD.clockMinute > 1080 && gD.singleTrack[0] < 100) gD.singleTrack[0] = 256;
    }
    if (job.location == 21) gD.singleTrack[1] = (int16_t)(gD.clockMinute + 3);

    int linked = job.linked;
    if (linked != -1 && validTrain(linked) && validLocation(t.viaExtra[23])) {
        // The train that comes back from the turnaround is due the turnaround time later. It has not
        // appeared yet: phase 1's roster no longer describes it.
        forgetTriggerRoster();
        TrainRecord& back = trainTable[linked];
        int place = t.viaExtra[23];
        if (back.schedArrival < 1) back.schedArrival = (int16_t)(gD.clockMinute - gD.bansenKind[place]);
        back.activateMinute = (int16_t)(back.schedArrival - 4);
        if (back.activateMinute < gD.clockMinute + 11)
            back.activateMinute = (int16_t)(gD.clockMinute - gD.bansenKind[place] - 4);
        int r = addZaisen((int16_t)place, (int16_t)linked, kZaisenStanding);
        setTrackLabel((int16_t)linked, (int16_t)place);
        putTrainLog(job.train, "● 特別処理 ● 在線登録 %d　折返：%d  rc：%d", place, linked, r);
    }
}

}  // namespace

int setPath(int16_t train) {
    if (!validTrain(train)) return kRouteBadState;
    PathJob job{train, trainTable[train], 0, 0, 0, 0, -1, 0, -1, {0, -1}};
    int r = setPathLocked(job);
    if (r != 0) return r;
    afterRouteSet(job);
    return 0;
}

// [SECTION] createPath

namespace {

// An entrance line's route: the first path from the line, the place of the line's head node in it, and
// the number of its entries up to two past the home signal.
struct EntranceRoute {
    int path;
    int headAt;
    int nodes;
};

int keepingEntranceRoutes = 0;
uint8_t entranceRouteKept[kLocations];
EntranceRoute keptEntranceRoute[kLocations];

EntranceRoute findEntranceRoute(int location) {
    int16_t head = gD.rosenStart[location];
    int16_t home = gD.rosenHome[location];
    EntranceRoute r{-1, -1, 0};
    for (int p = 0; p < pathsInUse(); ++p) {
        if (gD.pathFrom[p] == location) {
            r.path = p;
            break;
        }
    }
    int endAt = -1;
    for (int k = 0; r.path >= 0 && k < kPathNodes; ++k) {
        int16_t n = gD.pathNode[r.path][k];
        if (n == -1) break;
        r.nodes = k + 1;
        if (n == head && r.headAt < 0) r.headAt = k;
        if (n == home && endAt < 0) endAt = k + 2;
        if (endAt >= 0 && k >= endAt) break;
    }
    return r;
}

EntranceRoute entranceRoute(int location) {
    if (!keepingEntranceRoutes) return findEntranceRoute(location);
    if (!entranceRouteKept[location]) {
        keptEntranceRoute[location] = findEntranceRoute(location);
        entranceRouteKept[location] = 1;
    }
    return keptEntranceRoute[location];
}

}  // namespace

void keepEntranceRoutes(int on) {
    keepingEntranceRoutes = on;
    for (uint8_t& k : entranceRouteKept) k = 0;
}

int createPath(int16_t train) {
    if (!validTrain(train)) return -2;
    TrainRecord& t = trainTable[train];
    if (t.entrance == 21 && (gD.singleTrack[0] < 1 || gD.clockMinute < gD.singleTrack[1])) return -2;
    int location = t.entrance;
    if (!validLocation(location)) return -2;

    // The entrance route: the first path from the line, up to two entries past its home signal. A line
    // whose paths do not hold the train's nodes is bad data: the train is not placed.
    int16_t head = gD.rosenStart[location];
    int16_t home = gD.rosenHome[location];
    // The route is the path's first `nodes` entries; it is copied only once the train appears (a
    // train whose entrance is taken tries again in later ticks).
    static_assert(kPathNodes <= kRouteSize);
    const EntranceRoute entry = entranceRoute(location);
    const int path = entry.path, headAt = entry.headAt, nodes = entry.nodes;
    int length = 0;
    for (int k = 0; k < 15; ++k) length += t.formation[k] >= 1 && t.formation[k] <= 199;
    int tailAt = headAt + 2 - 2 * (length + t.frontCorrection);
    // A train longer than the line behind its appearance node still appears, with its tail at the
    // route's first entry: refusing it would retry it every tick and keep the day from ending.
    if (headAt >= 0 && tailAt < 0) {
        putTrainLog(train, "入口パスより長い編成：最後尾を入口パスの先頭に置く (%d: path %d head %d)", location, path, head);
        tailAt = 0;
    }
    if (headAt < 0 || tailAt >= kRouteSize) {
        putTrainLog(train, "■■■ 入口パスに列車の位置がない【ＤＢ異常】■■■ (%d: path %d head %d)", location, path, head);
        return -2;
    }

    if (t.inPlatform < 0) t.inPlatform = t.plannedPlatform;
    if (t.outPlatform < 0) {
        t.outPlatform = t.plannedPlatform;
        for (int k = 0; k < 24 && t.via[k] >= 0; ++k) {
            if (t.via[k] < lastPlatform) t.outPlatform = t.via[k];
        }
    }
    if (gC.runFlg == kRunAuto1 && isPlatform(t.plannedPlatform) && gC.closedPlatform[t.plannedPlatform] != 0) {
        t.plannedPlatform = kChooseFree;
        t.destination = kChooseFree;
    }
    if (checkZaisen((int16_t)location) < 0) return -2;

    t.location = (int16_t)location;
    t.destination = t.plannedPlatform;
    t.trainNo = (int16_t)(t.inNumber + (textIs(t.inTypeName, "回") ? kDeadheadNumberOffset : 0));
    t.direction = gD.rosenDir[location];
    t.headNode = head;
    t.homeNode = home;
    t.stopNode = home;
    t.pS = t.pE = t.progress = 0;
    t.waitCounter = 0;
    t.fixedDestination = -1;
    t.fixedFlag = 0;
    int entryDelay = gD.clockMinute - t.schedArrival + 4;
    t.entryDelay = (int16_t)(entryDelay > 0 ? entryDelay : 0);

    // The run mode decides who chooses the platforms: the program in mode 2, the player in 3 and 4.
    int16_t chooser = isAuto2Mode(gC.runFlg) ? kChooseFree : isManualMode(gC.runFlg) ? kPlayerChooses : 0;
    if (chooser != 0) {
        if (t.destination <= lastPlatform) t.destination = t.plannedPlatform = chooser;
        for (int k = 0; k < 24 && t.via[k] >= 0; ++k) {
            if (t.via[k] <= lastPlatform) t.via[k] = chooser;
        }
    }

    for (int k = 0; k < kRouteSize; ++k) {
        t.route[k] = k < nodes ? gD.pathNode[path][k] : (int16_t)-1;
        t.routeAttr[k] = k < nodes ? gD.pathAngle[path][k] : (int16_t)0;
    }
    t.routePos = (int16_t)headAt;
    t.trainLength = (int16_t)length;
    putTrainLog(train, "有効編成長：%d 両　前部補正：%d 両　運番(%d,%d)", t.trainLength, t.frontCorrection, t.runNo[0],
                t.runNo[1]);
    putTrainLog(train, "(%d)場内：%d 　現位置(ポインタ)：%d(%d) ", path, t.homeNode, t.headNode, t.routePos);
    t.tailNode = t.route[tailAt];
    t.activateMinute = (int16_t)(gD.clockMinute + 1);

    addZaisen((int16_t)location, train, kZaisenStanding);
    int r = addZaisen(t.destination, train, kZaisenReserved);
    if (location >= 20 && location <= 29) enqueueApproach(train, (int16_t)location);
    setTrackLabel(train, t.destination);
    setBoardEntry(train, t.destination);
    putTrainLog(train, "目的地：%d 　予約結果：%d ", t.destination, r);
    if (location == 21) gD.singleTrack[0] -= 1;
    return 0;
}

// [SECTION] addViaPathEx

int addViaPathEx(int16_t train, int16_t track) {
    if (!validTrain(train)) return -1;
    TrainRecord& t = trainTable[train];
    if (track <= lastPlatform || track > lastPlatform + 8 || track >= kLocations) return -1;
    if (t.via[7] != -1) return -2;
    if (t.via[22] == -1) return -3;

    // The rest of the via list stays behind the move to the track and on to the platform.
    int16_t keptVia[10], keptTime[10], keptExtra[10];
    int n = 0;
    if (t.trViaP >= 0 && t.trViaP < 10) {
        for (int k = t.trViaP; k <= 9 && t.via[k] != -1; ++k, ++n) {
            keptVia[n] = t.via[k];
            keptTime[n] = t.viaTime[k];
            keptExtra[n] = t.viaExtra[k];
        }
    }
    int turnaround = gD.bansenKind[track] < -1;

    t.via[0] = track;
    t.viaTime[0] = (int16_t)(gD.clockMinute + 1);
    int it = t.inType;
    int passenger = it == 0 || it == 1 || it == 2 || it == 3 || it == 8 || it == 10 || it == 11;
    if (passenger && t.actualMinute > 0 && gD.clockMinute < t.actualMinute + 3)
        t.viaTime[0] = (int16_t)(t.actualMinute + 4);  // passengers get their time to leave the train
    t.viaExtra[0] = kWorkReverse;
    t.arrivalWork = kWorkReverse;

    t.via[1] = kPlayerChooses;
    t.viaTime[1] = (int16_t)(t.schedDeparture - 10);
    if (n > 0) {
        if (keptTime[0] < 1) t.viaTime[1] = (int16_t)(turnaround ? t.viaTime[0] - gD.bansenKind[track] : gD.clockMinute + 2);
        else t.viaTime[1] = (int16_t)(keptTime[0] - 10);
    }
    for (int i = 10; i <= 19 && t.via[i] != -1 && t.via[i + 1] != -1; ++i) {
        if (t.via[i] > lastPlatform && t.via[i] <= lastPlatform + 8 && t.viaTime[i + 1] != 0) t.viaTime[1] = t.viaTime[i + 1];
    }
    if (t.viaTime[1] < t.viaTime[0] + 2) t.viaTime[1] = (int16_t)(t.viaTime[0] + 2);
    if (turnaround && t.viaTime[1] < t.viaTime[0] - gD.bansenKind[track])
        t.viaTime[1] = (int16_t)(t.viaTime[0] - gD.bansenKind[track]);
    // The train turns on the track when it leaves it the way it came.
    int16_t trackDir = gD.rosenDirCheck[track];
    int same = validLocation(t.exitLine) && trackDir == gD.rosenDirCheck[t.exitLine];
    if (!same && n > 0 && keptVia[0] >= 0 && keptVia[0] < 30) same = trackDir == gD.rosenDirCheck[keptVia[0]];
    t.viaExtra[1] = same ? kWorkReverse : 0;

    for (int k = 0; k < n; ++k) {
        t.via[2 + k] = keptVia[k];
        t.viaTime[2 + k] = keptTime[k];
        t.viaExtra[2 + k] = keptExtra[k];
    }
    t.via[2 + n] = -1;
    t.viaTime[2 + n] = 0;
    t.viaExtra[2 + n] = 0;

    t.trViaP = 1;
    t.destination = t.plannedPlatform = track;
    t.state = kTrainAwaitingShunt;
    t.activateMinute = t.viaTime[0];
    if (turnaround) createTrainEx(train);
    setTrackLabel(train, t.location);
    setBoardEntry(train, t.location);
    putTrainLog(train, "addViaPathEx ＊＊＊＊＊ %d 経由任意ホームへの転線パス追加 ＊＊＊＊＊", track);
    return 0;
}

const char* setPathRefusalText(int result) {
    switch (result) {
        case kRouteNoFreePlatform: return "setPath 空き番線なし";
        case kRouteTrainAhead: return "setPath 前に他列車あり";
        case kRouteNoFreePath: return "setPath 空きパスなし";
        case kRouteCouplingBlocked: return "setPath 番線使用不能(再考)";
        case kRouteTooLong: return "setPath 編成長異常";
        case kRouteImpossible: return "setPath 進路構成不能";
        case kRouteBadState: return "setPath 状態異常";
        default: return nullptr;
    }
}
