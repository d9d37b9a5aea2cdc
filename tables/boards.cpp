// Departure boards: three lines per board (current, next, third), filled and emptied by the
// simulation, and the once-a-minute roll check.
#include <cstring>

#include "tables/display_tables.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

namespace {

constexpr int kBoards = 11;  // boards 0..10 are used; entry 11 of the tables is only reset
constexpr uint8_t kBlankDigit = 10;
constexpr uint8_t kShuntDestination = 53;
constexpr uint8_t kFreightDestination = 54;
constexpr uint8_t kNoTrainName = 191;
constexpr int kNoStation = 63;


void startRoll(int b) { gD.boardState[b][kBoardRollTimer] = kBoardRollTicks; }
int rolling(int b) { return gD.boardState[b][kBoardRollTimer] != 0; }

void emptyLine(int b, int field, int line) {
    gD.boardState[b][field] = -1;
    std::memset(&gD.boardText[b][line], 0, sizeof(BoardSlot));
}

// Hour and minute are wrapped into 0..23 and 0..59 before the split: minute 1500 gives 1500 / 60 =
// 25 and 25 % 24 = 1, so the digits 0, 1, 0, 0 (01:00).
void setTimeDigits(BoardSlot& s, int minute) {
    int hour = (minute / 60 % 24 + 24) % 24;
    int min = (minute % 60 + 60) % 60;
    s.hourTens = (uint8_t)(hour / 10);
    s.hourUnits = (uint8_t)(hour % 10);
    s.minuteTens = (uint8_t)(min / 10);
    s.minuteUnits = (uint8_t)(min % 10);
}

void blankTime(BoardSlot& s) { s.hourTens = s.hourUnits = s.minuteTens = s.minuteUnits = kBlankDigit; }

// A via time of 0 means no time is shown.
void setViaTime(BoardSlot& s, int minute) {
    if (minute == 0) blankTime(s);
    else setTimeDigits(s, minute);
}

// The slot of the train name in the name table: user names first in the user-data builds.
uint8_t trainNameIndexOf(const char* name) {
    // The user-name count is byte 0 of slot kUserNameCountSlot, read as signed (a negative count
    // checks none) and capped at 60; user name i is slot 64 + i.
    if (userDataBuild == 1) {
        int users = (int8_t)gD.trainName[kUserNameCountSlot][0];
        if (users > 60) users = 60;
        for (int i = 0; i < users; ++i) {
            if (textIs(gD.trainName[64 + i], name)) return (uint8_t)(64 + i);
        }
    }
    // The user-data builds keep their own names from slot 64 on, so their shipped names stop there;
    // an edition's shipped names are every counted slot of the table.
    int shipped = gD.trainNameCount;
    const int slots = userDataBuild == 1 ? 64 : (int)(sizeof gD.trainName / sizeof gD.trainName[0]);
    if (shipped > slots) shipped = slots;
    for (int i = 0; i < shipped; ++i) {
        if (textIs(gD.trainName[i], name)) return (uint8_t)i;
    }
    return kNoTrainName;
}

void fillLine(BoardSlot& s, const TrainRecord& t) {
    int16_t via = viaAt(t, t.trViaP);
    // A shunting line when a via entry stands at trViaP or the outbound type is 附, unless via[0]
    // is 253.
    if ((via != -1 || textIs(t.outTypeName, "附")) && t.via[0] != 253) {
        // A shunting-style line: no destination, no train name, the time of the move.
        s.destIndex = kShuntDestination;
        s.trainNameIndex = kNoTrainName;
        s.zero5 = 0;
        s.typeIndex = s.goHundreds = s.goRest = 0;
        // A train made from another shows activateMinute while awaiting departure or shunting or
        // on a route toward a location past lastPlatform, else its current via time; other trains
        // waiting past their first via entry show the previous entry's time.
        if (t.originNumber > 0) {
            if (t.state == kTrainAwaitingDeparture || t.state == kTrainAwaitingShunt ||
                (isOnRoute(t.state) && t.destination > lastPlatform))
                setTimeDigits(s, t.activateMinute);
            else
                setViaTime(s, viaTimeAt(t, t.trViaP));
        } else if (via == -1) {
            blankTime(s);
        } else if ((t.state == kTrainAwaitingDeparture || t.state == kTrainAwaitingShunt) && t.trViaP > 0) {
            setViaTime(s, viaTimeAt(t, t.trViaP - 1));
        } else {
            setViaTime(s, viaTimeAt(t, t.trViaP));
        }
        return;
    }
    // A timetable line: departure time and destination station, then overrides: an unknown station
    // blanks the time and shows the shunt destination, 回, 単 and 試 always show it, 貨 shows the
    // freight one.
    setTimeDigits(s, t.schedDeparture);
    s.typeIndex = s.goHundreds = s.goRest = 0;
    char dest[37];
    int station = findStationByName(recordText(t.outDestination, dest));
    s.destIndex = (uint8_t)station;
    if (station == kNoStation) {
        s.destIndex = kShuntDestination;
        blankTime(s);
    }
    if (textIs(t.outTypeName, "回") || textIs(t.outTypeName, "単") || textIs(t.outTypeName, "試"))
        s.destIndex = kShuntDestination;
    else if (textIs(t.outTypeName, "貨"))
        s.destIndex = kFreightDestination;
    s.typeIndex = (uint8_t)t.outType;
    s.trainNameIndex = kNoTrainName;
    if (!textEmpty(t.outName)) {
        char name[37];
        s.trainNameIndex = trainNameIndexOf(recordText(t.outName, name));
    }
    // outGo 1234 splits into goHundreds 12 and goRest 34; outGo 0 leaves both 0.
    if (t.outGo != 0) {
        s.goHundreds = (uint8_t)(t.outGo / 100);
        s.goRest = (uint8_t)(t.outGo % 100);
    }
}

}  // namespace

