// Vd2025V1: selects its row of the build table and runs the program.
#include "kit/sdl.h"
#include "shell/entry.h"
#include "state/build_profile.h"

int main(int, char** argv) {
    selectProfile(Deliverable::Ed2025);
    useSdlBackendIfPossible();
    return WinMain(argv[0]);
}
