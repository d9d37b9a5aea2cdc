// The kit's file layer with the archive reader behind it: a folder's archive first, the disk second,
// text lines and searches through the kit, archives switched off, and the shutdown of the kit.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "archive_test_support.h"
#include "kit/asset_files.h"
#include "kit/kit.h"
#include "tests/support/temp_dir.h"

namespace {

std::string kitRead(const char* path) {
    int h = FileRead_open(path);
    if (h == -1) return "<none>";
    std::string out;
    char buffer[100];
    int got;
    while ((got = FileRead_read(buffer, sizeof buffer, h)) > 0) out.append(buffer, (size_t)got);
    FileRead_close(h);
    return out;
}

// Frees archives from earlier tests, restores the key defaults, puts the archive reader behind the
// kit, then sets the extension and key before switching archives on.
void setUpKit() {
    releaseUnusedArchives();
    resetArchiveKeySettings();
    installArchiveReader();
    SetDXArchiveExtension("bin");
    SetDXArchiveKeyString(assetArchiveKeyString());
    SetUseDXArchiveFlag(1);
}

// Archives are written with the same asset key that setUpKit gives the kit, so they decode.
ArchiveWriterOptions gameOptions() { return writerOptions(assetArchiveKeyString()); }

}  // namespace

TEST(AssetFiles, ArchiveFirstThenDisk) {
    TempDir dir;
    setUpKit();
    // The archive is named after the folder Vd2023a with the extension bin, and stands for that
    // folder in every path below.
    dir.write("Vd2023a.bin", buildArchive({{"Vd2023PngDataA.png", "archived picture", kStoreLzHuffman, 0, 0},
                                           {"Vd2023tr02.ogg", "archived sound", kStoreHuffman, 0, 0}},
                                          gameOptions()));
    dir.write("Vd2023a/Vd2023PngDataA.png", "disk picture");
    dir.write("Vd2023a/Vd2023tr03.ogg", "disk sound");
    // When both the archive and the disk hold a name, the archived bytes win; tr03 exists only on
    // disk and tr04 nowhere.
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023PngDataA.png"), "archived picture");
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023tr02.ogg"), "archived sound");
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023tr03.ogg"), "disk sound");
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023tr04.ogg"), "<none>");
    // Archives off: the disk alone; a file opened before keeps its stream.
    int before = FileRead_open("Vd2023a\\Vd2023tr02.ogg");
    SetUseDXArchiveFlag(0);
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023PngDataA.png"), "disk picture");
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023tr02.ogg"), "<none>");
    char buffer[32];
    // 14 is the length of "archived sound"; the handle opened before the switch still reads from
    // the archive.
    EXPECT_EQ(FileRead_read(buffer, sizeof buffer, before), 14);
    FileRead_close(before);
    SetUseDXArchiveFlag(1);
    EXPECT_EQ(kitRead("Vd2023a\\Vd2023PngDataA.png"), "archived picture");
}

TEST(AssetFiles, TextLinesFromAnArchivedFile) {
    TempDir dir;
    setUpKit();
    // Mixes CRLF and bare LF line ends with an empty line, and puts the multibyte 表 right after 40
    // bytes.
    std::string csv = "路線,番線\r\n1,2\n\n" + std::string(40, 'x') + "表x\r\nlast";
    dir.write("Vd2023a.bin", buildArchive({{"2023RosenDB.csv", csv, kStoreLz, 0, 0}}, gameOptions()));
    int h = FileRead_open("Vd2023a\\2023RosenDB.csv");
    ASSERT_NE(h, -1);
    char line[42];  // room for 41 bytes: the line of 40 x and 表 is cut before 表, never inside it
    std::vector<std::string> lines;
    // Reads until the end flag is set. Each gets returns the byte count without the line end,
    // which is why the CRLF lines compare equal to text without \r\n.
    while (FileRead_eof(h) == 0) {
        int n = FileRead_gets(line, sizeof line, h);
        ASSERT_GE(n, 0);
        lines.push_back(std::string(line, (size_t)n));
    }
    // Once the end is reached, a further gets gives -1 rather than an empty line.
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), -1);
    const std::vector<std::string> expected = {"路線,番線", "1,2", "", std::string(40, 'x'), "表x", "last"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(FileRead_eof(h), 1);
    // Seeking back to the start clears the end flag and resets the position to 0.
    EXPECT_EQ(FileRead_seek(h, 0, SEEK_SET), 0);
    EXPECT_EQ(FileRead_eof(h), 0);
    EXPECT_EQ(FileRead_tell(h), 0);
    FileRead_close(h);
}

