// The pause menu and the ends of a game it leads to.
#include "shell/pause_menu.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "kit/sound.h"
#include "shell/commands.h"
#include "shell/game_loop.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/loop_state.h"
#include "shell/run_state.h"
#include "shell/slot_list_view.h"
#include "shell/start_pictures.h"
#include "shell/title_menu.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/temp_files.h"

PauseMenuState pauseMenu = {};

namespace {

// [SECTION] pictures

constexpr int kSaveQuit = 1, kDiscardQuit = 2, kResume = 3;
constexpr int kSaveBack = 84, kSaveFirst = 85, kSaveLast = 94;
constexpr int kLogBack = 100, kLogFirst = 101, kLogLast = 110;
constexpr int kOriginX = 640, kOriginY = 192;
constexpr int kErrorY = kOriginY + 768 + 8;  // the failed save's line, under the list's 768 rows

struct PausePictures {
    int32_t overlay, label, saveQuit, discardQuit, resume;
    int32_t sheet5, sheet6, tint, saveList, back, strip[3], logList;
};
constexpr PausePictures kNoPictures = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, {-1, -1, -1}, -1};
PausePictures pictures = kNoPictures;

// The menu's own pictures are shared by every edition: named with the base product code.
int loadMenuPicture(const char* name) {
    char path[128];
    std::snprintf(path, sizeof path, "%s%s\\%s%s", baseProductCode, dataSetLetter, baseProductCode, name);
    return LoadGraph(path);
}

// Loaded at every opening and released at every closing: the menu is open for a moment of a game.
void loadPictures() {
    PausePictures& p = pictures;
    p.overlay = loadMenuPicture("M98.png");
    const int c = sheetHandle[kSheetC];
    p.label = DerivationGraph(512, 0, 420, 56, c);
    p.saveQuit = DerivationGraph(512, 56, 420, 56, c);
    p.discardQuit = DerivationGraph(512, dataGenBuild == 1 ? 224 : 112, 420, 56, c);
    p.resume = DerivationGraph(602, 168, 240, 56, c);
    p.sheet5 = loadMenuPicture("MenuData5.png");
    p.tint = DerivationGraph(512, 0, 512, 100, p.sheet5);
    p.saveList = DerivationGraph(0, 256, 1024, 768, p.sheet5);
    p.back = DerivationGraph(0, 0, 256, 48, p.sheet5);
    for (int k = 0; k < 3; ++k) p.strip[k] = DerivationGraph(0, 100 + 52 * k, 1024, 52, p.sheet5);
    p.sheet6 = loadMenuPicture("MenuData6.png");
    p.logList = DerivationGraph(0, 256, 1024, 768, p.sheet6);
}

void releasePictures() {
    PausePictures& p = pictures;
    for (int32_t* g : {&p.overlay, &p.label, &p.saveQuit, &p.discardQuit, &p.resume, &p.sheet5, &p.sheet6, &p.tint,
                       &p.saveList, &p.back, &p.strip[0], &p.strip[1], &p.strip[2], &p.logList}) {
        DeleteGraph(*g);
        *g = -1;
    }
}

// [SECTION] screens and choices

void changeScreen(int screen) {
    menuScreen = screen;
    pauseMenu.cursor = -1;
    pauseMenu.pressed = -1;
    pauseMenu.hover = -1;
}

void slotText(int slot, char (&text)[4]) { std::snprintf(text, sizeof text, "%02d", slot); }

void saveOperationLog(int slot) {
    char text[4];
    slotText(slot, text);
    gL.XopCnt = gD.opCount;
    if (saveOpLog(text) == 0) opLogSaved = 1;
    opLogListReady = 0;
    changeScreen(1);
}

