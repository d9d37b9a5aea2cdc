// The source-database readers' common conventions.
#include "datagen/csv_source.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/asset_files.h"
#include "kit/files.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "state/log.h"
#include "state/run_context.h"

ScanFields::ScanFields() {
    for (int& r : room) r = 9;
}

namespace {

// A message text, never cut inside a character.
__attribute__((format(printf, 3, 4))) void cp932Format(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    cp932FormatV(out, size, format, args);
    va_end(args);
}

// A fault that ends the run: the text logged, and shown with the end of the processing.
void stopWithMessage(const char* text) {
    writeLogLine(text);
    char shown[600];
    std::snprintf(shown, sizeof shown, "%s\n\n処理を中止します。", text);
    showErrorMessageBox(shown, windowCaption);
}

}  // namespace

// [SECTION] sources

// The copy keeps every byte of the file's lines, NUL bytes and lines of any length included, so that
// the reader meets them as it meets them in a user file; each line ends with a line feed, a carriage
// return before it dropped.
int copySystemFile(const char* systemPath) {
    FILE* out = openFile(kSystemCopyPath, "w");
    if (!out) {
        readerMessage("一時ファイル：%s を作成できません。", kSystemCopyPath);
        return -1;
    }
    int handle = FileRead_open(systemPath);
    if (handle == -1) {
        readerMessage("必須システムファイル：%s が開けません(%d)。", systemPath, 0);
        std::fclose(out);
        return -1;
    }
    char chunk[1024];
    int pendingReturn = 0;  // a carriage return held back until the byte after it is known
    int lineOpen = 0;       // bytes of a line written without its line feed yet
    for (;;) {
        int got = FileRead_read(chunk, sizeof chunk, handle);
        if (got <= 0) break;
        for (int i = 0; i < got; ++i) {
            char c = chunk[i];
            if (pendingReturn && c != '\n') std::fputc('\r', out);
            pendingReturn = c == '\r';
            if (pendingReturn) continue;
            std::fputc(c, out);
            lineOpen = c != '\n';
        }
    }
    if (pendingReturn) {
        std::fputc('\r', out);
        lineOpen = 1;
    }
    if (lineOpen) std::fputc('\n', out);
    FileRead_close(handle);
    std::fclose(out);
    return 0;
}

namespace {

// The line (from 1) of the byte at offset.
int lineAt(const std::string& bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n') ++line;
    return line;
}

// 1 when the C library's converter takes the bytes whole as text of the code; else 0 with the
// offset of the first byte it refuses. A code the library does not have refuses nothing.
int convertsWhole(const char* code, const std::string& bytes, size_t* refused) {
    iconv_t cd = iconv_open("UTF-32LE", code);
    if (cd == (iconv_t)-1) return 1;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    int whole = 1;
    while (inLeft > 0) {
        char out[1024];
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == (size_t)-1 && errno != E2BIG) {
            whole = 0;
            *refused = (size_t)(in - bytes.data());
            break;
        }
    }
    iconv_close(cd);
    return whole;
}

// Refuses a file that is not code page 932 text: logged, shown, -2. 0 for a good file. The file is
// read whole and then read again from its start.
int checkCodePage(CsvSource* source) {
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, source->file)) > 0) bytes.append(chunk, got);
    std::rewind(source->file);

    const char* kind = source->fromUser ? "ユーザファイル" : "システムファイル";
    char text[512];
    size_t refused = 0;
    const size_t firstBeyondAscii = (size_t)(
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c >= 0x80; }) - bytes.begin());
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        cp932Format(text, sizeof text,
                    "%s：%s は UTF-8（BOM付き）で保存されています（1行目）。Shift_JIS（コードページ932）で保存し直してください。",
                    kind, source->name);
    } else if (firstBeyondAscii < bytes.size() && convertsWhole("UTF-8", bytes, &refused)) {
        // Code page 932 text with Japanese in it is practically never valid UTF-8 as well.
        cp932Format(text, sizeof text,
                    "%s：%s は UTF-8 で保存されています（%d行目）。Shift_JIS（コードページ932）で保存し直してください。", kind,
                    source->name, lineAt(bytes, firstBeyondAscii));
    } else if (!convertsWhole("CP932", bytes, &refused)) {
        cp932Format(text, sizeof text,
                    "%s：%s の %d行目に Shift_JIS（コードページ932）にない文字コードがあります。Shift_JIS（コードページ932）で保存し直してください。",
                    kind, source->name, lineAt(bytes, refused));
    } else {
        return 0;
    }
    stopWithMessage(text);
    return -2;
}

// Takes an opened file as the source and checks its code page: 0, or -2 with the file closed.
int takeSource(CsvSource* source, FILE* file, const char* name, int fromUser, int copied) {
    *source = CsvSource{};
    source->file = file;
    source->fromUser = fromUser;
    source->copied = copied;
    cp932Copy(source->name, sizeof source->name, name);
    if (checkCodePage(source) == 0) return 0;
    closeCsvSource(source);
    return -2;
}

}  // namespace

