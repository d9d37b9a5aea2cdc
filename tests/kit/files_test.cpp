// The path boundary: backslashes, case-insensitive reads, canonical names for created files.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/files.h"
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
