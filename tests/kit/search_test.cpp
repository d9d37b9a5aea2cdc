// File search: the Windows wildcard rules and a listing in a stable order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/text.h"
#include "tests/support/temp_dir.h"

TEST(Wildcard, FollowsTheWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        int matches;
    } cases[] = {
        // '?' matches one character, or nothing where the name has a dot or has ended.
        {"Vd2023sv??.bin", "Vd2023sv01.bin", 1},
        {"Vd2023sv??.bin", "Vd2023sv1.bin", 1},
        {"Vd2023sv??.bin", "Vd2023sv.bin", 1},
        {"Vd2023sv??.bin", "Vd2023sv123.bin", 0},
        {"Vd2023sv??.bin", "Vd2023sv1x.bin", 1},
        {"a?c", "abc", 1},
        {"a?c", "a.c", 0},  // a '?' never takes the dot
        {"a?c", "ac", 0},
        {"a?", "a", 1},
        {"??", "a", 1},
        {"??", "abc", 0},
        {"?", "", 1},
        // '*' matches any run, also none and across dots.
        {"tmp*.tmp", "tmp.tmp", 1},
        {"tmp*.tmp", "tmp12AB.tmp", 1},
        {"tmp*.tmp", "tmpa.b.tmp", 1},
        {"tmp*.tmp", "xtmp1.tmp", 0},
        {"tmp*.tmp", "tmp1.tmpx", 0},
        {"tmp*.tmp", "tmp1.tm", 0},
        {"*", "anything.at.all", 1},
        {"*.*", "README", 1},  // a dot followed by a wildcard also matches the end of the name
        {"*.*", "a.b", 1},
        {"*.bin", "README", 0},
        {"a**b", "axxb", 1},
        // ASCII case is ignored, CP932 characters count as one and are compared whole.
        {"TMP*.TMP", "tmpX.tmp", 1},
        {"vd2023SV??.BIN", "Vd2023sv07.bin", 1},
        {"a?b", "a表b", 1},
        {"表?.bin", "表1.bin", 1},
        {"表*.bin", "表x.bin", 1},
        {"表.bin", "\x95\x5c.bin", 1},  // 表 is 0x95 0x5C
        {"表.bin", "\x95\x7c.bin", 0},   // the trail byte is not case-folded or mixed with '|'
        {"", "", 1},
        {"", "a", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWildcard(c.pattern, c.name), c.matches) << cp932ToUtf8(c.pattern) << " / " << cp932ToUtf8(c.name);
}

TEST(FileSearch, ListsMatchesOfAFolderInAStableOrder) {
    TempDir dir;
    for (const char* name : {"tmpB.tmp", "tmpa.tmp", "TMPc.TMP", "tmp.txt", "other.tmp", "tmpA.tmp"})
        dir.write(std::string("Temp/") + name, "x");
    std::filesystem::create_directories(dir.path() + "/Temp/tmpdir.tmp");
    std::vector<FoundFile> found = findFiles("temp\\tmp*.tmp");  // the folder in another case
    std::vector<std::string> names;
    for (const FoundFile& f : found) names.push_back(f.name + (f.isFolder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"tmpA.tmp", "tmpa.tmp", "tmpB.tmp", "TMPc.TMP", "tmpdir.tmp/"}));
    EXPECT_TRUE(findFiles("Missing\\*").empty());
    dir.write("Vd2023b.bin", "x");
    ASSERT_EQ(findFiles("*.bin").size(), 1u);  // no folder part: the current folder
    EXPECT_EQ(findFiles("*.bin")[0].name, "Vd2023b.bin");
    EXPECT_EQ(findFiles("*").size(), 2u);      // never "." or ".."
}