int openSystemCopy(CsvSource* source, const char* systemPath) {
    *source = CsvSource{};
    if (copySystemFile(systemPath) != 0) {
        systemFileFailure(systemPath);
        return -1;
    }
    FILE* file = openFile(kSystemCopyPath, "r");
    if (!file) {
        systemCopyOpenFailure();
        removeFile(kSystemCopyPath);
        return -1;
    }
    return takeSource(source, file, systemPath, 0, 1);
}

int openCsvSource(CsvSource* source, const char* userPath, const char* systemPath) {
    if (FILE* file = openFile(userPath, "r")) return takeSource(source, file, userPath, 1, 0);
    return openSystemCopy(source, systemPath);
}

int openOptionalUserFile(CsvSource* source, const char* userPath) {
    if (FILE* file = openFile(userPath, "r")) return takeSource(source, file, userPath, 1, 0);
    *source = CsvSource{};
    readerMessage("任意ユーザファイル：%s がありません。（使用しません）", userPath);
    return -1;
}

int openUserFile(CsvSource* source, const char* userPath) {
    if (FILE* file = openFile(userPath, "r")) return takeSource(source, file, userPath, 1, 0);
    *source = CsvSource{};
    return -1;
}

void closeCsvSource(CsvSource* source) {
    if (source->file) std::fclose(source->file);
    if (source->copied) removeFile(kSystemCopyPath);
    *source = CsvSource{};
}

// [SECTION] lines

namespace {

// The whole next line: at most size - 1 bytes of it in the buffer. 0 at the end.
int readWholeLine(FILE* file, char* buffer, int size, int* nul, int* over) {
    *nul = *over = 0;
    int n = 0, any = 0;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        any = 1;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        if (c == '\n') {
            if (n < size - 1) buffer[n++] = '\n';
            break;
        }
        if (n >= size - 1) {
            *over = 1;
            continue;
        }
        if (c == '\0') {
            *nul = 1;
            c = ' ';
        }
        buffer[n++] = (char)c;
    }
    buffer[n] = '\0';
    return any;
}

}  // namespace

int readSourceLine(CsvSource* source, char* buffer, int size) {
    if (size < 2) return 0;
    int nul, over;
    if (!readWholeLine(source->file, buffer, size, &nul, &over)) return 0;
    ++source->lineNo;
    source->cut = over;
    if (nul) {
        readerMessage("ファイル %s の %d 行目に NUL 文字（0x00）があります。", source->name, source->lineNo);
        countRowError(source);
    }
    if (over) {
        readerMessage("ファイル %s の %d 行目が長すぎます（この行で読めるのは %d バイトまでです）。", source->name,
                      source->lineNo, size - 1);
        countRowError(source);
    }
    return 1;
}

void skipSourceLines(CsvSource* source, char* buffer, int size, int count) {
    int nul, over;
    for (int i = 0; i < count; ++i) {
        if (!readWholeLine(source->file, buffer, size, &nul, &over)) return;
        ++source->lineNo;
    }
}

void countRowError(CsvSource* source) {
    if (source->errorLine == source->lineNo) return;
    source->errorLine = source->lineNo;
    ++source->rowErrors;
}

namespace {

// The number that the text reads as, without a clamp; *fits 0 when it lies beyond a long long.
long long wideNumber(const char* text, int* fits) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    *fits = errno != ERANGE;
    return v;
}

void numberBeyondField(CsvSource* source, const char* text, long long min, long long max) {
    readerMessage("ファイル %s の %d 行目：数値 %s は格納できる範囲（%lld～%lld）を超えています。", source->name,
                  source->lineNo, text, min, max);
    countRowError(source);
}

}  // namespace

int numberFits(CsvSource* source, const char* text, long long min, long long max) {
    int fits;
    long long v = wideNumber(text, &fits);
    if (fits && v >= min && v <= max) return 1;
    numberBeyondField(source, text, min, max);
    return 0;
}

int16_t sourceNumber16(CsvSource* source, const char* text) {
    numberFits(source, text, INT16_MIN, INT16_MAX);
    return (int16_t)csvNumber(text);
}

int16_t sourceClock16(CsvSource* source, const char* text, int earlier) {
    int minutes = csvClockMinutes(text);
    const char* colon = std::strchr(text, ':');
    if (!colon) return (int16_t)minutes;
    int hoursFit, minutesFit;
    long long h = wideNumber(text, &hoursFit), m = wideNumber(colon + 1, &minutesFit);
    // Each part within an int before the sum is taken, so that it cannot overflow.
    int fits = hoursFit && minutesFit && h >= INT32_MIN && h <= INT32_MAX && m >= INT32_MIN && m <= INT32_MAX;
    if (fits) {
        long long wide = 60LL * h + m;
        fits = wide >= INT16_MIN && wide <= INT16_MAX && wide - earlier >= INT16_MIN && wide - earlier <= INT16_MAX;
    }
    if (!fits) numberBeyondField(source, text, INT16_MIN, INT16_MAX);
    return (int16_t)minutes;
}

