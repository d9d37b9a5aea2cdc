// The programs themselves, started headless in an empty folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/csv_station.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/title_script.h"

namespace {

int run(const std::string& program, const std::string& arguments = "", const std::string& environment = "") {
    std::string command = "VD_KIT=null " + environment + " '" + program + "' " + arguments + " > out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST(Programs, EditionRunWritesItsLog) {
    TempDir dir;
    ASSERT_EQ(run(VDINITWRITER_PATH, "Vd2023b.bin"), 0);
    dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
    dir.write("quit.txt", titleQuitScript());
    EXPECT_EQ(run(VD2023V1_PATH, "", "VD_NULL_INPUT=quit.txt"), 0);
    std::string log = dir.read("Vd2023x.log");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(firstLine(log).find("プログラムの実行を開始しました。(Ver.2.51e)"), std::string::npos) << log;
    EXPECT_NE(log.find("プログラムを終了しました。(メニュー)"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists("Vd2023z.bin"));  // the settings kept on the way out
    EXPECT_TRUE(std::filesystem::is_directory("SaveData"));
    EXPECT_TRUE(std::filesystem::is_directory("Temp"));
}

// The build's era links: the tool started as Vd2019vDataGen reads the 2019 CSV files and logs under the
// prefix Vd2019User, which the runtime started as Vd2019vUserData shares. Nothing waits for a console.
TEST(Programs, EraLinksGiveTheToolAndTheRuntimeOnePrefix) {
    TempDir dir;
    ASSERT_EQ(run(VDINITWRITER_PATH, "Vd2023b.bin"), 0);
    dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
    dir.write("Vd2023a/Vd2023M99b.png", solidPng(16, 16, 0xFF2040C0));
    world::writeCsvStation(2019, "Vd2019User");
    EXPECT_EQ(run(std::string(VD_PROGRAM_DIR) + "/Vd2019vDataGen"), 0) << dir.read("out.txt");
    // Headless, the tool's message box went to the error output under the window caption.
    EXPECT_NE(dir.read("out.txt").find(reinterpret_cast<const char*>(u8"[【Vd2019User】 霧岬駅2019 《ユーザ》 データ生成ツール]")),
              std::string::npos);
    std::string log = dir.read("Vd2019Userx.log");
    EXPECT_NE(log.find("列車データ：59 件入力しました。"), std::string::npos);
    EXPECT_NE(log.find("pathBase> 基本パスデータ：15 件入力しました。"), std::string::npos);
    dir.write("quit.txt", titleQuitScript());
    EXPECT_EQ(run(std::string(VD_PROGRAM_DIR) + "/Vd2019vUserData", "", "VD_NULL_INPUT=quit.txt"), 0)
        << dir.read("out.txt");
    EXPECT_NE(dir.read("Vd2019Userx.log").find("プログラムの実行を開始しました。"), std::string::npos);
    for (const char* link : {"Vd2023vDataGen", "Vd2023vUserData"})
        EXPECT_TRUE(std::filesystem::is_symlink(std::string(VD_PROGRAM_DIR) + "/" + link)) << link;
}

TEST(Programs, UserDataRefusesAnEraBefore1994) {
    TempDir dir;
    std::filesystem::copy_file(VDUSERDATA_PATH, dir.path() + "/Vd1990vTest");
    EXPECT_EQ(run(dir.path() + "/Vd1990vTest"), 255);
    std::string log = dir.read("Vd1990Userx.log");
    EXPECT_NE(log.find("1994年より前を設定してゲームを実行することはできません。1990"), std::string::npos) << log;
    EXPECT_EQ(log.find("プログラムの実行を開始しました。"), std::string::npos);
}

TEST(Programs, EditionWithoutItsInitialSettingsFileEnds) {
    TempDir dir;
    EXPECT_EQ(run(VD2023V1_PATH), 255);
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("必須ファイル：Vd2023b.binがオープンできません。"), std::string::npos) << log;
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    // Headless, the message box goes to the error output, in UTF-8.
    EXPECT_NE(dir.read("out.txt").find(reinterpret_cast<const char*>(u8"必須ファイル：Vd2023b.binがオープンできません。")), std::string::npos);
}

TEST(Programs, EditionWithoutItsSplashStopsWithTheFatalMessage) {
    TempDir dir;
    ASSERT_EQ(run(VDINITWRITER_PATH, "Vd2023b.bin"), 0);
    EXPECT_EQ(run(VD2023V1_PATH), 255);
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("必須ファイル：Vd2023a.binが存在しないか異常です。-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    EXPECT_EQ(log.find("結果"), std::string::npos);  // no result tables after a fatal start-up
}

// The build's play folder: every edition starts there to its title (the folder's files linked into a
// fresh one, so the run writes nothing into the build's).
TEST(Programs, ThePlayFolderStartsEveryEdition) {
    struct Case {
        const char* product;
        const char* program;
    } cases[] = {{"Vd2023", VD2023V1_PATH}, {"Vd2024", VD2024V1_PATH}, {"Vd2025", VD2025V1_PATH}};
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& e : std::filesystem::directory_iterator(VD_PLAY_DIR)) {
            std::string name = e.path().filename().string();
            if (name.size() > 6 && (name.ends_with("a") || name.ends_with("b.bin")))
                std::filesystem::create_symlink(e.path(), dir.path() + "/" + name);
        }
        dir.write("quit.txt", titleQuitScript());
        EXPECT_EQ(run(c.program, "", "VD_NULL_INPUT=quit.txt"), 0)
            << c.product << "\n" << dir.read(std::string(c.product) + "x.log");
        EXPECT_NE(dir.read(std::string(c.product) + "x.log").find("プログラムを終了しました。(メニュー)"), std::string::npos);
    }
}

