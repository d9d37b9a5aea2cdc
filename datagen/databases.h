// The data-generation tool's readers of the CSV source databases: they fill the train table and the
// world parts of gD before the kit starts. Main thread, once per run.
#pragma once

#include <cstdint>

// [SECTION] platform, line and vehicle databases

constexpr int kVehicleSlots = 200;  // vehicle codes 1..199
extern char rosenName[30][32];      // line names by location, "---" unset
extern int32_t rosenDirCopy[30];
extern int32_t rosenDirCheckCopy[30];
extern char sharyoName[kVehicleSlots][32];

// 0; -1 when a needed system file could not be read or the file held no record; -2 when the file was
// refused (not code page 932 text) or had rows with errors. Each after its message box.
int readBansenDB();
int readRosenDB();
int readSharyoDB();

// [SECTION] train database, formation and operation tables

constexpr int kFormationRecords = 127;
constexpr int kOperationRecords = 1023;
struct FormationRecord {
    int32_t number;
    int32_t vehicle[10];  // -1 no car
};
struct OperationRecord {
    int32_t kFlag;      // 1: the train number was written with a leading "K"
    int32_t trainNumber;
    int32_t suffix;     // 0 none, 1 "M", 2 "D"
    int32_t direction;  // 0 none, 1 "F", 2 "B"
    int32_t formation;
};
// Record k (1..count) is at index k - 1.
extern FormationRecord unyouhyouTable[kFormationRecords];
extern int32_t unyouhyouCount;
extern OperationRecord unyouTable[kOperationRecords];
extern int32_t unyouCount;
// The formation and operation rows with errors that readUnyouDB found (rows beyond the tables' room,
// which are not read, and rows that cannot be read as they stand): counted among the errors of the
// train database that follows.
extern int32_t unyouRowErrors;

// The readers' tables as a program starts (every byte 0): the line and vehicle names, and the
// formation and operation records.
void resetWorldDatabases();
void resetTrainDatabases();

// 0 read without errors, minus the number of errors, -1 when the file is missing or holds no train, -2
// when it was refused (not code page 932 text).
int readTrainDB();
// 0, -1 when a file is missing (a missing formation table leaves both tables empty), -2 when one was
// refused (not code page 932 text).
int readUnyouDB();
// -1 for "", the location 12..29 of that line name, else the text's number.
int findRosenByName(const char* text);
// findRosenByName for a 16-bit field: a number that does not fit is the row's error of the source.
struct CsvSource;
int16_t findRosenFitted(CsvSource* source, const char* text);
// 0 for "", 255 for "-...", the first code 1..199 of that name; 159 at an empty name, else 199.
int findSharyoByName(const char* text);
// The record number (1..) of the first formation with that number, -1 when none.
int findUnyouhyou(int number);
// A single formation's record number, F + 1000 B for a front and back pair, -2 only a back, -3 only a
// front, -1 nothing or a formation missing from the formation table.
int findUnyou(int kFlag, int trainNumber, int suffix);
void dumpTrainDB();

// [SECTION] path, coordinate, name, type, lock and layout databases

// 0, -1 and -2 as readBansenDB (a path needs its node line and its angle line to count as a record).
int readPathBase();
// 0, -1 when the optional file is absent (the run goes on), -2 as readBansenDB.
int readStationDB();
int readTrainNameDB();
int readShubetsuDB();
// 0, -1 and -2 as readBansenDB; an absent lock, panel or board layout file ends the reading with 0, and
// a refused one gives -2.
int readZahyouBase();

// All readers in the start-up's order. 0, or -1 when the run must end (the reader has told why).
int readSourceDatabases();
