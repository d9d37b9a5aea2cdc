// The data-generation tool as a program: started headless through its era link in an empty folder
// with the CSV test station, it runs the day on its own and leaves the start-time snapshots in user/,
// which the user-data runtime of the same era then starts from. Its failures end the run before the
// game and leave no snapshot behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "tests/support/csv_station.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kTool = std::string(VD_PROGRAM_DIR) + "/Vd2023vDataGen";
const std::string kRuntime = std::string(VD_PROGRAM_DIR) + "/Vd2023vUserData";

// Standard input is never a terminal here, so a test started from one does not wait either.
int run(const std::string& program, const std::string& environment = "", const std::string& arguments = "") {
    std::string command =
        "VD_KIT=null " + environment + " '" + program + "' " + arguments + " < /dev/null > out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

void writeStation(const TempDir& dir) {
    ASSERT_EQ(run(VDINITWRITER_PATH, "", "Vd2023b.bin"), 0);
    dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
    dir.write("Vd2023a/Vd2023M99b.png", solidPng(16, 16, 0xFF2040C0));
    world::writeCsvStation(2023, "Vd2023User");
}

std::string snapshotName(int k) { return "user/Vd2023UserU" + std::to_string(k) + ".bin"; }

std::vector<std::string> snapshotsIn(const TempDir& dir) {
    std::vector<std::string> files;
    for (int k = 0; k <= 6; ++k) files.push_back(dir.read(snapshotName(k)));
    return files;
}

int snapshotCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("user")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bin") ++count;
    }
    return count;
}

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Keeps the train database up to the row of the given train number (with the rows before it): a day
// that ends once that train has gone.
void keepTrainsUpTo(const TempDir& dir, const std::string& number) {
    const std::string all = dir.read("user/2023UserTrainDB.csv");
    const size_t at = all.find("普," + number + ",");
    ASSERT_NE(at, std::string::npos);
    dir.write("user/2023UserTrainDB.csv", all.substr(0, all.find('\n', at) + 1));
}

// The files of user/ that are neither the sources nor a snapshot: what a run left behind.
std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("user")) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".csv") || name.ends_with(".png")) continue;
        if (name.size() == 16 && name.starts_with("Vd2023UserU") && name.ends_with(".bin")) continue;
        names.push_back(name);
    }
    return names;
}

// The player picks the start time by its digit key, then Enter on START; the window is closed once the
// game is under way.
std::string startTimeScript(int startTime) {
    const int key = startTime == 0 ? KEY_INPUT_0 : KEY_INPUT_1 + startTime - 1;
    std::string script;
    script += "20 keydown " + std::to_string(key) + "\n22 keyup " + std::to_string(key) + "\n";
    script += "24 keydown " + std::to_string(KEY_INPUT_RETURN) + "\n26 keyup " + std::to_string(KEY_INPUT_RETURN) + "\n";
    script += "400 close\n";
    return script;
}

}  // namespace

