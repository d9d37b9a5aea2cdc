// Splitting a train into two, and the deadhead and returning train of an external turnaround.
#include <cstring>

#include "tables/display_tables.h"
#include "sim/locks.h"
#include "sim/occupancy.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/trains.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

constexpr int kFormationSlots = 16;

int templateRecord() {
    int limit = trainLimit < 5 ? 5 : trainLimit > kTrainTableSize ? kTrainTableSize : trainLimit;
    return limit - 1;
}

void refuseNoRecord(int16_t train) {
    putLog("【エラー】列車レコードに空きがないため新列車を生成できません（列車%d）", train);
}

// A new train from a split may be sent to a station track by the player when it is short and its via
// steps carry no work of their own.
void setShuntPermission(TrainRecord& n) {
    if (n.trainLength > 10 || !isShuntFreeWork(n.arrivalWork)) return;
    if (n.via[0] == -1) {
        n.via[kViaShuntPermit] = kShuntingPermitted;
        return;
    }
    if (n.via[9] != -1) return;
    for (int k = 0; k < 10 && n.via[k] != -1; ++k) {
        if (n.viaExtra[k] != 0 && n.viaExtra[k] != kWorkReverse) return;
    }
    n.via[kViaShuntPermit] = kShuntingPermitted;
}

// One via entry of the split-off train, copied from an entry of the old train's lists.
void copyViaEntry(TrainRecord& t, TrainRecord& n, int16_t newTrain, int j, int16_t& value, int16_t time, int16_t extra) {
    if (value == kViaSamePlace) {
        // "The same place": the place where the train is split.
        value = t.location;
        n.fixedDestination = t.location;
        n.fixedFlag = 3;
        if (t.state == kTrainAwaitingCoupling) t.waitCounter = newTrain;
    }
    n.via[j] = value;
    n.viaTime[j] = time;
    n.viaExtra[j] = extra;
    if (isPlatformRow(value)) {
        if (isAuto2Mode(gC.runFlg)) {
            n.outPlatform = value;
            n.via[j] = kChooseFree;
        } else if (isManualMode(gC.runFlg)) {
            n.outPlatform = value;
            n.via[j] = kPlayerChooses;
        }
    }
}

}  // namespace

