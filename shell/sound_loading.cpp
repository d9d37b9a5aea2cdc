// The sound-loading worker and the title music: what fills the sound table in every run.
#include "shell/sound_loading.h"

#include <cstdio>

#include "kit/kit.h"
#include "kit/sound.h"
#include "kit/win32.h"
#include "shell/run_state.h"
#include "tables/sound_play.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"

namespace {

constexpr int kTitleMusicSlot = 10;  // tr01

int32_t soundThread = -1;
int32_t startedThisRun = 0;

// Waits ms of real time, handling the window's events every 10 ms. The waits for the worker are real
// even headless: the worker takes real time, and the headless clock must not depend on it.
void pollWait(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        ProcessMessage();
        sleepThread(10);
    }
}

}  // namespace

void loadTitleMusic() {
    for (int& handle : soundHandle) handle = 0;
    char path[256];
    std::snprintf(path, sizeof path, activeProfile().titleMusic, baseProductCode, dataSetLetter, baseProductCode);
    soundHandle[kTitleMusicSlot] = LoadSoundMem(path, 3);
    ChangeVolumeSoundMem(musicVolume(), soundHandle[kTitleMusicSlot]);
}

int loadSoundsThread() {
    for (int nn = 2; nn <= 32; ++nn) {
        char path[256];
        std::snprintf(path, sizeof path, "%s%s\\%str%02d.ogg", baseProductCode, dataSetLetter, baseProductCode, nn);
        soundHandle[nn + 9] = LoadSoundMem(path, 3);
    }
    putDebugLog("サウンドファイルのセットアップを終了しました");
    soundLoading = 0;
    return 0;
}

int startSoundLoading() {
    if (startedThisRun) return 0;
    startedThisRun = 1;
    soundThread = createWorkerThread(loadSoundsThread);
    if (soundThread >= 0) return 0;
    putLog("サウンド読み込みスレッドを開始できませんでした");
    loadSoundsThread();
    return -1;
}

void waitSoundThreadEnd() {
    if (soundThread < 0) return;
    int code = STILL_ACTIVE;
    while (getExitCodeThread(soundThread, &code) == 0 && code == STILL_ACTIVE) pollWait(100);
    WaitTimer(10);
    closeThreadHandle(soundThread);
    soundThread = -1;
}

void waitSoundLoadingClear() {
    if (!startedThisRun) return;
    while (soundLoading != 0) pollWait(50);
}

void joinSoundThread() {
    if (soundThread >= 0) closeThreadHandle(soundThread);
    soundThread = -1;
    startedThisRun = 0;
}

void resetSoundLoading() {
    joinSoundThread();
    startedThisRun = 0;
}
