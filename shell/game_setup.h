// The game set-up: from the title menu's choices to a loaded game ready for the loop. The options
// into gC and gL, a replay's recorded options, the environment file, the description, the
// backgrounds, the join of the sound thread, the game state from a save slot or a start-time
// snapshot, the conversions of old data, the tables that are never saved, the start of the music and
// the window title. Main thread; blocks while the music fades and the sound thread ends.
#pragma once

#include <cstdint>

// What the title menu chose (the data-generation tool's preset gives the same).
struct GameChoice {
    const int32_t* marks;  // menuChecked by button number, at least 70 entries; nullptr: none set
    int32_t saveSlot;      // 1..11, -1 none
    int32_t opLogSlot;     // 1..10, -1 none
};

// The backgrounds by time of day: [0] B-05, [1] B-01 .. [4] B-04, [5] B-05, [6] B-01, [7] 0 (none).
extern int32_t backgroundTable[8];
// No background loaded (every entry -1, the last 0).
void resetBackgrounds();

// The schedules' indexes at a clock minute: the background index 1..7 (its picture is
// backgroundTable[index - 1]) and the music index 3..8 (the music track of that number).
int backgroundIndexAt(int minute);
int musicIndexAt(int minute);
// The background and music switch minutes by index (9999 past the last).
int backgroundSwitchMinute(int index);
int musicSwitchMinute(int index);

// The options at START from the marks: run mode, lenient switch, score switch, mute, closed
// platforms, extra trains, scores cleared, start time (sdataFlg, chienTime and the start label),
// singleTrack, runFlgAtStart and gL. The start label is written to label (32 bytes).
void applyStartOptions(const int32_t* marks, char* label);
// The recorded options of a loaded operation log into gC, the replay begun, and the start label of
// the log's start time. 0, or -1 with the fatal message already shown when the log did not load.
int applyReplayOptions(int opLogSlot, char* label);
// gameDescription and savedGameDescription from the start label, the run mode, the extra-train level
// and the platforms (closed, open, or missing at this station).
void buildGameDescription(const char* label);
// Trains of the categories the game never runs are freed (3 and 10003; in the delay-recovery modes
// also 9).
void removeTrainsByCategory();
// The level settings within their ranges after a load: gameSpeed, bgmVolume and seVolume 1..9, seMute
// 0..1. 1 when one was out of range.
int clampSettingLevels();
// The clock box, the second panel, the instruction box and the ticker at their built-in places.
void setBuiltInPanelPositions();
// The data of older data versions converted, destination name 11 set.
void convertOldData();
// The number of closed platforms 1..11 (closedPlatformCount of the simulation).
int countClosedPlatforms();

// The whole set-up. 0: the game is ready and the loop may start (programPhase 2, the music of the
// start time playing). -1: a fatal error; its message is logged and shown after the kit was ended
// (gameMain returns -1).
int setUpGame(const GameChoice& choice);
