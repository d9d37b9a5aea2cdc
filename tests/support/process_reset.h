// One reset of the whole process state, run before every test by the shared test main, so that each
// test starts as in a freshly started program whatever ran before it in the same process.
#pragma once

// The kit ended and back to its first settings (the headless backend, its clock at 0, empty handle
// tables), and every record of the game libraries this program links as a program starts: gD, gC, gL,
// the train table, the run identity, the save and operation-log lists, the held records, the sound
// slots and display state, the step's tables, the shell's run, loop, menu and picture state, the
// archive keys and the data tool's tables, and the environment variables a game run sets (TEMP, TMP).
// Main thread, with no worker running but the shell's sound loader (joined here).
void resetProcessState();

// The shell's part: its run, loop, menu, picture and input state, its sound loader joined.
void resetShellState();
