// Writes the seed inputs of the archive fuzz targets with the test writer: streams of every kind,
// archives in every storage form and key setting, and a few damaged ones.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_keys.h"
#include "fuzz_archive_file.h"
#include "tests/support/archive_writer.h"

namespace {

// Produces n pseudo-random bytes that depend only on seed. About two of three draws append the
// text line and the rest append one byte from the state's high bits, then the result is cut to
// exactly n.
std::string text(size_t n, unsigned seed) {
    std::string s;
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += (x >> 16) % 3 ? "tr02,Vd2023,8:00\r\n" : std::string(1, (char)(x >> 24));
    }
    s.resize(n);
    return s;
}

// Creates the folder if needed (an existing one is fine) and returns the writer's result, which
// main ORs into failed.
int put(const std::string& dir, const std::string& name, const std::string& bytes) {
    mkdir(dir.c_str(), 0777);
    return writeArchiveFile(dir + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // The output folder is the required first argument.
    if (argc < 2) return 1;
    const std::string out = argv[1];
    mkdir(out.c_str(), 0777);
    int failed = 0;
    // The inputs are empty, a single byte, a long run of one byte, and two pseudo-random texts.
    const std::string inputs[] = {"", "a", std::string(3000, 'z'), text(5000, 1), text(40000, 2)};
    int n = 0;
    for (const std::string& input : inputs) {
        std::string lz = encodeArchiveLz(input), huffman = encodeArchiveHuffman(input);
        failed |= put(out + "/archive_lz", "lz" + std::to_string(n), lz);
        // Each stream is also written cut to its first half, giving the decoder seeds that end
        // mid-stream.
        failed |= put(out + "/archive_lz", "lz_cut" + std::to_string(n), lz.substr(0, lz.size() / 2));
        failed |= put(out + "/archive_huffman", "hu" + std::to_string(n), huffman);
        failed |= put(out + "/archive_huffman", "hu_cut" + std::to_string(n), huffman.substr(0, huffman.size() / 2));
        ++n;
    }
    // One file per storage form, nested folders, and an empty folder entry written with a trailing
    // slash.
    const std::vector<ArchiveWriterFile> files = {
        {"a.txt", "hello", kStorePlain, 0, 0},
        {"SUB/b.png", text(3000, 3), kStoreLz, 0, 0},
        {"SUB/Inner/c.ogg", text(4000, 4), kStoreHuffman, 0, 0},
        {"SUB/d.csv", text(5000, 5), kStoreLzHuffman, 0, 0},
        {"Empty/", "", kStorePlain, 0, 0},
    };
    struct Setting {
        const char* name;
        uint32_t flags;
        uint8_t headKb;
        uint32_t codePage;
    };
    const Setting settings[] = {{"keyed", 0, 255, 932},  {"headtail", 0, 1, 932}, {"nokey", 1, 0, 932},
                                {"rawblock", 2, 255, 932}, {"utf16", 0, 255, 1200}, {"utf8", 3, 1, 65001}};
    for (const Setting& s : settings) {
        ArchiveWriterOptions options;
        // This is the same key the fuzz target sets, so these archives open there.
        options.keyString = kFuzzArchiveKey;
        options.defaultKeyString = defaultArchiveKeyString();
        options.flags = s.flags;
        options.huffmanHeadKb = s.headKb;
        options.codePage = s.codePage;
        std::string archive = buildArchive(files, options);
        failed |= put(out + "/archive_file", s.name, archive);
        // Dropping the last seven bytes yields an archive whose tail is cut short.
        failed |= put(out + "/archive_file", std::string(s.name) + "_cut", archive.substr(0, archive.size() - 7));
        std::string flipped = archive;
        // One byte a third of the way in is flipped; in a 300-byte archive that is byte 100.
        flipped[flipped.size() / 3] ^= 0x5A;
        failed |= put(out + "/archive_file", std::string(s.name) + "_flip", flipped);
    }
    return failed ? 1 : 0;
}
