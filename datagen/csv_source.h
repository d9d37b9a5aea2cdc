// What every source-database reader shares: the user file in place of the shipped system file (copied
// out of the folder's asset archive into a temporary file), the code page test of a file, whole line
// reads into the reader's buffer, line cleaning, the scan formats with their carry-over of unread
// fields, numbers and their fit, the row errors, the reader messages and the dumps.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr const char* kSystemCopyPath = "Temp\\temptemp1980.tmp";

// One opened source: the user file, or the temporary copy of the system file, read line by line.
struct CsvSource {
    FILE* file = nullptr;
    int fromUser = 0;     // 1: the user file (its tables are dumped to the log)
    int copied = 0;       // 1: the temporary copy, deleted at the close
    char name[96] = {};   // the file the messages name: the user file, or the system file copied
    int lineNo = 0;       // the line last read, counted from 1 at the file's first line
    int rowErrors = 0;    // lines that the reader cannot take as they stand, each counted once
    int errorLine = 0;    // the line last counted among them
    int cut = 0;          // 1: the line just read was longer than the buffer
};

// Copies a system file (looked up in its folder's asset archive first, on disk second) into the
// temporary file: its lines byte for byte, each ended by a line feed. 0, or -1 with its log line.
int copySystemFile(const char* systemPath);

// Every opening below checks that the file is code page 932 text (no UTF-8 byte-order mark, not
// UTF-8 with characters beyond ASCII, no byte sequence that the code page lacks); a file that is not
// is refused: logged, shown with the line concerned, and the result is -2.

// The user file when it opens, else the system file through its temporary copy. 0, -1 after the
// system-file failure was logged and shown, -2 refused.
int openCsvSource(CsvSource* source, const char* userPath, const char* systemPath);
// The system file alone, through its temporary copy: 0, -1 or -2 as above.
int openSystemCopy(CsvSource* source, const char* systemPath);
// An optional user file without a system file: 0, -1 after "任意ユーザファイル" was logged, -2 refused.
int openOptionalUserFile(CsvSource* source, const char* userPath);
// A user file that the caller tells missing itself: 0, -1 missing (nothing logged), -2 refused.
int openUserFile(CsvSource* source, const char* userPath);
// Closes the source and deletes a temporary copy.
void closeCsvSource(CsvSource* source);

// Reads the next whole line as the runtime's text-mode line read does, into a buffer of the reader's
// size: the line feed kept, a carriage return before it dropped. A line longer than the buffer gives
// its first size - 1 bytes and the rest of it is skipped (a line end that follows them at once
// belongs to it); such a line, and one with a NUL byte (read as a blank), is the row's error, logged
// with the file and line. 1, or 0 at the end.
int readSourceLine(CsvSource* source, char* buffer, int size);
// Skips count header lines, each whole.
void skipSourceLines(CsvSource* source, char* buffer, int size, int count);

// A fault of the line just read: logged by the caller, counted here once per line.
void countRowError(CsvSource* source);
// 1 when the number that the text reads as (csvNumber, without its clamp) lies in min..max; else the
// row's error, logged with the file and line, and 0.
int numberFits(CsvSource* source, const char* text, long long min, long long max);
// The text's number for a 16-bit field (csvNumber), its fit checked by numberFits.
int16_t sourceNumber16(CsvSource* source, const char* text);
// "h:m" as 60h + m (csvClockMinutes) for a 16-bit field; a time that does not fit is the row's
// error, and so is one whose minute that many minutes earlier (kept in another field) does not.
int16_t sourceClock16(CsvSource* source, const char* text, int earlier = 0);
// The end of a reader's file, before its close. Row errors: logged and shown, -2. A mandatory file
// with no record: logged and shown, -1. Else 0.
int endOfSource(CsvSource* source, int records, int mandatory);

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
