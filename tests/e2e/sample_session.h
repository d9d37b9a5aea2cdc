// A scripted player's hands and eyes for whole sample-station sessions: input scheduled a few frames
// ahead (mouse clicks at drawing-surface pixels, key presses), the screens the game is on, the hash of
// the game's records at every game hour, and the game's trace lines from the log.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/sdl.h"

namespace e2e {

// Input applied by the watcher at the flips it is due: one action at a time.
class Hands {
public:
    // Frame f: the current flip; the action's events fall on the next frames.
    void click(int f, int x, int y);
    // The centre of a title-menu button (a start time, a mode, START...).
    void clickMenuButton(int f, int id);
    void key(int f, int code);
    // Applies what is due at frame f. 1 while an action is still under way (the player waits).
    int apply(int f);

private:
    struct Event {
        int frame, kind, a, b;
    };
    std::vector<Event> events;
};

// The screens.
int inGame();                 // the game screen, no menu over it
int inPauseMenu(int screen);  // the pause menu's screen (1 main, 2 save list, 3 log list)
int onResultScreen();         // after the game: the ending's result screen

// The result screen's side buttons (centres): save the operation log, back to the title, end.
constexpr int kSideX = 1688, kSaveLogY = 766, kTitleY = 866, kEndY = 966;
// The centre of menu record id in its list (save list 84..97, operation-log list 100..113).
void listCell(int id, int* x, int* y);
// The centre of the hit rectangle of location r on the game screen: its departure board for a
// platform, its panel for a station track or a line.
void locationCentre(int r, int* x, int* y);
// Clicks, at frame f, the first line or station track whose train asks for a platform (the player
// picks the waiting train). 1 when there was one.
int clickWaitingTrain(Hands& hands, int f);

// One line per game hour reached: "HH:MM.tick <hash of gD and the train table>", taken at the first
// drawing iteration of each hour (the idle jump may skip hours).
class HourlyHashes {
public:
    void watch();
    const std::vector<std::string>& lines() const { return taken; }

private:
    int lastHour = -1;
    std::vector<std::string> taken;
};

// The game's trace lines of a log file (CP932): the lines whose text, after the log's wall-clock
// prefix, begins with a game clock "HH:MM", each without that prefix.
std::vector<std::string> traceLines(const std::string& logBytes);

// 1 when VD_E2E_SHOTS names a folder to keep the screenshots in for a look.
inline int keepsScreens() {
    const char* keep = std::getenv("VD_E2E_SHOTS");
    return keep && *keep;
}

// Runs the next game on the SDL backend under SDL's dummy video and audio drivers, and gives the
// folder for its screenshots (created): VD_E2E_SHOTS when set, else <folder>/shots. Inline, so that
// the session's programs without a screen need no SDL backend.
inline std::string useSdlDummyScreens(const std::string& folder) {
    std::string shots = keepsScreens() ? std::string(std::getenv("VD_E2E_SHOTS")) : folder + "/shots";
    std::filesystem::create_directories(shots);
    useSdlBackendIfPossible();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return shots;
}

std::string readFile(const std::string& path);
int writeFile(const std::string& path, const std::string& bytes);

}  // namespace e2e
