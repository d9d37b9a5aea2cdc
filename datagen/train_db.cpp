// The train database: one row of 50 columns per train, its continuation and successor rows, the
// formations taken from the operation tables, and the dump of every train to the log.
#include <cstdio>
#include <cstring>

#include "datagen/csv_source.h"
#include "datagen/databases.h"
#include "kit/files.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "state/bounds.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/train_record.h"

FormationRecord unyouhyouTable[kFormationRecords];
int32_t unyouhyouCount;
OperationRecord unyouTable[kOperationRecords];
int32_t unyouCount;
int32_t unyouRowErrors;

// [SECTION] lookups

int findRosenByName(const char* text) {
    if (!text || text[0] == '\0') return -1;
    for (int l = 12; l < kLocations; ++l) {
        if (std::strcmp(rosenName[l], "---") == 0) continue;
        if (std::strcmp(rosenName[l], text) == 0) return l;
    }
    return csvNumber(text);
}

int16_t findRosenFitted(CsvSource* source, const char* text) {
    int v = findRosenByName(text);
    if (!(v >= 12 && v < kLocations && std::strcmp(rosenName[v], text) == 0))
        numberFits(source, text, INT16_MIN, INT16_MAX);
    return (int16_t)v;
}

int findSharyoByName(const char* text) {
    if (!text || text[0] == '\0') return 0;
    if (text[0] == '-') return 255;
    for (int code = 1; code < kVehicleSlots; ++code) {
        if (sharyoName[code][0] == '\0') return 159;
        if (std::strcmp(sharyoName[code], text) == 0) return code;
    }
    return 199;
}

int findUnyouhyou(int number) {
    int count = unyouhyouCount < kFormationRecords ? unyouhyouCount : kFormationRecords;
    for (int k = 0; k < count; ++k)
        if (unyouhyouTable[k].number == number) return k + 1;
    return -1;
}

int findUnyou(int kFlag, int trainNumber, int suffix) {
    int front = 0, back = 0;
    int count = unyouCount < kOperationRecords ? unyouCount : kOperationRecords;
    for (int k = 0; k < count; ++k) {
        const OperationRecord& op = unyouTable[k];
        if (op.kFlag != kFlag || op.trainNumber != trainNumber || op.suffix != suffix) continue;
        int formation = findUnyouhyou(op.formation);
        if (formation < 0) return -1;
        if (op.direction == 0) {
            if (front == 0 && back == 0) return formation;
        } else if (op.direction == 1) {
            if (front == 0) front = formation;
        } else if (op.direction == 2) {
            if (back == 0) back = formation;
        }
        if (front != 0 && back != 0) return front + 1000 * back;
    }
    if (back != 0) return -2;
    if (front != 0) return -3;
    return -1;
}

// [SECTION] formation and operation tables

namespace {

// Splits a line at commas up to its line feed: at most maxFields fields of at most 16 characters.
int splitFields(const char* line, char (*fields)[17], int maxFields) {
    int count = 0, length = 0;
    fields[0][0] = '\0';
    for (const char* p = line;; ++p) {
        if (*p == ',' || *p == '\n' || *p == '\0') {
            fields[count][length] = '\0';
            ++count;
            if (*p != ',' || count >= maxFields) break;
            length = 0;
            continue;
        }
        if (length < 16) fields[count][length++] = *p;
    }
    return count;
}

void lineWithoutEnd(const char* line, char* out, size_t size) {
    cp932Copy(out, size, line);
    size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '\n') out[n - 1] = '\0';
}

}  // namespace

