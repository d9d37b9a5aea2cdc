// The build's play folder for the tests that play in it.
#pragma once

#include "tests/support/temp_dir.h"

// Links every file the build made in the play folder (VD_PLAY_DIR) into the test's folder, the
// user folder's files one by one, so a game played there writes nothing into the build's folder.
void linkPlayFolder(const TempDir& dir);
