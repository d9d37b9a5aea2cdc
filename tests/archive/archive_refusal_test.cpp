// Damaged archives: every refusal gives a clear result and a line in the kit's log, never a crash or a
// read outside the data (run under the sanitizers), and the file is then looked for on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "archive/archive_format.h"
#include "archive/lz.h"
#include "archive_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kKey = "RefusalKey-16chr";

// Reads eight bytes at `at` as a little-endian number by starting from the highest byte and
// shifting left; bytes 01 02 00 00 00 00 00 00 give 0x0201. There is no bounds check, so `at + 8`
// must lie inside `s`.
uint64_t getU64(const std::string& s, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | (uint8_t)s[at + i];
    return v;
}
// Writes `v` little-endian over eight bytes already present in `*s`; the string never grows, so
// the caller must supply the room.
void setU64(std::string* s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) (*s)[at + i] = (char)(v >> (8 * i));
}
// The four-byte form of setU64, used for a field in the assembled file rather than in the header
// block.
void setU32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + i] = (char)(v >> (8 * i));
}

// One file per storage method: plain, LZ, Huffman, and LZ under Huffman. The cases below pick a
// file by its position here, so index 1 is the LZ file b.txt and index 3 is d.txt; reordering this
// list moves every such edit onto another file.
std::vector<ArchiveWriterFile> baseFiles() {
    return {{"a.txt", "hello", kStorePlain, 0, 0},
            {"SUB/b.txt", sampleBytes(3000, 5), kStoreLz, 0, 0},
            {"SUB/c.txt", sampleBytes(3000, 6), kStoreHuffman, 0, 0},
            {"SUB/d.txt", sampleBytes(3000, 7), kStoreLzHuffman, 0, 0}};
}

// Offsets inside the decoded header block.
size_t fileField(const ArchiveImage& im, int file, size_t field) {
    // A field of a file entry, as an offset into headerBlock: the table start, plus that entry's
    // own offset within the table, plus the field's offset within the entry.
    return (size_t)(im.fileTableOffset + im.fileEntryOffsets[file] + field);
}
// Directory records are 32 bytes apart, so field 8 of record 1 lies at dirTableOffset + 40.
size_t dirField(const ArchiveImage& im, int dir, size_t field) { return (size_t)(im.dirTableOffset + 32 * dir + field); }
// The entry of the folder SUB (directory record 1).
size_t subEntryField(const ArchiveImage& im, size_t field) {
    // Takes the first eight bytes of directory record 1 as an offset into the file table, then
    // adds `field`. The edit therefore lands in the entry that record points at.
    return (size_t)(im.fileTableOffset + getU64(im.headerBlock, dirField(im, 1, 0)) + field);
}

// Image edits run before assembleArchive, so the damaged header block is still encoded as usual;
// byte edits run after it, on the finished file. EXPECT_EQ rather than ASSERT_EQ is used because a
// helper with a return value cannot use ASSERT.
std::string make(uint32_t flags, const std::function<void(ArchiveImage*)>& changeImage,
                 const std::function<void(std::string*)>& changeBytes, const char* key = kKey) {
    ArchiveWriterOptions options = writerOptions(key, flags);
    ArchiveImage image;
    EXPECT_EQ(buildArchiveImage(baseFiles(), options, &image), 0);
    if (changeImage) changeImage(&image);
    std::string bytes = assembleArchive(image, options);
    if (changeBytes) changeBytes(&bytes);
    return bytes;
}

// One damaged archive, its label for failure messages, and the result openArchive must give.
struct Case {
    const char* what;
    int expected;  // openArchive's result
    std::string bytes;
};

}  // namespace

