// A game of the sample station played on screen: the 2023 edition on SDL's dummy video driver with the
// software renderer, in this process, its player scripted through the kit's input: the title, START
// at 08:00 at the top speed, two game minutes in the manual mode with a route set by clicks, the pause
// menu, SAVE AND QUIT into slot 1, the title again and QUIT. Each screen is saved as a PNG and checked
// at known pixels. VD_E2E_SHOTS=<folder> keeps the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "kit/kit.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/game_data.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/contrast.h"
#include "tests/support/sample_run.h"

namespace {

constexpr int kGiveUpFrame = 20000;
// The title menu: start time 1 (08:00), speed 9, START and QUIT (centres of their hit rectangles).
constexpr int kStart1X = 1162 + 99, kStart1Y = 284 + 16, kSpeed9X = 1702 + 25, kSpeed9Y = 675 + 25;
constexpr int kStartX = 174 + 192, kStartY = 602 + 40, kQuitX = 174 + 192, kQuitY = 887 + 40;
// The pause menu's SAVE AND QUIT.
constexpr int kSaveQuitX = 900, kChoiceY = 512;

struct Shot {
    std::map<std::pair<int, int>, uint32_t> pixels;  // what the probes read
    int taken = 0;
};

struct ScreenPlayer {
    e2e::Hands hands;
    int step = 0, probe = -1, wait = 0;
    int startMinute = -1, routeSet = 0, firstRun = 0;
    std::pair<int, int> clockBox{0, 0};
    std::string shots;
    std::map<std::string, Shot> seen;

    uint32_t pixel(int x, int y) {
        if (probe == -1) probe = MakeSoftImage(1, 1);
        int r = 0, g = 0, b = 0;
        GetDrawScreenSoftImage(x, y, x + 1, y + 1, probe);
        GetPixelSoftImage(probe, 0, 0, &r, &g, &b);
        return (uint32_t)(r << 16 | g << 8 | b);
    }
    // The screen as it was flipped: saved, and read at the points the test checks.
    void take(const std::string& name, std::initializer_list<std::pair<int, int>> points) {
        Shot& s = seen[name];
        for (auto p : points) s.pixels[p] = pixel(p.first, p.second);
        s.taken = 1;
        SaveDrawScreenToPNG(0, 0, 1920, 1024, (shots + "/" + name + ".png").c_str());
    }

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        if (wait > 0) {
            wait -= 1;
            return 0;
        }
        switch (step) {
            case 0:  // the title of the first run
                if (programPhase == 1 && titleMenu.frame > 10) {
                    firstRun = runCount;
                    probe = -1;
                    take("title", {{300, 642}, {300, 927}, {1000, 300}, {1163, 302}, {kSpeed9X, kSpeed9Y}});
                    hands.click(f, kStart1X, kStart1Y);
                    step = 1;
                }
                break;
            case 1:
                hands.click(f, kSpeed9X, kSpeed9Y);
                step = 2;
                break;
            case 2:
                take("title_chosen", {{1163, 302}, {kSpeed9X, kSpeed9Y}});
                hands.click(f, kStartX, kStartY);
                step = 3;
                break;
            case 3:  // the game: a route set by clicks, then two game minutes
                if (!e2e::inGame()) break;
                if (startMinute < 0) startMinute = gD.clockMinute;
                if (!routeSet) return setRoute(f);
                if (gD.clockMinute >= startMinute + 2) {
                    take("game", {{gD.hdr[kHdrClockBoxX] + 4, gD.hdr[kHdrClockBoxY] + 4}});
                    clockBox = {gD.hdr[kHdrClockBoxX] + 4, gD.hdr[kHdrClockBoxY] + 4};
                    hands.key(f, KEY_INPUT_ESCAPE);
                    step = 4;
                }
                break;
            case 4:
                if (e2e::inPauseMenu(1)) {
                    wait = 5;
                    step = 5;
                }
                break;
            case 5:
                take("pause", {{900, 512}, {1370, 512}, {1750, 512}, clockBox});
                hands.click(f, kSaveQuitX, kChoiceY);
                step = 6;
                break;
            case 6:
                if (e2e::inPauseMenu(2)) {
                    wait = 5;
                    step = 7;
                }
                break;
            case 7:
                take("save_list", {{640 + 19 + 122, 192 + 112 + 105}, {640 + 19 + 1, 192 + 112 + 105},
                                   {640 + 748 + 128, 192 + 50 + 24}, {640 + 748 + 3, 192 + 50 + 24}});
                // The mouse leaves the slot it rests on, and Tab gives the back button the focus.
                sample::mouseAt(1100, 220);
                step = 70;
                break;
            case 70:
                hands.key(f, KEY_INPUT_TAB);
                wait = 8;
                step = 71;
                break;
            case 71: {
                take("save_list_focus", {{640 + 748 + 3, 192 + 50 + 24}});
                int x = 0, y = 0;
                e2e::listCell(85, &x, &y);
                hands.click(f, x, y);
                step = 8;
                break;
            }
            case 8:  // the next run: its splash fades in first, the title menu counts its frames anew
                if (runCount != firstRun && programPhase == 1 && titleMenu.frame <= 2) step = 9;
                break;
            case 9:
                if (programPhase == 1 && titleMenu.frame > 10) {
                    probe = -1;
                    take("title_again", {{300, 642}, {300, 927}, {1000, 300}});
                    hands.click(f, kQuitX, kQuitY);
                    step = 10;
                }
                break;
            default: break;
        }
        return 0;
    }

