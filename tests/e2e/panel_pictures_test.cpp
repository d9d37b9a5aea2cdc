// The panel's pictures as the player sees them on the build's own play folder: the 2023 edition on
// SDL's dummy video driver, in this process, started from the title at every start time in 自動１ and
// 自動２ (the program sets the routes) with platform 3 closed. Every few game minutes the screen is saved and
// what the game drew there is read back against the sheets' own pictures:
// - every digit a departure board shows, at the spacing the board sets it, keeps every stroke of its
//   glyph as the glyph shows drawn alone (its opaque pixels are on the screen unchanged);
// - an approach panel whose train's platform the program chooses shows the program's-choice picture
//   (the same picture the station-track panels show for it), not a car count;
// - the nodes of the closed platform show the closed mark and the node before a train its route
//   mark, each the middle pixel of its own cell, not a digit.
// VD_E2E_SHOTS=<folder> keeps the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/game_data.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tests/e2e/sample_session.h"
#include "tests/support/sample_run.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int kGiveUpFrame = 60000;
// Every start time of the edition (08:02, 10:00, 12:30, 15:00, 17:00, 20:00), in 自動１ and 自動２ by
// turns: in 自動２ the program chooses the platform of every train.
struct Game {
    int startTime, mode;  // mode: the title's button 7 (自動１) or 8 (自動２)
};
constexpr Game kGames[] = {{1, 7}, {2, 8}, {3, 7}, {4, 8}, {5, 7}, {6, 8}};
constexpr int kClosed = 3;  // the platform closed in every game
constexpr int kShotsPerGame = 3, kMinutesApart = 3;
constexpr int kProgramChooses = 255;

// What one screenshot must show, noted from the game's records as the frame was drawn.
struct DigitCell {
    int x, y, style, glyph;  // glyph 10: the colon
    int number;              // 1 for a digit of the 号 number, 0 for the time
};
struct Panel {
    int x, y;
};
struct Mark {
    int x, y, code;
};
struct Scene {
    std::string shot;
    std::vector<DigitCell> digits;
    std::vector<Panel> programChoice;
    std::vector<Mark> marks;
};

int centreX(int id) { return menuButton(id).x + menuButton(id).w / 2; }
int centreY(int id) { return menuButton(id).y + menuButton(id).h / 2; }

// The digits a board shows for its line S at (x, y), where and in which style the board sets them.
void boardDigits(const BoardSlot& s, int x, int y, std::vector<DigitCell>& out) {
    const int go = s.goHundreds * 100 + s.goRest;
    const int style = s.typeIndex < 16 ? gD.shubetsuTable[s.typeIndex].typeAttrB : -1;
    if (go != 0 && style >= 0 && style <= 2) {
        const int hundredsX = style == 0 ? 48 : 52, tensX = style == 0 ? 70 : 72;
        if (go >= 100) out.push_back({x + hundredsX, y - 15, style, go / 100 % 10, 1});
        if (go >= 10) out.push_back({x + tensX, y - 15, style, go / 10 % 10, 1});
        out.push_back({x + 92, y - 15, style, go % 10, 1});
    }
    if (s.minuteUnits == 10) return;
    out.push_back({x + 58, y + 20, 0, 10, 0});
    if (s.hourTens != 0) out.push_back({x + 12, y + 20, 0, s.hourTens, 0});
    out.push_back({x + 36, y + 20, 0, s.hourUnits, 0});
    out.push_back({x + 78, y + 20, 0, s.minuteTens, 0});
    out.push_back({x + 102, y + 20, 0, s.minuteUnits, 0});
}

struct PanelPlayer {
    e2e::Hands hands;
    int step = 0, game = 0, shotsTaken = 0, nextShotMinute = -1;
    int writtenAt = 0;  // the frame the game's board line was written (0 not yet, -1 done)
    std::string shots;
    std::vector<Scene> scenes;
    ApproachQueue lastQueue[10] = {};

