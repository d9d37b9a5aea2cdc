// The fixture of the step tests: the scenario station with its sounds, the log in a fresh folder, and
// a recorder of the trains' state changes tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "kit/sound.h"
#include "tables/sound_play.h"
#include "sim/step.h"
#include "state/game_data.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/game_loop.h"
#include "tests/support/world_builder.h"
#include "tests/support/world_test.h"

using loop::GameTime;

// One change of a train's state, with the clock of the step that made it.
struct StateChange {
    GameTime at;
    int train;
    int state;
    friend bool operator==(const StateChange&, const StateChange&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const StateChange& c) {
    return out << "{" << c.at << " train " << c.train << " -> " << c.state << "}";
}

class StepTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world::buildScenarioStation();
        world::loadTestSounds();
    }
    // Runs up to `ticks` ticks and notes every state change of the trains; stops early once all of
    // them are gone (state -1).
    std::vector<StateChange> runWatching(std::initializer_list<int> trains, int ticks) {
        std::vector<int> watched(trains);
        std::vector<int> last;
        for (int t : watched) last.push_back(trainTable[t].state);
        std::vector<StateChange> out;
        for (int n = 0; n < ticks; ++n) {
            GameTime at = loop::now();
            loop::stepOnly();
            int gone = 1;
            for (size_t k = 0; k < watched.size(); ++k) {
                int s = trainTable[watched[k]].state;
                if (s != last[k]) out.push_back({at, watched[k], s});
                last[k] = s;
                if (s != -1) gone = 0;
            }
            loop::advanceClock();
            if (gone) break;
        }
        return out;
    }
    // Runs until the train's state is s after a step: the clock of that step, {-1, -1} past the limit.
    GameTime untilState(int train, int s, int limit = 33 * 60) {
        return loop::runUntil([&] { return trainTable[train].state == s; }, limit);
    }
    // The sound numbers played since the last clearSoundPlays, oldest first.
    static std::vector<int> playedSounds() {
        std::vector<int> out;
        for (int k = 0; k < soundPlayCount(); ++k) {
            SoundPlayRecord r{};
            if (soundPlayAt(k, &r) != 0) continue;
            for (int nn = 1; nn <= 32; ++nn) {
                if (soundHandle[nn + 9] == r.handle) out.push_back(nn);
            }
        }
        return out;
    }
    static int played(int number) {
        for (int n : playedSounds()) {
            if (n == number) return 1;
        }
        return 0;
    }
    // The occupancy mode of the train at the location, 0 when it is not entered there.
    static int slotOf(int location, int train) {
        const ZaisenEntry& e = gD.zaisenTable[location];
        for (int s = 0; s < e.count && s < 4; ++s) {
            if (e.slot[s].train == train) return e.slot[s].mode;
        }
        return 0;
    }
};
