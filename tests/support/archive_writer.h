// A writer of asset archives for the tests, the fuzz seeds, the benchmarks and the sample data: every
// storage form, its own keys, and its own LZ and Huffman encoders (written apart from the reader, so
// that a round trip checks one against the other).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ArchiveStorage {
    kStorePlain = 0,
    kStoreLz = 1,
    kStoreHuffman = 2,    // whole, or head and tail only (by huffmanHeadKb and the size)
    kStoreLzHuffman = 3,  // an LZ stream, Huffman-coded like kStoreHuffman
};

struct ArchiveWriterFile {
    std::string path;  // CP932, "/" between folders ("SUB/X.png"); a path ending in "/" is an empty folder
    std::string bytes;
    int storage = kStorePlain;
    uint64_t creationTime = 0;  // FILETIME
    uint64_t lastWriteTime = 0;
};

struct ArchiveWriterOptions {
    int keySet = 1;                // 0: archives made for a reader with no key string set
    std::string keyString;         // only the first 63 bytes count, as in the reader
    std::string defaultKeyString;  // the reader's default key string
    uint32_t flags = 0;            // 1 no key, 2 header block only scrambled
    uint32_t codePage = 932;       // the names are converted from CP932 to it
    uint32_t headerCodePage = 0;   // the value written in the header (0: codePage)
    uint8_t huffmanHeadKb = 255;
};

// An archive before it is put together: tests change the decoded header block or the header to make
// damaged archives.
struct ArchiveImage {
    uint8_t header[64];
    std::string headerBlock;   // decoded
    std::string data;          // the files' stored bytes, scrambled
    uint64_t fileTableOffset;  // in the header block
    uint64_t dirTableOffset;
    std::vector<uint64_t> fileEntryOffsets;  // per input file, its entry in the file table
    std::vector<uint64_t> dataAddresses;     // per input file
};

// The streams of the archive format.
std::string encodeArchiveLz(const std::string& bytes);
std::string encodeArchiveHuffman(const std::string& bytes);
// The CRC-32 and the 7-byte key of a key text (with the default key string appended to short texts).
std::string archiveWriterKey(const std::string& text, const std::string& defaultKeyString);

// Lays out the tables and the stored data. 0, or -1 when a name does not convert to the code page.
int buildArchiveImage(const std::vector<ArchiveWriterFile>& files, const ArchiveWriterOptions& options,
                      ArchiveImage* image);
// Codes and scrambles the header block behind the data and fills in the header.
std::string assembleArchive(const ArchiveImage& image, const ArchiveWriterOptions& options);
// Both steps; empty when a name does not convert.
std::string buildArchive(const std::vector<ArchiveWriterFile>& files, const ArchiveWriterOptions& options);

// Writes bytes to a host path through a temporary name and a rename. 0, or -1 (nothing replaced).
int writeArchiveFile(const std::string& hostPath, const std::string& bytes);
