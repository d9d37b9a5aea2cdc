// The desk's command buttons as the player meets them on the build's own play folder: the 2023 edition
// on SDL's dummy video driver, started from the title at 08:02. The speed, volume, mute and menu
// buttons sit at fixed places on the desk's corners and are tested after the boards and the panels, so
// - no board or panel hit rectangle of the station's layout may cover one of them (with the 12 pixels
//   they grow by when a press alone clicks);
// - a click on each of them does what it is for: the speed and the volumes go one up or down, the mute
//   switch toggles;
// - the level digits beside them, and the mute mark, are drawn on the background's own clear window:
//   every pixel of a digit's cell is the glyph where the glyph is opaque and the background picture
//   where it is clear, and the background is one colour there.
// VD_E2E_SHOTS=<folder> keeps the screenshots for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int kGiveUpFrame = 6000;
constexpr int kCornerButtons = 8;  // the fixed buttons 0..7: mute, volumes, speed, menu
constexpr int kGrowth = 12;        // the widening of the speed, mute and menu buttons for mouseB

struct Rect {
    int x0, y0, x1, y1;  // bounds included
};
bool overlap(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

Rect buttonRect(const FixedButton& b) {
    const bool grows = b.code == kOpSpeedUp || b.code == kOpSpeedDown || b.code == kOpMute || b.code == kOpMenu;
    const int g = grows ? kGrowth : 0;
    return {b.x - g, b.y - g, b.x + b.w + g, b.y + b.h + g};
}

// Every board and panel hit rectangle that covers a corner button, as "what over which code".
std::vector<std::string> coveredButtons() {
    std::vector<std::string> out;
    for (int k = 0; k < kCornerButtons; ++k) {
        const Rect r = buttonRect(fixedButton[k]);
        const std::string code = std::to_string(fixedButton[k].code);
        for (int b = 0; b <= 10; ++b) {
            const int16_t* l = gD.boardLayout[b];
            if (l[0] == 0) continue;
            if (overlap(r, {l[0], l[1] + l[4], l[0] + l[2], l[1] + l[3]}))
                out.push_back("board " + std::to_string(b) + " over button " + code);
        }
        for (int p = lastPlatform + 1; p < kLocations; ++p) {
            const int16_t* l = gD.locLayout[p];
            if (l[0] == 0) continue;
            if (overlap(r, {l[0], l[1], l[0] + l[4], l[1] + l[5]}))
                out.push_back("location " + std::to_string(p) + " over button " + code);
        }
    }
    return out;
}

// One click on a fixed button and what it changed.
struct Press {
    int button;
    int before = 0, after = 0, done = 0;
};
int valueOf(int code) {
    switch (code) {
        case kOpSpeedUp:
        case kOpSpeedDown: return gC.gameSpeed;
        case kOpMusicUp:
        case kOpMusicDown: return gC.bgmVolume;
        case kOpEffectUp:
        case kOpEffectDown: return gC.seVolume;
        case kOpMute: return gC.seMute;
        default: return 0;
    }
}
int expected(int code, int before) {
    switch (code) {
        case kOpSpeedUp:
        case kOpMusicUp:
        case kOpEffectUp: return before < 9 ? before + 1 : 9;
        case kOpSpeedDown:
        case kOpMusicDown:
        case kOpEffectDown: return before > 1 ? before - 1 : 1;
        case kOpMute: return before ? 0 : 1;
        default: return before;
    }
}

// A screenshot and the levels and the mute switch the game drew it with.
struct Seen {
    std::string shot;
    int minute = 0, speed = 0, music = 0, effects = 0, mute = 0;
};

struct DeskPlayer {
    e2e::Hands hands;
    int step = 0, inGameFrames = 0, next = 0;
    std::string shots;
    std::vector<std::string> covered;
    // Down before up, so that a level at either end still moves once; the mute switch on and off.
    std::vector<Press> presses = {{5}, {6}, {1}, {2}, {3}, {4}, {0}, {0}};
    std::vector<Seen> seen;

    void take(const std::string& name) {
        Seen s;
        s.shot = shots + "/" + name + ".png";
        s.minute = gD.clockMinute;
        s.speed = gC.gameSpeed;
        s.music = gC.bgmVolume;
        s.effects = gC.seVolume;
        s.mute = gC.seMute;
        SaveDrawScreenToPNG(0, 0, 1920, 1024, s.shot.c_str());
        seen.push_back(s);
    }

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        switch (step) {
            case 0:  // the title: start time 1 (08:02), then START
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
            case 2:  // the game's first frames: the layout, and the levels as they start
                if (!e2e::inGame() || ++inGameFrames < 3) break;
                covered = coveredButtons();
                take("levels_start");
                step = 3;
                break;
            case 3: {  // the clicks, one at a time, each looked at once the game has answered it
                if (!e2e::inGame()) break;
                if (next > 0 && !presses[next - 1].done) {
                    Press& p = presses[next - 1];
                    p.after = valueOf(fixedButton[p.button].code);
                    p.done = 1;
                    if (fixedButton[p.button].code == kOpMute && p.after) take("muted");
                }
                if (next == (int)presses.size()) {
                    take("levels_end");
                    step = 4;
                    return 1;  // the window is closed
                }
                Press& p = presses[next++];
                const FixedButton& b = fixedButton[p.button];
                p.before = valueOf(b.code);
                hands.click(f, b.x + b.w / 2, b.y + b.h / 2);
                break;
            }
            default: break;
        }
        return 0;
    }
};

