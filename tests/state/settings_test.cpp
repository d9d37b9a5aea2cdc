// The settings record: defaults, the repair rule and the copies to and from the log header.
#include <gtest/gtest.h>

#include <cstring>

#include "state/build_profile.h"
#include "state/run_context.h"
#include "state/settings.h"

namespace {

// Selects the build and copies its data version into the global dataVersion, so the defaults and
// repair calls that follow see that build's version.
void useBuild(Deliverable id) {
    selectProfile(id);
    applyBuildProfile();
    dataVersion = activeProfile().dataVersion;
}

}  // namespace

// The cases keep the score words when hideScore is 0 or 1 and cfgVersion lies in 2500..10000, and
// repair them otherwise: {0, 2499} is one below the range and returns 1, while {1, 10000} sits on
// the top edge and returns 0.
TEST(SettingsRepair, ClearsTheScoreWordsOnlyWhenOutOfRange) {
    useBuild(Deliverable::Ed2025);
    struct Case {
        int16_t hideScore, cfgVersion;
        int repaired;
    } cases[] = {
        {0, 2515, 0}, {1, 2500, 0}, {1, 10000, 0}, {0, 2499, 1}, {0, 10001, 1}, {2, 2515, 1}, {-1, 2515, 1},
        {0, 2400, 1},
    };
    for (const Case& c : cases) {
        setOptionDefaults();
        gC.hideScore = c.hideScore;
        gC.showScoreSet = 1;
        // A non-zero byte here shows whether repair clears reserved1c[5] along with the score
        // words.
        gC.reserved1c[5] = 9;
        gC.cfgVersion = c.cfgVersion;
        // These three differ from their defaults (7, 5 and 3, per the next test), so the checks
        // after the branch show repair leaves them alone in both outcomes.
        gC.bgmVolume = 3;
        gC.gameSpeed = 8;
        gC.runFlg = 1;
        EXPECT_EQ(repairSettings(), c.repaired) << c.hideScore << " " << c.cfgVersion;
        if (c.repaired) {
            EXPECT_EQ(gC.hideScore, 0);
            EXPECT_EQ(gC.showScoreSet, 0);
            EXPECT_EQ(gC.reserved1c[5], 0);
            // 2571 is the Ed2025 data version in the next test's table, the build selected above.
            EXPECT_EQ(gC.cfgVersion, 2571);
        } else {
            EXPECT_EQ(gC.hideScore, c.hideScore);
            EXPECT_EQ(gC.showScoreSet, 1);
            EXPECT_EQ(gC.cfgVersion, c.cfgVersion);
        }
        EXPECT_EQ(gC.bgmVolume, 3);
        EXPECT_EQ(gC.gameSpeed, 8);
        EXPECT_EQ(gC.runFlg, 1);
    }
}

TEST(SettingsDefaults, TakeTheBuildsDataVersion) {
    struct Case {
        Deliverable id;
        int16_t version;
    } cases[] = {{Deliverable::DataGen, 2513}, {Deliverable::UserData, 2513}, {Deliverable::Ed2023, 2515},
                 {Deliverable::Ed2024, 2555}, {Deliverable::Ed2025, 2571}};
    for (const Case& c : cases) {
        useBuild(c.id);
        // Filling gC with 0x7F first means each field checked below must be written by
        // setOptionDefaults rather than left over from an earlier test.
        std::memset(&gC, 0x7F, sizeof gC);
        setOptionDefaults();
        EXPECT_EQ(gC.cfgVersion, c.version);
        EXPECT_EQ(gC.runFlg, 3);
        EXPECT_EQ(gC.gameSpeed, 5);
        EXPECT_EQ(gC.bgmVolume, 7);
        EXPECT_EQ(gC.seVolume, 7);
        EXPECT_EQ(gC.rinjiOpt, 1);
        EXPECT_EQ(gC.chienTime, 900);
        EXPECT_EQ(gC.extraSeOff, 0);
        for (int16_t p : gC.closedPlatform) EXPECT_EQ(p, 0);
    }
    // gC and the selected profile are globals, so this leaves Ed2023 selected rather than the last
    // case's Ed2025.
    useBuild(Deliverable::Ed2023);
}

