// SDL backend's sound: Ogg Vorbis and Opus decoded from memory while they play, on SDL2_mixer's
// channels, which mix them and carry each voice's volume and pan.
//
// Every voice has a channel of its own. The channel plays a looping silent chunk, and an effect on it
// replaces that silence with the voice's decoded sound, converted to the mixer's format; at the end of
// the sound the effect lets the channel expire. So music streams from its file bytes, several long
// sounds can sound at once, and nothing but SDL2_mixer mixes.
#include <SDL_mixer.h>
#include <opusfile.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/sdl/sdl_internal.h"

namespace {

// [SECTION] decoding from memory

struct MemoryFile {
    const unsigned char* data;
    size_t size;
    size_t at;
};

size_t memoryRead(void* out, size_t size, size_t count, void* source) {
    MemoryFile* f = (MemoryFile*)source;
    if (size == 0) return 0;
    size_t items = (f->size - f->at) / size;
    if (items > count) items = count;
    if (items == 0) return 0;  // also an empty file, which has no bytes to point at
    std::memcpy(out, f->data + f->at, items * size);
    f->at += items * size;
    return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
    MemoryFile* f = (MemoryFile*)source;
    ogg_int64_t base = whence == SEEK_CUR ? (ogg_int64_t)f->at : whence == SEEK_END ? (ogg_int64_t)f->size : 0;
    ogg_int64_t to = base + offset;
    if (to < 0 || to > (ogg_int64_t)f->size) return -1;
    f->at = (size_t)to;
    return 0;
}

long memoryTell(void* source) { return (long)((MemoryFile*)source)->at; }

const ov_callbacks kMemoryCallbacks = {memoryRead, memorySeek, nullptr, memoryTell};

enum DecoderKind : int { kNoDecoder = 0, kVorbis, kOpus };

struct Decoder {
    int kind = kNoDecoder;
    OggVorbis_File vorbis{};
    OggOpusFile* opus = nullptr;
    MemoryFile file{};
    int channels = 0, rate = 0;
};

// 0 when the bytes are an Ogg Vorbis or Ogg Opus stream the decoder can read.
int openDecoder(Decoder& d, const unsigned char* data, size_t size) {
    d.file = {data, size, 0};
    if (ov_open_callbacks(&d.file, &d.vorbis, nullptr, 0, kMemoryCallbacks) == 0) {
        vorbis_info* info = ov_info(&d.vorbis, -1);
        if (info && info->channels >= 1 && info->channels <= 8 && info->rate > 0) {
            d.kind = kVorbis;
            d.channels = info->channels;
            d.rate = (int)info->rate;
            return 0;
        }
        ov_clear(&d.vorbis);
    }
    int error = 0;
    d.opus = op_open_memory(data, size, &error);
    if (d.opus) {
        // Opus always decodes at 48 kHz; the stereo call folds any layout into two channels.
        d.kind = kOpus;
        d.channels = 2;
        d.rate = 48000;
        return 0;
    }
    return -1;
}

void closeDecoder(Decoder& d) {
    if (d.kind == kVorbis) ov_clear(&d.vorbis);
    if (d.kind == kOpus) op_free(d.opus);
    d.kind = kNoDecoder;
    d.opus = nullptr;
}

// Back to the start of the sound. A file cut short cannot always be sought in; it is opened again.
int rewindDecoder(Decoder& d) {
    if (d.kind == kVorbis && ov_pcm_seek(&d.vorbis, 0) == 0) return 0;
    if (d.kind == kOpus && op_pcm_seek(d.opus, 0) == 0) return 0;
    MemoryFile file = d.file;
    int channels = d.channels, rate = d.rate;
    closeDecoder(d);
    if (openDecoder(d, file.data, file.size) != 0) return -1;
    // The converter behind it was made for this layout.
    if (d.channels != channels || d.rate != rate) {
        closeDecoder(d);
        return -1;
    }
    return 0;
}

// Up to maxFrames interleaved 16-bit frames; 0 at the end of the sound (also of a broken stream).
int readFrames(Decoder& d, int16_t* out, int maxFrames) {
    // A hole in the stream (a lost page) is skipped; a few in a row end the sound.
    for (int tries = 0; tries < 8; ++tries) {
        if (d.kind == kVorbis) {
            int link = 0;
            long got = ov_read(&d.vorbis, (char*)out, maxFrames * d.channels * 2, 0, 2, 1, &link);
            if (got == OV_HOLE) continue;
            if (got <= 0) return 0;
            // A chained stream whose layout changes is not followed past the change.
            vorbis_info* info = ov_info(&d.vorbis, link);
            if (!info || info->channels != d.channels || info->rate != d.rate) return 0;
            return (int)(got / (2 * d.channels));
        }
        if (d.kind == kOpus) {
            int got = op_read_stereo(d.opus, out, maxFrames * 2);
            if (got == OP_HOLE) continue;
            return got > 0 ? got : 0;
        }
        return 0;
    }
    return 0;
}

// [SECTION] the mixer

std::atomic<int> audioOpen{0};  // the loading worker asks too
int mixRate = 0, mixChannels = 0;
Uint16 mixFormat = 0;
int mixFrameBytes = 0;
std::vector<Uint8> silence;
Mix_Chunk* silentChunk = nullptr;
int channelsAllocated = 0;
std::vector<int> freeChannels;

int takeChannel() {
    if (freeChannels.empty()) {
        int grown = Mix_AllocateChannels(channelsAllocated + 32);
        for (int c = grown - 1; c >= channelsAllocated; --c) freeChannels.push_back(c);
        channelsAllocated = grown;
        if (freeChannels.empty()) return -1;
    }
    int channel = freeChannels.back();
    freeChannels.pop_back();
    return channel;
}

int mixVolume(int volume) { return (volume * MIX_MAX_VOLUME + 254) / 255; }

// Pan -255..255: the far side fades, the near side stays whole.
void applyPan(int channel, int pan) {
    Uint8 left = (Uint8)(pan > 0 ? 255 - pan : 255);
    Uint8 right = (Uint8)(pan < 0 ? 255 + pan : 255);
    Mix_SetPanning(channel, left, right);
}

// [SECTION] sounds and voices

struct Voice {
    int channel = -1;
    Decoder decoder;
    int decoderOpen = 0;
    SDL_AudioStream* stream = nullptr;
    // Written by the main thread only while the channel is halted; read by the audio thread.
    int loop = 0;
    int ended = 0;          // audio thread: the decoder is done and the stream flushed
    int framesSinceStart = 0;
    std::atomic<int> finished{1};  // the voice has played out (the channel may still be expiring)
    unsigned serial = 0;    // play order, to restart the voice that started first
};

struct SdlSound {
    int live = 0;
    std::vector<unsigned char> bytes;
    std::vector<std::unique_ptr<Voice>> voices;
};

// The sound-loading worker adds sounds while the main thread plays: one lock over the table.
std::mutex tableMutex;
std::vector<std::unique_ptr<SdlSound>> soundTable;
unsigned playSerial = 0;

constexpr int kBlockFrames = 2048;

// Fills the channel's buffer with the voice's sound (audio thread).
void streamEffect(int channel, void* out, int length, void* arg) {
    Voice* v = (Voice*)arg;
    static int16_t block[kBlockFrames * 8];
    Uint8* dst = (Uint8*)out;
    int filled = 0;
    while (filled < length) {
        int got = SDL_AudioStreamGet(v->stream, dst + filled, length - filled);
        if (got > 0) {
            filled += got;
            continue;
        }
        if (got < 0) {  // a broken converter ends the voice rather than hang it
            SDL_AudioStreamClear(v->stream);
            v->ended = 1;
        }
        if (v->ended) break;
        int frames = readFrames(v->decoder, block, kBlockFrames);
        if (frames > 0) {
            v->framesSinceStart += frames;
            SDL_AudioStreamPut(v->stream, block, frames * v->decoder.channels * 2);
        } else if (v->loop && v->framesSinceStart > 0 && rewindDecoder(v->decoder) == 0) {
            v->framesSinceStart = 0;  // a sound of no length does not loop for ever
        } else {
            SDL_AudioStreamFlush(v->stream);
            v->ended = 1;
        }
    }
    if (filled < length) std::memset(dst + filled, 0, (size_t)(length - filled));
    if (v->ended && SDL_AudioStreamAvailable(v->stream) == 0 && !v->finished) {
        v->finished = 1;
        Mix_ExpireChannel(channel, 1);  // the mixer halts it at its next pass
    }
}

void freeVoice(Voice& v) {
    if (v.channel >= 0) {
        Mix_HaltChannel(v.channel);
        Mix_UnregisterAllEffects(v.channel);
        freeChannels.push_back(v.channel);
        v.channel = -1;
    }
    if (v.stream) SDL_FreeAudioStream(v.stream);
    v.stream = nullptr;
    if (v.decoderOpen) closeDecoder(v.decoder);
    v.decoderOpen = 0;
}

// The decoder and the converter of a voice. 0, or -1 when the bytes cannot be decoded.
int openVoice(Voice& v, const std::vector<unsigned char>& bytes) {
    if (v.decoderOpen) return 0;
    if (openDecoder(v.decoder, bytes.data(), bytes.size()) != 0) return -1;
    v.stream = SDL_NewAudioStream(AUDIO_S16SYS, (Uint8)v.decoder.channels, v.decoder.rate, mixFormat,
                                  (Uint8)mixChannels, mixRate);
    if (!v.stream) {
        closeDecoder(v.decoder);
        return -1;
    }
    v.decoderOpen = 1;
    return 0;
}

int voiceSounding(const Voice& v) { return v.channel >= 0 && !v.finished && Mix_Playing(v.channel); }

// With the lock held.
SdlSound* soundOf(int id) {
    return id >= 0 && (size_t)id < soundTable.size() && soundTable[id] && soundTable[id]->live ? soundTable[id].get()
                                                                                              : nullptr;
}

int soundReady() { return audioOpen; }

int loadSound(std::vector<unsigned char>& bytes, int voices) {
    if (!audioOpen) return -1;
    auto sound = std::make_unique<SdlSound>();
    sound->live = 1;
    sound->bytes.swap(bytes);
    for (int k = 0; k < voices; ++k) sound->voices.push_back(std::make_unique<Voice>());
    // Every voice is opened here, on the loading thread: a file that cannot be played fails now, and
    // a play (which the simulation step makes) allocates nothing.
    for (auto& v : sound->voices) {
        if (openVoice(*v, sound->bytes) != 0) {
            for (auto& opened : sound->voices) freeVoice(*opened);
            return -1;
        }
    }
    std::lock_guard<std::mutex> guard(tableMutex);
    size_t slot = 0;
    while (slot < soundTable.size() && soundTable[slot]) ++slot;
    if (slot == soundTable.size()) soundTable.emplace_back();
    soundTable[slot] = std::move(sound);
    return (int)slot;
}

void unloadSound(int id) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s) return;
    for (auto& v : s->voices) freeVoice(*v);
    soundTable[id].reset();
}

