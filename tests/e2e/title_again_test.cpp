// The 2025 edition played again and again on a real window: each game's result screen goes back to
// the title (タイトルへ), and the new run's title takes a key. The X server is one of the test's own
// with nobody else connected, as a desktop without a window manager is, so every run's end leaves it
// without clients and it resets: each new run must still open its window there, placed for that
// display, and wait for the player instead of ending itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"
#include "tests/support/x_server.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL's X11 driver opens the session bus (its input methods), whose library keeps a block to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

constexpr int kGames = 5;

// What a run's title showed the player.
struct TitleSeen {
    std::string driver;
    int x, y, w;
};

// START by the keys on every title, the clock set to the end of the day in the game, タイトルへ on
// the result screen, until kGames games have ended; then the window is closed on the next title.
struct Player {
    e2e::Hands hands;
    std::vector<TitleSeen> titles;
    int run = -1, step = 0, resultFrame = -1, games = 0, closing = 0;
    int watch(int f) {
        if (closing || f >= 30000) return 1;
        if (hands.apply(f)) return 0;
        if (runCount != run) {
            run = runCount;
            step = 0;
            resultFrame = -1;
        }
        if (programPhase == 1) {
            if (titleMenu.frame <= 10) return 0;
            if (step == 0) {
                int x = -1, y = -1, w = -1;
                SDL_GetWindowPosition(sdlkit::window, &x, &y);
                SDL_GetWindowSize(sdlkit::window, &w, nullptr);
                titles.push_back({SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", x, y, w});
                closing = games == kGames;
                if (closing) return 1;
                step = 1;
            } else if (step == 1) {
                // Tab until START has the focus (after タイトルへ the mouse rests on no button), then Enter.
                constexpr int kStart = 58;
                if (titleMenu.focus != kStart) {
                    hands.key(f, KEY_INPUT_TAB);
                } else {
                    hands.key(f, KEY_INPUT_RETURN);
                    step = 2;
                }
            }
            return 0;
        }
        if (e2e::inGame() && step == 2) {
            gD.clockMinute = 29 * 60 + 1;  // past the end of the day: the end's countdown runs
            gC.gameSpeed = 9;              // at the fastest pace
            step = 3;
            return 0;
        }
        if (e2e::onResultScreen() && step == 3) {
            if (resultFrame < 0) resultFrame = f;
            if (f >= resultFrame + 5) {
                hands.click(f, e2e::kSideX, e2e::kTitleY);
                ++games;
                step = 4;
            }
        }
        return 0;
    }
};

TEST(TitleAgain, EveryRunBackFromTheResultScreenOpensItsWindowAndWaitsForTheKeys) {
    OwnXServer server;
    if (server.display.empty()) GTEST_SKIP() << "no Xvfb to start here";
    std::string folder = sample::enterPlayCopy("title_again");
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(e2e::writeFile("Vd2023d.cnf", "dbgspd=1\n"), 0);
    setenv("DISPLAY", server.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");  // SDL chooses, as it does for a player
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    useSdlBackendIfPossible();
    static Player player;
    player = Player{};
    const int result = sample::play(Deliverable::Ed2025, [](int f) { return player.watch(f); }, 1);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(result, -1) << "closed by the player at the last title; see " << folder << "/Vd2025x.log";
    EXPECT_EQ(player.games, kGames);
    ASSERT_EQ(player.titles.size(), (size_t)kGames + 1);
    // The display's work area is 1920 x 1080: the window at its full size, 10 pixels down.
    for (size_t i = 0; i < player.titles.size(); ++i) {
        SCOPED_TRACE("title " + std::to_string(i + 1));
        EXPECT_EQ(player.titles[i].driver, "x11");
        EXPECT_EQ(player.titles[i].x, 0);
        EXPECT_EQ(player.titles[i].y, 10);
        EXPECT_EQ(player.titles[i].w, 1920);
    }
    if (!HasFailure()) sample::removePlayCopy(folder);
}

}  // namespace
