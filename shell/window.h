// The window of a run: kit settings, the kit's start and the placement on the chosen monitor.
#pragma once

// Sets the kit up and starts it. 0, or -1 after the fatal message (the run then returns -1).
int openGameWindow();
