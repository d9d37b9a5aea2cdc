// The path, coordinate, name, type, lock and layout databases: base paths through the track nodes, the
// nodes' screen positions, user destination and train names, train types, lock pairs and the screen
// layout of the locations, panels and departure boards.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "datagen/csv_source.h"
#include "datagen/databases.h"
#include "kit/files.h"
#include "kit/text.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/train_record.h"

// [SECTION] base paths

namespace {

// The slot where p stops advancing: once it is reached, each further angle line overwrites this
// last slot, and pathCount stays kLastPath.
constexpr int kLastPath = kPaths - 1;
constexpr int kPathFields = 132;

// The comma-ended fields of a path line, each cut to 15 characters. The number of fields.
int pathFields(const char* line, char (*fields)[16]) {
    // Only fields ended by a comma count: "A,B,C" yields "A" and "B" and drops "C". Characters
    // past the 15th are dropped, and the fields stop at 132.
    int count = 0, length = 0;
    for (const char* p = line; *p && count < kPathFields; ++p) {
        if (*p == ',') {
            fields[count][length] = '\0';
            ++count;
            length = 0;
        } else if (length < 15) {
            fields[count][length++] = *p;
        }
    }
    return count;
}

}  // namespace

int readPathBase() {
    char userPath[96], systemPath[96];
    userCsvPath(userPath, sizeof userPath, "PathBase");
    systemCsvPath(systemPath, sizeof systemPath, "PathBase");
    CsvSource source;
    if (int refused = openCsvSource(&source, userPath, systemPath)) return refused;

    static char line[1000];
    static char fields[kPathFields][16];
    skipSourceLines(&source, line, sizeof line, 1);
    int p = 0;
    // A head column giving a value below 0, as an empty field does, repeats the line before.
    // Before any line it repeats 0.
    int previous[3] = {0, 0, 0};
    while (readSourceLine(&source, line, sizeof line)) {
        blankControlChars(line);
        int n = pathFields(line, fields);
        // Every line writes its heads into slot p, but only an angle line advances p. A path
        // therefore keeps the heads of its angle line.
        int16_t* heads[3] = {&gD.pathFrom[p], &gD.pathTo[p], &gD.pathNo[p]};
        for (int k = 0; k < 3 && k < n; ++k) {
            int v = findRosenByName(fields[k]);
            if (v < 0) v = previous[k];
            else if (!(v >= 12 && v < kLocations && std::strcmp(rosenName[v], fields[k]) == 0))
                numberFits(&source, fields[k], INT16_MIN, INT16_MAX);
            *heads[k] = (int16_t)v;
            previous[k] = v;
        }
        // A line with fewer than four fields carries only heads and adds no path.
        if (n < 4) continue;
        // The angle-correction line closes a path: p moves on only here. Its values fill only as
        // many slots as the line has, and later slots keep what they held.
        if (std::strcmp(fields[3], "角度補正") == 0) {
            for (int k = 0; 4 + k < n; ++k) gD.pathAngle[p][k] = sourceNumber16(&source, fields[4 + k]);
            if (p < kLastPath) ++p;
            continue;
        }
        // A node line ends at its second 0. For example, 5,0,3,0,7 stores 5 0 3 -1 -1, and 5,0,0,7
        // stores 5 -1 -1 -1, because an adjacent earlier 0 also turns to -1. Fields after the end
        // are not range-checked.
        int zeros = 0;
        for (int k = 0; 4 + k < n; ++k) {
            int v = -1;
            if (zeros < 2) {
                numberFits(&source, fields[4 + k], INT16_MIN, INT16_MAX);
                v = csvNumber(fields[4 + k]);
            }
            if (zeros < 2 && v == 0 && ++zeros == 2) {
                v = -1;
                if (k > 0 && gD.pathNode[p][k - 1] == 0) gD.pathNode[p][k - 1] = -1;
            }
            gD.pathNode[p][k] = (int16_t)v;
        }
    }
    gD.pathCount = (int16_t)p;
    // p is the record count, so a file without any angle line reads as holding no record.
    const int result = endOfSource(&source, p, 1);
    // This is read before the source is closed, since only a user file is dumped to the log.
    int fromUser = source.fromUser;
    closeCsvSource(&source);

    if (!fromUser) return result;
    FILE* log = openDumpLog();
    if (!log) return result;
    std::fprintf(log, "pathBase> 基本パスデータ：%d 件入力しました。\n\n", gD.pathCount);
    std::fflush(log);
    pauseForConsoleLine();
    for (int i = 0; i < gD.pathCount; ++i) {
        std::fprintf(log, "pathBase> %d : %d %d %d ,", i, gD.pathFrom[i], gD.pathTo[i], gD.pathNo[i]);
        for (int k = 0; k < kPathNodes; ++k) std::fprintf(log, "%d ", gD.pathNode[i][k]);
        std::fprintf(log, "\npathBase>   ------------ ");
        for (int k = 0; k < kPathNodes; ++k) std::fprintf(log, "%d ", gD.pathAngle[i][k]);
        std::fprintf(log, "\n");
    }
    std::fclose(log);
    return result;
}

