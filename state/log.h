// The run's text log "%sx.log": one line per entry, each appended with its own open, write and close
// so lines from the main thread and the sound-loading thread never mix.
#pragma once

// Appends "yy/mm/dd hh:mm:ss message\n". 0, or -1 when the file cannot be opened (nothing written).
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

// Empties the log (program start).
void clearLogFile();
// The log file's system path, "%sx.log" with the run prefix.
const char* logFileName();
