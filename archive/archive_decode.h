// How a file's unscrambled stored bytes become its contents: plain, LZ, Huffman over the whole data,
// or Huffman over its head and tail only, each of the last two possibly over an LZ stream.
#pragma once

#include <cstdint>

#include "archive/archive_format.h"

// Decodes the stored bytes of a file into contents (form.dataSize bytes). 0, kArchiveMissing when
// memory cannot be had, or kArchiveRefused when the stored bytes are fewer than the form needs or a
// stream is bad or decodes to another size than the entry says.
int decodeArchivedFile(const ArchiveFileForm& form, const uint8_t* stored, uint64_t storedBytes, uint8_t* contents);