int readUnyouDB() {
    for (FormationRecord& r : unyouhyouTable) {
        r.number = 0;
        for (int32_t& v : r.vehicle) v = -1;
    }
    unyouhyouCount = 0;
    unyouCount = 0;
    unyouRowErrors = 0;

    // Every line that does not begin with "#" is a record, a blank one or one without a comma too.
    char path[96];
    userCsvPath(path, sizeof path, "UnyouhyouDB");
    CsvSource source;
    if (int absent = openUserFile(&source, path)) return absent;
    char line[256];
    char fields[13][17];
    int notRead = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        if (line[0] == '#') continue;
        int n = splitFields(line, fields, 13);
        if (unyouhyouCount >= kFormationRecords) {
            // Each row the full table cannot hold is an error; the first is named by its line.
            if (notRead++ == 0)
                readerMessage("運用表ＤＢ：編成が %d 件を超えました。%s の %d 行目から後の編成は使用しません。",
                              kFormationRecords, path, source.lineNo);
            countRowError(&source);
            continue;
        }
        FormationRecord& r = unyouhyouTable[unyouhyouCount++];
        r.number = 0;
        if (n > 1 && numberFits(&source, fields[1], INT32_MIN, INT32_MAX)) r.number = csvNumber(fields[1]);
        for (int c = 2; c <= 11 && c < n && fields[c][0] != '\0'; ++c) r.vehicle[c - 2] = findSharyoByName(fields[c]);
    }
    unyouRowErrors += source.rowErrors;
    closeCsvSource(&source);

    userCsvPath(path, sizeof path, "UnyouDB");
    if (int absent = openUserFile(&source, path)) return absent;
    notRead = 0;
    while (readSourceLine(&source, line, sizeof line)) {
        if (line[0] == '#') continue;
        int n = splitFields(line, fields, 4);
        if (unyouCount >= kOperationRecords) {
            if (notRead++ == 0)
                readerMessage("運用ＤＢ：運用が %d 件を超えました。%s の %d 行目から後の運用は使用しません。",
                              kOperationRecords, path, source.lineNo);
            countRowError(&source);
            continue;
        }
        OperationRecord& op = unyouTable[unyouCount++];
        op = OperationRecord{};
        char* number = fields[0];
        if (number[0] == 'K') {
            op.kFlag = 1;
            ++number;
        }
        if (char* m = std::strchr(number, 'M')) {
            op.suffix = 1;
            *m = '\0';
        }
        if (char* d = std::strchr(number, 'D')) {
            op.suffix = 2;
            *d = '\0';
        }
        if (numberFits(&source, number, INT32_MIN, INT32_MAX)) op.trainNumber = csvNumber(number);
        op.direction = n > 1 && fields[1][0] == 'F' ? 1 : n > 1 && fields[1][0] == 'B' ? 2 : 0;
        if (n > 2 && numberFits(&source, fields[2], INT32_MIN, INT32_MAX)) op.formation = csvNumber(fields[2]);
        if (findUnyouhyou(op.formation) < 0) {
            char shown[256];
            lineWithoutEnd(line, shown, sizeof shown);
            readerMessage("運用ＤＢ：編成番号異常 %d行目(%d) %s", source.lineNo, op.formation, shown);
        }
    }
    unyouRowErrors += source.rowErrors;
    closeCsvSource(&source);
    return 0;
}

// [SECTION] the train rows

namespace {

enum RowKind { kRowSkip, kRowTrain, kRowSuccessor, kRowContinuation };

int categoryOf(const char* text) {
    static const struct {
        const char* letter;
        int category;
    } kLetters[] = {{"H", 1}, {"S", 2}, {"D", 3}, {"G", 5}, {"-", 6}, {"=", 7}, {"Q", 8}, {"X", 10}, {"Y", 11}};
    for (const auto& l : kLetters)
        if (std::strcmp(text, l.letter) == 0) return l.category;
    return 0;
}

// A lone "-" in a text column stands for an empty text.
const char* textColumn(const char* field) { return std::strcmp(field, "-") == 0 ? "" : field; }

// The byte offset of the n-th character (from 0) of a CP932 text, or -1 when it is shorter.
int charOffset(const char* text, int n) {
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        if (text[offset] == '\0') return -1;
        offset += isCp932Lead((unsigned char)text[offset]) && text[offset + 1] ? 2 : 1;
    }
    return text[offset] ? offset : -1;
}

int endsAtThisStation(const char* text) {
    if (text[0] == '\0') return 1;
    if (std::strncmp(text, "霧岬", std::strlen("霧岬")) != 0) return 0;
    int at = charOffset(text, 3);
    size_t stopLength = std::strlen("止");
    return at >= 0 && std::strncmp(text + at, "止", stopLength) == 0;
}

// A name with its 号 number: the text before its first digit, and the number from that digit on.
template <size_t N>
void splitName(CsvSource* source, const char* text, char (&name)[N], int16_t* go) {
    size_t at = 0;
    while (text[at] && !(text[at] >= '0' && text[at] <= '9')) at += isCp932Lead((unsigned char)text[at]) && text[at + 1] ? 2 : 1;
    char before[128];
    std::memcpy(before, text, at);
    before[at] = '\0';
    setText(name, before);
    *go = text[at] ? sourceNumber16(source, text + at) : 0;
}

