// Run numbers (運番): the units of cars that work a sequence of trains. A train may not appear while
// a unit it needs is still working another train or has only just finished one. Not saved (the
// set-up rebuilds the table after a load); main thread only, no lock.
#pragma once

#include <cstdint>

struct RunNumberEntry {
    int16_t runNo;  // 0 a free entry
    int16_t train;  // the train that holds the run number
    int16_t state;  // 1 in use, 2 finished and counting down, 3 out at an external turnaround
};

constexpr int kRunNumberEntries = 64;
extern RunNumberEntry runNumberTable[kRunNumberEntries];

// Every entry free.
void clearRunNumberTable();
// 1 when an entry holds a run number above 0 (a save notes it, so a load rebuilds the table).
int runNumbersHeld();
// 0 the train may appear; -1 it must wait (only trains not yet appeared are gated).
int checkRunNumbers(int16_t train);
// checkRunNumbers < 0, answered from a lookup of the run numbers the table holds, built at the first
// question after runNumbersChanged: for phase 1 of the step, which asks it of every train waiting to
// appear in every tick. 1 the train must wait.
int appearanceWaitsForUnit(int16_t train);
// appearanceWaitsForUnit for a train not yet appeared whose run numbers are a and b, without reading its
// record: 1 it must wait, 0 it may appear, -1 the lookup cannot tell (a unit is out at a turnaround or
// an entry holds a negative number): ask appearanceWaitsForUnit then.
int unitsWaitedFor(int16_t a, int16_t b);
// The table may have changed since the lookup was built: the next question builds it again. Every
// writer of the table between two questions calls it (the step calls it at the start of phase 1 and
// after each appearance).
void runNumbersChanged();
// Enters the train's run numbers as it appears (a returning train of an external turnaround takes its
// unit's entries over). 0 at least one entry written or taken over, -1 none.
int registerRunNumbers(int16_t train);
// Marks the train's held run numbers finished as it leaves over an outside line and sets its
// countdown. 0 when an entry was found, -1 otherwise.
int finishRunNumbers(int16_t train);
// 1 when the train turns round outside the station (its turnaround location is such a platform).
int isExternalTurnaroundTrain(int16_t train);
// The table as a load leaves it: empty; when the saved game held run numbers (runNumbersSaved), one
// entry per train from the trains' held run numbers, in train order, then the flag cleared. The
// number of entries made.
int rebuildRunNumberTable();