TEST(ToolRun, WholeDayWritesTheSnapshotsThatTheRuntimeStartsFrom) {
    TempDir dir;
    writeStation(dir);
    ASSERT_EQ(run(kTool), 0) << dir.read("out.txt");
    const std::string log = dir.read("Vd2023Userx.log");
    EXPECT_NE(log.find("列車データ：59 件入力しました。エラー：0 件"), std::string::npos);
    // The day ran to its last train, which leaves at 21:04.
    EXPECT_NE(log.find("21:04 2番から 2092ﾚ 港町ゆき が発車（定刻）"), std::string::npos);
    // The end of the automatic run: its own line with the game's description and the run mode, then
    // the end of the game body, and no result screen or shutdown after it.
    const size_t end = log.find("データ生成を終了しました。  （通常実行，03:00開始，臨時列車：少");
    ASSERT_NE(end, std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_NE(log.find("）  自動１\n", end), std::string::npos);
    EXPECT_NE(log.find("ゲーム本体の実行を終了しました。", end), std::string::npos);
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    const std::vector<std::string> first = snapshotsIn(dir);
    for (int k = 0; k <= 6; ++k) EXPECT_FALSE(first[k].empty()) << snapshotName(k);
    EXPECT_EQ(snapshotCount(), 7);

    // A second run over the same sources writes the same bytes.
    for (int k = 0; k <= 6; ++k) std::filesystem::remove(snapshotName(k));
    ASSERT_EQ(run(kTool), 0) << dir.read("out.txt");
    const std::vector<std::string> second = snapshotsIn(dir);
    for (int k = 0; k <= 6; ++k) EXPECT_TRUE(first[k] == second[k]) << snapshotName(k);

    // The runtime of the same era starts a game from each of them, at the minute it was taken.
    const char* clocks[7] = {"04:20", "08:00", "10:00", "12:00", "15:00", "18:00", "19:50"};
    for (int k = 0; k <= 6; ++k) {
        dir.write("start.txt", startTimeScript(k));
        EXPECT_EQ(run(kRuntime, "VD_NULL_INPUT=start.txt"), 255) << k << "\n" << dir.read("out.txt");
        const std::string played = dir.read("Vd2023Userx.log");
        EXPECT_NE(played.find(std::string("start:") + clocks[k]), std::string::npos)
            << k << "\n" << played.substr(0, 3000);
        EXPECT_NE(played.find("ゲーム画面が閉じられました。"), std::string::npos) << k;
        EXPECT_TRUE(dir.read(snapshotName(k)) == first[k]) << "the runtime leaves the snapshot as it was";
    }
}

// Each failure is told in the log and in a message box (headless: on the error output) and ends the
// run with -1 before the game: no snapshot is written.
TEST(ToolRun, FailuresEndTheRunWithoutSnapshots) {
    const struct {
        const char* what;
        const char* trainDb;  // replaces the train database; nullptr removes it
        const char* logLine;
        std::string boxText;
    } cases[] = {
        {"missing train database", nullptr, "必須ユーザファイル：user\\2023UserTrainDB.csv が開けません。",
         utf8(u8"必須ユーザファイル：user\\2023UserTrainDB.csv が開けません。")},
        {"no train at all", "kind,arrive,...\n(second header)\n#,a comment\nK,another comment\n",
         "有効な列車データが１件もありません。user\\2023UserTrainDB.csv",
         utf8(u8"有効な列車データが１件もありません。\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。")},
        {"row errors",
         "kind,...\n(second header)\n"
         "H,6:00,6:05,1,0,22,x,普,1,,,,,,,,,4,0,EMU,,,,,,,,,,,,,,0,\n"
         "H,6:10,6:15,1,20,0,x,普,3,,,,,,,,,4,0,EMU,,,,,,,,,,,,,,0,\n",
         "エラーのため処理を中断しました。",
         utf8(u8"エラー：2\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。")},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeStation(dir);
        if (c.trainDb)
            dir.write("user/2023UserTrainDB.csv", c.trainDb);
        else
            std::filesystem::remove("user/2023UserTrainDB.csv");
        EXPECT_EQ(run(kTool), 255) << c.what;
        const std::string log = dir.read("Vd2023Userx.log");
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(dir.read("out.txt").find(c.boxText), std::string::npos) << c.what << "\n" << dir.read("out.txt");
        EXPECT_EQ(log.find("データ生成を終了しました。"), std::string::npos) << c.what;
        EXPECT_EQ(snapshotCount(), 0) << c.what;
    }
}

// The snapshots in user/ always come from one run. A day that ends before a start time leaves no
// snapshot of the run before for it (the end message names those start times, and the run still
// succeeds); a day that stops before its end leaves the earlier set as it was, also when a run
// before was killed and left its staging files behind.
TEST(ToolRun, SnapshotsInUserAlwaysComeFromOneRun) {
    TempDir dir;
    writeStation(dir);
    ASSERT_EQ(run(kTool), 0) << dir.read("out.txt");
    const std::vector<std::string> whole = snapshotsIn(dir);
    const std::string sources = dir.read("user/2023UserTrainDB.csv");

    // Closed at frame 5,000 (about 05:45): U0 was written by then, but the day did not end.
    dir.write("close.txt", "5000 close\n");
    EXPECT_EQ(run(kTool, "VD_NULL_INPUT=close.txt"), 255) << dir.read("out.txt");
    EXPECT_NE(dir.read("Vd2023Userx.log").find("ゲーム画面が閉じられました。"), std::string::npos);
    EXPECT_TRUE(snapshotsIn(dir) == whole) << "the earlier set stays whole";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A short day: its last train arrives at 8:20. A killed run before it left a staging file of U5.
    keepTrainsUpTo(dir, "2016");
    dir.write("user/Vd2023UserU5.new.bin", whole[5]);
    ASSERT_EQ(run(kTool), 0) << dir.read("out.txt");
    const std::vector<std::string> shortDay = snapshotsIn(dir);
    EXPECT_FALSE(shortDay[0].empty());
    EXPECT_FALSE(shortDay[1].empty());
    EXPECT_FALSE(shortDay[0] == whole[0]) << "U0 of the short day";
    for (int k = 2; k <= 6; ++k) EXPECT_TRUE(shortDay[k].empty()) << snapshotName(k) << " of the earlier timetable";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find(utf8(u8"次の開始時刻のユーザゲームファイルはありません。")), std::string::npos) << out;
    EXPECT_EQ(out.find(utf8(u8"user\\Vd2023UserU1.bin")), std::string::npos) << out;
    EXPECT_NE(out.find(utf8(u8"user\\Vd2023UserU2.bin（10:00開始）：ゲームがこの時刻（10:00）を通らなかったため作成していません。")),
              std::string::npos) << out;
    EXPECT_NE(out.find(utf8(u8"user\\Vd2023UserU6.bin（20:00開始）：ゲームがこの時刻（19:50）を通らなかったため作成していません。")),
              std::string::npos) << out;
    EXPECT_NE(dir.read("Vd2023Userx.log").find("user\\Vd2023UserU4.bin（15:00開始）：ゲームがこの時刻（15:00）を通らなかった"),
              std::string::npos);

    // The whole day again puts the whole set back.
    dir.write("user/2023UserTrainDB.csv", sources);
    ASSERT_EQ(run(kTool), 0) << dir.read("out.txt");
    EXPECT_TRUE(snapshotsIn(dir) == whole);
}

