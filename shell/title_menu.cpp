// The title menu: its marks, the rules of its options, keys and mouse, its frames and its ways out.
#include "shell/title_menu.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "kit/sound.h"
#include "shell/image_sheets.h"
#include "shell/run_state.h"
#include "shell/slot_list_view.h"
#include "shell/sound_loading.h"
#include "shell/start_pictures.h"
#include "state/build_profile.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/run_context.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "tables/sound_play.h"

int32_t menuChecked[kMenuButtons] = {};
int32_t menuScreen = 0;
TitleMenuState titleMenu = {};

namespace {

// [SECTION] button numbers

constexpr int kStartTimeFirst = 0, kStartTimeLast = 6;
constexpr int kAuto1 = 7, kAuto2 = 8, kRecovery = 9;
constexpr int kExtraFirst = 10, kExtraLast = 13;
constexpr int kPlatform11 = 14, kPlatformLast = 24;
constexpr int kSpeedBase = 25, kMusicBase = 35, kEffectBase = 45;  // + level 1..9
constexpr int kMute = 55;
constexpr int kStart = 58, kLoad = 59, kQuit = 60, kLenient = 64, kCredits = 65, kReplay = 66, kHideScore = 67;
constexpr int kSaveBack = 84, kSaveFirst = 85, kSaveLast = 95;
constexpr int kCreditsBack = 98;
constexpr int kLogBack = 100, kLogFirst = 101, kLogLast = 110;

constexpr int kTitleMusic = 10;  // soundHandle index of tr01

// The key codes readKeyOperation gives in the title menu beside the operation codes.
constexpr int kKeyMinus = 10, kKeyA = 11, kKeyZ = 12, kKeyQ = 21, kKeyE = 23;

int editionRelease() { return timetableYear >= 2023 && userDataBuild == 0; }

int groupOfScreen(int screen) { return screen == 2 || screen == 3 || screen == 4 ? screen : 0; }

void setOnly(int first, int last, int id) {
    for (int i = first; i <= last; ++i) menuChecked[i] = 0;
    menuChecked[id] = 1;
}

// The level rows: the row's marks follow the level.
void setLevel(int base, int level) { setOnly(base + 1, base + 9, base + level); }

void changeLevel(int32_t& value, int base, int step) {
    int level = value + step;
    if (level < 1) level = 1;
    if (level > 9) level = 9;
    value = level;
    setLevel(base, level);
}

void changeLevel(int16_t& value, int base, int step) {
    int32_t v = value;
    changeLevel(v, base, step);
    value = (int16_t)v;
}

int startTimeBlocked(int id) {
    return menuChecked[kRecovery] && (id == 0 || id == 5 || id == 6);
}

int isToggle(int id) {
    return id == kAuto1 || id == kAuto2 || id == kRecovery || (id >= kPlatform11 && id <= kPlatformLast) ||
           id == kMute || id == kLenient || (id == kHideScore && editionRelease());
}

void toggle(int id) {
    menuChecked[id] = menuChecked[id] ? 0 : 1;
    const int now = menuChecked[id];
    if (id == kAuto1 && now) {
        menuChecked[kAuto2] = 0;
        menuChecked[kRecovery] = 0;
    } else if (id == kAuto2 && now) {
        menuChecked[kAuto1] = 0;
    } else if (id == kRecovery && now) {
        // The delay-recovery games start at 08:00 to 15:00 only, and never in "自動１".
        if (menuChecked[kAuto1]) {
            menuChecked[kAuto1] = 0;
            menuChecked[kAuto2] = 1;
        }
        if (menuChecked[0]) {
            menuChecked[0] = 0;
            menuChecked[1] = 1;
        }
        if (menuChecked[5] || menuChecked[6]) {
            menuChecked[5] = 0;
            menuChecked[6] = 0;
            menuChecked[4] = 1;
        }
    } else if (id == kMute) {
        gC.seMute = (int16_t)now;
        setTitleMusicVolume();
    }
}

void changeScreen(int screen) {
    menuScreen = screen;
    titleMenu.focus = -1;
    titleMenu.pendingPress = -1;
    titleMenu.hover = -1;  // the next hit test is of the new screen's buttons
}

void clickMain(int id) {
    if (id >= kStartTimeFirst && id <= kStartTimeLast) {
        if (!startTimeBlocked(id)) setOnly(kStartTimeFirst, kStartTimeLast, id);
    } else if (id >= kExtraFirst && id <= kExtraLast) {
        setOnly(kExtraFirst, kExtraLast, id);
    } else if (isToggle(id)) {
        toggle(id);
    } else if (id > kSpeedBase && id <= kSpeedBase + 9) {
        gC.gameSpeed = (int16_t)(id - kSpeedBase);
        setLevel(kSpeedBase, gC.gameSpeed);
    } else if (id > kMusicBase && id <= kMusicBase + 9) {
        gC.bgmVolume = id - kMusicBase;
        setLevel(kMusicBase, gC.bgmVolume);
        setTitleMusicVolume();
    } else if (id > kEffectBase && id <= kEffectBase + 9) {
        gC.seVolume = id - kEffectBase;
        setLevel(kEffectBase, gC.seVolume);
    } else if (id == kStart) {
        titleMenu.leave = 1;
    } else if (id == kLoad) {
        changeScreen(2);
    } else if (id == kReplay) {
        changeScreen(4);
    } else if (id == kCredits) {
        changeScreen(3);
    } else if (id == kQuit) {
        titleMenu.quit = 1;
    }
}

// A slot of a list is chosen only when it holds a file.
void chooseSlot(const SlotFileList& list, int k, int32_t* chosen) {
    if (k < 1 || k >= kSlotListSize || list.info[k].used != 1) return;
    *chosen = k;
    changeScreen(0);
    titleMenu.leave = 1;
}

// The slots of a list in Tab order: the back button, then each slot that holds a file.
int nextListFocus(const SlotFileList& list, int back, int first, int last) {
    int from = titleMenu.focus >= first && titleMenu.focus <= last ? titleMenu.focus + 1 : first;
    if (titleMenu.focus != back && !(titleMenu.focus >= first && titleMenu.focus <= last)) return back;
    for (int id = from; id <= last; ++id)
        if (list.info[id - back].used == 1) return id;
    return back;
}

void activateFocus() {
    if (titleMenu.focus < 0) return;
    titleMenu.keyMode = 2;
    titleMenuClick(titleMenu.focus);
}

void keyMain(int code) {
    switch (code) {
        case kOpMute:
            gC.seMute = gC.seMute ? 0 : 1;
            menuChecked[kMute] = gC.seMute;
            setTitleMusicVolume();
            return;
        case kOpCancel:  // N
            if (editionRelease()) menuChecked[kHideScore] = menuChecked[kHideScore] ? 0 : 1;
            return;
        case kKeyE: menuChecked[kLenient] = menuChecked[kLenient] ? 0 : 1; return;
        case kOpSpeedUp: changeLevel(gC.gameSpeed, kSpeedBase, 1); return;
        case kOpSpeedDown: changeLevel(gC.gameSpeed, kSpeedBase, -1); return;
        case kOpMusicUp:
            changeLevel(gC.bgmVolume, kMusicBase, 1);
            setTitleMusicVolume();
            return;
        case kOpMusicDown:
            changeLevel(gC.bgmVolume, kMusicBase, -1);
            setTitleMusicVolume();
            return;
        case kOpEffectUp: changeLevel(gC.seVolume, kEffectBase, 1); return;
        case kOpEffectDown: changeLevel(gC.seVolume, kEffectBase, -1); return;
        case kKeyMinus: setOnly(kExtraFirst, kExtraLast, 10); return;
        case kKeyQ: setOnly(kExtraFirst, kExtraLast, 11); return;
        case kKeyA: setOnly(kExtraFirst, kExtraLast, 12); return;
        case kKeyZ: setOnly(kExtraFirst, kExtraLast, 13); return;
        case kOpTab: {
            static const int kOrder[4] = {kStart, kLoad, kReplay, kQuit};
            int next = kStart;
            for (int i = 0; i < 4; ++i)
                if (titleMenu.focus == kOrder[i]) next = kOrder[(i + 1) % 4];
            titleMenu.keyMode = 1;
            titleMenu.focus = next;
            return;
        }
        case kOpEnter: activateFocus(); return;
        case kOpMenu:
            // Esc waits until the title music has played out; a music that did not load keeps Esc idle.
            if (CheckSoundMem(soundHandle[kTitleMusic]) == 0) titleMenu.quit = 1;
            return;
        default: break;
    }
    if (code >= 0 && code <= 6) {
        if (!startTimeBlocked(code)) setOnly(kStartTimeFirst, kStartTimeLast, code);
    } else if (code >= 7 && code <= 9) {
        toggle(code);
    }
}

void keyList(int code, const SlotFileList& list, int back, int first, int last) {
    if (code == kOpMenu) {
        changeScreen(0);
    } else if (code == kOpTab) {
        titleMenu.keyMode = 1;
        titleMenu.focus = nextListFocus(list, back, first, last);
    } else if (code == kOpEnter) {
        activateFocus();
    }
}

// [SECTION] drawing

struct BigButton {
    int id;
    int picture;
    int x, y;
};
const BigButton kBigButtons[5] = {{kStart, kMenuStart, 174, 602},
                                  {kLoad, kMenuLoad, 174, 697},
                                  {kReplay, kMenuReplay, 174, 792},
                                  {kQuit, kMenuQuit, 174, 887},
                                  {kCredits, kMenuCreditsButton, 218, 988}};

const BigButton* bigButton(int id) {
    for (const BigButton& b : kBigButtons)
        if (b.id == id) return &b;
    return nullptr;
}

// The options whose mark rectangle lights up under the mouse on the main screen.
int isHoverOption(int h) {
    if (menuScreen != 0 || h < 0) return 0;
    int option = (h <= 57 || (h >= 62 && h <= 71)) && h != kCredits && h != kReplay;
    return option && !startTimeBlocked(h) && menuButton(h).x != -1;
}

// A button that the hover may make the focus on the screen shown: a big button on the main screen,
// a list's back button or a slot that holds a file, the credits' back button.
int focusable(int id) {
    if (id < 0) return 0;
    switch (menuScreen) {
        case 0: return bigButton(id) != nullptr;
        case 2: return id == kSaveBack || (id >= kSaveFirst && id <= kSaveLast && saveFileList.info[id - kSaveBack].used == 1);
        case 4: return id == kLogBack || (id >= kLogFirst && id <= kLogLast && opLogFileList.info[id - kLogBack].used == 1);
        case 3: return id == kCreditsBack;
        default: return 0;
    }
}

// What is lit is the focus, the button Enter acts on (titleMenuHover has settled it for the frame).
int shownAsHovered(int id) { return id != -1 && titleMenu.focus == id; }

void drawLevelRow(int boxY, int level, int base, int trainPicture) {
    DrawBox(1145, boxY, 1209, boxY + 40, GetColor(240, 240, 240), 1);
    if (level >= 1 && level <= 9) DrawGraph(1165, boxY + 4, boardDigit[0][level], 1);
    const MenuButton& b = menuButton(base + (level >= 1 && level <= 9 ? level : 1));
    DrawRotaGraph(b.markX - 1, b.markY - 1, 0.75, 0.0, trainImage[trainPicture], 1);
}

void drawList(const SlotFileList& list, int back, int first, int last, int panel, int overlay, int lastStrip) {
    const int ox = 640, oy = 192;
    DrawExtendGraph(0, 0, 1920, 1024, menuPicture[kMenuDimmer], 1);
    DrawGraph(ox, oy, menuPicture[panel], 1);
    if (userDataBuild == 1) DrawGraph(ox, oy, overlay, 1);
    for (int id = first; id <= last; ++id) {
        int k = id - back;
        if (list.info[k].used != 1) continue;
        const MenuButton& b = menuButton(id);
        unsigned int color = shownAsHovered(id) ? GetColor(kHoverR, kHoverG, kHoverB) : GetColor(240, 240, 240);
        drawSlotCell(list, k, ox + b.x, oy + b.y, color);
    }
    if (shownAsHovered(back)) DrawGraph(ox + 748, oy + 50, menuPicture[kMenuBack], 1);
    DrawGraph(ox, oy + 258, menuPicture[kMenuStrip1], 1);
    DrawGraph(ox, oy + 470, menuPicture[kMenuStrip2], 1);
    DrawGraph(ox, oy + 682, menuPicture[lastStrip], 1);
}

void drawCredits() {
    DrawExtendGraph(0, 0, 1920, 1024, menuPicture[kMenuDimmer], 1);
    DrawGraph(336, 32, creditsPicture, 1);
    DrawGraph(1556, 48, menuPicture[kMenuBack], 1);
    if (shownAsHovered(kCreditsBack)) DrawGraph(1556, 48, menuPicture[kMenuBack], 1);
}

void drawSubScreen() {
    if (menuScreen == 2) {
        if (saveListReady == 0) listSaveFiles();
        drawList(saveFileList, kSaveBack, kSaveFirst, kSaveLast, kMenuSavePanel, listOverlay[0], kMenuStrip3);
    } else if (menuScreen == 4) {
        if (opLogListReady == 0) listOpLogFiles();
        drawList(opLogFileList, kLogBack, kLogFirst, kLogLast, kMenuOpLogPanel, listOverlay[1], kMenuOpLogStrip);
    } else if (menuScreen == 3) {
        drawCredits();
    }
}

// [SECTION] ways out

int quitExit() {
    saveEnvFile();
    DeleteGraph(splashPicture);
    splashPicture = -1;
    int copy = MakeGraph(1920, 1024);
    GetDrawScreenGraph(0, 0, 1920, 1024, copy);
    DeleteGraph(titlePicture);
    titlePicture = -1;
    fadeToFarewell(copy, soundHandle[kTitleMusic]);
    StopSoundMem(soundHandle[kTitleMusic]);
    DeleteGraph(copy);
    waitSoundLoadingClear();
    putLog("プログラムを終了しました。(メニュー)");
    WaitTimer(50);
    DxLib_End();
    cleanTempFiles();
    return 0;
}

int closedExit() {
    saveEnvFile();
    putLog("メニュー画面が閉じられました。");
    waitSoundLoadingClear();
    DxLib_End();
    cleanTempFiles();
    putLog("プログラムを強制終了しました。");
    return -1;
}

}  // namespace

