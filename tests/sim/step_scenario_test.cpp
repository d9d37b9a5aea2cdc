// Whole journeys through the step in the scenario station, tick by tick with the clock of the game
// loop: appearance, the home signal, arrival, standing time, departure and exit; reversal, a split, a
// coupling by a shunting move, a wait for an occupied platform, a move to a station track and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/occupancy.h"
#include "sim/run_numbers.h"
#include "state/record_text.h"
#include "tests/sim/step_test.h"

namespace {

using world::kLineIn;
using world::kLineOut;
using world::kPlatform1;
using world::kPlatform2;
using world::kPlatform3;
using world::kTrack12;

class ScenarioTest : public StepTest {};

// Scenario 1: the 06:10 arrival at platform 1, leaving at 06:12 over line 22.
int firstScenarioTrain() {
    return world::addTrain({.number = 1234, .planned = kPlatform1, .arrive = 370, .depart = 372, .runNo0 = 11});
}

}  // namespace

TEST_F(ScenarioTest, TrainRunsFromItsEntranceToAPlatformAndOutAtTheExit) {
    int t = firstScenarioTrain();
    std::vector<StateChange> changes = runWatching({t}, 33 * 20);
    std::vector<StateChange> expected = {
        {{366, 10}, t, 3},   // placed on line 23 at tick 10 of its activation minute (10 mod 6 = 4)
        {{367, 22}, t, 8},   // first move three minutes before its arrival, from tick 3 x 4 + 10
        {{367, 32}, t, 1},   // at the home signal ten nodes on (state 7) and given its route at once
        {{369, 23}, t, 11},  // 57 nodes on at its stop node: arrived, waiting for its departure
        {{372, 4}, t, 1},    // listed at tick 4 of its departure minute (direction +1) and routed
        {{374, 7}, t, -1},   // six ticks standing, 63 nodes to the exit stop node of line 22
    };
    EXPECT_EQ(changes, expected);
}

// The trace of scenario 1 at log level 2, without the wall-clock date of each line, against the
// transcript kept beside this test (CP932, as the log writes it). VD_REGENERATE_TRANSCRIPTS=1 writes
// the transcript anew from this run; read it through before committing it.
TEST_F(ScenarioTest, TraceOfTheFirstScenarioMatchesItsTranscript) {
    gC.logLevel = 2;
    int t = firstScenarioTrain();
    runWatching({t}, 33 * 20);
    ASSERT_EQ(trainTable[t].state, -1);
    std::string trace;
    for (const std::string& m : logMessages()) trace += m + "\n";

    std::string path = std::string(VD_TRANSCRIPT_DIR) + "/scenario1_trace.txt";
    const char* regenerate = std::getenv("VD_REGENERATE_TRANSCRIPTS");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << trace;
        ASSERT_TRUE(out.good()) << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing transcript " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(trace, expected.str());
}
