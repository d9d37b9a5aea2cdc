// The start-up's archive settings: a run reads its splash picture from the folder's archive made with
// the game's key, or with the key of the owner's key-settings file, and so does the kit afterwards.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "kit/asset_files.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "state/build_profile.h"
#include "state/run_context.h"
#include "tests/support/archive_writer.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/title_script.h"

namespace {

int runOnce() {
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
    setProgramPath("Vd2023V1");
    deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
    writeEmptyInitFile();
    nullResetBackend();
    queueTitleQuit();
    int result = gameMain();
    nullResetBackend();
    return result;
}

std::string kitRead(const char* path) {
    int h = FileRead_open(path);
    if (h == -1) return "<none>";
    char buffer[64];
    int n = FileRead_read(buffer, sizeof buffer, h);
    FileRead_close(h);
    return std::string(buffer, n > 0 ? (size_t)n : 0);
}

std::string archiveWith(const std::string& key, const std::string& defaultKey) {
    ArchiveWriterOptions options;
    options.keyString = key;
    options.defaultKeyString = defaultKey;
    // The splash picture, which a run cannot do without, lies only in the archive.
    return buildArchive({{"Vd2023M00a.png", "title picture", kStoreLzHuffman, 0, 0},
                         {"Vd2023M99.png", solidPng(16, 16, 0xFF2040C0), kStoreLz, 0, 0}},
                        options);
}

}  // namespace

TEST(ArchiveStartUp, AssetsComeFromTheFoldersArchive) {
    TempDir dir;
    resetArchiveKeySettings();
    dir.write("Vd2023a.bin", archiveWith(assetArchiveKeyString(), defaultArchiveKeyString()));
    ASSERT_EQ(runOnce(), 0);
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023M00a.png"), "title picture");
    EXPECT_EQ(dir.read("Vd2023x.log").find(assetArchiveKeyString()), std::string::npos);
}

TEST(ArchiveStartUp, TheOwnersKeySettingsFile) {
    TempDir dir;
    dir.write("Vd2023k.cnf", "archiveKey=SomeOwnersKey-16c\narchiveDefaultKey=Owner8ch\n");
    dir.write("Vd2023a.bin", archiveWith("SomeOwnersKey-16c", "Owner8ch"));
    ASSERT_EQ(runOnce(), 0);
    releaseUnusedArchives();
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023M00a.png"), "title picture");
    std::string log = dir.read("Vd2023x.log");
    EXPECT_EQ(log.find("SomeOwnersKey"), std::string::npos);
    resetArchiveKeySettings();
}
