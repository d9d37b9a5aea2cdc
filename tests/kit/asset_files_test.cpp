// The kit's file layer on its own (no archive reader registered): text lines, end test, seek, the raw
// files with shared descriptors and asynchronous reads, and the disk search through the kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/asset_files.h"
#include "kit/raw_files.h"
#include "tests/support/temp_dir.h"

TEST(KitFiles, TextLinesAndEndTestOnDisk) {
    TempDir dir;
    dir.write("Data/list.csv", "one\r\ntwo\n\r\nthree\n");
    // The path is written with backslashes and another letter case than the file on disk, yet the
    // open still finds Data/list.csv.
    int h = FileRead_open("data\\LIST.csv");  // the case-insensitive fallback
    ASSERT_NE(h, -1);
    char line[16];
    std::vector<std::string> lines;
    // CRLF and LF both end a line, so the bare "\r\n" yields an empty line; after "three\n" the
    // end test already reports 1, so no fifth, empty line is read.
    while (FileRead_eof(h) == 0) {
        int n = FileRead_gets(line, sizeof line, h);
        ASSERT_GE(n, 0);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
    // Reading past the end gives -1 rather than an empty line.
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), -1);
    // The file is 5 + 4 + 2 + 6 = 17 bytes, so -6 from the end lands at offset 11, the start of
    // "three"; gets returns its 5 bytes without the line end.
    EXPECT_EQ(FileRead_seek(h, -6, SEEK_END), 0);
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 5);
    EXPECT_STREQ(line, "three");
    EXPECT_EQ(FileRead_close(h), 0);
    // A second close of the same handle fails, and so does any read through the closed handle.
    EXPECT_EQ(FileRead_close(h), -1);
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), -1);
    EXPECT_EQ(FileRead_open("Data\\missing.csv"), -1);
}

TEST(KitFiles, LongLinesComeInPiecesOnCharacterBoundaries) {
    TempDir dir;
    dir.write("long.txt", "abcd表示efg\r\nnext\nabcde\r\nz");
    int h = FileRead_open("long.txt");
    ASSERT_NE(h, -1);
    // A piece stops before a double-byte character that would not fit whole, so the first piece is
    // 4 bytes even though 5 would fit.
    char line[6];  // five bytes of room: "abcd" and then not half of 表
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 4);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 5);
    EXPECT_STREQ(line, "表示e");
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 2);
    EXPECT_STREQ(line, "fg");
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 4);
    EXPECT_STREQ(line, "next");
    // "abcde" exactly fills the buffer; its "\r\n" is consumed with it, so the next call returns
    // "z" instead of an empty line.
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 5);  // a line end right after a full buffer is taken
    EXPECT_STREQ(line, "abcde");
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), 1);
    EXPECT_STREQ(line, "z");
    // The last line has no line end and is still returned whole, after which the end test is 1.
    EXPECT_EQ(FileRead_eof(h), 1);
    FileRead_close(h);
}

TEST(KitFiles, RawHandlesShareOneDescriptorAndKeepTheirPositions) {
    TempDir dir;
    dir.write("r.bin", "0123456789");
    std::vector<int> handles;
    // 3000 opens of one file must all succeed; each handle keeps its own position.
    for (int i = 0; i < 3000; ++i) {
        int h = rawFileOpen("r.bin", 0);
        ASSERT_GE(h, 0) << i;
        handles.push_back(h);
    }
    char c[4] = {};
    // Reading 4 bytes from offset 7 of a 10-byte file returns only the 3 that remain and sets the
    // end flag.
    ASSERT_EQ(rawFileSeek(handles[0], 7), 0);
    EXPECT_EQ(rawFileRead(c, 4, handles[0]), 3);  // at most up to the end
    EXPECT_EQ(std::string(c, 3), "789");
    EXPECT_EQ(rawFileEof(handles[0]), 1);
    EXPECT_EQ(rawFileRead(c, 2, handles[1]), 2);
    EXPECT_EQ(std::string(c, 2), "01");
    // A seek past the end succeeds but is clamped: the position reads back as the size, 10.
    EXPECT_EQ(rawFileSeek(handles[2], 99), 0);
    EXPECT_EQ(rawFileTell(handles[2]), 10);
    for (int h : handles) EXPECT_EQ(rawFileClose(h), 0);
    EXPECT_EQ(rawFileClose(handles[0]), -1);
    // A file replaced on disk is read anew by the next open.
    dir.write("r.bin", "abc");
    int h = rawFileOpen("r.bin", 0);
    EXPECT_EQ(rawFileSize(h), 3);
    rawFileClose(h);
    EXPECT_EQ(rawFileOpen(".", 0), -1);  // a folder is no file
}

