// The arrival work: what a train does at its stop by its arrival-work code. It goes on to the next
// place of its via list or prepares its departure under its outbound identity, and then stands to be
// coupled, couples, hands cars over, splits, reverses, finishes or turns round outside the station.
#include <cstring>

#include "tables/display_tables.h"
#include "tables/sound_play.h"
#include "sim/step_phases.h"
#include "sim/trains.h"
#include "sim/train_rules.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

struct WorkCode {
    int reverse;  // R: the train turns round after its work
    int stay;     // F: a train split off stands to be coupled
    int partial;  // P: cars go to the train in front rather than to a new train
    int base;     // c
};

WorkCode readWorkCode(int16_t code) {
    WorkCode w{0, 0, 0, code};
    if (w.base >= kWorkReverse) {
        w.reverse = 1;
        w.base -= kWorkReverse;
    }
    if (w.base >= kWorkStay) {
        w.stay = 1;
        w.base -= kWorkStay;
    }
    if (w.base >= kWorkPartial) {
        w.partial = 1;
        w.base -= kWorkPartial;
    }
    return w;
}

int isKnownCode(int c) { return c == 0 || c == 1 || c == 2 || c == 3 || (c >= 11 && c <= 19) || (c >= 21 && c <= 29); }
int takesViaStep(int c) { return c == 0 || c == 1 || c == 3 || (c >= 11 && c <= 29); }

// A train that has passed its activation minute leaves no earlier than the next minute or the one after.
void notBeforeNextMinute(TrainRecord& t) {
    if (t.activateMinute < gD.clockMinute) t.activateMinute = (int16_t)(gD.clockMinute + (gD.clockTick < 5 ? 1 : 2));
}

// The next place of the via list.
void goOn(int16_t i, TrainRecord& t, int reprocess) {
    for (int k = 0; k < 24 && t.via[k] >= 0; ++k) {
        if (t.via[k] != kViaSamePlace) continue;
        t.via[k] = t.location;
        t.fixedDestination = t.location;
        t.fixedFlag = 3;
    }
    int p = t.trViaP;
    notBeforeNextMinute(t);
    int16_t at = viaTimeAt(t, p);
    if (at != 0) t.activateMinute = (int16_t)(t.location == 12 || t.location == 13 ? at - 2 : at);
    notBeforeNextMinute(t);
    t.plannedPlatform = t.destination = viaAt(t, p);
    if (isAuto2Mode(gC.runFlg) && isPlatformRow(t.destination) && viaAt(t, p + 1) >= 0 && !isFixedDestination(t))
        t.destination = t.plannedPlatform = kChooseFree;
    if (isManualMode(gC.runFlg) && isPlatformRow(t.destination) && !isFixedDestination(t))
        t.destination = t.plannedPlatform = kPlayerChooses;
    t.arrivalWork = viaExtraAt(t, p);
    if (!reprocess) {
        t.state = kTrainAwaitingShunt;
        t.waitCounter = 0;
        t.inType = 9;  // from here on the train makes shunting moves
    }
    if (t.plannedPlatform == kViaReprocessHere) putTrainLog(i, "到着再処理へ");
    if (isPartnerRef(t.plannedPlatform)) {
        int partner = findPartnerPlatform(i);
        if (partner < 0) {
            t.state = kTrainAwaitingPartner;
        } else {
            t.plannedPlatform = t.destination = t.fixedDestination = trainTable[partner].location;
            t.fixedFlag = 1;
            t.state = kTrainShuntingToPlatform;
            t.waitCounter = 0;
            putTrainLog(i, "相手列車発見");
        }
    }
    if (t.plannedPlatform == kPlayerChooses) {
        t.state = kTrainHalted;
        playTrainSound(12, i);
    }
    t.trViaP = (int16_t)(t.trViaP + 1);
}