// [SECTION] state and rules

void openTitleMenu() {
    for (int i = 0; i < 70; ++i) menuChecked[i] = 0;
    switch (gC.runFlg) {
        case 0: menuChecked[0] = menuChecked[kAuto1] = 1; break;
        case 1: menuChecked[0] = menuChecked[kAuto2] = 1; break;
        case 2: menuChecked[1] = menuChecked[kAuto2] = menuChecked[kRecovery] = 1; break;
        case 4: menuChecked[1] = menuChecked[kRecovery] = 1; break;
        default: menuChecked[0] = 1; break;
    }
    if (gC.amaiFlg != 0) menuChecked[kLenient] = 1;
    // Levels outside 1..9 (a damaged settings file) tick no mark rather than a neighbour's.
    if (gC.gameSpeed >= 1 && gC.gameSpeed <= 9) menuChecked[kSpeedBase + gC.gameSpeed] = 1;
    if (gC.bgmVolume >= 1 && gC.bgmVolume <= 9) menuChecked[kMusicBase + gC.bgmVolume] = 1;
    if (gC.seVolume >= 1 && gC.seVolume <= 9) menuChecked[kEffectBase + gC.seVolume] = 1;
    if (gC.seMute != 0) menuChecked[kMute] = 1;
    int hide = gC.hideScore != 0;
    if (activeProfile().scoreDisplaySwitch && timetableYear >= 2025) hide = gC.showScoreSet == 0;
    if (timetableYear < 2023 || userDataBuild == 1 || hide) menuChecked[kHideScore] = 1;
    for (int p = 1; p <= 11; ++p) {
        int button = p == 11 ? kPlatform11 : kPlatform11 + p;
        if (gD.rosenLength[p] > 0 && gC.closedPlatform[p] != 0) menuChecked[button] = 1;
    }
    if (gC.rinjiOpt >= 0 && gC.rinjiOpt <= 3) menuChecked[kExtraFirst + gC.rinjiOpt] = 1;
    menuRestriction = menuChecked[kRecovery] ? 2 : 0;

    menuScreen = 0;
    titleMenu = {};
    titleMenu.focus = kStart;
    titleMenu.keyMode = 1;
    titleMenu.pendingPress = -1;
    titleMenu.hover = -1;
    titleMenu.lastKey = -1;
    titleMenu.musicCountdown = 10;
    titleMenu.firstFrame = 1;
    titleMenu.saveSlot = -1;
    titleMenu.opLogSlot = -1;
}

