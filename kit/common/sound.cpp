// The kit's sound handles and the record of what was played (no device is driven yet).
#include "kit/sound.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr int kSoundSlots = 128;
// Handles are offset so that 0 never names a sound: the game reads 0 as "not loaded".
constexpr int kHandleBase = 0x5000;
constexpr int kPlayRecordSize = 256;

struct Sound {
    int used;
    int volume;
    int pan;
    int buffers;
    char path[260];
};

std::mutex soundMutex;
Sound sounds[kSoundSlots];
SoundPlayRecord plays[kPlayRecordSize];
int playTotal = 0;

Sound* soundOf(int handle) {
    int slot = handle - kHandleBase;
    if (slot < 0 || slot >= kSoundSlots || !sounds[slot].used) return nullptr;
    return &sounds[slot];
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int LoadSoundMem(const char* path, int bufferNum) {
    if (!path || !*path) return -1;
    std::lock_guard<std::mutex> guard(soundMutex);
    for (int slot = 0; slot < kSoundSlots; ++slot) {
        Sound& s = sounds[slot];
        if (s.used) continue;
        s.used = 1;
        s.volume = 255;
        s.pan = 0;
        s.buffers = bufferNum > 0 ? bufferNum : 1;
        std::snprintf(s.path, sizeof s.path, "%s", path);
        return kHandleBase + slot;
    }
    return -1;
}

int PlaySoundMem(int handle, int playType, int) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    plays[playTotal % kPlayRecordSize] = {handle, s->volume, s->pan, playType};
    playTotal += 1;
    return 0;
}

int StopSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    return soundOf(handle) ? 0 : -1;
}

int ChangeVolumeSoundMem(int volume, int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->volume = clamp(volume, 0, 255);
    return 0;
}

int ChangePanSoundMem(int pan, int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->pan = clamp(pan, -255, 255);
    return 0;
}

int CheckSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    return soundOf(handle) ? 0 : -1;
}

int DeleteSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->used = 0;
    s->path[0] = '\0';
    return 0;
}

int InitSoundMem() {
    std::lock_guard<std::mutex> guard(soundMutex);
    for (Sound& s : sounds) {
        s.used = 0;
        s.path[0] = '\0';
    }
    return 0;
}

int soundPlayCount() {
    std::lock_guard<std::mutex> guard(soundMutex);
    return playTotal;
}

int soundPlayAt(int index, SoundPlayRecord* out) {
    std::lock_guard<std::mutex> guard(soundMutex);
    int first = playTotal > kPlayRecordSize ? playTotal - kPlayRecordSize : 0;
    int at = first + index;
    if (!out || index < 0 || at >= playTotal) return -1;
    *out = plays[at % kPlayRecordSize];
    return 0;
}

void clearSoundPlays() {
    std::lock_guard<std::mutex> guard(soundMutex);
    playTotal = 0;
}

const char* soundPathOf(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    return s ? s->path : "";
}
