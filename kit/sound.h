// The game kit's sound calls: Ogg files (Vorbis or Opus) loaded into integer handles, played,
// stopped, set in volume and pan. The shell's sound table and the simulation's effects use them.
//
// Any thread may call these (the sound-loading worker loads while the main thread plays). Handles are
// ints, -1 is a failure, and every call ignores -1 (and any handle that is not live). Files are read
// through the kit's file layer, so sounds inside the asset archives load; a missing file gives -1.
//
// With SDL the sounds are heard: each handle has as many voices as play buffers, and a sound is
// decoded while it plays, so long music costs no more memory than its file. Headless (and with SDL
// when no audio device could be opened) every file is taken as it is and nothing is heard: a play is
// over at once unless nullHoldSounds (kit/null.h) keeps it sounding until it is stopped. Either way
// every play is recorded (handle, volume, pan), so tests and headless runs can ask what was played.
// The kit's end deletes every sound; the caller ends no kit while a loader still runs.
#pragma once

constexpr int DX_PLAYTYPE_NORMAL = 0;  // play and wait for the end
constexpr int DX_PLAYTYPE_BACK = 1;    // play in the background, return at once
constexpr int DX_PLAYTYPE_LOOP = 3;    // play in the background, repeat until stopped

// Loads a sound file (a system path, looked up like every kit file) with bufferNum play buffers, so
// the sound can sound that many times at once. A handle, or -1.
int LoadSoundMem(const char* path, int bufferNum = 3);
// Plays in the background (DX_PLAYTYPE_BACK, DX_PLAYTYPE_LOOP) or waits for the end (NORMAL; main
// thread). Every play starts from the beginning, on a free voice or else on the voice that started
// first; topPositionFlag is kept for the kit's signature. 0, or -1.
int PlaySoundMem(int handle, int playType, int topPositionFlag = 1);
int StopSoundMem(int handle);
// Volume 0 (silent) to 255; values outside are clamped. 0, or -1.
int ChangeVolumeSoundMem(int volume, int handle);
// Pan -255 (left) to 255 (right), 0 the middle; values outside are clamped. 0, or -1.
int ChangePanSoundMem(int pan, int handle);
// 1 while the sound plays, 0 when not, -1 for a bad handle.
int CheckSoundMem(int handle);
int DeleteSoundMem(int handle);
// Deletes every sound (the kit's shutdown ends all handles).
int InitSoundMem();

// ---- what was played (for tests and headless runs) -------------------------------------------------

struct SoundPlayRecord {
    int handle;
    int volume;  // 0..255 at the moment of the play
    int pan;     // -255..255
    int playType;
};

// Plays recorded since the last clearSoundPlays (counting those that no longer fit the record).
int soundPlayCount();
// The index-th recorded play (0 the oldest still kept; the latest 256 are kept). 0, or -1.
int soundPlayAt(int index, SoundPlayRecord* out);
void clearSoundPlays();
// The path a handle was loaded from ("" for a bad handle).
const char* soundPathOf(int handle);
// The volume and pan a handle has now. 0, or -1 for a bad handle.
int soundSettingsOf(int handle, int* volume, int* pan);
