// One headless run: the start-up sets the run's state, the shutdown writes the result tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/instr_buttons.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/picture_files.h"
#include "tests/support/csv_station.h"
#include "tests/support/durable_steps.h"
#include "tests/support/temp_dir.h"
#include "tests/support/title_script.h"

namespace {

// A run needs its splash picture; the other start-up pictures are optional.
void writeSplash(const TempDir& dir) {
    dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0));
    dir.write("Vd2023a/Vd2023M99b.png", solidPng(16, 16, 0xFF2040C0));
}

// How the player leaves the title menu (the data-generation tool passes it by its preset).
enum class Title { Quit, Start };

void selectRun(Deliverable id, const char* exe) {
    selectProfile(id);
    applyBuildProfile();
    setProgramPath(exe);
    deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
}

int runOnce(Deliverable id, const char* exe, int withInitFile = 1, Title title = Title::Quit) {
    selectRun(id, exe);
    if (withInitFile) writeEmptyInitFile();
    nullResetBackend();
    if (id != Deliverable::DataGen) title == Title::Start ? queueTitleStart() : queueTitleQuit();
    int result = gameMain();
    nullResetBackend();
    return result;
}

}  // namespace

TEST(StartUp, SetsTheRunStateAndEndsWithTheResultTables) {
    TempDir dir;
    writeSplash(dir);
    std::memset(&gD, 0x33, sizeof gD);
    std::memset(&gC, 0x44, sizeof gC);
    EXPECT_EQ(runOnce(Deliverable::Ed2024, "Vd2024V1"), 0);
    EXPECT_STREQ(windowCaption, "【Vd2024】 霧岬駅2024");
    EXPECT_STREQ(versionText, "Ver.2.55e");
    EXPECT_EQ(gC.cfgVersion, 2555);
    EXPECT_EQ(gC.runFlg, 3);
    EXPECT_EQ(gD.singleTrack[0], -4);
    EXPECT_EQ(gD.opCount, 0);
    EXPECT_EQ(gD.zaisenTable[7].count, 0);
    EXPECT_EQ(gD.zaisenTable[7].slot[3].train, -1);
    EXPECT_EQ(gD.platformStats[11][19], 0);
    EXPECT_EQ(trainTable[1023].route[0], -1);
    EXPECT_EQ(gD.hdr[kHdrClockBoxX], 280);
    EXPECT_EQ(gD.hdr[kHdrInstrBoxX], 749);
    EXPECT_STREQ(gD.shubetsuTable[8].name, "区間快速");
    EXPECT_EQ(gD.shubetsuTable[9].typeAttrA, -1);
    EXPECT_EQ(gD.shubetsuTable[13].typeAttrA, -1);
    EXPECT_EQ(instrButton[4].x, 759);
    EXPECT_EQ(openNamedLock("VU1980Zaisen") >= 0, true);
    EXPECT_EQ(gD.labelTrain[3].slot2, -1);  // display tables reset
    EXPECT_EQ(gD.boardState[4][0], -1);
    EXPECT_EQ(gD.selection, -1);
    std::string log = dir.read("Vd2024x.log");
    EXPECT_NE(log.find("プログラムの実行を開始しました。(Ver.2.55e)"), std::string::npos);
    EXPECT_NE(log.find("プログラムを終了しました。(メニュー)"), std::string::npos) << log;
}

// The 2025 edition writes the shared settings file with the score choice of the earlier editions in
// place of its own: a run that only opens its title and quits keeps that choice as it was.
TEST(StartUp, The2025EditionQuitAtTheTitleKeepsTheEarlierScoreChoice) {
    TempDir dir;
    writeSplash(dir);
    for (int16_t choice : {1, 0}) {
        SCOPED_TRACE(choice);
        selectRun(Deliverable::Ed2024, "Vd2024V1");
        setOptionDefaults();
        gC.cfgVersion = 2555;  // as the 2024 edition writes it
        gC.hideScore = choice;
        ASSERT_EQ(saveEnvFile(), 0);
        EXPECT_EQ(runOnce(Deliverable::Ed2025, "Vd2025V1"), 0);
        selectRun(Deliverable::Ed2024, "Vd2024V1");
        gC.hideScore = 7;
        ASSERT_EQ(loadEnvFile(), 0);
        EXPECT_EQ(gC.hideScore, choice);
    }
}

