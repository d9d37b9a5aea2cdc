// The run's sound table as the start-up and the worker thread fill it: the title music first, then
// every other sound loaded on a thread of its own while the title menu runs; the waits for that thread.
#pragma once

// Start-up: empties the sound table and loads the title music (tr01, "tr01u" in the user-data builds)
// into soundHandle[10] at the music volume, not started. Main thread.
void loadTitleMusic();

// The worker's body: the sounds tr02 to tr32 into soundHandle[11..41], the closing log line, then
// soundLoading := 0 as its last act. Exit code 0.
int loadSoundsThread();

// Starts the worker, once per run (a second call in the same run does nothing and returns 0). When no
// thread can be made the sounds are loaded here on the calling thread, so the table is complete and
// soundLoading clear all the same; -1 tells that this happened.
int startSoundLoading();

// Game set-up, before the game state is loaded: waits until the worker has ended (its exit code polled
// every 100 ms), then 10 ms, and closes its handle. At once when no worker runs. Main thread; blocks.
void waitSoundThreadEnd();

// Every way out of the title menu (and the data-generation preset): waits until soundLoading is 0,
// polled every 50 ms. At once when no worker was started in this run, which would never clear it.
// Main thread; blocks, handling the window's events meanwhile.
void waitSoundLoadingClear();

// The end of every run, whatever way it took: the worker is joined, so no thread outlives its run.
void joinSoundThread();
// The worker joined if one runs, and none started in this run yet.
void resetSoundLoading();
