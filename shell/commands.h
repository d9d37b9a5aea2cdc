// The commands of a game beside the choices the operation flow carries out itself: the change of run
// mode, the game speed, the volumes and the mute, the instructions to a chosen train in the manual
// modes (hold or release its departure, move it to a station track, cancel) and the pause menu.
// Main thread, from the game loop's drawing iterations.
#pragma once

#include <cstdint>

// What the game loop tells the commands about its music: the sound handle of the track playing and
// whether the loop is fading it out (the volume commands leave a fading track alone).
struct GameMusic {
    int32_t handle;
    int32_t fading;
};
extern GameMusic gameMusic;
// No game music playing.
void resetGameMusic();

// The bounds of the speed and volume levels.
constexpr int kLevelMin = 1, kLevelMax = 9;

// Carries out the operation op of pollOperation (0 none) and draws the game speed, the two volume
// levels and the mute mark; called in every drawing iteration. 0: the game goes on. 1: the pause menu ended the run,
// *runResult is gameMain's result (1 back to the title, 0 in the data-generation tool, -1 the window
// was closed); the kit has ended by then. Operations that do not apply are taken back from the log.
int handleGameCommand(int op, int* runResult);

// The instructions alone (205 hold or release, 206 cancel, 12..19 a station track): what they do in
// the manual modes to the train chosen for an instruction; taken back from the log when they do not
// apply.
void handleInstruction(int op);

// bgmVolume x 255 / 9 (0 while muted) onto the playing track, unless its fade runs.
void applyGameMusicVolume();
