// The run prefix and era year that the executable's name gives.
#include <gtest/gtest.h>

#include "shell/entry.h"
#include "state/build_profile.h"

// The table pins the name rules: under UserData, a name starting with case-sensitive "Vd" gives
// its first six characters plus "User". Its year is kept only from 1950 to 2050; Vd1949 and Vd2051
// fall back to 2023, and so does a name without "Vd", with prefix Vd2023User.
TEST(RunIdentity, UserDataBuildsReadTheirName) {
    // deriveRunIdentity reads the active profile, so the profile is chosen before any case runs.
    selectProfile(Deliverable::UserData);
    struct Case {
        const char* exe;
        const char* prefix;
        int year;
    } cases[] = {
        {"Vd2019v2.exe", "Vd2019User", 2019},
        {"Vd2019.exe", "Vd2019User", 2019},
        {"game.exe", "Vd2023User", 2023},
        {"Vd1990.exe", "Vd1990User", 1990},
        {"Vd1990vTest.exe", "Vd1990User", 1990},
        {"Vd3000.exe", "Vd3000User", 2023},
        {"Vd1949.exe", "Vd1949User", 2023},
        {"Vd1950.exe", "Vd1950User", 1950},
        {"Vd2050.exe", "Vd2050User", 2050},
        {"Vd2051.exe", "Vd2051User", 2023},
        {"Vd20.exe", "Vd20", 2023},
        {"VdAbcd.exe", "VdAbcdUser", 2023},
        {"Vd2021vDataGenv.exe", "Vd2021User", 2021},  // cut at the last lower-case v
        {"Vd2023vUserData.exe", "Vd2023User", 2023},
        {"Vd2023vDataGen.exe", "Vd2023User", 2023},
        {"VD2019.exe", "Vd2023User", 2023},  // "Vd" is case-sensitive
        {"/opt/game/Vd2022X.exe", "Vd2022User", 2022},
        {"Vd2019V2.exe", "Vd2019User", 2019},  // upper-case V is no cut
    };
    for (const Case& c : cases) {
        char prefix[32];
        int32_t year = 0;
        // year starts at 0 so a call that leaves it unwritten fails against every expected year,
        // none of which is 0.
        deriveRunIdentity(c.exe, prefix, sizeof prefix, &year);
        EXPECT_STREQ(prefix, c.prefix) << c.exe;
        EXPECT_EQ(year, c.year) << c.exe;
    }
}

TEST(RunIdentity, EditionsIgnoreTheirName) {
    struct Case {
        Deliverable id;
        const char* prefix;
        int year;
    } cases[] = {{Deliverable::Ed2023, "Vd2023", 2023}, {Deliverable::Ed2024, "Vd2024", 2024},
                 {Deliverable::Ed2025, "Vd2025", 2025}};
    for (const Case& c : cases) {
        selectProfile(c.id);
        // Under UserData, these names would give 1990, 2023 and 2019; each edition must give its
        // own prefix and year instead.
        for (const char* exe : {"Vd1990v.exe", "game.exe", "Vd2019.exe"}) {
            char prefix[32];
            int32_t year = 0;
            deriveRunIdentity(exe, prefix, sizeof prefix, &year);
            EXPECT_STREQ(prefix, c.prefix) << exe;
            EXPECT_EQ(year, c.year) << exe;
        }
    }
    // Ends on Ed2023, the profile the other tests also restore.
    selectProfile(Deliverable::Ed2023);
}