// The cell of a 22 x 32 level digit at (x, y) on the screen, against its picture in
// the sheet at (sx, sy) and the background picture: the glyph's opaque pixels on the screen as they
// are, its clear ones showing the background unchanged, and the background there one colour.
void expectOnClearWindow(const Shot& screen, const Shot& sheet, const Shot& background, int sx, int sy, int w, int h,
                         int x, int y, const std::string& what) {
    SCOPED_TRACE(what + " at " + std::to_string(x) + "," + std::to_string(y));
    int wrongGlyph = 0, covered = 0, opaque = 0, clear = 0, mixedGround = 0;
    const uint32_t ground = background.at(x, y);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned a = sheet.alphaAt(sx + i, sy + j);
            const uint32_t on = screen.at(x + i, y + j);
            if (background.at(x + i, y + j) != ground) mixedGround += 1;
            if (a == 255) {
                opaque += 1;
                if (on != sheet.at(sx + i, sy + j)) wrongGlyph += 1;
            } else if (a == 0) {
                clear += 1;
                if (on != background.at(x + i, y + j)) covered += 1;
            }
        }
    EXPECT_GT(opaque, 20) << "the glyph has no strokes";
    EXPECT_GT(clear, 20);
    EXPECT_EQ(wrongGlyph, 0) << "strokes of the glyph drawn over or under something else";
    EXPECT_EQ(covered, 0) << "something other than the background shows around the glyph";
    EXPECT_EQ(mixedGround, 0) << "the background is not a clear window there";
}

// The background picture the game shows at a minute of the day, away from its switches.
std::string backgroundAt(int minute) {
    const int from[] = {0, 277, 360, 1060, 1086, 1112, 1717};
    const int picture[] = {5, 1, 2, 3, 4, 5, 1};
    int k = 0;
    for (int i = 0; i < 7; ++i)
        if (minute % 1440 >= from[i]) k = i;
    return "Vd2023a/Vd2023B-0" + std::to_string(picture[k]) + ".png";
}

}  // namespace

TEST(DeskControls, CornerButtonsAreClearClickableAndShowTheirLevels) {
    std::string folder = sample::enterPlayCopy("desk_controls");
    ASSERT_FALSE(folder.empty());
    static DeskPlayer player;
    player = DeskPlayer{};
    player.shots = e2e::useSdlDummyScreens(folder);
    sample::play(Deliverable::Ed2023, [](int f) { return player.watch(f); }, 1);
    ASSERT_EQ(player.step, 4) << "the player got no further; see " << folder;

    for (const std::string& c : player.covered) ADD_FAILURE() << c;
    for (const Press& p : player.presses) {
        const FixedButton& b = fixedButton[p.button];
        SCOPED_TRACE("button " + std::to_string(b.code) + " at " + std::to_string(b.x) + "," + std::to_string(b.y));
        ASSERT_TRUE(p.done);
        EXPECT_EQ(p.after, expected(b.code, p.before)) << "from " << p.before;
    }

    const Shot sheetA = readPicture("Vd2023a/Vd2023PngDataA.png");
    ASSERT_GT(sheetA.width, 0u);
    for (const Seen& s : player.seen) {
        SCOPED_TRACE(s.shot);
        const Shot screen = readShot(s.shot), background = readPicture(backgroundAt(s.minute));
        ASSERT_EQ(screen.width, 1920u);
        ASSERT_EQ(background.width, 1920u);
        // The levels' 22 x 32 glyphs of the sheet, the digit of level v at (561 + 24 v, 0).
        const struct {
            int level, x, y;
            const char* what;
        } digits[] = {{s.speed, 39, 898, "speed"}, {s.music, 1859, 912, "music"}, {s.effects, 1859, 974, "effects"}};
        for (const auto& d : digits)
            expectOnClearWindow(screen, sheetA, background, 561 + 24 * d.level, 0, 22, 32, d.x, d.y, d.what);
        // The mute mark over the mute button while the sound is off, whole.
        if (!s.mute) continue;
        int wrong = 0;
        for (int j = 0; j < 26; ++j)
            for (int i = 0; i < 26; ++i)
                if (sheetA.alphaAt(998 + i, j) == 255 && screen.at(1830 + i, 859 + j) != sheetA.at(998 + i, j)) wrong += 1;
        EXPECT_EQ(wrong, 0) << "the mute mark is not whole at 1830,859";
    }
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}
