// The sample station's day, played headless from the build's play folder through the whole program
// (start-up, title menu, set-up, loop, ending and result screen): from the edition's start-time
// snapshot and from the data-generation tool's one in the user-data runtime started under its era
// name. Every train of the timetable that runs at the chosen level of extra trains arrives and leaves,
// no train is left at the end, and the result tables carry the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "sim/census.h"
#include "sim/game_clock.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/play_folder.h"

namespace {

std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == by) out.emplace_back();
        else if (c != '\r') out.back() += c;
    }
    return out;
}

// The timetable's rows as CP932 fields, the two header lines skipped.
std::vector<std::vector<std::string>> timetableRows() {
    std::ifstream f(std::string(VD_SAMPLE_SOURCES) + "/2023UserTrainDB.csv", std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (int n = 0; std::getline(f, line); ++n)
        if (n >= 2 && !line.empty()) rows.push_back(split(line, ','));
    return rows;
}

// The category a row letter gives a train (A and the successor rows: 0).
int categoryOfLetter(const std::string& letter) {
    static const std::map<std::string, int> kCategories = {{"H", 1}, {"S", 2}, {"D", 3}, {"G", 5}, {"-", 6},
                                                           {"=", 7}, {"Q", 8}, {"X", 10}, {"Y", 11}};
    auto it = kCategories.find(letter);
    return it == kCategories.end() ? 0 : it->second;
}

// The train number of a log line's arrival ("…からの 1001ﾚ が 2番に到着") or departure ("2番から
// 1001ﾚ 北浜ゆき が発車"), the type prefix of the number dropped; -1 when the line is neither. Moves
// of shunting trains do not count.
int trainNumberOf(const std::string& line, const char* before, const char* verb) {
    if (line.find(verb) == std::string::npos || line.find("入換") != std::string::npos) return -1;
    size_t at = line.find(before);
    if (at == std::string::npos) return -1;
    at += std::strlen(before);
    size_t end = line.find("ﾚ", at);
    if (end == std::string::npos) return -1;
    // Digits never occur in the second byte of a CP932 character, so the first digit starts the number.
    size_t digit = line.find_first_of("0123456789", at);
    if (digit == std::string::npos || digit >= end) return -1;
    return std::atoi(line.c_str() + digit);
}

struct DayCounts {
    std::map<int, int> arrivals, departures;
};

DayCounts countTheDay(const std::string& log) {
    DayCounts c;
    std::stringstream s(log);
    std::string line;
    while (std::getline(s, line)) {
        int n = trainNumberOf(line, "からの ", "到着");
        if (n >= 0) c.arrivals[n] += 1;
        n = trainNumberOf(line, "番から ", "発車");
        if (n >= 0) c.departures[n] += 1;
    }
    return c;
}

// Checks the day's log against the timetable at the level of extra trains played: every train that
// runs arrives once and leaves once (a successor only leaves; a train coupled onto one that waits for
// it leaves within that one), and the trains of the dropped categories never appear.
void expectEveryTrainArrivesAndLeaves(const std::string& log, int rinjiOpt) {
    std::vector<std::vector<std::string>> rows = timetableRows();
    ASSERT_GE(rows.size(), 80u);
    DayCounts day = countTheDay(log);
    int ran = 0, dropped = 0;
    for (const std::vector<std::string>& r : rows) {
        ASSERT_GE(r.size(), 50u);
        int in = std::atoi(r[8].c_str()), out = std::atoi(r[13].c_str());
        if (r[0] == "1") {
            EXPECT_EQ(day.departures[out], 1) << "successor " << out;
            continue;
        }
        if (categoryDroppedAt(categoryOfLetter(r[0]), rinjiOpt)) {
            EXPECT_EQ(day.arrivals[in], 0) << in << " is of a category not run";
            EXPECT_EQ(day.departures[out], 0) << out << " is of a category not run";
            ++dropped;
            continue;
        }
        ++ran;
        EXPECT_EQ(day.arrivals[in], 1) << "train " << in << " arriving at " << r[1];
        // The last of a train's own moves onto a train that waits to be coupled: its partner named
        // (10000 + the partner's number), or the platform that train is planned for.
        std::string lastVia;
        for (int k = 34; k <= 43; k += 3)
            if (!r[k].empty()) lastVia = r[k];
        const int partner = std::atoi(lastVia.c_str()) > 10000 ? std::atoi(lastVia.c_str()) - 10000 : -1;
        bool coupled = false;
        for (const std::vector<std::string>& other : rows)
            coupled = coupled || (!lastVia.empty() && other[0] != "1" && other[33] == "1" &&
                                  (std::atoi(other[8].c_str()) == partner || other[3] == lastVia));
        EXPECT_EQ(day.departures[out], coupled ? 0 : 1) << "train " << out << " leaving at " << r[2];
    }
    EXPECT_GT(ran, 100);
    EXPECT_GT(dropped, 0);
}

class SampleDay : public ::testing::Test {
protected:
    void SetUp() override {
        linkPlayFolder(dir);
        nullResetBackend();
    }
    void TearDown() override {
        nullResetBackend();
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
    }
    // The program's identity as its file name gives it.
    static void selectRun(Deliverable id, const std::string& exe) {
        selectProfile(id);
        applyBuildProfile();
        dataGenBuild = 0;
        setProgramPath(exe.c_str());
        deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
        clearLogFile();
    }
    static void click(int frame, int x, int y) {
        nullQueueInput({frame, kNullMouseMove, x, y, 0});
        nullQueueInput({frame + 1, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
        nullQueueInput({frame + 2, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
    }
    static void clickMenuButton(int frame, int id) {
        const MenuButton& b = menuButton(id);
        click(frame, b.x + b.w / 2, b.y + b.h / 2);
    }
    // On the title: 自動１, the level of extra trains, the fastest speed, START. The result screen's end
    // button long after the day's last frame (at the fastest speed the day takes fewer than 60,000
    // frames), and the window closed later still, so a day that never ends fails instead of hanging.
    static void queuePlayer(int extraLevel, int modeButton = 7) {
        clickMenuButton(40, modeButton);
        clickMenuButton(50, 10 + extraLevel);
        clickMenuButton(60, 34);
        clickMenuButton(70, 58);
        click(kResultFrame, 1600, 960);
        nullQueueInput({kResultFrame + 20000, kNullClose, 0, 0, 0});
    }
    // The day ran to its end on its own, with no train left, and the program ended from the result
    // screen with the result tables.
    void expectTheDayEnded(int result) {
        EXPECT_EQ(result, 0);
        EXPECT_GT(nullFrameCount(), kResultFrame);
        EXPECT_LT(nullFrameCount(), kResultFrame + 20000);
        EXPECT_EQ(gameLoop.endCounter, kEndCountdown);
        EXPECT_LE(countActiveTrains(), 0);
        EXPECT_LT(gD.clockMinute, 25 * 60);  // no later than the timetable's last train
        EXPECT_GT(gD.clockMinute, 24 * 60);
    }
    std::string log(const std::string& name) const { return dir.read(name); }
    static constexpr int kResultFrame = 80000;
    TempDir dir;
};

}  // namespace

TEST_F(SampleDay, FromTheEditionsSnapshotEveryTrainArrivesAndLeaves) {
    selectRun(Deliverable::Ed2023, "Vd2023V1");
    queuePlayer(1);
    int result = gameMain();
    expectTheDayEnded(result);
    EXPECT_GT(gD.hdr[kHdrScore + 0], 0);
    EXPECT_GT(gD.hdr[kHdrScore + 1], 0);
    EXPECT_GT(gD.hdr[kHdrScore + 2], 0);
    EXPECT_GT(gD.hdr[kHdrScore + 3], 0);  // the railcars' passengers met their locals
    std::string text = log("Vd2023x.log");
    EXPECT_NE(text.find("ゲームを開始しました。（通常実行，04:20開始，臨時列車：多"), std::string::npos) << text;
    EXPECT_NE(text.find("自動１"), std::string::npos);
    expectEveryTrainArrivesAndLeaves(text, 1);
    // The score block and the result rows, with trains on time.
    char total[64];
    std::snprintf(total, sizeof total, "合　　　計 :  %6d", gD.hdr[kHdrScore + 0]);
    EXPECT_NE(text.find(total), std::string::npos) << text;
    EXPECT_EQ(text.find("定刻 本 :    0    0    0    0     0"), std::string::npos);
    EXPECT_NE(text.find("おわり"), std::string::npos);
}

TEST_F(SampleDay, FromTheToolsSnapshotInTheUserDataRuntimeEveryTrainArrivesAndLeaves) {
    // The runtime shows its points only when asked to.
    dir.write("Vd2023d.cnf", "xScore=1\n");
    selectRun(Deliverable::UserData, std::string(VD_PLAY_DIR) + "/Vd2023vUserData");
    ASSERT_STREQ(runPrefix, "Vd2023User");
    queuePlayer(3);
    int result = gameMain();
    expectTheDayEnded(result);
    std::string text = log("Vd2023Userx.log");
    EXPECT_NE(text.find("ゲームを開始しました。（通常実行，04:20開始，臨時列車：少"), std::string::npos) << text;
    expectEveryTrainArrivesAndLeaves(text, 3);
    EXPECT_GT(gD.hdr[kHdrScore + 0], 0);
    char total[64];
    std::snprintf(total, sizeof total, "合　　　計 :  %6d", gD.hdr[kHdrScore + 0]);
    EXPECT_NE(text.find(total), std::string::npos) << text;
    EXPECT_EQ(text.find("定刻 本 :    0    0    0    0     0"), std::string::npos);
}

// The day in 自動２, where the program chooses the platforms of the trains that make moves of their
// own: the evening local 1803 comes back from siding 13 to the platform where 1801 stands to be
// coupled (its partner named in its via list, so no free platform is chosen for it) and is coupled to
// it, and the morning limited express leaves its rear cars as 1201. The coupling's and the split's
// traces at log level 2.
TEST_F(SampleDay, InAuto2TheEveningLocalsAreCoupledAndTheMorningExpressSplit) {
    dir.write("Vd2023d.cnf", "dbgflg=2\n");
    selectRun(Deliverable::Ed2023, "Vd2023V1");
    queuePlayer(1, 8);
    int result = gameMain();
    expectTheDayEnded(result);
    std::string text = log("Vd2023x.log");
    EXPECT_NE(text.find("自動２"), std::string::npos);
    EXPECT_NE(text.find("ゲームを開始しました。（通常実行，04:20開始，臨時列車：多"), std::string::npos);
    expectEveryTrainArrivesAndLeaves(text, 1);
    // 1803 joins 1801 with its four cars: eight leave as 1801.
    size_t coupled = text.find("他列車に連結して消滅");
    ASSERT_NE(coupled, std::string::npos) << "no coupling in the day";
    std::string line = text.substr(coupled, text.find('\n', coupled) - coupled);
    EXPECT_NE(line.find("(1803)"), std::string::npos) << line;
    EXPECT_NE(line.find("(1801) 8両"), std::string::npos) << line;
    EXPECT_EQ(text.find("他列車に連結して消滅", coupled + 1), std::string::npos) << "a second coupling";
    EXPECT_NE(text.find("相手列車発見"), std::string::npos);
    EXPECT_NE(text.find("新列車として生成"), std::string::npos) << "no split in the day";
}

// The 08:00 recovery game in 自動２: 1201, the rear of the morning limited express, never arrived (it is
// split off at 08:17) and leaves on time at 08:40, after the game's start. The late start made none of
// its delay: the ticker shows no minutes gained and the statistics count it on time.
TEST_F(SampleDay, InThe0800RecoveryGameTheSplitOffLocalLeavesOnTime) {
    selectRun(Deliverable::Ed2023, "Vd2023V1");
    clickMenuButton(40, 8);
    clickMenuButton(50, 9);
    clickMenuButton(60, 1);
    clickMenuButton(70, 58);
    int32_t onTimeBefore = -1, lateBefore = -1;
    int leftAt = -1;
    kitSetScreenHook([&](int event, int) {
        if (event != kKitScreenFlipped || programPhase != 2) return 0;
        int found = -1;
        for (int i = 0; i < gD.trainCount && i < kTrainTableSize; ++i)
            if (trainTable[i].outNumber == 1201 && trainTable[i].state >= 0) found = i;
        if (leftAt < 0 && found >= 0 && trainTable[found].state == 1) leftAt = gD.clockMinute;
        if (leftAt < 0) {
            onTimeBefore = gD.scoreCount[0][4];
            lateBefore = gD.scoreCount[1][4] + gD.scoreCount[3][4];
        }
        return leftAt >= 0 || gD.clockMinute > 560 ? 1 : 0;
    });
    gameMain();
    kitSetScreenHook({});
    EXPECT_EQ(gC.chienTime, 480);
    ASSERT_EQ(leftAt, 520);
    std::string text = log("Vd2023x.log");
    size_t at = text.find("1201ﾚ 北浜ゆき");
    ASSERT_NE(at, std::string::npos) << text;
    at = text.rfind('\n', at) + 1;
    std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find("08:40 4番から"), std::string::npos) << line;
    EXPECT_NE(line.find("（定刻,-0分）"), std::string::npos) << line;
    EXPECT_EQ(gD.scoreCount[0][4], onTimeBefore + 1);
    EXPECT_EQ(gD.scoreCount[1][4] + gD.scoreCount[3][4], lateBefore);
}

// Each start time of the title menu starts the edition at that very minute of the sample day: the
// set-up of the 2023 edition loads the start-time snapshot with its clock at the start time (the start
// of the day for the first), and the snapshot holds the day as it stands then: no train still waiting
// that was due before that minute.
class SampleStartTime : public SampleDay, public ::testing::WithParamInterface<int> {};

TEST_P(SampleStartTime, TheEditionStartsAtItsStartMinuteWithTheDaysTrains) {
    const int n = GetParam();
    selectRun(Deliverable::Ed2023, "Vd2023V1");
    const int start = n == 0 ? 260 : activeProfile().snapshotStartMinute[n - 1];
    if (n > 0) clickMenuButton(40, n);
    clickMenuButton(50, 58);
    nullQueueInput({400, kNullClose, 0, 0, 0});
    gameMain();
    char line[96];
    std::snprintf(line, sizeof line, "ゲームを開始しました。（通常実行，%02d:%02d開始", start / 60, start % 60);
    std::string text = log("Vd2023x.log");
    size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    std::snprintf(line, sizeof line, "start:%02d:%02d", start / 60, start % 60);
    EXPECT_EQ(text.find(line, at), text.find("start:", at)) << text.substr(at, 300);
    // The description names the station's five platforms at every start time, not only at the start of
    // the day (it is made from the initial-settings file before the snapshot is loaded).
    EXPECT_EQ(text.find("番線：[○○○○○－－－－－－]", at), text.find("番線：[", at)) << text.substr(at, 300);

    // The snapshot itself, as the set-up read it.
    clearTrainTable();
    char name[4] = {'X', (char)('0' + n), 0};
    ASSERT_EQ(loadSaveData(name), 0);
    EXPECT_EQ(gD.clockMinute, start);
    EXPECT_EQ(gD.clockTick, 0);
    // Trains not yet come wait for their minute; none of them was due before the start time.
    int waiting = 0, gone = 0;
    for (int i = 0; i < gD.trainCount && i < kTrainTableSize; ++i) {
        const TrainRecord& t = trainTable[i];
        if (t.state == 0 && t.activateMinute < 7200) {
            EXPECT_GE(t.activateMinute, start) << "train " << t.trainNo << " due at " << t.activateMinute;
            ++waiting;
        }
        if (t.state != 0) ++gone;
    }
    EXPECT_GT(waiting, 10);
    // From the first start time on, the morning's trains have come (and many have gone).
    if (n > 0) {
        EXPECT_GT(gone, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStartTime, SampleStartTime, ::testing::Range(0, 7));

// Every extra train at every later start: each program (the three editions and the user-data runtime)
// started at each of its later start times at each level of extra trains, in 自動１ at the fastest
// speed. Every extra train of the timetable that this level runs arrives in the game when it is due at
// the start minute or later, and leaves when it is due to leave then or later. The start states are the
// data tool's day at its own level (少), so an extra train that this day had dropped, or that stood in
// the station, when a state was written would be missing from it for good at a level that runs it.
struct StartProgram {
    Deliverable program;
    const char* exe;  // the program's name in the play folder
    const char* log;
};

void PrintTo(const StartProgram& p, std::ostream* os) { *os << p.exe; }

// The minutes at which the data tool writes the user-data runtime's start states 1 to 6 (the last one,
// called 20:00 on the title, ten minutes early).
constexpr int kToolStartMinute[6] = {480, 600, 720, 900, 1080, 1190};

int minuteOf(const std::string& hm) { return 60 * std::atoi(hm.c_str()) + std::atoi(hm.c_str() + hm.find(':') + 1); }

std::string clockText(int minute) {
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", minute / 60, minute % 60);
    return text;
}

class SampleLaterStart : public SampleDay, public ::testing::WithParamInterface<std::tuple<StartProgram, int>> {};

TEST_P(SampleLaterStart, EveryExtraTrainDueAfterTheStartRuns) {
    const StartProgram program = std::get<0>(GetParam());
    const int n = std::get<1>(GetParam());
    struct Extra {
        int in, out, category, arrival, departure;
    };
    std::vector<Extra> extras;
    int lastDeparture = 0;
    for (const std::vector<std::string>& r : timetableRows()) {
        const int category = categoryOfLetter(r[0]);
        int dropped = 0;
        for (int level = 0; level <= 3; ++level) dropped |= categoryDroppedAt(category, level);
        if (r[0] == "1" || !dropped) continue;
        extras.push_back({std::atoi(r[8].c_str()), std::atoi(r[13].c_str()), category, minuteOf(r[1]), minuteOf(r[2])});
        lastDeparture = std::max(lastDeparture, extras.back().departure);
    }
    ASSERT_GE(extras.size(), 5u);

    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(std::string(program.exe) + " start time " + std::to_string(n) + ", level " + std::to_string(level));
        std::remove((dir.path() + "/Vd2023z.bin").c_str());  // each game begins with the menu's defaults
        nullResetBackend();
        selectRun(program.program, program.program == Deliverable::UserData ? std::string(VD_PLAY_DIR) + "/" + program.exe
                                                                            : std::string(program.exe));
        clickMenuButton(40, 7);
        clickMenuButton(45, 10 + level);
        clickMenuButton(50, n);
        clickMenuButton(55, 34);
        clickMenuButton(60, 58);
        // The window is closed once every extra train could have come (or at once when none is left).
        static int start, stopAt;
        start = -1;
        stopAt = lastDeparture + 15;
        kitSetScreenHook([](int event, int) {
            if (event != kKitScreenFlipped || programPhase != 2) return 0;
            if (start < 0) start = gD.clockMinute;
            return gD.clockMinute > stopAt || start > stopAt ? 1 : 0;
        });
        nullQueueInput({200000, kNullClose, 0, 0, 0});
        gameMain();
        kitSetScreenHook(nullptr);
        const int expectedStart = program.program == Deliverable::UserData ? kToolStartMinute[n - 1]
                                                                           : activeProfile().snapshotStartMinute[n - 1];
        ASSERT_EQ(start, expectedStart);
        DayCounts day = countTheDay(log(program.log));
        int due = 0;
        for (const Extra& x : extras) {
            if (categoryDroppedAt(x.category, level)) continue;
            if (x.arrival >= start) {
                EXPECT_EQ(day.arrivals[x.in], 1) << "extra train " << x.in << " due at " << clockText(x.arrival);
                ++due;
            }
            if (x.departure >= start) {
                EXPECT_EQ(day.departures[x.out], 1) << "extra train " << x.out << " due to leave at " << clockText(x.departure);
            }
        }
        if (start < 15 * 60) {
            EXPECT_GT(due, 0);  // the extra trains of the morning and the afternoon are still to come
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgramAndStartTime, SampleLaterStart,
    ::testing::Combine(::testing::Values(StartProgram{Deliverable::Ed2023, "Vd2023V1", "Vd2023x.log"},
                                         StartProgram{Deliverable::Ed2024, "Vd2024V1", "Vd2024x.log"},
                                         StartProgram{Deliverable::Ed2025, "Vd2025V1", "Vd2025x.log"},
                                         StartProgram{Deliverable::UserData, "Vd2023vUserData", "Vd2023Userx.log"}),
                       ::testing::Range(1, 7)),
    [](const ::testing::TestParamInfo<std::tuple<StartProgram, int>>& info) {
        return std::string(std::get<0>(info.param).exe) + "_" + std::to_string(std::get<1>(info.param));
    });

// The start states of every edition: at each later start time the track labels and the departure
// boards of the trains standing in the station index the names where the edition looks them up and
// draws them (the first slots of its name tables, not the user slots from 64 on), and the name there
// is the train's own destination and train name.
struct Edition {
    Deliverable edition;
    const char* product;
};

void PrintTo(const Edition& e, std::ostream* os) { *os << e.product; }

class SampleEditionStart : public SampleDay, public ::testing::WithParamInterface<Edition> {};

TEST_P(SampleEditionStart, LabelsAndBoardsNameTheTrainsDestination) {
    const Edition e = GetParam();
    selectRun(e.edition, std::string(e.product) + "V1");
    for (const char* lock : {"VU1980TrainDB", "DA1980Veduz", "VU1980Zaisen"}) createNamedLock(lock);
    auto text = [](const auto& field) { return std::string(field, strnlen(field, sizeof field)); };
    int named[7] = {};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(std::string(e.product) + " X" + std::to_string(n));
        clearTrainTable();
        ASSERT_EQ(loadInitFile(), 0);
        restoreTdB();
        char name[4] = {'X', (char)('0' + n), 0};
        ASSERT_EQ(loadSaveData(name), 0);
        const int shown = gD.stationNameCount;
        ASSERT_GT(shown, 3);
        ASSERT_LE(shown, 53);  // below the codes 53 (shunting), 54 (freight) and 63 (not found)
        for (int p = 0; p <= lastPlatform; ++p) {
            for (int s = 0; s < 2; ++s) {
                int t = s == 0 ? gD.labelTrain[p].slot1 : gD.labelTrain[p].slot2;
                if (t < 0 || t >= kTrainTableSize) continue;
                const TrainRecord& r = trainTable[t];
                const int d = gD.labelText[p][s].destIndex;
                if (d == 53 || d == 63) continue;
                ASSERT_LT(d, shown) << "the label of " << r.trainNo << " at " << p;
                std::string station = gD.stationName[d];
                EXPECT_TRUE(station == text(r.inDestination) || station == text(r.outDestination))
                    << "the label of " << r.trainNo << " at " << p << " names slot " << d;
                ++named[n];
            }
        }
        for (int b = 0; b <= 10; ++b) {
            for (int line = 0; line < 3; ++line) {
                int t = gD.boardState[b][line == 0 ? 0 : line == 1 ? 2 : 4];
                if (t < 0 || t >= kTrainTableSize) continue;
                const TrainRecord& r = trainTable[t];
                const BoardSlot& slot = gD.boardText[b][line];
                if (slot.destIndex != 53 && slot.destIndex != 54) {
                    ASSERT_LT(slot.destIndex, shown) << "board " << b << " line " << line << ": " << r.trainNo;
                    EXPECT_EQ(std::string(gD.stationName[slot.destIndex]), text(r.outDestination)) << "board " << b;
                    ++named[n];
                }
                // 191 (no name) becomes 0 once a board is drawn; the board draws no train name for 0.
                if (slot.trainNameIndex != 191 && slot.trainNameIndex != 0) {
                    ASSERT_LT(slot.trainNameIndex, gD.trainNameCount) << "board " << b << " line " << line;
                    EXPECT_EQ(std::string(gD.trainName[slot.trainNameIndex]), text(r.outName)) << "board " << b;
                }
            }
        }
        // The station's train names are where the boards can show them: from slot 1 on (a board
        // draws no train name for 0), and a named train put on an empty board there names its own.
        EXPECT_STREQ(gD.trainName[0], "");
        for (int k = 1; k < gD.trainNameCount; ++k) EXPECT_NE(gD.trainName[k][0], 0) << "train name " << k;
        int namedTrain = -1;
        for (int i = 0; i < gD.trainCount && namedTrain < 0; ++i)
            if (trainTable[i].state == 0 && trainTable[i].outName[0] != 0 && trainTable[i].via[0] == -1) namedTrain = i;
        ASSERT_GE(namedTrain, 0) << "no named train to come";
        for (int b = 1; b <= 10; ++b) {
            if (gD.boardState[b][0] != -1 || gD.boardState[b][2] != -1 || gD.boardState[b][1] != 0) continue;
            ASSERT_EQ(setBoardEntry((int16_t)namedTrain, (int16_t)b), 0);
            const BoardSlot& line = gD.boardText[b][1];
            EXPECT_NE(line.trainNameIndex, 0);
            ASSERT_LT(line.trainNameIndex, gD.trainNameCount);
            EXPECT_EQ(std::string(gD.trainName[line.trainNameIndex]), text(trainTable[namedTrain].outName));
            break;
        }
    }
    // Trains stand in the station at 08:02 (the railcar back to 岬端 at platform 1) and later.
    EXPECT_GT(named[1], 1);
    EXPECT_GT(named[1] + named[2] + named[3] + named[4] + named[5] + named[6], 6);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, SampleEditionStart,
                         ::testing::Values(Edition{Deliverable::Ed2023, "Vd2023"}, Edition{Deliverable::Ed2024, "Vd2024"},
                                           Edition{Deliverable::Ed2025, "Vd2025"}),
                         [](const ::testing::TestParamInfo<Edition>& info) { return std::string(info.param.product); });
