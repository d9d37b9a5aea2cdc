// The data-generation tool's start-time snapshots U0 to U6 as one set, replaced all or nothing.
// During the day each is written under a staging name beside its place ("user\\<prefix>U3.new.bin").
// At the day's normal end, when every snapshot the day reached was written, the set is swapped: a
// journal ("user\\<prefix>Uswap.txt") names the snapshots of the new set, the earlier files are moved
// aside ("U3.old.bin"), the staged ones take their names, the journal goes and then the earlier files.
// A step that fails moves back what was moved. At every moment the names the runtime loads hold files
// of one timetable only, and a run killed during the swap leaves the journal, from which the next run
// finishes the swap (when a new file already stands in its place) or undoes it.
#pragma once

constexpr int kToolSnapshotCount = 7;

// At the start of the tool's day: a swap that an interrupted run left is finished or undone, the
// staging and earlier files that a run left behind are removed, and no snapshot of this run is
// written yet. When the interrupted swap cannot be settled, its files stay as they are and this run
// writes no snapshot (each fails with the reason). Main thread.
void beginToolSnapshots();
// Writes snapshot k (0..6) of the running game under its staging name, durably. 0, or -1 (the
// writer's own log line is kept as the reason for the end message).
int writeToolSnapshot(int k);
// At the day's normal end, after the kit has ended. When a snapshot the day reached could not be
// written, the staged files go and the earlier set stays as it was; otherwise the new set takes the
// place of the earlier one (a start time the day did not reach keeps no snapshot). What is missing or
// failed is named in a message box and in the log: with the error icon when a snapshot, the swap or a
// line of the log failed, without it when the day only did not reach a start time. 0 every snapshot
// reached and in place; 1 only start times not reached; -1 a snapshot, the swap or a log line failed.
int finishToolSnapshots();
// A day that stopped before its end: the staging files go, the earlier set stays as it was.
void dropToolSnapshots();
