// Writers of initial-settings files with the program's keys, for the tests, the fuzz seeds and the
// tools (the program itself only reads these files).
#pragma once

#include <cstdint>
#include <string>

#include "state/game_data.h"
#include "state/train_record.h"

// A world record for a fresh day: zeros, with the values start-up gives a game (singleTrack
// {-4, 0, 0}, every occupancy slot free).
void makeEmptyWorld(GameData* out);
// One block: its header {tag, cipher length, 0, 0} and plain in the tag's three cipher layers.
std::string initBlockBytes(int32_t tag, const void* plain, int length);
// A whole file: "TD", tdA with the first records, tdB with the second ones, gD with world, the end block.
std::string initFileBytes(const TrainRecord* first, int firstCount, const TrainRecord* second, int secondCount,
                          const GameData& world);
// Writes those bytes to the file (a system path) under a temporary name and renames. 0 or -1.
int writeInitFile(const char* systemPath, const TrainRecord* first, int firstCount, const TrainRecord* second,
                  int secondCount, const GameData& world);
// writeInitFile with no trains and an empty world, under "%sb.bin" with the product code.
int writeEmptyInitFile();
