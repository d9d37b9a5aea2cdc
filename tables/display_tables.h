// The display tables the simulation fills and the screens draw (track labels, boards, ticker, approach
// queues). Plain data code: no drawing here, so the simulation may link it. The tables are fields of
// gD and are saved with it; every function runs on the main thread.
#pragma once

#include <cstdint>

// The latest departure or arrival minute posted to the ticker; not saved.
extern int16_t lastEventMinute;

// ---- reset ----------------------------------------------------------------------------------------

// Sets the ticker, approach queues, labels, boards, platform requests, highlights and the selection to
// their empty values (the ticker texts are left: nothing reads them while their entry is free).
// Called once per run at start-up, before any save or snapshot is loaded. Always 0.
int resetDisplayTables();

// ---- event ticker ---------------------------------------------------------------------------------

// Posts a train's arrival (kind 1) or departure (kind 0) as the newest ticker line and writes the line
// to the log at every level. Raises lastEventMinute; moves an early arrival at a platform to its
// scheduled minute. Called by the simulation step. Always 0 (a bad train index posts nothing).
int postTrainEvent(int16_t train, int16_t kind);
// Moves the live entries (timer not 0) to the front in their order, with their texts; the entries
// behind them become free ({-1, 0, 0}, empty text). The number of live entries. Used by the posting
// and by the ticker's drawing, which ages the entries.
int compactTicker();

// ---- track labels (locations 0..19, two label slots each) -------------------------------------------

// Writes the train's label into a slot of location p: 0 done; -8 p outside 0..19 or a bad train
// index; -4 the train's outNumber is 0 (no label); -1 both slots hold other trains.
int setTrackLabel(int16_t train, int16_t p);
// Empties the labels of every location whose occupancy count is 0, then removes the train from p:
// 0 done; -1 the train is on neither slot of p; -8 p in 20..90 (or below 0). p of 91 or more removes
// the train from every location; a negative train empties both slots of p.
int clearTrackLabel(int16_t train, int16_t p);
// The station-name index of a destination text (user names first in the user-data builds); 63 when
// the name is not in the tables.
int findStationByName(const char* name);

// ---- departure boards (boards 1..10 of platforms 1..10, board 0 of platform 11) ---------------------

// The six words of a board's boardState entry, and its three lines in boardText.
enum BoardField : int { kBoardCurrent = 0, kBoardRollTimer = 1, kBoardNext = 2, kBoardMark = 3, kBoardThird = 4 };
enum BoardLine : int { kBoardCurrentLine = 0, kBoardNextLine = 1, kBoardThirdLine = 2 };
constexpr int16_t kBoardRollTicks = 30;  // drawing ticks of one roll

// Reports the train to board b (11 means board 0): 0 done; -1 the next line holds another train; -8 b
// outside 0..11 or a bad train index.
int setBoardEntry(int16_t train, int16_t b);
// Removes the train from board b (11 means board 0; 91 or more: every board; a negative train: the
// next and third lines; train 9999: the next line only). 0 done; -8 b in 12..90 (or below 0).
int clearBoardEntry(int16_t train, int16_t b);
// Once per game minute: starts a roll on every board whose platform is empty while it still shows a
// train, and fills empty boards from the trains standing at their platforms.
void rollBoards();
