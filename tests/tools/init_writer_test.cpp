// VdInitWriter: what it writes from raw records the program reads back byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/win32.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/temp_dir.h"

namespace {

// The tool's path is quoted so the shell keeps it as one word, and its output goes to out.txt. The
// call returns the exit code, or -1000 when the tool did not exit normally.
int runWriter(const std::string& arguments) {
    std::string command = std::string("'") + VDINITWRITER_PATH + "' " + arguments + " > out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

std::string bytesOf(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

}  // namespace

TEST(InitWriterTool, WritesWhatTheProgramReadsBack) {
    TempDir dir;
    selectProfile(Deliverable::Ed2023);
    applyBuildProfile();
    resetKeySettings();
    static GameData world;
    uint8_t* w = reinterpret_cast<uint8_t*>(&world);
    // Filling every byte with i % 251 gives neighbouring fields different bytes, so a byte written
    // to the wrong offset shows in the final comparison. The counts then get small values of their
    // own.
    for (size_t i = 0; i < sizeof world; ++i) w[i] = (uint8_t)(i % 251);
    world.opCount = 7;
    world.nodeCount = 3;
    world.pathCount = 2;
    world.lockCount = 1;
    world.waitCount = 0;
    world.stationNameCount = 4;
    world.trainNameCount = 4;
    world.stationName[kUserNameCountSlot][0] = 0;
    world.trainName[kUserNameCountSlot][0] = 0;
    for (ZaisenEntry& e : world.zaisenTable) e.count = 1;
    std::vector<TrainRecord> trains(5);
    for (size_t k = 0; k < trains.size(); ++k) {
        std::memset(&trains[k], (int)(0x20 + k), sizeof(TrainRecord));
        trains[k].state = (int16_t)k;
        trains[k].category = 1;
    }
    dir.write("world.bin", bytesOf(&world, sizeof world));
    dir.write("trains.bin", bytesOf(trains.data(), trains.size() * sizeof(TrainRecord)));
    // The output name, world file, trains file and a train count of 2 are passed to the tool. The
    // 2 is the train count that loadInitFile reports below.
    ASSERT_EQ(runWriter("Vd2023b.bin world.bin trains.bin 2"), 0) << dir.read("out.txt");

    createNamedLock("VU1980TrainDB");
    gC.runFlg = 3;
    // The game data and the train table are cleared, so everything compared afterwards must come
    // from what the tool wrote.
    std::memset(&gD, 0, sizeof gD);
    clearTrainTable();
    ASSERT_EQ(loadInitFile(), 0);
    EXPECT_EQ(gD.trainCount, 2);
    // Restoring the train file brings back all five records, each set to its own byte value.
    ASSERT_EQ(restoreTdB(), 0);
    EXPECT_EQ(gD.trainCount, 5);
    EXPECT_EQ(bytesOf(trainTable, 5 * sizeof(TrainRecord)), dir.read("trains.bin"));
    // The train count is put back to the world's own value before the byte comparison, because
    // loading changed it.
    gD.trainCount = world.trainCount;
    EXPECT_EQ(bytesOf(&gD, sizeof gD), dir.read("world.bin"));
    dropInitTdB();
}

// With no arguments the tool exits with 2. A 100-byte world, a trains file of the rejected size, a
// missing trains file, and a count given with no trains each exit with 1.
TEST(InitWriterTool, RefusesInputsThatDoNotFit) {
    TempDir dir;
    dir.write("short.bin", std::string(100, 'x'));
    dir.write("ragged.bin", std::string(1145, 'x'));
    struct Case {
        const char* arguments;
        int exitCode;
    } cases[] = {
        {"", 2},
        {"out.bin short.bin", 1},
        {"out.bin - ragged.bin", 1},
        {"out.bin - missing.bin", 1},
        {"out.bin - - 1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runWriter(c.arguments), c.exitCode) << c.arguments;
        // A refused input writes no output file.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.bin")) << c.arguments;
    }
    // With only an output name, the tool writes a file from an empty world and no trains.
    EXPECT_EQ(runWriter("out.bin"), 0);  // an empty world and no trains
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/out.bin"));
}