int playSound(int id, int volume, int pan, int loop) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s || s->voices.empty()) return -1;
    Voice* v = nullptr;
    for (auto& candidate : s->voices) {
        if (!voiceSounding(*candidate)) {
            v = candidate.get();
            break;
        }
    }
    if (!v) {
        v = s->voices[0].get();
        for (auto& candidate : s->voices)
            if (candidate->serial < v->serial) v = candidate.get();
    }
    if (openVoice(*v, s->bytes) != 0) return -1;
    if (v->channel < 0 && (v->channel = takeChannel()) < 0) return -1;
    // Once halted the audio thread no longer touches the voice.
    Mix_HaltChannel(v->channel);
    Mix_UnregisterAllEffects(v->channel);
    if (rewindDecoder(v->decoder) != 0) {
        // The decoder is gone; the next play opens the voice again.
        SDL_FreeAudioStream(v->stream);
        v->stream = nullptr;
        v->decoderOpen = 0;
        return -1;
    }
    SDL_AudioStreamClear(v->stream);
    v->loop = loop;
    v->ended = 0;
    v->framesSinceStart = 0;
    v->finished = 0;
    v->serial = ++playSerial;
    if (Mix_RegisterEffect(v->channel, streamEffect, nullptr, v) == 0) {
        v->finished = 1;
        return -1;
    }
    applyPan(v->channel, pan);
    Mix_Volume(v->channel, mixVolume(volume));
    if (Mix_PlayChannel(v->channel, silentChunk, -1) < 0) {
        Mix_UnregisterAllEffects(v->channel);
        v->finished = 1;
        return -1;
    }
    return 0;
}