void setTitleMusicVolume() {
    ChangeVolumeSoundMem(gC.seMute ? 0 : gC.bgmVolume * 255 / 9, soundHandle[kTitleMusic]);
}

void titleMenuClick(int id) {
    if (id < 0 || id >= kMenuButtons) return;
    switch (menuScreen) {
        case 0: clickMain(id); break;
        case 2:
            if (id == kSaveBack) changeScreen(0);
            else if (id >= kSaveFirst && id <= kSaveLast) chooseSlot(saveFileList, id - kSaveBack, &titleMenu.saveSlot);
            break;
        case 3:
            if (id == kCreditsBack) changeScreen(0);
            break;
        case 4:
            if (id == kLogBack) changeScreen(0);
            else if (id >= kLogFirst && id <= kLogLast) chooseSlot(opLogFileList, id - kLogBack, &titleMenu.opLogSlot);
            break;
        default: break;
    }
}

void titleMenuKey(int code) {
    switch (menuScreen) {
        case 0: keyMain(code); break;
        case 2: keyList(code, saveFileList, kSaveBack, kSaveFirst, kSaveLast); break;
        case 4: keyList(code, opLogFileList, kLogBack, kLogFirst, kLogLast); break;
        case 3:
            if (code == kOpMenu) changeScreen(0);
            else if (code == kOpEnter) activateFocus();
            break;
        default: break;
    }
}

