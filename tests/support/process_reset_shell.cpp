// The shell's part of the tests' whole-process reset (apart: the shell's and the step's headers
// cannot be read by one source).
#include "tests/support/process_reset.h"

#if VD_RESET_SHELL
#include "shell/commands.h"
#include "shell/ending.h"
#include "shell/game_loop.h"
#include "shell/game_setup.h"
#include "shell/image_sheets.h"
#include "shell/input.h"
#include "shell/instr_buttons.h"
#include "shell/loop_state.h"
#include "shell/operation.h"
#include "shell/pause_menu.h"
#include "shell/run_state.h"
#include "shell/sound_loading.h"
#include "shell/start_pictures.h"
#include "shell/title_menu.h"
#include "shell/window.h"
#endif

void resetShellState() {
#if VD_RESET_SHELL
    resetSoundLoading();
    deleteImageSheets();
    deleteStartPictures();
    resetRunState();
    resetLoopState();
    resetInstrButtons();
    resetTitleMenu();
    resetPauseMenu();
    resetEndingState();
    resetGameLoop();
    resetGameMusic();
    resetBackgrounds();
    resetInputState();
    resetWindowState();
    resetReplayCount();
#endif
}
