// The sample panel's layout as the player sees it on the build's own play folder: the 2023 edition on
// SDL's dummy video driver, in this process, started from the title.
// - 自動１ from 10:00 to 11:15: the platform labels (a four-digit number's "ﾚ" beside the type chip,
//   a time with a two-digit hour beside the status tag, the shunting move's label);
// - 自動１ through the day on the headless kit: every score pop-up keeps off the labels and the
//   platform numbers;
// - 手動 from 08:02: a standing train chosen for an instruction, the box with its siding buttons;
// - 自動２ with delay recovery from 15:00 to its goal: the progress row on the afternoon sky, the
//   result screen's recovery time and its keyboard focus, and the completion movie's captions.
// VD_E2E_SHOTS=<folder> keeps the screenshots for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/instr_buttons.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "sim/occupancy.h"
#include "sim/scoring.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/contrast.h"
#include "tests/support/sample_run.h"
#include "tests/support/screenshot.h"

namespace {

// The title's buttons: start times 1..6, 自動１ (7), 自動２ (8), 遅延回復 (9), speed 9 (34), START (58).
constexpr int kAutoOne = 7, kAutoTwo = 8, kRecovery = 9, kSpeed9 = 34, kStart = 58;

struct Rect {
    int x, y, w, h;
    bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// A scripted game: the title's choices (each button clicked unless it is already as wanted), then the
// game watched frame by frame until `inGame` returns 1, then the window is closed.
struct Player {
    e2e::Hands hands;
    int startTime = 1;
    std::vector<std::pair<int, int>> wanted;  // {button, 0 or 1}
    std::function<int(int f, e2e::Hands& h)> watchGame;
    int step = 0, choice = 0, done = 0;
    int watch(int f) {
        if (f >= 40000) return 1;
        if (hands.apply(f)) return 0;
        if (step == 0) {
            if (programPhase != 1 || titleMenu.frame <= 10) return 0;
            if (!menuChecked[startTime]) return hands.clickMenuButton(f, startTime), 0;
            while (choice < (int)wanted.size() && menuChecked[wanted[choice].first] == wanted[choice].second) ++choice;
            if (choice < (int)wanted.size()) return hands.clickMenuButton(f, wanted[choice].first), 0;
            hands.clickMenuButton(f, kStart);
            step = 1;
            return 0;
        }
        if (watchGame(f, hands)) {
            done = 1;
            return 1;
        }
        return 0;
    }
};

// The 2023 edition on SDL's dummy driver (sdl 1) or the headless kit (0).
int playEdition(Player& p, int sdl = 1) {
    static Player* current = nullptr;
    current = &p;
    return sample::play(Deliverable::Ed2023, [](int f) { return current->watch(f); }, sdl);
}

std::string shotIn(const std::string& folder, const char* name) { return folder + "/" + name + ".png"; }

int near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > tolerance) return 0;
    return 1;
}

// The first column of a sheet's rectangle that holds an opaque pixel (w when none).
int firstDrawnColumn(const Shot& sheet, int x, int y, int w, int h) {
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            if (sheet.alphaAt(x + i, y + j) > 0) return i;
    return w;
}

// The columns right before x, over rows y .. y + h - 1, that show only the ground (the pixel of the
// same column a row above): how far what is drawn left of x stands from it.
int clearColumnsBefore(const Shot& s, int x, int y, int h) {
    int n = 0;
    for (int col = x - 1; col > x - 30; --col, ++n)
        for (int row = y; row < y + h; ++row)
            if (!near(s.at(col, row), s.at(col, y - 1), 6)) return n;
    return n;
}

// The columns from x on that show only the ground, the same way.
int clearColumnsAfter(const Shot& s, int x, int y, int h) {
    int n = 0;
    for (int col = x; col < x + 30; ++col, ++n)
        for (int row = y; row < y + h; ++row)
            if (!near(s.at(col, row), s.at(col, y - 1), 6)) return n;
    return n;
}

// A platform label as the frame drew it.
struct Label {
    int p, x, y, type, status, shunting;
};

// The place a label and its strip take (the strip begins with the platform's number, 48 before the
// label's x, and ends after its status tag, at x + 325, a pixel or two round its rows).
Rect labelStrip(int x, int y) { return {x - 48, y - 2, 48 + 325, 28}; }


}  // namespace

