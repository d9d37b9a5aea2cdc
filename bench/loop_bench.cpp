// A whole busy day of the test station through the game loop, headless on the null kit's virtual
// clock (every drawing call made and drawing nothing, the pacing's waits on the virtual clock), beside
// the bare simulation step over the same day: ticks per second of each.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "shell/game_loop.h"
#include "sim/census.h"
#include "sim/game_clock.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "tests/support/world_builder.h"

namespace {

constexpr int kTrains = 300;

void enterScratchFolder() {
    static int entered = 0;
    if (entered) return;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vd_loop_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    entered = 1;
}

void buildDay() {
    world::buildScenarioStation();
    world::addBusyDay(kTrains);
    gC.logLevel = 0;
    gC.rinjiOpt = 0;
    gC.gameSpeed = 9;
}

// The day through the loop until its end countdown has run out.
void loopWholeDay(benchmark::State& state) {
    enterScratchFolder();
    selectBackend(nullBackend());
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nullResetBackend();
        DxLib_Init();
        buildDay();
        int start = gD.clockMinute * ticksPerMinute() + gD.clockTick;
        state.ResumeTiming();
        beginGameLoop();
        int result = 0;
        runGameLoop(&result);
        ticks += gD.clockMinute * ticksPerMinute() + gD.clockTick - start;
        state.PauseTiming();
        DxLib_End();
        state.ResumeTiming();
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(loopWholeDay)->Unit(benchmark::kMillisecond);

// The same day with the step and the clock alone, until no train is left.
void stepWholeDay(benchmark::State& state) {
    enterScratchFolder();
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildDay();
        state.ResumeTiming();
        int n = 0;
        while (countActiveTrains() > 0) {
            stepSimulation();
            advanceGameClock();
            n += 1;
        }
        ticks += n;
        benchmark::DoNotOptimize(gD.clockMinute);
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
}
BENCHMARK(stepWholeDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
