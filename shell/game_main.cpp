// One run of the program: the start-up in its fixed order, the screens, and the shutdown with the
// result tables.
#include <cstdio>
#include <cstring>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "datagen/databases.h"
#include "kit/asset_files.h"
#include "kit/kit.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/game_setup.h"
#include "shell/image_sheets.h"
#include "shell/instr_buttons.h"
#include "shell/loop_calls.h"
#include "shell/run_state.h"
#include "shell/sound_loading.h"
#include "shell/start_pictures.h"
#include "shell/tool_snapshots.h"
#include "shell/title_menu.h"
#include "shell/window.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "state/build_profile.h"
#include "state/config_text.h"
#include "state/env_file.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/record_codes.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/settings.h"
#include "state/temp_files.h"
#include "state/train_record.h"

namespace {

// [SECTION] start-up

void clearOccupancy() {
    for (int l = 0; l < kLocations; ++l) {
        ZaisenEntry& e = gD.zaisenTable[l];
        e.count = 0;
        e.aux = 0;
        for (int s = 0; s < 4; ++s) e.slot[s] = {-1, 0};
        gD.zaisenAux[l] = 0;
    }
    std::memset(gD.scoreCount, 0, sizeof gD.scoreCount);
    std::memset(gD.platformStats, 0, sizeof gD.platformStats);
}

void resetPlayState() {
    gD.singleTrack[0] = -4;
    gD.singleTrack[1] = 0;
    gD.singleTrack[2] = 0;
    std::memset(gD.hdr, 0, sizeof gD.hdr);
    std::memset(gD.opLog, 0, sizeof gD.opLog);
    gD.opCount = 0;
    gD.onTimeStreak = 0;
    gD.recoveryTime = 0;
}

// From here on every file the kit opens is looked up in its folder's asset archive first. The key
// string comes from the key settings (frozen default, or the owner's key-settings file); it is never
// logged.
void setUpAssetArchives() {
    if (loadArchiveKeySettings(kArchiveKeySettingsFile) == -2) {
        putLog("キー設定ファイル：%s に不正な行があります。", kArchiveKeySettingsFile);
    }
    installArchiveReader();
    SetDXArchiveExtension("bin");
    SetUseDXArchiveFlag(1);
    SetDXArchiveKeyString(assetArchiveKeyString());
}

// The start-up of a run before the window opens: caption and version, settings, named locks, the
// data files and the asset archives. 0, or -1 when the run must end.
int startUp() {
    const BuildProfile& profile = activeProfile();
    runCount += 1;
    gC.sdataFlg = 0;
    trainLimit = kTrainTableSize;
    lastPlatform = kLastPlatform;

    char caption[128];
    std::snprintf(caption, sizeof caption, "【%s】 霧岬駅%d%s%s", runPrefix, timetableYear,
                  userDataBuild == 1 ? " 《ユーザ》" : "", dataGenBuild == 1 ? " データ生成ツール" : "");
    cp932Copy(windowCaption, sizeof windowCaption, caption);

    std::snprintf(versionText, sizeof versionText, "%s", profile.versionText);
    dataVersion = profile.dataVersion;
    putLog("プログラムの実行を開始しました。(%s)", versionText);

    setEnvironmentVariable("TEMP", "Temp");
    setEnvironmentVariable("TMP", "Temp");

    // The text settings file decides the log level; the environment file read later never does.
    gC.logLevel = 0;
    dbgspd = 0;
    loadConfigText();
    int16_t configLogLevel = gC.logLevel;
    loadKeySettings();

    setOptionDefaults();
    resetRunState();
    resetPlayState();
    resetInstrButtons();
    if (timetableYear < 2016) removeOldEraButton();

    createNamedLock("DA1980Veduz");
    createNamedLock("VU1980Zaisen");
    createNamedLock("VU1980TrainDB");
    // The save files lie below the simulation: they reach its run numbers and its pairs through these.
    saveSimLinks = {runNumbersHeld, rebuildPairTable};

    clearTrainTable();
    clearOccupancy();

    loadEnvFile();
    gC.logLevel = configLogLevel;
    repairSettings();
    clampSettingLevels();
    // The file holds the player's own score choice; a run that never starts a game writes it back as
    // it came, not the 0 that the kept choice starts from.
    if (activeProfile().scoreDisplaySwitch) hideScoreKept = gC.hideScore;

    // The loader has logged and shown its refusal.
    if (loadInitFile() < 0) return -1;
    restoreTdB();

    if (gD.hdr[kHdrLoadedVersion] < 1320) setBuiltInTrainTypes();
    if (userDataBuild == 0 || dataGenBuild == 1 || gD.hdr[kHdrClockBoxX] < 1) setBuiltInPanelPositions();
    setUpAssetArchives();

    if (userDataBuild == 1) {
        gD.stationName[kUserNameCountSlot][0] = 0;
        gD.trainName[kUserNameCountSlot][0] = 0;
        if (gD.trainNameCount > 64) gD.trainNameCount = 64;
        systemDataYear = timetableYear >= 2023 ? 2023
                         : timetableYear == 2022 ? 2022
                         : (timetableYear == 2020 || timetableYear == 2021) ? 2020
                                                                             : 2019;
    }
    if (dataGenBuild == 1) {
        // The tool compiles the station from the user's CSV databases over what the initial-settings
        // file loaded. A reader that could not read a mandatory file has shown why.
        if (readSourceDatabases() < 0) return -1;
        dbgspd = 1;
        gD.hdr[kHdrLoadedVersion] = dataVersion;
    }
    if (userDataBuild == 1) applyHeaderButtonLayout();
    return 0;
}

// [SECTION] shutdown

void writeResultTables() {
    char line[256];
    int recovery = isRecoveryMode(gC.runFlg);
    if (((timetableYear >= 2023 && userDataBuild == 0) || xScore == 1) && !recovery) {
        std::snprintf(line, sizeof line, "得点%s", gC.hideScore ? "　【非表示指定のため参考値】" : "");
        writeLogLine(line);
        std::snprintf(line, sizeof line, "合　　　計 :  %6d", gD.hdr[kHdrScore + 0]);
        writeLogLine(line);
        writeLogLine("----------------------");
        std::snprintf(line, sizeof line, "定時運行分 :  %6d", gD.hdr[kHdrScore + 1]);
        writeLogLine(line);
        std::snprintf(line, sizeof line, "着発番線分 :  %6d", gD.hdr[kHdrScore + 2]);
        writeLogLine(line);
        std::snprintf(line, sizeof line, "列車接続分 :  %6d", gD.hdr[kHdrScore + 3]);
        writeLogLine(line);
        writeLogLine("----------------------");
    }
    writeLogLine("結果");
    struct Row {
        const char* label;
        int row;
    };
    const Row recoveryRows[4] = {{"回復 本", 0}, {"　　 分", 5}, {"遅延 本", 1}, {"　　 分", 2}};
    const Row normalRows[5] = {{"定刻 本", 0}, {"≦５ 本", 1}, {"　　 分", 2}, {"５＜ 本", 3}, {"　　 分", 4}};
    const Row* rows = recovery ? recoveryRows : normalRows;
    int rowCount = recovery ? 4 : 5;
    for (int r = 0; r < rowCount; ++r) {
        const int32_t* c = gD.scoreCount[rows[r].row];
        int32_t v[5];
        for (int k = 0; k < 5; ++k) v[k] = recovery && c[k] < 0 ? -c[k] : c[k];
        std::snprintf(line, sizeof line, "%s : %4d %4d %4d %4d %5d", rows[r].label, v[0], v[1], v[2], v[3], v[4]);
        writeLogLine(line);
    }
    for (int extra = 0; extra < 2; ++extra) {
        writeLogLine(extra ? "臨時列車　（着 / 発）" : "定期列車　（着 / 発）");
        for (int p = 1; p <= 11; ++p) {
            const int32_t* s = gD.platformStats[p];
            std::snprintf(line, sizeof line, "%2d : %4d %4d %4d %4d  %4d / %4d %4d %4d %4d  %4d", p, s[extra + 0],
                          s[extra + 2], s[extra + 4], s[extra + 6], s[extra + 8], s[extra + 10], s[extra + 12],
                          s[extra + 14], s[extra + 16], s[extra + 18]);
            writeLogLine(line);
        }
    }
    writeLogLine("おわり");
    char dashes[81];
    std::memset(dashes, '-', 80);
    dashes[80] = '\0';
    writeLogLine(dashes);
}

int shutDown(int result) {
    putLog("プログラムを正常終了しました。");
    deleteImageSheets();
    deleteStartPictures();
    WaitTimer(50);
    DxLib_End();
    writeResultTables();
    cleanTempFiles();
    return result;
}

// One run from its start-up to its last screen; the result of gameMain.
int runGame() {
    if (startUp() != 0) return -1;
    if (openGameWindow() != 0) return -1;
    loadTitleMusic();
    if (dataGenBuild == 1) {
        // The tool plays its automatic day without a menu; its sounds are loaded before the set-up.
        applyDataGenPreset();
    } else {
        fadeSplashToTitle();
        // QUIT, Esc and the closed window end the run inside the menu, the kit already ended.
        int menu = runTitleMenu();
        if (menu <= 0) return menu;
    }
    // START, a chosen save slot or a chosen operation log. A game quit from the pause menu or left
    // for the title on the result screen returns 1, and WinMain's next run opens the title again.
    return playGame({menuChecked, titleMenu.saveSlot, titleMenu.opLogSlot});
}

}  // namespace

int playGame(const GameChoice& choice) {
    if (setUpGame(choice) != 0) return -1;
    beginGameLoop();
    int result = 0;
    if (runGameLoop(&result) == kLoopRunEnded) {
        // The tool's day stopped before its end: the snapshots of the run before stay as they were.
        if (dataGenBuild == 1) dropToolSnapshots();
        return result;
    }
    int kitEnded = 0;
    result = loopEnding(gameMusicHandle(), &kitEnded);
    if (kitEnded) return result;
    return shutDown(result);
}

int gameMain() {
    int result = runGame();
    // Whatever way the run ended, its sound-loading worker ends with it.
    joinSoundThread();
    return result;
}