    int watch(int f) {
        if (f >= kGiveUpFrame) return 1;
        if (hands.apply(f)) return 0;
        switch (step) {
            case 0:  // the title: start time, run mode, the closed platform, speed 9, START
                if (programPhase != 1 || titleMenu.frame <= 10) break;
                if (game == (int)std::size(kGames)) {
                    hands.click(f, centreX(60), centreY(60));  // QUIT
                    step = 9;
                    break;
                }
                hands.click(f, centreX(kGames[game].startTime), centreY(kGames[game].startTime));
                step = 1;
                break;
            case 1:
                // The title keeps the options of the last game: the mode and the closed platform are
                // clicked only when they are not chosen yet.
                if (!menuChecked[kGames[game].mode]) hands.click(f, centreX(kGames[game].mode), centreY(kGames[game].mode));
                step = 2;
                break;
            case 2:
                if (!menuChecked[14 + kClosed]) hands.click(f, centreX(14 + kClosed), centreY(14 + kClosed));
                step = 3;
                break;
            case 3:
                hands.click(f, centreX(34), centreY(34));
                step = 4;
                break;
            case 4:
                hands.click(f, centreX(58), centreY(58));
                step = 5;
                nextShotMinute = -1;
                shotsTaken = 0;
                writtenAt = 0;
                for (ApproachQueue& q : lastQueue) q = {-1, -1};
                break;
            case 5:  // the game
                if (!e2e::inGame()) break;
                if (nextShotMinute < 0) nextShotMinute = gD.clockMinute + 2;
                if (writtenAt > 0 && f == writtenAt + 2) {
                    take();  // the board line written two frames before
                    writtenAt = -1;
                } else if (gD.clockMinute >= nextShotMinute && gD.clockTick >= 5) {
                    take();
                    if (writtenAt == 0 && writeBoardLine()) writtenAt = f;
                    nextShotMinute = gD.clockMinute + kMinutesApart;
                    if (++shotsTaken == kShotsPerGame) {
                        hands.key(f, KEY_INPUT_ESCAPE);
                        step = 6;
                    }
                }
                std::copy(std::begin(gD.approachQueue), std::end(gD.approachQueue), lastQueue);
                break;
            case 6:  // DISCARD AND QUIT: the title again
                if (!e2e::inPauseMenu(1)) break;
                hands.click(f, 1370, 512);
                step = 7;
                break;
            case 7:
                if (programPhase == 1 && titleMenu.frame <= 2) {
                    game += 1;
                    step = 0;
                }
                break;
            default: break;
        }
        return 0;
    }

    // The departures of a few game minutes show only some digits, so in each game the current line
    // of one board gets a time and a 号 number chosen to show, over the six games, every digit at every
    // place of the line (the hour's units 4..9, the minutes' tens 5..0 and units 0..5, the number's
    // three places). The board draws it from the next frame on, as any line. 0 when no board showed a
    // train to write over.
    int writeBoardLine() {
        for (int b = 0; b < 12; ++b) {
            const int16_t* board = gD.boardState[b];
            if (gD.boardLayout[b][0] == 0 || gC.closedPlatform[b == 0 ? 11 : b] != 0) continue;
            if (board[kBoardRollTimer] != 0 || board[kBoardCurrent] == -1) continue;
            BoardSlot& s = gD.boardText[b][kBoardCurrentLine];
            const int k = game;
            s.hourTens = 1;
            s.hourUnits = (uint8_t)(4 + k);
            s.minuteTens = (uint8_t)(5 - k);
            s.minuteUnits = (uint8_t)k;
            const int go = 100 * (k + 1) + 10 * ((k + 4) % 10) + (k + 7) % 10;
            s.goHundreds = (uint8_t)(go / 100);
            s.goRest = (uint8_t)(go % 100);
            return 1;
        }
        return 0;
    }

    void take() {
        Scene s;
        char name[64];
        std::snprintf(name, sizeof name, "/game%d_%02d%02d_%02d.png", kGames[game].startTime, gD.clockMinute / 60 % 24,
                      gD.clockMinute % 60, gD.clockTick);
        s.shot = shots + name;
        SaveDrawScreenToPNG(0, 0, 1920, 1024, s.shot.c_str());
        // The boards drawn with their current line: no roll under way (a roll that ended in this frame
        // showed the line that is current now).
        for (int b = 0; b < 12; ++b) {
            const int16_t* layout = gD.boardLayout[b];
            const int16_t* board = gD.boardState[b];
            if (layout[0] == 0 || gC.closedPlatform[b == 0 ? 11 : b] != 0) continue;
            if (board[kBoardRollTimer] != 0 || board[kBoardCurrent] == -1) continue;
            boardDigits(gD.boardText[b][kBoardCurrentLine], layout[0], layout[1], s.digits);
        }
        // The approach panels whose train was already current a frame before (a train moved up in
        // this frame is drawn from the next one on).
        for (int k = 0; k < 10; ++k) {
            const int16_t train = gD.approachQueue[k].current;
            const int16_t* layout = gD.locLayout[20 + k];
            if (layout[0] == 0 || train < 0 || train != lastQueue[k].current) continue;
            if (trainTable[train].plannedPlatform == kProgramChooses) s.programChoice.push_back({layout[0], layout[1]});
        }
        for (int i = 0; i < gD.nodeCount; ++i) {
            const int code = gD.nodeState[i];
            if ((code >= 201 && code <= 206) || (code >= 241 && code <= 245)) s.marks.push_back({gD.nodeX[i], gD.nodeY[i], code});
        }
        scenes.push_back(s);
    }
};

