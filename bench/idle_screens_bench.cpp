// What the 2023 edition costs the processor while its screen rests, in a real window: the edition in
// this process on the SDL kit with the video driver and renderer SDL picks (run it under xvfb-run: the
// X11 window and the OpenGL renderer, which is Mesa's software rasteriser on a machine without a
// graphics card), its player scripted through the kit's input. For each state, the whole process's
// processor time (user and system, every thread: the rasteriser's, the sound's, the decoders') over
// a stretch of wall time, as a share of one core:
//  - title: resting on the title menu (08:00 and speed 5 chosen, the sounds loaded), its background
//    scrolling a pixel every fifth frame;
//  - still: the same once the background has scrolled to its end (after some three minutes; the
//    bench sets it there);
//  - game: a game at speed 5 from 08:00 with trains moving;
//  - result: resting on the result screen after a completed day, 20 s in: its slides shown, the ending's
//    movie (138 s in the sample data, ten pictures a second) still playing in its window.
// The machine may be shared: processor time, not wall time, is what counts, and runs are repeated by
// bench/idle_screens.sh, which also runs a base build's copy of this program side by side.
// Usage: idle_screens_bench [seconds per state, default 10]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "sim/census.h"
#include "state/game_data.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

// The whole process: every thread's user and system time.
double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + (double)u.ru_stime.tv_sec +
           u.ru_stime.tv_usec * 1e-6;
}

// Title buttons (the main screen's table): start time 1 (08:00), speed 5, START.
constexpr int kStartTime1 = 1, kSpeed5 = 30;
constexpr int kStartX = 174 + 192, kStartY = 602 + 40;
// Where the title's background stops scrolling.
constexpr int kScrollEnd = -1920;
// The clock past 29:00: the game's end countdown starts.
constexpr int kPastTheEnd = 1741;
// The result screen's slides take their places in its first seconds; the movie plays on.
constexpr double kMovieSeconds = 20.0;
constexpr double kSettleSeconds = 2.0;
constexpr int kGiveUpFrames = 60000;

struct Measure {
    double wall = 0, cpu = 0;
    int flips = 0;
    int done = 0;
};

struct Player {
    e2e::Hands hands;
    double seconds = 10;
    int step = 0;
    double since = 0;  // wall time the current step began waiting
    double startWall = 0, startCpu = 0;
    int startFlip = 0;
    Measure title, still, game, result;

    void begin(int f) {
        startWall = now();
        startCpu = processCpu();
        startFlip = f;
    }
    // 1 once `seconds` of wall time have passed since begin(), with m filled in.
    int over(int f, Measure& m) {
        double t = now();
        if (t - startWall < seconds) return 0;
        m.wall = t - startWall;
        m.cpu = processCpu() - startCpu;
        m.flips = f - startFlip;
        m.done = 1;
        return 1;
    }
    void clickButton(int f, int id) {
        const MenuButton& b = menuButton(id);
        hands.click(f, b.x + b.w / 2, b.y + b.h / 2);
    }

    int watch(int f) {
        if (f >= kGiveUpFrames) return 1;
        if (hands.apply(f)) return 0;
        double t = now();
        switch (step) {
            case 0:  // the title, its sounds loaded: 08:00 and speed 5 chosen
                if (programPhase == 1 && titleMenu.frame > 10 && soundLoading.load() == 0) {
                    clickButton(f, kStartTime1);
                    step = 1;
                }
                break;
            case 1:
                clickButton(f, kSpeed5);
                since = t;
                step = 2;
                break;
            case 2:  // the title at rest
                if (t - since >= kSettleSeconds) {
                    begin(f);
                    step = 3;
                }
                break;
            case 3:
                if (over(f, title)) {
                    titleMenu.scrollX = kScrollEnd;
                    since = t;
                    step = 10;
                }
                break;
            case 10:
                if (t - since >= kSettleSeconds) {
                    begin(f);
                    step = 11;
                }
                break;
            case 11:
                if (over(f, still)) {
                    hands.click(f, kStartX, kStartY);
                    step = 4;
                }
                break;
            case 4:  // the game, trains moving
                if (e2e::inGame() && countRunningTrains() > 0) {
                    since = t;
                    step = 5;
                }
                break;
            case 5:
                if (t - since >= kSettleSeconds) {
                    begin(f);
                    step = 6;
                }
                break;
            case 6:
                if (over(f, game)) {
                    gD.clockMinute = kPastTheEnd;
                    step = 7;
                }
                break;
            case 7:  // the countdown, the ending's fade, the result screen and its movie
                if (e2e::onResultScreen()) {
                    since = t;
                    step = 8;
                }
                break;
            case 8:
                if (t - since >= kMovieSeconds) {
                    begin(f);
                    step = 9;
                }
                break;
            case 9:
                if (over(f, result)) return 1;  // the window closed, as the player would
                break;
            default: break;
        }
        return 0;
    }
};

void print(const char* name, const Measure& m) {
    if (!m.done) {
        std::printf("%-7s not reached\n", name);
        return;
    }
    std::printf("%-7s cpu %7.1f %% of a core  (%.2f s cpu in %.2f s, %.1f flips/s)\n", name, 100.0 * m.cpu / m.wall,
                m.cpu, m.wall, m.flips / m.wall);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "idle_screens_bench needs a display: run it under xvfb-run (bench/idle_screens.sh)\n");
        return 2;
    }
    useSdlBackendIfPossible();
    Player player;
    if (argc > 1) player.seconds = std::atof(argv[1]);
    if (!(player.seconds > 0)) player.seconds = 10;
    std::string folder = sample::enterPlayCopy("idle_screens_bench");
    if (folder.empty()) return 2;
    sample::play(Deliverable::Ed2023, [&](int f) { return player.watch(f); }, 1);
    sample::removePlayCopy(folder);
    print("title", player.title);
    print("still", player.still);
    print("game", player.game);
    print("result", player.result);
    return player.result.done ? 0 : 1;
}
