// The platform admission rule as a table over lengths, closed platforms, occupancy and its special
// cases.
#include <gtest/gtest.h>

#include "sim/admission.h"
#include "sim/occupancy.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/world_test.h"

namespace {

using world::kLineIn;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

// One row of the admission table: the train's settings before the call, the platform p it is sent
// to, and what canEnterPlatform must return. The rows expect 0, 1 or -1.
struct Case {
    const char* what;
    // Copied into gC.runFlg. The rows use 0 and 3, and the rows described as manual are the ones
    // with 3.
    int16_t runFlg;
    int16_t location;    // where the train stands
    int16_t p;           // where the player sends it
    int16_t cars;
    const char* inMark;
    const char* outMark;
    const char* name;    // inName
    const char* inDestination;
    // Rows use 22 and 21. Moving from kTrack12 with 21 is refused in mode 0 and in mode 3 without
    // 51 in via[22].
    int16_t exitLine;
    // Written to via[22]. The rows that hold 51 here are the ones described as shunting allowed,
    // or as coming from a line in a manual mode.
    int16_t via22;
    // Written to via[0]. Rows give kTrack12, the raw track numbers 12 or 13, or -1.
    int16_t viaAtPointer;
    int result;
    // The first thirteen rows and the last three keep the default -1. The four rows about the
    // second via list set 21.
    int16_t bVia0 = -1;  // the first entry of the second via list
};

}  // namespace

class AdmissionTest : public WorldTest {};

TEST_F(AdmissionTest, Table) {
    // Rows come in pairs that differ in one field. For example, six cars to kPlatform2 are refused
    // with "普" but admitted with "単" or "貨". They are admitted with "試" only while outMark stays
    // "試". From kTrack12 in mode 3, a via of 13 gives 1 for kPlatform2 but -1 for kPlatform1.
    const Case cases[] = {
        {"a candidate platform long enough", 0, kLineIn, kPlatform1, 4, "普", "普", "", "港町", 22, -1, -1, 0},
        {"not a candidate of the line", 0, kLineIn, kTrack12, 4, "普", "普", "", "港町", 22, -1, -1, -1},
        {"not a candidate in the manual modes either", 3, kLineIn, kTrack12, 4, "普", "普", "", "港町", 22, 51, -1, -1},
        {"longer than the usable length", 0, kLineIn, kPlatform1, 9, "単", "単", "", "港町", 22, -1, -1, -1},
        {"6 cars to a 4-car platform", 0, kLineIn, kPlatform2, 6, "普", "普", "", "港町", 22, -1, -1, -1},
        {"6 cars marked single car", 0, kLineIn, kPlatform2, 6, "単", "単", "", "港町", 22, -1, -1, 0},
        {"6 cars of freight", 0, kLineIn, kPlatform2, 6, "貨", "貨", "", "港町", 22, -1, -1, 0},
        {"test run staying a test run", 0, kLineIn, kPlatform2, 6, "試", "試", "", "港町", 22, -1, -1, 0},
        {"test run becoming a passenger train", 0, kLineIn, kPlatform2, 6, "試", "普", "", "港町", 22, -1, -1, -1},
        {"deadhead with a via left", 0, kLineIn, kPlatform2, 6, "回", "普", "x", "港町", 22, -1, kTrack12, 0},
        {"exit not reachable, automatic", 0, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 21, -1, -1, -1},
        {"exit not reachable, manual, shunting allowed", 3, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 21, 51, -1, 1},
        {"exit not reachable, manual, shunting not allowed", 3, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 21, -1, -1, -1},
        {"... but its via is track 12", 3, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 22, -1, 12, 1, 21},
        {"... its via is track 13 and p is not 1", 3, kTrack12, kPlatform2, 4, "普", "普", "", "港町", 22, -1, 13, 1, 21},
        {"... its via is track 13 and p is 1", 3, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 22, -1, 13, -1, 21},
        {"second via list's exit not reachable", 0, kTrack12, kPlatform1, 4, "普", "普", "", "港町", 22, -1, -1, -1, 21},
        {"from a line, terminating here", 3, kLineIn, kPlatform1, 4, "普", "普", "", "当駅止まり", 21, 51, -1, 1},
        {"from a line, going on", 3, kLineIn, kPlatform1, 4, "普", "普", "", "港町", 21, 51, -1, -1},
        {"on a platform the exit is not looked at", 0, kPlatform1, kTrack12, 4, "普", "普", "", "港町", 21, -1, -1, 0},
    };
    // Each row rebuilds the station before adding its train, so no row's train or settings carry
    // into the next.
    for (const Case& c : cases) {
        world::buildStation();
        gC.runFlg = c.runFlg;
        // Every row uses train number 5. Only the fields written below change between rows.
        int t = world::addTrain({.number = 5, .cars = c.cars});
        TrainRecord& r = trainTable[t];
        r.location = c.location;
        setText(r.inTypeName, c.inMark);
        setText(r.outTypeName, c.outMark);
        setText(r.inName, c.name);
        setText(r.inDestination, c.inDestination);
        r.exitLine = c.exitLine;
        r.via[22] = c.via22;
        r.via[0] = c.viaAtPointer;
        r.bVia[0] = c.bVia0;
        // The row's description is streamed after a failure, so the failing row can be found by
        // name.
        EXPECT_EQ(canEnterPlatform((int16_t)t, c.p), c.result) << c.what;
    }
}