// Platform labels at 10:06 and 11:13 to 11:14, when the rapid 3009 shunts from platform 3 to 留置2:
// every four-digit number's "ﾚ" and every time stands clear of the chip after it, every label begins at
// its platform's number, and the shunting move's name box shows a picture.
TEST(PanelLayout, LabelsStandClearOfTheirChips) {
    std::string folder = sample::enterPlayCopy("panel_layout_labels");
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(e2e::writeFile("Vd2023d.cnf", "dbgspd=1\n"), 0);
    const std::string shots = e2e::useSdlDummyScreens(folder);
    Player p;
    p.startTime = 2;
    p.wanted = {{kAutoOne, 1}, {kSpeed9, 1}};
    std::vector<std::pair<std::string, std::vector<Label>>> taken;
    p.watchGame = [&](int, e2e::Hands&) {
        if (!e2e::inGame()) return 0;
        const int m = gD.clockMinute;
        if (gD.clockTick == 5 && (m == 10 * 60 + 6 || m == 11 * 60 + 13 || m == 11 * 60 + 14)) {
            char name[32];
            std::snprintf(name, sizeof name, "labels_%02d%02d", m / 60, m % 60);
            std::vector<Label> labels;
            for (int r = 1; r <= lastPlatform; ++r) {
                if (gD.labelTrain[r].slot1 < 0 || gD.locLayout[r][0] == 0) continue;
                const TrackLabel& l = gD.labelText[r][0];
                char number[sizeof l.numberText + 1];
                recordText(l.numberText, number);
                labels.push_back({r, gD.locLayout[r][0], gD.locLayout[r][1], l.typeIndex, l.status,
                                  std::strcmp(number, "入換列車") == 0});
            }
            taken.push_back({shotIn(shots, name), labels});
            SaveDrawScreenToPNG(0, 0, 1920, 1024, taken.back().first.c_str());
        }
        return m >= 11 * 60 + 15 ? 1 : 0;
    };
    playEdition(p);
    ASSERT_EQ(taken.size(), 3u);
    const Shot chips = readPicture("Vd2023a/Vd2023PngDataC.png"), tags = readPicture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(chips.width, 1024u);
    ASSERT_EQ(tags.width, 1024u);
    int labels = 0, shunting = 0;
    for (const auto& [file, shown] : taken) {
        SCOPED_TRACE(file);
        const Shot s = readShot(file);
        ASSERT_EQ(s.width, 1920u);
        for (const Label& l : shown) {
            SCOPED_TRACE("platform " + std::to_string(l.p));
            labels += 1;
            shunting += l.shunting;
            const int chipX = l.x + 60 + firstDrawnColumn(chips, 512 + 28 * l.type, 360, 28, 24);
            const int tagX = l.x + 243 + firstDrawnColumn(tags, 896, 24 * l.status, 80, 24);
            EXPECT_GE(clearColumnsBefore(s, chipX, l.y, 24), 5) << "the train number against the type chip";
            EXPECT_GE(clearColumnsBefore(s, tagX, l.y, 24), 5) << "the time against the status tag";
            // The platform's number plate heads the label, and the train number begins after it.
            EXPECT_TRUE(near(s.at(l.x - 44, l.y + 3), 0x1E3C82, 16)) << std::hex << s.at(l.x - 44, l.y + 3);
            EXPECT_GE(clearColumnsAfter(s, l.x - 26, l.y, 24), 4) << "the train number's start";
            int ink = 0;
            for (int y = l.y + 2; y < l.y + 22; ++y)
                for (int x = l.x + 90; x < l.x + 186; ++x) {
                    const uint32_t c = s.at(x, y);
                    ink += (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF) < 300;
                }
            EXPECT_GT(ink, 20) << "the name box's picture";
        }
    }
    EXPECT_GE(labels, 6);
    EXPECT_GE(shunting, 1) << "no shunting move's label";
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}

