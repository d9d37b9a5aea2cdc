// The platform, line and vehicle databases: stop nodes and keys per location, the lines with their
// directions and reachable locations, the vehicle names and their sound numbers.
#include <cstdio>
#include <cstring>

#include "datagen/csv_source.h"
#include "datagen/databases.h"
#include "kit/files.h"
#include "kit/text.h"
#include "state/game_data.h"
#include "state/run_context.h"

// Line names by location, set to "---" by readRosenDB until a row names the location, and cleared
// to empty strings by resetWorldDatabases.
char rosenName[30][32];
// Per location, the rosenDir value of the last row entered. It stays 0 where no row was entered,
// while gD.rosenDir holds -1 there.
int32_t rosenDirCopy[30];
// Per location, the rosenDirCheck value of the last row entered, and 0 where none was, like
// rosenDirCopy.
int32_t rosenDirCheckCopy[30];
// Vehicle names by slot. readSharyoDB resets slots 1 and up to "---" but leaves slot 0 as it is.
char sharyoName[kVehicleSlots][32];

// [SECTION] platforms

int readBansenDB() {
    char userPath[96], systemPath[96];
    userCsvPath(userPath, sizeof userPath, "BansenDB");
    systemCsvPath(systemPath, sizeof systemPath, "BansenDB");
    CsvSource source;
    // A nonzero code from opening ends the read, and that code is returned unchanged.
    if (int refused = openCsvSource(&source, userPath, systemPath)) return refused;

    // Every location starts at -1, so a location with no row reads as absent and is dumped as -1s.
    for (int l = 0; l < kLocations; ++l) {
        gD.bansenKind[l] = gD.bansenKey[l] = gD.baSjo[l] = gD.baNjo[l] = -1;
        for (int k = 0; k < 13; ++k) gD.stopNodeS[l][k] = gD.stopNodeN[l][k] = -1;
    }
    // There are 32 fields: the first ten end at a comma, and the later ones also end at a space so
    // padding after commas is skipped. Fields 0 to 30 are stored; the last one is not.
    static const char* const kFormat =
        "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^, ], %[^, ], %[^, ], %[^, ], %[^, ], "
        "%[^, ], %[^, ], %[^, ], %[^, ], %[^, ],%[^, ], %[^, ], %[^, ], %[^, ], %[^, ], %[^, ], %[^, ], %[^, ], "
        "%[^, ], %[^, ], %[^, ], %s";
    char line[256];
    // Two header lines are skipped. dataLine then counts only the lines after them, so a message
    // names the data line, not the file line.
    skipSourceLines(&source, line, sizeof line, 2);
    ScanFields f;
    int dataLine = 0, entered = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        ++dataLine;
        blankControlChars(line);
        // A blank line would enter the row before it again, as location 0.
        if (blankLine(line)) continue;
        scanFields(line, kFormat, &f);
        int l = csvNumber(f.text[0]);
        // An out-of-range location is reported and its row dropped, and the reset values of other
        // rows stay.
        if (l < 0 || l >= kLocations) {
            readerMessage("番線データ：%d行目のデータが不正です。%d", dataLine, l);
            continue;
        }
        gD.bansenKind[l] = sourceNumber16(&source, f.text[1]);
        gD.bansenKey[l] = sourceNumber16(&source, f.text[2]);
        gD.stopNodeS[l][0] = sourceNumber16(&source, f.text[3]);
        // The twelve fields after the first stop node are stored in reverse. Field 4 (k=1) goes to
        // slot 13-1=12, and field 15 (k=12) goes to slot 1.
        for (int k = 1; k <= 12; ++k) gD.stopNodeS[l][13 - k] = sourceNumber16(&source, f.text[3 + k]);
        gD.stopNodeN[l][0] = sourceNumber16(&source, f.text[16]);
        // The north block repeats the layout from field 16: field 17 lands in slot 12 and field 28
        // in slot 1.
        for (int k = 1; k <= 12; ++k) gD.stopNodeN[l][13 - k] = sourceNumber16(&source, f.text[16 + k]);
        // In the file the N entry (field 29) comes before the S entry (field 30), the reverse of
        // the node blocks.
        gD.baNjo[l] = sourceNumber16(&source, f.text[29]);
        gD.baSjo[l] = sourceNumber16(&source, f.text[30]);
        ++entered;
    }
    const int result = endOfSource(&source, entered, 1);
    // The flag is taken before the source is closed on the next line.
    int fromUser = source.fromUser;
    closeCsvSource(&source);

    // The dump is written only when the rows came from the user file, and a log that fails to open
    // just returns the read result.
    if (!fromUser) return result;
    FILE* log = openDumpLog();
    if (!log) return result;
    for (int l = 0; l < kLocations; ++l) {
        std::fprintf(log, "bansen> %d = %d %d : \t", l, gD.bansenKind[l], gD.bansenKey[l]);
        for (int k = 0; k < 13; ++k) std::fprintf(log, "%d ", gD.stopNodeS[l][k]);
        std::fprintf(log, "\nbansen> \t baSjo=%d", gD.baSjo[l]);
        std::fprintf(log, "\nbansen>   -        \t");
        for (int k = 0; k < 13; ++k) std::fprintf(log, "%d ", gD.stopNodeN[l][k]);
        std::fprintf(log, "\nbansen> \t baNjo=%d", gD.baNjo[l]);
        std::fprintf(log, "\n");
    }
    std::fprintf(log, "bansen> 番線データ：%d 項目を入力しました。\n\n", entered);
    std::fclose(log);
    return result;
}

