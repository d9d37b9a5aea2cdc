// A writer of save-type files from their parts, with the running build's keys, for tests that need
// files the program would not write (records beyond a slot table, odd slots, other tags).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SaveFileParts {
    int32_t fileTag = 36;
    int32_t minute = 0;
    int32_t runMode = 0;
    std::string description;           // up to 128 bytes; 128 leaves no terminator
    std::vector<int32_t> firstSlots;   // padded to 120 with -1
    std::string firstRecords;          // plain bytes of tsA
    int32_t tsBTag = 104;
    std::vector<int32_t> secondSlots;  // padded to 1,024 with -1
    std::string secondRecords;
    int32_t gDTag = 106;
    std::string gD;                    // plain bytes of the gD block
    int hasGC = 1;
    int32_t gCTag = 107;
    std::string gC;
};

// "TD", the file header with tsA, tsB, gD, gC when hasGC, and the end block.
std::string saveFileBytes(const SaveFileParts& parts);
// The parts that writeSaveData would write for the name in the running build, from the live records
// (the trains split as splitTrains does).
SaveFileParts currentSaveParts(const char* name);
