// The benchmarks' copy of a day's records (game data, train table, run numbers and pairs), taken once
// and put back before each repetition so that only the day itself is measured, and the scratch
// folder a benchmark runs in.
#pragma once

#include <cstring>
#include <filesystem>

#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "state/game_data.h"
#include "state/train_record.h"

struct DayRecords {
    GameData world;
    TrainRecord trains[kTrainTableSize];
    RunNumberEntry runNumbers[kRunNumberEntries];
    PairEntry pairs[kPairEntries];

    void capture() {
        std::memcpy(&world, &gD, sizeof gD);
        std::memcpy(trains, trainTable, sizeof trains);
        std::memcpy(runNumbers, runNumberTable, sizeof runNumbers);
        std::memcpy(pairs, pairTable, sizeof pairs);
    }
    void restore() const {
        std::memcpy(&gD, &world, sizeof gD);
        std::memcpy(trainTable, trains, sizeof trains);
        std::memcpy(runNumberTable, runNumbers, sizeof runNumbers);
        std::memcpy(pairTable, pairs, sizeof pairs);
    }
};

// Makes <temp>/<name> the current folder, once per process.
inline void enterScratchFolder(const char* name) {
    static int entered = 0;
    if (entered) return;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    entered = 1;
}