int isInTypeForOperation(int type) {
    switch (type) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 10: case 11: case 14: return 1;
    default: return 0;
    }
}

int suffixCode(const char* suffix) {
    if (std::strcmp(suffix, "M") == 0) return 1;
    if (std::strcmp(suffix, "D") == 0) return 2;
    return 0;
}

struct TrainReader {
    char fileName[96];
    CsvSource* source = nullptr;  // the file, for the errors of numbers that do not fit their fields
    int train = -1;          // index of the current train
    RowKind kind = kRowSkip;
    int continuation = 0;    // "C" rows since the last train or successor row
    int afterSuccessor = 0;  // 1 while the rows belong to the successor identity
    int working[16] = {};    // the working formation
    int firstReplaced = 0;   // the row made a first replacement
    int refused = 0;         // the last new-train row found the table full: its rows are not read
    int errors = 0;
    int lineNo = 0;          // the line of the file being read (the headers are lines 1 and 2)
    int rowColumns = 0;      // the columns of the line read so far
    int newTrainRow = 0;     // 1: the line is a new-train row
    int rowsNotRead = 0;     // rows past the last train the table holds, each counted as an error
    int letters[12] = {};    // new trains by category
};

// Writes the vehicles of a formation record over the working formation from place start; the number
// of vehicles written.
int placeVehicles(int working[16], int record, int start) {
    if (record < 1 || record > kFormationRecords) return 0;
    const FormationRecord& r = unyouhyouTable[record - 1];
    int written = 0;
    for (int k = 0; k < 10 && r.vehicle[k] != -1; ++k) {
        if (start + k >= 16) break;
        working[start + k] = r.vehicle[k];
        ++written;
    }
    return written;
}

void setFormation(TrainRecord& t, const int working[16]) {
    if (t.direction < 0) {
        for (int k = 0; k < 16; ++k) t.formation[k] = (uint8_t)working[k];
        return;
    }
    int at = 0;
    std::memset(t.formation, 0, sizeof t.formation);
    for (int k = 15; k >= 0; --k)
        if (working[k] != 0) t.formation[at++] = (uint8_t)working[k];
}

// The replacement of the row's formation by the formations F and B (B 0: none); logs and sets runNo.
void replaceFormation(TrainReader& r, TrainRecord& t, int front, int back, int frontFromThree, int pass) {
    int frontStart = frontFromThree || r.working[0] == 255 ? 3 : 0;
    int written = placeVehicles(r.working, front, frontStart);
    if (back > 0) written += placeVehicles(r.working, back, t.direction == -1 ? 3 : 0);
    char typeName[9], suffix[3];
    recordText(t.inTypeName, typeName);
    recordText(t.inSuffix, suffix);
    const char* step = pass == 1 ? "車両置換１" : "車両置換２";
    int frontNo = unyouhyouTable[front - 1].number;
    if (back > 0) {
        int backNo = unyouhyouTable[back - 1].number;
        if (t.direction == -1) {
            t.runNo[0] = (int16_t)frontNo;
            t.runNo[1] = (int16_t)backNo;
            putLog("列車ＤＢ：%d列車目(%s%d%s)：%s。(運番:%d＋%d - %d両)[ＦＢ]", r.train + 1, typeName, t.inNumber, suffix,
                   step, frontNo, backNo, written);
        } else {
            t.runNo[0] = (int16_t)backNo;
            t.runNo[1] = (int16_t)frontNo;
            putLog("列車ＤＢ：%d列車目(%s%d%s)：%s。(運番:%d＋%d - %d両)[ＢＦ]", r.train + 1, typeName, t.inNumber, suffix,
                   step, backNo, frontNo, written);
        }
        return;
    }
    t.runNo[0] = (int16_t)frontNo;
    t.runNo[1] = 0;
    if (t.trainLength == written)
        putLog("列車ＤＢ：%d列車目(%s%d%s)：%s。(運番:%d - %d両)", r.train + 1, typeName, t.inNumber, suffix, step,
               frontNo, written);
    else
        putLog("列車ＤＢ：%d列車目(%s%d%s)：%s。(運番:%d - %d両)【両数不一致】DB:%d両", r.train + 1, typeName,
               t.inNumber, suffix, step, frontNo, written, t.trainLength);
}

