// The window of a run: monitor choice, size scale, kit settings, the kit's start and the placement.
#include "shell/window.h"

#include <cmath>
#include <cstdio>

#include "kit/kit.h"
#include "shell/start_pictures.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

// These four values carry the monitor choice between chooseWorkArea and monitorEnumProc: the
// enumeration calls the callback once per monitor, and each call reads cursorPos and may overwrite
// the other three.
Win32Point cursorPos = {0, 0};
int32_t monitorCounter = 0;
int32_t chosenMonitor = -1;
Win32Rect monitorWorkArea = {0, 0, 0, 0};

namespace {

// Only log levels 2 and 3 write the per-monitor lines; levels 0 and 1 skip them.
int detailedLog() { return gC.logLevel == 2 || gC.logLevel == 3; }

Win32Rect primaryWorkArea() {
    // The rectangle starts as 1920x1080 at the origin, so any field getDesktopWorkArea leaves
    // unwritten keeps that value.
    Win32Rect work{0, 0, 1920, 1080};
    getDesktopWorkArea(&work);
    return work;
}

}  // namespace

int monitorEnumProc(int monitor, void*, const Win32Rect* rect, intptr_t) {
    MonitorInfoEx info{};
    getMonitorInfo(monitor, &info);
    // Edges count as inside, so a cursor on a shared border matches both monitors and the later
    // one wins: monitor 0 ending at x 1920 and monitor 1 starting there, cursor at x 1920, chooses
    // 1.
    if (rect->left <= cursorPos.x && cursorPos.x <= rect->right && rect->top <= cursorPos.y &&
        cursorPos.y <= rect->bottom) {
        monitorWorkArea = info.rcWork;
        chosenMonitor = monitorCounter;
    }
    if (detailedLog()) {
        char line[256];
        std::snprintf(line, sizeof line, "《%s》（モニタ%2d）", info.szDevice, monitorCounter);
        writeLogLine(line);
        std::snprintf(line, sizeof line, "表示範囲%2d : (%d, %d) - (%d, %d)  %s", monitorCounter, rect->left, rect->top,
                      rect->right, rect->bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? "(main)" : "");
        writeLogLine(line);
        std::snprintf(line, sizeof line, "作業範囲%2d : (%d, %d) - (%d, %d)  %s", monitorCounter, info.rcWork.left,
                      info.rcWork.top, info.rcWork.right, info.rcWork.bottom,
                      chosenMonitor == monitorCounter ? "【実行】" : "");
        writeLogLine(line);
    }
    // The counter rises after logging, so chosenMonitor holds a zero-based enumeration index.
    monitorCounter += 1;
    return 1;
}

Win32Rect chooseWorkArea() {
    // With winflg 1 the cursor is not read and SetUseDisplayIndex is not called.
    if (winflg == 1) return primaryWorkArea();
    getCursorPos(&cursorPos);
    putDebugLog("マウス位置 : (%d, %d)", cursorPos.x, cursorPos.y);
    putDebugLog("モニタ数   : %d", GetDisplayNum());
    // Without this reset a second start-up would count on from the earlier total and could keep an
    // old choice.
    monitorCounter = 0;
    chosenMonitor = -1;
    enumDisplayMonitors(monitorEnumProc, 0);
    if (chosenMonitor >= 0) {
        SetUseDisplayIndex(chosenMonitor);
        putDebugLog("【モニタ選択結果】");
        putDebugLog("利用範囲%2d : (%d, %d) - (%d, %d)", chosenMonitor, monitorWorkArea.left, monitorWorkArea.top,
                    monitorWorkArea.right, monitorWorkArea.bottom);
        return monitorWorkArea;
    }
    // Setting winflg to 1 here also makes openGameWindow use the fixed position instead of
    // centring.
    winflg = 1;
    putDebugLog("● 実行するモニタを確定できなかったのでメインモニタで起動します");
    return primaryWorkArea();
}

