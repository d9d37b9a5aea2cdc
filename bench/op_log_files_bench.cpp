// Writing and loading a full operation log (4,095 operations), in a temporary working folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "kit/win32.h"
#include "state/game_data.h"
#include "state/keys.h"
#include "state/op_log_files.h"
#include "state/settings.h"

namespace {

struct WorkFolder {
    // Declared first, so it is set to the caller's folder before the constructor body moves into
    // the temporary one; the destructor returns there before deleting it.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    WorkFolder() {
        char pattern[] = "/tmp/vdbench-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
        createFolder("SaveData");
        resetKeySettings();
        gC.logLevel = 0;
        // Fills the log to its maximum, for example i = 5 gives {301, 8, 6}.
        for (int i = 0; i < kOpLogMax; ++i) gD.opLog[i] = {(int16_t)(300 + i / 4), (int16_t)(i % 4 * 8), (int16_t)(1 + i % 29)};
        gD.opCount = kOpLogMax;
        gL = {};
        gL.XopCnt = kOpLogMax;
    }
    ~WorkFolder() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

void saveOpLogBench(benchmark::State& state) {
    WorkFolder folder;
    // Each iteration writes the same log under the same name into the one folder.
    for (auto _ : state) benchmark::DoNotOptimize(saveOpLog("01"));
}

void loadOpLogBench(benchmark::State& state) {
    WorkFolder folder;
    // Written once before timing, so that every timed load reads a full log.
    saveOpLog("01");
    for (auto _ : state) benchmark::DoNotOptimize(loadOpLog("01"));
}

}  // namespace

BENCHMARK(saveOpLogBench)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadOpLogBench)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