// A whole day in 自動１ on the headless kit: every score pop-up (its 28-pixel digits, 36 high, from
// 22 above its node, beside it as the pop-ups stand) keeps off every platform's label strip, which
// holds the platform's number.
TEST(PanelLayout, ScorePopupsKeepOffTheLabelsAndPlatformNumbers) {
    std::string folder = sample::enterPlayCopy("panel_layout_popups");
    ASSERT_FALSE(folder.empty());
    Player p;
    p.startTime = 0;
    p.wanted = {{kAutoOne, 1}, {kSpeed9, 1}};
    int popups = 0;
    std::vector<std::string> met;
    p.watchGame = [&](int, e2e::Hands&) {
        if (!e2e::inGame()) return 0;
        for (int loc = 0; loc < kLocations; ++loc)
            for (int side = 0; side < 2; ++side) {
                const ScorePopup& q = scorePopup[loc][side];
                // Drawn and aged once in the frame that set it.
                if (q.timer != kScorePopupTicks - 1 || q.node < 0 || q.node >= gD.nodeCount) continue;
                popups += 1;
                const int digits = q.points >= 10000 ? 5 : q.points >= 1000 ? 4 : q.points >= 100 ? 3 : q.points >= 10 ? 2 : 1;
                const int x = side == 0 ? gD.nodeX[q.node] + 40 : gD.nodeX[q.node] - 48 - 28 * digits;
                const Rect pop{x, gD.nodeY[q.node] - 22, 28 * digits, 36};
                for (int r = 1; r <= lastPlatform; ++r) {
                    if (gD.locLayout[r][0] == 0 || gD.bansenKind[r] <= 0) continue;
                    if (!pop.meets(labelStrip(gD.locLayout[r][0], gD.locLayout[r][1]))) continue;
                    char line[96];
                    std::snprintf(line, sizeof line, "%02d:%02d pop-up at %d,%d on platform %d's label", gD.clockMinute / 60,
                                  gD.clockMinute % 60, pop.x, pop.y, r);
                    met.push_back(line);
                }
            }
        return gD.clockMinute >= 24 * 60 ? 1 : 0;
    };
    playEdition(p, 0);
    EXPECT_GT(popups, 100);
    EXPECT_TRUE(met.empty()) << met.size() << " pop-ups, the first: " << met.front();
    if (!HasFailure()) sample::removePlayCopy(folder);
}

// 手動 from 08:02: a standing train chosen for an instruction. The editions' 留置2 button stands across
// the box's top edge: the box's tab surrounds it with the box's face, and it wears the siding buttons'
// face, as 留置1 does on the box's lower row, unlike the cancel button.
TEST(PanelLayout, InstructionBoxHoldsItsSidingButtons) {
    std::string folder = sample::enterPlayCopy("panel_layout_instruction");
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(e2e::writeFile("Vd2023d.cnf", "dbgspd=1\n"), 0);
    const std::string shots = e2e::useSdlDummyScreens(folder);
    Player p;
    p.startTime = 1;
    p.wanted = {{kAutoOne, 0}, {kAutoTwo, 0}, {kRecovery, 0}};
    int clickedAt = -1, shown = 0;
    InstrButton siding1{}, siding2{};
    p.watchGame = [&](int f, e2e::Hands& h) {
        if (!e2e::inGame()) return 0;
        if (clickedAt < 0) {
            for (int r = 1; r <= lastPlatform; ++r) {
                if (findStandingTrain((int16_t)r) < 0) continue;
                int x = 0, y = 0;
                e2e::locationCentre(r, &x, &y);
                h.click(f, x, y);
                clickedAt = f;
                return 0;
            }
            return 0;
        }
        if (gD.selection <= -100 && f > clickedAt + 8 && instrButton[0].shown && instrButton[1].shown) {
            SaveDrawScreenToPNG(0, 0, 1920, 1024, shotIn(shots, "instruction").c_str());
            siding1 = instrButton[0];
            siding2 = instrButton[1];
            shown = 1;
            return 1;
        }
        return f > clickedAt + 200 ? 1 : 0;
    };
    playEdition(p);
    ASSERT_EQ(shown, 1);
    const Shot s = readShot(shotIn(shots, "instruction"));
    ASSERT_EQ(s.width, 1920u);
    const int boxX = gD.hdr[kHdrInstrBoxX], boxY = gD.hdr[kHdrInstrBoxY];
    EXPECT_LT(siding2.y, boxY);
    EXPECT_GT(siding2.y + siding2.h, boxY) << "the 留置2 button across the box's top edge";
    constexpr uint32_t kBoxFace = 0xC8D2F0;
    int outside = 0;
    // Two pixels round the button's left, top and right, within the tab.
    for (int y = siding2.y - 2; y < siding2.y + siding2.h; ++y)
        for (int x = siding2.x - 2; x < siding2.x + siding2.w + 2; ++x) {
            const bool ring = y < siding2.y || x < siding2.x || x >= siding2.x + siding2.w;
            if (ring) outside += !near(s.at(x, y), kBoxFace, 4);
        }
    EXPECT_EQ(outside, 0) << "pixels round 留置2 that are not the box's face";
    const uint32_t face1 = s.at(siding1.x + 4, siding1.y + 4), face2 = s.at(siding2.x + 4, siding2.y + 4);
    const uint32_t cancel = s.at(boxX + 351 + 4, boxY + 25 + 4);
    EXPECT_EQ(face1, face2) << std::hex << face1 << " " << face2;
    EXPECT_FALSE(near(face1, cancel, 10)) << std::hex << face1 << " " << cancel;
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}

