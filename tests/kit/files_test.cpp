// The path boundary: backslashes, case-insensitive reads, canonical names for created files.
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>
#include <filesystem>

#include "kit/files.h"
#include "kit/kit.h"
#include "kit/win32.h"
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
