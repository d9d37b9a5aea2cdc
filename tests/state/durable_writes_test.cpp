// Every data file the game writes goes the kit's durable way (synced, renamed, its folder synced):
// slot saves and their thumbnails, operation logs and theirs, the start-time snapshots of both kinds
// and the environment file; and a sync that fails keeps the old file and is reported as a failed write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/thumbnails.h"
#include "state/train_record.h"
#include "tests/support/durable_steps.h"
#include "tests/support/headless_kit.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/temp_dir.h"

namespace {

class DurableWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startHeadlessKit());
        createNamedLock("VU1980TrainDB");
        createFolder("SaveData");
        createFolder("user");
        useBuild(Deliverable::Ed2023);
    }
    void TearDown() override {
        if (thumbImage != -1) DeleteSoftImage(thumbImage);
        thumbImage = -1;
        dropInitTdB();
        dropHeldTsB();
        resetKeySettings();
        gC.logLevel = 0;
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        endHeadlessKit();
    }
    // The build, a loaded initial-settings file, an empty game and a game picture for the thumbnails.
    void useBuild(Deliverable id) {
        selectProfile(id);
        applyBuildProfile();
        dataVersion = activeProfile().dataVersion;
        if (userDataBuild) std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
        resetKeySettings();
        dropInitTdB();
        ASSERT_EQ(writeEmptyInitFile(), 0);
        ASSERT_EQ(loadInitFile(), 0);
        clearTrainTable();
        makeEmptyWorld(&gD);
        gL = {};
        gC.logLevel = 0;
        clearLogFile();
        if (thumbImage == -1) thumbImage = MakeSoftImage(240, 128);
        ASSERT_NE(thumbImage, -1);
    }
    std::string log() { return dir.read(logFileName()); }
    TempDir dir;
};

struct Writer {
    const char* what;
    Deliverable build;
    std::function<int()> write;
    std::vector<std::string> files;  // the system paths it puts in place, in order
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> list = {
        {"slot save", Deliverable::Ed2023, [] { return writeSaveData("03"); },
         {"SaveData\\Vd2023sv03.bmp", "SaveData\\Vd2023sv03.bin"}},
        {"slot save (user data)", Deliverable::UserData, [] { return writeSaveData("05"); },
         {"SaveData\\Vd2023UsersU05.bmp", "SaveData\\Vd2023UsersU05.bin"}},
        {"operation log", Deliverable::Ed2024, [] { return saveOpLog("04"); },
         {"SaveData\\Vd2024LG04.bmp", "SaveData\\Vd2024LG04.bin"}},
        {"edition snapshot", Deliverable::Ed2025, [] { return writeSaveData("X2"); }, {"Vd2025eX2.bin"}},
        {"user-game snapshot", Deliverable::DataGen, [] { return writeSaveData("U1"); },
         {"user\\Vd2023UserU1.bin"}},
        {"environment file", Deliverable::Ed2024, [] { return saveEnvFile(); }, {"Vd2023z.bin"}},
    };
    return list;
}

}  // namespace

TEST_F(DurableWritesTest, EveryDataFileWriterGoesTheDurableWay) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        ASSERT_NO_FATAL_FAILURE(useBuild(w.build));
        RecordedDurableSteps steps;
        ASSERT_EQ(w.write(), 0) << log();
        EXPECT_EQ(steps.syncedTargets(), w.files);
        // Each file was synced before it was renamed into place.
        std::vector<std::string> expected;
        for (const std::string& f : w.files) {
            expected.push_back("sync");
            expected.push_back("rename " + f);
        }
        std::vector<std::string> seen;
        for (const std::string& e : steps.seen())
            if (e == "sync" || e.rfind("rename ", 0) == 0) seen.push_back(e);
        EXPECT_EQ(seen, expected);
        for (const std::string& f : w.files) {
            const std::string host = mapPath(f.c_str());
            EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + host)) << host;
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + host + ".tmp")) << host;
        }
    }
}

// A sync that fails is a failed write: the writer reports it as any failed write, and the old file
// (and the old thumbnail beside it) stays.
TEST_F(DurableWritesTest, AFailedSyncKeepsTheOldFileAndIsReported) {
    struct Case {
        const char* what;
        std::function<int()> write;
        const char* file;
        const char* thumbnail;  // nullptr: none
        const char* message;
    } cases[] = {
        {"slot save", [] { return writeSaveData("03"); }, "SaveData/Vd2023sv03.bin", "SaveData/Vd2023sv03.bmp",
         "セーブファイル：SaveData\\Vd2023sv03.binの書き込みに失敗しました。"},
        {"operation log", [] { return saveOpLog("04"); }, "SaveData/Vd2023LG04.bin", "SaveData/Vd2023LG04.bmp",
         "操作ログファイル：SaveData\\Vd2023LG04.binの書き込みに失敗しました。"},
        {"environment file", [] { return saveEnvFile(); }, "Vd2023z.bin", nullptr,
         "環境ファイル：Vd2023z.binの書き込みに失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(useBuild(Deliverable::Ed2023));
        gD.clockMinute = 600;
        ASSERT_EQ(c.write(), 0);
        const std::string before = dir.read(c.file);
        ASSERT_FALSE(before.empty());
        if (c.thumbnail) dir.write(c.thumbnail, "old picture");
        gD.clockMinute = 700;  // a later game: other bytes
        gC.gameSpeed = (int16_t)(gC.gameSpeed + 1);
        clearLogFile();
        RecordedDurableSteps steps;
        steps.fail("sync");
        EXPECT_EQ(c.write(), -1);
        EXPECT_TRUE(dir.read(c.file) == before);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + c.file + ".tmp"));
        if (c.thumbnail) {
            EXPECT_EQ(dir.read(c.thumbnail), "old picture");
            EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + c.thumbnail + ".tmp"));
        }
        EXPECT_NE(log().find(std::string(c.message) + "\n"), std::string::npos) << log();
        EXPECT_TRUE(steps.syncedTargets().empty());
    }
}
