// The game loop's shared state and the game caption.
#include "shell/loop_state.h"

#include <cstdarg>
#include <cstdio>

#include "kit/kit.h"
#include "kit/text.h"
#include "shell/run_state.h"
#include "state/run_context.h"
#include "state/settings.h"

int32_t inputOnlyPass = 0;
int32_t redrawRequest = 0;
int32_t pendingOp = 0;
int32_t idleMessageTimer = 0;

namespace {

void format(char* out, size_t size, const char* f, ...) __attribute__((format(printf, 3, 4)));
void format(char* out, size_t size, const char* f, ...) {
    va_list args;
    va_start(args, f);
    // cp932FormatV is given the buffer's own size, which keeps the caption within the 250 bytes of
    // setGameCaption's buffer.
    cp932FormatV(out, size, f, args);
    va_end(args);
}

}  // namespace

// replayState 1 is a running replay and 2 a finished one; any other value gives an empty mark, so
// the caption and the end log lines show nothing outside a replay.
const char* replayMark() { return replayState == 1 ? "　【再現】" : replayState == 2 ? "　【再現終了】" : ""; }

void resetLoopState() {
    inputOnlyPass = 0;
    redrawRequest = 0;
    pendingOp = 0;
    resetIdleState();
    idleMessageTimer = 0;
}

void setGameCaption() {
    char caption[250];
    // The run mode's name, the replay mark and the idle text follow the description with no
    // separator between them; the replay mark brings its own leading full-width space.
    format(caption, sizeof caption, "%s for Windows - %s - %s  %s%s%s%s", windowCaption, versionText, "□□□□□□□",
           gameDescription, runModeName(gC.runFlg), replayMark(), idleMessage);
    SetMainWindowText(caption);
}
