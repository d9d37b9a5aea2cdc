// The path boundary: backslashes, case-insensitive reads, canonical names for created files; the
// durable writes of data files.
#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/kit.h"
#include "kit/win32.h"
#include "tests/support/durable_steps.h"
#include "tests/support/temp_dir.h"

TEST(PathBoundary, MapsBackslashesButNotTrailBytes) {
    EXPECT_EQ(mapPath("SaveData\\Vd2023sv01.bin"), "SaveData/Vd2023sv01.bin");
    EXPECT_EQ(mapPath("user\\表.png"), "user/表.png");  // 表 ends in 0x5C
    EXPECT_EQ(mapPath(""), "");
}

TEST(PathBoundary, ReadsFallBackToAnotherCase) {
    TempDir dir;
    dir.write("SaveData/Vd2023SV01.BIN", "x");
    FILE* f = openFile("savedata\\vd2023sv01.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
    EXPECT_EQ(openFile("SaveData\\missing.bin", "rb"), nullptr);
}

TEST(PathBoundary, WritesKeepTheNameAsGivenInTheExistingFolder) {
    TempDir dir;
    ASSERT_EQ(createFolder("SAVEDATA"), 0);
    FILE* f = openFile("SaveData\\Vd2023sv01.bin", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/SAVEDATA/Vd2023sv01.bin"));
    EXPECT_EQ(createFolder("SaveData"), 0);  // an existing folder in another case counts
    EXPECT_EQ(renameFile("SaveData\\Vd2023sv01.bin", "SaveData\\Vd2023sv02.bin"), 0);
    EXPECT_EQ(removeFile("savedata\\VD2023SV02.bin"), 0);
    EXPECT_EQ(removeFile("savedata\\VD2023SV02.bin"), -1);
}

// Folder by folder in another case, with "." and ".." on the way, and a path longer than any host path
// refused without harm.
TEST(PathBoundary, NestedFoldersInAnotherCaseAndOverlongPaths) {
    TempDir dir;
    dir.write("User/Data/Vd2023vU0.bin", "u");
    EXPECT_EQ(resolveExisting("user\\DATA\\vd2023vu0.BIN"), "User/Data/Vd2023vU0.bin");
    EXPECT_EQ(resolveExisting("user\\.\\data\\..\\Data\\vd2023vu0.bin"), "User/Data/../Data/Vd2023vU0.bin");
    EXPECT_EQ(resolveExisting("user\\data\\"), "User/Data/");
    EXPECT_EQ(resolveExisting("user\\nothing\\vd2023vu0.bin"), "");
    FILE* f = openFile("user\\data\\Vd2023vU1.bin.tmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(renameFile("USER\\data\\vd2023vu1.bin.TMP", "user\\data\\Vd2023vU1.bin"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/User/Data/Vd2023vU1.bin"));

    const std::string overlong = "user\\" + std::string(5000, 'a') + ".bin";
    EXPECT_EQ(openFile(overlong.c_str(), "wb"), nullptr);
    EXPECT_EQ(openFile(overlong.c_str(), "rb"), nullptr);
    EXPECT_EQ(resolveExisting(overlong.c_str()), "");
    EXPECT_EQ(renameFile("user\\data\\Vd2023vU1.bin", overlong.c_str()), -1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/User/Data/Vd2023vU1.bin"));
    EXPECT_EQ(removeFile(overlong.c_str()), -1);
}

TEST(PathBoundary, FileWriteTimeIsLocalTime) {
    TempDir dir;
    dir.write("SaveData/Vd2023sv03.bin", "x");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 4;  // May
    local.tm_mday = 6;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(utime((dir.path() + "/SaveData/Vd2023sv03.bin").c_str(), &times), 0);
    DateData d{};
    ASSERT_EQ(getFileWriteTime("savedata\\VD2023SV03.bin", &d), 0);  // found as a read finds it
    EXPECT_EQ(d.Year, 2024);
    EXPECT_EQ(d.Mon, 5);
    EXPECT_EQ(d.Day, 6);
    EXPECT_EQ(d.Hour, 7);
    EXPECT_EQ(d.Min, 8);
    EXPECT_EQ(d.Sec, 9);
    EXPECT_EQ(getFileWriteTime("SaveData\\missing.bin", &d), -1);
}

// [SECTION] durable writes

// A data file reaches the disk before its name does: every write, then the flush and the sync of the
// temporary file, then the rename over the target, then the sync of the folder that holds it.
TEST(DurableFiles, WriteFlushSyncRenameThenFolderSync) {
    TempDir dir;
    ASSERT_EQ(createFolder("SaveData"), 0);
    dir.write("SaveData/Vd2023sv01.bin", "old");
    RecordedDurableSteps steps;
    DurableFile d;
    ASSERT_EQ(beginDurableFile(&d, "SaveData\\Vd2023sv01.bin"), 0);
    EXPECT_EQ(writeDurableFile(&d, "TD", 2), 0);
    EXPECT_EQ(writeDurableFile(&d, "new", 3), 0);
    EXPECT_EQ(writeDurableFile(&d, "", 0), 0);  // nothing to write is no step
    EXPECT_EQ(dir.read("SaveData/Vd2023sv01.bin"), "old");  // untouched until it is finished
    EXPECT_EQ(finishDurableFile(&d), 0);
    const std::vector<std::string> expected = {"write", "write", "flush", "sync", "rename SaveData\\Vd2023sv01.bin",
                                               "syncFolder SaveData\\Vd2023sv01.bin"};
    EXPECT_EQ(steps.seen(), expected);
    EXPECT_EQ(dir.read("SaveData/Vd2023sv01.bin"), "TDnew");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023sv01.bin.tmp"));
}

// Any step that fails before the rename fails the write and keeps the old file, with nothing left
// behind and no step taken after it. A failed folder sync fails the write too: the new file then
// stands under the name already, but the caller is not told it is safe.
TEST(DurableFiles, AFailedStepIsAFailedWrite) {
    struct Case {
        const char* step;
        const char* kept;  // the target's content afterwards
        size_t stepsTaken;
    } cases[] = {
        {"write", "old", 1},  // the first write fails, the second is skipped; no flush, no sync
        {"flush", "old", 3},
        {"sync", "old", 4},
        {"rename", "old", 5},
        {"syncFolder", "TDnew", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TempDir dir;
        dir.write("Vd2023z.bin", "old");
        RecordedDurableSteps steps;
        steps.fail(c.step);
        DurableFile d;
        ASSERT_EQ(beginDurableFile(&d, "Vd2023z.bin"), 0);
        writeDurableFile(&d, "TD", 2);
        writeDurableFile(&d, "new", 3);
        EXPECT_EQ(finishDurableFile(&d), -1);
        EXPECT_EQ(dir.read("Vd2023z.bin"), c.kept);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Vd2023z.bin.tmp"));
        EXPECT_EQ(steps.seen().size(), c.stepsTaken);
        EXPECT_EQ(steps.seen().back().rfind(c.step, 0), 0u);
    }
}

// A file system that does not sync folders (some network and FUSE ones) answers the folder's sync
// with EINVAL or ENOTSUP: the file's own bytes were synced before its rename, so the write is done.
// Every other answer of the folder fails the write, with the new file already in place; the file's
// own sync has no such exception.
TEST(DurableFiles, AFolderThatDoesNotSyncFoldersCountsAsSynced) {
    struct Case {
        const char* step;
        int error;
        int result;
        const char* kept;
        int placed;
    } cases[] = {
        {"syncFolderHandle", EINVAL, 0, "TDnew", 1},  {"syncFolderHandle", ENOTSUP, 0, "TDnew", 1},
        {"syncFolderHandle", EIO, -1, "TDnew", 1},    {"syncFolderHandle", EBADF, -1, "TDnew", 1},
        {"sync", EINVAL, -1, "old", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::strerror(c.error));
        TempDir dir;
        ASSERT_EQ(createFolder("SaveData"), 0);
        dir.write("SaveData/Vd2023sv01.bin", "old");
        RecordedDurableSteps steps;
        steps.fail(c.step, c.error);
        DurableFile d;
        ASSERT_EQ(beginDurableFile(&d, "SaveData\\Vd2023sv01.bin"), 0);
        writeDurableFile(&d, "TDnew", 5);
        EXPECT_EQ(finishDurableFile(&d), c.result);
        EXPECT_EQ(d.placed, c.placed);
        EXPECT_EQ(dir.read("SaveData/Vd2023sv01.bin"), c.kept);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SaveData/Vd2023sv01.bin.tmp"));
    }
}

// A process killed while writing leaves its temporary file behind. The next write of that file
// removes it, in whatever spelling it stands (copied from another system), and so does a writer that
// leaves the file itself alone this time; the file beside it stays.
TEST(DurableFiles, TheNextWriteRemovesALeftoverTemporaryFile) {
    TempDir dir;
    ASSERT_EQ(createFolder("SaveData"), 0);
    dir.write("SaveData/VD2023SV01.BIN.TMP", "half a save");
    ASSERT_EQ(writeWholeFileDurably("SaveData\\Vd2023sv01.bin", "TDnew", 5), 0);
    EXPECT_EQ(dir.read("SaveData/Vd2023sv01.bin"), "TDnew");
    dir.write("SaveData/Vd2023LG01.bmp", "BMold");
    dir.write("SaveData/Vd2023LG01.bmp.tmp", "BMhalf");
    removeDurableLeftover("SaveData\\Vd2023LG01.bmp");
    EXPECT_EQ(dir.read("SaveData/Vd2023LG01.bmp"), "BMold");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/SaveData"))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Vd2023LG01.bmp", "Vd2023sv01.bin"}));
}