void stopSound(int id) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s) return;
    for (auto& v : s->voices) {
        if (v->channel >= 0) Mix_HaltChannel(v->channel);
        v->finished = 1;
    }
}

void setVolume(int id, int volume) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s) return;
    for (auto& v : s->voices)
        if (v->channel >= 0) Mix_Volume(v->channel, mixVolume(volume));
}

void setPan(int id, int pan) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s) return;
    for (auto& v : s->voices)
        if (voiceSounding(*v)) applyPan(v->channel, pan);
}

int soundPlaying(int id) {
    std::lock_guard<std::mutex> guard(tableMutex);
    SdlSound* s = soundOf(id);
    if (!s) return 0;
    for (auto& v : s->voices)
        if (voiceSounding(*v)) return 1;
    return 0;
}

}  // namespace

namespace sdlkit {

long decodeWholeSound(const unsigned char* data, size_t size, long maxFrames) {
    Decoder d;
    if (openDecoder(d, data, size) != 0) return -1;
    std::vector<int16_t> block(4096 * 8);
    long frames = 0;
    while (frames < maxFrames) {
        int got = readFrames(d, block.data(), 4096);
        if (got <= 0) break;
        frames += got;
    }
    closeDecoder(d);
    return frames;
}


const KitSoundBackend soundBackend = {
    soundReady, loadSound, unloadSound, playSound, stopSound, setVolume, setPan, soundPlaying,
};

int soundInit(int headless) {
    // Without a screen nobody listens either: SDL's silent driver, unless one is asked for.
    if (headless && !std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL: no sound (%s)\n", SDL_GetError());
        return -1;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "SDL: no sound (%s)\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    int channels = 0;
    Mix_QuerySpec(&mixRate, &mixFormat, &channels);
    mixChannels = channels;
    mixFrameBytes = (int)(SDL_AUDIO_BITSIZE(mixFormat) / 8) * mixChannels;
    silence.assign((size_t)mixFrameBytes * 1024, 0);
    silentChunk = Mix_QuickLoad_RAW(silence.data(), (Uint32)silence.size());
    if (!silentChunk || mixFrameBytes <= 0) {
        std::fprintf(stderr, "SDL: no sound (%s)\n", Mix_GetError());
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    // Room for every voice of the game's 32 sounds, so plays never have to grow the mixer.
    channelsAllocated = Mix_AllocateChannels(128);
    freeChannels.clear();
    freeChannels.reserve(512);
    for (int c = channelsAllocated - 1; c >= 0; --c) freeChannels.push_back(c);
    audioOpen = 1;
    return 0;
}

int mixerFormat(int* rate, Uint16* format, int* channels) {
    if (!audioOpen) return -1;
    *rate = mixRate;
    *format = mixFormat;
    *channels = mixChannels;
    return 0;
}

int takeMixerChannel() {
    std::lock_guard<std::mutex> guard(tableMutex);
    return audioOpen ? takeChannel() : -1;
}

void returnMixerChannel(int channel) {
    if (channel < 0) return;
    std::lock_guard<std::mutex> guard(tableMutex);
    Mix_HaltChannel(channel);
    if (audioOpen) freeChannels.push_back(channel);
}

void soundEnd() {
    moviesEnd();  // their sound goes before the mixer
    if (!audioOpen) return;
    {
        // The kit has deleted its sounds; anything left goes with the mixer.
        std::lock_guard<std::mutex> guard(tableMutex);
        for (auto& s : soundTable)
            if (s)
                for (auto& v : s->voices) freeVoice(*v);
        soundTable.clear();
    }
    Mix_HaltChannel(-1);
    Mix_FreeChunk(silentChunk);
    silentChunk = nullptr;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = 0;
    channelsAllocated = 0;
    freeChannels.clear();
}

}  // namespace sdlkit
