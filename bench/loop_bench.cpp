// Whole days of the test station through the game loop headless on the null kit's virtual clock (every
// drawing call made and drawing nothing, the pacing's waits on the virtual clock), beside the bare
// simulation step and clock over the same days: a busy day of 300 trains, and a day of 1,000 trains
// one a minute from 06:10, more than the station can take, so that the train table stays nearly full
// and hundreds of trains wait to appear in every tick until 29:00 ends the game. Ticks per second of
// each; the times are per whole day.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "shell/game_loop.h"
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "bench/day_records.h"
#include "tests/support/world_builder.h"

namespace {

// A built day, copied back before each repetition so that only the day itself is measured.
struct BuiltDay : DayRecords {
    int ticks;  // drawing iterations of the loop until its end countdown has run out
};

void restore(const BuiltDay& d) {
    d.restore();
    resetIdleState();
}

// The simulation's share of one drawing iteration: the 28:00 rule, the step, the clock.
void bareTick() {
    if (isReviveMoment()) reviveFinishedTrains();
    stepSimulation();
    advanceGameClock();
}

// The day of `trains` trains `spacing` minutes apart, built once per size; its length in ticks is
// found once by running it with the loop's end rule.
const BuiltDay& builtDay(int trains, int spacing) {
    static BuiltDay days[2];
    static int builtTrains[2] = {0, 0};
    int slot = trains == 300 ? 0 : 1;
    BuiltDay& d = days[slot];
    if (builtTrains[slot] == trains) return d;
    world::buildScenarioStation();
    world::addBusyDay(trains, spacing);
    gC.logLevel = 0;
    gC.rinjiOpt = 0;
    gC.gameSpeed = 9;
    d.capture();
    resetIdleState();
    int counter = 0;
    d.ticks = 0;
    while (counter < kEndCountdown) {
        counter = endConditionHolds() ? counter + 1 : 0;
        bareTick();
        d.ticks += 1;
    }
    builtTrains[slot] = trains;
    return d;
}

// The day through the loop until its end countdown has run out.
void loopDay(benchmark::State& state, int trains, int spacing) {
    enterScratchFolder("vd_loop_bench");
    selectBackend(nullBackend());
    const BuiltDay& day = builtDay(trains, spacing);
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nullResetBackend();
        DxLib_Init();
        restore(day);
        state.ResumeTiming();
        beginGameLoop();
        int result = 0;
        runGameLoop(&result);
        ticks += gameLoop.drawIterations;
        state.PauseTiming();
        state.counters["ticks"] = gameLoop.drawIterations;
        DxLib_End();
        state.ResumeTiming();
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
    state.counters["records"] = gD.trainCount;
}

// The same day's ticks with the step, the 28:00 rule and the clock alone.
void stepDay(benchmark::State& state, int trains, int spacing) {
    enterScratchFolder("vd_loop_bench");
    const BuiltDay& day = builtDay(trains, spacing);
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(day);
        state.ResumeTiming();
        for (int n = 0; n < day.ticks; ++n) bareTick();
        ticks += day.ticks;
        benchmark::DoNotOptimize(gD.clockMinute);
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
    state.counters["ticks"] = day.ticks;
    state.counters["records"] = gD.trainCount;
}

void loopWholeDay(benchmark::State& state) { loopDay(state, 300, 3); }
void stepWholeDay(benchmark::State& state) { stepDay(state, 300, 3); }
void loopThousandTrainDay(benchmark::State& state) { loopDay(state, 1000, 1); }
void stepThousandTrainDay(benchmark::State& state) { stepDay(state, 1000, 1); }
BENCHMARK(loopWholeDay)->Unit(benchmark::kMillisecond);
BENCHMARK(stepWholeDay)->Unit(benchmark::kMillisecond);
BENCHMARK(loopThousandTrainDay)->Unit(benchmark::kMillisecond);
BENCHMARK(stepThousandTrainDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