// The buttons of a screen in the cursor's order; the main screen's order is 3, 1, 2 from none.
int nextCursor(int step) {
    const int c = pauseMenu.cursor;
    if (menuScreen == 1) {
        if (step > 0) return c < 1 || c >= 3 ? (c == 3 ? 1 : 3) : c + 1;
        return c <= 1 ? 3 : c - 1;
    }
    const int back = menuScreen == 2 ? kSaveBack : kLogBack;
    const int last = back + 10;
    return c < back || c >= last ? back : c + 1;
}

int cursorOnThisScreen(int id) {
    if (menuScreen == 1) return id >= 1 && id <= 3;
    if (menuScreen == 2) return id >= kSaveBack && id <= kSaveLast;
    return id >= kLogBack && id <= kLogLast;
}

// [SECTION] drawing

void drawChoice(int x1, int x2, int picture, int hovered) {
    unsigned int color = hovered ? GetColor(kHoverR, kHoverG, kHoverB) : GetColor(205, 226, 233);
    DrawBox(x1, 484, x2, 540, color, 1);
    DrawGraph(x1, 484, picture, 1);
}

// The button lit is the one Enter acts on: the cursor, which in mouse mode is the button under the
// mouse and in keyboard mode stays where the keys put it while the mouse is on no other button.
int shownAsHovered(int id) { return id != -1 && pauseMenu.cursor == id; }

void drawList(const SlotFileList& list, int background, int back, int first, int last) {
    const PausePictures& p = pictures;
    DrawExtendGraph(0, 0, 1920, 1024, p.tint, 1);
    DrawGraph(kOriginX, kOriginY, background, 1);
    if (userDataBuild == 1) DrawGraph(kOriginX, kOriginY, listOverlay[1], 1);
    for (int id = first; id <= last; ++id) {
        int k = id - back;
        const MenuButton& b = menuButton(id);
        const int x = kOriginX + b.x, y = kOriginY + b.y;
        if (list.info[k].used != 1) {
            // An empty slot takes a save or a log as well: under the mouse or the cursor it is lit by a
            // frame in the hover colour round the list's own empty cell, so that Enter never acts on a
            // slot that shows nothing and the cell's number still shows.
            if (shownAsHovered(id))
                for (int d = 0; d < 4; ++d)
                    DrawBox(x + d, y + d, x + b.w - d, y + b.h - d, GetColor(kHoverR, kHoverG, kHoverB), 0);
            continue;
        }
        unsigned int color = shownAsHovered(id) ? GetColor(kHoverR, kHoverG, kHoverB) : GetColor(240, 240, 240);
        drawSlotCell(list, k, x, y, color);
    }
    if (shownAsHovered(back)) DrawGraph(kOriginX + 748, kOriginY + 50, p.back, 1);
    for (int k = 0; k < 3; ++k) DrawGraph(kOriginX, kOriginY + 258 + 212 * k, p.strip[k], 1);
}

// [SECTION] the ends of a game

void dashLine() {
    char dashes[81];
    std::memset(dashes, '-', 80);
    dashes[80] = '\0';
    writeLogLine(dashes);
}

int endGame(int screenCopy) {
    putLog("ゲームを中断しました。  %s%s%s", gameDescription, runModeName(gC.runFlg), replayMark());
    dashLine();
    fadeToFarewell(screenCopy, gameMusic.handle);
    DeleteGraph(screenCopy);
    StopSoundMem(gameMusic.handle);
    DxLib_End();
    cleanTempFiles();
    return dataGenBuild == 1 ? 0 : 1;
}

// Quitting: the menu and the game screen give their pictures back before the farewell, and the
// screen as it stands is kept for the fade.
int closeForQuitting() {
    releasePictures();
    releaseGameScreenPictures();
    int copy = MakeGraph(1920, 1024);
    GetDrawScreenGraph(0, 0, 1920, 1024, copy);
    return copy;
}

}  // namespace

int saveAndQuitOffered() { return dataGenBuild == 0 && replayState == 0; }

