// The settings record gC (player's settings and the options of the current game) and the operation
// log header gL. Both are stored byte for byte in data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include "state/record_codes.h"

struct GameConfig {
    int32_t bgmVolume;
    int32_t seVolume;
    int16_t seMute;
    int16_t extraSeOff;
    uint8_t reserved0c[12];
    int16_t hideScore;
    int16_t showScoreSet;      // 2025 edition only; reserved elsewhere
    uint8_t reserved1c[6];
    int16_t cfgVersion;
    uint8_t reserved24[2];
    int16_t gameSpeed;         // 1..9
    int16_t logLevel;          // 0..3
    int16_t runFlg;            // 0 自動１, 1 自動２, 2 自動２ + delay recovery, 3 手動, 4 手動 + delay recovery
    int16_t amaiFlg;
    int16_t closedPlatform[12];  // entry p (1..11) is 1 when platform p is closed
    int16_t rinjiOpt;          // extra-train level 0..3
    char savedGameDescription[128];
    int16_t sdataFlg;          // 0 start of the day, 10 + n start-time snapshot n
    int16_t chienTime;         // start minute of a delay-recovery game
    int16_t runFlgAtStart;
    uint8_t reserved_ce[2];
};

static_assert(sizeof(GameConfig) == 208);
static_assert(offsetof(GameConfig, bgmVolume) == 0x00);
static_assert(offsetof(GameConfig, seVolume) == 0x04);
static_assert(offsetof(GameConfig, seMute) == 0x08);
static_assert(offsetof(GameConfig, extraSeOff) == 0x0a);
static_assert(offsetof(GameConfig, reserved0c) == 0x0c);
static_assert(offsetof(GameConfig, hideScore) == 0x18);
static_assert(offsetof(GameConfig, showScoreSet) == 0x1a);
static_assert(offsetof(GameConfig, reserved1c) == 0x1c);
static_assert(offsetof(GameConfig, cfgVersion) == 0x22);
static_assert(offsetof(GameConfig, reserved24) == 0x24);
static_assert(offsetof(GameConfig, gameSpeed) == 0x26);
static_assert(offsetof(GameConfig, logLevel) == 0x28);
static_assert(offsetof(GameConfig, runFlg) == 0x2a);
static_assert(offsetof(GameConfig, amaiFlg) == 0x2c);
static_assert(offsetof(GameConfig, closedPlatform) == 0x2e);
static_assert(offsetof(GameConfig, rinjiOpt) == 0x46);
static_assert(offsetof(GameConfig, savedGameDescription) == 0x48);
static_assert(offsetof(GameConfig, sdataFlg) == 0xc8);
static_assert(offsetof(GameConfig, chienTime) == 0xca);
static_assert(offsetof(GameConfig, runFlgAtStart) == 0xcc);
static_assert(offsetof(GameConfig, reserved_ce) == 0xce);

struct OpLogHeader {
    int16_t sdataFlg;
    int16_t chienTime;
    int16_t runFlg;            // the run mode at the start of the recorded game
    int16_t amaiFlg;
    int16_t closedPlatform[12];  // entries 1..11 used
    int16_t rinjiOpt;
    int16_t XopCnt;            // recorded operations, 0..4095
};

static_assert(sizeof(OpLogHeader) == 36);
static_assert(offsetof(OpLogHeader, sdataFlg) == 0x00);
static_assert(offsetof(OpLogHeader, chienTime) == 0x02);
static_assert(offsetof(OpLogHeader, runFlg) == 0x04);
static_assert(offsetof(OpLogHeader, amaiFlg) == 0x06);
static_assert(offsetof(OpLogHeader, closedPlatform) == 0x08);
static_assert(offsetof(OpLogHeader, rinjiOpt) == 0x20);
static_assert(offsetof(OpLogHeader, XopCnt) == 0x22);

extern GameConfig gC;
extern OpLogHeader gL;

// Set only by the text settings file; 0 otherwise. Not stored in any file.
extern int32_t dbgspd;
extern int32_t winflg;
extern int32_t mouseB;
extern int32_t xScore;
// 2025 edition: hideScore as the player chose it, before the rules from 2025 overrode it.
extern int32_t hideScoreKept;

// 1 when the location is a platform whose closedPlatform flag is set.
inline int isClosedPlatform(int location) { return isPlatform(location) && gC.closedPlatform[location] != 0; }

// The name of a run mode as the caption and the save lists show it ("" for an unknown mode).
const char* runModeName(int runFlg);

// The option defaults of every start-up (cfgVersion takes the build's data version).
void setOptionDefaults();
// gC, gL and the flags above as a program starts: all 0 (the options' defaults come with
// setOptionDefaults, as at a start-up).
void resetSettingsState();
// A settings record with hideScore outside 0..1 or cfgVersion outside 2500..10000 gets the five
// words from hideScore up to cfgVersion cleared and the build's data version. 1 when it repaired.
int repairSettings();
// gL from gC at the start of a game (runFlgAtStart := runFlg first).
void fillOpLogHeader();
// gL from the gC of a resumed slot save: the game keeps the mode it started in (runFlgAtStart), so
// that its log replays from the start as it was played; a start mode the saved mode cannot have come
// from (a damaged save) gives way to the saved mode.
void fillResumedOpLogHeader();
// A replay takes the recorded options back into gC, the recorded start mode included.
void applyOpLogHeader();