int endOfSource(CsvSource* source, int records, int mandatory) {
    char text[512];
    if (source->rowErrors > 0) {
        cp932Format(text, sizeof text, "ファイル %s に誤りのある行が %d 行あります。", source->name, source->rowErrors);
        char logged[600];
        std::snprintf(logged, sizeof logged, "%s処理を中止します。", text);
        writeLogLine(logged);
        char shown[700];
        std::snprintf(shown, sizeof shown, "%s\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。", text);
        showErrorMessageBox(shown, windowCaption);
        return -2;
    }
    if (mandatory && records == 0) {
        cp932Format(text, sizeof text, "%s：%s に有効なデータが１件もありません。",
                    source->fromUser ? "必須ユーザファイル" : "必須システムファイル", source->name);
        stopWithMessage(text);
        return -1;
    }
    return 0;
}

void blankControlChars(char* line) {
    size_t n = std::strlen(line);
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i)
        if ((unsigned char)line[i] < 32) line[i] = ' ';
}

int blankLine(const char* line) {
    for (const char* p = line; *p; ++p)
        if (!std::isspace((unsigned char)*p)) return 0;
    return 1;
}

int csvNumber(const char* text) {
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

int csvClockMinutes(const char* text) {
    const char* colon = std::strchr(text, ':');
    if (!colon) return 0;
    // Hours and minutes of any size read from a bad row stay within an int instead of overflowing.
    long long minutes = 60LL * csvNumber(text) + csvNumber(colon + 1);
    if (minutes > INT_MAX) return INT_MAX;
    if (minutes < INT_MIN) return INT_MIN;
    return (int)minutes;
}

// [SECTION] scan formats

namespace {

int isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int scanFields(const char* line, const char* format, ScanFields* fields) {
    const char* in = line;
    const char* f = format;
    int field = 0;
    while (*f) {
        if (isWhite(*f)) {
            while (isWhite(*in)) ++in;
            ++f;
            continue;
        }
        if (*f != '%') {
            if (*in != *f) return field;
            ++in;
            ++f;
            continue;
        }
        // A field: "%s" (a word, after white space) or "%[^set]".
        ++f;
        const char* stopSet;
        char set[8] = {};
        if (*f == 's') {
            ++f;
            while (isWhite(*in)) ++in;
            stopSet = " \t\n\r\v\f";
        } else if (f[0] == '[' && f[1] == '^') {
            f += 2;
            int n = 0;
            while (*f && *f != ']' && n < 6) set[n++] = *f++;
            if (*f == ']') ++f;
            // The line feed kept by the cleaning is no part of a field: a short line's last text
            // field (a name, a mark) would carry it otherwise.
            set[n++] = '\n';
            stopSet = set;
        } else {
            return field;  // not a format this reader uses
        }
        if (field >= kMaxScanFields) return field;
        size_t length = std::strcspn(in, stopSet);
        if (length == 0) return field;
        if (length > (size_t)fields->room[field] || length >= (size_t)kScanFieldBytes) {
            fields->text[field][0] = '\0';
            return field;
        }
        std::memcpy(fields->text[field], in, length);
        fields->text[field][length] = '\0';
        in += length;
        ++field;
    }
    return field;
}

// [SECTION] messages and dumps

void readerMessage(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    cp932FormatV(text, sizeof text, format, args);
    va_end(args);
    writeLogLine(text);
}

void systemFileFailure(const char* systemPath) {
    char text[512];
    std::snprintf(text, sizeof text, "システムファイル %s の異常を検出しました(%d)。処理を強制終了します。", systemPath, -1);
    writeLogLine(text);
    showErrorMessageBox(text, windowCaption);
}

void systemCopyOpenFailure() {
    char text[512];
    std::snprintf(text, sizeof text, "システムファイル %s のオープンに失敗しました。処理を強制終了します。", kSystemCopyPath);
    writeLogLine(text);
    showErrorMessageBox(text, windowCaption);
}

FILE* openDumpLog() { return openFile(logFileName(), "a"); }

void pauseForConsoleLine() {
    char line[81];
    readConsoleLine(line, sizeof line);
}

void userCsvPath(char* out, int size, const char* name) {
    std::snprintf(out, (size_t)size, "user\\%dUser%s.csv", timetableYear, name);
}

void systemCsvPath(char* out, int size, const char* name) {
    std::snprintf(out, (size_t)size, "%s%s\\%d%s.csv", productCode, dataSetLetter, systemDataYear, name);
}