// [SECTION] lines

int readRosenDB() {
    char userPath[96], systemPath[96];
    userCsvPath(userPath, sizeof userPath, "RosenDB");
    systemCsvPath(systemPath, sizeof systemPath, "RosenDB");
    CsvSource source;
    if (int refused = openCsvSource(&source, userPath, systemPath)) return refused;

    for (int l = 0; l < kLocations; ++l) {
        gD.rosenDir[l] = gD.rosenStart[l] = gD.rosenHome[l] = -1;
        gD.rosenDirCheck[l] = gD.rosenExit[l] = gD.rosenLength[l] = -1;
        for (int k = 0; k < 14; ++k) gD.rosenNext[l][k] = -1;
        std::snprintf(rosenName[l], sizeof rosenName[l], "---");
        rosenDirCopy[l] = 0;
        rosenDirCheckCopy[l] = 0;
    }
    // There are 23 fields: the name, the location, six values, and fields 8 to 21 for the fourteen
    // next locations. Field 22 is not stored.
    static const char* const kFormat =
        "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],"
        "%[^,],%[^,],%[^,],%[^,],%[^,],%s";
    char line[128];
    skipSourceLines(&source, line, sizeof line, 1);
    ScanFields f;
    int entered = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        // Unlike readBansenDB, messages here use the source's own line count.
        const int lineNo = source.lineNo;
        blankControlChars(line);
        if (blankLine(line)) continue;
        scanFields(line, kFormat, &f);
        // The location is the second field; the name comes first.
        int l = csvNumber(f.text[1]);
        if (l < 0 || l >= kLocations) {
            readerMessage("路線データ：%d行目のデータが不正です。%d", lineNo, l);
            continue;
        }
        // A row with no name, or with a length of 0 or less and a first next value below 0, is
        // skipped. For example, length 0 and field 8 = -1 is skipped, while length 0 and field 8 =
        // 3 is kept.
        if (f.text[0][0] == '\0' || (csvNumber(f.text[7]) <= 0 && csvNumber(f.text[8]) < 0)) {
            if (source.fromUser) readerMessage("路線データ：%d行目のデータをコメント処理しました。%d", lineNo, l);
            continue;
        }
        gD.rosenDir[l] = sourceNumber16(&source, f.text[2]);
        gD.rosenStart[l] = sourceNumber16(&source, f.text[3]);
        gD.rosenHome[l] = sourceNumber16(&source, f.text[4]);
        gD.rosenDirCheck[l] = sourceNumber16(&source, f.text[5]);
        gD.rosenExit[l] = sourceNumber16(&source, f.text[6]);
        gD.rosenLength[l] = sourceNumber16(&source, f.text[7]);
        cp932Copy(rosenName[l], sizeof rosenName[l], f.text[0]);
        for (int k = 0; k < 14; ++k) gD.rosenNext[l][k] = sourceNumber16(&source, f.text[8 + k]);
        // The copies are taken only for entered rows, so skipped locations keep 0 here but -1 in
        // gD.
        rosenDirCopy[l] = gD.rosenDir[l];
        rosenDirCheckCopy[l] = gD.rosenDirCheck[l];
        ++entered;
    }
    const int result = endOfSource(&source, entered, 1);
    int fromUser = source.fromUser;
    closeCsvSource(&source);

    if (!fromUser) return result;
    FILE* log = openDumpLog();
    if (!log) return result;
    for (int l = 0; l < kLocations; ++l) {
        std::fprintf(log, "rosen> %s : %d = %d %d %d %d %d %d : \t", rosenName[l], l, gD.rosenDir[l], gD.rosenStart[l],
                     gD.rosenHome[l], gD.rosenDirCheck[l], gD.rosenExit[l], gD.rosenLength[l]);
        for (int k = 0; k < 14; ++k) std::fprintf(log, "%d ", gD.rosenNext[l][k]);
        std::fprintf(log, "\n");
    }
    std::fprintf(log, "rosen> 路線データ：%d 項目を入力しました。\n\n", entered);
    std::fclose(log);
    return result;
}

// [SECTION] vehicles