namespace {

// How the real cars of a train divide in a split by its work code.
struct CarDivision {
    uint8_t cars[kFormationSlots];
    int going, staying;
    int goingFirst;  // the new train is the front part
    const uint8_t* goingCars;
    const uint8_t* stayingCars;
};

CarDivision divideCars(const TrainRecord& t, int16_t code) {
    CarDivision d;
    int k;
    if (code <= 20) k = code == 17 ? 1 : code == 18 ? 2 : code == 19 ? t.trainLength - 1 : code - 10;
    else k = code == 28 ? t.trainLength - 2 : code == 29 ? t.trainLength - 1 : code - 20;
    int n = 0;
    for (int i = 0; i < kFormationSlots; ++i) {
        if (isRealCar(t.formation[i])) d.cars[n++] = t.formation[i];
    }
    d.goingFirst = code <= 20;
    if (d.goingFirst) {
        d.going = k < 0 ? 0 : k > n ? n : k;
        d.staying = n - d.going;
    } else {
        d.staying = t.trainLength - k;
        d.staying = d.staying < 0 ? 0 : d.staying > n ? n : d.staying;
        d.going = n - d.staying;
    }
    d.goingCars = d.goingFirst ? d.cars : d.cars + d.staying;
    d.stayingCars = d.goingFirst ? d.cars + d.going : d.cars;
    return d;
}

// The run number of the unit that leaves goes with the new train; the old train keeps the other.
int16_t handOverRunNumber(TrainRecord& t, int goingFirst) {
    if (t.runNo[0] <= 0) return 0;
    int16_t runNo;
    int firstUnit = goingFirst ? t.direction == -1 : t.direction == 1;
    if (firstUnit) {
        runNo = t.runNo[0];
        t.heldRunNo[0] = t.heldRunNo[1];
    } else {
        runNo = t.runNo[1];
    }
    t.heldRunNo[1] = 0;
    return runNo;
}

// The old train keeps the staying cars, or is gone when none stay; the new train's ends.
void shortenOldTrain(int16_t train, TrainRecord& t, const CarDivision& d, int16_t* newHead, int16_t* newTail) {
    if (d.staying == 0) {
        removeTrain(train);
        putTrainLog(train, "分割後自列車消滅");
        *newHead = t.headNode;
        *newTail = t.tailNode;
        return;
    }
    int16_t oldHead = t.headNode, oldTail = t.tailNode;
    for (int i = 0; i < kFormationSlots; ++i) t.formation[i] = i < d.staying ? d.stayingCars[i] : 0;
    t.trainLength = t.cars = (int16_t)d.staying;
    t.frontCorrection = 0;
    if (d.goingFirst) {
        *newHead = oldHead;
        t.routePos = (int16_t)(t.routePos - 2 * d.going);
        t.headNode = routeAt(t, t.routePos);
        t.tailNode = routeAt(t, t.routePos + 2 - 2 * t.trainLength);
        *newTail = routeAt(t, t.routePos + 2);
    } else {
        *newTail = oldTail;
        t.tailNode = routeAt(t, t.routePos + 2 - 2 * t.trainLength);
        *newHead = routeAt(t, t.routePos - 2 * t.trainLength);
    }
}

// The successor identity becomes the new train's outbound identity; without one the new train is an
// attached unit under the old train's number.
void takeSuccessorIdentity(int16_t train, TrainRecord& t, int16_t newIndex, TrainRecord& nw, int16_t runNo) {
    nw.outNumber = t.succNumber;
    copyText(nw.outTypeName, t.succTypeName);
    copyText(nw.outSuffix, t.succSuffix);
    copyText(nw.outDestination, t.succDestination);
    copyText(nw.outName, t.succName);
    nw.outGo = t.succGo;
    nw.heldRunNo[0] = runNo;
    nw.heldRunNo[1] = 0;
    if (runNo > 0) {
        for (RunNumberEntry& e : runNumberTable) {
            if (e.runNo == runNo && e.train == train) {
                e.train = newIndex;
                break;
            }
        }
    }
    nw.exitLine = t.exitLine;
    nw.originNumber = t.trainNo;
    nw.trainNo = t.succNumber;
    if (t.succNumber == 0) {
        nw.trainNo = nw.inNumber = t.trainNo;
        setText(nw.inTypeName, "附");
        if (nw.outNumber == 0) {
            nw.outNumber = t.trainNo;
            setText(nw.outTypeName, "附");
        }
    } else {
        for (int j = 7; j >= 0; --j) {
            if (t.bVia[j] == -1) continue;
            if (t.bVia[j] >= 21 && t.bVia[j] <= 29) {
                nw.exitLine = t.bVia[j];
                t.bVia[j] = -1;
            }
            nw.schedDeparture = t.bViaTime[j];
            break;
        }
    }
    char mark[9];
    nw.outType = (int16_t)findShubetsuByMark(recordText(nw.outTypeName, mark));
}

// The new train's via list from the old train's B-Via list, continued from its via list when all
// seven entries are set.
void copyViaList(TrainRecord& t, int16_t newIndex, TrainRecord& nw) {
    int j = 0;
    for (int b = 1; b <= 7 && t.bVia[b] != -1; ++b, ++j)
        copyViaEntry(t, nw, newIndex, j, t.bVia[b], t.bViaTime[b], t.bViaExtra[b]);
    if (j == 7 && t.bVia[7] > 0 && t.via[8] > 0) {
        for (int v = 8; v <= 19 && t.via[v] != -1; ++v, ++j)
            copyViaEntry(t, nw, newIndex, j, t.via[v], t.viaTime[v], t.viaExtra[v]);
    }
}

// The new train's cars, state and place on the old train's route.
void placeOnRoute(const TrainRecord& t, int16_t newIndex, TrainRecord& nw, const CarDivision& d, int16_t stay) {
    nw.trViaP = 0;
    nw.trainLength = nw.cars = (int16_t)d.going;
    nw.frontCorrection = nw.pS = nw.pE = nw.progress = 0;
    nw.inType = 9;
    int delay = nw.schedDeparture != 0 ? gD.clockMinute - nw.schedDeparture : gD.clockMinute - nw.activateMinute;
    nw.entryDelay = (int16_t)(delay > 0 ? delay : 0);
    for (int i = 0; i < kFormationSlots; ++i) nw.formation[i] = i < d.going ? d.goingCars[i] : 0;
    nw.state = (uint16_t)nw.trainNo < 20000 && nw.outType != 9 ? kTrainAwaitingDeparture : kTrainAwaitingShunt;
    if (stay == 1) nw.state = kTrainAwaitingCoupling;
    nw.waitCounter = 0;
    std::memcpy(nw.route, t.route, sizeof nw.route);
    std::memset(nw.routeAttr, 0, sizeof nw.routeAttr);
    nw.routePos = 0;
    int at = -1;
    for (int r = 0; r < 128; ++r) {
        if (nw.headNode >= 0 && nw.route[r] == nw.headNode) at = r;
    }
    if (at >= 0) nw.routePos = (int16_t)at;
    else putDebugLog("【範囲外】分割後の先頭ノードが経路にない：列車%d ノード%d", newIndex, nw.headNode);
}

// The split itself under "VU1980TrainDB": the new record's index, or -1 when there is no record or
// no car goes.
int splitLocked(int16_t train, TrainRecord& t, int16_t code, int16_t stay, int16_t reverse) {
    LockScope lock(kTrainTableLock);
    int record = chooseNewRecord();
    if (record < 0) {
        refuseNoRecord(train);
        return -1;
    }
    int16_t newIndex = (int16_t)record;
    CarDivision d = divideCars(t, code);
    int16_t runNo = handOverRunNumber(t, d.goingFirst);
    int16_t newHead, newTail;
    shortenOldTrain(train, t, d, &newHead, &newTail);
    if (d.going == 0) {
        putTrainLog(train, "分割後新列車不存在");
        return -1;
    }

    // The new record: the template, then what the split gives it. Only now is the record written, so a
    // split that makes no train leaves a reused free record untouched.
    TrainRecord& nw = trainTable[newIndex];
    std::memcpy(&nw, &trainTable[templateRecord()], sizeof nw);
    nw.headNode = newHead;
    nw.tailNode = newTail;
    nw.schedDeparture = 0;
    nw.location = t.location;
    nw.destination = t.bVia[0] != -1 ? t.bVia[0] : t.exitLine;
    nw.plannedPlatform = nw.destination;
    nw.arrivalWork = t.bViaExtra[0];
    nw.activateMinute = t.bViaTime[0];
    if (nw.activateMinute < gD.clockMinute)
        nw.activateMinute = (int16_t)(gD.clockMinute + (gD.clockTick < 5 ? 1 : 2));
    takeSuccessorIdentity(train, t, newIndex, nw, runNo);
    nw.direction = t.direction;
    nw.entrance = 99;
    nw.fixedDestination = -1;
    nw.fixedFlag = 0;
    nw.outPlatform = t.outPlatform;
    copyViaList(t, newIndex, nw);
    placeOnRoute(t, newIndex, nw, d, stay);
    setShuntPermission(nw);

    for (int b = 0; b < 8; ++b) {
        t.bVia[b] = -1;
        t.bViaTime[b] = 0;
        t.bViaExtra[b] = 0;
    }
    if (reverse != 0 && code > 20) reverseTrain(newIndex);
    putTrainLog(train, "新列車として生成（-> %d）　Ａ：%d　Ｂ：%d", newIndex, t.heldRunNo[0], nw.heldRunNo[0]);
    countNewRecord(newIndex);
    return newIndex;
}

// After the lock: a new train bound for an external turnaround, its direction and its place.
void placeNewTrain(int16_t newIndex) {
    TrainRecord& nw = trainTable[newIndex];
    int planned = nw.plannedPlatform;
    if (planned >= 0 && planned < kLocations && gD.bansenKind[planned] < -1) {
        createTrainEx(newIndex);
        setTrackLabel(newIndex, nw.location);
    }
    planned = nw.plannedPlatform;
    if (planned >= 0 && planned < kLocations) {
        int16_t check = gD.rosenDirCheck[planned];
        if (check != 0 && check != nw.direction) {
            reverseTrain(newIndex);
            nw.direction = check;
        }
    }
    addZaisen(nw.location, newIndex, kZaisenRegister);
    gD.trainDone[newIndex] = 1;
}

// The returning train of an external turnaround made under "VU1980TrainDB", and the train itself
// turned into the deadhead that leaves for it: the new record's index, or -1 when there is no record.
// *pairMoved is 1 when the train's outbound pair went over to the new record.
int turnaroundLocked(int16_t train, TrainRecord& t, int p, int16_t via, int* pairMoved) {
    LockScope lock(kTrainTableLock);
    int record = chooseNewRecord();
    if (record < 0) {
        refuseNoRecord(train);
        return -1;
    }
    int16_t newIndex = (int16_t)record;
    TrainRecord& nw = trainTable[newIndex];
    std::memcpy(&nw, &trainTable[templateRecord()], sizeof nw);

    // The name of the turnaround place, from the station-name table.
    char place[36] = "";
    int name = gD.rosenHome[p];
    if (inRange(name, 128, "駅名")) {
        char copy[65];
        cp932Copy(place, sizeof place, recordText(gD.stationName[name], copy));
    }
    int16_t dirCheck = gD.rosenDirCheck[p];

    t.viaExtra[23] = (int16_t)p;
    int16_t oldOutPlatform = t.outPlatform;
    t.outPlatform = t.location;
    t.plannedPlatform = t.destination = gD.rosenExit[p];

    // The returning train.
    nw.schedDeparture = t.schedDeparture;
    nw.schedArrival = viaTimeAt(t, t.trViaP);
    nw.entrance = gD.rosenStart[p];
    nw.plannedPlatform = via;
    nw.arrivalWork = viaExtraAt(t, t.trViaP);
    nw.activateMinute = 19999;  // route setting gives it its time
    nw.outNumber = t.outNumber;
    copyText(nw.outTypeName, t.outTypeName);
    copyText(nw.outSuffix, t.outSuffix);
    copyText(nw.outDestination, t.outDestination);
    copyText(nw.outName, t.outName);
    nw.outGo = t.outGo;
    char mark[9];
    nw.outType = (int16_t)findShubetsuByMark(recordText(nw.outTypeName, mark));
    nw.exitLine = t.exitLine;
    nw.inPlatform = -1;
    nw.outPlatform = oldOutPlatform;
    nw.heldRunNo[0] = nw.runNo[0] = t.heldRunNo[0];
    nw.heldRunNo[1] = nw.runNo[1] = t.heldRunNo[1];
    nw.originNumber = t.inNumber;
    nw.inNumber = (int16_t)makeDeadheadNumber(nw.outNumber, dirCheck, 2);
    copyText(nw.inSuffix, t.outSuffix);
    nw.inType = 4;
    setText(nw.inDestination, "当駅止まり");
    setText(nw.trainText, place);
    setText(nw.inTypeName, "回");
    int j = 0;
    for (int k = t.trViaP + 1; k >= 0 && k <= 21 && t.via[k] != -1; ++k, ++j) {
        nw.via[j] = t.via[k];
        nw.viaTime[j] = t.viaTime[k];
        nw.viaExtra[j] = t.viaExtra[k];
    }
    nw.trViaP = 0;
    std::memcpy(nw.formation, t.formation, sizeof nw.formation);
    nw.trainLength = t.trainLength;
    nw.cars = t.cars;
    nw.frontCorrection = t.frontCorrection;
    nw.routePos = nw.pS = nw.pE = nw.progress = nw.entryDelay = nw.state = 0;
    nw.waitCounter = 0;
    for (int k = 0; k < 128; ++k) {
        nw.route[k] = -1;
        nw.routeAttr[k] = 0;
    }
    nw.viaExtra[23] = (int16_t)p;
    if (t.direction == dirCheck) {
        // It comes back the other way round.
        uint8_t cars[kFormationSlots] = {};
        int n = 0;
        for (int k = kFormationSlots - 1; k >= 0; --k) {
            if (isRealCar(t.formation[k])) cars[n++] = t.formation[k];
        }
        std::memcpy(nw.formation, cars, sizeof nw.formation);
        nw.trainLength = nw.cars = (int16_t)n;
    }

    // The train itself leaves as a deadhead.
    setText(t.outDestination, place);
    t.exitLine = t.plannedPlatform;
    t.schedDeparture = t.activateMinute;
    t.via[23] = newIndex;
    t.outType = t.inType = 4;
    setText(t.outTypeName, "回");
    setText(t.inTypeName, "回");
    if (t.inNumber == 0 || t.originNumber > 0) {
        t.inNumber = t.originNumber;
        setText(t.inSuffix, "M");
        setText(t.outSuffix, "M");
        t.actualMinute = gD.clockMinute;
    }
    t.trainNo = t.outNumber = (int16_t)makeDeadheadNumber(t.inNumber, dirCheck, 1);
    t.state = kTrainAwaitingDeparture;
    setText(t.outName, "");
    t.outGo = 0;
    for (int k = 0; k <= 22; ++k) t.via[k] = -1;

    *pairMoved = 0;
    if (t.pairIdOut > 0) {
        nw.pairIdOut = t.pairIdOut;
        t.pairIdOut = 0;
        *pairMoved = 1;
    }
    putTrainLog(train, "● createTrainEx: 新回送列車を生成");
    countNewRecord(newIndex);
    return newIndex;
}

}  // namespace

int createTrain(int16_t train, int16_t code, int16_t stay, int16_t reverse) {
    if (!validTrain(train)) return -1;
    int newIndex = splitLocked(train, trainTable[train], code, stay, reverse);
    if (newIndex < 0) return -1;
    placeNewTrain((int16_t)newIndex);
    return 0;
}

int createTrainEx(int16_t train) {
    if (!validTrain(train)) return -1;
    TrainRecord& t = trainTable[train];
    int p = t.plannedPlatform;
    if (p < 0 || p >= kLocations || gD.bansenKind[p] >= -1) {
        putTrainLog(train, "● createTrainEx: 行先異常");
        return -1;
    }
    int16_t via = viaAt(t, t.trViaP);
    if (via == -1) {
        putTrainLog(train, "● createTrainEx: 経由異常");
        return -2;
    }
    int pairMoved = 0;
    if (turnaroundLocked(train, t, p, via, &pairMoved) < 0) return -3;
    if (pairMoved) rebuildPairTable();
    return 0;
}