int near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > tolerance) return 0;
    return 1;
}

// The opaque pixels of the sheet's rectangle that the screen at (x, y) does not show unchanged.
int missing(const Shot& screen, int x, int y, const Shot& sheet, int sx, int sy, int w, int h) {
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (sheet.alphaAt(sx + i, sy + j) == 255 && !near(screen.at(x + i, y + j), sheet.at(sx + i, sy + j), 8)) ++n;
    return n;
}

}  // namespace

TEST(PanelPictures, BoardsPanelsAndMarksShowTheirOwnPictures) {
    std::string folder = sample::enterPlayCopy("panel_pictures");
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(e2e::writeFile("Vd2023d.cnf", "dbgspd=1\n"), 0);  // the fastest frame period
    static PanelPlayer player;
    player = PanelPlayer{};
    player.shots = e2e::useSdlDummyScreens(folder);
    int result = sample::play(Deliverable::Ed2023, [](int f) { return player.watch(f); }, 1);
    EXPECT_EQ(result, 0) << "see " << folder << "/Vd2023x.log";
    EXPECT_EQ(player.step, 9) << "the player got no further than game " << player.game;
    ASSERT_GE(player.scenes.size(), std::size(kGames) * kShotsPerGame);

    const Shot d = readPicture("Vd2023a/Vd2023PngDataD.png"), b = readPicture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(d.width, 1024u);
    ASSERT_EQ(b.width, 1024u);
    std::set<std::pair<int, int>> glyphsSeen;  // {style, glyph}
    int panels = 0, closedNodes = 0, routeMarks = 0, numberDigits = 0;
    for (const Scene& s : player.scenes) {
        SCOPED_TRACE(s.shot);
        const Shot screen = readShot(s.shot);
        ASSERT_EQ(screen.width, 1920u);
        for (const DigitCell& c : s.digits) {
            const int sy = c.style == 0 ? 640 + 32 * c.glyph : 320 * (c.style - 1) + 32 * c.glyph;
            EXPECT_EQ(missing(screen, c.x, c.y, d, 438, sy, 32, 32), 0)
                << "glyph " << c.glyph << " of style " << c.style << " at " << c.x << "," << c.y;
            glyphsSeen.insert({c.style, c.glyph});
            numberDigits += c.number;
        }
        // The program's choice reads as on the station-track panels (PngDataB 512, 544).
        for (const Panel& p : s.programChoice) {
            EXPECT_EQ(missing(screen, p.x + 12, p.y + 84, b, 512, 544, 192, 32), 0) << "panel at " << p.x << "," << p.y;
            panels += 1;
        }
        // A mark's middle pixel is the middle of its own cell (the 64 x 96 cells of PngDataB: the route
        // marks' codes less 200, the closed glyphs' less 232), drawn at half size on its node.
        for (const Mark& m : s.marks) {
            const int j = m.code < 241 ? m.code - 200 : m.code - 232;
            EXPECT_TRUE(near(screen.at(m.x, m.y), b.at(64 * (j - 1) + 32, 928 + 48), 40))
                << "mark " << m.code << " at " << m.x << "," << m.y << std::hex << ": " << screen.at(m.x, m.y);
            (m.code >= 241 ? closedNodes : routeMarks) += 1;
        }
    }
    for (int g = 0; g <= 10; ++g) EXPECT_TRUE(glyphsSeen.count({0, g})) << "no board showed glyph " << g;
    EXPECT_GE(numberDigits, 3 * (int)std::size(kGames)) << "the 号 numbers written";
    EXPECT_GT(panels, 0) << "no approach panel showed a train whose platform the program chooses";
    EXPECT_EQ(closedNodes % 6, 0);
    EXPECT_GE(closedNodes, 6 * (int)player.scenes.size()) << "platform " << kClosed << "'s six nodes in every shot";
    EXPECT_GT(routeMarks, 0);
    if (!HasFailure() && !e2e::keepsScreens()) sample::removePlayCopy(folder);
}
