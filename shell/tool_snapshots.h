// The data-generation tool's start-time snapshots U0 to U6 as one set. During the day each is written
// under a staging name beside its place ("user\\<prefix>U3.new.bin"); only the day's normal end puts
// the new set in the place of the one before, so that user/ never holds snapshots of two timetables:
// an interrupted run leaves the earlier set whole, and an ended one leaves only its own.
#pragma once

constexpr int kToolSnapshotCount = 7;

// At the start of the tool's day: the staging files that an interrupted run left behind are removed
// and no snapshot of this run is written yet. Main thread.
void beginToolSnapshots();
// Writes snapshot k (0..6) of the running game under its staging name, durably. 0, or -1 (the
// writer's own log line is kept as the reason for the end message).
int writeToolSnapshot(int k);
// At the day's normal end, after the kit has ended: every snapshot of the earlier set goes, then the
// ones this run wrote take their names. A start time without a new snapshot is named in a message
// box and in the log: with the error icon when a snapshot or a line of the log could not be
// written, without it when the day only did not reach that start time. 0 every snapshot reached and
// written; 1 only start times not reached; -1 a snapshot or a log line lost.
int finishToolSnapshots();
// A day that stopped before its end: the staging files go, the earlier set stays as it was.
void dropToolSnapshots();
