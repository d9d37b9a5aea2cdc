// The sample station's recorded operating day (the manual mode: platforms chosen and routes set by
// clicks, a departure held and released, a train moved to a station track, a coupling worked by hand;
// made by e2e_record_sample_day) replayed by the 2023 edition headless, chosen from the title menu's
// operation-log list. The game's trace lines in its log (CP932, as the log writes them) and the hash
// of gD and the train table at every game hour must equal the files kept beside the recording.
//
// A change of the simulation that changes them fails here; VD_REGENERATE_TRANSCRIPTS=1 rewrites both
// files from the replay instead, so the change shows in their diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/game_data.h"
#include "state/play_state.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"

#ifndef VD_E2E_DATA
#error "compile with VD_E2E_DATA naming the folder of the recording"
#endif

namespace {

constexpr int kGiveUpFrame = 400000;
// The title menu's replay button (the centre of its hit rectangle).
constexpr int kReplayX = 174 + 192, kReplayY = 792 + 40;

struct Watcher {
    e2e::Hands hands;
    e2e::HourlyHashes hashes;
    int step = 0, resultFrame = -1, replayedFrom = -1, minuteAtEnd = -1;

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        if (step == 0 && programPhase == 1 && titleMenu.frame > 5) {
            hands.click(f, kReplayX, kReplayY);
            step = 1;
        } else if (step == 1 && programPhase == 1 && titleMenu.frame > 5) {
            int x = 0, y = 0;
            e2e::listCell(101, &x, &y);
            hands.click(f + 10, x, y);  // the log list has opened by then
            step = 2;
        } else if (step == 2 && e2e::inGame()) {
            if (replayedFrom < 0) replayedFrom = replayState;
            hashes.watch();
            minuteAtEnd = gD.clockMinute;
        } else if (step == 2 && e2e::onResultScreen()) {
            if (resultFrame < 0) resultFrame = f;
            if (f >= resultFrame + 30) {
                hands.click(f, e2e::kSideX, e2e::kEndY);
                step = 3;
            }
        }
        return 0;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The first line where two texts differ, with both lines, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
    size_t line = 1, start = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        if (want[i] != got[i]) {
            size_t a = want.find('\n', start), b = got.find('\n', start);
            return "line " + std::to_string(line) + ": kept \"" + want.substr(start, a - start) + "\", replayed \"" +
                   got.substr(start, b - start) + "\"";
        }
        if (want[i] == '\n') {
            line += 1;
            start = i + 1;
        }
    }
    return want.size() == got.size() ? "" : "one ends at line " + std::to_string(line);
}

}  // namespace

TEST(SampleReplay, TheRecordedDayReplaysToTheSameTraceAndHourlyStates) {
    const std::string data = VD_E2E_DATA;
    std::string recording = e2e::readFile(data + "/sample_day_oplog.bin");
    ASSERT_FALSE(recording.empty());
    std::string folder = sample::enterPlayCopy("sample_replay");
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories("SaveData");
    ASSERT_EQ(e2e::writeFile("SaveData/Vd2023LG01.bin", recording), 0);

    static Watcher watcher;
    watcher = Watcher{};
    ASSERT_EQ(sample::play(Deliverable::Ed2023, [](int f) { return watcher.watch(f); }), 0)
        << "the run did not end from the result screen; see " << folder << "/Vd2023x.log";
    EXPECT_EQ(watcher.step, 3);
    EXPECT_EQ(watcher.replayedFrom, 1) << "the game started as a replay";
    EXPECT_GT(watcher.minuteAtEnd, 20 * 60) << "the day ran into the evening";

    std::string trace = joined(e2e::traceLines(e2e::readFile("Vd2023x.log")));
    std::string hashes = joined(watcher.hashes.lines());
    ASSERT_GT(trace.size(), 1000u);
    const char* regenerate = std::getenv("VD_REGENERATE_TRANSCRIPTS");
    if (regenerate && *regenerate && *regenerate != '0') {
        ASSERT_EQ(e2e::writeFile(data + "/sample_day_trace.txt", trace), 0);
        ASSERT_EQ(e2e::writeFile(data + "/sample_day_hashes.txt", hashes), 0);
        GTEST_SKIP() << "rewrote the kept trace and hashes in " << data;
    }
    std::string keptTrace = e2e::readFile(data + "/sample_day_trace.txt");
    std::string keptHashes = e2e::readFile(data + "/sample_day_hashes.txt");
    EXPECT_EQ(firstDifference(keptTrace, trace), "")
        << "the replay's trace differs from " << data
        << "/sample_day_trace.txt (VD_REGENERATE_TRANSCRIPTS=1 rewrites it)";
    EXPECT_EQ(firstDifference(keptHashes, hashes), "") << "the replay's hourly states differ from " << data
                                                       << "/sample_day_hashes.txt";
    if (!HasFailure()) sample::removePlayCopy(folder);
}
