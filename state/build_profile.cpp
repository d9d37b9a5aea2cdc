// The five rows of the build table.
#include "state/build_profile.h"

namespace {
// Starts at the 2023 edition's row, so activeProfile() has a row before any main calls
// selectProfile; the pointer aims into the constant table, so choosing a row copies nothing.
const BuildProfile* active = &kBuildProfiles[(int)Deliverable::Ed2023];
}

// Start times of the edition snapshots: 08:02, 10:00, 12:30, 15:00, 17:00, 20:00; the user-data
// snapshots are taken on the hour (08:00, 10:00, 12:00, 15:00, 18:00, 20:00).
const BuildProfile kBuildProfiles[5] = {
    {Deliverable::DataGen, "VdDataGen", 1, 1, "Vd2023", 2023, "Ver.2.51c", 2513,
     "%s%s\\%sM99b.png", "%s%s\\%sMenuData%du.png", "%s%s\\%sM00u.png", "%s%s\\%str01u.ogg",
     0, 0, 0, 0, "", {480, 600, 720, 900, 1080, 1200}},
    {Deliverable::UserData, "VdUserData", 0, 1, "Vd2023", 2023, "Ver.2.51c", 2513,
     "%s%s\\%sM99.png", "%s%s\\%sMenuData%du.png", "%s%s\\%sM00u.png", "%s%s\\%str01u.ogg",
     0, 0, 0, 0, "U", {480, 600, 720, 900, 1080, 1200}},
    {Deliverable::Ed2023, "Vd2023V1", 0, 0, "Vd2023", 2023, "Ver.2.51e", 2515,
     "%s%s\\%sM99.png", "%s%s\\%sMenuData%d.png", "%s%s\\%sM00a.png", "%s%s\\%str01.ogg",
     1, 0, 0, 1, "X", {482, 600, 750, 900, 1020, 1200}},
    {Deliverable::Ed2024, "Vd2024V1", 0, 0, "Vd2024", 2024, "Ver.2.55e", 2555,
     "%s%s\\%sM99.png", "%s%s\\%sMenuData%d.png", "%s%s\\%sM00a.png", "%s%s\\%str01.ogg",
     1, 1, 0, 1, "X", {482, 600, 750, 900, 1020, 1200}},
    {Deliverable::Ed2025, "Vd2025V1", 0, 0, "Vd2025", 2025, "Ver.2.57a", 2571,
     "%s%s\\%sM99.png", "%s%s\\%sMenuData%d.png", "%s%s\\%sM00a.png", "%s%s\\%str01.ogg",
     1, 1, 1, 1, "X", {482, 600, 750, 900, 1020, 1200}},
};

// Every caller reads through this one pointer, so a later selectProfile shows in each of them at
// once.
const BuildProfile& activeProfile() { return *active; }
// The enum's values 0 to 4 serve as the table's indexes, so their order must match the rows:
// Deliverable::Ed2024 (3) picks the fourth row.
void selectProfile(Deliverable id) { active = &kBuildProfiles[(int)id]; }