// [SECTION] destination and train names

namespace {

// User name ids run 64..115, which is 52 slots. Rows with other ids are skipped without being
// counted.
constexpr int kFirstUserName = 64;
constexpr int kLastUserName = 115;

// The names of one file into the 64-byte slots of a name table; the user count in slot 124.
int readNames(const char* name, char (*slots)[64], int maxCount, int stationNames, const char* prefix,
              const char* title) {
    char path[96];
    userCsvPath(path, sizeof path, name);
    CsvSource source;
    // An absent file returns its code before anything is written, so the table keeps its contents.
    if (int absent = openOptionalUserFile(&source, path)) return absent;
    ScanFields f;
    f.room[1] = 59;
    char line[128];
    int count = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        blankControlChars(line);
        if (blankLine(line)) continue;
        scanFields(line, "%[^,],%[^,],%[^,],%s", &f);
        int id = csvNumber(f.text[0]);
        if (id < kFirstUserName || id > kLastUserName) continue;
        const char* text = f.text[1];
        // Station names swap this text for the one that train rows use for a destination ending
        // here.
        if (stationNames && std::strcmp(text, "霧岬≪止≫") == 0) text = "当駅止まり";
        cp932Copy(slots[id], 60, text);
        // Every accepted row counts, a repeated id too, up to maxCount. The count byte is
        // rewritten after each row, so a file with no accepted row leaves that slot untouched.
        if (count < maxCount) ++count;
        slots[kUserNameCountSlot][0] = (char)(int8_t)count;
    }
    const int result = endOfSource(&source, count, 0);
    closeCsvSource(&source);

    FILE* log = openDumpLog();
    if (!log) return result;
    std::fprintf(log, "%s> %s：%d 件入力しました。\n\n", prefix, title, count);
    std::fflush(log);
    pauseForConsoleLine();
    // The dump shows the first count slots from 64. These match the rows read only when their ids
    // ran from 64 without gaps or repeats.
    for (int id = kFirstUserName; id < kFirstUserName + count; ++id) {
        char copy[65];
        // A slot can fill all 64 bytes with no terminator, so it is copied out with one.
        std::memcpy(copy, slots[id], 64);
        copy[64] = '\0';
        std::fprintf(log, "%s> %d : %s", prefix, id, copy);
    }
    std::fclose(log);
    return result;
}

}  // namespace

int readStationDB() { return readNames("StationDB", gD.stationName, 60, 1, "station", "駅名データ"); }

// The cap of 52 equals the number of user ids.
int readTrainNameDB() { return readNames("TrainNameDB", gD.trainName, 52, 0, "trainName", "列車名データ"); }

// [SECTION] train types

namespace {

template <size_t N>
void setTypeText(char (&field)[N], const char* text) {
    // The field is zeroed first, so bytes past the copied text are 0 in the dump's fixed-length
    // copies.
    std::memset(field, 0, N);
    cp932Copy(field, N, text);
}

}  // namespace

