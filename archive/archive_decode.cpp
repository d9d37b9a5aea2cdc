// The storage forms of archived files.
#include "archive/archive_decode.h"

#include <cstring>

#include "archive/huffman.h"
#include "archive/lz.h"
#include "kit/raw_files.h"

// Checking the stored length against storedBytes first keeps every read below inside stored;
// Huffman decoding runs before LZ because its output is the LZ stream.
int decodeArchivedFile(const ArchiveFileForm& form, const uint8_t* stored, uint64_t storedBytes, uint8_t* contents) {
    int64_t needed = archiveStoredLength(form);
    if (needed < 0 || (uint64_t)needed > storedBytes) return kArchiveRefused;
    const int lz = form.lzSize != kArchiveNone;
    const int huffman = form.huffmanSize != kArchiveNone;
    const uint64_t s = lz ? form.lzSize : form.dataSize;

    if (!lz && !huffman) {
        if (form.dataSize) std::memcpy(contents, stored, form.dataSize);
        return 0;
    }
    // The S bytes: the contents themselves, or the LZ stream when the file is LZ-coded as well.
    const uint8_t* sBytes = stored;
    uint8_t* sBuffer = nullptr;
    if (huffman) {
        // With LZ too, the Huffman output is the lzSize-byte LZ stream and needs a buffer of its
        // own, freed on every exit; without LZ it goes straight into contents, as s then equals
        // dataSize.
        sBuffer = lz ? (uint8_t*)kitAllocMemory(s) : contents;
        if (!sBuffer) return kArchiveMissing;
        const uint64_t h = (uint64_t)form.huffmanHeadKb * 1024;
        int result = 0;
        // Head-and-tail form: the stream yields the first h and last h bytes, and the middle s -
        // 2h bytes follow the stream raw. Example: huffmanHeadKb 1, s 5000: h is 1024, 2048 bytes
        // are decoded, bytes 1024 to 3975 come from stored + huffmanSize, and the last 1024 come
        // from ends + 1024.
        if (form.huffmanHeadKb == kArchiveWholeHuffman || s <= 2 * h) {
            if (decodeArchiveHuffman(stored, form.huffmanSize, sBuffer, s) != (int64_t)s) result = kArchiveRefused;
        } else {
            uint8_t* ends = (uint8_t*)kitAllocMemory(2 * h);
            if (!ends) {
                result = kArchiveMissing;
            } else {
                if (decodeArchiveHuffman(stored, form.huffmanSize, ends, 2 * h) != (int64_t)(2 * h)) {
                    result = kArchiveRefused;
                } else {
                    std::memcpy(sBuffer, ends, h);
                    std::memcpy(sBuffer + h, stored + form.huffmanSize, s - 2 * h);
                    std::memcpy(sBuffer + s - h, ends + h, h);
                }
                kitFreeMemory(ends);
            }
        }
        if (result != 0) {
            if (lz) kitFreeMemory(sBuffer);
            return result;
        }
        sBytes = sBuffer;
    }
    int result = 0;
    if (lz && decodeArchiveLz(sBytes, s, contents, form.dataSize) != (int64_t)form.dataSize) result = kArchiveRefused;
    if (huffman && lz) kitFreeMemory(sBuffer);
    return result;
}