// 自動２ with delay recovery from 08:00, the shortest recovery game: the progress row reads at 4.5:1 or
// more on the sky it stands on (the picture tests hold it against every sky of the day);
// on the result screen each digit of the recovery time stands on the strip's ground with nothing
// beside it, and the button the keyboard's focus goes to lights up plainly.
TEST(PanelLayout, DelayRecoveryRowAndTheResultScreen) {
    std::string folder = sample::enterPlayCopy("panel_layout_recovery");
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(e2e::writeFile("Vd2023d.cnf", "dbgspd=1\n"), 0);
    const std::string shots = e2e::useSdlDummyScreens(folder);
    Player p;
    p.startTime = 1;
    p.wanted = {{kRecovery, 1}, {kAutoTwo, 1}, {kSpeed9, 1}};
    int rowShot = 0, resultFrame = -1, recovered = 0, rowMinute = 0;
    const int movieFrame = e2e::keepsScreens() ? 1100 : 0;  // the movie's second caption, to look at
    p.watchGame = [&](int f, e2e::Hands& h) {
        if (e2e::inGame() && !rowShot && gD.onTimeStreak >= 3 && gD.recoveryTime == 0 && gD.clockTick == 5) {
            SaveDrawScreenToPNG(0, 0, 1920, 1024, shotIn(shots, "recovery_row").c_str());
            rowMinute = gD.clockMinute;
            rowShot = 1;
        }
        if (!e2e::onResultScreen()) return 0;
        recovered = gD.recoveryTime;
        if (resultFrame < 0) resultFrame = f;
        // The first transition of the slideshow is over by then.
        if (f == resultFrame + 100) SaveDrawScreenToPNG(0, 0, 1920, 1024, shotIn(shots, "result").c_str());
        if (f == resultFrame + 102) h.key(f, KEY_INPUT_TAB);
        if (f == resultFrame + 115) SaveDrawScreenToPNG(0, 0, 1920, 1024, shotIn(shots, "result_focus").c_str());
        if (movieFrame && f == resultFrame + movieFrame)
            SaveDrawScreenToPNG(0, 0, 1920, 1024, shotIn(shots, "result_movie").c_str());
        return f >= resultFrame + std::max(movieFrame, 116) ? 1 : 0;
    };
    playEdition(p);
    ASSERT_EQ(rowShot, 1);
    ASSERT_GT(recovered, 0);

    const Shot row = readShot(shotIn(shots, "recovery_row"));
    ASSERT_EQ(row.width, 1920u);
    EXPECT_GE(rowMinute, 8 * 60);
    constexpr uint32_t kRowBlue = 0xAFD2EB;
    int drawn = 0;
    double worst = 100;
    for (int x = 766; x < 1000; ++x) {
        for (int y = 10; y < 34; ++y) drawn += near(row.at(x, y), kRowBlue, 8);
        for (int y : {7, 36}) worst = std::min(worst, contrast(kRowBlue, row.at(x, y)));
    }
    EXPECT_GT(drawn, 100) << "the progress row";
    EXPECT_GE(worst, 4.5) << "the row's ground";

    const Shot r = readShot(shotIn(shots, "result")), lit = readShot(shotIn(shots, "result_focus"));
    ASSERT_EQ(r.width, 1920u);
    ASSERT_EQ(lit.width, 1920u);
    // The time's four digits at 627, 651, 693 and 717, 28 high from 96: each cell's first column.
    const uint32_t ground = r.at(624, 110);
    for (int x : {627, 651, 693, 717}) {
        int beside = 0;
        for (int y = 97; y < 123; ++y) beside += !near(r.at(x, y), ground, 6);
        EXPECT_EQ(beside, 0) << "beside the digit at " << x;
    }
    EXPECT_GT(change(r, lit, 1496, 826, 384, 80), 40.0) << "the button back to the title under the focus";
    // Its face brightens too, not only the glow round it.
    EXPECT_GE(contrast(r.at(1536, 846), lit.at(1536, 846)), 1.4)
        << std::hex << r.at(1536, 846) << " " << lit.at(1536, 846);
    EXPECT_LT(change(r, lit, 1496, 926, 384, 80), 3.0) << "the end button";
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}
