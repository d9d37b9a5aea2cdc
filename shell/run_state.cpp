// Run-wide state of the shell.
#include "shell/run_state.h"

#include "shell/loop_state.h"
#include "tables/display_tables.h"
#include "state/op_log_files.h"
#include "state/save_list.h"

// Starts at 1, the title phase in the header's numbering, and resetRunState puts it back to 1 as
// its last step, after every other value of the run has been reset.
int32_t programPhase = 1;
int32_t replayPos = 0;
int32_t opLogSaved = 0;
std::atomic<int16_t> soundLoading{1};
char statusText[256] = "";
int32_t lastMouseOp = -1;
int32_t lastKeyOp = -1;

void resetRunState() {
    replayState = 0;
    replayPos = 0;
    opLogSaved = 0;
    lastEventMinute = 0;
    // Back to 1 so that the waits on the sound worker block again until the worker started in this
    // run clears it as its last act.
    soundLoading = 1;
    clearSaveFileList();
    clearOpLogFileList();
    gameDescription[0] = '\0';
    statusText[0] = '\0';
    lastMouseOp = -1;
    lastKeyOp = -1;
    resetLoopState();
    programPhase = 1;
}
