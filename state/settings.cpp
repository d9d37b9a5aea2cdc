// The settings record, its defaults and its repair rule, and the copies between gC and gL.
#include "state/settings.h"

#include <cstring>

#include "state/build_profile.h"
#include "state/record_codes.h"
#include "state/run_context.h"

GameConfig gC;
OpLogHeader gL;
int32_t dbgspd = 0;
int32_t winflg = 0;
int32_t mouseB = 0;
int32_t xScore = 0;
int32_t hideScoreKept = 0;

void setOptionDefaults() {
    gC.cfgVersion = (int16_t)dataVersion;
    gC.hideScore = 0;
    if (activeProfile().scoreDisplaySwitch) gC.showScoreSet = 0;
    gC.runFlg = kRunManual;
    gC.amaiFlg = 0;
    gC.gameSpeed = 5;
    gC.bgmVolume = 7;
    gC.seVolume = 7;
    gC.seMute = 0;
    gC.extraSeOff = isRecoveryMode(gC.runFlg) ? 1 : 0;
    for (int p = 0; p < 12; ++p) gC.closedPlatform[p] = 0;
    gC.rinjiOpt = 1;
    gC.sdataFlg = 0;
    gC.chienTime = 900;
}

const char* runModeName(int runFlg) {
    if (runFlg == kRunAuto1) return "自動１";
    if (isAuto2Mode(runFlg)) return "自動２";
    if (isManualMode(runFlg)) return "手動";
    return "";
}

int repairSettings() {
    if (gC.hideScore >= 0 && gC.hideScore <= 1 && gC.cfgVersion >= 2500 && gC.cfgVersion <= 10000) return 0;
    // hideScore and the eight bytes behind it (showScoreSet in the 2025 edition) are one unit.
    std::memset(reinterpret_cast<unsigned char*>(&gC) + offsetof(GameConfig, hideScore), 0, offsetof(GameConfig, cfgVersion) - offsetof(GameConfig, hideScore));
    gC.cfgVersion = (int16_t)dataVersion;
    return 1;
}

namespace {

void copyOpLogHeader() {
    gL.sdataFlg = gC.sdataFlg;
    gL.chienTime = gC.chienTime;
    gL.runFlg = gC.runFlgAtStart;
    gL.amaiFlg = gC.amaiFlg;
    for (int p = 1; p <= 11; ++p) gL.closedPlatform[p] = gC.closedPlatform[p];
    gL.rinjiOpt = gC.rinjiOpt;
}

// F1 switches between 手動 and 自動２ and keeps the delay recovery: a game in mode `now` can have
// started in mode `start` only when both are of one recovery kind, and a game in 自動１ (which F1
// never gives) only in 自動１.
int couldHaveStartedAs(int start, int now) {
    if (!isAutoMode(start) && !isManualMode(start)) return 0;
    if (isRecoveryMode(start) != isRecoveryMode(now)) return 0;
    return now != kRunAuto1 || start == kRunAuto1;
}

}  // namespace

void fillOpLogHeader() {
    gC.runFlgAtStart = gC.runFlg;
    copyOpLogHeader();
}

void fillResumedOpLogHeader() {
    // The saved game may have changed its mode since it started; its log replays from the start.
    if (!couldHaveStartedAs(gC.runFlgAtStart, gC.runFlg)) gC.runFlgAtStart = gC.runFlg;
    copyOpLogHeader();
}

void applyOpLogHeader() {
    gC.sdataFlg = gL.sdataFlg;
    gC.chienTime = gL.chienTime;
    gC.runFlg = gL.runFlg;
    gC.runFlgAtStart = gL.runFlg;  // the replayed game, once the player takes it over and saves it, too
    gC.amaiFlg = gL.amaiFlg;
    for (int p = 1; p <= 11; ++p) gC.closedPlatform[p] = gL.closedPlatform[p];
    gC.rinjiOpt = gL.rinjiOpt;
}

void resetSettingsState() {
    std::memset(&gC, 0, sizeof gC);
    std::memset(&gL, 0, sizeof gL);
    dbgspd = 0;
    winflg = 0;
    mouseB = 0;
    xScore = 0;
    hideScoreKept = 0;
}
