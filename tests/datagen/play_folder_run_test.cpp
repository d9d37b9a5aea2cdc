// The data-generation tool run headless on copies of the build's play folder, one kind of station file
// it cannot read in each: every one stops the tool before the day, with a message that names the file
// (and the line where there is one) and no start state written; the sample's own files still give a
// whole day and all seven start states.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "kit/text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int runTool() {
    int status = std::system("VD_KIT=null ./Vd2023vDataGen < /dev/null > out.txt 2>&1");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// The play folder's programs and assets linked into the test's folder, its station files copied (the
// cases change them), and no start state: what the tool writes is its own. The initial-settings file
// is an empty station's, as the build's own run of the tool has it.
void copyPlayFolder(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(VD_PLAY_DIR)) {
        const std::string name = e.path().filename().string();
        if (name == "user" || name == "SaveData" || name == "Temp" || name.ends_with(".log") || name.ends_with("z.bin") ||
            name == "Vd2023b.bin")
            continue;
        fs::create_symlink(e.path(), dir.path() + "/" + name);
    }
    ASSERT_EQ(std::system(("'" + std::string(VDINITWRITER_PATH) + "' Vd2023b.bin > /dev/null 2>&1").c_str()), 0);
    fs::create_directory(dir.path() + "/user");
    for (const auto& e : fs::directory_iterator(fs::path(VD_PLAY_DIR) / "user")) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".csv") || name.ends_with(".png")) fs::copy_file(e.path(), dir.path() + "/user/" + name);
    }
}

// The whole content of a file at an absolute path ("" when missing).
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string snapshot(int k) { return "user/Vd2023UserU" + std::to_string(k) + ".bin"; }

// The line (from 1) of the first line of the text that holds the needle.
int lineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return 1 + (int)std::count(text.begin(), text.begin() + (long)std::min(at, text.size()), '\n');
}

// The first line of the text that holds a byte beyond ASCII.
int firstNonAsciiLine(const std::string& text) {
    const auto at = std::find_if(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; });
    return 1 + (int)std::count(text.begin(), at, '\n');
}

// Inserts the bytes into the line of the text that holds the needle, after its tenth comma.
std::string insertIntoLine(const std::string& text, const std::string& needle, const std::string& bytes) {
    size_t at = text.find(needle);
    for (int commas = 0; commas < 10; ++commas) at = text.find(',', at) + 1;
    return text.substr(0, at) + bytes + text.substr(at);
}

std::string lines(int line) { return std::to_string(line); }

// The same start states as the build's run wrote into the play folder, byte for byte.
TEST(PlayFolderRun, TheSampleStationGivesAWholeDayAndAllSevenStartStates) {
    TempDir dir;
    copyPlayFolder(dir);
    ASSERT_EQ(runTool(), 0) << dir.read("out.txt");
    const std::string log = dir.read("Vd2023Userx.log");
    EXPECT_NE(log.find("エラー：0 件"), std::string::npos);
    EXPECT_NE(log.find("データ生成を終了しました。"), std::string::npos);
    for (int k = 0; k <= 6; ++k) {
        const std::string written = dir.read(snapshot(k));
        EXPECT_FALSE(written.empty()) << snapshot(k);
        EXPECT_TRUE(written == readFile(std::string(VD_PLAY_DIR) + "/" + snapshot(k))) << snapshot(k);
    }
}

