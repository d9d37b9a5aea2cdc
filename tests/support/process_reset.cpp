// The whole-process reset of the tests. Built into each test program with one VD_RESET_<LIBRARY>
// definition per game library it links (tests/CMakeLists.txt), so a program resets just the state
// it has. The shell's part is in process_reset_shell.cpp.
#include "tests/support/process_reset.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/files.h"
#include "kit/null.h"
#include "state/game_data.h"
#include "state/init_file.h"
#include "state/keys.h"
#include "state/log.h"
#include "state/op_log_files.h"
#include "state/play_state.h"
#include "state/run_context.h"
#include "state/save_files.h"
#include "state/save_list.h"
#include "state/settings.h"
#include "state/thumbnails.h"
#include "state/train_record.h"
#if VD_RESET_ARCHIVE
#include "archive/archive_keys.h"
#endif
#if VD_RESET_TABLES
#include "tables/display_tables.h"
#include "tables/sound_play.h"
#endif
#if VD_RESET_SIM
#include "sim/game_clock.h"
#include "sim/pairs.h"
#include "sim/run_numbers.h"
#include "sim/scoring.h"
#include "sim/step.h"
#endif
#if VD_RESET_DATAGEN
#include "datagen/databases.h"
#endif

namespace {

// The environment a game run or a screenshot test changes: the start-up points TEMP and TMP at the
// run's own "Temp" folder (a relative path, dead once the test's folder is gone).
constexpr const char* kChangedVariables[] = {"TEMP", "TMP", "VD_SCREENSHOT", "VD_SCREENSHOT_FRAME"};
constexpr int kChangedCount = sizeof kChangedVariables / sizeof kChangedVariables[0];

// Back to the values the program started with (noted at the first reset, before any test ran).
void resetEnvironment() {
    static std::optional<std::string> atStart[kChangedCount];
    static int noted = 0;
    for (int i = 0; i < kChangedCount; ++i) {
        if (!noted) {
            if (const char* v = std::getenv(kChangedVariables[i])) atStart[i] = v;
        } else if (atStart[i]) {
            setenv(kChangedVariables[i], atStart[i]->c_str(), 1);
        } else {
            unsetenv(kChangedVariables[i]);
        }
    }
    noted = 1;
}

void resetState() {
    resetGameData();
    resetSettingsState();
    resetTrainTable();
    resetRunContext();
    clearReplayState();
    clearSaveFileList();
    resetOpLogFileState();
    resetSaveFileState();
    dropInitTdB();
    resetKeySettings();
    resetThumbnailState();
    resetLogState();
    setDurableFileSteps(nullptr);
}

void resetLibraries() {
#if VD_RESET_ARCHIVE
    resetArchiveKeySettings();
#endif
#if VD_RESET_TABLES
    lastEventMinute = 0;
    resetSoundHandles();
#endif
#if VD_RESET_SIM
    resetStepState();
    resetIdleState();
    clearPairTable();
    clearRunNumberTable();
    clearScorePopups();
#endif
#if VD_RESET_DATAGEN
    resetWorldDatabases();
    resetTrainDatabases();
#endif
}

}  // namespace

void resetProcessState() {
    // The shell first: its sound loader is joined and its pictures are let go while the kit is up.
    resetShellState();
    nullResetKit();
    resetEnvironment();
    resetState();
    resetLibraries();
}
