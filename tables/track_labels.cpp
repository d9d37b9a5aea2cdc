// Track labels: the two label slots of every platform and station track, filled and emptied by the
// simulation, and the station-name lookup they share with the departure boards.
#include <cstdio>
#include <cstring>

#include "tables/display_tables.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kLabelLocations = 20;
constexpr int kNoStation = 63;
constexpr int kShuntDestination = 53;
constexpr int kShuntType = 4;

void emptySlot(int p, int slot) {
    if (slot == 0) gD.labelTrain[p].slot1 = -1;
    else gD.labelTrain[p].slot2 = -1;
    std::memset(&gD.labelText[p][slot], 0, sizeof(TrackLabel));
}

void writeTime(TrackLabel& label, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d:%02d", minute / 60 % 24, minute % 60);
    setText(label.timeText, text);
}

// "%s%dﾚ" for the types that show their mark (4..7, 9), "%dﾚ" for the others; the suffix replaces
// the ﾚ when there is one. Numbers read unsigned.
template <size_t A, size_t B>
void writeNumber(TrackLabel& label, int type, const char (&typeName)[A], int16_t number, const char (&suffix)[B]) {
    char name[A + 1], suf[B + 1], text[160];
    recordText(typeName, name);
    recordText(suffix, suf);
    const char* tail = suf[0] ? suf : "ﾚ";
    if ((type >= 4 && type <= 7) || type == 9) std::snprintf(text, sizeof text, "%s%d%s", name, (uint16_t)number, tail);
    else std::snprintf(text, sizeof text, "%d%s", (uint16_t)number, tail);
    setText(label.numberText, text);
}

template <size_t N>
int stationIndexOf(const char (&text)[N]) {
    char copy[N + 1];
    return findStationByName(recordText(text, copy));
}

template <size_t N>
int typeIndexOf(const char (&mark)[N]) {
    char copy[N + 1];
    return findShubetsuByMark(recordText(mark, copy));
}


}  // namespace

int findStationByName(const char* name) {
    if (!name) return kNoStation;
    if (userDataBuild == 1) {
        int users = (int8_t)gD.stationName[kUserNameCountSlot][0];
        if (users > 60) users = 60;  // user names live in slots 64..123
        for (int i = 0; i < users; ++i) {
            if (textIs(gD.stationName[64 + i], name)) return 64 + i;
        }
    }
    // As for the train names: the user-data builds' shipped names stop where their own begin, an
    // edition's fill every counted slot.
    int shipped = gD.stationNameCount;
    const int slots = userDataBuild == 1 ? 64 : (int)(sizeof gD.stationName / sizeof gD.stationName[0]);
    if (shipped > slots) shipped = slots;
    for (int i = 0; i < shipped; ++i) {
        if (textIs(gD.stationName[i], name)) return i;
    }
    return kNoStation;
}

int setTrackLabel(int16_t train, int16_t p) {
    if (p < 0 || p >= kLabelLocations || train < 0) return -8;
    if (!validTrain(train)) return -8;
    const TrainRecord& t = trainTable[train];
    if (t.outNumber == 0) return -4;

    LabelTrain& slots = gD.labelTrain[p];
    int slot;
    if (slots.slot1 == -1 || slots.slot1 == train) slot = 0;
    else if (slots.slot2 == -1 || slots.slot2 == train) slot = 1;
    else return -1;
    if (slot == 0) slots.slot1 = train;
    else slots.slot2 = train;
    TrackLabel& label = gD.labelText[p][slot];

    if (t.actualMinute == 0 && t.inNumber != 0 && t.state != kTrainAwaitingCoupling && t.state != kTrainAwaitingShunt &&
        t.state != kTrainShuntingToPlatform) {
        // Inbound: the train has not arrived yet.
        writeNumber(label, t.inType, t.inTypeName, t.inNumber, t.inSuffix);
        writeTime(label, t.schedArrival);
        label.destIndex = (uint8_t)stationIndexOf(t.inDestination);
        label.typeIndex = (uint8_t)typeIndexOf(t.inTypeName);
        label.status = 5;
        if (label.typeIndex == 9) {
            setText(label.numberText, "入換列車");
            writeTime(label, t.schedArrival);
        }
        return 0;
    }

    // Outbound: where the train goes next.
    writeNumber(label, t.outType, t.outTypeName, t.outNumber, t.outSuffix);
    int16_t via = viaAt(t, t.trViaP);
    uint8_t status = (uint8_t)t.exitLine;
    if (via != -1 && via != kViaReprocessHere) status = (uint8_t)viaWordBefore(t, t.trViaP);
    if (t.state == kTrainAwaitingCoupling) status = 1;
    if ((t.state == kTrainAwaitingShunt || isStationTrack(t.location)) && (status <= lastPlatform || status > 30)) status = 2;
    writeTime(label, t.schedDeparture);
    label.destIndex = (uint8_t)stationIndexOf(t.outDestination);
    label.typeIndex = (uint8_t)typeIndexOf(t.outTypeName);
    if (label.typeIndex == 9) {
        setText(label.numberText, "入換列車");
        writeTime(label, t.schedDeparture);
        label.destIndex = kShuntDestination;
        label.typeIndex = kShuntType;
    }
    if (via != -1) {
        // A shunting move: the time is the one of the via step before the pointer.
        setText(label.numberText, "入換列車");
        label.typeIndex = kShuntType;
        label.destIndex = kShuntDestination;
        int16_t before = viaTimeWordBefore(t, t.trViaP);
        if (before > 0) {
            writeTime(label, before);
        } else {
            writeTime(label, t.activateMinute);
            if (before < 0) status = (uint8_t)t.plannedPlatform;
        }
    }
    if (t.state == kTrainFinished) status = 7;
    label.status = status;
    return 0;
}

int clearTrackLabel(int16_t train, int16_t p) {
    // Labels of locations that no train occupies any more go first, whatever was asked.
    for (int l = 0; l < kLabelLocations; ++l) {
        if (gD.zaisenTable[l].count == 0) {
            emptySlot(l, 0);
            emptySlot(l, 1);
        }
    }
    if (p >= 91) {
        for (int l = 0; l < kLabelLocations; ++l) {
            if (gD.labelTrain[l].slot1 == train) emptySlot(l, 0);
            if (gD.labelTrain[l].slot2 == train) emptySlot(l, 1);
        }
        return 0;
    }
    if (p < 0 || p >= kLabelLocations) return -8;
    LabelTrain& slots = gD.labelTrain[p];
    if (train < 0) {
        emptySlot(p, 0);
        emptySlot(p, 1);
        return 0;
    }
    if (slots.slot1 == train) {
        if (slots.slot2 == -1) {
            emptySlot(p, 0);
        } else {
            slots.slot1 = slots.slot2;
            gD.labelText[p][0] = gD.labelText[p][1];
            emptySlot(p, 1);
        }
        return 0;
    }
    if (slots.slot2 == train) {
        emptySlot(p, 1);
        return 0;
    }
    return -1;
}