TEST(OpLogHeader, CopiesTheStartOptionsBothWays) {
    setOptionDefaults();
    gC.sdataFlg = 12;
    gC.chienTime = 600;
    gC.runFlg = 4;
    gC.amaiFlg = 1;
    gC.closedPlatform[0] = 7;
    gC.closedPlatform[3] = 1;
    gC.rinjiOpt = 2;
    // Zeroing gL makes any field the fill skips read 0, which is how entry 0 of closedPlatform is
    // shown to be left out.
    std::memset(&gL, 0, sizeof gL);
    fillOpLogHeader();
    EXPECT_EQ(gC.runFlgAtStart, 4);
    EXPECT_EQ(gL.sdataFlg, 12);
    EXPECT_EQ(gL.chienTime, 600);
    EXPECT_EQ(gL.runFlg, 4);
    EXPECT_EQ(gL.amaiFlg, 1);
    EXPECT_EQ(gL.closedPlatform[0], 0);  // entry 0 is not written
    EXPECT_EQ(gL.closedPlatform[3], 1);
    EXPECT_EQ(gL.rinjiOpt, 2);

    // Resetting gC to its defaults first means the values checked after applyOpLogHeader can only
    // come from gL.
    setOptionDefaults();
    applyOpLogHeader();
    EXPECT_EQ(gC.sdataFlg, 12);
    EXPECT_EQ(gC.runFlg, 4);
    EXPECT_EQ(gC.closedPlatform[3], 1);
    EXPECT_EQ(gC.rinjiOpt, 2);
}

TEST(OpLogHeader, AResumedGameKeepsTheModeItStartedIn) {
    struct Case {
        const char* what;
        int16_t start, now;  // runFlgAtStart and runFlg of the loaded save
        int16_t logged;      // gL's run mode, and the start mode gC keeps
    } cases[] = {
        {"started 手動, saved after F1 in 自動２", 3, 1, 3},
        {"started 自動２, saved after F1 in 手動", 1, 3, 1},
        {"started 自動１, saved after F1 in 手動", 0, 3, 0},
        {"started 自動１, saved after F1 twice in 自動２", 0, 1, 0},
        {"started 手動 with recovery, saved in 自動２ with recovery", 4, 2, 4},
        {"started in the mode it was saved in", 2, 2, 2},
        {"a start mode outside the modes", 9, 1, 1},
        {"a negative start mode", -1, 3, 3},
        {"a start mode of the other recovery kind", 2, 3, 3},
        {"自動１ now, which F1 never gives, from another start", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setOptionDefaults();
        gC.sdataFlg = 15;
        gC.rinjiOpt = 3;
        // Per the table, the start mode is logged and kept when it is a valid mode of the same
        // recovery kind as the current one; a start outside the modes, a negative one, one of the
        // other recovery kind, or a current mode of 0 lets the current mode win, as {9, 1} gives
        // 1.
        gC.runFlgAtStart = c.start;
        gC.runFlg = c.now;
        std::memset(&gL, 0, sizeof gL);
        fillResumedOpLogHeader();
        EXPECT_EQ(gL.runFlg, c.logged);
        EXPECT_EQ(gC.runFlgAtStart, c.logged);
        EXPECT_EQ(gC.runFlg, c.now);
        EXPECT_EQ(gL.sdataFlg, 15);
        EXPECT_EQ(gL.rinjiOpt, 3);
    }
}

TEST(OpLogHeader, AReplayStartsInTheLoggedMode) {
    setOptionDefaults();
    gC.runFlg = gC.runFlgAtStart = 0;  // the menu's choice
    gL = {};
    gL.runFlg = 3;
    // applyOpLogHeader sets both the run mode and the start mode from gL, overriding the menu's 0.
    applyOpLogHeader();
    EXPECT_EQ(gC.runFlg, 3);
    EXPECT_EQ(gC.runFlgAtStart, 3);  // what a save of the game taken over from the replay keeps
}
