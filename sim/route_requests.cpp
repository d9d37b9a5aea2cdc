// Phases 3 and 4 of the step, the route requests: a normal route for the trains at a home signal or
// waiting to depart (express types first), else a shunting route; the start of a train that got one,
// the pair check of a departure, and the wait rules of the trains that did not.
//
// [SECTION] shared rules
// [SECTION] phase 3: normal routes
// [SECTION] phase 4: shunting routes
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/locks.h"
#include "sim/nodes.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/route.h"
#include "sim/scoring.h"
#include "sim/step.h"
#include "sim/step_phases.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

// [SECTION] shared rules

namespace {

constexpr int kPairSlots = 4;

const char* const kResetTrace[4] = {
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット ＊＊＊＊＊＊＊＊＊＊",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット ＊＊＊＊＊＊＊＊＊＊ 特1",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット ＊＊＊＊＊＊＊＊＊＊ 特2",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット ＊＊＊＊＊＊＊＊＊＊ 特3",
};
const char* const kShuntResetTrace[4] = {
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット（入） ＊＊＊＊＊＊＊＊＊＊",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット（入） ＊＊＊＊＊＊＊＊＊＊ 特1",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット（入） ＊＊＊＊＊＊＊＊＊＊ 特2",
    "setPath ＊＊＊＊＊＊＊＊＊＊ 出発先と稼動時刻を未定にリセット（入） ＊＊＊＊＊＊＊＊＊＊ 特3",
};

int onStationTrack12Or13(const TrainRecord& t) { return t.location == 12 || t.location == 13; }
int destinationClosed(const TrainRecord& t) {
    return t.destination >= 0 && t.destination < 12 && gC.closedPlatform[t.destination] != 0;
}

int listedCount() {
    int n = gD.waitCount;
    return n < 0 ? 0 : n > 100 ? 100 : n;
}

void setDestination(TrainRecord& t, int16_t d) { t.destination = t.plannedPlatform = d; }

// The player is asked to choose the platform of the train waiting at its location.
void requestPlatform(int16_t i, const TrainRecord& t) {
    if (inRange(t.location, kLocations, "番線")) gD.platformRequest[t.location] = i;
}

// Starts the train drawn into the map at once, so that no later request this tick crosses its route.
void paintStartedTrain(int16_t i) {
    int lock = takeLock(kNodeMapLock);
    paintTrain(i);
    releaseLock(lock);
    applyLocks();
}

// The route trace, with the ticks the first train has waited at this outside line. Only at log level
// 2 is the start of that wait forgotten again.
void traceRouteSet(int16_t i, const TrainRecord& t, const char* text) {
    if (gC.logLevel != 2) return;
    int l = t.location;
    if (l > 20 && l < kLocations && lineWaitStart[l] != 0) {
        int w = gD.clockMinute * 30 + gD.clockTick - lineWaitStart[l];
        if (w > 0) putTrainLog(i, "%s ● 待ち：%d", text, w);
        else putTrainLog(i, "%s", text);
        lineWaitStart[l] = 0;
    } else {
        putTrainLog(i, "%s", text);
    }
}

// The pair check of a timetable departure: the kind of connection it makes (0 none or broken, 1 kept,
// 2 special kept); the arriving train's wait ends in each case.
int checkPair(int16_t i, const TrainRecord& t) {
    if (t.pairIdOut <= 0) return 0;
    int e = pairEntryOf(t.pairIdOut);
    if (e < 0) return 0;
    int slot = -1;
    for (int k = 0; k < kPairSlots; ++k) {
        if (gD.hdr[kHdrPairSlot + k] == e) {
            slot = k;
            break;
        }
    }
    if (slot < 0) return 0;
    PairEntry& p = pairTable[e];
    int16_t here = gD.rosenStart[t.location];
    int kind;
    if (p.homeGroup == here) {
        kind = p.special > 0 ? 2 : 1;
        if (kind == 2) putTrainLog(i, "◎ ペア成立(特) (%d, ホーム:%d)", t.pairIdOut, p.homeGroup);
        else putTrainLog(i, "◎ ペア成立 (%d, ホーム:%d)", t.pairIdOut, p.homeGroup);
    } else {
        kind = 0;
        putTrainLog(i, "▲ ペア不成立 (%d, 相手ホーム:%d, 自分ホーム:%d)", t.pairIdOut, p.homeGroup, here);
    }
    p.countdown = 0;
    if (validTrain(p.arriving)) trainTable[p.arriving].pairCountdown = 0;
    gD.hdr[kHdrPairSlot + slot] = 0;
    return kind;
}

// [SECTION] phase 3: normal routes

void departOnNormalRoute(int16_t i, TrainRecord& t) {
    paintStartedTrain(i);
    t.routeMinute = gD.clockMinute;
    if (t.location > lastPlatform || t.outType == 9) {
        if (t.location < 20) {
            playShuntStartSound(i);
            putLog("%02d:%02d(%d) ▽ %d番から 入換列車(%d)が %d番に発車《入換》2", hourOf(gD.clockMinute), gD.clockMinute % 60,
                   gD.clockTick, t.location, t.outNumber, t.destination);
        }
    } else {
        // A timetable departure from a platform.
        playPlatformDepartureSound(i);
        int delay = t.routeMinute - t.schedDeparture;
        if (delay < 0) delay = 0;
        int connection = checkPair(i, t);
        scoreDeparture(i, delay, connection);
    }
    if (t.destination > 20) postTrainEvent(i, 0);
    t.state = kTrainOnRoute;
    t.progress = 0;
    t.waitCounter = t.location < 20 ? 6 : 0;  // a train at a platform or track stands six more ticks

    int b = boardOfPlatform(t.location);
    if (isPlatformRow(t.location) && t.outType != 9 && b >= 0) {
        int16_t current = gD.boardState[b][0];
        int16_t mark = 0;
        if (current == i) mark = 2;
        else if (current != -1 && validTrain(current) && trainTable[current].activateMinute == kHeldMinute) mark = -1;
        gD.boardState[b][3] = mark;
    }
    addZaisen(t.location, i, kZaisenLeaving);
    traceRouteSet(i, t, "進路確定（通常）");
}

// The reset rules of a waiting train, and whether one applied.
void resetForChoice(int16_t i, TrainRecord& t, int16_t choice, int asksPlayer, const char* trace) {
    setDestination(t, choice);
    if (asksPlayer) t.state = kTrainHalted;
    requestPlatform(i, t);
    t.activateMinute = (int16_t)(t.activateMinute + 1);
    t.waitCounter = 0;
    putTrainLog(i, "%s", trace);
}

// Turnaround tracks 17 and 18 take each other's place after a long wait.
void swapTurnaroundTrack(int16_t i, TrainRecord& t, int16_t from, int16_t to) {
    if (t.viaExtra[23] != from || t.waitCounter <= 40) return;
    t.viaExtra[23] = to;
    int linked = t.via[23];
    if (linked >= 0 && validTrain(linked)) {
        trainTable[linked].viaExtra[23] = to;
        forgetTriggerRoster();  // the linked train may not have appeared yet
    }
    t.waitCounter = 0;
    putTrainLog(i, "折返番線変更 %d番→%d番", from, to);
}

void normalRouteRefused(int16_t i, TrainRecord& t, int r) {
    t.waitCounter += 1;
    if (isManualMode(gC.runFlg) && t.waitCounter > 25 && !isFixedDestination(t) && isPlatformRow(t.destination))
        resetForChoice(i, t, kPlayerChooses, 1, kResetTrace[0]);
    if (closedPlatformCount != 0 && gC.runFlg == kRunAuto1 && t.waitCounter > 25 && !isFixedDestination(t) && isPlatformRow(t.destination))
        resetForChoice(i, t, kChooseFree, 0, kResetTrace[1]);
    if (closedPlatformCount != 0 && isAuto2Mode(gC.runFlg) && onStationTrack12Or13(t) && t.waitCounter > 40 &&
        !isFixedDestination(t) && isPlatformRow(t.destination))
        resetForChoice(i, t, kChooseFree, 0, kResetTrace[2]);
    if (closedPlatformCount != 0 && isManualMode(gC.runFlg) && onStationTrack12Or13(t) && destinationClosed(t) && t.waitCounter > 5)
        resetForChoice(i, t, kPlayerChooses, 1, kResetTrace[3]);
    swapTurnaroundTrack(i, t, 17, 18);
    swapTurnaroundTrack(i, t, 18, 17);

    // Occupied (-1) needs nothing of its own: the train simply waits. The coupling refusal belongs to
    // the shunting routes.
    if (r == kRouteCouplingBlocked) return;
    if (const char* text = setPathRefusalText(r)) putTrainLog(i, "%s", text);
    if (r == kRouteImpossible) t.state = kTrainHalted;
    if (r == kRouteNoFreePath && isAuto2Mode(gC.runFlg) && t.destination < 11 && !isFixedDestination(t))
        setDestination(t, kChooseFree);
}

}  // namespace

