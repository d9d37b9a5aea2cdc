// The kit's sound handles over the backend's sounds, the volume and pan of each, and the record of
// what was played.
#include "kit/sound.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"

namespace {

// A handle is tag | generation << 16 | slot: never 0 (the game reads 0 as "not loaded"), and a stale
// handle (its slot reused) is not live.
constexpr int kSoundTag = 0x04000000;
// A handle matches only if these tag bits equal kSoundTag exactly.
constexpr int kTagMask = 0x7F000000;
constexpr int kSoundSlots = 256;
constexpr int kPlayRecordSize = 256;

struct Sound {
    int used;
    // Raised on each load into this slot, so a handle from before the slot was reused no longer
    // matches.
    int generation;
    const KitSoundBackend* backend;  // the one that made it, also after another was chosen
    int id;
    // 0 to 255, and pan -255 to 255, as the Change calls clamp them; a new sound starts at 255 and
    // 0.
    int volume;
    int pan;
    char path[260];
};

std::mutex soundMutex;
Sound sounds[kSoundSlots];
// A ring of the latest plays: playTotal counts every play since the last clear, and play n sits at
// n % kPlayRecordSize.
SoundPlayRecord plays[kPlayRecordSize];
int playTotal = 0;

// Checks the tag, the slot and the generation byte against a slot in use; any mismatch gives
// nullptr.
Sound* soundOf(int handle) {
    if (handle < 0 || (handle & kTagMask) != kSoundTag) return nullptr;
    int slot = handle & 0xFFFF;
    if (slot >= kSoundSlots) return nullptr;
    Sound& s = sounds[slot];
    if (!s.used || (s.generation & 0xFF) != ((handle >> 16) & 0xFF)) return nullptr;
    return &s;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The sound of the active backend, or the silent one while it cannot play (no audio device).
const KitSoundBackend* soundBackend() {
    const KitSoundBackend* sound = activeBackend()->sound;
    return sound && sound->ready() ? sound : nullSoundBackend();
}

void release(Sound& s) {
    // Unloaded through the backend that made it, even if another backend is active now.
    s.backend->unload(s.id);
    s.used = 0;
    s.backend = nullptr;
    s.path[0] = '\0';
}

}  // namespace

int LoadSoundMem(const char* path, int bufferNum) {
    if (!path || !*path) return -1;
    std::vector<unsigned char> bytes;
    if (kitReadFile(path, bytes) != 0) return -1;
    // Decoding is the slow part: done outside the lock, so the main thread plays on meanwhile.
    const KitSoundBackend* backend = soundBackend();
    // A buffer count of 0 or less asks for one voice.
    int voices = bufferNum > 0 ? bufferNum : 1;
    int id = backend->load(bytes, voices);
    if (id < 0) return -1;
    std::lock_guard<std::mutex> guard(soundMutex);
    for (int slot = 0; slot < kSoundSlots; ++slot) {
        Sound& s = sounds[slot];
        if (s.used) continue;
        s.used = 1;
        s.generation += 1;
        s.backend = backend;
        s.id = id;
        s.volume = 255;
        s.pan = 0;
        std::snprintf(s.path, sizeof s.path, "%s", path);
        // With slot 3 and generation 1 this gives 0x04010003.
        return kSoundTag | (s.generation & 0xFF) << 16 | slot;
    }
    // With all slots in use, the decoded sound is unloaded again.
    backend->unload(id);
    return -1;
}

int PlaySoundMem(int handle, int playType, int) {
    {
        std::lock_guard<std::mutex> guard(soundMutex);
        Sound* s = soundOf(handle);
        if (!s) return -1;
        // The play is recorded before the backend is asked, so a play that then fails is recorded
        // too.
        plays[playTotal % kPlayRecordSize] = {handle, s->volume, s->pan, playType};
        playTotal += 1;
        if (s->backend->play(s->id, s->volume, s->pan, playType == DX_PLAYTYPE_LOOP) != 0) return -1;
    }
    // The lock ended above because CheckSoundMem takes the same non-recursive mutex; a normal play
    // then waits here until the sound ends.
    if (playType == DX_PLAYTYPE_NORMAL) {
        while (CheckSoundMem(handle) == 1) {
            if (WaitTimer(1) != 0) break;  // the window is closing
        }
    }
    return 0;
}

int StopSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->backend->stop(s->id);
    return 0;
}

int ChangeVolumeSoundMem(int volume, int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->volume = clamp(volume, 0, 255);
    s->backend->setVolume(s->id, s->volume);
    return 0;
}

int ChangePanSoundMem(int pan, int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    s->pan = clamp(pan, -255, 255);
    s->backend->setPan(s->id, s->pan);
    return 0;
}

int CheckSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    return s->backend->playing(s->id) ? 1 : 0;
}

int DeleteSoundMem(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    release(*s);
    return 0;
}

int InitSoundMem() {
    std::lock_guard<std::mutex> guard(soundMutex);
    for (Sound& s : sounds)
        if (s.used) release(s);
    return 0;
}

void kitReleaseSounds() { InitSoundMem(); }

int soundPlayCount() {
    std::lock_guard<std::mutex> guard(soundMutex);
    return playTotal;
}

int soundPlayAt(int index, SoundPlayRecord* out) {
    std::lock_guard<std::mutex> guard(soundMutex);
    // Index 0 is the oldest play still kept: with 300 plays first is 44, index 0 reads plays[44],
    // and index 255 reads plays[43], which holds play 299.
    int first = playTotal > kPlayRecordSize ? playTotal - kPlayRecordSize : 0;
    int at = first + index;
    if (!out || index < 0 || at >= playTotal) return -1;
    *out = plays[at % kPlayRecordSize];
    return 0;
}

void clearSoundPlays() {
    std::lock_guard<std::mutex> guard(soundMutex);
    // Only the count is reset; the old entries become unreachable and are overwritten by later
    // plays.
    playTotal = 0;
}

const char* soundPathOf(int handle) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    // An unknown handle gives an empty string.
    return s ? s->path : "";
}

int soundSettingsOf(int handle, int* volume, int* pan) {
    std::lock_guard<std::mutex> guard(soundMutex);
    Sound* s = soundOf(handle);
    if (!s) return -1;
    if (volume) *volume = s->volume;
    if (pan) *pan = s->pan;
    return 0;
}
