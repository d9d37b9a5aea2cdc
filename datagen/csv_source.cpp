// The source-database readers' common conventions.
#include "datagen/csv_source.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kit/asset_files.h"
#include "kit/files.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "state/log.h"
#include "state/run_context.h"

ScanFields::ScanFields() {
    for (int& r : room) r = 9;
}

// [SECTION] sources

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
    char line[1024];
    while (FileRead_eof(handle) == 0) {
        if (FileRead_gets(line, sizeof line, handle) < 0) break;
        std::fprintf(out, "%s\n", line);
    }
    FileRead_close(handle);
    std::fclose(out);
    return 0;
}

int openCsvSource(CsvSource* source, const char* userPath, const char* systemPath) {
    *source = CsvSource{};
    source->file = openFile(userPath, "r");
    if (source->file) {
        source->fromUser = 1;
        return 0;
    }
    if (copySystemFile(systemPath) != 0) {
        systemFileFailure(systemPath);
        return -1;
    }
    source->copied = 1;
    source->file = openFile(kSystemCopyPath, "r");
    if (!source->file) {
        systemCopyOpenFailure();
        removeFile(kSystemCopyPath);
        source->copied = 0;
        return -1;
    }
    return 0;
}

int openOptionalUserFile(CsvSource* source, const char* userPath) {
    *source = CsvSource{};
    source->file = openFile(userPath, "r");
    if (!source->file) {
        readerMessage("任意ユーザファイル：%s がありません。（使用しません）", userPath);
        return -1;
    }
    source->fromUser = 1;
    return 0;
}

void closeCsvSource(CsvSource* source) {
    if (source->file) std::fclose(source->file);
    if (source->copied) removeFile(kSystemCopyPath);
    *source = CsvSource{};
}

// [SECTION] lines

int readCsvLine(FILE* file, char* buffer, int size) {
    if (size < 2) return 0;
    int n = 0;
    while (n < size - 1) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        buffer[n++] = (char)c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0;
}

void skipCsvLines(FILE* file, char* buffer, int size, int count) {
    for (int i = 0; i < count; ++i)
        if (!readCsvLine(file, buffer, size)) return;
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