TEST(PlayFolderRun, FilesTheToolCannotReadStopItWithTheirMessage) {
    const struct {
        const char* what;
        const char* file;  // under user/
        // The file's new bytes from its sample bytes; sets the message that the log and the message
        // box (or, for the train list's rows, the log) must show.
        std::function<std::string(const std::string&, std::string*)> change;
    } cases[] = {
        {"the path list saved as UTF-8", "2023UserPathBase.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserPathBase.csv は UTF-8 で保存されています（" +
                        lines(firstNonAsciiLine(in)) + "行目）。Shift_JIS（コードページ932）で保存し直してください。";
             return cp932ToUtf8(in.c_str());
         }},
        {"the type list saved as UTF-8", "2023UserShubetsuDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserShubetsuDB.csv は UTF-8 で保存されています（" +
                        lines(firstNonAsciiLine(in)) + "行目）。";
             return cp932ToUtf8(in.c_str());
         }},
        {"the vehicle list saved as UTF-8", "2023UserSharyoDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserSharyoDB.csv は UTF-8 で保存されています（" +
                        lines(firstNonAsciiLine(in)) + "行目）。";
             return cp932ToUtf8(in.c_str());
         }},
        {"the line list saved as UTF-8", "2023UserRosenDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserRosenDB.csv は UTF-8 で保存されています（" +
                        lines(firstNonAsciiLine(in)) + "行目）。";
             return cp932ToUtf8(in.c_str());
         }},
        {"the train list with a UTF-8 byte-order mark", "2023UserTrainDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserTrainDB.csv は UTF-8（BOM付き）で保存されています（1行目）。";
             return "\xEF\xBB\xBF" + in;
         }},
        {"a byte pair code page 932 lacks", "2023UserStationDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ユーザファイル：user\\2023UserStationDB.csv の " + lines(lineOf(in, "\n") + 1) +
                        "行目に Shift_JIS（コードページ932）にない文字コードがあります。";
             const size_t second = in.find('\n') + 1;
             return in.substr(0, second) + "\x85\x40" + in.substr(second);
         }},
        {"an emptied platform list", "2023UserBansenDB.csv",
         [](const std::string&, std::string* message) {
             *message = "必須ユーザファイル：user\\2023UserBansenDB.csv に有効なデータが１件もありません。";
             return std::string();
         }},
        {"a path list of its header alone", "2023UserPathBase.csv",
         [](const std::string& in, std::string* message) {
             *message = "必須ユーザファイル：user\\2023UserPathBase.csv に有効なデータが１件もありません。";
             return in.substr(0, in.find('\n') + 1);
         }},
        {"an emptied coordinate list", "2023UserZahyouBase.csv",
         [](const std::string&, std::string* message) {
             *message = "必須ユーザファイル：user\\2023UserZahyouBase.csv に有効なデータが１件もありません。";
             return std::string();
         }},
        {"a NUL byte in platform 1's row", "2023UserBansenDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ファイル user\\2023UserBansenDB.csv の " + lines(lineOf(in, "\n1,") + 1) + " 行目に NUL 文字（0x00）があります。";
             return insertIntoLine(in, "\n1,", std::string(1, '\0'));
         }},
        {"a NUL byte in the row of 5003", "2023UserTrainDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ファイル user\\2023UserTrainDB.csv の " + lines(lineOf(in, ",5003,")) + " 行目に NUL 文字（0x00）があります。";
             return insertIntoLine(in, ",5003,", std::string(1, '\0'));
         }},
        {"a train row cut short", "2023UserTrainDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "の列の前で行が終わっています。user\\2023UserTrainDB.csv の " +
                        lines((int)std::count(in.begin(), in.end(), '\n') + 1) + " 行目";
             return in + "A,6:05,6:06\r\n";
         }},
        {"a train row that ends after its entrance", "2023UserTrainDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "入口の列の前で行が終わっています。user\\2023UserTrainDB.csv の " +
                        lines((int)std::count(in.begin(), in.end(), '\n') + 1) + " 行目";
             return in + "A,6:05,6:06,1,港町線着\r\n";
         }},
        {"platform 100000", "2023UserTrainDB.csv",
         [](const std::string& in, std::string* message) {
             *message = "ファイル user\\2023UserTrainDB.csv の " + lines(lineOf(in, "\nA,5:35,5:36,2,") + 1) +
                        " 行目：数値 100000 は格納できる範囲（-32768～32767）を超えています。";
             std::string out = in;
             const size_t at = out.find("\nA,5:35,5:36,2,") + std::string("\nA,5:35,5:36,").size();
             return out.replace(at, 1, "100000");
         }},
        {"a line longer than the line list's buffer", "2023UserRosenDB.csv",
         [](const std::string& in, std::string* message) {
             const size_t second = in.find('\n') + 1;
             size_t end = in.find('\n', second);
             if (end > second && in[end - 1] == '\r') --end;
             *message = "ファイル user\\2023UserRosenDB.csv の 2 行目が長すぎます（この行で読めるのは 127 バイトまでです）。";
             return in.substr(0, end) + std::string(200, 'x') + in.substr(end);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        copyPlayFolder(dir);
        const std::string path = std::string("user/") + c.file;
        std::string message;
        dir.write(path, c.change(dir.read(path), &message));
        EXPECT_EQ(runTool(), 255) << dir.read("out.txt");
        const std::string log = dir.read("Vd2023Userx.log");
        EXPECT_NE(log.find(message), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        const std::string out = dir.read("out.txt");
        // Each stop has its message box: a file's own message, or the count of the reader's errors.
        EXPECT_TRUE(out.find(cp932ToUtf8(message.c_str())) != std::string::npos ||
                    out.find(cp932ToUtf8("エラーの詳細はログファイルを確認してください。\n処理を中止します。")) != std::string::npos)
            << out;
        EXPECT_EQ(log.find("データ生成を終了しました。"), std::string::npos);
        for (int k = 0; k <= 6; ++k) EXPECT_FALSE(fs::exists(snapshot(k))) << snapshot(k);
    }
}

}  // namespace
