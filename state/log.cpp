// The log: level rules, the game-time prefixes, bounded formatting.
#include "state/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/files.h"
#include "kit/kit.h"
#include "kit/text.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"

namespace {

// A message holds at most 509 bytes; the prefixed lines count their prefix in them.
constexpr size_t kMessageBytes = 510;

thread_local char logName[250];
std::atomic<int> lostLines{0};
thread_local long putLogs = 0;
thread_local char lastPutLog[kMessageBytes];

void appendBounded(char* out, size_t size, const char* format, ...) {
    size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    cp932FormatV(out + used, size - used, format, args);
    va_end(args);
}

// A record's text field need not hold its terminator; read it within its width.
template <size_t N>
const char* field(const char (&text)[N], char (&copy)[N + 1]) {
    std::memcpy(copy, text, N);
    copy[N] = '\0';
    return copy;
}

void clockPrefix(char* out, size_t size) {
    std::snprintf(out, size, "%02d:%02d(%d-%d): ", gD.clockMinute / 60, gD.clockMinute % 60, gD.clockMinute,
                  gD.clockTick);
}

int level() { return gC.logLevel; }

}  // namespace

const char* logFileName() {
    std::snprintf(logName, sizeof logName, "%sx.log", runPrefix);
    return logName;
}

void clearLogFile() {
    lostLines = 0;
    FILE* f = openFile(logFileName(), "w");
    if (!f || std::fclose(f) != 0) lostLines += 1;
}

int lostLogLines() { return lostLines; }

long putLogCount() { return putLogs; }

const char* lastPutLogMessage() { return lastPutLog; }

void resetLogState() {
    lostLines = 0;
    putLogs = 0;
    lastPutLog[0] = '\0';
}

int writeLogLine(const char* message) {
    DateData now{};
    GetDateTime(&now);
    char text[1000];
    cp932Copy(text, sizeof text, message ? message : "");
    // One open-append-close per line, without the heap: the line is on disk before the next one.
    char line[1024];
    int n = std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d:%02d %s\n", now.Year % 100, now.Mon,
                          now.Day, now.Hour, now.Min, now.Sec, text);
    if (n < 0) return -1;
    size_t length = (size_t)n < sizeof line ? (size_t)n : sizeof line - 1;
    const int appended = appendToFile(logFileName(), line, length);
    if (appended == 0) return 0;
    lostLines += 1;
    // A log that cannot be opened gives the open's own error number; a line that was opened for but
    // not written whole is only counted as lost.
    return appended > 0 ? appended : 0;
}

namespace {

// Formats one message, behind the game-time prefix when asked, and appends it.
void writeMessage(int withClock, const char* format, va_list args) {
    char line[kMessageBytes];
    line[0] = '\0';
    if (withClock) clockPrefix(line, sizeof line);
    size_t used = std::strlen(line);
    cp932FormatV(line + used, sizeof line - used, format, args);
    writeLogLine(line);
}

}  // namespace

int putLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    cp932FormatV(lastPutLog, sizeof lastPutLog, format, args);
    va_end(args);
    putLogs += 1;
    writeLogLine(lastPutLog);
    return 0;
}

int putDebugLog(const char* format, ...) {
    if (level() != 2 && level() != 3) return 0;
    va_list args;
    va_start(args, format);
    writeMessage(0, format, args);
    va_end(args);
    return 0;
}

int putTimedLog(const char* format, ...) {
    if (level() != 2 && level() != 3) return 0;
    va_list args;
    va_start(args, format);
    writeMessage(1, format, args);
    va_end(args);
    return 0;
}

int putTraceLog(const char* format, ...) {
    if (level() != 2) return 0;
    va_list args;
    va_start(args, format);
    writeMessage(1, format, args);
    va_end(args);
    return 0;
}

int putTrainLog(int train, const char* format, ...) {
    if (level() != 2) return 0;
    char line[kMessageBytes];
    clockPrefix(line, sizeof line);
    if (train >= 0 && train < kTrainTableSize) {
        const TrainRecord& t = trainTable[train];
        char typeName[9], suffix[3], name[37], dest[37];
        appendBounded(line, sizeof line, "%d(%d) %d(%s%d%s,%s,%s) %d-%d ", train, t.state, (uint16_t)t.trainNo,
                      field(t.inTypeName, typeName), (uint16_t)t.inNumber, field(t.inSuffix, suffix),
                      field(t.inName, name), field(t.inDestination, dest), t.location, t.destination);
    } else {
        appendBounded(line, sizeof line, "%d(-) ", train);
    }
    size_t used = std::strlen(line);
    if (used + 1 < sizeof line) {
        va_list args;
        va_start(args, format);
        cp932FormatV(line + used, sizeof line - used, format, args);
        va_end(args);
    }
    writeLogLine(line);
    return 0;
}
