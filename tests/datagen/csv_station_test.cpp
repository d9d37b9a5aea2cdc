// The test station written as CSV files and read back by the tool's readers: the world comes out as
// the station builder made it, and the timetable as written.
#include <memory>

#include "datagen_test.h"
#include "state/record_text.h"
#include "tests/support/csv_station.h"
#include "tests/support/world_builder.h"

namespace {

using CsvStationTest = DatagenTest;

// The builder's own gD is the reference. The station is written, gD is emptied, and the readers
// must rebuild every compared field from the files alone.
TEST_F(CsvStationTest, ReadersRebuildTheStation) {
    world::writeCsvStation(2023, runPrefix);
    // The copy is taken right after writing, while gD still holds the station as the builder made
    // it; the memset below would otherwise leave nothing to compare against.
    auto built = std::make_unique<GameData>(gD);
    std::memset(&gD, 0, sizeof gD);
    // The built-in types are set again after clearing, in the same order the fixture's SetUp uses,
    // so the reference and the read-back start alike.
    setBuiltInTrainTypes();
    // The log goes into the failure message, so a reader's own complaint shows when the rebuild
    // fails.
    ASSERT_EQ(readSourceDatabases(), 0) << log();

    for (int l = 0; l < kLocations; ++l) {
        EXPECT_EQ(gD.bansenKind[l], built->bansenKind[l]) << l;
        EXPECT_EQ(gD.baSjo[l], built->baSjo[l]) << l;
        EXPECT_EQ(gD.baNjo[l], built->baNjo[l]) << l;
        EXPECT_EQ(std::memcmp(gD.stopNodeS[l], built->stopNodeS[l], sizeof gD.stopNodeS[l]), 0) << l;
        EXPECT_EQ(std::memcmp(gD.stopNodeN[l], built->stopNodeN[l], sizeof gD.stopNodeN[l]), 0) << l;
        // A location with no length and no first successor has no row in the line file, so only
        // its platform fields above can come back; its line fields are not compared.
        if (built->rosenLength[l] <= 0 && built->rosenNext[l][0] < 0) continue;  // no line row
        EXPECT_EQ(gD.rosenDir[l], built->rosenDir[l]) << l;
        EXPECT_EQ(gD.rosenStart[l], built->rosenStart[l]) << l;
        EXPECT_EQ(gD.rosenHome[l], built->rosenHome[l]) << l;
        EXPECT_EQ(gD.rosenDirCheck[l], built->rosenDirCheck[l]) << l;
        EXPECT_EQ(gD.rosenExit[l], built->rosenExit[l]) << l;
        EXPECT_EQ(gD.rosenLength[l], built->rosenLength[l]) << l;
        EXPECT_EQ(std::memcmp(gD.rosenNext[l], built->rosenNext[l], sizeof gD.rosenNext[l]), 0) << l;
    }
    EXPECT_EQ(gD.pathCount, built->pathCount);
    for (int p = 0; p < built->pathCount; ++p) {
        EXPECT_EQ(gD.pathFrom[p], built->pathFrom[p]);
        EXPECT_EQ(gD.pathTo[p], built->pathTo[p]);
        EXPECT_EQ(gD.pathNo[p], built->pathNo[p]);
        EXPECT_EQ(std::memcmp(gD.pathNode[p], built->pathNode[p], sizeof gD.pathNode[p]), 0) << p;
        EXPECT_EQ(std::memcmp(gD.pathAngle[p], built->pathAngle[p], sizeof gD.pathAngle[p]), 0) << p;
    }
    EXPECT_EQ(gD.nodeCount, built->nodeCount);
    // Only the first nodeCount coordinates are compared, using the read count; entries past it are
    // not part of the station.
    EXPECT_EQ(std::memcmp(gD.nodeX, built->nodeX, sizeof gD.nodeX[0] * gD.nodeCount), 0);
    EXPECT_EQ(std::memcmp(gD.nodeY, built->nodeY, sizeof gD.nodeY[0] * gD.nodeCount), 0);
    EXPECT_EQ(gD.lockCount, built->lockCount);
    EXPECT_EQ(gD.lockA[0], built->lockA[0]);
    EXPECT_EQ(gD.lockB[0], built->lockB[0]);
    EXPECT_EQ(gD.sharyoClass[1][0], built->sharyoClass[1][0]);
    EXPECT_EQ(gD.sharyoClass[2][1], built->sharyoClass[2][1]);
    // The ticker field is checked against a fixed value, not against the builder's copy.
    EXPECT_EQ(gD.hdr[kHdrTickerX], 1224);

    // The timetable is checked row by row in trainTable's order, which follows the rows as
    // written.
    ASSERT_EQ(gD.trainCount, world::kCsvStationTrains);
    const TrainRecord& shunting = trainTable[3];
    EXPECT_EQ(shunting.inNumber, 1006);
    EXPECT_EQ(shunting.outNumber, 1006);
    EXPECT_EQ(shunting.schedArrival, 379);
    EXPECT_EQ(shunting.schedDeparture, 389);
    EXPECT_EQ(shunting.plannedPlatform, world::kPlatform1);
    EXPECT_EQ(shunting.direction, 1);
    EXPECT_EQ(shunting.via[0], world::kTrack12);
    EXPECT_EQ(shunting.viaTime[1], 386);
    EXPECT_EQ(shunting.viaExtra[1], 10000);
    // Two via entries were written, so the third holds the -1 that ends the list.
    EXPECT_EQ(shunting.via[2], -1);
    EXPECT_EQ(shunting.formation[3], world::kVehicleDmu);
    // The formation holds four vehicles; entry 4 is the 0 that ends it.
    EXPECT_EQ(shunting.formation[4], 0);
    const TrainRecord& splitting = trainTable[2];
    EXPECT_EQ(splitting.cars, 6);
    EXPECT_EQ(splitting.arrivalWork, 22);
    EXPECT_EQ(splitting.succNumber, 1005);
    EXPECT_EQ(splitting.bVia[0], world::kLineOut);
    EXPECT_EQ(splitting.bViaTime[0], 383);
    EXPECT_TRUE(textIs(splitting.succDestination, "北浜"));
    EXPECT_TRUE(textIs(splitting.outDestination, "港町"));
    // The first train has no via at all, so its list ends at entry 0.
    EXPECT_EQ(trainTable[0].via[0], -1);
}

}  // namespace
