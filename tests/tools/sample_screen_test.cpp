// The sample station on the screen: the whole program on the SDL backend under SDL's dummy video
// driver, in a folder linked to the build's play folder. A headless day first saves the game at
// 08:30 and just after its last train; the SDL runs then pass the title, load those saves and keep
// the title, the game at 08:30 and the result screen as screenshots, checked by pixel where the
// title's buttons, a lit track, a departure board's line and the clock must show, and where a button
// under the mouse or the keyboard's focus lights up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sdl.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/input.h"
#include "shell/run_state.h"
#include "shell/title_menu.h"
#include "state/build_profile.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tests/support/contrast.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/play_folder.h"

namespace {

int brightness(const Shot& s, int x, int y) {
    uint32_t c = s.at(x, y);
    return (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF);
}

// The pixels of a rectangle that pass a test of their red, green and blue.
int count(const Shot& s, int x, int y, int w, int h, bool (*test)(int r, int g, int b)) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            uint32_t c = s.at(i, j);
            n += test((int)(c >> 16 & 0xFF), (int)(c >> 8 & 0xFF), (int)(c & 0xFF)) ? 1 : 0;
        }
    return n;
}

// A button lit (hovered or focused) in one shot and not in the other shows clearly otherwise; two
// shots in which it is not lit show it the same (the title's background scrolls beneath its edges).
constexpr double kLitChange = 10.0, kSameChange = 3.0;
// The keyboard's focus tells the button Enter acts on: it must stand out plainly, not as a slightly
// brighter glow.
constexpr double kFocusChange = 40.0;
// A lit button brightens as a whole, its face too: the face's colours lit and unlit differ at this
// contrast or more.
constexpr double kLitFace = 1.4;

// One backend's flip with a hook called before it (the frame still in the back buffer) and the
// flips counted.
const KitBackend* wrapped = nullptr;
KitBackend hooked;
int flips = 0;
std::function<void(int)> beforeFlip;
void hookedFlip() {
    flips += 1;
    if (beforeFlip) beforeFlip(flips);
    wrapped->flip();
}
int inputArrives() { return 1; }

void hookBackend(const KitBackend* backend) {
    wrapped = backend;
    hooked = *backend;
    hooked.flip = hookedFlip;
    // The scripted player sits at the dummy driver: the title menu waits for it.
    hooked.inputCanArrive = inputArrives;
    selectBackend(&hooked);
    flips = 0;
}

// The player's mouse, in drawing-surface pixels, pushed as SDL events in window pixels: the window is
// the surface scaled to what the display holds.
struct ScriptedMouse {
    int flip;
    Uint32 type;
    int x, y;
};
std::vector<ScriptedMouse> sdlScript;

void mouseAt(int flip, Uint32 type, int x, int y) { sdlScript.push_back({flip, type, x, y}); }
void sdlClick(int flip, int x, int y) {
    mouseAt(flip, SDL_MOUSEMOTION, x, y);
    mouseAt(flip + 1, SDL_MOUSEBUTTONDOWN, x, y);
    mouseAt(flip + 2, SDL_MOUSEBUTTONUP, x, y);
}
// A key tapped by the player: down at `flip`, up three flips later.
struct ScriptedKey {
    int flip;
    SDL_Scancode key;
};
std::vector<ScriptedKey> sdlKeys;
void sdlTap(int flip, SDL_Scancode key) { sdlKeys.push_back({flip, key}); }