void titleMenuKeys(int code) {
    if (code == titleMenu.lastKey) return;
    int released = titleMenu.lastKey;
    titleMenu.lastKey = code;
    if (released != -1) titleMenuKey(released);
}

void titleMenuMouse(int hit) {
    const int hovered = hit >= kHoverOffset ? hit - kHoverOffset : hit;
    titleMenu.hover = hovered < 0 ? -1 : hovered;
    if (hit < 0) return;
    if (hit >= kHoverOffset) {
        if (titleMenu.pendingPress != hovered) titleMenu.pendingPress = -1;
        return;
    }
    if (mouseB == 1 || titleMenu.pendingPress == hit) {
        titleMenu.pendingPress = -1;
        titleMenuClick(hit);
    } else {
        titleMenu.pendingPress = hit;
    }
}

void titleMenuHover() {
    // On a list a slot without a file is neither drawn nor chosen: the mouse over it is over no button.
    const int h = menuScreen != 0 && !focusable(titleMenu.hover) ? -1 : titleMenu.hover;
    // In every frame, a button under the mouse other than the keys' focus takes the menu back to the
    // mouse; in mouse mode the focus is the button under the mouse that can take it, else none.
    if (titleMenu.keyMode != 0 && h >= 0 && h != titleMenu.focus) titleMenu.keyMode = 0;
    if (titleMenu.keyMode == 0) titleMenu.focus = focusable(h) ? h : -1;
    // An option under the mouse shows its own mark and leaves no focus: Enter does nothing then.
    if (isHoverOption(h)) {
        titleMenu.focus = -1;
        titleMenu.keyMode = 0;
    }
}