void afterFormationColumns(TrainReader& r, TrainRecord& t) {
    int cars = 0;
    for (int v : r.working)
        if (v != 0) ++cars;
    t.cars = (int16_t)cars;
    if (unyouhyouCount > 0 && unyouCount > 0 && isInTypeForOperation(t.inType)) {
        char typeName[9], suffix[3];
        int found = findUnyou(t.inType == 4 ? 1 : 0, t.inNumber, suffixCode(recordText(t.inSuffix, suffix)));
        if (found < 0) {
            putLog("列車ＤＢ：%d列車目(%s%d%s)：運用ＤＢが見つかりません（１）。rc=%d", r.train + 1,
                   recordText(t.inTypeName, typeName), t.inNumber, suffix, found);
        } else {
            int front = found > 1000 ? found % 1000 : found;
            int back = found > 1000 ? found / 1000 : 0;
            replaceFormation(r, t, front, back, t.direction == 1 && back > 0, 1);
            r.firstReplaced = 1;
        }
    }
    setFormation(t, r.working);
    if (cars == 0) {
        putLog("列車ＤＢ：%d列車目：編成の定義が異常です。%s", r.train + 1, r.fileName);
        ++r.errors;
    }
}

void afterRunNumberColumns(TrainReader& r, TrainRecord& t) {
    if (r.firstReplaced || t.runNo[0] == 0 || unyouhyouCount <= 0) return;
    if (!(t.runNo[1] == 0 || (t.inType != 2 && t.inType != 3 && isInTypeForOperation(t.inType) && t.outType != 2 &&
                              t.outType != 3)))
        return;
    int front = findUnyouhyou(t.runNo[0]);
    if (front < 0) {
        char typeName[9], suffix[3];
        putLog("列車ＤＢ：%d列車目(%s%d%s)：【W】運用表ＤＢに %d が見つかりません（２）。rc=%d", r.train + 1,
               recordText(t.inTypeName, typeName), t.inNumber, recordText(t.inSuffix, suffix), t.runNo[0], front);
        return;
    }
    int back = t.runNo[1] != 0 ? findUnyouhyou(t.runNo[1]) : -1;
    replaceFormation(r, t, front, back > 0 ? back : 0, t.direction == 1 && t.runNo[1] != 0, 2);
    setFormation(t, r.working);
}

// The via columns 34..45: location, time and extra value k of the row's group of four.
// 0 to go on with the row, 1 when the row ends here.
int viaColumn(TrainReader& r, TrainRecord& t, int column, const char* field) {
    int k = (column - 34) / 3;
    int part = (column - 34) % 3;
    int useB = r.afterSuccessor && r.continuation <= 1;
    int index = 4 * r.continuation + k;
    int limit = useB ? 8 : 24;
    if (part == 0) {
        int v = findRosenByName(field);
        if (k > 0 && v < 0) return 1;
        if (t.arrivalWork == 999) {
            int entranceDir = t.entrance >= 0 && t.entrance < kLocations ? rosenDirCopy[t.entrance] : 0;
            int check;
            if (v >= 0 && v < kLocations) check = rosenDirCheckCopy[v];
            else check = t.exitLine >= 0 && t.exitLine < kLocations ? rosenDirCheckCopy[t.exitLine] : 0;
            t.arrivalWork = (int16_t)(entranceDir == check ? 0 : 10000);
        }
        if (index >= limit) return 0;
        (useB ? t.bVia : t.via)[index] = findRosenFitted(r.source, field);
        return 0;
    }
    if (index >= limit) return 0;
    if (part == 1) (useB ? t.bViaTime : t.viaTime)[index] = sourceClock16(r.source, field);
    else (useB ? t.bViaExtra : t.viaExtra)[index] = sourceNumber16(r.source, field);
    return 0;
}

// A row past the last train that the table holds: it is not read, and each such row is an error,
// so that the notice does not tell of a timetable read whole. The first is named by its line.
void notReadRow(TrainReader& r) {
    if (r.rowsNotRead == 0)
        putLog("列車ＤＢ：列車が %d 件を超えました。%s の %d 行目から後の行は使用しません。", kMaxTrainCount, r.fileName,
               r.lineNo);
    ++r.rowsNotRead;
    ++r.errors;
}

