// The data tool's start states in user/ are replaced all or nothing: a failed write or swap step keeps
// the earlier set byte for byte, a process killed at any step of the swap leaves the runtime's names
// holding one timetable, and the next run finishes or undoes what it left.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/win32.h"
#include "shell/game_loop.h"
#include "shell/tool_snapshots.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "tests/support/durable_steps.h"
#include "tests/support/temp_dir.h"

namespace {

using Folder = std::map<std::string, std::string>;  // user/: file name -> bytes

std::string place(int k) { return "Vd2023UserU" + std::to_string(k) + ".bin"; }
std::string systemPath(const std::string& name) { return "user\\" + name; }

std::string boxes;

// The folder as names with their sizes and a hash of their bytes, so that a failed comparison reads.
std::string describe(const std::map<std::string, std::string>& f) {
    std::string out;
    for (const auto& [name, bytes] : f) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        out += name + " " + std::to_string(bytes.size()) + " " + std::to_string(h % 100000) + "\n";
    }
    return out;
}

Folder folderNow() {
    Folder f;
    for (const auto& e : std::filesystem::directory_iterator("user"))
        if (e.is_regular_file()) {
            std::FILE* in = std::fopen(e.path().c_str(), "rb");
            std::string bytes;
            char buf[65536];
            size_t n;
            while (in && (n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
            if (in) std::fclose(in);
            f[e.path().filename().string()] = bytes;
        }
    return f;
}

void putFolder(const Folder& f) {
    std::filesystem::remove_all("user");
    std::filesystem::create_directory("user");
    for (const auto& [name, bytes] : f) {
        std::FILE* out = std::fopen(("user/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

// Makes the rename to target, or the removal of target, fail the first time only: the undoing of the
// swap then goes through.
void failOnce(RecordedDurableSteps& steps, const std::string& step, const std::string& target) {
    steps.fail(step, EACCES, target);
    auto clearAtSecond = [&steps, target, seen = 0](const std::string& path) mutable {
        if (path == target && ++seen == 2) steps.fail("");
    };
    if (step == "rename") steps.atRename(clearAtSecond);
    if (step == "remove") steps.atRemove(clearAtSecond);
}

class ToolSnapshots : public ::testing::Test {
protected:
    void SetUp() override {
        selectProfile(Deliverable::DataGen);
        applyBuildProfile();
        dataGenBuild = 1;
        userDataBuild = 1;
        std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
        std::filesystem::create_directory("user");
        boxes.clear();
        setMessageBoxHook([](const char* text) { boxes += text; });
        for (int k = 0; k < kToolSnapshotCount; ++k) earlier[place(k)] = "an earlier timetable's U" + std::to_string(k);
        putFolder(earlier);
    }
    void TearDown() override {
        setMessageBoxHook(nullptr);
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
    }

    // The tool's day up to its end: the snapshots of the first `reached` start times staged, each a
    // state of its own minute. `failAt` makes the durable writes of that one fail.
    void stageDay(int reached, int failAt = -1) {
        beginToolSnapshots();
        for (int k = 0; k < reached; ++k) {
            gD.clockMinute = (int16_t)snapshotMinute(k);
            gD.clockTick = 0;
            if (k == failAt) {
                RecordedDurableSteps steps;
                steps.fail("write", EFBIG);
                EXPECT_EQ(writeToolSnapshot(k), -1);
                continue;
            }
            ASSERT_EQ(writeToolSnapshot(k), 0);
            const std::string staged = "Vd2023UserU" + std::to_string(k) + ".new.bin";
            newSet[place(k)] = folderNow().at(staged);
        }
    }

    // The runtime's names hold one timetable only: every place that has a file has the earlier one, or
    // every such place has the new one.
    bool oneTimetable(const Folder& f) const {
        bool allEarlier = true, allNew = true;
        for (int k = 0; k < kToolSnapshotCount; ++k) {
            auto at = f.find(place(k));
            if (at == f.end()) continue;
            allEarlier = allEarlier && earlier.count(place(k)) && earlier.at(place(k)) == at->second;
            allNew = allNew && newSet.count(place(k)) && newSet.at(place(k)) == at->second;
        }
        return allEarlier || allNew;
    }

    TempDir dir;
    Folder earlier, newSet;
};

}  // namespace

// Whatever step fails, the earlier set stays byte for byte, nothing of the new one is left beside it,
// and the run fails with a message that says why.
TEST_F(ToolSnapshots, AFailedStepKeepsTheEarlierSetByteForByte) {
    struct Case {
        const char* what;
        int failAt;             // the snapshot whose write fails (a full disk)
        const char* step;       // or a step of the swap that fails
        std::string target;
        const char* told;
    } cases[] = {
        {"U5 does not fit the disk", 5, "", "", "user\\Vd2023UserU5.bin（18:00開始）：ユーザゲームファイル：user\\Vd2023UserU5.new.binの書き込みに失敗しました。"},
        {"the journal cannot be written", -1, "rename", systemPath("Vd2023UserUswap.txt"), "user\\Vd2023UserUswap.txt を作成できません。"},
        {"an earlier file cannot be moved aside", -1, "rename", systemPath("Vd2023UserU3.old.bin"),
         "以前のファイル user\\Vd2023UserU3.bin を user\\Vd2023UserU3.old.bin に移せません。"},
        {"a new file cannot take its place", -1, "rename", systemPath(place(4)),
         "user\\Vd2023UserU4.new.bin を user\\Vd2023UserU4.bin に移せません。"},
        {"the journal cannot be removed", -1, "remove", systemPath("Vd2023UserUswap.txt"), "user\\Vd2023UserUswap.txt を削除できません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putFolder(earlier);
        newSet.clear();
        boxes.clear();
        stageDay(7, c.failAt);
        int result;
        {
            RecordedDurableSteps steps;
            if (*c.step) failOnce(steps, c.step, c.target);
            result = finishToolSnapshots();
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(describe(folderNow()), describe(earlier));
        EXPECT_NE(boxes.find(c.told), std::string::npos) << boxes;
        EXPECT_NE(boxes.find("以前のユーザゲームファイルは元のまま残しています。"), std::string::npos) << boxes;
    }
}

// An earlier file that cannot be removed (write-protected) once the new set stands: the new set is whole
// in the runtime's names, the earlier file stays only under its aside name, the run fails naming it, and
// the next run removes it.
TEST_F(ToolSnapshots, AnEarlierFileThatCannotBeRemovedLeavesNoMixedSet) {
    stageDay(7);
    int result;
    {
        RecordedDurableSteps steps;
        steps.fail("remove", EACCES, systemPath("Vd2023UserU3.old.bin"));
        result = finishToolSnapshots();
    }
    EXPECT_EQ(result, -1);
    Folder expected = newSet;
    expected["Vd2023UserU3.old.bin"] = earlier.at(place(3));
    EXPECT_EQ(describe(folderNow()), describe(expected));
    EXPECT_NE(boxes.find("以前のファイル user\\Vd2023UserU3.old.bin を削除できません"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("新しいユーザゲームファイルはすべて置き換えました。"), std::string::npos) << boxes;
    beginToolSnapshots();
    EXPECT_EQ(describe(folderNow()), describe(newSet));
}

// A kill before any rename or removal of the swap (also of the swap's undoing after a failed step)
// leaves the runtime's names with one timetable; the next run then leaves the earlier set or the new
// one whole, and nothing else.
TEST_F(ToolSnapshots, AKillAtEveryStepOfTheSwapLeavesOneTimetableAndTheNextRunSettlesIt) {
    struct Case {
        const char* what;
        int reached;
        std::string failingRename;
    } cases[] = {
        {"the whole day", 7, ""},
        {"a day that ends before 15:00", 4, ""},
        {"U4 cannot take its place, so the swap is undone", 7, systemPath(place(4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putFolder(earlier);
        newSet.clear();
        stageDay(c.reached);
        Folder expectedNew;
        for (int k = 0; k < c.reached; ++k) expectedNew[place(k)] = newSet.at(place(k));
        std::vector<Folder> killedAt;
        {
            RecordedDurableSteps steps;
            int seen = 0;
            if (!c.failingRename.empty()) steps.fail("rename", EACCES, c.failingRename);
            steps.atRename([&](const std::string& to) {
                if (to == c.failingRename && ++seen == 2) steps.fail("");
                killedAt.push_back(folderNow());
            });
            steps.atRemove([&](const std::string&) { killedAt.push_back(folderNow()); });
            finishToolSnapshots();
        }
        EXPECT_EQ(describe(folderNow()), describe(c.failingRename.empty() ? expectedNew : earlier));
        ASSERT_GE(killedAt.size(), 8u);
        for (size_t i = 0; i < killedAt.size(); ++i) {
            SCOPED_TRACE("killed before step " + std::to_string(i));
            EXPECT_TRUE(oneTimetable(killedAt[i]));
            putFolder(killedAt[i]);
            beginToolSnapshots();
            const Folder after = folderNow();
            EXPECT_TRUE(after == earlier || after == expectedNew) << describe(after);
        }
    }
}

// A journal whose swap cannot be finished (a new file will not move into its place) keeps its files:
// the run writes no snapshot over them and fails; once the file moves, the next run finishes the swap.
TEST_F(ToolSnapshots, ASwapThatCannotBeSettledKeepsItsFilesForTheNextRun) {
    stageDay(7);
    Folder killed;
    {
        RecordedDurableSteps steps;
        int renames = 0;
        // Killed as the third new file is about to take its place.
        steps.atRename([&](const std::string& to) {
            if (to.find(".old") == std::string::npos && to.find("Uswap") == std::string::npos && ++renames == 3)
                killed = folderNow();
        });
        ASSERT_EQ(finishToolSnapshots(), 0);
    }
    ASSERT_FALSE(killed.empty());
    putFolder(killed);
    {
        RecordedDurableSteps steps;
        steps.fail("rename", EACCES, systemPath(place(2)));
        boxes.clear();
        beginToolSnapshots();
        gD.clockMinute = (int16_t)snapshotMinute(0);
        EXPECT_EQ(writeToolSnapshot(0), -1);
        EXPECT_EQ(finishToolSnapshots(), -1);
    }
    EXPECT_EQ(describe(folderNow()), describe(killed));
    EXPECT_NE(boxes.find("user\\Vd2023UserU2.new.bin を user\\Vd2023UserU2.bin に移せません。"), std::string::npos) << boxes;
    beginToolSnapshots();
    EXPECT_EQ(describe(folderNow()), describe(newSet));
}