// The last via passed: the train waits for its departure under its outbound identity.
void prepareDeparture(int16_t i, TrainRecord& t, int reprocess) {
    if (t.via[0] != -1) playArrivalSound(i);
    t.activateMinute = t.schedDeparture;
    if (!isSpecialType(t) && !isStayingDeadhead(t) && t.activateMinute <= gD.clockMinute) {
        // A late train gets time for its passengers; one more minute when it changes its identity.
        char in[9], out[9];
        int same = std::strcmp(recordText(t.inTypeName, in), recordText(t.outTypeName, out)) == 0 && t.inNumber == t.outNumber;
        int k = same ? 0 : 1;
        t.activateMinute = (int16_t)(gD.clockMinute + (gD.clockTick < 10 ? 1 : 2) + k);
    }
    t.plannedPlatform = t.destination = t.exitLine;
    if (t.outNumber != 0) {
        static_assert(sizeof t.inTypeName == sizeof t.outTypeName && sizeof t.inSuffix == sizeof t.outSuffix &&
                      sizeof t.inDestination == sizeof t.outDestination && sizeof t.inName == sizeof t.outName);
        t.trainNo = t.inNumber = t.outNumber;
        std::memcpy(t.inTypeName, t.outTypeName, sizeof t.inTypeName);
        std::memcpy(t.inSuffix, t.outSuffix, sizeof t.inSuffix);
        std::memcpy(t.inDestination, t.outDestination, sizeof t.inDestination);
        std::memcpy(t.inName, t.outName, sizeof t.inName);
        if (textIs(t.inTypeName, "回")) t.trainNo = (int16_t)(t.trainNo + kDeadheadNumberOffset);
    }
    if (!reprocess) {
        t.state = kTrainAwaitingDeparture;
        t.waitCounter = 0;
    }
}

// The train standing right in front of the head, -1 none.
int16_t trainInFront(const TrainRecord& t) {
    int front = t.headNode + 2 * t.direction;
    if (!validNode(front)) return -1;
    int16_t o = gD.nodeTrain[front];
    if (o < 0 || !validTrain(o) || trainTable[o].state < kTrainNotAppeared) return -1;
    return o;
}

}  // namespace

void doArrivalWork(int16_t i, int runIn, int reprocess) {
    TrainRecord& t = trainTable[i];
    WorkCode w = readWorkCode(t.arrivalWork);
    int16_t code = t.arrivalWork;
    int c = w.base;

    if (takesViaStep(c)) {
        if (viaAt(t, t.trViaP) >= 0) goOn(i, t, reprocess);
        else prepareDeparture(i, t, reprocess);
    }
    if (c == 1 || c == 17 || c == 18) {
        t.state = kTrainAwaitingCoupling;
        t.waitCounter = 0;
        if (c == 17) c = 11;
        if (c == 18) c = 12;
    }
    if ((c == 0 || c == 1 || c == 3) && runIn) {
        int16_t o = trainInFront(t);
        if (o >= 0) {
            if (textIs(t.inTypeName, "附") && !textIs(trainTable[o].inTypeName, "附")) {
                coupleToOther(i, t.trainLength, o);
                w.reverse = 0;
            } else if (coupleByOther(i, o) < 0) {
                putTrainLog(i, "列車衝突 連結不可");
            }
        }
    }
    if (c == 2) {
        int16_t o = trainInFront(t);
        if (o >= 0) {
            coupleToOther(i, t.trainLength, o);
            w.reverse = 0;
        }
    }
    if (c >= 11 && c <= 19 && w.partial) {
        int16_t o = trainInFront(t);
        if (o >= 0) coupleToOther(i, (int16_t)(c == 19 ? t.trainLength - 1 : c - 10), o);
    }
    if ((c >= 11 && c <= 19 && !w.partial) || (c >= 21 && c <= 29)) {
        if (createTrain(i, (int16_t)c, (int16_t)w.stay, (int16_t)w.reverse) < 0) putTrainLog(i, "createTrain 切り離し失敗");
    }
    // A train that gave all its cars away is gone: nothing is left to turn round or to label.
    if (t.state == kTrainFree) return;

    if (w.reverse) {
        reverseTrain(i);
        if (t.activateMinute < gD.clockMinute + 3) {
            int k = textIs(t.inTypeName, "単") ? 0 : 1;
            t.activateMinute = (int16_t)(gD.clockMinute + (gD.clockTick < 15 ? 2 : 3) + k);
        }
    }
    if (c == 3) t.state = kTrainFinished;
    int p = t.plannedPlatform;
    if (p >= 0 && p < kLocations && gD.bansenKind[p] < -1) createTrainEx(i);

    // A train whose work left it moving would run on past its stop and off its route: it stops here.
    if (isMoving(t.state)) {
        if (!isKnownCode(c)) putLog("■■■ 着作業コード異常【ＤＢ異常】■■■ 列車%d(%d) コード：%d 停止", i, t.trainNo, code);
        else putLog("■■■ 連結相手なし・連結不可 ■■■ 列車%d(%d) コード：%d 停止", i, t.trainNo, code);
        t.state = kTrainHalted;
        t.waitCounter = 0;
    }
    setTrackLabel(i, t.location);
}
