// SDL backend's movies: MP4 files decoded with FFmpeg from their bytes in memory (so a movie inside an
// asset archive plays like one on disk). The picture is decoded on demand, up to the frame of the
// position the kit asks for; the sound is decoded once at load into the mixer's format and played on a
// mixer channel of its own.
//
// FFmpeg's libraries (and the hundred-odd libraries they pull in) are opened only when the first movie
// is: a program shows its one movie at the end of a game, and loading them at every start costs more
// than the rest of the start-up's library loading together.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/sdl/sdl_internal.h"

namespace {

// [SECTION] FFmpeg, opened at the first movie

#define VD_STRING(x) #x
#define VD_SONAME(lib, major) "lib" #lib ".so." VD_STRING(major)

// The functions used here, by library.
#define VD_FFMPEG_FUNCTIONS(X) \
    X(avformat, av_find_best_stream) \
    X(avformat, av_find_input_format) \
    X(avformat, av_read_frame) \
    X(avformat, av_seek_frame) \
    X(avformat, avformat_alloc_context) \
    X(avformat, avformat_close_input) \
    X(avformat, avformat_find_stream_info) \
    X(avformat, avformat_open_input) \
    X(avformat, avio_alloc_context) \
    X(avformat, avio_context_free) \
    X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_find_decoder) \
    X(avcodec, avcodec_flush_buffers) \
    X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame) \
    X(avcodec, avcodec_send_packet) \
    X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) \
    X(avcodec, av_packet_unref) \
    X(avutil, av_channel_layout_default) \
    X(avutil, av_channel_layout_uninit) \
    X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) \
    X(avutil, av_free) \
    X(avutil, av_freep) \
    X(avutil, av_get_bytes_per_sample) \
    X(avutil, av_log_set_level) \
    X(avutil, av_malloc) \
    X(avutil, av_rescale_q) \
    X(swscale, sws_getCachedContext) \
    X(swscale, sws_scale) \
    X(swscale, sws_freeContext) \
    X(swresample, swr_alloc_set_opts2) \
    X(swresample, swr_init) \
    X(swresample, swr_get_out_samples) \
    X(swresample, swr_convert) \
    X(swresample, swr_free)

struct Ffmpeg {
#define X(lib, name) decltype(&::name) name = nullptr;
    VD_FFMPEG_FUNCTIONS(X)
#undef X
};

Ffmpeg ff;

// The libraries' names: the major versions of the headers built against, whose interfaces these are.
std::vector<std::string> libraryNames = {
    VD_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), VD_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    VD_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), VD_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    VD_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};
enum { avformatLibrary, avcodecLibrary, avutilLibrary, swscaleLibrary, swresampleLibrary, kLibraries };
int ffmpegState = 0;  // 0 not tried, 1 ready, -1 missing (said once)