// Column 0: the row kind. 0 to go on with the row, 1 when the row is not read further.
int rowColumn(TrainReader& r, const char* field) {
    r.firstReplaced = 0;
    if (std::strcmp(field, "#") == 0 || std::strcmp(field, "K") == 0) return 1;
    if (std::strcmp(field, "1") == 0 || std::strcmp(field, "C") == 0) {
        if (r.train < 0) return 1;  // no train to go to
        if (r.refused) {
            notReadRow(r);
            return 1;
        }
        if (field[0] == '1') {
            r.kind = kRowSuccessor;
            r.afterSuccessor = 1;
            r.continuation = 0;
        } else {
            r.kind = kRowContinuation;
            ++r.continuation;
            if (4 * r.continuation >= 24 && !(r.afterSuccessor && r.continuation <= 1)) {
                putLog("列車ＤＢ：%d列車目：経由地の行が多すぎます。(%d行目の継続)", r.train + 1, r.continuation);
                return 1;
            }
        }
        return 0;
    }
    if (r.train + 1 >= kMaxTrainCount) {
        r.kind = kRowSkip;
        r.refused = 1;
        notReadRow(r);
        return 1;
    }
    ++r.train;
    r.refused = 0;
    r.kind = kRowTrain;
    r.newTrainRow = 1;
    r.continuation = 0;
    r.afterSuccessor = 0;
    std::memset(r.working, 0, sizeof r.working);
    TrainRecord& t = trainTable[r.train];
    t.runNo[0] = t.runNo[1] = 0;
    t.heldRunNo[0] = t.heldRunNo[1] = 0;
    t.category = categoryOf(field);
    if (t.category > 0 && t.category < 12) ++r.letters[t.category];
    return 0;
}

// One field of a row. 0 to go on, 1 when the rest of the row is not read.
int trainColumn(TrainReader& r, int column, const char* field) {
    if (column == 0) return rowColumn(r, field);
    if (r.kind == kRowSkip) return 1;
    TrainRecord& t = trainTable[r.train];
    if (column >= 34 && column <= 45) return viaColumn(r, t, column, field);
    int successor = r.kind == kRowSuccessor;
    if (r.kind == kRowContinuation || (successor && (column < 12 || column > 16))) return 0;
    switch (column) {
    case 1: {
        int m = csvClockMinutes(field);
        t.schedArrival = sourceClock16(r.source, field, 4);
        t.activateMinute = (int16_t)(std::strchr(field, ':') ? m - 4 : 0);
        break;
    }
    case 2: t.schedDeparture = sourceClock16(r.source, field); break;
    case 3: t.plannedPlatform = t.inPlatform = t.outPlatform = sourceNumber16(r.source, field); break;
    case 4:
        t.entrance = findRosenFitted(r.source, field);
        // The entrance chooses the train's direction from the line table, which ends at the last
        // location: an entrance past it is the row's error as one of 0 or below is, not a read
        // beyond the table.
        if (t.entrance > 0 && t.entrance < kLocations) {
            t.direction = gD.rosenDir[t.entrance];
        } else {
            putLog("列車ＤＢ：%d列車目：入口の定義が異常です。%s", r.train + 1, r.fileName);
            ++r.errors;
        }
        break;
    case 5:
        t.exitLine = findRosenFitted(r.source, field);
        if (t.exitLine < 1) {
            putLog("列車ＤＢ：%d列車目：出口の定義が異常です。%s", r.train + 1, r.fileName);
            ++r.errors;
        }
        break;
    case 6: setText(t.trainText, field); break;
    case 7:
        setText(t.inTypeName, textColumn(field));
        t.inType = (int16_t)findShubetsuByMark(textColumn(field));
        break;
    case 8:
        t.inNumber = sourceNumber16(r.source, field);
        t.originNumber = -1;
        break;
    case 9: setText(t.inSuffix, textColumn(field)); break;
    case 10: setText(t.inDestination, endsAtThisStation(textColumn(field)) ? "当駅止まり" : textColumn(field)); break;
    case 11: splitName(r.source, textColumn(field), t.inName, &t.inGo); break;
    case 12:
        if (successor) {
            setText(t.succTypeName, textColumn(field));
        } else {
            setText(t.outTypeName, textColumn(field));
            t.outType = (int16_t)findShubetsuByMark(textColumn(field));
        }
        break;
    case 13: (successor ? t.succNumber : t.outNumber) = sourceNumber16(r.source, field); break;
    case 14: successor ? setText(t.succSuffix, textColumn(field)) : setText(t.outSuffix, textColumn(field)); break;
    case 15:
        successor ? setText(t.succDestination, textColumn(field)) : setText(t.outDestination, textColumn(field));
        break;
    case 16:
        if (successor) {
            splitName(r.source, textColumn(field), t.succName, &t.succGo);
            break;
        }
        splitName(r.source, textColumn(field), t.outName, &t.outGo);
        if (t.outNumber == 0) {
            t.outNumber = t.inNumber;
            t.outType = t.inType;
            t.outGo = t.inGo;
            std::memcpy(t.outTypeName, t.inTypeName, sizeof t.outTypeName);
            std::memcpy(t.outSuffix, t.inSuffix, sizeof t.outSuffix);
            std::memcpy(t.outDestination, t.inDestination, sizeof t.outDestination);
            std::memcpy(t.outName, t.inName, sizeof t.outName);
        }
        break;
    case 17: t.trainLength = sourceNumber16(r.source, field); break;
    case 18: t.frontCorrection = sourceNumber16(r.source, field); break;
    case 33: t.arrivalWork = field[0] == '\0' ? 999 : sourceNumber16(r.source, field); break;
    case 46:
        if (t.runNo[0] == 0) t.runNo[0] = sourceNumber16(r.source, field);
        break;
    case 47:
        if (t.runNo[1] == 0 && t.runNo[0] != 0) t.runNo[1] = sourceNumber16(r.source, field);
        afterRunNumberColumns(r, t);
        break;
    case 48: t.pairIdIn = sourceNumber16(r.source, field); break;
    case 49: t.pairIdOut = sourceNumber16(r.source, field); break;
    default:
        if (column >= 19 && column <= 32) {
            r.working[column - 19] = findSharyoByName(field);
            if (column == 32) afterFormationColumns(r, t);
        }
        break;
    }
    return 0;
}

