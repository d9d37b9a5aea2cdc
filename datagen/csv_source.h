// What every source-database reader shares: the user file in place of the shipped system file (copied
// out of the folder's asset archive into a temporary file), line reads in fixed pieces, line cleaning,
// the scan formats with their carry-over of unread fields, numbers, the reader messages and the dumps.
#pragma once

#include <cstdio>

constexpr const char* kSystemCopyPath = "Temp\\temptemp1980.tmp";

// One opened source: the user file, or the temporary copy of the system file.
struct CsvSource {
    FILE* file = nullptr;
    int fromUser = 0;  // 1: the user file (its tables are dumped to the log)
    int copied = 0;    // 1: the temporary copy, deleted at the close
};

// Copies a system file (looked up in its folder's asset archive first, on disk second) line by line
// into the temporary file. 0, or -1 with its log line.
int copySystemFile(const char* systemPath);

// The user file when it opens, else the system file through its temporary copy. 0, or -1 after the
// system-file failure was logged and shown.
int openCsvSource(CsvSource* source, const char* userPath, const char* systemPath);
// An optional user file without a system file: 0, or -1 after "任意ユーザファイル" was logged.
int openOptionalUserFile(CsvSource* source, const char* userPath);
// Closes the source and deletes a temporary copy.
void closeCsvSource(CsvSource* source);

// Reads one line as the runtime's text-mode line read does: at most size - 1 bytes, the line feed
// kept, a carriage return before it dropped; a longer line comes in pieces. 1, or 0 at the end.
int readCsvLine(FILE* file, char* buffer, int size);
// Skips count lines (pieces of the reader's buffer size).
void skipCsvLines(FILE* file, char* buffer, int size, int count);

// Bytes 0..31 become blanks, except the last byte of the line (normally its line feed).
void blankControlChars(char* line);
// 1 when the line holds nothing but white space.
int blankLine(const char* line);

// A decimal integer as the runtime reads one: leading white space and a sign allowed, reading stops at
// the first non-digit; 0 without a number. Values beyond the int range are held at its ends.
int csvNumber(const char* text);
// "h:m" as 60h + m; a text without ':' gives 0.
int csvClockMinutes(const char* text);

// The fields of one scan format, kept from line to line: a field that a line does not reach keeps the
// text it had before (empty before the first line).
constexpr int kScanFieldBytes = 64;
constexpr int kMaxScanFields = 32;
struct ScanFields {
    char text[kMaxScanFields][kScanFieldBytes] = {};
    int room[kMaxScanFields];  // characters a field may hold; 9 unless the reader names another room
    ScanFields();
};
// Scans the line with a format of "%[^,]", "%[^, ]" and "%s" fields, blanks (skip white space) and
// commas; no field takes the line feed. Scanning stops at the first field that is empty or longer than its room: an empty field and
// the later ones keep their text; a longer field reads as empty and the later ones keep their text.
// The number of fields read.
int scanFields(const char* line, const char* format, ScanFields* fields);

// A reader's message to the log, whatever the log level.
void readerMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The system-file failures: logged, shown with the error icon under the window caption.
void systemFileFailure(const char* systemPath);
void systemCopyOpenFailure();

// The log file "%sx.log" opened for appending, for a dump of plain lines; nullptr when it cannot be.
FILE* openDumpLog();
// The dumps pause for a line from the console (only when there is one).
void pauseForConsoleLine();

// File names of the user and the system databases ("user\\%dUser<name>.csv", "%s%s\\%d<name>.csv").
void userCsvPath(char* out, int size, const char* name);
void systemCsvPath(char* out, int size, const char* name);