TEST(AssetFiles, SearchThroughTheKit) {
    TempDir dir;
    setUpKit();
    dir.write("Vd2023a.bin", buildArchive({{"Vd2023tr02.ogg", "2", kStorePlain, 0, 0},
                                           {"Vd2023tr03.ogg", "3", kStorePlain, 0, 0},
                                           {"Vd2023M00a.png", "m", kStorePlain, 0, 0}},
                                          gameOptions()));
    FileInfo info;
    // The pattern matches only the two tr names, not M00a.png; findNext returns 0 while another
    // match follows.
    int s = FileRead_findFirst("Vd2023a\\Vd2023tr*.ogg", &info);
    ASSERT_NE(s, -1);
    std::vector<std::string> names{info.Name};
    while (FileRead_findNext(s, &info) == 0) names.push_back(info.Name);
    EXPECT_EQ(FileRead_findClose(s), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Vd2023tr02.ogg", "Vd2023tr03.ogg"}));
    // A pattern that matches nothing gives -1 and no search handle.
    EXPECT_EQ(FileRead_findFirst("Vd2023a\\*.bmp", &info), -1);
}

TEST(AssetFiles, KitShutdownClosesWhatIsOpen) {
    TempDir dir;
    setUpKit();
    dir.write("Vd2023a.bin", buildArchive({{"f.txt", "f", kStorePlain, 0, 0}}, gameOptions()));
    // The kit is started after the archive is written, and the handle and search are opened inside
    // that session.
    ASSERT_EQ(DxLib_Init(), 0);
    int h = FileRead_open("Vd2023a\\f.txt");
    FileInfo info;
    int s = FileRead_findFirst("Vd2023a\\*", &info);
    ASSERT_NE(h, -1);
    ASSERT_NE(s, -1);
    // After shutdown the old handle and search both give -1, and no archived file or unused
    // archive is left open.
    DxLib_End();
    char c;
    EXPECT_EQ(FileRead_read(&c, 1, h), -1);
    EXPECT_EQ(FileRead_findNext(s, &info), -1);
    EXPECT_EQ(openArchivedFileCount(), 0);
    EXPECT_EQ(openArchiveCount(), 0);  // the shutdown released every archive nothing holds
}

TEST(AssetFiles, KeySettingsFileOverridesTheDefaults) {
    TempDir dir;
    // The built-in asset key has 16 characters and the default key 8; `frozen` keeps the asset key
    // for the comparison at the end.
    const std::string frozen = assetArchiveKeyString();
    EXPECT_EQ(frozen.size(), 16u);
    EXPECT_EQ(std::string(defaultArchiveKeyString()).size(), 8u);
    // A settings file that does not exist gives -1.
    EXPECT_EQ(loadArchiveKeySettings("nokeys.cnf"), -1);
    dir.write("keys.cnf", "# keys of my own archives\narchiveKey=OwnersKey-16char\nbadLine\narchiveDefaultKey=Own8Char\n");
    // The comment line is skipped and badLine is refused, while both key lines still take effect.
    EXPECT_EQ(loadArchiveKeySettings("keys.cnf"), -2);  // one line refused, the others taken
    EXPECT_STREQ(assetArchiveKeyString(), "OwnersKey-16char");
    EXPECT_STREQ(defaultArchiveKeyString(), "Own8Char");
    // An empty value and a value with a blank are both refused, so neither replaces the key.
    dir.write("keys2.cnf", "archiveKey=\narchiveKey=has space\n");
    EXPECT_EQ(loadArchiveKeySettings("keys2.cnf"), -2);
    EXPECT_EQ(assetArchiveKeyString(), frozen);  // each load starts from the defaults
    // Restores the defaults for later tests.
    resetArchiveKeySettings();
}