void pushDue(int flip) {
    for (const ScriptedKey& k : sdlKeys) {
        if (k.flip != flip && k.flip + 3 != flip) continue;
        SDL_Event e{};
        e.type = k.flip == flip ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = k.key;
        e.key.state = k.flip == flip ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    Win32Rect r{};
    if (!getWindowRect(GetMainWindowHandle(), &r)) return;
    const double sx = (r.right - r.left) / 1920.0, sy = (r.bottom - r.top) / 1024.0;
    for (const ScriptedMouse& m : sdlScript) {
        if (m.flip != flip) continue;
        SDL_Event e{};
        e.type = m.type;
        if (m.type == SDL_MOUSEMOTION) {
            e.motion.x = (int)std::lround(m.x * sx);
            e.motion.y = (int)std::lround(m.y * sy);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = (int)std::lround(m.x * sx);
            e.button.y = (int)std::lround(m.y * sy);
        }
        SDL_PushEvent(&e);
    }
}
void pushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool ledOrange(int r, int g, int b) { return r > 200 && g > 90 && g < 200 && b < 90; }
bool greenish(int r, int g, int b) { return g > r + 30 && g > b + 10; }
bool reddish(int r, int g, int b) { return r > g + 40 && r > b + 40; }
bool bluish(int r, int g, int b) { return b > r + 40 && b > g + 10; }
bool light(int r, int g, int b) { return r + g + b > 600; }
bool dark(int r, int g, int b) { return r + g + b < 300; }
bool white(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

int centreX(int id, int originX = 0) { return originX + menuButton(id).x + menuButton(id).w / 2; }
int centreY(int id, int originY = 0) { return originY + menuButton(id).y + menuButton(id).h / 2; }

class SampleScreens : public ::testing::Test {
protected:
    void SetUp() override {
        linkPlayFolder(dir);
        createFolder("SaveData");
        createFolder("Temp");
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        dataGenBuild = 0;
        setProgramPath("Vd2023V1");
        deriveRunIdentity(getModuleFileName(), runPrefix, sizeof runPrefix, &timetableYear);
        sdlScript.clear();
        sdlKeys.clear();
        beforeFlip = nullptr;
    }
    void TearDown() override {
        beforeFlip = nullptr;
        sdlScript.clear();
        sdlKeys.clear();
        selectBackend(nullBackend());
        nullResetBackend();
    }
    // A headless day in 自動１ at the fastest speed that saves the game in slot 1 at 08:30 and in
    // slot 2 at 24:12, after the last train has come and gone.
    void saveTheDay() {
        nullResetBackend();
        hookBackend(nullBackend());
        clearLogFile();
        auto click = [](int frame, int x, int y) {
            nullQueueInput({frame, kNullMouseMove, x, y, 0});
            nullQueueInput({frame + 1, kNullMousePress, x, y, MOUSE_INPUT_LEFT});
            nullQueueInput({frame + 2, kNullMouseRelease, x, y, MOUSE_INPUT_LEFT});
        };
        click(40, centreX(7), centreY(7));
        click(50, centreX(34), centreY(34));
        click(60, centreX(58), centreY(58));
        click(80000, 1600, 960);
        nullQueueInput({100000, kNullClose, 0, 0, 0});
        beforeFlip = [](int) {
            if (programPhase != 2 || gD.clockTick != 1) return;
            if (gD.clockMinute == 8 * 60 + 30) writeSaveData("01");
            if (gD.clockMinute == 24 * 60 + 12) writeSaveData("02");
        };
        ASSERT_EQ(gameMain(), 0);
        beforeFlip = nullptr;
        nullResetBackend();
    }
    // The program on SDL's dummy driver: the title, then save slot `slot` loaded from the save list.
    // `atFlip` is called before each flip.
    int playOnSdl(int slot, std::function<void(int)> atFlip) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        hookBackend(sdlBackendIfLinked());
        clearLogFile();
        // The fastest frame period: the SDL runs wait out their frames in real time.
        dir.write("Vd2023d.cnf", "dbgspd=1\n");
        // The load button, then the slot in the save list (its cells lie at the list's origin).
        sdlClick(kLoadFlip, centreX(59), centreY(59));
        sdlClick(kLoadFlip + 20, centreX(84 + slot, 640), centreY(84 + slot, 192));
        beforeFlip = [atFlip](int flip) {
            pushDue(flip);
            atFlip(flip);
            // A run that never gets where it should ends instead of waiting for ever.
            if (flip == kLastFlip) pushQuit();
        };
        int result = gameMain();
        beforeFlip = nullptr;
        unsetenv("SDL_VIDEODRIVER");
        return result;
    }
    std::string shotPath(const char* name) const {
        // VD_KEEP_SCREENSHOTS=<folder> keeps them to be looked at.
        const char* keep = std::getenv("VD_KEEP_SCREENSHOTS");
        return std::string(keep ? keep : dir.path().c_str()) + "/" + name;
    }
    // The title menu is up (the splash has faded to it) well before this flip.
    static constexpr int kLoadFlip = 150;
    static constexpr int kLastFlip = 3000;
    TempDir dir;
};

}  // namespace

