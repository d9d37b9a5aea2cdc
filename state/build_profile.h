// Every difference between the five programs built from this tree, one row per program. Each app's
// main picks its row; everything else reads the row through activeProfile().
#pragma once

#include <cstdint>

enum class Deliverable : int { DataGen = 0, UserData = 1, Ed2023 = 2, Ed2024 = 3, Ed2025 = 4 };

struct BuildProfile {
    Deliverable id;
    const char* programName;     // "Vd2023V1"
    int32_t dataGenBuild;        // the data-generation tool
    int32_t userDataBuild;       // the data-generation tool and the user-data runtime
    const char* productCode;     // names the shipped files
    int32_t defaultYear;
    const char* versionText;
    int32_t dataVersion;
    // Start-up pictures and music (formats of product code, data-set letter, product code).
    const char* splashPicture;
    const char* menuPictures;    // sheets 1 to 3, "%d" the sheet
    const char* titlePicture;    // the user-data builds try "user\\%sOpening.png" first
    const char* titleMusic;
    // Edition behaviours.
    int32_t capFirstTrainList;   // 2.51e and later: at most 120 records of a save's first train list
    int32_t laterEditionRules;   // 2.55e and later: two more ticker name forms, singleTrack[0] raise
    int32_t scoreDisplaySwitch;  // 2.57a: showScoreSet and hideScoreKept
    int32_t removePlatform11AtDayStart;
    const char* snapshotNames;   // "X" (X0..X6), "U" (U0..U6) or "" (none loaded)
    int32_t snapshotStartMinute[6];  // the start times 1 to 6 of the start-time snapshots
};

extern const BuildProfile kBuildProfiles[5];

// The row of the running program (the 2023 edition until a main selects another).
const BuildProfile& activeProfile();
void selectProfile(Deliverable id);