int readShubetsuDB() {
    char path[96];
    userCsvPath(path, sizeof path, "ShubetsuDB");
    CsvSource source;
    if (int absent = openOptionalUserFile(&source, path)) return absent;
    char line[256];
    skipSourceLines(&source, line, sizeof line, 1);
    // Built-in types are set only after the user file has opened. Each row then overwrites the
    // type at its index, and types no row names keep their built-in values.
    setBuiltInTrainTypes();
    int count = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        blankControlChars(line);
        // A blank line would read as index 0 and empty the first type.
        if (blankLine(line)) continue;
        ScanFields f;
        for (int k = 1; k < 7; ++k) f.room[k] = 59;
        std::strcpy(f.text[3], "-2");
        std::strcpy(f.text[4], "0");
        std::strcpy(f.text[5], "0");
        scanFields(line, "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%s", &f);
        int index = csvNumber(f.text[0]);
        // Only indexes 0..15 are kept; rows with other indexes are skipped without an error.
        if (index < 0 || index >= 16) continue;
        ShubetsuType& t = gD.shubetsuTable[index];
        setTypeText(t.name, f.text[1]);
        setTypeText(t.mark, f.text[2]);
        // A value outside the 8-bit range is the row's error, but it is still narrowed and stored.
        for (int k = 3; k <= 5; ++k) numberFits(&source, f.text[k], INT8_MIN, INT8_MAX);
        t.typeAttrA = (int8_t)csvNumber(f.text[3]);
        t.typeAttrB = (int8_t)csvNumber(f.text[4]);
        t.typeAttrC = (int8_t)csvNumber(f.text[5]);
        ++count;
    }
    const int result = endOfSource(&source, count, 0);
    closeCsvSource(&source);

    FILE* log = openDumpLog();
    if (!log) return result;
    std::fprintf(log, "Shubetsu> 種別データ：%d 件入力しました。\n\n", count);
    std::fflush(log);
    pauseForConsoleLine();
    for (int i = 0; i < 16; ++i) {
        const ShubetsuType& t = gD.shubetsuTable[i];
        char name[33], mark[5];
        std::memcpy(name, t.name, 32);
        name[32] = '\0';
        std::memcpy(mark, t.mark, 4);
        mark[4] = '\0';
        std::fprintf(log, "Shubetsu> %d : %s(%s) , %d, %d, %d\n", i, name, mark, t.typeAttrA, t.typeAttrB, t.typeAttrC);
    }
    std::fprintf(log, "\n");
    std::fclose(log);
    return result;
}

// [SECTION] coordinates, locks and layout

namespace {

// The optional user file read whole, each line's scan handed to row with the source: 1, 0 when the
// file is absent, -2 when it was refused or had row errors (after their messages).
template <typename Row>
int readLayoutFile(const char* name, const char* format, Row row) {
    char path[96];
    userCsvPath(path, sizeof path, name);
    CsvSource source;
    // An absent file reads as 0, so the caller can stop without failing. A refused file keeps -2.
    if (int absent = openUserFile(&source, path)) return absent == -1 ? 0 : absent;
    char line[128];
    skipSourceLines(&source, line, sizeof line, 1);
    ScanFields f;
    while (readSourceLine(&source, line, sizeof line)) {
        blankControlChars(line);
        if (blankLine(line)) continue;
        scanFields(line, format, &f);
        row(&source, f);
    }
    const int result = endOfSource(&source, 0, 0);
    closeCsvSource(&source);
    // A clean read gives 1, which keeps 0 free to mean an absent file.
    return result == 0 ? 1 : result;
}

int16_t fieldNumber(CsvSource* source, const ScanFields& f, int k) { return sourceNumber16(source, f.text[k]); }

void layoutRow(CsvSource* source, const ScanFields& f) {
    int id = csvNumber(f.text[0]);
    // Ids 30..34 reach the branches below only when they are not below kLocations.
    if (id >= 0 && id < kLocations) {
        for (int k = 0; k < 6; ++k) gD.locLayout[id][k] = fieldNumber(source, f, 1 + k);
        return;
    }
    int x = csvNumber(f.text[1]), y = csvNumber(f.text[2]);
    if (id >= 31 && id <= 34) {
        // For example, id 33 gives at 4, so x and y go to hdr[4] and hdr[5].
        int at = 2 * (id - 31);  // clock box, panel 2, instruction box, ticker
        gD.hdr[at] = x;
        gD.hdr[at + 1] = y;
        return;
    }
    // Id 30 is a button row; rows with any other id are ignored.
    if (id != 30) return;
    int code = csvNumber(f.text[3]);
    // A button position is packed as x * 10000 + y + 10001000 into an int: a position whose packed
    // value does not fit is the row's error (the value is held within an int meanwhile).
    long long wide = 10000LL * x + y + 10001000LL;
    // For example, x 12 and y 345 pack to 120000 + 345 + 10001000 = 10121345. A value past the int
    // range is clamped, which makes it differ from wide and flags the row.
    int32_t packed = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : (int32_t)wide;
    if (packed != wide) {
        readerMessage("ファイル %s の %d 行目：ボタンの位置（%d,%d）は格納できる範囲を超えています。", source->name,
                      source->lineNo, x, y);
        countRowError(source);
    }
    // Codes lastPlatform+1..lastPlatform+8 fill hdr[8..15], so lastPlatform+1 goes to hdr[8].
    // Other codes besides 91 and 92 are dropped.
    if (code > lastPlatform && code <= lastPlatform + 8) gD.hdr[code - lastPlatform + 7] = packed;
    else if (code == 91) gD.hdr[16] = packed;
    else if (code == 92) gD.hdr[17] = packed;
}

}  // namespace

