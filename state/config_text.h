// The text settings file "%sd.cnf" (the base product code): hand-written switches for debugging and
// special set-ups, one "key=value" a line, read once at start-up.
#pragma once

// Sets logLevel (dbgflg), dbgspd, winflg, mouseB and, in the data-generation tool and the user-data
// runtime, xScore. 0 read, -1 missing.
int loadConfigText();
