// Hands and eyes of the scripted sample-station sessions.
#include "tests/e2e/sample_session.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/backend.h"
#include "kit/kit.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "tests/support/sample_run.h"

namespace e2e {

namespace {
enum Kind { kMove, kPress, kRelease, kKeyDown, kKeyUp };
}

// Queues a move, a press and a release on the three frames after f, then an empty event at f+5
// that keeps apply returning 1 until the answer has shown; a click at frame 100 moves at 101,
// presses at 102, releases at 103 and keeps the hands busy until 105.
void Hands::click(int f, int x, int y) {
    events.push_back({f + 1, kMove, x, y});
    events.push_back({f + 2, kPress, x, y});
    events.push_back({f + 3, kRelease, x, y});
    events.push_back({f + 5, -1, 0, 0});  // the game's answer has a frame to show
}

// Centre of the menu button's own rectangle, with no panel offset, unlike listCell.
void Hands::clickMenuButton(int f, int id) {
    const MenuButton& b = menuButton(id);
    click(f, b.x + b.w / 2, b.y + b.h / 2);
}

void Hands::key(int f, int code) {
    events.push_back({f + 1, kKeyDown, code, 0});
    events.push_back({f + 3, kKeyUp, code, 0});
    events.push_back({f + 5, -1, 0, 0});
}

// Plays the due events in queue order and drops them, stopping at the first event not yet due, so
// anything behind it waits too; kind -1 does nothing.
int Hands::apply(int f) {
    size_t done = 0;
    while (done < events.size() && events[done].frame <= f) {
        const Event& e = events[done++];
        switch (e.kind) {
            case kMove: sample::mouseAt(e.a, e.b); break;
            case kPress: sample::mouseDown(e.a, e.b); break;
            case kRelease: sample::mouseUp(e.a, e.b); break;
            case kKeyDown: sample::keyDown(e.a); break;
            case kKeyUp: sample::keyUp(e.a); break;
            default: break;
        }
    }
    events.erase(events.begin(), events.begin() + (long)done);
    // A nonzero answer tells the watchers to do nothing else this frame.
    return events.empty() ? 0 : 1;
}

int inGame() { return programPhase == 2 && menuScreen == 0; }
int inPauseMenu(int screen) { return programPhase == 2 && menuScreen == screen; }
int onResultScreen() { return programPhase == 3; }

// List cells are placed relative to a panel at (640, 192), so that corner is added.
void listCell(int id, int* x, int* y) {
    const MenuButton& b = menuButton(id);
    *x = 640 + b.x + b.w / 2;
    *y = 192 + b.y + b.h / 2;
}

// Platforms use their board rectangle (platform 11 reads board entry 0), centred vertically
// between offsets b[3] and b[4]; other locations use locLayout with width l[4] and height l[5].
void locationCentre(int r, int* x, int* y) {
    if (r >= 1 && r <= lastPlatform) {
        const int16_t* b = gD.boardLayout[r == 11 ? 0 : r];
        *x = b[0] + b[2] / 2;
        *y = b[1] + (b[4] + b[3]) / 2;
        return;
    }
    const int16_t* l = gD.locLayout[r];
    *x = l[0] + l[4] / 2;
    *y = l[1] + l[5] / 2;
}

int clickWaitingTrain(Hands& hands, int f) {
    // Only locations past the platforms are searched; the first with a request is clicked and 1
    // returned.
    for (int r = lastPlatform + 1; r < kLocations; ++r) {
        if (gD.platformRequest[r] < 0) continue;
        int x = 0, y = 0;
        locationCentre(r, &x, &y);
        hands.click(f, x, y);
        return 1;
    }
    return 0;
}

void HourlyHashes::watch() {
    // One line per new game hour; minute 485 at tick 3 gives "08:05.03" and the 16-digit state
    // hash.
    if (!inGame() || gD.clockMinute / 60 == lastHour) return;
    lastHour = gD.clockMinute / 60;
    char line[64];
    std::snprintf(line, sizeof line, "%02d:%02d.%02d %016llx", gD.clockMinute / 60, gD.clockMinute % 60, gD.clockTick,
                  (unsigned long long)sample::stateHash());
    taken.push_back(line);
}

std::vector<std::string> traceLines(const std::string& logBytes) {
    std::vector<std::string> out;
    std::istringstream in(logBytes);
    std::string line;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (std::getline(in, line)) {
        // CRLF lines lose the carriage return before the fixed offsets are checked.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "YY/MM/DD hh:mm:ss " before the text.
        if (line.size() < 23 || line[2] != '/' || line[17] != ' ') continue;
        std::string text = line.substr(18);
        if (digit(text[0]) && digit(text[1]) && text[2] == ':' && digit(text[3]) && digit(text[4])) out.push_back(text);
    }
    return out;
}

std::string readFile(const std::string& path) {
    // A missing file reads as an empty string, which callers treat as failure.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    // Any stream failure on opening or writing gives -1.
    return f.good() ? 0 : -1;
}

}  // namespace e2e
