// Save-type files: a complete game state in one file. Three kinds share the format: the slot saves
// the player makes and resumes (01 to 10, and 11 written when the window is closed during a game),
// each with a BMP thumbnail beside it; the start-time snapshots the editions ship (X0 to X6); and the
// user-game snapshots the data-generation tool writes for the user-data runtime (U0 to U6).
//
// Layout: "TD"; the 144-byte file header (its tag, the length of tsA's cipher text, clockMinute,
// runFlg, gameDescription); tsA's plain slot table of 120 train indexes and its cipher text (the first
// train block); tsB's block header, plain slot table of 1,024 indexes and cipher text (the second
// train block, its AES key a part of the installation key); gD; in slot saves gC; the end block.
// Record k of a train block belongs to train slot[k]; a train in neither block is free after a load.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/train_record.h"

constexpr int kFirstBlockSlots = 120;
constexpr int kSecondBlockSlots = kTrainTableSize;
// The most records a train block can carry within its length limit of 1,024,000 cipher bytes.
constexpr int kBlockRecordLimit = 895;

enum SaveKind : int32_t { kSaveSlot = 0, kSaveSnapshot = 1, kSaveUserGame = 2 };

// The file that a save name ("03", "11", "X2", "U4") stands for in the running build.
struct SaveFileChoice {
    int32_t kind;
    char fileName[64];
    char thumbName[64];   // the ".bmp" beside a slot save; "" for the snapshots
    const char* word;     // the kind word of the messages ("セーブ", "初期設定", "ユーザゲーム")
    int32_t fileTag;      // 36 slot, 136 snapshot (96 and 97 in the user-data builds)
    int32_t tsBTag;       // 104 (41)
    int32_t gDTag;        // 106 (45)
    int32_t hasGC;        // slot saves carry gC
};
// Fills *out for the name. 0, or -1 when the file name would not fit its 64 bytes (word and tags are
// filled all the same).
int chooseSaveFile(const char* name, SaveFileChoice* out);

// The keys of a block of save-type files in the running build: read by XOR with xorKey, then AES
// under aesKey; written the other way round.
enum SaveBlock : int { kSaveBlockTsA, kSaveBlockTsB, kSaveBlockGD, kSaveBlockGC };
struct SaveBlockKeys {
    const char* xorKey;
    const char* aesKey;
};
SaveBlockKeys saveBlockKeys(SaveBlock block);

// Writes the game state under the name: nothing during a replay. The file is written under a temporary
// name and renamed over the old one only when every write went through; a slot save's thumbnail is
// replaced after it (placeThumbnail), so a save that fails keeps the old save with its own thumbnail.
// 0 written; -1 refused, not created or a write failed (the old file stays).
int writeSaveData(const char* name);
// Reads the game state of the name into the train table, gD and (slot saves) gC, then restores the
// second train block. 0 read; -1 missing file or wrong magic (nothing changed); -2 a header or block
// refused, also a second train block that restoreTsB refuses. A refusal after the first train block
// leaves the records read so far in place, every other train free, and gD and gC with counts their
// tables hold, so that the caller can end the run cleanly.
int loadSaveData(const char* name);
// Puts the second train block held by the last load into the table under "VU1980TrainDB", frees the
// trains the run mode does not run, converts old terminating destinations and rebuilds the pair
// table. 0 restored; -1 skipped (the initial-settings file had no second block, or nothing is held:
// those trains stay free); -2 refused (the block does not decipher: another installation's key or a
// damaged block; its trains stay free).
int restoreTsB();

// loadSaveData's reading of an open file, before restoreTsB: the same results and messages.
int readSaveFile(FILE* f, const SaveFileChoice& choice);
// Drops the second train block held for restoreTsB.
void dropHeldTsB();
// No held train records and no links to the simulation (as a program starts).
void resetSaveFileState();

// How writeSaveData splits the trains 0..trainCount-1 between the two blocks: their indexes in order.
struct TrainSplit {
    int32_t first[kFirstBlockSlots];
    int32_t firstCount;
    int32_t second[kSecondBlockSlots];
    int32_t secondCount;
};
// The split of the running build (editions, data-generation tool or user-data runtime), with the
// cap of 120 records on the first block and its log lines in every build. Unused slots are -1.
void splitTrains(TrainSplit* out);

// What the save files take from the simulation, which builds on this library: the start-up of a run
// sets them; a null one is skipped.
struct SaveSimLinks {
    int (*runNumbersHeld)();    // 1 when an entry of runNumberTable holds a run number above 0
    int (*rebuildPairTable)();  // the pair table from the trains, after a load
};
extern SaveSimLinks saveSimLinks;