TEST(DurableFiles, WholeFilesAndAbandonedOnes) {
    TempDir dir;
    ASSERT_EQ(createFolder("SAVEDATA"), 0);
    RecordedDurableSteps steps;
    ASSERT_EQ(writeWholeFileDurably("SaveData\\Vd2023LG01.bmp", "BM", 2), 0);
    EXPECT_EQ(dir.read("SAVEDATA/Vd2023LG01.bmp"), "BM");  // into the folder as it exists
    EXPECT_EQ(steps.syncedTargets(), std::vector<std::string>{"SaveData\\Vd2023LG01.bmp"});
    // No folder to write into, and a name too long for the record: nothing is written.
    EXPECT_EQ(writeWholeFileDurably("Missing\\x.bmp", "BM", 2), -1);
    EXPECT_EQ(writeWholeFileDurably(std::string(300, 'a').c_str(), "BM", 2), -1);
    // Given up: the old file stays and the temporary one goes.
    steps.forget();
    DurableFile d;
    ASSERT_EQ(beginDurableFile(&d, "SaveData\\Vd2023LG01.bmp"), 0);
    writeDurableFile(&d, "XX", 2);
    abandonDurableFile(&d);
    EXPECT_EQ(dir.read("SAVEDATA/Vd2023LG01.bmp"), "BM");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SAVEDATA/Vd2023LG01.bmp.tmp"));
    EXPECT_EQ(steps.syncedTargets(), std::vector<std::string>{});
    EXPECT_EQ(finishDurableFile(&d), -1);  // nothing left to finish
}

// The real folder sync finds the folder as a write finds it: the current one, one in another case,
// one given by a full path; a missing folder is a failure.
TEST(DurableFiles, TheFolderSyncFindsTheFoldersOfWrites) {
    TempDir dir;
    ASSERT_EQ(createFolder("SAVEDATA"), 0);
    const DurableFileSteps& real = realDurableFileSteps();
    EXPECT_EQ(real.syncFolder("Vd2023z.bin"), 0);
    EXPECT_EQ(real.syncFolder("SaveData\\Vd2023sv01.bin"), 0);
    EXPECT_EQ(real.syncFolder((dir.path() + "/SAVEDATA/Vd2023sv01.bin").c_str()), 0);
    EXPECT_EQ(real.syncFolder("/Vd2023z.bin"), 0);
    EXPECT_EQ(real.syncFolder("Missing\\Vd2023sv01.bin"), -1);
}
