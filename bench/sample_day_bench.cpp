// The sample station end to end, side by side in one run:
//  - sampleDayThroughLoop: the data tool's whole day (自動１, from the start of the day to the end of its
//    countdown) through the real entry and game loop on the headless kit: the loop's wall and process
//    time, ticks per second;
//  - sampleDayBareStep: the same day from the same first tick with stepSimulation and the game clock
//    alone, for as many ticks;
//  - dataToolProcess: the data tool's whole run as a process (start-up, the CSV databases, the day, the
//    snapshots, the end), wall and CPU seconds; the target is under 1 s;
//  - startUpToTitle / startUpToTitleProcess: from the entry to the first frame of the title menu on
//    SDL's dummy video driver, in this process, and the edition's process from its start to its end at
//    the title (nobody plays it); the target is under 250 ms;
//  - frameWorkAtTopSpeed: one drawing iteration's work (from the end of the previous pacing to the
//    flip) on SDL's dummy driver with the software renderer at the top speed, as a share of its frame
//    period; the target is under 5 %.
// Every game benchmark also counts the allocations on the main thread in its frames or ticks after a
// warm-up ("allocs"): there should be none.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>

#include "bench/day_records.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/game_loop.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "sim/census.h"
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/train_record.h"
#include "tests/support/sample_run.h"

// ---- counting allocator ----------------------------------------------------------------------------

namespace {
std::atomic<long> allocations{0};
std::atomic<int> countingOn{0};
std::thread::id mainThread;

void countOne() {
    if (countingOn.load(std::memory_order_relaxed) && std::this_thread::get_id() == mainThread) allocations += 1;
}
}  // namespace

// The replacements pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    countOne();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Seconds on the monotonic clock (<chrono> does not compile under the CP932 execution character set).
double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

constexpr int kWarmUpFrames = 200;

std::string playFolder;

int enterPlayFolder() {
    if (playFolder.empty()) playFolder = sample::enterPlayCopy("sample_day_bench");
    return playFolder.empty() ? -1 : 0;
}

// The state at the first tick of the loop's day, for the bare step.
struct DayStart : DayRecords {
    int ticks;
    int captured;
};
DayStart dayStart;

void captureDayStart() {
    dayStart.capture();
    dayStart.captured = 1;
}

int clockTicks() { return gD.clockMinute * ticksPerMinute() + gD.clockTick; }

// [SECTION] the day through the loop and by the bare step

