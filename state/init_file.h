// The initial-settings file "%sb.bin" (product code): the mandatory file every run takes its train
// records and its game data from. "TD", block 101 (tdA: train records), block 102 (tdB: further train
// records), block 103 (gD), each in three cipher layers; the program only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int32_t kTagTdA = 101;
constexpr int32_t kTagTdB = 102;
constexpr int32_t kTagInitGD = 103;

// The keys of one block of the file: it is read by XOR with firstXor (null: the scramble default),
// AES under aes, then XOR of the plain text with secondXor; written the other way round.
struct InitBlockKeys {
    const char* firstXor;
    const char* aes;
    const char* secondXor;
};
InitBlockKeys initBlockKeys(int32_t tag);

// Reads the file into the train table (tdA from record 0) and gD, keeps tdB enciphered for
// restoreTdB, sets trainCount to the records of tdA. 0, or -1 after logging the refusal and showing
// it in a message box (fatal for the run). A refused block copies nothing into the records.
int loadInitFile();
// Appends the records of the kept tdB behind the first ones under the "VU1980TrainDB" lock and frees
// the trains that the run mode does not run. 0 appended; -1 skipped or refused (nothing appended, or
// the appended records freed).
int restoreTdB();

// loadInitFile's reading of an open file, without the fatal handling: 0, or -1 with the refusal text
// (CP932) in message.
int readInitFile(FILE* f, char* message, size_t messageSize);
// The enciphered length of the tdB block read, 0 when none; it stays set after restoreTdB, so that
// loading a save can tell the file had a second train block.
int32_t initTdBLength();
// Drops the kept tdB (its data and its length).
void dropInitTdB();