namespace {

int soundNumber(const char* text) {
    int v = csvNumber(text);
    // Sound numbers outside 14 to 32 become 28: 5 gives 28, and 20 stays 20.
    return v >= 14 && v <= 32 ? v : 28;
}

// Only fields 0 to 2 are used; the last two scanned fields are ignored.
void storeVehicle(int slot, const ScanFields& f) {
    cp932Copy(sharyoName[slot], sizeof sharyoName[slot], f.text[0]);
    gD.sharyoClass[slot][0] = (int16_t)soundNumber(f.text[1]);
    gD.sharyoClass[slot][1] = (int16_t)soundNumber(f.text[2]);
}

constexpr const char* kVehicleFormat = "%[^,],%[^,],%[^,],%[^,],%s";

// A blank line is a vehicle too: the vehicle codes are the slot numbers, and they choose the train
// pictures in a user's own vehicle sheet, so every line after a blank one must keep the code its
// place in the file gives it. The name of such a slot is the bare line end (a name no train can
// give), and its sounds carry over from the line before, as every field the scan does not reach.
void scanVehicleLine(const char* line, ScanFields* f) {
    if (line[0] == '\n') {
        std::snprintf(f->text[0], sizeof f->text[0], "\n");
        return;
    }
    scanFields(line, kVehicleFormat, f);
}

}  // namespace

int readSharyoDB() {
    // Sound numbers are not reset, so a slot no sheet reaches keeps its earlier sharyoClass
    // values.
    for (int s = 1; s < kVehicleSlots; ++s) std::snprintf(sharyoName[s], sizeof sharyoName[s], "---");

    char ownSet[96];
    // The picture file is only probed for existence and is closed at once.
    std::snprintf(ownSet, sizeof ownSet, "user\\%sPngDataT.png", runPrefix);
    int userVehicleSet = 0;
    if (FILE* probe = openFile(ownSet, "rb")) {
        std::fclose(probe);
        userVehicleSet = 1;
    }
    char line[512];
    // With the user's own picture set the system sheet is skipped entirely, and the user sheet
    // fills slots from 1.
    if (userVehicleSet) {
        readerMessage("拡張ユーザ車両ファイル %s を検出しました。標準の車両ファイル(%d)は使用しません。", ownSet, systemDataYear);
    } else {
        readerMessage("標準の車両ファイル(%d)を使用します。", systemDataYear);
        char systemPath[96];
        systemCsvPath(systemPath, sizeof systemPath, "SharyoDB");
        CsvSource copy;
        if (int refused = openSystemCopy(&copy, systemPath)) return refused;
        ScanFields f;
        int slot = 1;
        // The system sheet fills at most slots 1 to 159, stopping early at an "END" row or at the
        // file end.
        while (slot <= 159 && readSourceLine(&copy, line, sizeof line)) {
            blankControlChars(line);
            scanVehicleLine(line, &f);
            if (std::strcmp(f.text[0], "END") == 0) break;
            storeVehicle(slot++, f);
        }
        // slot-1 is the number of slots stored. A nonzero result returns before the user sheet is
        // read.
        const int result = endOfSource(&copy, slot - 1, 1);
        closeCsvSource(&copy);
        if (result != 0) return result;
    }

    char userPath[96];
    userCsvPath(userPath, sizeof userPath, "SharyoDB");
    CsvSource source;
    // A return of -1 from opening means the user sheet is absent and counts as success (0). In
    // that case no dump log is written.
    if (int absent = openOptionalUserFile(&source, userPath)) return absent == -1 ? 0 : absent;
    ScanFields f;
    int slot = userVehicleSet ? 1 : 0;  // 0: before the "ZZZ2" row
    int lastSlot = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        blankControlChars(line);
        scanVehicleLine(line, &f);
        if (std::strcmp(f.text[0], "END") == 0) break;
        // Without the own picture set, user rows are ignored until the "ZZZ2" row. That row itself
        // goes to slot 160 and the next rows to 161 and on.
        if (slot == 0) {
            if (std::strcmp(f.text[0], "ZZZ2") != 0) continue;
            slot = 160;
        }
        if (slot >= kVehicleSlots) break;
        storeVehicle(slot, f);
        // lastSlot is the highest slot written from the user sheet. It stays 0 if no user row was
        // stored, and then the dump lists no vehicles.
        lastSlot = slot++;
    }
    const int result = endOfSource(&source, lastSlot, 0);
    closeCsvSource(&source);

    FILE* log = openDumpLog();
    if (!log) return result;
    // The dump covers slots 1 to lastSlot. After a "ZZZ2" section this includes the system sheet's
    // slots below 160.
    for (int s = 1; s <= lastSlot; ++s)
        std::fprintf(log, "sharyo> %d = %s (%d %d)\n", s, sharyoName[s], gD.sharyoClass[s][0], gD.sharyoClass[s][1]);
    std::fprintf(log, "sharyo> 車両データ：%d 項目を入力しました。\n\n", lastSlot);
    std::fclose(log);
    return result;
}

// Only the arrays of this file are cleared; the gD tables keep their values.
void resetWorldDatabases() {
    std::memset(rosenName, 0, sizeof rosenName);
    std::memset(rosenDirCopy, 0, sizeof rosenDirCopy);
    std::memset(rosenDirCheckCopy, 0, sizeof rosenDirCheckCopy);
    std::memset(sharyoName, 0, sizeof sharyoName);
}