// A snapshot that cannot take its name (a folder stands there) fails the run before anything of the
// set moves: the tool ends with -1 and a message that names it, so that a chained runtime does not
// start, and no snapshot of this run stands beside the folder.
TEST(ToolRun, ASnapshotNotWrittenFailsTheRun) {
    TempDir dir;
    writeStation(dir);
    std::filesystem::create_directories("user/Vd2023UserU3.bin");
    EXPECT_EQ(run(kTool), 255) << dir.read("out.txt");
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find(utf8(u8"ユーザゲームファイルを入れ替えられませんでした。")), std::string::npos) << out;
    EXPECT_NE(out.find(utf8(u8"user\\Vd2023UserU3.bin と同じ名前のフォルダがあります。")), std::string::npos) << out;
    EXPECT_NE(dir.read("Vd2023Userx.log").find("ユーザゲームファイルを入れ替えられませんでした。"), std::string::npos);
    for (int k : {0, 1, 2, 4, 5, 6}) EXPECT_FALSE(std::filesystem::exists(snapshotName(k))) << k;
    EXPECT_TRUE(std::filesystem::is_directory("user/Vd2023UserU3.bin")) << "a folder is never removed";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // The README's chained command stops before the runtime.
    EXPECT_NE(std::system(("cd . && VD_KIT=null '" + kTool + "' </dev/null >/dev/null 2>&1 && touch ran").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists("ran"));
}

// Rows past the 1,023rd train are errors: the notice counts them, the log names the first row's line,
// and the run stops before the game as for any row error.
TEST(ToolRun, TrainsBeyondTheTableStopTheRun) {
    TempDir dir;
    writeStation(dir);
    std::string trains = dir.read("user/2023UserTrainDB.csv");
    const size_t last = trains.rfind("A,", trains.size() - 2);
    const std::string lastRow = trains.substr(last);
    const int lines = (int)std::count(trains.begin(), trains.end(), '\n');
    for (int n = world::kCsvStationTrains; n < 1100; ++n) trains += lastRow;
    dir.write("user/2023UserTrainDB.csv", trains);
    EXPECT_EQ(run(kTool), 255);
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(out.find(utf8(u8"エラー：0")), std::string::npos) << out;
    EXPECT_NE(out.find(utf8(u8"エラー：77\n\nエラーの詳細はログファイルを確認してください。\n処理を中止します。")), std::string::npos) << out;
    const std::string log = dir.read("Vd2023Userx.log");
    // The 1,024th train is the row after the 1,023rd: the station's own rows, then the copies.
    const int firstNotRead = lines + (1023 - world::kCsvStationTrains) + 1;
    EXPECT_NE(log.find("user\\2023UserTrainDB.csv の " + std::to_string(firstNotRead) + " 行目から後の行は使用しません。"),
              std::string::npos) << firstNotRead;
    EXPECT_NE(log.find("列車データ：1023 件入力しました。エラー：77 件"), std::string::npos);
    EXPECT_EQ(log.find("データ生成を終了しました。"), std::string::npos);
    EXPECT_EQ(snapshotCount(), 0);
}
