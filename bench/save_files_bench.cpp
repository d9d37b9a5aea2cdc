// Writing and loading a slot save of a full day's trains (900 records, both train blocks and gD),
// in a temporary working folder; the write also without its syncs, to show what they cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kit/files.h"
#include "kit/win32.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/init_file_writer.h"

namespace {

struct WorkFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    WorkFolder() {
        char pattern[] = "/tmp/vdbench-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
        createFolder("SaveData");
        createNamedLock("VU1980TrainDB");
        resetKeySettings();
        writeEmptyInitFile();
        loadInitFile();
        // 900 trains: those running and the ones due soon in the first block, the rest in the second.
        clearTrainTable();
        makeEmptyWorld(&gD);
        gD.trainCount = 900;
        gD.clockMinute = 600;
        for (int i = 0; i < 900; ++i) {
            trainTable[i].state = (int16_t)(i < 60 ? 9 : 0);
            trainTable[i].activateMinute = (int16_t)(600 + i);
            trainTable[i].entrance = (int16_t)(20 + i % 10);
            trainTable[i].category = 1;
        }
        gC.logLevel = 0;
    }
    ~WorkFolder() {
        dropInitTdB();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

// A save as the game writes it: synced to the disk, renamed, its folder synced.
void writeSaveDataBench(benchmark::State& state) {
    WorkFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(writeSaveData("01"));
}

// The same save with the two syncs left out, beside it: what making a save survive a power cut costs.
int noSync(FILE*) { return 0; }
int noFolderSync(const char*) { return 0; }

void writeSaveDataUnsyncedBench(benchmark::State& state) {
    WorkFolder folder;
    DurableFileSteps steps = realDurableFileSteps();
    steps.sync = noSync;
    steps.syncFolder = noFolderSync;
    setDurableFileSteps(&steps);
    for (auto _ : state) benchmark::DoNotOptimize(writeSaveData("01"));
    setDurableFileSteps(nullptr);
}

void loadSaveDataBench(benchmark::State& state) {
    WorkFolder folder;
    writeSaveData("01");
    for (auto _ : state) benchmark::DoNotOptimize(loadSaveData("01"));
}

}  // namespace

BENCHMARK(writeSaveDataBench)->Unit(benchmark::kMillisecond);
BENCHMARK(writeSaveDataUnsyncedBench)->Unit(benchmark::kMillisecond);
BENCHMARK(loadSaveDataBench)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