TEST_F(SampleScreens, TitleGameAt0830AndTheResultScreen) {
    saveTheDay();
    ASSERT_FALSE(dir.read("SaveData/Vd2023sv01.bin").empty()) << dir.read("Vd2023x.log");
    ASSERT_FALSE(dir.read("SaveData/Vd2023sv02.bin").empty());

    // The title and the game at 08:30: the first frame of that minute with a route set (its track
    // lit), then the window is closed.
    const std::string title = shotPath("title.png"), game = shotPath("game.png");
    int litNode = -1, freeNode = -1, shownMinute = -1;
    int16_t board1[5] = {}, board4[5] = {};
    int clockX = 0, clockY = 0;
    int result = playOnSdl(1, [&](int flip) {
        if (flip == kLoadFlip - 1) SaveDrawScreenToPNG(0, 0, 1920, 1024, title.c_str());
        if (programPhase != 2 || shownMinute >= 0) return;
        for (int i = 0; i < gD.nodeCount && litNode < 0; ++i)
            if (gD.nodeState[i] == kNodeReservedAhead) litNode = i;
        if (litNode < 0 && gD.clockMinute < 8 * 60 + 31) return;
        for (int i = gD.nodeCount - 1; i > 0 && freeNode < 0; --i)
            if (gD.nodeState[i] == kNodeFree) freeNode = i;
        std::memcpy(board1, gD.boardLayout[1], sizeof board1);
        std::memcpy(board4, gD.boardLayout[4], sizeof board4);
        clockX = gD.hdr[kHdrClockBoxX];
        clockY = gD.hdr[kHdrClockBoxY];
        SaveDrawScreenToPNG(0, 0, 1920, 1024, game.c_str());
        shownMinute = gD.clockMinute;
        pushQuit();
    });
    EXPECT_EQ(result, -1);  // the closed window
    EXPECT_EQ(shownMinute, 8 * 60 + 30);
    ASSERT_GE(litNode, 0);
    ASSERT_GE(freeNode, 0);

    Shot t = readShot(title);
    ASSERT_EQ(t.width, 1920u);
    ASSERT_EQ(t.height, 1024u);
    // START and QUIT cut from the menu sheet, in their colours, and the menu's options panel.
    const MenuButton &start = menuButton(58), &quit = menuButton(60), &autoOne = menuButton(7);
    EXPECT_GT(count(t, start.x, start.y, start.w, start.h, greenish), start.w * start.h / 2);
    EXPECT_GT(count(t, quit.x, quit.y, quit.w, quit.h, reddish), quit.w * quit.h / 2);
    EXPECT_GT(count(t, autoOne.x, autoOne.y, autoOne.w, autoOne.h, white), 50) << "the option's label";

    Shot g = readShot(game);
    ASSERT_EQ(g.width, 1920u);
    ASSERT_EQ(g.height, 1024u);
    // The route set for the approaching local is lit; a node of no route is not.
    const int lx = gD.nodeX[litNode], ly = gD.nodeY[litNode], fx = gD.nodeX[freeNode], fy = gD.nodeY[freeNode];
    EXPECT_GT(brightness(g, lx, ly), 600) << "node " << litNode << " at " << lx << "," << ly;
    EXPECT_LT(brightness(g, fx, fy), brightness(g, lx, ly) - 150) << "node " << freeNode;
    // Platform 4's board shows the local's departure time in its LED line; platform 1's board is dark.
    EXPECT_GT(count(g, board4[0] + 10, board4[1] + 18, 120, 36, ledOrange), 60);
    EXPECT_EQ(count(g, board1[0] + 10, board1[1] + 18, 120, 36, ledOrange), 0);
    // The clock: dark digits on its light face.
    EXPECT_GT(count(g, clockX, clockY, 220, 80, light), 2000) << clockX << "," << clockY;
    EXPECT_GT(count(g, clockX, clockY, 220, 80, dark), 800) << clockX << "," << clockY;
    // The panel's score table heads its five columns (the classes at 113 + 69 c, the total's wide field
    // from 391), light words on the band over the rows at 725.
    for (int c = 0; c < 4; ++c) EXPECT_GT(count(g, 113 + 69 * c + 8, 704, 53, 18, light), 15) << "heading " << c;
    EXPECT_GT(count(g, 399, 704, 64, 18, light), 15) << "the total column's heading";

    // The result screen: slot 2 loaded just after the day's last train, the day ends on its own.
    // Then the mouse rests on the button back to the title, which lights up.
    const std::string ending = shotPath("result.png"), endingLit = shotPath("result_back_lit.png");
    int endingFlip = 0, endedAt = -1;
    result = playOnSdl(2, [&](int flip) {
        if (programPhase != 3) return;
        if (endingFlip == 0) endingFlip = flip;
        if (flip == endingFlip + 90) {
            SaveDrawScreenToPNG(0, 0, 1920, 1024, ending.c_str());
            endedAt = gD.clockMinute;
            mouseAt(flip + 1, SDL_MOUSEMOTION, 1496 + 192, 826 + 40);
        }
        if (flip == endingFlip + 96) {
            SaveDrawScreenToPNG(0, 0, 1920, 1024, endingLit.c_str());
            pushQuit();
        }
    });
    EXPECT_EQ(result, -1);
    EXPECT_GT(endedAt, 24 * 60 + 12);
    Shot r = readShot(ending);
    ASSERT_EQ(r.width, 1920u);
    ASSERT_EQ(r.height, 1024u);
    // The platform table's light counts on its dark face, the two side buttons in their colours.
    EXPECT_GT(count(r, 240, 470, 660, 40, white), 150) << "platform 1's row";
    EXPECT_GT(count(r, 240, 470, 660, 40, dark), 10000) << "platform 1's row";
    EXPECT_GT(count(r, 1500, 830, 370, 60, bluish), 10000) << "the button back to the title";
    EXPECT_GT(count(r, 1500, 930, 370, 60, reddish), 10000) << "the end button";
    // The upper table's columns headed, the four classes and the total, over the table at (225, 180).
    for (int c = 0; c < 5; ++c) EXPECT_GT(count(r, 225 + 136 * c + 20, 183, 96, 19, white), 20) << "heading " << c;
    // The partial scores' digits read on the score panel's cream box.
    for (int y : {918, 947, 976}) EXPECT_GT(count(r, 1312, y, 120, 16, dark), 20) << "partial score at " << y;
    const Shot lit = readShot(endingLit);
    ASSERT_EQ(lit.width, 1920u);
    EXPECT_GT(change(r, lit, 1496, 826, 384, 80), kLitChange) << "the button back to the title under the mouse";
    EXPECT_GE(contrast(r.at(1536, 846), lit.at(1536, 846)), kLitFace) << "its face";
    EXPECT_LT(change(r, lit, 1496, 926, 384, 80), kSameChange) << "the end button";
}