TEST(ArchiveRefusal, DamagedArchives) {
    using Image = ArchiveImage*;
    using Bytes = std::string*;
    // kArchiveMissing is for bytes that are not taken as an archive at all (too short, other
    // magic, other version); every later case is recognised and then refused.
    const Case cases[] = {
        {"empty file", kArchiveMissing, ""},
        {"three bytes", kArchiveMissing, "DX\x08"},
        {"wrong magic", kArchiveMissing, make(0, nullptr, [](Bytes b) { (*b)[1] = 'Y'; })},
        {"version 7", kArchiveMissing, make(0, nullptr, [](Bytes b) { (*b)[2] = 7; })},
        {"header cut at 40 bytes", kArchiveRefused, make(0, nullptr, [](Bytes b) { b->resize(40); })},
        {"header block beyond the file", kArchiveRefused, make(0, nullptr, [](Bytes b) { setU64(b, 16, 1ULL << 40); })},
        {"raw header block longer than the file", kArchiveRefused,
         make(2, nullptr, [](Bytes b) { setU32(b, 4, 0xFFFFFFF0u); })},
        {"coded header block cut", kArchiveRefused, make(0, nullptr, [](Bytes b) { b->resize(b->size() - 30); })},
        {"header block of another size", kArchiveRefused, make(0, nullptr, [](Bytes b) { (*b)[4] = (char)((*b)[4] + 1); })},
        {"header block scrambled with another key", kArchiveRefused, make(0, nullptr, nullptr, "AnotherKey-16chr")},
        {"file table beyond the block", kArchiveRefused,
         make(0, [](Image im) { uint64_t v = im->headerBlock.size() + 8; std::memcpy(im->header + 24, &v, 8); }, nullptr)},
        {"directory table beyond the block", kArchiveRefused,
         make(0, [](Image im) { uint64_t v = im->headerBlock.size() - 16; std::memcpy(im->header + 32, &v, 8); }, nullptr)},
        {"entry count too large", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, dirField(*im, 0, 16), 1000000); }, nullptr)},
        {"first entry out of range", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, dirField(*im, 0, 24), 1ULL << 40); }, nullptr)},
        {"name offset out of range", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 0, 0), 1ULL << 33); }, nullptr)},
        {"name longer than the block", kArchiveRefused,
         make(0, [](Image im) {
             // The name offset of entry 0 is left valid. Only the two bytes at that offset are
             // overwritten, so the damage is inside the name record itself.
             size_t name = (size_t)getU64(im->headerBlock, fileField(*im, 0, 0));
             im->headerBlock[name] = (char)0x60;
             im->headerBlock[name + 1] = (char)0xEA;
         }, nullptr)},
        {"folder record out of range", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, subEntryField(*im, 40), 1ULL << 20); }, nullptr)},
        {"folder reached twice", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, subEntryField(*im, 40), 0); }, nullptr)},
        {"parent chain that never reaches the root", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, dirField(*im, 1, 8), 32); }, nullptr)},
        {"file data beyond the archive", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 0, 40), 1ULL << 30); }, nullptr)},
        {"file data address past 64 bits", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 0, 40), ~0ULL - 2); }, nullptr)},
        {"LZ size shorter than a header", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 1, 56), 3); }, nullptr)},
        {"size no LZ stream of that length gives", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 1, 48), 1ULL << 40); }, nullptr)},
        {"Huffman size beyond the archive", kArchiveRefused,
         make(0, [](Image im) { setU64(&im->headerBlock, fileField(*im, 2, 64), 1ULL << 32); }, nullptr)},
    };
    // Each case gets a fresh directory, reader settings and log capture, so no archive or log line
    // carries over from the case before.
    for (const Case& c : cases) {
        TempDir dir;
        resetReader(kKey);
        captureKitLog();
        dir.write("pk.bin", c.bytes);
        Archive archive;
        // Streaming the label names the failing case, because every case runs inside this one
        // test.
        EXPECT_EQ(openArchive(&archive, "pk.bin", kKey, std::strlen(kKey)), c.expected) << c.what;
        // Only a refused archive must log; bytes that are not an archive pass silently.
        if (c.expected == kArchiveRefused) {
            EXPECT_NE(capturedKitLog().find("アーカイブ："), std::string::npos) << c.what;
            EXPECT_NE(capturedKitLog().find("を読めません"), std::string::npos) << c.what;
        }
        EXPECT_EQ(capturedKitLog().find(kKey), std::string::npos) << "a key in the log: " << c.what;
        // The archive counts as absent: nothing opens, then the disk's file does.
        uint32_t h = openArchivedFile("pk\\a.txt", "rb", 0);
        EXPECT_EQ(h, 0u) << c.what;
        // The disk file is written only after the first open has failed. The second open can
        // therefore succeed only through the disk fallback, which maps the path pk\\a.txt to
        // pk/a.txt.
        dir.write("pk/a.txt", "from disk");
        h = openArchivedFile("pk\\a.txt", "rb", 0);
        ASSERT_NE(h, 0u) << c.what;
        EXPECT_EQ(readWhole(h), "from disk") << c.what;
        closeArchivedFile(h);
    }
    // The hook appends to a static string, so it is removed before any later test logs.
    setKitLogHook(nullptr);
}

