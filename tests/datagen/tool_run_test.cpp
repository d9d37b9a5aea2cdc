// The data-generation tool as a program: started headless through its era link in an empty folder
// with the CSV test station, it runs the day on its own and leaves the start-time snapshots in user/,
// which the user-data runtime of the same era then starts from. Its failures end the run before the
// game and leave no snapshot behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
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