// A new-train row that ends before its entrance, exit or car columns leaves those fields as a blank
// record has them: the row's error, as an entrance of 0 or a row without cars is.
// A row cut at the end of the buffer already has its error.
void shortRowCheck(TrainReader& r) {
    if (!r.newTrainRow || r.rowColumns > 32 || r.source->cut) return;
    const char* missing = r.rowColumns <= 4 ? "入口" : r.rowColumns == 5 ? "出口" : "編成";
    putLog("列車ＤＢ：%d列車目：%sの列の前で行が終わっています。%s の %d 行目", r.train + 1, missing, r.fileName, r.lineNo);
    ++r.errors;
}

void trainsMessageBox(const char* text) { showMessageBox(text, windowCaption); }

}  // namespace

int readTrainDB() {
    clearTrainTable();
    TrainReader r;
    std::snprintf(r.fileName, sizeof r.fileName, "user\\%dUserTrainDB.csv", timetableYear);
    CsvSource source;
    if (int absent = openUserFile(&source, r.fileName)) {
        if (absent != -1) return absent;
        char text[256];
        std::snprintf(text, sizeof text, "必須ユーザファイル：%s が開けません。", r.fileName);
        putLog("%s", text);
        showErrorMessageBox(text, windowCaption);
        return -1;
    }
    r.source = &source;
    // The rows with errors of the formation and operation tables are this run's errors too.
    r.errors = unyouRowErrors;
    char line[2000];
    skipSourceLines(&source, line, sizeof line, 2);
    while (readSourceLine(&source, line, sizeof line)) {
        r.lineNo = source.lineNo;
        r.newTrainRow = 0;
        blankControlChars(line);
        char field[128];
        int length = 0, column = 0;
        for (const char* p = line; *p; ++p) {
            if (*p != ',') {
                if (length < 127) field[length++] = *p;
                continue;
            }
            field[length] = '\0';
            if (trainColumn(r, column, field)) break;
            ++column;
            length = 0;
        }
        r.rowColumns = column;
        shortRowCheck(r);
    }
    const int rowErrors = source.rowErrors;
    r.errors += rowErrors;
    closeCsvSource(&source);
    gD.trainCount = (int16_t)(r.train + 1);

    const int* n = r.letters;
    if (gD.trainCount == 0) {
        putLog("有効な列車データが１件もありません。%s", r.fileName);
        trainsMessageBox("有効な列車データが１件もありません。\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。");
        return -1;
    }
    if (unyouRowErrors > 0) putLog("運用表ＤＢ・運用ＤＢ：誤りのある行：%d 行", unyouRowErrors);
    if (rowErrors > 0) putLog("列車ＤＢ：誤りのある行：%d 行（%s）", rowErrors, r.fileName);
    if (r.rowsNotRead > 0) putLog("列車ＤＢ：使用しなかった行：%d 行（%s）", r.rowsNotRead, r.fileName);
    putLog("列車データ：%d 件入力しました。エラー：%d 件\n", gD.trainCount, r.errors);
    dumpTrainDB();
    putLog("(H:%d  S:%d  D:%d  G:%d  -:%d  =:%d  k:%d  X:%d  Y:%d  Q:%d)\n", n[1], n[2], n[3], n[5], n[6], n[7], n[9],
           n[10], n[11], n[8]);
    char text[512];
    std::snprintf(text, sizeof text,
                  "列車データ： %d 件入力しました。\n\n(H:%d  S:%d  D:%d  G:%d  -:%d  =:%d  k:%d  X:%d  Y:%d  Q:%d)\n\nエラー：%d%s",
                  gD.trainCount, n[1], n[2], n[3], n[5], n[6], n[7], n[9], n[10], n[11], n[8], r.errors,
                  r.errors ? "\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。" : "");
    trainsMessageBox(text);
    if (r.errors == 0) return 0;
    putLog("エラーのため処理を中断しました。");
    return -r.errors;
}

