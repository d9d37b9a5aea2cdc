// Save, load into a cleared state and run on: the loaded game goes on exactly as the one that was
// saved, minute by minute, in every build's way of splitting the trains between the two blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/files.h"
#include "kit/win32.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/scoring.h"
#include "state/build_profile.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "tests/support/game_loop.h"
#include "tests/support/init_file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_builder.h"

namespace {

uint64_t fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The bytes of a minute: gD, and the train table with every record that no block carries in the form
// a load gives it.
struct MinuteBytes {
    uint64_t world;
    uint64_t trains;
};

class SaveLoadTest : public ::testing::TestWithParam<Deliverable> {
protected:
    void SetUp() override {
        selectProfile(GetParam());
        applyBuildProfile();
        dataVersion = activeProfile().dataVersion;
        if (userDataBuild) std::snprintf(runPrefix, sizeof runPrefix, "%s", "Vd2023User");
        else std::snprintf(runPrefix, sizeof runPrefix, "%s", productCode);
        createFolder("user");
        ASSERT_EQ(world::prepareSaves(), 0);
        clearRecord = clearedFreeRecord();
    }
    static TrainRecord clearedFreeRecord() {
        clearTrainTable();
        TrainRecord r = trainTable[0];
        r.state = -1;
        return r;
    }
    // The busy day of the scenario station as this build runs it.
    void buildGame() {
        int32_t user = userDataBuild, gen = dataGenBuild;
        world::buildScenarioStation();
        world::loadTestSounds();
        userDataBuild = user;
        dataGenBuild = gen;
        xScore = 0;
        gC.logLevel = 0;
        clearScorePopups();
        ASSERT_GE(world::addBusyDay(40), 0);
    }
    static int32_t countedEvents() {
        return gD.scoreCount[0][4] + gD.scoreCount[1][4] + gD.scoreCount[3][4];
    }
    // A record that neither block carries: past trainCount, or free with no run-number countdown.
    static int unused(const TrainRecord& t, int i) {
        return i >= gD.trainCount || (t.state == -1 && t.runNoCountdown <= 0);
    }
    MinuteBytes bytesNow() const {
        static TrainRecord copy[kTrainTableSize];
        std::memcpy(copy, trainTable, sizeof copy);
        for (int i = 0; i < kTrainTableSize; ++i) {
            if (unused(copy[i], i)) copy[i] = clearRecord;
        }
        return {fnv(&gD, sizeof gD), fnv(copy, sizeof copy)};
    }
    // Runs to the end of `minutes` minutes, noting the bytes at tick 0 of every minute.
    std::vector<MinuteBytes> runOn(int minutes) {
        std::vector<MinuteBytes> out;
        out.push_back(bytesNow());
        for (int m = 1; m <= minutes; ++m) {
            loop::runTo(gD.clockMinute + 1, 0);
            out.push_back(bytesNow());
        }
        return out;
    }
    TempDir dir;
    TrainRecord clearRecord{};
};

}  // namespace

TEST_P(SaveLoadTest, LoadedGameRunsOnAsTheSavedOne) {
    buildGame();
    loop::runTo(390, 7);  // 06:30, trains at every stage: coming in, standing, shunting, leaving
    ASSERT_EQ(writeSaveData("03"), 0);
    // The flag only tells the set-up of a load to rebuild the run numbers; the load clears it again.
    int held = gD.hdr[kHdrRunNumbersSaved];
    gD.hdr[kHdrRunNumbersSaved] = 0;
    const int16_t savedMinute = gD.clockMinute, savedTick = gD.clockTick;
    const int32_t events = countedEvents();
    static TrainRecord savedTrains[kTrainTableSize];
    std::memcpy(savedTrains, trainTable, sizeof savedTrains);
    std::vector<MinuteBytes> uninterrupted = runOn(60);
    ASSERT_GT(countedEvents(), events + 16);  // the hour counted its arrivals and departures

    // A cleared state, the load, and the tables the set-up rebuilds.
    std::memset(&gD, 0, sizeof gD);
    clearTrainTable();
    clearRunNumberTable();
    for (PairEntry& e : pairTable) e = {};
    ASSERT_EQ(loadSaveData("03"), 0);
    ASSERT_EQ(gD.clockMinute, savedMinute);
    ASSERT_EQ(gD.clockTick, savedTick);
    EXPECT_EQ(gD.hdr[kHdrRunNumbersSaved], held);
    EXPECT_GT(rebuildRunNumberTable(), 0);
    rebuildPairTable();
    clearScorePopups();
    for (int i = 0; i < kTrainTableSize; ++i) {
        TrainRecord a = savedTrains[i];
        if (unused(a, i)) a = clearRecord;
        if (std::memcmp(&a, &trainTable[i], sizeof a) == 0) continue;
        const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
        const uint8_t* y = reinterpret_cast<const uint8_t*>(&trainTable[i]);
        size_t k = 0;
        while (x[k] == y[k]) ++k;
        ADD_FAILURE() << "train " << i << " state " << a.state << "/" << trainTable[i].state << " byte " << k;
    }
    std::vector<MinuteBytes> loaded = runOn(60);
    for (size_t m = 0; m < uninterrupted.size(); ++m) {
        SCOPED_TRACE(testing::Message() << "minute " << savedMinute + (int)m);
        ASSERT_EQ(loaded[m].world, uninterrupted[m].world);
        ASSERT_EQ(loaded[m].trains, uninterrupted[m].trains);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuildsSplit, SaveLoadTest,
                         ::testing::Values(Deliverable::Ed2023, Deliverable::DataGen, Deliverable::UserData),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Deliverable::DataGen: return "DataGenTool";
                                 case Deliverable::UserData: return "UserDataRuntime";
                                 default: return "Editions";
                             }
                         });