// 1 when FFmpeg's functions are there; the first call opens the libraries. The libraries stay open for
// the rest of the process.
int ffmpegReady() {
    if (ffmpegState != 0) return ffmpegState == 1;
    void* handle[kLibraries] = {};
    std::string missing;
    for (int i = 0; i < kLibraries && missing.empty(); ++i) {
        handle[i] = dlopen(libraryNames[(size_t)i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle[i]) missing = dlerror();
    }
#define X(lib, name)                                                                          \
    if (missing.empty()) {                                                                    \
        ff.name = (decltype(ff.name))dlsym(handle[lib##Library], #name);                      \
        if (!ff.name) missing = std::string(#name) + " is not in " + libraryNames[lib##Library]; \
    }
    VD_FFMPEG_FUNCTIONS(X)
#undef X
    if (!missing.empty()) {
        std::fprintf(stderr, "SDL: movies cannot be played: FFmpeg's libraries are missing (%s)\n", missing.c_str());
        ff = Ffmpeg{};
        ffmpegState = -1;
        return 0;
    }
    ffmpegState = 1;
    return 1;
}

// [SECTION] reading from memory

struct MemoryInput {
    const unsigned char* data = nullptr;
    int64_t size = 0, at = 0;
};

int readInput(void* opaque, uint8_t* out, int size) {
    MemoryInput* in = (MemoryInput*)opaque;
    int64_t left = in->size - in->at;
    if (left <= 0) return AVERROR_EOF;
    int n = size < left ? size : (int)left;
    std::memcpy(out, in->data + in->at, (size_t)n);
    in->at += n;
    return n;
}

int64_t seekInput(void* opaque, int64_t offset, int whence) {
    MemoryInput* in = (MemoryInput*)opaque;
    if (whence & AVSEEK_SIZE) return in->size;
    whence &= ~AVSEEK_FORCE;
    int64_t base = whence == SEEK_CUR ? in->at : whence == SEEK_END ? in->size : 0;
    int64_t to = base + offset;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    if (to < 0 || to > in->size) return -1;
    in->at = to;
    return to;
}

// One demuxer over the bytes; a movie has one for its picture, and one more while its sound is read.
struct Demuxer {
    MemoryInput input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
};

void closeDemuxer(Demuxer& d) {
    if (d.format) ff.avformat_close_input(&d.format);
    if (d.io) {
        ff.av_freep(&d.io->buffer);
        ff.avio_context_free(&d.io);
    }
}

int openDemuxer(Demuxer& d, const std::vector<unsigned char>& bytes) {
    d.input.data = bytes.data();
    d.input.size = (int64_t)bytes.size();
    d.input.at = 0;
    const int kBuffer = 1 << 15;
    unsigned char* buffer = (unsigned char*)ff.av_malloc(kBuffer);
    if (!buffer) return -1;
    d.io = ff.avio_alloc_context(buffer, kBuffer, 0, &d.input, readInput, nullptr, seekInput);
    if (!d.io) {
        ff.av_free(buffer);
        return -1;
    }
    d.format = ff.avformat_alloc_context();
    if (!d.format) {
        closeDemuxer(d);
        return -1;
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* mp4 = ff.av_find_input_format("mp4");
    if (ff.avformat_open_input(&d.format, nullptr, mp4, nullptr) < 0) {
        d.format = nullptr;  // freed on failure
        closeDemuxer(d);
        return -1;
    }
    if (ff.avformat_find_stream_info(d.format, nullptr) < 0) {
        closeDemuxer(d);
        return -1;
    }
    return 0;
}

// A decoder for stream `index`; nullptr when it cannot be opened.
AVCodecContext* openDecoder(AVFormatContext* format, int index) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = ff.avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = ff.avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (ff.avcodec_parameters_to_context(ctx, par) < 0 || ff.avcodec_open2(ctx, codec, nullptr) < 0) {
        ff.avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// [SECTION] the movie table

struct SdlMovie {
    std::vector<unsigned char> bytes;
    Demuxer demuxer;
    int stream = -1;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* shown = nullptr;    // the frame in the image
    int serial = 0;              // counts the pictures put into `pixels`
    AVFrame* ahead = nullptr;    // decoded, not yet due
    int aheadValid = 0;
    int64_t aheadMs = 0, shownMs = -1;
    int drained = 0;             // the decoder was told the stream ended
    SwsContext* scaler = nullptr;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    // Sound: the whole track in the mixer's format.
    std::vector<Uint8> pcm;
    int frameBytes = 0, rate = 0;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    int volume = 10000;
};

std::vector<std::unique_ptr<SdlMovie>> movieTable;

SdlMovie* movieOf(int id) {
    return id >= 0 && (size_t)id < movieTable.size() ? movieTable[id].get() : nullptr;
}

// Milliseconds of a frame's time stamp from the stream's start.
int64_t frameMs(const SdlMovie& m, const AVFrame* f) {
    AVStream* st = m.demuxer.format->streams[m.stream];
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = f->pts;
    if (pts == AV_NOPTS_VALUE) return 0;
    if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
    return ff.av_rescale_q(pts, st->time_base, AVRational{1, 1000});
}

// The next frame of the picture into `ahead`; -1 at the end of the stream (also of a broken one).
int decodeAhead(SdlMovie& m) {
    for (int guard = 0; guard < 100000; ++guard) {
        int r = ff.avcodec_receive_frame(m.decoder, m.ahead);
        if (r == 0) {
            m.aheadMs = frameMs(m, m.ahead);
            m.aheadValid = 1;
            return 0;
        }
        if (r != AVERROR(EAGAIN) || m.drained) return -1;
        r = ff.av_read_frame(m.demuxer.format, m.packet);
        if (r < 0) {
            ff.avcodec_send_packet(m.decoder, nullptr);
            m.drained = 1;
            continue;
        }
        // A damaged packet is skipped: the picture stays on the last good frame.
        if (m.packet->stream_index == m.stream) ff.avcodec_send_packet(m.decoder, m.packet);
        ff.av_packet_unref(m.packet);
    }
    return -1;
}

void rewindPicture(SdlMovie& m) {
    AVStream* st = m.demuxer.format->streams[m.stream];
    ff.av_seek_frame(m.demuxer.format, m.stream, st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time,
                  AVSEEK_FLAG_BACKWARD);
    ff.avcodec_flush_buffers(m.decoder);
    m.drained = 0;
    m.aheadValid = 0;
    m.shownMs = -1;
}

// The shown frame as opaque 0xAARRGGBB pixels. 0, or -1 when it cannot be converted.
int convertShown(SdlMovie& m) {
    m.scaler = ff.sws_getCachedContext(m.scaler, m.shown->width, m.shown->height, (AVPixelFormat)m.shown->format, m.w,
                                    m.h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler) return -1;
    uint8_t* planes[4] = {(uint8_t*)m.pixels.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {m.w * 4, 0, 0, 0};
    if (ff.sws_scale(m.scaler, m.shown->data, m.shown->linesize, 0, m.shown->height, planes, pitches) <= 0) return -1;
    for (uint32_t& p : m.pixels) p |= 0xFF000000u;
    return 0;
}

// Decodes up to the last frame due at positionMs. 1 when the shown frame changed.
int advancePicture(SdlMovie& m, int64_t positionMs) {
    if (positionMs < m.shownMs) rewindPicture(m);
    int changed = 0;
    for (;;) {
        if (!m.aheadValid && decodeAhead(m) != 0) break;
        if (m.shownMs >= 0 && m.aheadMs > positionMs) break;
        std::swap(m.shown, m.ahead);
        m.shownMs = m.aheadMs < 0 ? 0 : m.aheadMs;
        m.aheadValid = 0;
        changed = 1;
    }
    return changed;
}

// [SECTION] sound

// The mixer's sample format as FFmpeg names it; AV_SAMPLE_FMT_NONE for one it has no name for.
AVSampleFormat sampleFormatOf(Uint16 format) {
    switch (format) {
    case AUDIO_S16SYS: return AV_SAMPLE_FMT_S16;
    case AUDIO_S32SYS: return AV_SAMPLE_FMT_S32;
    case AUDIO_F32SYS: return AV_SAMPLE_FMT_FLT;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

// Decodes the whole sound track into m.pcm. A movie without sound (or without an audio device) keeps
// an empty track and plays silent.
void readSound(SdlMovie& m) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (sdlkit::mixerFormat(&rate, &format, &channels) != 0) return;
    AVSampleFormat outFormat = sampleFormatOf(format);
    if (outFormat == AV_SAMPLE_FMT_NONE || channels < 1) return;
    Demuxer d;
    if (openDemuxer(d, m.bytes) != 0) return;
    int index = ff.av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* dec = index >= 0 ? openDecoder(d.format, index) : nullptr;
    SwrContext* swr = nullptr;
    AVChannelLayout outLayout;
    ff.av_channel_layout_default(&outLayout, channels);
    if (dec && ff.swr_alloc_set_opts2(&swr, &outLayout, outFormat, rate, &dec->ch_layout, dec->sample_fmt,
                                   dec->sample_rate, 0, nullptr) == 0 &&
        ff.swr_init(swr) == 0) {
        m.frameBytes = ff.av_get_bytes_per_sample(outFormat) * channels;
        m.rate = rate;
        AVPacket* packet = ff.av_packet_alloc();
        AVFrame* frame = ff.av_frame_alloc();
        std::vector<uint8_t> block;
        auto take = [&](const AVFrame* f) {
            int in = f ? f->nb_samples : 0;
            int room = ff.swr_get_out_samples(swr, in);
            if (room <= 0) return 0;
            block.resize((size_t)room * m.frameBytes);
            uint8_t* out[1] = {block.data()};
            int got = ff.swr_convert(swr, out, room, f ? (const uint8_t**)f->extended_data : nullptr, in);
            if (got > 0) m.pcm.insert(m.pcm.end(), block.begin(), block.begin() + (size_t)got * m.frameBytes);
            return got;
        };
        auto drain = [&] {
            while (ff.avcodec_receive_frame(dec, frame) == 0) take(frame);
        };
        while (packet && frame && ff.av_read_frame(d.format, packet) >= 0) {
            if (packet->stream_index == index && ff.avcodec_send_packet(dec, packet) == 0) drain();
            ff.av_packet_unref(packet);
        }
        if (packet && frame) {
            ff.avcodec_send_packet(dec, nullptr);
            drain();
            while (take(nullptr) > 0) {
            }
        }
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
    }
    ff.av_channel_layout_uninit(&outLayout);
    ff.swr_free(&swr);
    ff.avcodec_free_context(&dec);
    closeDemuxer(d);
}

// The kit's movie volume as the mixer's: 10000 whole, a tenth of the loudness every 5000 below.
int mixerVolume(int volume) {
    if (volume <= 0) return 0;
    double gain = std::pow(10.0, (volume - 10000) / 5000.0);
    int v = (int)std::lround(gain * MIX_MAX_VOLUME);
    return v < 0 ? 0 : v > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : v;
}

void stopMovieSound(SdlMovie& m) {
    if (m.channel >= 0) {
        Mix_HaltChannel(m.channel);
        sdlkit::returnMixerChannel(m.channel);
        m.channel = -1;
    }
    if (m.chunk) Mix_FreeChunk(m.chunk);
    m.chunk = nullptr;
}

void freeMovie(SdlMovie& m) {
    stopMovieSound(m);
    ff.sws_freeContext(m.scaler);
    m.scaler = nullptr;
    ff.av_frame_free(&m.shown);
    ff.av_frame_free(&m.ahead);
    ff.av_packet_free(&m.packet);
    ff.avcodec_free_context(&m.decoder);
    closeDemuxer(m.demuxer);
}

// [SECTION] the backend's calls

int openMovie(std::vector<unsigned char>& bytes, int* width, int* height, int* lengthMs) {
    if (!ffmpegReady()) return -1;
    ff.av_log_set_level(AV_LOG_QUIET);  // a damaged movie is reported by the result, not on the terminal
    auto m = std::make_unique<SdlMovie>();
    m->bytes.swap(bytes);
    int ok = openDemuxer(m->demuxer, m->bytes) == 0;
    if (ok) {
        m->stream = ff.av_find_best_stream(m->demuxer.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ok = m->stream >= 0 && (m->decoder = openDecoder(m->demuxer.format, m->stream)) != nullptr;
    }
    if (ok) {
        m->packet = ff.av_packet_alloc();
        m->shown = ff.av_frame_alloc();
        m->ahead = ff.av_frame_alloc();
        m->w = m->decoder->width;
        m->h = m->decoder->height;
        ok = m->packet && m->shown && m->ahead && m->w > 0 && m->h > 0 && m->w <= 8192 && m->h <= 8192;
    }
    // A movie whose first picture does not decode is refused now rather than drawn black.
    if (ok) {
        m->pixels.assign((size_t)m->w * m->h, 0xFF000000u);
        ok = advancePicture(*m, 0) == 1 && convertShown(*m) == 0;
    }
    int64_t length = 0;
    if (ok) {
        AVFormatContext* f = m->demuxer.format;
        AVStream* st = f->streams[m->stream];
        if (f->duration > 0) length = ff.av_rescale_q(f->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, 1000});
        if (length <= 0 && st->duration > 0) length = ff.av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
        ok = length > 0 && length < 0x3FFFFFFF;
    }
    if (!ok) {
        freeMovie(*m);
        bytes.swap(m->bytes);
        return -1;
    }
    readSound(*m);
    *width = m->w;
    *height = m->h;
    *lengthMs = (int)length;
    size_t slot = 0;
    while (slot < movieTable.size() && movieTable[slot]) ++slot;
    if (slot == movieTable.size()) movieTable.emplace_back();
    movieTable[slot] = std::move(m);
    return (int)slot;
}

void closeMovie(int id) {
    SdlMovie* m = movieOf(id);
    if (!m) return;
    freeMovie(*m);
    movieTable[id].reset();
}

// The picture due at the position, decoded into the pixels when it is a new one.
int advanceTo(SdlMovie& m, int positionMs) {
    int changed = advancePicture(m, positionMs);
    if (changed && convertShown(m) != 0) return -1;
    if (changed) m.serial += 1;
    return 0;
}

void showFrame(int id, int positionMs, int image) {
    SdlMovie* m = movieOf(id);
    if (!m) return;
    // The first frame is in the pixels since the load; the image takes them at its first drawing.
    if (advanceTo(*m, positionMs) != 0) return;
    sdlkit::updateImage(image, m->pixels.data(), m->w, m->h);
}

void startSound(int id, int positionMs, int volume) {
    SdlMovie* m = movieOf(id);
    if (!m) return;
    stopMovieSound(*m);
    m->volume = volume;
    if (m->pcm.empty() || m->frameBytes <= 0) return;
    size_t from = (size_t)((int64_t)positionMs * m->rate / 1000) * (size_t)m->frameBytes;
    if (from >= m->pcm.size()) return;
    m->chunk = Mix_QuickLoad_RAW(m->pcm.data() + from, (Uint32)(m->pcm.size() - from));
    if (!m->chunk) return;
    m->channel = sdlkit::takeMixerChannel();
    if (m->channel < 0) {
        stopMovieSound(*m);
        return;
    }
    Mix_SetPanning(m->channel, 255, 255);
    Mix_Volume(m->channel, mixerVolume(volume));
    if (Mix_PlayChannel(m->channel, m->chunk, 0) < 0) stopMovieSound(*m);
}

void stopSound(int id) {
    if (SdlMovie* m = movieOf(id)) stopMovieSound(*m);
}

void setVolume(int id, int volume) {
    SdlMovie* m = movieOf(id);
    if (!m) return;
    m->volume = volume;
    if (m->channel >= 0) Mix_Volume(m->channel, mixerVolume(volume));
}

}  // namespace

namespace sdlkit {

const KitMovieBackend movieBackend = {openMovie, closeMovie, showFrame, startSound, stopSound, setVolume};

int movieSerialAt(int movie, int positionMs) {
    SdlMovie* m = movieOf(movie);
    if (!m) return -1;
    advanceTo(*m, positionMs);
    return m->serial;
}

void setMovieLibraries(const std::vector<std::string>& names) {
    if (names.size() != kLibraries) return;
    libraryNames = names;
    ffmpegState = 0;
}

std::vector<std::string> movieLibraries() { return libraryNames; }

void moviesEnd() {
    for (auto& m : movieTable)
        if (m) freeMovie(*m);
    movieTable.clear();
}

}  // namespace sdlkit
