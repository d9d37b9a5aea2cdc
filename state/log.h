// The run's text log "%sx.log": one line per entry, each appended with its own open, write and close
// so lines from the main thread and the sound-loading thread never mix.
#pragma once

// Appends "yy/mm/dd hh:mm:ss message\n". 0, or the open's error number (an errno value, above 0) when
// the file cannot be opened (nothing written).
int writeLogLine(const char* message);
// The message functions take a printf format (checked by the compiler); pass outside text as "%s".
// Messages are cut to 509 bytes on a character boundary. Always written.
int putLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// logLevel 2 or 3.
int putDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// logLevel 2 or 3, behind the game time "hh:mm(minute-tick): ".
int putTimedLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// logLevel 2 only (the simulation trace), with the game-time prefix.
int putTraceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// logLevel 2 only: the game-time prefix, then the train's index, state, number, name and places.
int putTrainLog(int train, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Empties the log (program start); the count of lost lines starts again from 0.
void clearLogFile();
// The lines that could not be written since the log was emptied (its file could not be opened or
// written; emptying it counts too). Any thread.
int lostLogLines();
// How many messages putLog has written on this thread, and the text of the last one (without the
// date): what a caller that saw a write fail can tell its user that the writer logged.
long putLogCount();
const char* lastPutLogMessage();
// No line lost and no message noted (as a program starts).
void resetLogState();
// The log file's system path, "%sx.log" with the run prefix.
const char* logFileName();
