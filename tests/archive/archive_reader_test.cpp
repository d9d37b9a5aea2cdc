// The reader on archives written by the test writer: every storage form under every key setting,
// code pages, nested folders, the lookup rules, seek/tell/read at the boundaries, the search, the
// open-file limit and asynchronous reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive_test_support.h"
#include "kit/files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kKey = "TestKey-16chars!";

const int kForms[] = {kStorePlain, kStoreLz, kStoreHuffman, kStoreLzHuffman};

// Five entries with distinct seeds and lengths one byte apart, so a read that returns the wrong
// entry's bytes fails. "x.png" appears in two folders, so the lookup must tell them apart by
// folder. "Empty/", with a trailing slash and no bytes, is written as a folder entry.
std::vector<ArchiveWriterFile> nestedFiles(int storage, size_t size) {
    return {
        {"root.csv", sampleBytes(size, 1), storage, 0, 0},
        {"SUB/x.png", sampleBytes(size + 1, 2), storage, 0, 0},
        {"SUB/Inner/deep.ogg", sampleBytes(size + 2, 3), storage, 0, 0},
        {"Other/x.png", sampleBytes(size + 3, 4), storage, 0, 0},
        {"Empty/", "", kStorePlain, 0, 0},
    };
}

// The contents read through the reader, or "<none>" when the path does not open.
std::string readPath(const char* path) {
    uint32_t h = openArchivedFile(path, "rb", 0);
    if (h == 0) return "<none>";
    std::string out = readWhole(h);
    // Closing here keeps each lookup from leaving a handle behind, so loops over many cases never
    // approach the open-file limit.
    EXPECT_EQ(closeArchivedFile(h), 0);
    return out;
}

}  // namespace

// Seven key settings times three head sizes times four storage forms gives 84 archives, each
// written into its own fresh folder.
TEST(ArchiveReader, EveryStorageFormUnderEveryKeySetting) {
    struct KeyCase {
        const char* what;
        const char* readerKey;  // nullptr: none set
        ArchiveWriterOptions options;
    };
    // With keySet at 0 the writer keys the archive as if no key string had been set, which pairs
    // with the nullptr reader key below.
    ArchiveWriterOptions noKeySet = writerOptions("");
    noKeySet.keySet = 0;
    const KeyCase keys[] = {
        {"16-character key", kKey, writerOptions(kKey)},
        {"short key", "ab", writerOptions("ab")},
        {"empty key", "", writerOptions("")},
        {"no key set", nullptr, noKeySet},
        {"key past 63 bytes", "0123456789012345678901234567890123456789012345678901234567890123456789",
         writerOptions("0123456789012345678901234567890123456789012345678901234567890123456789")},
        {"no-key flag", kKey, writerOptions(kKey, 1)},
        {"raw header block", kKey, writerOptions(kKey, 2)},
    };
    for (const KeyCase& k : keys) {
        // Each storage form is written under three huffmanHeadKb values: the largest a uint8_t
        // holds, 1 and 0.
        for (uint8_t headKb : {(uint8_t)255, (uint8_t)1, (uint8_t)0}) {
            for (int form : kForms) {
                TempDir dir;
                // The reader is reset for every archive because an archive already open keeps the
                // key it was opened with.
                resetReader(k.readerKey);
                ArchiveWriterOptions options = k.options;
                options.huffmanHeadKb = headKb;
                std::vector<ArchiveWriterFile> files = nestedFiles(form, 3000);
                // The paths below name the archive as the folder "Vd2023a", without its ".bin"
                // extension.
                ASSERT_EQ(writeArchiveFile(dir.path() + "/Vd2023a.bin", buildArchive(files, options)), 0);
                std::string where = std::string(k.what) + ", form " + std::to_string(form) + ", head " +
                                    std::to_string(headKb);
                EXPECT_EQ(readPath("Vd2023a\\root.csv"), files[0].bytes) << where;
                EXPECT_EQ(readPath("Vd2023a\\SUB\\x.png"), files[1].bytes) << where;
                // The archive folder and every name inside it are matched without regard to case.
                EXPECT_EQ(readPath("vd2023A\\sub\\inner\\DEEP.OGG"), files[2].bytes) << where;
                // Forward slashes separate folders as well as backslashes.
                EXPECT_EQ(readPath("Vd2023a/Other/x.png"), files[3].bytes) << where;
            }
        }
    }
}