// [SECTION] frames

void drawTitleMenu() {
    // The frame's focus and mode first, so that the button drawn lit is the one Enter acts on.
    titleMenuHover();
    // Drawn over the frame before, not on a cleared screen: where a picture is missing, what the
    // frame before showed stays.
    DrawGraph(titleMenu.scrollX, -540, titleBackground, 1);
    DrawGraph(0, 0, titlePicture, 1);
    DrawExtendGraph(905, 216, 1865, 648, menuPicture[kMenuPanelFrame], 1);
    DrawExtendGraph(905, 661, 1865, 901, menuPicture[kMenuPanelFrame], 1);
    DrawExtendGraph(905, 915, 1865, 969, menuPicture[kMenuPanelFrame], 1);
    DrawGraph(218, 988, menuPicture[kMenuCreditsButton], 1);
    DrawGraph(890, 988, bottomStrip, 1);

    // The highlight of a big button: its picture drawn once more.
    if (menuScreen == 0) {
        for (const BigButton& b : kBigButtons)
            if (shownAsHovered(b.id)) DrawGraph(b.x, b.y, menuPicture[b.picture], 1);
        if (isHoverOption(titleMenu.hover)) {
            const MenuButton& b = menuButton(titleMenu.hover);
            DrawBox(b.markX, b.markY, b.markX + b.markW, b.markY + b.markH, GetColor(kHoverR, kHoverG, kHoverB), 1);
        }
    }

    DrawGraph(905, 216, menuChecked[kRecovery] ? menuSheet[3] : menuSheet[1], 1);
    menuRestriction = menuChecked[kRecovery] ? 2 : 0;
    for (const BigButton& b : kBigButtons)
        if (b.id != kCredits) DrawGraph(b.x, b.y, menuPicture[b.picture], 1);
    for (int id = 0; id < kMenuButtons; ++id) {
        int ticked = id <= kPlatformLast || id == kMute || id == kLenient || (id == kHideScore && editionRelease());
        if (!ticked || !menuChecked[id]) continue;
        const MenuButton& b = menuButton(id);
        DrawGraph(b.markX - 7, b.markY - 7, menuPicture[kMenuTick], 1);
    }
    drawLevelRow(681, gC.gameSpeed, kSpeedBase, 22);
    drawLevelRow(738, gC.bgmVolume, kMusicBase, 27);
    drawLevelRow(795, gC.seVolume, kEffectBase, 92);
    drawSubScreen();
}

