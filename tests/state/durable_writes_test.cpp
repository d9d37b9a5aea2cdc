// Every data file the game writes goes the kit's durable way (synced, renamed, its folder synced):
// slot saves and their thumbnails, operation logs and theirs, the start-time snapshots of both kinds
// and the environment file; and a sync that fails keeps the old file and is reported as a failed write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/files.h"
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
    std::vector<std::string> files;  // the system paths it puts in place, in order (a thumbnail after its file)
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> list = {
        {"slot save", Deliverable::Ed2023, [] { return writeSaveData("03"); },
         {"SaveData\\Vd2023sv03.bin", "SaveData\\Vd2023sv03.bmp"}},
        {"slot save (user data)", Deliverable::UserData, [] { return writeSaveData("05"); },
         {"SaveData\\Vd2023UsersU05.bin", "SaveData\\Vd2023UsersU05.bmp"}},
        {"operation log", Deliverable::Ed2024, [] { return saveOpLog("04"); },
         {"SaveData\\Vd2024LG04.bin", "SaveData\\Vd2024LG04.bmp"}},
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

// [SECTION] a file and its thumbnail

namespace {

// A file with a thumbnail beside it, as the pause menu and the ending write them.
struct PairedWriter {
    const char* what;
    Deliverable build;
    std::function<int()> write;
    const char* file;       // system paths
    const char* thumbnail;
    const char* failedLine;  // the log line of a write that failed
    bool holdsTrains;        // a save; an operation log holds none
};

const std::vector<PairedWriter>& pairedWriters() {
    static const std::vector<PairedWriter> list = {
        {"slot save", Deliverable::Ed2023, [] { return writeSaveData("03"); }, "SaveData\\Vd2023sv03.bin",
         "SaveData\\Vd2023sv03.bmp", "セーブファイル：SaveData\\Vd2023sv03.binの書き込みに失敗しました。", true},
        {"slot save (user data)", Deliverable::UserData, [] { return writeSaveData("05"); },
         "SaveData\\Vd2023UsersU05.bin", "SaveData\\Vd2023UsersU05.bmp",
         "セーブ(U)ファイル：SaveData\\Vd2023UsersU05.binの書き込みに失敗しました。", true},
        {"operation log", Deliverable::Ed2023, [] { return saveOpLog("04"); }, "SaveData\\Vd2023LG04.bin",
         "SaveData\\Vd2023LG04.bmp", "操作ログファイル：SaveData\\Vd2023LG04.binの書き込みに失敗しました。",
         false},
    };
    return list;
}

std::string hostName(const char* systemPath) { return mapPath(systemPath); }

// The names in SaveData, sorted.
std::vector<std::string> saveDataNames(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/SaveData"))
        names.push_back("SaveData/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class FileAndThumbnailTest : public DurableWritesTest {
protected:
    // The writer's file written in an earlier game, with a picture of that game beside it, and the
    // temporary files of a write after it that was killed before it was done.
    void writeOldPair(const PairedWriter& w, bool withLeftovers) {
        std::filesystem::remove_all(dir.path() + "/SaveData");
        createFolder("SaveData");
        gD.clockMinute = 600;
        ASSERT_EQ(w.write(), 0) << log();
        oldFile = dir.read(hostName(w.file));
        ASSERT_FALSE(oldFile.empty());
        dir.write(hostName(w.thumbnail), "picture of the old game");
        if (withLeftovers) {
            dir.write(hostName(w.file) + ".tmp", "half of a later file");
            dir.write(hostName(w.thumbnail) + ".tmp", "BM half a picture");
        }
        gD.clockMinute = 700;  // the game moved on: other bytes
        gD.opCount = 3;
        clearLogFile();
    }
    std::vector<std::string> pair(const PairedWriter& w) {
        std::vector<std::string> names = {hostName(w.file), hostName(w.thumbnail)};
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string oldFile;
};

// A save or an operation log that fails keeps the old file with its own thumbnail: the new picture
// is written only once its file stands. The temporary files that an earlier, killed write left go.
// A file that did take its name but whose folder could not be synced is reported as failed, and its
// thumbnail is its own new picture, also when the thumbnail's folder could not be synced either.
TEST_F(FileAndThumbnailTest, AFailedWriteKeepsTheOldFileWithItsOwnThumbnail) {
    enum Failure { kRename, kFolderSync, kEveryFolderSync, kTooManyTrains };
    for (const PairedWriter& w : pairedWriters()) {
        for (Failure failure : {kRename, kFolderSync, kEveryFolderSync, kTooManyTrains}) {
            SCOPED_TRACE(std::string(w.what) + ", failure " + std::to_string(failure));
            if (failure == kTooManyTrains && !w.holdsTrains) continue;
            ASSERT_NO_FATAL_FAILURE(useBuild(w.build));
            ASSERT_NO_FATAL_FAILURE(writeOldPair(w, true));
            RecordedDurableSteps steps;
            std::string line = std::string(w.failedLine) + "\n";
            if (failure == kRename) steps.fail("rename", EIO, w.file);
            if (failure == kFolderSync) steps.fail("syncFolder", EIO, w.file);
            if (failure == kEveryFolderSync) steps.fail("syncFolder", EIO);
            if (failure == kTooManyTrains) {
                // 1,023 running trains: the second block would pass its limit.
                gD.trainCount = kMaxTrainCount;
                for (int i = 0; i < kMaxTrainCount; ++i) trainTable[i].state = 9;
                line = "が作成できません。tsBの列車が多すぎます";
            }
            EXPECT_EQ(w.write(), -1);
            EXPECT_EQ(saveDataNames(dir), pair(w));
            const std::string file = dir.read(hostName(w.file)), thumbnail = dir.read(hostName(w.thumbnail));
            if (failure == kFolderSync || failure == kEveryFolderSync) {
                EXPECT_TRUE(file != oldFile);
                EXPECT_EQ(thumbnail.rfind("BM", 0), 0u);
                EXPECT_TRUE(thumbnail != "picture of the old game");
            } else {
                EXPECT_TRUE(file == oldFile);
                EXPECT_TRUE(thumbnail == "picture of the old game");
            }
            EXPECT_NE(log().find(line), std::string::npos) << log();
        }
    }
}

// A process killed while it writes a save or a log (here: at the moment the file would take its
// name) leaves the old file with its own thumbnail, and its temporary files; the next write of that
// slot puts the new pair in place and leaves no temporary file.
TEST_F(FileAndThumbnailTest, AWriteKilledBeforeItsFileStoodLeavesTheOldPair) {
    for (const PairedWriter& w : pairedWriters()) {
        SCOPED_TRACE(w.what);
        ASSERT_NO_FATAL_FAILURE(useBuild(w.build));
        ASSERT_NO_FATAL_FAILURE(writeOldPair(w, false));
        // What the folder holds when the process dies.
        std::vector<std::pair<std::string, std::string>> atDeath;
        {
            RecordedDurableSteps steps;
            steps.atRename([&](const std::string& target) {
                if (target != w.file || !atDeath.empty()) return;
                for (const std::string& name : saveDataNames(dir)) atDeath.push_back({name, dir.read(name)});
            });
            ASSERT_EQ(w.write(), 0) << log();
        }
        ASSERT_FALSE(atDeath.empty());
        std::filesystem::remove_all(dir.path() + "/SaveData");
        createFolder("SaveData");
        std::vector<std::string> left;  // sorted: saveDataNames listed them so
        for (const auto& [name, bytes] : atDeath) {
            dir.write(name, bytes);
            left.push_back(name);
        }
        // The old pair, and the new file under its temporary name.
        const std::string tmp = hostName(w.file) + ".tmp";
        std::vector<std::string> expected = pair(w);
        expected.push_back(tmp);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);
        EXPECT_TRUE(dir.read(hostName(w.file)) == oldFile);
        EXPECT_TRUE(dir.read(hostName(w.thumbnail)) == "picture of the old game");

        gD.clockMinute = 800;
        ASSERT_EQ(w.write(), 0) << log();
        EXPECT_EQ(saveDataNames(dir), pair(w));
        EXPECT_TRUE(dir.read(hostName(w.thumbnail)) != "picture of the old game");
        EXPECT_EQ(dir.read(hostName(w.thumbnail)).rfind("BM", 0), 0u);
    }
}

// A thumbnail that cannot be written beside a file that was (no picture yet, or its own write
// failed) takes the old picture away with it: the list shows no picture rather than another game's.
TEST_F(FileAndThumbnailTest, AThumbnailThatCannotBeWrittenTakesTheOldPictureAway) {
    for (const PairedWriter& w : pairedWriters()) {
        for (const char* failure : {"no picture", "its rename"}) {
            SCOPED_TRACE(std::string(w.what) + ", " + failure);
            ASSERT_NO_FATAL_FAILURE(useBuild(w.build));
            ASSERT_NO_FATAL_FAILURE(writeOldPair(w, true));
            RecordedDurableSteps steps;
            if (std::string(failure) == "no picture") {
                DeleteSoftImage(thumbImage);
                thumbImage = -1;
            } else {
                steps.fail("rename", EIO, w.thumbnail);
            }
            EXPECT_EQ(w.write(), 0) << log();
            EXPECT_EQ(saveDataNames(dir), std::vector<std::string>{hostName(w.file)});
            EXPECT_TRUE(dir.read(hostName(w.file)) != oldFile);
        }
    }
}