TEST(ArchiveReader, CodePagesOfNames) {
    struct Case {
        uint32_t codePage;
        uint32_t headerCodePage;
    };
    // The last two cases write names in 932 but put 32765 or 12345 in the header. The format tests
    // show both settle to 932, so the names still read.
    const Case cases[] = {{932, 932}, {1200, 1200}, {1201, 1201}, {65001, 65001}, {32766, 32766},
                          {936, 936}, {932, 32765}, {932, 12345}};  // unknown values read as 932
    for (const Case& c : cases) {
        TempDir dir;
        resetReader(kKey);
        ArchiveWriterOptions options = writerOptions(kKey);
        options.codePage = c.codePage;
        options.headerCodePage = c.headerCodePage;
        std::vector<ArchiveWriterFile> files = {
            {"Sub/b.txt", "plain", kStorePlain, 0, 0},
            {"Sub/c.txt", sampleBytes(2000, 9), kStoreLzHuffman, 0, 0},
        };
        if (c.codePage != 936) files.push_back({"駅/表示.png", "kanji", kStoreLz, 0, 0});
        std::string bytes = buildArchive(files, options);
        ASSERT_FALSE(bytes.empty()) << c.codePage;
        ASSERT_EQ(writeArchiveFile(dir.path() + "/pack.bin", bytes), 0);
        // "Sub/b.txt" was written in mixed case; an all-upper path still finds it.
        EXPECT_EQ(readPath("pack\\SUB\\B.TXT"), "plain") << c.codePage;
        EXPECT_EQ(readPath("pack\\sub\\c.txt"), files[1].bytes) << c.codePage;
        if (c.codePage != 936) {
            EXPECT_EQ(readPath("pack\\駅\\表示.PNG"), "kanji") << c.codePage;
        }
        FileInfo info;
        // A negative result means nothing matched; any value of 0 or more is a search handle that
        // endArchivedFileSearch must close.
        int s = findFirstArchivedFile("pack\\sub\\*.TXT", &info);
        ASSERT_GE(s, 0) << c.codePage;
        EXPECT_STREQ(info.Name, "b.txt");  // the name as written, in the kit's code
        endArchivedFileSearch(s);
    }
}

TEST(ArchiveReader, ArchiveBeforeDiskAndTheLookupRules) {
    TempDir dir;
    resetReader(kKey);
    ArchiveWriterOptions options = writerOptions(kKey);
    // A.bin has a folder SUB with a file in it and an empty folder SUB/DIR. The disk folders A and
    // C written below then compete with it in each lookup.
    ASSERT_EQ(writeArchiveFile(dir.path() + "/A.bin",
                               buildArchive({{"F.TXT", "archive A", kStoreLz, 0, 0},
                                             {"SUB/F.TXT", "A holds SUB", kStorePlain, 0, 0},
                                             {"SUB/DIR/", "", kStorePlain, 0, 0}},
                                            options)),
              0);
    ASSERT_EQ(writeArchiveFile(dir.path() + "/B.bin", buildArchive({{"OWN.TXT", "B", kStorePlain, 0, 0}}, options)), 0);
    dir.write("A/F.TXT", "disk A");
    dir.write("A/DISKONLY.TXT", "only on disk");
    // A/SUB.bin sits one level deeper than A.bin, which already holds SUB, so A.bin is used. C has
    // no C.bin, so C/SUB.bin is the archive there.
    dir.write("A/SUB.bin", buildArchive({{"F.TXT", "deeper archive", kStorePlain, 0, 0}}, options));
    dir.write("A/SUB/DIR", "a disk file where the archive has a folder");
    dir.write("C/SUB.bin", buildArchive({{"F.TXT", "C's SUB", kStorePlain, 0, 0}}, options));

    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"A\\F.TXT", "archive A"},              // the archive's file, not the disk's
        {"a\\f.txt", "archive A"},
        {"A\\DISKONLY.TXT", "only on disk"},    // not in the archive: the disk
        {"A\\SUB\\F.TXT", "A holds SUB"},       // the shallowest folder with an archive wins
        {"C\\SUB\\F.TXT", "C's SUB"},           // no C.bin: the folder's own archive
        {"A\\SUB\\DIR", "a disk file where the archive has a folder"},  // a folder is no file
        {"A\\MISSING\\F.TXT", "<none>"},        // a middle folder missing: disk, nothing there
        {"B\\OWN.TXT", "B"},
        {"B\\", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(readPath(c.path), c.expected) << c.path;

    // isArchivedStream gives 1 for a handle backed by an archive entry and 0 for a plain disk
    // file.
    uint32_t h = openArchivedFile("A\\F.TXT", "rb", 0);
    EXPECT_EQ(isArchivedStream(h), 1);
    closeArchivedFile(h);
    h = openArchivedFile("A\\DISKONLY.TXT", "rb", 0);
    EXPECT_EQ(isArchivedStream(h), 0);
    closeArchivedFile(h);
}

