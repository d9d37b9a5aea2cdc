// The simulation step over a busy stretch of the day in the test station (60 trains from 06:10, with
// shunting moves and splits): ticks of stepSimulation per second, the clock advanced as the game loop
// advances it. Run at log level 0, in a scratch folder that takes the log's every-level lines.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "sim/game_clock.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/game_loop.h"
#include "tests/support/world_builder.h"

namespace {

constexpr int kMinutes = 240;  // 06:00 to 10:00

void enterScratchFolder() {
    static int entered = 0;
    if (entered) return;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vd_step_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    entered = 1;
}

void stepBusyDay(benchmark::State& state) {
    enterScratchFolder();
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world::buildScenarioStation();
        world::addBusyDay(60);
        gC.logLevel = 0;
        int perMinute = ticksPerMinute();
        state.ResumeTiming();
        for (int n = 0; n < kMinutes * perMinute; ++n) loop::runTick();
        ticks += kMinutes * perMinute;
        benchmark::DoNotOptimize(gD.clockMinute);
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(stepBusyDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
