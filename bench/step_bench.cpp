// The simulation step over a busy stretch of the day in the test station (60 trains from 06:10, with
// shunting moves and splits), and over whole days whose train table is nearly full (900 and 1,000
// trains, one a minute, and the trains their splits make; more than the station can take, so hundreds
// of trains wait to appear in every tick): ticks of stepSimulation per second, the clock advanced as
// the game loop advances it. The station is built once and its records copied back before every
// repetition, so only the step is measured (building anew would also open named locks each time). Run
// at log level 0, in a scratch folder that takes the log's every-level lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "bench/day_records.h"
#include "tests/support/game_loop.h"
#include "tests/support/world_builder.h"

namespace {

constexpr int kMinutes = 240;  // 06:00 to 10:00

void stepDay(benchmark::State& state, int trains, int spacing, int minutes) {
    enterScratchFolder("vd_step_bench");
    static DayRecords built;
    world::buildScenarioStation();
    world::addBusyDay(trains, spacing);
    gC.logLevel = 0;
    built.capture();
    int perMinute = ticksPerMinute();
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        built.restore();
        state.ResumeTiming();
        for (int n = 0; n < minutes * perMinute; ++n) loop::runTick();
        ticks += minutes * perMinute;
        benchmark::DoNotOptimize(gD.clockMinute);
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
    state.counters["records"] = gD.trainCount;
}

void stepBusyDay(benchmark::State& state) { stepDay(state, 60, 3, kMinutes); }
BENCHMARK(stepBusyDay)->Unit(benchmark::kMillisecond);

// 06:00 to 29:00 with 900 timetable trains.
void stepNearlyFullDay(benchmark::State& state) { stepDay(state, 900, 1, 1380); }
BENCHMARK(stepNearlyFullDay)->Unit(benchmark::kMillisecond);

// 06:00 to 29:00 with 1,000 timetable trains.
void stepThousandTrainDay(benchmark::State& state) { stepDay(state, 1000, 1, 1380); }
BENCHMARK(stepThousandTrainDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