TEST(ArchiveReader, SecondFileOfAFolderComesThroughTheCache) {
    TempDir dir;
    resetReader(kKey);
    dir.write("deep/er/Vd2023a.bin",
              buildArchive({{"one.png", "1", kStorePlain, 0, 0}, {"two.png", "2", kStorePlain, 0, 0}},
                           writerOptions(kKey)));
    // rawFileOpenCount counts opens of real files, so the difference shows how many were needed
    // for one lookup.
    uint64_t before = rawFileOpenCount();
    EXPECT_EQ(readPath("deep\\er\\Vd2023a\\one.png"), "1");
    uint64_t first = rawFileOpenCount() - before;
    before = rawFileOpenCount();
    EXPECT_EQ(readPath("deep\\er\\Vd2023a\\two.png"), "2");
    // Only the stream's own handle: no folder level is tried again.
    EXPECT_EQ(rawFileOpenCount() - before, 1u);
    // The first lookup needs more than three raw opens while it tries the folder levels deep,
    // deep\er and the archive. The second lookup reuses that result.
    EXPECT_GT(first, 3u);
}

TEST(ArchiveReader, SeekTellAndReadAtTheBoundaries) {
    for (int form : kForms) {
        TempDir dir;
        resetReader(kKey);
        std::string contents = sampleBytes(1000, 8);
        dir.write("p.bin", buildArchive({{"f.bin", contents, form, 0, 0}}, writerOptions(kKey)));
        uint32_t h = openArchivedFile("p\\f.bin", "rb", 0);
        ASSERT_NE(h, 0u);
        char buffer[2000];
        // Whole items only: 1000 bytes as items of 3 give 333 items and the position 1000.
        EXPECT_EQ(readArchivedFile(buffer, 3, 400, h), 333);
        EXPECT_EQ(std::string(buffer, 1000), contents);
        EXPECT_EQ(tellArchivedFile(h), 1000);
        EXPECT_EQ(checkArchivedFileEnd(h), 0);  // nothing was tried at the end yet
        // A read at the end returns 0 and sets the end flag that checkArchivedFileEnd then reports
        // as -1.
        EXPECT_EQ(readArchivedFile(buffer, 1, 10, h), 0);
        EXPECT_EQ(checkArchivedFileEnd(h), -1);
        // Origins follow the stdio order: 0 the start, 1 the current position, 2 the end.
        EXPECT_EQ(seekArchivedFile(h, 0, 1), 0);  // a seek clears the end flag
        EXPECT_EQ(checkArchivedFileEnd(h), 0);
        EXPECT_EQ(seekArchivedFile(h, 5000, 0), 0);
        EXPECT_EQ(tellArchivedFile(h), 1000);  // beyond the end: the end
        EXPECT_EQ(seekArchivedFile(h, -5000, 1), 0);
        EXPECT_EQ(tellArchivedFile(h), 0);  // before the start: the start
        EXPECT_EQ(seekArchivedFile(h, -10, 2), 0);
        EXPECT_EQ(readArchivedFile(buffer, 1, 100, h), 10);
        EXPECT_EQ(std::string(buffer, 10), contents.substr(990));
        EXPECT_EQ(seekArchivedFile(h, 333, 7), 0);  // any other origin is the start
        EXPECT_EQ(readArchivedFile(buffer, 1, 5, h), 5);
        EXPECT_EQ(std::string(buffer, 5), contents.substr(333, 5));
        // An item size of 0 reads nothing and returns 0 items.
        EXPECT_EQ(readArchivedFile(buffer, 0, 5, h), 0);
        // INT64_MAX added to the current position clamps to the end, like the 5000 above, instead
        // of wrapping.
        EXPECT_EQ(seekArchivedFile(h, INT64_MAX, 1), 0);
        EXPECT_EQ(tellArchivedFile(h), 1000);
        EXPECT_EQ(closeArchivedFile(h), 0);
        // A closed or made-up handle is refused by every operation.
        for (uint32_t bad : {h, 0xF0007FFFu, 0xFFFFFFFFu}) {
            EXPECT_EQ(closeArchivedFile(bad), -1);
            EXPECT_EQ(tellArchivedFile(bad), -1);
            EXPECT_EQ(seekArchivedFile(bad, 0, 0), -1);
            EXPECT_EQ(readArchivedFile(buffer, 1, 1, bad), -1);
            EXPECT_EQ(checkArchivedFileEnd(bad), -1);
            EXPECT_EQ(pollArchivedFile(bad), -1);
        }
    }
}

