// The sample station played whole in this process: a scratch copy of the build's play folder (with the
// start-time snapshots made when the build has not written them), one of the five programs started
// through its real entry on the headless or the SDL kit, and a watcher called at every screen flip that
// feeds the player's input and looks at the game as it runs. For the end-to-end tests and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "state/build_profile.h"

namespace sample {

// A fresh copy of the play folder under the system's temporary folder, named after `name`, entered as
// the current folder. The editions' snapshots (Vd2023eX0.bin ..) and the tool's (user\Vd2023UserU0.bin
// ..) are made there by the data tool and the converter when the play folder lacks them. The folder,
// or "" when the play folder or the tools failed (the reason on stderr).
std::string enterPlayCopy(const std::string& name);

// Leaves the copy for the system's temporary folder and removes it.
void removePlayCopy(const std::string& folder);

// The executable name a program is started under in the play folder (its era link for the user-data
// builds): "Vd2023V1", "Vd2023vUserData", "Vd2023vDataGen" ..
const char* programName(Deliverable program);

// Starts `program` through WinMain in the current folder on the headless kit (or the SDL kit when
// `sdl` is set and linked), with `watch` called after every flip with the flips of this program so far;
// a watch result other than 0 closes the window. WinMain's result.
int play(Deliverable program, const std::function<int(int frame)>& watch, int sdl = 0);

// The player's hands, for a watcher: a key pressed or released, the mouse moved, pressed or released at
// a drawing-surface pixel (left button).
void keyDown(int code);
void keyUp(int code);
void mouseAt(int x, int y);
void mouseDown(int x, int y);
void mouseUp(int x, int y);

// FNV-1a of the game's records: gD whole and the train table in use (the records 0 .. trainCount - 1).
uint64_t stateHash();

}  // namespace sample