int readZahyouBase() {
    char userPath[96], systemPath[96];
    userCsvPath(userPath, sizeof userPath, "ZahyouBase");
    systemCsvPath(systemPath, sizeof systemPath, "ZahyouBase");
    CsvSource source;
    if (int refused = openCsvSource(&source, userPath, systemPath)) return refused;
    char line[128];
    skipSourceLines(&source, line, sizeof line, 1);
    ScanFields f;
    // n is capped at kNodes-1, so extra lines overwrite the last node. dataLines counts every
    // line, blank ones too.
    int n = 0, dataLines = 0;
    // The line's position is the node number, so a blank line takes a node too.
    while (readSourceLine(&source, line, sizeof line)) {
        ++dataLines;
        blankControlChars(line);
        scanFields(line, "%[^,],%[^,],%[^,],%[^,],%s", &f);
        gD.nodeX[n] = fieldNumber(&source, f, 1);
        // Y is stored 46 higher, so the range check is shifted by 46 to keep the sum within 16
        // bits. For example, "100" stores 146, and -32814 is the lowest value accepted.
        numberFits(&source, f.text[2], INT16_MIN - 46, INT16_MAX - 46);
        gD.nodeY[n] = (int16_t)(csvNumber(f.text[2]) + 46);
        gD.nodeAngle[n] = fieldNumber(&source, f, 3);
        if (n < kNodes - 1) ++n;
    }
    gD.nodeCount = (int16_t)n;
    const int coordinates = endOfSource(&source, dataLines, 1);
    int fromUser = source.fromUser;
    closeCsvSource(&source);
    // A coordinate error ends the reading before any lock or layout file is opened.
    if (coordinates != 0) return coordinates;

    int k = 0;
    // k is captured by reference, so it counts lock rows across the calls. Like n, it is capped,
    // here at kLocks-1.
    int locks = readLayoutFile("LockDB", "%[^,],%[^,],%s", [&k](CsvSource* source, const ScanFields& row) {
        gD.lockA[k] = fieldNumber(source, row, 0);
        gD.lockB[k] = fieldNumber(source, row, 1);
        if (k < kLocks - 1) ++k;
    });
    // An absent lock file returns 0 without reading MSG3 or MSG5 and leaves lockCount unset.
    if (locks <= 0) return locks;
    gD.lockCount = (int16_t)k;
    int layout = readLayoutFile("MSG3", "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%s", layoutRow);
    if (layout <= 0) return layout;
    int boards = readLayoutFile("MSG5", "%[^,],%[^,],%[^,],%[^,],%[^,],%[^,],%s", [](CsvSource* source, const ScanFields& row) {
        int id = csvNumber(row.text[0]);
        if (id < 0 || id >= 12) return;
        for (int c = 0; c < 5; ++c) gD.boardLayout[id][c] = fieldNumber(source, row, 1 + c);
    });
    if (boards < 0) return boards;
    // The dump is written only when all three layout files were present and the coordinates came
    // from the user file.
    if (!boards || !fromUser) return 0;

    FILE* log = openDumpLog();
    if (!log) return 0;
    std::fprintf(log, "other> 基本座標データ %d 項目,ロックデータ %d 項目を入力しました。\n\n", gD.nodeCount, gD.lockCount);
    for (int i = 0; i < gD.nodeCount; ++i)
        std::fprintf(log, "other> %d : %d %d %d\n", i, gD.nodeX[i], gD.nodeY[i], gD.nodeAngle[i]);
    std::fprintf(log, "\n");
    for (int i = 0; i < gD.lockCount; ++i) std::fprintf(log, "other> %d : %d %d\n", i, gD.lockA[i], gD.lockB[i]);
    std::fprintf(log, "\n\n");
    std::fclose(log);
    return 0;
}

// [SECTION] the start-up's order

// A missing optional file (-1) lets the run go on; a file of any reader that was refused, or that had
// row errors, ends it as a failed mandatory file does.
int readSourceDatabases() {
    // Line names come first because the train, path and coordinate readers look names up in
    // rosenName. Vehicle names come before the formation table and train rows that look them up.
    if (readRosenDB() < 0) return -1;
    if (readSharyoDB() < 0) return -1;
    if (readShubetsuDB() < -1) return -1;
    // The formation and operation tables come before the trains, whose formations they replace and
    // whose error count includes their row errors.
    if (readUnyouDB() < -1) return -1;
    // readTrainDB returns minus its error count, so any such error ends the run here.
    if (readTrainDB() < 0) return -1;
    if (readBansenDB() < 0) return -1;
    if (readPathBase() < 0) return -1;
    if (readStationDB() < -1) return -1;
    if (readTrainNameDB() < -1) return -1;
    if (readZahyouBase() < 0) return -1;
    return 0;
}
