// The main of all five programs: each is this file compiled with VD_DELIVERABLE naming its row of the
// build table (DataGen, UserData, Ed2023, Ed2024, Ed2025); it selects the row and runs the program.
#include "kit/sdl.h"
#include "shell/entry.h"
#include "state/build_profile.h"

#ifndef VD_DELIVERABLE
#error "compile with VD_DELIVERABLE set to the program's row of the build table"
#endif

int main(int, char** argv) {
    selectProfile(Deliverable::VD_DELIVERABLE);
    useSdlBackendIfPossible();
    return WinMain(argv[0]);
}