// A "回" train with no inName, sent to a platform set to bansenKind 0, is admitted with 1 in mode 3
// and refused with -1 in mode 1. Once inTypeName is "普", it is refused in both modes.
TEST_F(AdmissionTest, DeadheadWithoutANameToATrackWithoutPlatform) {
    // Platform 3 without a platform edge: a track for passengers.
    for (int16_t mode : {3, 1}) {
        world::buildStation();
        gD.bansenKind[kPlatform3] = 0;
        gC.runFlg = mode;
        int t = world::addTrain({.number = 5, .mark = "回"});
        trainTable[t].location = kLineIn;
        setText(trainTable[t].outTypeName, "普");
        // The same 51 in via[22] that the table's shunting rows use.
        trainTable[t].via[22] = 51;
        EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform3), mode == 3 ? 1 : -1) << mode;
        // A passenger train there is refused in every mode.
        setText(trainTable[t].inTypeName, "普");
        EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform3), -1) << mode;
    }
}

// A closed kPlatform1 and a kPlatform2 held by train 6 both get 0 from canEnterPlatform. The -1
// for them comes only from checkZaisen.
TEST_F(AdmissionTest, ClosedOrOccupiedPlatformsAreLeftToRouteSetting) {
    int t = world::addTrain({.number = 5});
    trainTable[t].location = kLineIn;
    gC.closedPlatform[kPlatform1] = 1;
    int other = world::addTrain({.number = 6});
    world::standAt((int16_t)other, kPlatform2);
    EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform1), 0);
    EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform2), 0);
    EXPECT_EQ(checkZaisen(kPlatform1), -1);  // route setting is what refuses them
    EXPECT_EQ(checkZaisen(kPlatform2), -1);
}

TEST_F(AdmissionTest, APlatformHeldByAStandingTrainIsOfferedWhateverThatTrainWaitsFor) {
    // Who stands there is route setting's matter: the choice is taken and the train waits at its home
    // signal until the platform clears, whether the train there waits for its partner, for its
    // departure or has finished.
    for (int16_t stateThere : {6, 11, 21}) {
        for (int16_t runFlg : {0, 3}) {
            for (int16_t from : {kLineIn, kTrack12}) {
                SCOPED_TRACE(testing::Message() << "state " << stateThere << ", mode " << runFlg << ", from " << from);
                world::buildStation();
                gC.runFlg = runFlg;
                const int other = world::addTrain({.number = 6});
                world::standAt((int16_t)other, kPlatform2, stateThere);
                // cleanZaisen runs after train 6 is placed and before the candidate train is
                // added.
                cleanZaisen();
                const int t = world::addTrain({.number = 5});
                trainTable[t].location = from;
                trainTable[t].via[22] = 51;
                // Both the held kPlatform2 and the free kPlatform1 get 0 in every combination.
                EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform2), 0);
                EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform1), 0);
            }
        }
    }
}

TEST_F(AdmissionTest, BadArgumentsAreRefused) {
    int t = world::addTrain({.number = 5});
    trainTable[t].location = kLineIn;
    // Platform numbers 30 and -1 are refused, and so is train index -1.
    EXPECT_EQ(canEnterPlatform((int16_t)t, 30), -1);
    EXPECT_EQ(canEnterPlatform((int16_t)t, -1), -1);
    EXPECT_EQ(canEnterPlatform(-1, kPlatform1), -1);
    // A train standing at location 77 is refused as well, even for a platform that was admitted a
    // moment earlier.
    trainTable[t].location = 77;
    EXPECT_EQ(canEnterPlatform((int16_t)t, kPlatform1), -1);
}
