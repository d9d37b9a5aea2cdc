// The editions' later start states on screen: each edition (2023, 2024, 2025) of the build's play
// folder on SDL's dummy video driver with the software renderer, started at 08:02 from the title menu.
// The trains standing in the station then come from the start-time snapshot, whose track labels and
// departure boards the data tool wrote; the first frames of the game must show their destinations:
// the platform label's destination box holds a name, not only its empty face, and the platform's
// board shows its destination in LED orange. VD_E2E_SHOTS=<folder> keeps the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit/kit.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/train_record.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"

namespace {

constexpr int kGiveUpFrame = 3000;
// The codes a label or a board line holds in place of a name: shunting, freight, not found.
constexpr int kShunt = 53, kFreight = 54, kNotFound = 63;

struct Rgb {
    int r, g, b;
};

// One platform seen in the first frames: where its label's name box and its board's destination
// strip lie, and what the screen showed there.
struct Platform {
    int p = -1, train = -1;
    int boxX = 0, boxY = 0, boardX = 0, boardY = 0;
    int boxMarks = 0, boxFace = 0, boardLit = 0;  // dark pixels of the name, light ones of its face
};

struct StartPlayer {
    e2e::Hands hands;
    int step = 0, probe = -1, inGameFrames = 0, startMinute = -1;
    std::string shots, product;
    Platform seen;

    Rgb pixel(int x, int y) {
        if (probe == -1) probe = MakeSoftImage(1, 1);
        Rgb c{};
        GetDrawScreenSoftImage(x, y, x + 1, y + 1, probe);
        GetPixelSoftImage(probe, 0, 0, &c.r, &c.g, &c.b);
        return c;
    }

    // A platform whose standing train has a label naming a destination and is the current line of
    // the platform's board with a destination, no roll under way; -1 none.
    static int platformToLookAt() {
        for (int p = 1; p <= lastPlatform; ++p) {
            int t = gD.labelTrain[p].slot1;
            const int16_t* board = gD.boardState[p];
            if (t < 0 || board[0] != t || board[1] != 0) continue;
            int label = gD.labelText[p][0].destIndex, line = gD.boardText[p][0].destIndex;
            if (label == kShunt || label == kNotFound || line == kShunt || line == kFreight) continue;
            if (gD.locLayout[p][0] == 0 || gD.boardLayout[p][0] == 0) continue;
            return p;
        }
        return -1;
    }

    // The name box (x + 88, y)-(x + 188, y + 24) of the label and the board's destination strip at
    // (x - 1, y + 55), 146 x 32, read inside their edges.
    void look(int p) {
        seen.p = p;
        seen.train = gD.labelTrain[p].slot1;
        seen.boxX = gD.locLayout[p][0] + 88;
        seen.boxY = gD.locLayout[p][1];
        seen.boardX = gD.boardLayout[p][0] - 1;
        seen.boardY = gD.boardLayout[p][1] + 55;
        for (int y = seen.boxY + 2; y < seen.boxY + 22; ++y)
            for (int x = seen.boxX + 2; x < seen.boxX + 98; ++x) {
                Rgb c = pixel(x, y);
                if (c.r + c.g + c.b > 600) seen.boxFace += 1;
                else if (c.r + c.g + c.b < 360) seen.boxMarks += 1;
            }
        for (int y = seen.boardY + 2; y < seen.boardY + 30; ++y)
            for (int x = seen.boardX + 2; x < seen.boardX + 144; ++x) {
                Rgb c = pixel(x, y);
                if (c.r > 200 && c.g > 90 && c.g < 200 && c.b < 90) seen.boardLit += 1;
            }
        SaveDrawScreenToPNG(0, 0, 1920, 1024, (shots + "/" + product + "_0802.png").c_str());
    }

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        switch (step) {
            case 0:  // the title: start time 1, then START
                if (programPhase == 1 && titleMenu.frame > 10) {
                    hands.clickMenuButton(f, 1);
                    step = 1;
                }
                break;
            case 1: {
                hands.clickMenuButton(f, 58);
                step = 2;
                break;
            }
            case 2:  // the game's first frames, at the start minute
                if (!e2e::inGame()) break;
                if (startMinute < 0) startMinute = gD.clockMinute;
                if (++inGameFrames < 3) break;
                if (int p = platformToLookAt(); p >= 0) {
                    look(p);
                    step = 3;
                    return 1;  // the window is closed
                }
                if (inGameFrames > 200) return 1;
                break;
            default: break;
        }
        return 0;
    }
};

class StartStateScreen : public ::testing::TestWithParam<Deliverable> {};

}  // namespace

TEST_P(StartStateScreen, TrainsStandingAt0802ShowTheirDestinations) {
    const Deliverable edition = GetParam();
    const std::string product = std::string(sample::programName(edition)).substr(0, 6);
    std::string folder = sample::enterPlayCopy("start_state_" + product);
    ASSERT_FALSE(folder.empty());
    static StartPlayer player;
    player = StartPlayer{};
    player.product = product;
    player.shots = e2e::useSdlDummyScreens(folder);
    sample::play(edition, [](int f) { return player.watch(f); }, 1);
    ASSERT_EQ(player.startMinute, activeProfile().snapshotStartMinute[0]) << "the game did not start at 08:02";
    ASSERT_EQ(player.step, 3) << "no standing train with a destination on its label and board; see " << folder;
    const Platform& s = player.seen;
    SCOPED_TRACE("platform " + std::to_string(s.p) + ", train " + std::to_string(trainTable[s.train].trainNo));
    // The name box: its light face with a name drawn into it.
    EXPECT_GT(s.boxFace, 100) << "the name box at " << s.boxX << "," << s.boxY;
    EXPECT_GT(s.boxMarks, 40) << "an empty destination box at " << s.boxX << "," << s.boxY;
    // The board's destination in LED orange.
    EXPECT_GT(s.boardLit, 40) << "no destination on the board at " << s.boardX << "," << s.boardY;
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, StartStateScreen,
                         ::testing::Values(Deliverable::Ed2023, Deliverable::Ed2024, Deliverable::Ed2025),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(sample::programName(info.param)).substr(0, 6);
                         });