TEST(StartUp, StartOnAStationWithoutItsSnapshotEndsTheRun) {
    TempDir dir;
    writeSplash(dir);
    EXPECT_EQ(runOnce(Deliverable::Ed2024, "Vd2024V1", 1, Title::Start), -1);
    std::string log = dir.read("Vd2024x.log");
    EXPECT_NE(log.find("必須ゲームファイル：Vd2024eX0.binが存在しないか異常です。-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    selectProfile(Deliverable::Ed2023);
}

// START on an empty station: with no train to handle the day ends at once; the player ends the
// program on the result screen, and the shutdown writes the result tables.
TEST(StartUp, AnEmptyDayEndsWithTheResultTables) {
    TempDir dir;
    writeSplash(dir);
    selectRun(Deliverable::Ed2024, "Vd2024V1");
    ASSERT_EQ(writeEmptyInitFile(), 0);
    ASSERT_EQ(loadInitFile(), 0);
    replayState = 0;  // a data tool's day run before leaves it set, and a replay saves nothing
    ASSERT_EQ(writeSaveData("X0"), 0);
    nullResetBackend();
    queueTitleStart();
    // The result screen's end button, long after the day's last frame; the window closes later still
    // so that a run that never reaches the result screen fails instead of hanging.
    constexpr int kEndFrame = 3000;
    nullQueueInput({kEndFrame, kNullMouseMove, 1600, 960, 0});
    nullQueueInput({kEndFrame + 1, kNullMousePress, 1600, 960, MOUSE_INPUT_LEFT});
    nullQueueInput({kEndFrame + 2, kNullMouseRelease, 1600, 960, MOUSE_INPUT_LEFT});
    nullQueueInput({kEndFrame + 2000, kNullClose, 0, 0, 0});
    EXPECT_EQ(gameMain(), 0);
    EXPECT_GT(nullFrameCount(), kEndFrame);
    EXPECT_LT(nullFrameCount(), kEndFrame + 2000);
    nullResetBackend();
    std::string log = dir.read("Vd2024x.log");
    EXPECT_NE(log.find("ゲームを開始しました。（通常実行，04:20開始"), std::string::npos) << log;
    EXPECT_NE(log.find("プログラムを正常終了しました。"), std::string::npos);
    // Data of version 0 hide the score: its block is only for reference.
    EXPECT_NE(log.find("得点　【非表示指定のため参考値】\n"), std::string::npos) << log;
    EXPECT_NE(log.find("定刻 本 :    0    0    0    0     0"), std::string::npos);
    EXPECT_NE(log.find("11 :    0    0    0    0     0 /    0    0    0    0     0"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 81), std::string(80, '-') + "\n");
    selectProfile(Deliverable::Ed2023);
}

TEST(StartUp, UserDataCaptionAndOldEraButton) {
    TempDir dir;
    writeSplash(dir);
    world::writeCsvStation(2015, "Vd2015User");
    EXPECT_EQ(runOnce(Deliverable::DataGen, "Vd2015vDataGen"), 0);
    EXPECT_STREQ(windowCaption, "【Vd2015User】 霧岬駅2015 《ユーザ》 データ生成ツール");
    EXPECT_EQ(gD.hdr[kHdrClockBoxX], 200);
    EXPECT_EQ(instrButton[4].x, -1);
    EXPECT_EQ(instrButton[4].further[2], -1);
    EXPECT_EQ(systemDataYear, 2019);
    EXPECT_EQ(gD.hdr[kHdrLoadedVersion], 2513);
    std::string log = dir.read("Vd2015Userx.log");
    // The data tool's run ends right after the ending's log lines: no shutdown and no result tables
    // (which in the user-data builds would have had no score block either).
    EXPECT_NE(log.find("データ生成を終了しました。"), std::string::npos);
    EXPECT_NE(log.find("ゲーム本体の実行を終了しました。"), std::string::npos);
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    EXPECT_EQ(log.find("得点"), std::string::npos);
    selectProfile(Deliverable::Ed2023);
}

TEST(StartUp, DataGenerationToolCompilesTheCsvStation) {
    TempDir dir;
    writeSplash(dir);
    world::writeCsvStation(2023, "Vd2023User");
    gD.trainCount = 0;
    EXPECT_EQ(runOnce(Deliverable::DataGen, "Vd2023vDataGen"), 0);
    // The day's splitting trains add the parts they leave behind to the table that was read.
    EXPECT_GT(gD.trainCount, world::kCsvStationTrains);
    EXPECT_EQ(gD.pathCount, 15);
    EXPECT_EQ(gD.nodeCount, 1160);
    EXPECT_EQ(dbgspd, 1);
    std::string log = dir.read("Vd2023Userx.log");
    size_t lines = log.find("rosen> "), trains = log.find("列車データ：59 件入力しました。"),
           paths = log.find("pathBase> "), nodes = log.find("other> ");
    EXPECT_TRUE(lines < trains && trains < paths && paths < nodes) << "the readers run in their order";
    EXPECT_NE(log.find("データ生成を終了しました。"), std::string::npos);  // the run went on to its end
    selectProfile(Deliverable::Ed2023);
}

TEST(StartUp, DataGenerationToolEndsWithoutItsMandatoryFiles) {
    const struct {
        const char* missing;
        const char* message;
    } cases[] = {
        {"RosenDB", "システムファイル Vd2023a\\2023RosenDB.csv の異常を検出しました(-1)。処理を強制終了します。"},
        {"TrainDB", "必須ユーザファイル：user\\2023UserTrainDB.csv が開けません。"},
        {"ZahyouBase", "システムファイル Vd2023a\\2023ZahyouBase.csv の異常を検出しました(-1)。処理を強制終了します。"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeSplash(dir);
        world::writeCsvStation(2023, "Vd2023User");
        std::remove((std::string("user/2023User") + c.missing + ".csv").c_str());
        EXPECT_EQ(runOnce(Deliverable::DataGen, "Vd2023vDataGen"), -1) << c.missing;
        std::string log = dir.read("Vd2023Userx.log");
        EXPECT_NE(log.find(c.message), std::string::npos) << c.missing;
        EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos) << c.missing;
    }
    selectProfile(Deliverable::Ed2023);
}

TEST(StartUp, DataGenerationToolEndsOnTrainRowErrors) {
    TempDir dir;
    writeSplash(dir);
    world::writeCsvStation(2023, "Vd2023User");
    if (FILE* f = std::fopen("user/2023UserTrainDB.csv", "a")) {
        std::fputs("H,6:00,6:05,1,0,22,x,普,1,,,,,,,,,4,0,EMU,,,,,,,,,,,,,,0,\n", f);  // entrance 0
        std::fclose(f);
    }
    EXPECT_EQ(runOnce(Deliverable::DataGen, "Vd2023vDataGen"), -1);
    std::string log = dir.read("Vd2023Userx.log");
    const std::string row = std::to_string(world::kCsvStationTrains + 1);
    EXPECT_NE(log.find("列車ＤＢ：" + row + "列車目：入口の定義が異常です。"), std::string::npos);
    EXPECT_NE(log.find("エラーのため処理を中断しました。"), std::string::npos);
    EXPECT_EQ(log.find("bansen> "), std::string::npos) << "nothing after the train database is read";
    selectProfile(Deliverable::Ed2023);
}

// A snapshot whose write fails (here every write of the kit's durable files) is no success: the tool's
// day ends with a message box that names each start time left without its snapshot and why, the log
// keeps it, and the run ends with -1. The set of the run before stays as it was, byte for byte, and
// nothing this run staged is left beside it.
TEST(StartUp, DataGenerationToolFailsWhenASnapshotCannotBeWritten) {
    TempDir dir;
    writeSplash(dir);
    world::writeCsvStation(2023, "Vd2023User");
    for (int k = 0; k <= 6; ++k) dir.write("user/Vd2023UserU" + std::to_string(k) + ".bin", "an earlier timetable");
    static std::string boxes;
    boxes.clear();
    setMessageBoxHook([](const char* text) { boxes += text; });
    ASSERT_EQ(writeEmptyInitFile(), 0);
    int result;
    {
        RecordedDurableSteps steps;
        steps.fail("write");
        result = runOnce(Deliverable::DataGen, "Vd2023vDataGen", 0);
    }
    setMessageBoxHook(nullptr);
    EXPECT_EQ(result, -1);
    const std::string log = dir.read("Vd2023Userx.log");
    EXPECT_NE(log.find("データ生成を終了しました。"), std::string::npos) << "the day ran to its end";
    EXPECT_NE(boxes.find("作成できなかったユーザゲームファイルがあります。"), std::string::npos) << boxes;
    EXPECT_NE(log.find("作成できなかったユーザゲームファイルがあります。"), std::string::npos);
    const char* labels[7] = {"始発から", "08:00開始", "10:00開始", "12:00開始", "15:00開始", "18:00開始", "20:00開始"};
    for (int k = 0; k <= 6; ++k) {
        const std::string u = "U" + std::to_string(k);
        const std::string line = "user\\Vd2023User" + u + ".bin（" + labels[k] + "）：ユーザゲームファイル：user\\Vd2023User" + u +
                                 ".new.binの書き込みに失敗しました。";
        EXPECT_NE(boxes.find(line), std::string::npos) << u << "\n" << boxes;
        EXPECT_NE(log.find(line), std::string::npos) << u;
        EXPECT_EQ(dir.read("user/Vd2023User" + u + ".bin"), "an earlier timetable") << u;
        EXPECT_FALSE(std::filesystem::exists("user/Vd2023User" + u + ".new.bin")) << u;
    }
    EXPECT_NE(boxes.find("以前のユーザゲームファイルは元のまま残しています。"), std::string::npos) << boxes;
    selectProfile(Deliverable::Ed2023);
}

// The log is what the user reads after the tool: a log that could not be written fails the run too,
// also when every snapshot was written.
TEST(StartUp, DataGenerationToolFailsWhenItsLogCannotBeWritten) {
    TempDir dir;
    writeSplash(dir);
    world::writeCsvStation(2023, "Vd2023User");
    std::filesystem::create_directory("Vd2023Userx.log");  // its name taken by a folder
    static std::string boxes;
    boxes.clear();
    setMessageBoxHook([](const char* text) { boxes += text; });
    EXPECT_EQ(runOnce(Deliverable::DataGen, "Vd2023vDataGen"), -1);
    setMessageBoxHook(nullptr);
    for (int k = 0; k <= 6; ++k) EXPECT_TRUE(std::filesystem::exists("user/Vd2023UserU" + std::to_string(k) + ".bin")) << k;
    EXPECT_NE(boxes.find("ログファイル Vd2023Userx.log に書き込めなかった行があります"), std::string::npos) << boxes;
    selectProfile(Deliverable::Ed2023);
}

TEST(InstrButtons, HeaderLayoutReplacesTheBuiltInOne) {
    resetInstrButtons();
    std::memset(gD.hdr, 0, sizeof gD.hdr);
    applyHeaderButtonLayout();
    EXPECT_EQ(instrButton[0].x, 865);  // all zero: built-in layout stays
    gD.hdr[kHdrInstrBoxX] = 749;
    gD.hdr[kHdrInstrBoxY] = 753;
    gD.hdr[kHdrButtonPos + 2] = 116 * 10000 + 25 + 10001000;
    applyHeaderButtonLayout();
    EXPECT_EQ(instrButton[0].x, -1);
    EXPECT_EQ(instrButton[0].further[2], 0);
    EXPECT_EQ(instrButton[2].x, 749 + 116);
    EXPECT_EQ(instrButton[2].y, 753 + 25);
    EXPECT_EQ(instrButton[2].w, 96);
    EXPECT_EQ(instrButton[2].h, 36);
}

TEST(StartUp, WithoutTheInitialSettingsFileTheRunEnds) {
    TempDir dir;
    EXPECT_EQ(runOnce(Deliverable::Ed2024, "Vd2024V1", 0), -1);
    std::string log = dir.read("Vd2024x.log");
    EXPECT_NE(log.find("必須ファイル：Vd2024b.binがオープンできません。"), std::string::npos) << log;
    EXPECT_EQ(log.find("プログラムを正常終了しました。"), std::string::npos);
    selectProfile(Deliverable::Ed2023);
}

TEST(StartUp, ReadsTheDataFilesInTheirOrder) {
    TempDir dir;
    writeSplash(dir);
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
    // The environment file brings the player's settings, but not its log level.
    setOptionDefaults();
    gC.gameSpeed = 8;
    gC.logLevel = 3;
    ASSERT_EQ(saveEnvFile(), 0);
    dir.write("Vd2023d.cnf", "dbgflg=2\n");
    static GameData world;
    makeEmptyWorld(&world);
    static TrainRecord trains[5];
    for (TrainRecord& t : trains) t.category = 1;
    ASSERT_EQ(writeInitFile("Vd2023b.bin", trains, 2, trains + 2, 3, world), 0);
    dir.write("Temp/tmp1.tmp", "x");
    EXPECT_EQ(runOnce(Deliverable::Ed2023, "Vd2023V1", 0), 0);
    EXPECT_EQ(gC.gameSpeed, 8);
    EXPECT_EQ(gC.logLevel, 2);
    EXPECT_EQ(gD.trainCount, 5);  // the second train block is appended
    EXPECT_EQ(dir.read("Temp/tmp1.tmp"), "");  // deleted as the run ends from the title
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("dbgflg2 を設定しました。"), std::string::npos) << log;
    EXPECT_NE(log.find("初期設定ファイル(tdB)の入力が正常終了しました : 3"), std::string::npos) << log;
    gC.logLevel = 0;
}