WindowFit fitToWorkArea(const Win32Rect& work) {
    int w = work.right - work.left, h = work.bottom - work.top;
    // The tighter direction decides: a 3840x2160 area gives 2.0 by width and about 2.057 by
    // height, so scale 2.0 and yCorrection (2160 - 2100) / 3 = 20.
    double byWidth = w / 1920.0, byHeight = h / 1050.0;
    WindowFit fit;
    fit.scale = byWidth < byHeight ? byWidth : byHeight;
    fit.yCorrection = (int32_t)((h - fit.scale * 1050) / 3);
    return fit;
}

Win32Point placeWindow(const Win32Rect& work, const WindowFit& fit, const Win32Rect& windowRect, int frameY) {
    int w = work.right - work.left;
    int windowW = windowRect.right - windowRect.left;
    // A window 1700 wide in a work area 1920 wide starts 110 right of its left edge.
    return {work.left + (w - windowW) / 2, work.top + fit.yCorrection - frameY};
}

int openGameWindow() {
    Win32Rect work = chooseWorkArea();
    WindowFit fit = fitToWorkArea(work);
    int w = work.right - work.left, h = work.bottom - work.top;
    int frameX = getSystemMetrics(SM_CXSIZEFRAME), frameY = getSystemMetrics(SM_CYSIZEFRAME);
    putDebugLog("作業領域 : (%d, %d) - (%d, %d)  %f, %f, %f, 枠(%d, %d)  タ:%d  Y補:%d", work.left, work.top,
                work.right, work.bottom, fit.scale, h / 1050.0, w / 1920.0, frameX, frameY,
                getSystemMetrics(SM_CYCAPTION), fit.yCorrection);

    SetOutApplicationLogValidFlag(gC.logLevel != 0 ? 1 : 0);
    SetAlwaysRunFlag(1);
    SetWindowIconID(107);
    SetGraphMode(1920, 1024, 32, 60);
    SetWindowSizeChangeEnableFlag(1, 1);
    ChangeWindowMode(1);
    SetWindowSizeExtendRate(fit.scale, -1.0);
    char title[256];
    std::snprintf(title, sizeof title, "%s for Windows - %s - %f %f %f", windowCaption, versionText, fit.scale,
                  h / 1024.0, w / 1920.0);
    SetMainWindowText(title);
    SetMultiThreadFlag(1);
    SetWaitVSyncFlag(0);
    // On failure the message goes to the log and a box, and -1 returns before any placement.
    if (DxLib_Init() == -1) {
        const char* message = "回復不能なエラーが発生しました。(DxLib_Init)";
        putLog("%s", message);
        showErrorMessageBox(message, windowCaption);
        return -1;
    }

    // The frame sizes again: with a window manager they are known only once the window is open.
    frameX = getSystemMetrics(SM_CXSIZEFRAME);
    frameY = getSystemMetrics(SM_CYSIZEFRAME);
    if (winflg == 0) {
        Win32Rect rect{0, 0, 0, 0};
        getWindowRect(GetMainWindowHandle(), &rect);
        Win32Point at = placeWindow(work, fit, rect, frameY);
        setWindowPos(GetMainWindowHandle(), at.x, at.y);
        putLog("ゲームウインドウを生成しました（モニタ%2d (%d, %d)）", chosenMonitor, at.x, at.y);
    } else {
        // The fallback takes the frame sizes off the origin instead of centring on a chosen
        // monitor.
        SetWindowPosition(-frameX, -frameY);
        putLog("ゲームウインドウを生成しました（旧方式）");
    }

    // A failing splash ends the start-up with -1 before the pictures load.
    if (showSplash() != 0) return -1;
    loadStartPictures();
    return 0;
}

int convertMovieVolume(int level) {
    // log10 of zero or less has no finite value, so such levels get -10000, the same as level 1.
    if (level <= 0) return -10000;
    float t = 5000.0f * std::log10((float)level);
    // Level 1 gives -10000, 10 gives -5000 and 100 gives 0.
    return -10000 + (int)t;
}

void resetWindowState() {
    cursorPos = {0, 0};
    monitorCounter = 0;
    chosenMonitor = -1;
    monitorWorkArea = {0, 0, 0, 0};
}
