// Process-wide identity of the run.
#include "state/run_context.h"

#include <cstring>

#include "state/build_profile.h"

const char* productCode = "Vd2023";
const char* baseProductCode = "Vd2023";
const char* dataSetLetter = "a";
char runPrefix[32] = "Vd2023";
int32_t timetableYear = 2023;
int32_t systemDataYear = 2023;
int32_t userDataBuild = 0;
int32_t dataGenBuild = 0;
int16_t runCount = 0;
char windowCaption[64] = "";
char versionText[32] = "";
int32_t dataVersion = 0;
int32_t lastPlatform = 11;

// Copies the active profile's product code, build flags and default year (for both years);
// runPrefix keeps at most 31 bytes and is terminated by hand, since strncpy leaves no terminator
// when the code fills that limit.
void applyBuildProfile() {
    const BuildProfile& p = activeProfile();
    productCode = p.productCode;
    userDataBuild = p.userDataBuild;
    dataGenBuild = p.dataGenBuild;
    timetableYear = p.defaultYear;
    systemDataYear = p.defaultYear;
    std::strncpy(runPrefix, p.productCode, sizeof runPrefix - 1);
    runPrefix[sizeof runPrefix - 1] = '\0';
}

void resetRunContext() {
    // The profile must be selected before applyBuildProfile reads it; the fields no profile sets
    // are reset after.
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
    baseProductCode = "Vd2023";
    dataSetLetter = "a";
    runCount = 0;
    windowCaption[0] = '\0';
    versionText[0] = '\0';
    dataVersion = 0;
    lastPlatform = 11;
}