void openPauseMenu() {
    GetDrawScreenGraph(0, 0, 1920, 1024, screenCapture);
    releasePictures();
    loadPictures();
    pauseMenu = {};
    pauseMenu.cursor = -1;
    pauseMenu.pressed = -1;
    pauseMenu.lastKey = -1;
    pauseMenu.hover = -1;
    menuScreen = 1;
}

void pauseMenuActivate(int id) {
    if (menuScreen == 1) {
        if (id == kResume) changeScreen(0);
        else if (id == kSaveQuit && saveAndQuitOffered()) changeScreen(2);
        else if (id == kDiscardQuit) pauseMenu.quit = 1;
    } else if (menuScreen == 2) {
        if (id == kSaveBack) {
            changeScreen(1);
        } else if (id >= kSaveFirst && id <= kSaveLast) {
            pauseMenu.quit = 2;
            pauseMenu.saveSlot = id - kSaveBack;
        }
    } else if (menuScreen == 3) {
        if (id == kLogBack) changeScreen(1);
        else if (id >= kLogFirst && id <= kLogLast) saveOperationLog(id - kLogBack);
    }
}

void pauseMenuKey(int code) {
    if (menuScreen == 1) {
        if (code == kOpMenu) {
            changeScreen(0);
        } else if (code == kOpTab || code == kOpEffectUp || code == kOpEffectDown) {
            pauseMenu.cursor = nextCursor(code == kOpEffectDown ? -1 : 1);
            pauseMenu.keyMode = 1;
        } else if (code == kOpEnter) {
            if (pauseMenu.cursor != -1) pauseMenuActivate(pauseMenu.cursor);
        } else if (code == kOpSaveOpLog) {
            if (replayState == 0 && gD.opCount >= 1) changeScreen(3);
        }
    } else if (menuScreen == 2 || menuScreen == 3) {
        if (code == kOpMenu) {
            changeScreen(1);
        } else if (code == kOpTab) {
            pauseMenu.cursor = nextCursor(1);
            pauseMenu.keyMode = 1;
        } else if (code == kOpEnter) {
            if (pauseMenu.cursor != -1) pauseMenuActivate(pauseMenu.cursor);
        }
    }
}

void pauseMenuKeys(int code) {
    if (code == pauseMenu.lastKey) return;
    int released = pauseMenu.lastKey;
    pauseMenu.lastKey = code;
    if (released != -1) pauseMenuKey(released);
}

void pauseMenuMouse(int hit) {
    const int hovered = hit >= kHoverOffset ? hit - kHoverOffset : hit;
    if (hit < 0 || !cursorOnThisScreen(hovered)) {
        pauseMenu.hover = -1;
        pauseMenu.pressed = -1;
        // In mouse mode the cursor is the button under the mouse: off every button, Enter chooses none.
        if (pauseMenu.keyMode == 0) pauseMenu.cursor = -1;
        return;
    }
    // In every frame, a button under the mouse other than the keyboard's cursor takes the menu back to
    // the mouse: the button lit is then the one under it, and Enter acts on that one.
    if (pauseMenu.keyMode == 1 && hovered != pauseMenu.cursor) pauseMenu.keyMode = 0;
    pauseMenu.hover = hovered;
    if (pauseMenu.keyMode == 0) pauseMenu.cursor = hovered;
    if (hit >= kHoverOffset) {
        if (pauseMenu.pressed != hovered) pauseMenu.pressed = -1;
        return;
    }
    if (mouseB == 1 || pauseMenu.pressed == hit) {
        pauseMenu.pressed = -1;
        pauseMenuActivate(hit);
    } else {
        pauseMenu.pressed = hit;
    }
}