int runNormalRoutes() {
    int routes = 0;
    // Expresses first, then the type 2 trains, then every train.
    for (int pass = 0; pass < 3 && routes == 0; ++pass) {
        for (int j = 0; j < listedCount() && routes == 0; ++j) {
            int16_t i = gD.waitList[j];
            if (!validTrain(i)) continue;
            TrainRecord& t = trainTable[i];
            if (t.state != kTrainAtHomeSignal && t.state != kTrainAwaitingDeparture) continue;
            if ((pass == 0 && t.outType != 3) || (pass == 1 && t.outType != 2)) continue;
            int r = setPath(i);
            if (r == 0) {
                routes += 1;
                departOnNormalRoute(i, t);
            } else {
                normalRouteRefused(i, t, r);
            }
        }
    }
    return routes;
}

// [SECTION] phase 4: shunting routes

namespace {

void departOnShuntingRoute(int16_t i, TrainRecord& t) {
    paintStartedTrain(i);
    t.state = kTrainOnShuntRoute;
    t.progress = 0;
    t.waitCounter = 0;
    traceRouteSet(i, t, "進路確定（入換）");
    playShuntStartSound(i);
    putLog("%02d:%02d(%d) ▽ %d番から 入換列車(%d)が %d番に発車(予定：%02d:%02d)《入換》%s", hourOf(gD.clockMinute),
           gD.clockMinute % 60, gD.clockTick, t.location, t.trainNo, t.destination, hourOf(t.activateMinute),
           t.activateMinute % 60, t.activateMinute < gD.clockMinute ? " ●" : "");
}

// The reset rules of a waiting shunting train: in any case it waits a minute more and counts again.
void resetShunt(int16_t i, TrainRecord& t, int16_t choice, int asksPlayer, const char* trace) {
    if (isPlatformRow(t.destination)) {
        setDestination(t, choice);
        if (asksPlayer) t.state = kTrainHalted;
        requestPlatform(i, t);
    }
    t.activateMinute = (int16_t)(t.activateMinute + 1);
    t.waitCounter = 0;
    putTrainLog(i, "%s", trace);
}

void shuntingRouteRefused(int16_t i, TrainRecord& t, int r) {
    t.waitCounter += 1;
    if (isManualMode(gC.runFlg) && t.waitCounter > 25 && !isFixedDestination(t)) resetShunt(i, t, kPlayerChooses, 1, kShuntResetTrace[0]);
    if (closedPlatformCount != 0 && gC.runFlg == kRunAuto1 && t.waitCounter > 25 && !isFixedDestination(t))
        resetShunt(i, t, kChooseFree, 0, kShuntResetTrace[1]);
    if (closedPlatformCount != 0 && gC.runFlg == kRunAuto2 && onStationTrack12Or13(t) && t.waitCounter > 40 && !isFixedDestination(t))
        resetShunt(i, t, kChooseFree, 0, kShuntResetTrace[2]);
    if (closedPlatformCount != 0 && isManualMode(gC.runFlg) && onStationTrack12Or13(t) && destinationClosed(t) && t.waitCounter > 5)
        resetForChoice(i, t, kPlayerChooses, 1, kShuntResetTrace[3]);
    if (t.waitCounter > 600) t.waitCounter = 0;

    if (const char* text = setPathRefusalText(r)) putTrainLog(i, "%s（入換）", text);
    if (r == kRouteCouplingBlocked) {
        // The platform cannot take it as it is: the program or the player thinks again.
        if (isManualMode(gC.runFlg)) {
            setDestination(t, kPlayerChooses);
            t.state = kTrainHalted;
        } else if (isAutoMode(gC.runFlg)) {
            setDestination(t, kChooseFree);
        }
    }
    if (r == kRouteImpossible) t.state = kTrainHalted;
}

}  // namespace

void runShuntingRoutes() {
    // From the last listed train to the first.
    for (int j = listedCount() - 1; j >= 0; --j) {
        int16_t i = gD.waitList[j];
        if (!validTrain(i)) continue;
        TrainRecord& t = trainTable[i];
        if (t.state != kTrainAwaitingShunt && t.state != kTrainShuntingToPlatform) continue;
        int r = setPath(i);
        if (r == 0) {
            departOnShuntingRoute(i, t);
            return;
        }
        shuntingRouteRefused(i, t, r);
    }
}
