// Process-wide identity of the run: which program this is, its file prefix and era year.
#pragma once

#include <cstdint>

extern const char* productCode;      // names the shipped files ("Vd2023", "Vd2024", "Vd2025")
extern const char* baseProductCode;  // "Vd2023" in every build: settings files and most assets
extern const char* dataSetLetter;    // "a"
extern char runPrefix[32];           // names the run's own files (log, saves, user files)
extern int32_t timetableYear;        // the era year
extern int32_t systemDataYear;       // the year of the shipped system data
extern int32_t userDataBuild;
extern int32_t dataGenBuild;
extern int16_t runCount;
extern char windowCaption[64];
extern char versionText[32];
extern int32_t dataVersion;
extern int32_t lastPlatform;         // 11, set at the start of every run

// Sets the constants of the selected build profile (product code, build flags, default year).
void applyBuildProfile();
// The identity a program has when it starts: the first edition's profile applied, no run counted,
// no caption or version text, no data version, platform 11 last.
void resetRunContext();