// The credits sheet from the title menu: its back button stands on the sheet, which surrounds it.
TEST_F(SampleScreens, CreditsSheetSurroundsItsBackButton) {
    const std::string credits = shotPath("credits.png");
    constexpr int kCreditsFlip = 100;
    sdlClick(kCreditsFlip, centreX(65), centreY(65));
    int shown = 0;
    playOnSdl(1, [&](int flip) {
        if (flip != kCreditsFlip + 20) return;
        shown = menuScreen;
        SaveDrawScreenToPNG(0, 0, 1920, 1024, credits.c_str());
        pushQuit();
    });
    EXPECT_EQ(shown, 3);
    Shot c = readShot(credits);
    ASSERT_EQ(c.width, 1920u);
    const MenuButton& back = menuButton(98);
    const int x = 336 + back.x, y = 32 + back.y;
    // The sheet's light face in a band of 8 pixels on every side of the button.
    EXPECT_EQ(count(c, x - 8, y - 8, back.w + 16, 8, light), (back.w + 16) * 8) << "above";
    EXPECT_EQ(count(c, x - 8, y + back.h, back.w + 16, 8, light), (back.w + 16) * 8) << "below";
    EXPECT_EQ(count(c, x - 8, y, 8, back.h, light), 8 * back.h) << "left";
    EXPECT_EQ(count(c, x + back.w, y, 8, back.h, light), 8 * back.h) << "right";
}

