// The environment file "%sz.bin" (the base product code, the same file in every build): the
// player's settings record gC between runs, as "TD", block 107 (gC) and the end block.
#pragma once

#include <cstdint>
#include <cstdio>

struct DurableFile;

constexpr int32_t kTagGC = 107;

// 0 read (also when the block had the wrong length: gC then stays as it is), -1 missing or wrong
// magic, -2 a refused header or block. gC is replaced only by a valid block; every refusal is logged.
int loadEnvFile();
// Writes gC (a durable file: every write checked, synced, renamed over the old file). 0 written; -1
// when the file cannot be created or a write or sync failed (the old file is kept).
int saveEnvFile();
// loadEnvFile's reading of an open file; name is the file name its messages show.
int readEnvFile(FILE* f, const char* name);
// The gC block as the environment file and the slot saves store it: {107, length, 0, 0} and gC under
// the gC keys; in the 2025 edition from the era year 2025 with hideScoreKept in the place of
// hideScore (gC itself is left as it was). 0, or -1 when enciphering or a write failed.
int writeGCBlock(DurableFile* w);
// "Vd2023z.bin" (a static text).
const char* envFileName();