// Board 11 means board 0. Result -8 for a bad board or train, -1 when the next line holds another
// train (nothing changes), else 0. A train already current only gets its line refilled and any
// roll stopped; during a roll at timer 1..25 a new train waits on the third line; otherwise it
// takes the next line, and a board with no current train and no roll starts one.
int setBoardEntry(int16_t train, int16_t b) {
    if (b == 11) b = 0;
    if (b < 0 || b > 10 || train < 0) return -8;
    if (!validTrain(train)) return -8;
    int16_t* board = gD.boardState[b];
    int line;
    if (board[kBoardCurrent] == train) {
        line = kBoardCurrentLine;
        board[kBoardRollTimer] = 0;
    } else if (board[kBoardNext] != -1 && board[kBoardNext] != train) {
        return -1;
    } else if (board[kBoardRollTimer] >= 1 && board[kBoardRollTimer] <= 25 && board[kBoardNext] != train) {
        // A roll is under way: the train waits on the third line for the next roll.
        board[kBoardThird] = train;
        line = kBoardThirdLine;
    } else {
        board[kBoardNext] = train;
        line = kBoardNextLine;
        if (board[kBoardCurrent] == -1 && board[kBoardRollTimer] == 0) startRoll(b);
    }
    fillLine(gD.boardText[b][line], trainTable[train]);
    return 0;
}

// Train 9999 empties only the next line; a board of 91 or more takes the train off every board, a
// current line starting a roll and next and third fields set -1 without emptying their text; a
// negative train empties next and third and starts a roll. Result -8 for a board out of range,
// logged only for 9999.
int clearBoardEntry(int16_t train, int16_t b) {
    if (b == 11) b = 0;
    if (train == 9999) {
        if (b < 0 || b >= kBoards) {
            putDebugLog("【範囲外】発車標：%d", b);
            return -8;
        }
        emptyLine(b, kBoardNext, kBoardNextLine);
        return 0;
    }
    if (b >= 91) {
        for (int k = 0; k < kBoards; ++k) {
            int16_t* board = gD.boardState[k];
            if (board[kBoardCurrent] == train) {
                board[kBoardCurrent] = -1;
                if (!rolling(k)) startRoll(k);
            }
            if (board[kBoardNext] == train) board[kBoardNext] = -1;
            if (board[kBoardThird] == train) board[kBoardThird] = -1;
        }
        return 0;
    }
    if (b < 0 || b >= kBoards) return -8;
    int16_t* board = gD.boardState[b];
    if (train < 0) {
        emptyLine(b, kBoardNext, kBoardNextLine);
        emptyLine(b, kBoardThird, kBoardThirdLine);
        if (!rolling(b)) startRoll(b);
        return 0;
    }
    // The current line keeps the train until the roll has turned it over.
    if (board[kBoardCurrent] == train && !rolling(b)) startRoll(b);
    if (board[kBoardNext] == train) emptyLine(b, kBoardNext, kBoardNextLine);
    if (board[kBoardThird] == train) emptyLine(b, kBoardThird, kBoardThirdLine);
    return 0;
}

// Board b shows platform p, board 0 showing platform 11. The first pass starts a roll on a board
// whose platform is empty but still shows a current train, unless that train has just appeared or
// made its first move; a current train that is not valid counts as free and rolls.
void rollBoards() {
    for (int b = 0; b < kBoards; ++b) {
        int p = b == 0 ? 11 : b;
        int16_t* board = gD.boardState[b];
        int16_t current = board[kBoardCurrent];
        if (gD.zaisenTable[p].count != 0 || rolling(b) || current == -1) continue;
        int state = validTrain(current) ? trainTable[current].state : kTrainFree;
        if (state == kTrainAppeared || state == kTrainFirstMove) continue;
        startRoll(b);
        putTraceLog("●●●●● 幕回し  %d  at F  %d(%d)", b, current, state);
    }
    // The second pass hands the first train on an occupied platform to an idle board with no
    // current train: setBoardEntry then puts it on the next line (when that is free or already
    // holds it) and starts a roll; p 11 maps back to board 0.
    for (int b = 0; b < kBoards; ++b) {
        int p = b == 0 ? 11 : b;
        if (gD.zaisenTable[p].count == 0 || rolling(b) || gD.boardState[b][kBoardCurrent] != -1) continue;
        int16_t first = gD.zaisenTable[p].slot[0].train;
        setBoardEntry(first, (int16_t)p);
        setTrackLabel(first, (int16_t)p);
    }
}