    // The first train that asks for its platform goes to the first one it may enter.
    int setRoute(int f) {
        if (gD.selection >= 0) {
            for (int p = 1; p <= lastPlatform; ++p) {
                if (gD.trackTimer[p] != 200) continue;
                int x = 0, y = 0;
                e2e::locationCentre(p, &x, &y);
                hands.click(f, x, y);
                routeSet = 1;
                startMinute = gD.clockMinute;
                return 0;
            }
            return 0;
        }
        if (e2e::clickWaitingTrain(hands, f)) return 0;
        return 0;
    }
};

}  // namespace

TEST(SampleScreen, TitleStartTwoMinutesPauseSaveQuitTitle) {
    std::string folder = sample::enterPlayCopy("sample_screen");
    ASSERT_FALSE(folder.empty());
    static ScreenPlayer player;
    player = ScreenPlayer{};
    player.shots = e2e::useSdlDummyScreens(folder);
    int result = sample::play(Deliverable::Ed2023, [](int f) { return player.watch(f); }, 1);
    EXPECT_EQ(result, 0) << "see " << folder << "/Vd2023x.log";
    EXPECT_EQ(player.step, 10) << "the player got no further";
    auto at = [](const char* name, int x, int y) { return player.seen[name].pixels[{x, y}]; };
    for (const char* title : {"title", "title_again"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(player.seen[title].taken);
        EXPECT_EQ(at(title, 300, 642), 0x299255u);   // START, green, lit by the focus the menu opens with
        EXPECT_EQ(at(title, 300, 927), 0x762828u);   // QUIT, red
        EXPECT_EQ(at(title, 1000, 300), 0x2B333Fu);  // the options panel
    }
    // The chosen start time is ticked and speed 9 marked.
    ASSERT_TRUE(player.seen["title_chosen"].taken);
    EXPECT_NE(at("title_chosen", 1163, 302), at("title", 1163, 302));
    EXPECT_NE(at("title_chosen", kSpeed9X, kSpeed9Y), at("title", kSpeed9X, kSpeed9Y));
    // The game's clock box, and the same box dimmed behind the pause menu's row of choices.
    ASSERT_TRUE(player.seen["game"].taken);
    const auto [cx, cy] = player.clockBox;
    EXPECT_EQ(at("game", cx, cy), 0xDDDED9u);
    ASSERT_TRUE(player.seen["pause"].taken);
    uint32_t dimmed = at("pause", cx, cy);
    EXPECT_NE(dimmed, 0xDDDED9u);
    EXPECT_EQ(at("pause", 1370, 512), at("pause", 1750, 512));  // two choice buttons alike
    EXPECT_GT(at("pause", 1370, 512) & 0xFF, 0xC0u);
    // The save list: slot 1 empty, and under the pointer that the click on SAVE AND QUIT left there, so
    // framed in the hover colour (a click there saves in it); the back button dark.
    ASSERT_TRUE(player.seen["save_list"].taken);
    EXPECT_EQ(at("save_list", 640 + 19 + 122, 192 + 112 + 105), 0xBFBEB4u);
    EXPECT_EQ(at("save_list", 640 + 19 + 1, 192 + 112 + 105), 0xF7C2F1u);
    EXPECT_EQ(at("save_list", 640 + 748 + 128, 192 + 50 + 24), 0x3C3C46u);
    // Under the focus its glow stands out plainly on the light panel.
    ASSERT_TRUE(player.seen["save_list_focus"].taken);
    const uint32_t glow = at("save_list", 640 + 748 + 3, 192 + 50 + 24);
    const uint32_t lit = at("save_list_focus", 640 + 748 + 3, 192 + 50 + 24);
    EXPECT_GE(contrast(glow, lit), 3.0) << std::hex << glow << " " << lit;
    EXPECT_FALSE(e2e::readFile("SaveData/Vd2023sv01.bin").empty()) << "the game was saved in slot 1";
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}
