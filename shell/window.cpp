// Kit settings and the kit's start for one run.
#include "shell/window.h"

#include <cstdio>

#include "kit/kit.h"
#include "kit/win32.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

int openGameWindow() {
    double scale = 1.0;
    SetOutApplicationLogValidFlag(gC.logLevel != 0 ? 1 : 0);
    SetAlwaysRunFlag(1);
    SetGraphMode(1920, 1024, 32, 60);
    SetWindowSizeChangeEnableFlag(1, 1);
    ChangeWindowMode(1);
    SetWindowSizeExtendRate(scale, -1.0);
    char title[256];
    std::snprintf(title, sizeof title, "%s for Windows - %s - %f %f %f", windowCaption, versionText, scale, scale,
                  scale);
    SetMainWindowText(title);
    SetMultiThreadFlag(1);
    SetWaitVSyncFlag(0);
    if (DxLib_Init() == -1) {
        const char* message = "回復不能なエラーが発生しました。(DxLib_Init)";
        putLog("%s", message);
        showErrorMessageBox(message, windowCaption);
        return -1;
    }
    return 0;
}
