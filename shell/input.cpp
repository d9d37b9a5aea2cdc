// Key and mouse decoding, the game screen's hit rectangles and the menus' button table.
#include "shell/input.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "shell/instr_buttons.h"
#include "shell/run_state.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

int32_t locationHover[30];
int32_t instrHover[15];
int32_t menuRestriction = 0;

const FixedButton fixedButton[10] = {
    {1830, 859, 26, 26, kOpMute},     {1830, 915, 26, 26, kOpMusicDown}, {1884, 915, 26, 26, kOpMusicUp},
    {1830, 977, 26, 26, kOpEffectDown}, {1884, 977, 26, 26, kOpEffectUp}, {10, 901, 26, 26, kOpSpeedDown},
    {64, 901, 26, 26, kOpSpeedUp},    {10, 966, 30, 26, kOpMenu},        {994, 778, 96, 36, kOpHold},
    {1100, 778, 96, 36, kOpCancel},
};

namespace {

// Where the mouse was at the last side-button poll (a move without a button hovered counts once).
int lastSideX = -1, lastSideY = -1;

// [SECTION] the menus' button table

constexpr MenuButton kEmpty = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

using MenuTable = std::array<MenuButton, kMenuButtons>;

// A button whose mark is a 26 x 26 box at (x + 1, y + 3) of its hit rectangle.
void ticked(MenuTable& t, int i, int x, int y, int w, int h) {
    t[i] = {(int16_t)(x + 1), (int16_t)(y + 3), 26, 26, (int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h, (int16_t)i};
}
// A button whose mark is its hit rectangle.
void plain(MenuTable& t, int i, int x, int y, int w, int h) {
    t[i] = {(int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h, (int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h, (int16_t)i};
}
// A mark without a hit rectangle.
void markOnly(MenuTable& t, int i, int x, int y, int w, int h) {
    t[i] = {(int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h, -1, -1, -1, -1, (int16_t)i};
}
// The twelve cells of a save or operation-log list behind its back button at record first.
void listCells(MenuTable& t, int first) {
    plain(t, first, 748, 50, 256, 48);
    const int xs[4] = {19, 265, 511, 757};
    for (int k = 0; k < 4; ++k) plain(t, first + 1 + k, xs[k], 112, 244, 210);
    for (int k = 0; k < 4; ++k) plain(t, first + 5 + k, xs[k], 324, 244, 210);
    plain(t, first + 9, 19, 536, 244, 210);
    plain(t, first + 10, 265, 536, 244, 210);
    plain(t, first + 11, 757, 536, 244, 210);
}

MenuTable makeMenuTable() {
    MenuTable t;
    for (int i = 0; i < kMenuButtons; ++i) {
        t[i] = kEmpty;
        t[i].id = (int16_t)i;
    }
    // The start times, the run modes, the options.
    ticked(t, 0, 1162, 241, 226, 32);
    const int x3[3] = {1162, 1396, 1630};
    for (int k = 0; k < 3; ++k) ticked(t, 1 + k, x3[k], 284, 198, 32);
    for (int k = 0; k < 3; ++k) ticked(t, 4 + k, x3[k], 327, 198, 32);
    const int xMode[3] = {998, 1284, 1580};
    for (int k = 0; k < 3; ++k) ticked(t, 7 + k, xMode[k], 389, 272, 32);
    const int x4[4] = {1162, 1327, 1492, 1657};
    for (int k = 0; k < 4; ++k) ticked(t, 10 + k, x4[k], 457, 150, 32);
    ticked(t, 14, 1657, 597, 150, 32);
    for (int k = 0; k < 3; ++k) ticked(t, 15 + k, x4[k + 1], 517, 150, 32);
    for (int k = 0; k < 4; ++k) ticked(t, 18 + k, x4[k], 557, 150, 32);
    for (int k = 0; k < 3; ++k) ticked(t, 22 + k, x4[k], 597, 150, 32);
    // Three rows of nine level buttons, each with its one-pixel mark in the middle and a mark of its row.
    const int xLevel[9] = {1305, 1355, 1404, 1454, 1504, 1553, 1603, 1653, 1702};
    const int rowFirst[3] = {26, 36, 46}, rowY[3] = {675, 732, 789};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 9; ++k) {
            const int x = xLevel[k], y = rowY[r];
            t[rowFirst[r] + k] = {(int16_t)(x + 25), (int16_t)(y + 25), 1, 1, (int16_t)x, (int16_t)y, 50, 50,
                                  (int16_t)(rowFirst[r] + k)};
        }
        markOnly(t, rowFirst[r] - 1, 1145, rowY[r] + 10, 30, 30);
    }
    ticked(t, 55, 998, 851, 272, 32);
    markOnly(t, 57, 1145, 927, 30, 30);
    ticked(t, 64, 1492, 241, 348, 32);
    // The four big buttons and the credits.
    plain(t, 58, 174, 602, 384, 80);
    plain(t, 59, 174, 697, 384, 80);
    plain(t, 66, 174, 792, 384, 80);
    plain(t, 60, 174, 887, 384, 80);
    plain(t, 65, 218, 988, 308, 32);
    markOnly(t, 62, 96, 32, 580, 326);
    ticked(t, 67, 1311, 851, 428, 32);  // edition releases only (see menuButton)
    listCells(t, 84);
    plain(t, 98, 1220, 16, 256, 48);
    listCells(t, 100);
    return t;
}

const MenuTable kMenuTable = makeMenuTable();

struct MenuGroup {
    int group, first, last, originX, originY;
};
const MenuGroup kGroups[] = {{0, 0, 71, 0, 0}, {2, 84, 97, 640, 192}, {3, 98, 99, 336, 32}, {4, 100, 113, 640, 192}};

// [SECTION] reading the input

int inside(int mx, int my, int x, int y, int w, int h) { return x <= mx && mx <= x + w && y <= my && my <= y + h; }

// Reads the click log to its end. 1 and the position of the last event that counts (a left-button
// event; with mouseB only its presses), or 0 when none counted.
int readClick(int* cx, int* cy) {
    int button = 0, x = 0, y = 0, type = 0, clicked = 0;
    while (GetMouseInputLog2(&button, &x, &y, &type, 1) == 0) {
        if (!(button & MOUSE_INPUT_LEFT)) continue;
        if (mouseB == 1 ? type != MOUSE_INPUT_LOG_DOWN : mouseB != 0) continue;
        *cx = x;
        *cy = y;
        clicked = 1;
    }
    return clicked;
}

// Departure board b (0..10): board 0 belongs to platform 11, board b to platform b.
int boardHit(int b, int mx, int my) {
    const int16_t* r = gD.boardLayout[b];  // x, y, width, bottom offset, top offset
    return r[0] != 0 && r[0] <= mx && mx <= r[0] + r[2] && r[1] + r[4] <= my && my <= r[1] + r[3];
}
int boardPlatform(int b) { return b == 0 ? 11 : b; }

int locationHit(int p, int mx, int my) {
    const int16_t* r = gD.locLayout[p];  // x, y, two panel values, hit width, hit height
    return r[0] != 0 && inside(mx, my, r[0], r[1], r[4], r[5]);
}
// The station tracks and lines after the last platform, kept within the table.
int firstHitLocation() { return lastPlatform + 1 < 0 ? 0 : lastPlatform + 1; }

int instrHit(int j, int mx, int my) {
    const InstrButton& b = instrButton[j];
    return b.x >= 0 && inside(mx, my, b.x, b.y, b.w, b.h);
}
int instrCode(int j) { return j < 8 ? lastPlatform + j + 1 : j == 8 ? kOpHold : kOpCancel; }

int fixedHit(const FixedButton& b, int mx, int my) {
    if (b.x < 0) return 0;
    // Pressing alone makes the small buttons hard to hit, so they take a margin then.
    const int grow = mouseB == 1 && (b.code == kOpSpeedUp || b.code == kOpSpeedDown || b.code == kOpMute ||
                                     b.code == kOpMenu)
                         ? 12
                         : 0;
    return inside(mx, my, b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow);
}

int menuHit(const MenuGroup& g, int i, int x, int y) {
    if (g.group == 0 && menuRestriction == 2 && (i == 5 || i == 6)) return 0;
    const MenuButton& b = menuButton(i);
    return b.x != -1 && inside(x, y, b.x, b.y, b.w, b.h);
}

}  // namespace

const MenuButton& menuButton(int i) {
    if (i < 0 || i >= kMenuButtons) return kEmpty;
    if (i == 67 && userDataBuild) return kEmpty;
    return kMenuTable[i];
}

// [SECTION] keys

int readKeyOperation(int mode) {
    char key[256];
    GetHitKeyStateAll(key);
    // Nearly every poll finds no key down: nothing below can then be chosen.
    uint64_t words[sizeof key / sizeof(uint64_t)];
    std::memcpy(words, key, sizeof key);
    uint64_t down = 0;
    for (uint64_t w : words) down |= w;
    if (down == 0) return kOpNone;
    if (key[KEY_INPUT_ESCAPE]) return kOpMenu;
    struct KeyCode {
        int key, code;
    };
    static const KeyCode kCommands[] = {
        {KEY_INPUT_F12, kOpSaveOpLog},    {KEY_INPUT_F1, kOpModeChange}, {KEY_INPUT_SPACE, kOpSpace},
        {KEY_INPUT_RETURN, kOpEnter},     {KEY_INPUT_NUMPADENTER, kOpEnter}, {KEY_INPUT_TAB, kOpTab},
        {KEY_INPUT_BACK, kOpBackSpace},   {KEY_INPUT_M, kOpMute},        {KEY_INPUT_RIGHT, kOpEffectUp},
        {KEY_INPUT_LEFT, kOpEffectDown},  {KEY_INPUT_N, kOpCancel},      {KEY_INPUT_Y, kOpHold},
        {KEY_INPUT_DOWN, kOpMusicDown},   {KEY_INPUT_UP, kOpMusicUp},    {KEY_INPUT_L, kOpSpeedDown},
        {KEY_INPUT_H, kOpSpeedUp},
    };
    for (const KeyCode& k : kCommands)
        if (key[k.key]) return k.code;
    if (key[KEY_INPUT_MINUS] || key[KEY_INPUT_SUBTRACT]) return programPhase == 1 ? 10 : 11;
    if (key[KEY_INPUT_0] || key[KEY_INPUT_NUMPAD0]) return 0;
    static const int kPad[10] = {KEY_INPUT_NUMPAD0, KEY_INPUT_NUMPAD1, KEY_INPUT_NUMPAD2, KEY_INPUT_NUMPAD3,
                                 KEY_INPUT_NUMPAD4, KEY_INPUT_NUMPAD5, KEY_INPUT_NUMPAD6, KEY_INPUT_NUMPAD7,
                                 KEY_INPUT_NUMPAD8, KEY_INPUT_NUMPAD9};
    for (int d = 9; d >= 1; --d)
        if (key[KEY_INPUT_1 + d - 1] || key[kPad[d]]) return d;
    if (mode == 1) {
        for (int p = 12; p < kLocations; ++p) {
            if (p == 16 && timetableYear < 2016) continue;  // no track 16 before 2016
            const int code = gD.bansenKey[p];
            if (code < 0 || code > 255) continue;  // none, or no such key (logged when the game was set up)
            if (key[code]) return p;
        }
        return kOpNone;
    }
    if (key[KEY_INPUT_E]) return 23;
    if (key[KEY_INPUT_Z]) return 12;
    if (key[KEY_INPUT_A]) return 11;
    if (key[KEY_INPUT_Q]) return 21;
    return kOpNone;
}

void logOutOfRangeTrackKeys() {
    for (int p = 12; p < kLocations; ++p) {
        if (p == 16 && timetableYear < 2016) continue;  // never read
        if (gD.bansenKey[p] > 255) {
            putDebugLog("【範囲外】番線キー：%d-%d", p, gD.bansenKey[p]);
            return;
        }
    }
}

// [SECTION] the game screen

int readMouseOperation() {
    for (int32_t& h : locationHover) h = 0;
    for (int32_t& h : instrHover) h = 0;
    int mx = 0, my = 0;
    GetMousePoint(&mx, &my);
    for (int b = 0; b <= 10; ++b)
        if (boardHit(b, mx, my)) locationHover[boardPlatform(b)] = 1;
    for (int p = firstHitLocation(); p < kLocations; ++p)
        if (locationHit(p, mx, my)) locationHover[p] = 1;
    for (int j = 0; j < 10; ++j)
        if (instrHit(j, mx, my)) instrHover[j] = 1;

    int cx = 0, cy = 0;
    if (!readClick(&cx, &cy)) return kOpNone;
    for (int b = 0; b <= 10; ++b)
        if (boardHit(b, cx, cy)) return boardPlatform(b);
    for (int p = firstHitLocation(); p < kLocations; ++p)
        if (locationHit(p, cx, cy)) return p;
    for (const FixedButton& b : fixedButton)
        if (fixedHit(b, cx, cy)) return b.code;
    for (int j = 0; j < 10; ++j)
        if (instrHit(j, cx, cy)) return instrCode(j);
    return kOpNone;
}

// [SECTION] the menus

int hitMenuButton(int group) {
    const MenuGroup* g = nullptr;
    for (const MenuGroup& candidate : kGroups)
        if (candidate.group == group) g = &candidate;
    int cx = 0, cy = 0;
    const int clicked = readClick(&cx, &cy);
    if (!g) return kOpNone;
    int mx = 0, my = 0;
    GetMousePoint(&mx, &my);
    int hover = -1, click = -1;
    for (int i = g->first; i <= g->last; ++i) {
        if (hover < 0 && menuHit(*g, i, mx - g->originX, my - g->originY)) hover = i;
        if (clicked && click < 0 && menuHit(*g, i, cx - g->originX, cy - g->originY)) click = i;
    }
    if (click >= 0) return click;
    return hover >= 0 ? hover + kHoverOffset : kOpNone;
}

int hitChoiceButton() {
    static const int kLeft[3] = {690, 1160, 1630}, kRight[3] = {1110, 1580, 1870};
    auto choiceAt = [](int x, int y) {
        if (y < 484 || y > 540) return -1;
        for (int k = 0; k < 3; ++k)
            if (kLeft[k] <= x && x <= kRight[k]) return k + 1;
        return -1;
    };
    int cx = 0, cy = 0, mx = 0, my = 0;
    const int clicked = readClick(&cx, &cy);
    GetMousePoint(&mx, &my);
    const int click = clicked ? choiceAt(cx, cy) : -1;
    if (click > 0) return click;
    const int hover = choiceAt(mx, my);
    return hover > 0 ? hover + kHoverOffset : kOpNone;
}

int hitSideButton() {
    // 253 saves the operation log, which a replay has not got to offer.
    auto sideAt = [](int x, int y) {
        if (x < 1496 || x > 1880) return -1;
        if (y >= 726 && y <= 806) return replayState == 0 ? 253 : -1;
        if (y >= 826 && y <= 906) return 255;
        if (y >= 926 && y <= 1006) return 254;
        return -1;
    };
    int cx = 0, cy = 0, mx = 0, my = 0;
    const int clicked = readClick(&cx, &cy);
    GetMousePoint(&mx, &my);
    int hover = sideAt(mx, my);
    if (hover < 0 && (mx != lastSideX || my != lastSideY)) hover = 250;
    lastSideX = mx;
    lastSideY = my;
    const int click = clicked ? sideAt(cx, cy) : -1;
    if (click > 0) return click;
    return hover > 0 ? hover + kHoverOffset : kOpNone;
}

void resetInputState() {
    for (int32_t& h : locationHover) h = 0;
    for (int32_t& h : instrHover) h = 0;
    menuRestriction = 0;
    lastSideX = lastSideY = -1;
}
