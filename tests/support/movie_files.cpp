// Test movies: solid-colour (or painted) frames through the mpeg4 encoder and a sine tone (or the given
// samples) through the aac encoder, muxed as MP4 into memory.
#include "tests/support/movie_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace {

// A growing file in memory that the muxer can seek in (it writes the sizes back at the end).
struct MemoryOutput {
    // The file so far; `at` is the write position, which a seek can move back inside the bytes.
    std::string bytes;
    int64_t at = 0;
};

int writeOutput(void* opaque, uint8_t* data, int size) {
    MemoryOutput* o = (MemoryOutput*)opaque;
    // The string grows only when a write runs past its end: with 10 bytes held, `at` 4 and 8 bytes
    // written, it becomes 12 bytes long, and bytes 4 to 9 are overwritten in place.
    if ((size_t)o->at + size > o->bytes.size()) o->bytes.resize((size_t)o->at + size);
    std::memcpy(&o->bytes[(size_t)o->at], data, (size_t)size);
    o->at += size;
    return size;
}

int64_t seekOutput(void* opaque, int64_t offset, int whence) {
    MemoryOutput* o = (MemoryOutput*)opaque;
    // AVSEEK_SIZE asks only for the size; the position does not move.
    if (whence & AVSEEK_SIZE) return (int64_t)o->bytes.size();
    // With the force flag dropped, any whence other than SEEK_CUR or SEEK_END counts as SEEK_SET.
    whence &= ~AVSEEK_FORCE;
    int64_t base = whence == SEEK_CUR ? o->at : whence == SEEK_END ? (int64_t)o->bytes.size() : 0;
    // A target before the start is refused and the position kept; a target past the end is
    // allowed.
    if (base + offset < 0) return -1;
    o->at = base + offset;
    return o->at;
}

struct Encoder {
    AVCodecContext* ctx = nullptr;
    AVStream* stream = nullptr;
};

// Sends one frame (nullptr: the end) and writes every packet that comes out. 0, or -1.
int encode(AVFormatContext* out, Encoder& e, AVFrame* frame) {
    // A null frame puts the encoder into draining, so the loop below then takes out every packet
    // it still holds.
    if (avcodec_send_frame(e.ctx, frame) < 0) return -1;
    AVPacket* packet = av_packet_alloc();
    int result = 0;
    // The loop ends on any nonzero answer, the encoder's "need more input" or "no more output".
    while (avcodec_receive_packet(e.ctx, packet) == 0) {
        // Packet times are moved from the codec's time base to the stream's, which the muxer may
        // change when it writes the header.
        av_packet_rescale_ts(packet, e.ctx->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        // A failed write marks the result as -1, but the remaining packets are still taken out.
        if (av_interleaved_write_frame(out, packet) < 0) result = -1;
    }
    av_packet_free(&packet);
    return result;
}

}  // namespace