TEST(KitFiles, AsynchronousRawReads) {
    TempDir dir;
    std::string data(300000, 'q');
    // One byte differs so that data landing at the wrong offset fails the comparison.
    data[123456] = 'Z';
    dir.write("big.bin", data);
    // Mode 1 asks for an asynchronous read: the call returns the requested count at once, and the
    // loop below spins until the handle is idle before the data is compared.
    int h = rawFileOpen("big.bin", 1);
    ASSERT_GE(h, 0);
    std::string out(data.size(), '\0');
    EXPECT_EQ(rawFileRead(out.data(), (int64_t)out.size(), h), (int64_t)data.size());
    while (rawFileIdle(h) == 0) {
    }
    EXPECT_EQ(rawFileLastRead(h), (int64_t)data.size());
    EXPECT_EQ(out, data);
    EXPECT_EQ(rawFileClose(h), 0);
}

TEST(KitFiles, DiskSearchWithWindowsWildcards) {
    TempDir dir;
    for (const char* name : {"sv01.bin", "sv1.bin", "sv.bin", "sv123.bin", "SV02.BIN", "sv01.bmp", "notes"}) {
        dir.write(std::string("SaveData/") + name, "x");
    }
    dir.write("SaveData/sub/inner.bin", "y");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"SaveData\\sv??.bin", {"sv.bin", "sv01.bin", "SV02.BIN", "sv1.bin"}},  // "?" may match nothing before "."
        {"savedata\\*.bmp", {"sv01.bmp"}},
        {"SaveData\\*.*", {".", "..", "notes", "sub", "sv.bin", "sv01.bin", "sv01.bmp", "SV02.BIN", "sv1.bin", "sv123.bin"}},
        {"SaveData\\sub\\*", {".", "..", "inner.bin"}},
        {"SaveData\\*.txt", {}},
        {"Missing\\*", {}},
    };
    // findFirst returns -1 when nothing matches, as for the missing folder; otherwise it fills
    // info with the first entry, and findNext returns 0 while more entries remain.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        FileInfo info;
        int s = FileRead_findFirst(c.pattern, &info);
        if (s != -1) {
            do names.push_back(info.Name);
            while (FileRead_findNext(s, &info) == 0);
            EXPECT_EQ(FileRead_findClose(s), 0);
        }
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    FileInfo info;
    // A pattern without wildcards returns that one entry, with DirFlag telling a folder (1) from a
    // file (0).
    int s = FileRead_findFirst("SaveData\\sub", &info);
    ASSERT_NE(s, -1);
    EXPECT_EQ(info.DirFlag, 1);
    FileRead_findClose(s);
    s = FileRead_findFirst("SaveData\\sv123.bin", &info);
    ASSERT_NE(s, -1);
    EXPECT_EQ(info.DirFlag, 0);
    EXPECT_EQ(info.Size, 1);
    EXPECT_GE(info.LastWriteTime.Year, 2024);
    FileRead_findClose(s);
}

TEST(KitFiles, CharacterCodesAndFullPaths) {
    std::string out;
    EXPECT_EQ(convertCharCode("表a", 3, 932, 1200, &out), 0);
    EXPECT_EQ(out, std::string("\x68\x88\x61\x00", 4));  // U+8868 'a' in UTF-16LE
    std::string back;
    EXPECT_EQ(convertCharCode(out.data(), out.size(), 1200, 932, &back), 0);
    EXPECT_EQ(back, "表a");
    EXPECT_EQ(convertCharCode("a", 1, 932, 4242, &out), -1);
    TempDir dir;
    std::string full;
    // "." and ".." are resolved and backslashes become slashes, relative to the current directory
    // that the TempDir sets.
    ASSERT_EQ(getFullPath("a\\.\\b\\..\\c.png", &full), 0);
    EXPECT_EQ(full, dir.path() + "/a/c.png");
    ASSERT_EQ(getFullPath("表\\x", &full), 0);  // the trail byte 0x5C of 表 stays
    EXPECT_EQ(full, dir.path() + "/表/x");
    // A 2000-character path is refused with -1.
    EXPECT_EQ(getFullPath(std::string(2000, 'x').c_str(), &full), -1);
}