// [SECTION] the dump

void dumpTrainDB() {
    FILE* log = openDumpLog();
    if (!log) return;
    int count = trainsInUse();
    if (count > kMaxTrainCount) count = kMaxTrainCount;
    for (int i = 0; i < count; ++i) {
        const TrainRecord& t = trainTable[i];
        char text[37], inType[9], inSuffix[3], inName[37], inDest[37], outType[9], outSuffix[3], outName[37], outDest[37];
        std::fprintf(log, "train> %02d:%02d(%d) %02d:%02d(%d) %d %s %s %d%s %s[%d] %s (%s %d%s %s[%d] %s)\n",
                     t.schedArrival / 60, t.schedArrival % 60, t.entrance, t.schedDeparture / 60, t.schedDeparture % 60,
                     t.exitLine, t.plannedPlatform, recordText(t.trainText, text), recordText(t.inTypeName, inType),
                     t.inNumber, recordText(t.inSuffix, inSuffix), recordText(t.inName, inName), t.inGo,
                     recordText(t.inDestination, inDest), recordText(t.outTypeName, outType), t.outNumber,
                     recordText(t.outSuffix, outSuffix), recordText(t.outName, outName), t.outGo,
                     recordText(t.outDestination, outDest));
        for (int k = 0; k < 20; ++k)
            if (t.via[k] != -1)
                std::fprintf(log, "train>   - Via[%d] (%d %02d:%02d %d)\n", k, t.via[k], t.viaTime[k] / 60,
                             t.viaTime[k] % 60, t.viaExtra[k]);
        for (int k = 0; k < 8; ++k)
            if (t.bVia[k] != -1)
                std::fprintf(log, "train>   - B-Via[%d] (%d %02d:%02d %d)\n", k, t.bVia[k], t.bViaTime[k] / 60,
                             t.bViaTime[k] % 60, t.bViaExtra[k]);
        if (t.succNumber != 0) {
            char sType[9], sSuffix[3], sName[37], sDest[37];
            std::fprintf(log, "train>   = ->(%s %d%s %s[%d] %s)\n", recordText(t.succTypeName, sType), t.succNumber,
                         recordText(t.succSuffix, sSuffix), recordText(t.succName, sName), t.succGo,
                         recordText(t.succDestination, sDest));
        }
        std::fprintf(log, "train>   -- ");
        for (int k = 0; k < 16; ++k) {
            int code = t.formation[k];
            if (code == 255) std::fprintf(log, "？ ");
            else if (code == 0) std::fprintf(log, ". ");
            else std::fprintf(log, "%s ", code < kVehicleSlots ? sharyoName[code] : "");
        }
        std::fprintf(log, "%d %d %d (%d %d) %d %d ac:%d\n", t.trainLength, t.frontCorrection, t.cars, t.entrance,
                     t.exitLine, t.direction, t.arrivalWork, t.activateMinute);
    }
    std::fclose(log);
}

void resetTrainDatabases() {
    std::memset(unyouhyouTable, 0, sizeof unyouhyouTable);
    unyouhyouCount = 0;
    std::memset(unyouTable, 0, sizeof unyouTable);
    unyouCount = 0;
    unyouRowErrors = 0;
}