// The title's buttons light up under the keyboard's focus and under the mouse, and the credits
// panel's back button under the mouse: the menu draws a lit button's picture once more over it, and
// the play folder's pictures show that. START holds the focus as the menu opens; the mouse then
// rests on QUIT, opens the credits panel and rests on its back button.
TEST_F(SampleScreens, ButtonsLightUpUnderTheFocusAndTheMouse) {
    const std::string keys = shotPath("title_focus.png"), mouse = shotPath("title_mouse.png"),
                      credits = shotPath("credits_plain.png"), back = shotPath("credits_back_lit.png");
    constexpr int kFirst = 100;
    mouseAt(kFirst + 1, SDL_MOUSEMOTION, centreX(60), centreY(60));
    sdlClick(kFirst + 10, centreX(65), centreY(65));
    mouseAt(kFirst + 20, SDL_MOUSEMOTION, centreX(98, 336), centreY(98, 32));
    int focusFirst = -1, creditsShown = 0;
    playOnSdl(1, [&](int flip) {
        if (flip == kFirst) {
            focusFirst = titleMenu.keyMode == 1 ? titleMenu.focus : -1;
            SaveDrawScreenToPNG(0, 0, 1920, 1024, keys.c_str());
        }
        if (flip == kFirst + 6) SaveDrawScreenToPNG(0, 0, 1920, 1024, mouse.c_str());
        if (flip == kFirst + 18) {
            creditsShown = menuScreen;
            SaveDrawScreenToPNG(0, 0, 1920, 1024, credits.c_str());
        }
        if (flip == kFirst + 26) {
            SaveDrawScreenToPNG(0, 0, 1920, 1024, back.c_str());
            pushQuit();
        }
    });
    EXPECT_EQ(focusFirst, 58);
    EXPECT_EQ(creditsShown, 3);
    const Shot k = readShot(keys), m = readShot(mouse), c = readShot(credits), b = readShot(back);
    ASSERT_EQ(k.width, 1920u);
    ASSERT_EQ(m.width, 1920u);
    auto buttonChange = [](const Shot& x, const Shot& y, int id, int ox = 0, int oy = 0) {
        const MenuButton& r = menuButton(id);
        return change(x, y, ox + r.x, oy + r.y, r.w, r.h);
    };
    EXPECT_GT(buttonChange(k, m, 58), kFocusChange) << "START, lit by the focus, then not";
    const MenuButton& start = menuButton(58);
    EXPECT_GE(contrast(k.at(start.x + 40, start.y + 20), m.at(start.x + 40, start.y + 20)), kLitFace) << "START's face";
    EXPECT_GT(buttonChange(k, m, 60), kLitChange) << "QUIT, lit under the mouse";
    EXPECT_LT(buttonChange(k, m, 59), kSameChange) << "the load button, lit in neither";
    ASSERT_EQ(c.width, 1920u);
    ASSERT_EQ(b.width, 1920u);
    EXPECT_GT(buttonChange(c, b, 98, 336, 32), kLitChange) << "the credits panel's back button under the mouse";
}

// The title's two lists, the saved games' (つづきから) and the operation logs' (運転記録を再生): Tab
// gives their back button the focus, which lights it plainly on the light panel, its glow at 3:1 or
// more against the panel's own button.
TEST_F(SampleScreens, ListsLightTheirBackButtonUnderTheFocus) {
    struct List {
        int button, back;
        const char* plain;
        const char* lit;
    };
    const List lists[2] = {{59, 84, "load_list.png", "load_list_focus.png"},
                           {66, 100, "log_list.png", "log_list_focus.png"}};
    constexpr int kFirst = 100, kEach = 45;
    for (int k = 0; k < 2; ++k) {
        const int at = kFirst + kEach * k;
        sdlClick(at, centreX(lists[k].button), centreY(lists[k].button));
        mouseAt(at + 10, SDL_MOUSEMOTION, 1100, 220);  // on the list's heading, off its buttons
        sdlTap(at + 16, SDL_SCANCODE_TAB);
        // Back to the title's main screen by the list's back button.
        sdlClick(at + 32, centreX(lists[k].back, 640), centreY(lists[k].back, 192));
    }
    int shownScreen[2] = {}, focus[2] = {-1, -1};
    playOnSdl(1, [&](int flip) {
        for (int k = 0; k < 2; ++k) {
            const int at = kFirst + kEach * k;
            if (flip == at + 14) {
                shownScreen[k] = menuScreen;
                SaveDrawScreenToPNG(0, 0, 1920, 1024, shotPath(lists[k].plain).c_str());
            }
            if (flip == at + 23) {
                focus[k] = titleMenu.keyMode ? titleMenu.focus : -1;
                SaveDrawScreenToPNG(0, 0, 1920, 1024, shotPath(lists[k].lit).c_str());
            }
        }
        if (flip == kFirst + 2 * kEach) pushQuit();
    });
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(lists[k].plain);
        EXPECT_EQ(shownScreen[k], k == 0 ? 2 : 4);
        EXPECT_EQ(focus[k], lists[k].back);
        const Shot plain = readShot(shotPath(lists[k].plain)), lit = readShot(shotPath(lists[k].lit));
        ASSERT_EQ(plain.width, 1920u);
        ASSERT_EQ(lit.width, 1920u);
        // The back button at the list's origin (640, 192) + (748, 50), 256 x 48, its glow 8 wide.
        EXPECT_GT(change(plain, lit, 1388, 242, 256, 48), kFocusChange);
        for (auto [x, y] : {std::pair{1391, 266}, {1516, 245}, {1640, 266}, {1516, 287}})
            EXPECT_GE(contrast(plain.at(x, y), lit.at(x, y)), 3.0) << x << "," << y << std::hex << " " << plain.at(x, y)
                                                                   << " " << lit.at(x, y);
    }
}