void drawPauseMenu() {
    const PausePictures& p = pictures;
    DrawGraph(0, 0, screenCapture, 0);
    DrawGraph(0, 0, p.overlay, 1);
    DrawGraph(125, 484, p.label, 1);
    const int onMain = menuScreen == 1;
    if (saveAndQuitOffered()) {
        drawChoice(690, 1110, p.saveQuit, onMain && shownAsHovered(kSaveQuit));
        if (opLogSaved)
            DrawStringToHandle(1650, 564, "操作データをセーブしました", GetColor(192, 32, 32), fontHandle[2]);
        else
            DrawStringToHandle(1300, 564, "ここまでの操作データをセーブする場合は「F12」キーを押してください",
                               GetColor(32, 32, 32), fontHandle[2]);
    }
    drawChoice(1160, 1580, p.discardQuit, onMain && shownAsHovered(kDiscardQuit));
    drawChoice(1630, 1870, p.resume, onMain && shownAsHovered(kResume));
    if (menuScreen == 2) {
        if (saveListReady == 0) listSaveFiles();
        drawList(saveFileList, p.saveList, kSaveBack, kSaveFirst, kSaveLast);
    } else if (menuScreen == 3) {
        if (opLogListReady == 0) listOpLogFiles();
        drawList(opLogFileList, p.logList, kLogBack, kLogFirst, kLogLast);
    }
    // Below the list's panel, on a light strip of its own: the panel's head holds its title and the
    // line that tells the player what to do, the slots below it are what the player chooses.
    if (pauseMenu.saveFailed && menuScreen == 2) {
        DrawBox(kOriginX, kErrorY, kOriginX + 1024, kErrorY + 36, GetColor(240, 240, 240), 1);
        DrawStringToHandle(kOriginX + 24, kErrorY + 6, "エラー：ゲームをセーブできませんでした", GetColor(224, 16, 16),
                           fontHandle[3]);
    }
}

int runPauseMenu() {
    openPauseMenu();
    int idleFrames = 0;
    while (menuScreen >= 1) {
        drawPauseMenu();
        pauseMenuKeys(readKeyOperation(1));
        if (menuScreen == 1) pauseMenuMouse(hitChoiceButton());
        else if (menuScreen >= 2) pauseMenuMouse(hitMenuButton(menuScreen == 2 ? 2 : 4));

        if (pauseMenu.quit == 1) return quitGameDiscarding();
        if (pauseMenu.quit == 2) {
            int result = quitGameSaving(pauseMenu.saveSlot);
            if (result != -2) return result;
            pauseMenu.quit = 0;
            pauseMenu.saveFailed = 1;
        }
        ScreenFlip();
        WaitTimer(33);
        if (ProcessMessage() != 0) return endGameWindowClosed();
        // Without a display and with no script left nobody can close the menu: end as a closed window.
        idleFrames = InputCanArrive() || pauseMenu.lastKey != -1 ? 0 : idleFrames + 1;
        if (idleFrames >= 2) {
            std::fprintf(stderr,
                         "Nothing to play headless: the pause menu waits for a player, and the input script "
                         "(VD_NULL_INPUT) has nothing left.\n");
            return endGameWindowClosed();
        }
    }
    releasePictures();
    redrawRequest = 1;
    return kPauseResumed;
}

int quitGameDiscarding() {
    int copy = closeForQuitting();
    if (dataGenBuild == 0) saveEnvFile();
    putLog("ゲーム終了(破棄して終了)が選択されたので、プログラムを終了しました。");
    return endGame(copy);
}

int quitGameSaving(int slot) {
    char text[4];
    slotText(slot, text);
    // A save that did not go through keeps the player in the game rather than losing it.
    if (writeSaveData(text) != 0) return -2;
    int copy = closeForQuitting();
    saveEnvFile();
    putLog("ゲーム中断(保存して終了)が選択されたので、プログラムを終了しました。");
    return endGame(copy);
}

int endGameWindowClosed() {
    if (dataGenBuild == 0) {
        writeSaveData("11");
        saveEnvFile();
    }
    putLog("ゲーム画面が閉じられました。  %s%s%s", gameDescription, runModeName(gC.runFlg), replayMark());
    releasePictures();
    DxLib_End();
    cleanTempFiles();
    return -1;
}

void resetPauseMenu() {
    pauseMenu = {};
    pictures = kNoPictures;
}