TEST(ArchiveRefusal, DamagedFileStreams) {
    // The archive is sound; one file's stored data is not. No key, so the stored bytes are as written.
    std::string badLz;
    // Two little-endian four-byte numbers, 6 then 13, make the first 8 bytes of badLz; with the 5
    // bytes after them the stream is 13 bytes long.
    for (uint32_t v : {6u, 13u}) {
        for (int i = 0; i < 4; ++i) badLz.push_back((char)(v >> (8 * i)));
    }
    badLz += std::string("\xFF" "a\xFF\x00\x05", 5);  // a reference 6 bytes back after 1 byte
    struct StreamCase {
        const char* what;
        const char* path;
        std::function<void(ArchiveImage*)> change;
    };
    const StreamCase cases[] = {
        {"LZ reference before the start", "pk\\a.txt",
         [&](ArchiveImage* im) {
             // Turn the plain file a.txt into an LZ file whose stream is badLz.
             im->data.replace(im->dataAddresses[0], 5, badLz.substr(0, 5));
             // Overwriting the 5 bytes of "hello" and inserting the other 8 makes the data area 8
             // bytes longer, starting at a.txt's data.
             im->data.insert(im->dataAddresses[0] + 5, badLz.substr(5));
             // Every file but entry 0 has its stored address moved by those 8 bytes (badLz.size()
             // - 5), so only a.txt is damaged.
             for (size_t f = 1; f < im->dataAddresses.size(); ++f) {
                 setU64(&im->headerBlock, fileField(*im, (int)f, 40), im->dataAddresses[f] + badLz.size() - 5);
             }
             // Entry 0's fields 48 and 56 now carry 6 and 13, the same two numbers the stream's
             // own first eight bytes hold.
             setU64(&im->headerBlock, fileField(*im, 0, 48), 6);
             setU64(&im->headerBlock, fileField(*im, 0, 56), badLz.size());
         }},
        {"LZ stream of another size than the entry", "pk\\SUB\\b.txt",
         [](ArchiveImage* im) { setU64(&im->headerBlock, fileField(*im, 1, 48), 3001); }},
        {"Huffman stream cut", "pk\\SUB\\c.txt",
         [](ArchiveImage* im) {
             // Cuts 40 from c.txt's field 64, so that entry describes less stored data than was
             // written.
             setU64(&im->headerBlock, fileField(*im, 2, 64), getU64(im->headerBlock, fileField(*im, 2, 64)) - 40);
         }},
        {"LZ under Huffman of another size", "pk\\SUB\\d.txt",
         [](ArchiveImage* im) {
             // d.txt's field 56 is one larger than the stored value.
             setU64(&im->headerBlock, fileField(*im, 3, 56), getU64(im->headerBlock, fileField(*im, 3, 56)) + 1);
         }},
    };
    for (const StreamCase& c : cases) {
        TempDir dir;
        resetReader(kKey);
        captureKitLog();
        dir.write("pk.bin", make(1, c.change, nullptr));
        Archive archive;
        // The archive opens with 0 because the damage lies in one file's stored data, not in the
        // header checks. The openArchivedFile calls below reach pk.bin through the path pk\\…, not
        // through this Archive object.
        ASSERT_EQ(openArchive(&archive, "pk.bin", kKey, std::strlen(kKey)), 0) << c.what;
        closeArchive(&archive);
        // A synchronous open decodes at once, so it fails, logs, and leaves no file counted as
        // open.
        EXPECT_EQ(openArchivedFile(c.path, "rb", 0), 0u) << c.what;
        EXPECT_NE(capturedKitLog().find("のデータを展開できません"), std::string::npos) << c.what;
        EXPECT_EQ(openArchivedFileCount(), 0) << c.what;
        // Opened for asynchronous reading, the damage shows only once the read is done: the handle
        // then stands at its end, so a loop reading until the end test stops.
        uint32_t pending = openArchivedFile(c.path, "rb", 1);
        // An asynchronous open (third argument 1) returns a handle before decoding, so the damage
        // cannot show yet.
        ASSERT_NE(pending, 0u) << c.what;
        // Spins until the poll reports the read as finished.
        while (pollArchivedFile(pending) == 0) {
        }
        char buffer[64];
        int reads = 0;
        // The cap of 1000 stops the test from hanging if the end is never reported; the expected
        // number of passes is zero.
        while (checkArchivedFileEnd(pending) == 0 && reads < 1000) {
            EXPECT_EQ(readArchivedFile(buffer, 1, sizeof buffer, pending), 0) << c.what;
            ++reads;
        }
        EXPECT_EQ(reads, 0) << c.what;
        EXPECT_EQ(checkArchivedFileEnd(pending), -1) << c.what;
        // Seeking to 0 succeeds, yet the handle stays at its end: the end test still gives -1 and
        // a read still gives 0.
        EXPECT_EQ(seekArchivedFile(pending, 0, 0), 0) << c.what;
        EXPECT_EQ(checkArchivedFileEnd(pending), -1) << c.what;
        EXPECT_EQ(readArchivedFile(buffer, 1, sizeof buffer, pending), 0) << c.what;
        EXPECT_EQ(closeArchivedFile(pending), 0) << c.what;
        // The other files of the archive still read.
        uint32_t h = openArchivedFile(c.path[3] == 'a' ? "pk\\SUB\\b.txt" : "pk\\a.txt", "rb", 0);
        EXPECT_NE(h, 0u) << c.what;
        closeArchivedFile(h);
    }
    setKitLogHook(nullptr);
}