int runTitleMenu() {
    openTitleMenu();
    int idleFrames = 0;
    for (;;) {
        const int frameStart = GetNowCount();
        if (titleMenu.keyMode == 2) titleMenu.keyMode = 1;
        if (titleMenu.musicCountdown > 0 && --titleMenu.musicCountdown == 0)
            PlaySoundMem(soundHandle[kTitleMusic], DX_PLAYTYPE_BACK);

        drawTitleMenu();
        titleMenuKeys(readKeyOperation(0));
        titleMenuMouse(hitMenuButton(groupOfScreen(menuScreen)));

        // Whatever this frame decided, the sounds start loading before the menu can be left.
        if (titleMenu.firstFrame) {
            titleMenu.firstFrame = 0;
            putDebugLog("サウンドファイルのセットアップを開始します。");
            startSoundLoading();
        }
        if (titleMenu.quit) return quitExit();

        titleMenu.frame += 1;
        if (titleMenu.frame % 5 == 0 && titleMenu.scrollX > -1920) titleMenu.scrollX -= 1;

        ScreenFlip();
        WaitTimer(1);
        int rest = 19 - (GetNowCount() - frameStart);
        if (rest > 0) WaitTimer(rest);
        if (ProcessMessage() != 0) return closedExit();
        if (titleMenu.leave) return 1;

        // Without a display and without a script nobody will ever choose: end as a closed window does,
        // once the last scripted key has had its frame to act.
        idleFrames = InputCanArrive() || titleMenu.lastKey != -1 ? 0 : idleFrames + 1;
        if (idleFrames >= 2) {
            std::fprintf(stderr,
                         "Nothing to play headless: no display and no input script, so nobody can choose on the "
                         "title menu.\nGive the player's input as a script with VD_NULL_INPUT=<file> (lines such as "
                         "\"30 keydown 28\" and \"32 keyup 28\" press Enter on START).\n");
            return closedExit();
        }
    }
}

void applyDataGenPreset() {
    for (int i = 0; i < 70; ++i) menuChecked[i] = 0;
    menuChecked[0] = 1;
    menuChecked[kAuto1] = 1;
    menuChecked[kExtraLast] = 1;
    menuChecked[kMute] = 1;
    titleMenu.saveSlot = -1;
    titleMenu.opLogSlot = -1;
    putDebugLog("サウンドファイルのセットアップを開始します。（保守モード）");
    startSoundLoading();
    waitSoundLoadingClear();
}

void resetTitleMenu() {
    for (int32_t& m : menuChecked) m = 0;
    menuScreen = 0;
    titleMenu = {};
}