TEST(ArchiveReader, SearchInTheArchive) {
    TempDir dir;
    resetReader(kKey);
    // 2023-06-15 12:00:00 UTC as a FILETIME.
    const uint64_t june = unixTimeToFileTime(1686830400, 0);
    // Only B.png carries times, the same value for both time fields; the other entries get 0.
    dir.write("pk.bin", buildArchive({{"B.png", "bb", kStorePlain, june, june},
                                      {"a.txt", "a", kStoreLz, 0, 0},
                                      {"Sub/x.ogg", "xxx", kStoreHuffman, 0, 0},
                                      {"Sub/y.ogg", "y", kStorePlain, 0, 0},
                                      {"Sub/Deeper/z.txt", "z", kStorePlain, 0, 0}},
                                     writerOptions(kKey)));
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"pk\\*", {"B.png", "a.txt", "Sub", "."}},  // the root has no ".."
        {"pk\\sub\\*", {"x.ogg", "y.ogg", "Deeper", ".", ".."}},
        {"pk\\*.PNG", {"B.png"}},
        {"pk\\SUB\\?.ogg", {"x.ogg", "y.ogg"}},
        {"pk\\Sub\\Deeper\\*.*", {"z.txt", ".", ".."}},
        {"pk\\Sub/Deeper\\..", {"Sub"}},  // the full path resolves "..": the search is for "Sub" in the root
        {"pk\\*.bmp", {}},
        {"pk\\Missing\\*", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        FileInfo info;
        int s = findFirstArchivedFile(c.pattern, &info);
        // When nothing matches no handle exists, and the expected list is empty.
        if (s >= 0) {
            do names.push_back(info.Name);
            while (findNextArchivedFile(s, &info) == 0);
            // A search already exhausted keeps answering -1.
            EXPECT_EQ(findNextArchivedFile(s, &info), -1);
            EXPECT_EQ(endArchivedFileSearch(s), 0);
        }
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    FileInfo info;
    // The lower-case "b" finds the entry written as "B.png".
    int s = findFirstArchivedFile("pk\\b.PNG", &info);
    ASSERT_GE(s, 0);
    EXPECT_EQ(info.DirFlag, 0);
    EXPECT_EQ(info.Size, 2);
    DateData expected;
    // The hour is taken from fileTimeToDate on the same value rather than written as 12, so the
    // check holds whatever conversion that function applies.
    fileTimeToDate(june, &expected);
    EXPECT_EQ(info.LastWriteTime.Year, 2023);
    EXPECT_EQ(info.LastWriteTime.Hour, expected.Hour);
    endArchivedFileSearch(s);
    // "S*" matches the folder Sub: a folder reports DirFlag 1 and size 0.
    s = findFirstArchivedFile("pk\\S*", &info);
    ASSERT_GE(s, 0);
    EXPECT_EQ(info.DirFlag, 1);
    EXPECT_EQ(info.Size, 0);
    endArchivedFileSearch(s);
    // Outside every archive the disk is searched.
    dir.write("loose/k.txt", "k");
    s = findFirstArchivedFile("loose\\*.txt", &info);
    ASSERT_GE(s, 0);
    EXPECT_STREQ(info.Name, "k.txt");
    endArchivedFileSearch(s);
    // The handle was already ended, so a second end is refused.
    EXPECT_EQ(endArchivedFileSearch(s), -1);
}

