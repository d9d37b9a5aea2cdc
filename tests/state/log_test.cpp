// The log: which level writes what, the line format, the game-time prefixes, bounded messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "state/game_data.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) out.push_back(line);
    return out;
}

// The message part of a line, behind "yy/mm/dd hh:mm:ss ".
std::string message(const std::string& line) { return line.size() > 18 ? line.substr(18) : ""; }

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");
        clearLogFile();
    }
    std::vector<std::string> logLines() { return lines(dir.read("Vd2023x.log")); }
    TempDir dir;
};

}  // namespace

TEST_F(LogTest, LineFormatIsDateTimeAndMessage) {
    writeLogLine("start");
    auto out = logLines();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::regex_match(out[0], std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d start)"))) << out[0];
}

TEST_F(LogTest, LevelsDecideWhichFunctionsWrite) {
    gD.clockMinute = 5;
    gD.clockTick = 12;
    struct Case {
        int level;
        const char* expected;  // one letter per function that wrote: L D T R N
    } cases[] = {{0, "L"}, {1, "L"}, {2, "LDTRN"}, {3, "LDT"}};
    for (const Case& c : cases) {
        clearLogFile();
        gC.logLevel = (int16_t)c.level;
        putLog("L");
        putDebugLog("D");
        putTimedLog("T");
        putTraceLog("R");
        putTrainLog(0, "N");
        std::string wrote;
        for (const std::string& line : logLines()) wrote += line.back();
        EXPECT_EQ(wrote, c.expected) << "level " << c.level;
    }
    gC.logLevel = 0;
}

TEST_F(LogTest, GameTimePrefixRunsPastMidnight) {
    gC.logLevel = 2;
    struct Case {
        int16_t minute, tick;
        const char* prefix;
    } cases[] = {{5, 12, "00:05(5-12): x"}, {1450, 3, "24:10(1450-3): x"}, {0, 0, "00:00(0-0): x"}};
    for (const Case& c : cases) {
        clearLogFile();
        gD.clockMinute = c.minute;
        gD.clockTick = c.tick;
        putTimedLog("x");
        EXPECT_EQ(message(logLines().at(0)), c.prefix);
    }
    gC.logLevel = 0;
}

TEST_F(LogTest, TrainLinesNameTheTrain) {
    gC.logLevel = 2;
    gD.clockMinute = 600;
    gD.clockTick = 7;
    clearTrainTable();
    TrainRecord& t = trainTable[3];
    t.state = 9;
    t.trainNo = (int16_t)40000;  // printed unsigned
    std::memcpy(t.inTypeName, "快", 2);
    t.inNumber = 1234;
    std::memcpy(t.inSuffix, "M", 1);
    std::memcpy(t.inName, "はまかぜ", 8);
    std::memset(t.inDestination, 'D', sizeof t.inDestination);  // no terminator inside the field
    t.location = 21;
    t.destination = 4;
    putTrainLog(3, "到着");
    std::string expected = std::string("10:00(600-7): 3(9) 40000(快1234M,はまかぜ,") + std::string(36, 'D') + ") 21-4 到着";
    EXPECT_EQ(message(logLines().at(0)), expected);
    gC.logLevel = 0;
}

TEST_F(LogTest, LongMessagesAreCutOnACharacterBoundary) {
    std::string longText = "a";
    for (int i = 0; i < 400; ++i) longText += "表";
    putLog("%s", longText.c_str());
    std::string m = message(logLines().at(0));
    EXPECT_EQ(m.size(), 509u);  // "a" + 254 two-byte characters
    EXPECT_EQ((unsigned char)m[m.size() - 2], 0x95);
    EXPECT_EQ((unsigned char)m[m.size() - 1], 0x5c);

    // Cut exactly between a lead byte and its trail byte: the lone lead byte goes.
    clearLogFile();
    std::string odd = "ab";
    for (int i = 0; i < 300; ++i) odd += "表";
    putLog("%s", odd.c_str());
    EXPECT_EQ(message(logLines().at(0)).size(), 508u);

    clearLogFile();
    std::string even(600, 'x');
    gC.logLevel = 2;
    putTimedLog("%s%s", "表", even.c_str());
    EXPECT_EQ(message(logLines().at(0)).size(), 509u);
    gC.logLevel = 0;
}

// The result is the open's own error, so a caller can tell a missing folder from a folder in the way.
TEST_F(LogTest, AnUnopenableLogWritesNothingAndGivesTheOpensError) {
    ASSERT_EQ(mkdir("Vd2030x.log", 0755), 0);  // a folder where the log of prefix Vd2030 would be
    struct Case {
        const char* prefix;
        int error;
    } cases[] = {{"missing-folder/Vd", ENOENT}, {"Vd2030", EISDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::snprintf(runPrefix, sizeof runPrefix, "%s", c.prefix);
        const int lost = lostLogLines();
        EXPECT_EQ(writeLogLine("lost"), c.error);
        EXPECT_EQ(putLog("lost"), 0);
        EXPECT_EQ(lostLogLines(), lost + 2);
    }
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");
    EXPECT_EQ(writeLogLine("kept"), 0);
    EXPECT_EQ(logLines().size(), 1u);
}