std::string encodeTestMovie(const TestMovie& movie) {
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    const bool withSound = movie.toneHz > 0 || !movie.sound.empty();
    const bool given = !movie.sound.empty();
    // An empty string comes back when an encoder is missing or a given sound has no positive rate;
    // with toneHz 0 and no samples no sound encoder is needed.
    if (!videoCodec || (withSound && !audioCodec) || (given && movie.soundRate <= 0)) return {};
    av_log_set_level(AV_LOG_ERROR);
    MemoryOutput memory;
    AVFormatContext* out = nullptr;
    // The muxer is chosen by the name "mp4" with no file name, since all output goes through the
    // memory callbacks.
    avformat_alloc_output_context2(&out, nullptr, "mp4", nullptr);
    const int kBuffer = 1 << 15;
    unsigned char* buffer = (unsigned char*)av_malloc(kBuffer);
    // The context is opened for writing (flag 1) with no read callback; `memory` is handed to both
    // callbacks.
    out->pb = avio_alloc_context(buffer, kBuffer, 1, &memory, nullptr, writeOutput, seekOutput);
    // Marks pb as the caller's own, so it is freed by hand at the end.
    out->flags |= AVFMT_FLAG_CUSTOM_IO;

    Encoder video;
    video.ctx = avcodec_alloc_context3(videoCodec);
    video.ctx->width = movie.width;
    video.ctx->height = movie.height;
    video.ctx->time_base = AVRational{1, movie.fps};
    video.ctx->framerate = AVRational{movie.fps, 1};
    video.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    video.ctx->gop_size = movie.keyInterval;
    // With no B-frames the packets come out in frame order.
    video.ctx->max_b_frames = 0;
    video.ctx->flags |= AV_CODEC_FLAG_QSCALE;
    // A fixed quantiser: with QSCALE the global quality is the quantiser in lambda units, so
    // quantiser 2 gives 2 * FF_QP2LAMBDA.
    video.ctx->global_quality = FF_QP2LAMBDA * movie.quantiser;
    // When the container asks for global headers, the codec puts its setup data in the stream
    // parameters instead of each key frame.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) video.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(video.ctx, videoCodec, nullptr);
    video.stream = avformat_new_stream(out, nullptr);
    video.stream->time_base = video.ctx->time_base;
    avcodec_parameters_from_context(video.stream->codecpar, video.ctx);

    Encoder audio;
    // The tone in stereo at 44.1 kHz; a given sound as it is, in mono.
    const int rate = given ? movie.soundRate : 44100;
    if (withSound) {
        audio.ctx = avcodec_alloc_context3(audioCodec);
        audio.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio.ctx->sample_rate = rate;
        // One channel for a given sound and two for the tone.
        av_channel_layout_default(&audio.ctx->ch_layout, given ? 1 : 2);
        audio.ctx->bit_rate = given ? 64000 : 128000;
        audio.ctx->time_base = AVRational{1, rate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER) audio.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        avcodec_open2(audio.ctx, audioCodec, nullptr);
        audio.stream = avformat_new_stream(out, nullptr);
        audio.stream->time_base = audio.ctx->time_base;
        avcodec_parameters_from_context(audio.stream->codecpar, audio.ctx);
    }

    std::string result;
    // On a failed header nothing is encoded and the result stays empty, but the contexts below are
    // still freed.
    if (avformat_write_header(out, nullptr) >= 0) {
        int ok = 1;
        // The picture: each colour as RGB, converted to the encoder's YUV.
        SwsContext* sws = sws_getContext(movie.width, movie.height, AV_PIX_FMT_RGB24, movie.width, movie.height,
                                         AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = movie.width;
        frame->height = movie.height;
        av_frame_get_buffer(frame, 0);
        // One RGB buffer serves every frame; paint must fill all width * height * 3 bytes of it.
        std::vector<uint8_t> rgb((size_t)movie.width * movie.height * 3);
        for (size_t k = 0; k < movie.frameColours.size() && ok; ++k) {
            uint32_t c = movie.frameColours[k];
            if (movie.paint) {
                movie.paint((int)k, rgb.data());
            } else {
                for (size_t p = 0; p < rgb.size(); p += 3) {
                    // From 0xRRGGBB, bits 16 to 23 give red, 8 to 15 green and 0 to 7 blue; the
                    // top byte is ignored.
                    rgb[p] = (uint8_t)(c >> 16);
                    rgb[p + 1] = (uint8_t)(c >> 8);
                    rgb[p + 2] = (uint8_t)c;
                }
            }
            const uint8_t* src[1] = {rgb.data()};
            int pitch[1] = {movie.width * 3};
            // The encoder may still hold the previous frame's buffer, so the frame is made
            // writable before it is converted into.
            av_frame_make_writable(frame);
            sws_scale(sws, src, pitch, 0, movie.height, frame->data, frame->linesize);
            // pts is the frame's index in the 1/fps time base: frame 3 at 10 fps starts at 0.3 s.
            frame->pts = (int64_t)k;
            ok = encode(out, video, frame) == 0;
        }
        // The video encoder is drained only when every frame has been sent.
        ok = ok && encode(out, video, nullptr) == 0;
        av_frame_free(&frame);
        sws_freeContext(sws);

        // The sound: the tone for as long as the picture lasts, or the given samples, whose last frame
        // is as short as they end.
        if (audio.ctx && ok) {
            const int channels = audio.ctx->ch_layout.nb_channels;
            // The tone length in samples is frames * rate / fps: 20 frames at 10 fps and 44100 Hz
            // give 88200 samples.
            const int64_t total = given ? (int64_t)movie.sound.size()
                                        : (int64_t)movie.frameColours.size() * rate / movie.fps;
            AVFrame* af = av_frame_alloc();
            // Each step advances by the nb_samples set in the body just before.
            for (int64_t at = 0; at < total && ok; at += af->nb_samples) {
                const int64_t left = total - at;
                // Tone frames are always the encoder's full frame size, with zeros past the end;
                // given samples end on a short frame: 2500 samples with a frame size of 1024 go
                // out as 1024, 1024 and 452.
                const int n = given && left < audio.ctx->frame_size ? (int)left : audio.ctx->frame_size;
                // Unref drops the previous buffer, so a new one is allocated for this frame's n.
                av_frame_unref(af);
                af->format = AV_SAMPLE_FMT_FLTP;
                af->sample_rate = rate;
                af->nb_samples = n;
                av_channel_layout_copy(&af->ch_layout, &audio.ctx->ch_layout);
                av_frame_get_buffer(af, 0);
                for (int i = 0; i < n; ++i) {
                    float v = given        ? movie.sound[(size_t)(at + i)]
                              : at + i < total ? (float)(movie.toneAmplitude *
                                                         std::sin(2 * M_PI * movie.toneHz * (at + i) / (double)rate))
                                               : 0.0f;
                    // The format is planar, so the same value goes into each channel's plane.
                    for (int c = 0; c < channels; ++c) ((float*)af->data[c])[i] = v;
                }
                // pts counts samples, since the time base is 1/rate.
                af->pts = at;
                ok = encode(out, audio, af) == 0;
            }
            ok = ok && encode(out, audio, nullptr) == 0;
            av_frame_free(&af);
        }
        // The trailer is written even after a failed encode, but the bytes are kept only when it
        // and every encode succeed.
        if (av_write_trailer(out) >= 0 && ok) result = memory.bytes;
    }
    avcodec_free_context(&video.ctx);
    avcodec_free_context(&audio.ctx);
    // The buffer is freed through pb, which may have replaced the one first allocated.
    av_freep(&out->pb->buffer);
    avio_context_free(&out->pb);
    avformat_free_context(out);
    return result;
}