TEST(ArchiveReader, OpenFileLimit) {
    TempDir dir;
    resetReader(kKey);
    captureKitLog();
    dir.write("many.bin", buildArchive({{"f.txt", "x", kStorePlain, 0, 0}}, writerOptions(kKey)));
    std::vector<uint32_t> handles;
    // The loop fills every slot. The handle at index 100 is reused below, so kMaxOpenArchivedFiles
    // must exceed 100 for this test.
    for (int i = 0; i < kMaxOpenArchivedFiles; ++i) {
        uint32_t h = openArchivedFile("many\\f.txt", "rb", 0);
        ASSERT_NE(h, 0u) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(openArchivedFile("many\\f.txt", "rb", 0), 0u);
    // Besides returning 0, the refused open writes the limit message to the kit log that
    // captureKitLog collects.
    EXPECT_NE(capturedKitLog().find("同時に開けるファイルの数が限界を超えました\n"), std::string::npos);
    // Closing one handle frees exactly one slot, which the next open takes.
    EXPECT_EQ(closeArchivedFile(handles[100]), 0);
    handles[100] = openArchivedFile("many\\f.txt", "rb", 0);
    EXPECT_NE(handles[100], 0u);
    EXPECT_EQ(readWhole(handles[100]), "x");
    for (uint32_t h : handles) EXPECT_EQ(closeArchivedFile(h), 0);
    EXPECT_EQ(openArchivedFileCount(), 0);
    // The hook is cleared so later tests log as usual.
    setKitLogHook(nullptr);
}

TEST(ArchiveReader, AsynchronousReads) {
    for (int form : kForms) {
        TempDir dir;
        resetReader(kKey);
        std::string contents = sampleBytes(200000, 11);
        dir.write("as.bin", buildArchive({{"f.dat", contents, form, 0, 0}}, writerOptions(kKey)));
        // A third argument of 1 opens the file for asynchronous reading. pollArchivedFile returns
        // 0 while a read is still pending, and the empty loops wait until it is not.
        uint32_t h = openArchivedFile("as\\f.dat", "rb", 1);
        ASSERT_NE(h, 0u);
        while (pollArchivedFile(h) == 0) {
        }
        std::string out(contents.size(), '\0');
        // 70001 splits the contents at an odd point, away from any round block size.
        EXPECT_EQ(readArchivedFile(out.data(), 1, 70001, h), 70001);
        while (pollArchivedFile(h) == 0) {
        }
        // More is asked for than remains; the call returns only the 129999 bytes left.
        EXPECT_EQ(readArchivedFile(out.data() + 70001, 1, out.size(), h), (int64_t)(out.size() - 70001));
        // Every other operation waits for a pending read itself.
        EXPECT_EQ(tellArchivedFile(h), (int64_t)contents.size());
        EXPECT_EQ(out, contents) << form;
        EXPECT_EQ(closeArchivedFile(h), 0);
    }
}

TEST(ArchiveReader, StartUpAndShutdown) {
    TempDir dir;
    resetReader(kKey);
    endArchiveReader();
    // Ending a reader that is already ended, or starting one that is already started, returns -1.
    EXPECT_EQ(endArchiveReader(), -1);
    EXPECT_EQ(initArchiveReader(), 0);
    EXPECT_EQ(initArchiveReader(), -1);
    dir.write("s.bin", buildArchive({{"f", "held", kStorePlain, 0, 0}, {"g", "g", kStorePlain, 0, 0}}, writerOptions(kKey)));
    uint32_t h = openArchivedFile("s\\f", "rb", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(readPath("s\\g"), "g");
    // openArchiveCount is read while f is open, so the archive that handle uses is counted.
    int before = openArchiveCount();
    // The end keeps an archive that an open file holds.
    EXPECT_EQ(endArchiveReader(), 0);
    EXPECT_EQ(openArchiveCount(), before);
    EXPECT_EQ(readWhole(h), "held");
    EXPECT_EQ(closeArchivedFile(h), 0);  // an open sets the reader up again by itself
    // Once the last handle is closed, releaseUnusedArchives frees the archives counted before and
    // returns their number.
    EXPECT_EQ(releaseUnusedArchives(), before);
    // The extension: empty or too long means "DXA".
    setArchiveExtension("");
    dir.write("t.DXA", buildArchive({{"f", "dxa", kStorePlain, 0, 0}}, writerOptions(kKey)));
    EXPECT_EQ(readPath("t\\f"), "dxa");
    // A 64-character extension counts as too long, so "DXA" stays in force.
    setArchiveExtension(std::string(64, 'x').c_str());
    EXPECT_EQ(readPath("t\\f"), "dxa");
    // "bin" is put back for the tests that follow.
    setArchiveExtension("bin");
}

TEST(ArchiveReader, ArchivesOpenedBeforeAKeyChangeKeepTheirKeys) {
    TempDir dir;
    resetReader(kKey);
    dir.write("k.bin", buildArchive({{"f", "one", kStoreLz, 0, 0}}, writerOptions(kKey)));
    EXPECT_EQ(readPath("k\\f"), "one");
    // The new key applies only to archives opened after this call.
    setArchiveKeyString("another key");
    EXPECT_EQ(readPath("k\\f"), "one");  // the archive stays open with the key it was opened with
    // Releasing the unused archive forces the next lookup to open k.bin again under "another key".
    releaseUnusedArchives();
    EXPECT_EQ(readPath("k\\f"), "<none>");  // reopened with the wrong key: refused, nothing on disk
}

// A folder searched for a name in any case is not read again while it stays unchanged, and an archive
// put into the folder later is found at the next lookup, as a missing archive is always looked for again.
TEST(ArchiveReader, AnArchiveMadeLaterIsFoundAtTheNextLookup) {
    TempDir dir;
    resetReader(kKey);
    dir.write("Play/Vd2023a/x.png", "on disk");
    // Folders last changed an hour ago: settled, so their searches are remembered.
    const timespec anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    // The root, Play and Play/Vd2023a are each backdated by an hour.
    for (const std::string folder : {"", "/Play", "/Play/Vd2023a"})
        ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + folder).c_str(), anHourAgo, 0), 0) << folder;
    // folderSearchScans counts folder scans, so each difference shows how many scans one lookup
    // needed.
    long before = folderSearchScans();
    EXPECT_EQ(readPath("play\\vd2023a\\X.PNG"), "on disk");
    long first = folderSearchScans() - before;
    before = folderSearchScans();
    EXPECT_EQ(readPath("play\\vd2023a\\X.PNG"), "on disk");
    long second = folderSearchScans() - before;
    EXPECT_GT(first, 0);
    // The second lookup reuses the remembered searches and scans less than the first.
    EXPECT_LT(second, first);
    ASSERT_EQ(writeArchiveFile(dir.path() + "/Play/Vd2023a.bin",
                               buildArchive({{"x.png", "in the archive", kStorePlain, 0, 0}}, writerOptions(kKey))),
              0);
    // The new Play/Vd2023a.bin is found although the folder searches were remembered, and its
    // entry wins over the disk file of the same name.
    EXPECT_EQ(readPath("play\\vd2023a\\X.PNG"), "in the archive");
}
