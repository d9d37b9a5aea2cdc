// The program's entry and the frame of one run.
#pragma once

#include <cstdint>

// Once per process: locale, folders, run prefix and era year, the log emptied, then gameMain as long
// as it returns a value above 0. Returns -1 for a refused era year, else gameMain's last result.
int WinMain(const char* argv0);

// One run: start-up, title, set-up, game, ending, shutdown. 1 run again, 0 end, -1 fatal or closed.
int gameMain();

struct GameChoice;
// The game part of a run, from the title menu's choice: the set-up, the loop, the ending and the
// shutdown. gameMain's result (1 back to the title, 0 end, -1 fatal or the window closed).
int playGame(const GameChoice& choice);

// The run prefix and era year that an executable's file name gives under the selected build.
void deriveRunIdentity(const char* moduleFileName, char* prefixOut, int prefixSize, int32_t* yearOut);