// The 2023 edition in the play folder: Enter on START leads into the game at the start of the day; the
// window closed during the game saves it in slot 11 and ends the program with -1.
TEST(Programs, StartLeadsIntoTheGameAndAClosedWindowSavesIt) {
    TempDir dir;
    for (const char* name : {"Vd2023a", "Vd2023b.bin", "Vd2023eX0.bin"})
        std::filesystem::create_symlink(std::filesystem::path(VD_PLAY_DIR) / name, dir.path() + "/" + name);
    dir.write("play.txt", "20 keydown 28\n22 keyup 28\n400 close\n");
    EXPECT_EQ(run(VD2023V1_PATH, "", "VD_NULL_INPUT=play.txt"), 255) << dir.read("out.txt");
    std::string log = dir.read("Vd2023x.log");
    const size_t started = log.find("ゲームを開始しました。（通常実行，04:20開始");
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_NE(log.find("ゲーム画面が閉じられました。", started), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists("SaveData/Vd2023sv11.bin"));
}

// Headless nobody can choose on the title: without a script the run says so and ends as a closed
// window does, instead of waiting for ever.
TEST(Programs, HeadlessWithoutAScriptEndsAtTheTitle) {
    TempDir dir;
    ASSERT_EQ(run(VDINITWRITER_PATH, "Vd2023b.bin"), 0);
    dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
    EXPECT_EQ(run(VD2023V1_PATH), 255);
    std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("no input script"), std::string::npos) << out;
    EXPECT_NE(out.find("VD_NULL_INPUT"), std::string::npos) << out;
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("メニュー画面が閉じられました。"), std::string::npos) << log;
    EXPECT_NE(log.find("プログラムを強制終了しました。"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists("Vd2023z.bin"));
}

// The tool on a disk that takes no file above 320 KB (the shell's file-size limit, with its signal
// ignored, so that a write past it fails as on a full disk): the sample day's first start states do
// not fit. The run fails and names them, and the set of the run before stays byte for byte.
TEST(Programs, ToolOnADiskTooSmallKeepsTheEarlierStartStatesWhole) {
    TempDir dir;
    for (const char* name : {"Vd2023a", "Vd2023b.bin", "Vd2023vDataGen"})
        std::filesystem::create_symlink(std::filesystem::path(VD_PLAY_DIR) / name, dir.path() + "/" + name);
    std::filesystem::copy(std::filesystem::path(VD_PLAY_DIR) / "user", "user");
    std::vector<std::string> earlier;
    for (int k = 0; k <= 6; ++k) {
        earlier.push_back(dir.read("user/Vd2023UserU" + std::to_string(k) + ".bin"));
        ASSERT_FALSE(earlier.back().empty()) << k;
    }
    ASSERT_GT(earlier[0].size(), 320u * 1024) << "the first state must not fit the disk";
    // Another timetable: the last train of the day is gone.
    std::string trains = dir.read("user/2023UserTrainDB.csv");
    trains.erase(trains.rfind('\n', trains.size() - 2) + 1);
    dir.write("user/2023UserTrainDB.csv", trains);
    const int status = std::system(
        "bash -c \"ulimit -f 320 && trap '' XFSZ && VD_KIT=null ./Vd2023vDataGen </dev/null >out.txt 2>&1\"");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    for (int k = 0; k <= 6; ++k)
        EXPECT_TRUE(dir.read("user/Vd2023UserU" + std::to_string(k) + ".bin") == earlier[k]) << "U" << k;
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"作成できなかったユーザゲームファイルがあります。")), std::string::npos) << out;
    EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"user\\Vd2023UserU0.bin（始発から）：ユーザゲームファイル：user\\Vd2023UserU0.new.binの書き込みに失敗しました。")),
              std::string::npos) << out;
    EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"以前のユーザゲームファイルは元のまま残しています。")), std::string::npos) << out;
    for (const auto& e : std::filesystem::directory_iterator("user")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.ends_with(".csv") || name.ends_with(".png") || (name.size() == 16 && name.ends_with(".bin")))
            << "left behind: " << name;
    }
    // With room on the disk the new timetable's states take their places.
    EXPECT_EQ(run("./Vd2023vDataGen"), 0) << dir.read("out.txt");
    EXPECT_FALSE(dir.read("user/Vd2023UserU0.bin") == earlier[0]);
}