void sampleDayThroughLoop(benchmark::State& state) {
    if (enterPlayFolder() != 0) return state.SkipWithError("no play folder");
    double wall = 0, cpu = 0;
    long ticks = 0, frameAllocs = 0;
    for (auto _ : state) {
        double start = 0;
        double cpuStart = 0;
        int startTick = 0, lastTick = 0, gameFrames = 0;
        long allocsAtWarm = 0;
        int result = sample::play(Deliverable::DataGen, [&](int) {
            if (programPhase != 2) return 0;
            if (gameFrames == 0) {
                start = now();
                cpuStart = processCpu();
                startTick = clockTicks();
                captureDayStart();
            }
            gameFrames += 1;
            lastTick = clockTicks();
            if (gameFrames == kWarmUpFrames) {
                allocsAtWarm = allocations.load();
                countingOn = 1;
            }
            return 0;
        });
        countingOn = 0;
        double end = now();
        if (result != 0 || gameFrames == 0) return state.SkipWithError("the data tool's day did not run");
        wall += end - start;
        cpu += processCpu() - cpuStart;
        ticks += lastTick - startTick + 1;
        dayStart.ticks = lastTick - startTick + 1;
        frameAllocs += allocations.load() - allocsAtWarm;
        state.SetIterationTime(end - start);
    }
    double n = (double)state.iterations();
    state.counters["ticks/s"] = ticks / wall;
    state.counters["ticks"] = (double)ticks / n;
    state.counters["cpu_s"] = cpu / n;
    state.counters["allocs"] = (double)frameAllocs / n;
}
BENCHMARK(sampleDayThroughLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void sampleDayBareStep(benchmark::State& state) {
    if (!dayStart.captured) return state.SkipWithError("runs after sampleDayThroughLoop, which captures the day");
    long ticks = 0, tickAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dayStart.restore();
        state.ResumeTiming();
        long before = 0;
        for (int n = 0; n < dayStart.ticks; ++n) {
            if (n == kWarmUpFrames) {
                before = allocations.load();
                countingOn = 1;
            }
            stepSimulation();
            advanceGameClock();
        }
        countingOn = 0;
        tickAllocs += allocations.load() - before;
        ticks += dayStart.ticks;
        benchmark::DoNotOptimize(gD.clockMinute);
    }
    state.counters["ticks/s"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
    state.counters["active_at_end"] = countActiveTrains();
    state.counters["allocs"] = (double)tickAllocs / (double)state.iterations();
}
BENCHMARK(sampleDayBareStep)->Unit(benchmark::kMillisecond);

// [SECTION] whole processes

struct ProcessRun {
    double wall = 0, cpu = 0;
    int status = -1;
};

ProcessRun runProcess(const char* path, const std::vector<std::string>& env) {
    ProcessRun r;
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.push_back(*e);
    for (const std::string& v : env) vars.push_back(v);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path), nullptr};
    double start = now();
    pid_t pid = 0;
    if (posix_spawn(&pid, path, &actions, nullptr, argv, envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wall = now() - start;
    r.cpu = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double)usage.ru_stime.tv_sec +
            usage.ru_stime.tv_usec * 1e-6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void timeProcess(benchmark::State& state, const char* path, const std::vector<std::string>& env, int okStatus) {
    if (enterPlayFolder() != 0) return state.SkipWithError("no play folder");
    double cpu = 0;
    for (auto _ : state) {
        ProcessRun r = runProcess(path, env);
        if (r.status != okStatus) return state.SkipWithError("the program ended with an unexpected status");
        cpu += r.cpu;
        state.SetIterationTime(r.wall);
    }
    state.counters["cpu_s"] = cpu / (double)state.iterations();
}

void dataToolProcess(benchmark::State& state) { timeProcess(state, "./Vd2023vDataGen", {"VD_KIT=null"}, 0); }
BENCHMARK(dataToolProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Nobody sits at the dummy driver: the title menu ends the run as a closed window does (255).
void startUpToTitleProcess(benchmark::State& state) {
    timeProcess(state, VD2023V1_PATH, {"VD_KIT=sdl", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 255);
}
BENCHMARK(startUpToTitleProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// [SECTION] in this process on SDL's dummy driver

// Besides the whole time, where it goes (averaged over the iterations, in ms): up to the splash's flip,
// from there to the fade's first frame (the start pictures loaded, the title's pictures first drawn),
// the fade's other frames, the title menu's first frame; and the first iteration alone (the process's
// first start: nothing cached, every page fresh).
void startUpToTitle(benchmark::State& state) {
    if (enterPlayFolder() != 0) return state.SkipWithError("no play folder");
    double splash = 0, loading = 0, fade = 0, title = 0, first = -1;
    for (auto _ : state) {
        double start = now(), last = start, shown = 0;
        int flips = 0;
        resetTitleMenu();  // the frame count of the run before would end this one at its splash
        sample::play(
            Deliverable::Ed2023,
            [&](int) {
                if (shown != 0) return 1;
                double t = now();
                flips += 1;
                if (titleMenu.frame >= 1) {
                    title += t - last;
                    shown = t;
                    return 1;  // the window closed on the title menu's first frame
                }
                (flips == 1 ? splash : flips == 2 ? loading : fade) += t - last;
                last = t;
                return 0;
            },
            1);
        if (shown == 0) return state.SkipWithError("the title menu never showed");
        if (first < 0) first = shown - start;
        state.SetIterationTime(shown - start);
    }
    double n = (double)state.iterations() / 1000.0;
    state.counters["splash_ms"] = splash / n;
    state.counters["loading_ms"] = loading / n;
    state.counters["fade_ms"] = fade / n;
    state.counters["title_ms"] = title / n;
    state.counters["first_ms"] = first * 1000.0;
}
BENCHMARK(startUpToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kMeasuredFrames = 300;

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

// Besides the wall time of the frame's work (work_ms, from the kit's millisecond counter: a mean over
// many frames), the main thread's processor time from one flip to the next outside the kit's waits
// (cpu_ms: the frame's work and the pacing's few calls) and inside them (wait_cpu_ms: the pacing's
// and the simulation step's waits spin through their last milliseconds).
void frameWorkAtTopSpeed(benchmark::State& state) {
    if (enterPlayFolder() != 0) return state.SkipWithError("no play folder");
    long workMs = 0, worst = 0, frames = 0, frameAllocs = 0;
    double cpu = 0, waitCpu = 0;
    int period = 0;
    for (auto _ : state) {
        int gameFrames = 0;
        long allocsAtWarm = 0;
        double lastCpu = 0, lastWaitCpu = 0;
        sample::play(
            Deliverable::DataGen,
            [&](int) {
                if (programPhase != 2) return 0;
                gameFrames += 1;
                if (gameFrames == 50) {
                    allocsAtWarm = allocations.load();
                    countingOn = 1;
                }
                double cpuNow = threadCpu(), waitCpuNow = kitCpuSecondsInWaits();
                if (gameFrames > 50) {
                    long work = GetNowCount() - gameLoop.iterationStart;
                    workMs += work;
                    worst = work > worst ? work : worst;
                    frames += 1;
                    period = gameLoop.framePeriod;
                    waitCpu += waitCpuNow - lastWaitCpu;
                    cpu += (cpuNow - lastCpu) - (waitCpuNow - lastWaitCpu);
                }
                lastCpu = cpuNow;
                lastWaitCpu = waitCpuNow;
                return gameFrames >= 50 + kMeasuredFrames ? 1 : 0;
            },
            1);
        countingOn = 0;
        frameAllocs += allocations.load() - allocsAtWarm;
        if (frames == 0) return state.SkipWithError("the game never ran");
        state.SetIterationTime((double)workMs / 1000.0 / (double)frames);
    }
    double mean = (double)workMs / (double)frames;
    state.counters["work_ms"] = mean;
    state.counters["cpu_ms"] = 1000.0 * cpu / (double)frames;
    state.counters["wait_cpu_ms"] = 1000.0 * waitCpu / (double)frames;
    state.counters["cpu_share_of_33ms_%"] = 100.0 * 1000.0 * cpu / (double)frames / 33.0;
    state.counters["worst_ms"] = (double)worst;
    state.counters["period_ms"] = period;
    state.counters["share_%"] = period > 0 ? 100.0 * mean / period : 0;
    state.counters["share_of_33ms_%"] = 100.0 * mean / 33.0;
    state.counters["allocs"] = (double)frameAllocs / (double)state.iterations();
}
BENCHMARK(frameWorkAtTopSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    mainThread = std::this_thread::get_id();
    useSdlBackendIfPossible();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sample::removePlayCopy(playFolder);
    return 0;
}
