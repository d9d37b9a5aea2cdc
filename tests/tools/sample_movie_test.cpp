// The sample station's ending movie as the build writes it into the play folder: it fills the movie
// window for as long as the completion ending shows that window, stays small, its sound track lasts
// as long as its picture, is heard in each part of the scene and fades out by the end, the scene
// keeps one light (it follows a game that ended at any hour), and the kit's movie playback sounds it.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/ending.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kPictureMs = 138000;

std::string movieBytes() {
    std::ifstream f(std::filesystem::path(VD_PLAY_DIR) / "Vd2023a" / "Vd2023w.mp4", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The movie's sound track decoded whole: its stream's codec, length and the samples of its first
// channel (as floats, whatever the decoder's format).
struct SoundTrack {
    int streams = 0, audioStreams = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int rate = 0;
    int64_t lengthMs = -1;
    std::vector<float> samples;
};

// Decodes every frame of the file's stream index (which choose() picks from the opened file, -1 for
// none) and hands each to take().
template <typename Choose, typename Take>
void decodeStream(const std::string& path, Choose choose, Take take) {
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(f, nullptr);
    const int index = choose(f);
    AVCodecContext* dec = nullptr;
    if (index >= 0) {
        const AVCodec* codec = avcodec_find_decoder(f->streams[index]->codecpar->codec_id);
        dec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (dec && (avcodec_parameters_to_context(dec, f->streams[index]->codecpar) < 0 ||
                    avcodec_open2(dec, codec, nullptr) < 0))
            avcodec_free_context(&dec);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) take(f->streams[index], frame);
    };
    while (dec && av_read_frame(f, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(dec, packet) == 0) drain();
        av_packet_unref(packet);
    }
    if (dec) {
        avcodec_send_packet(dec, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&f);
}

SoundTrack readSoundTrack(const std::string& path) {
    SoundTrack t;
    auto choose = [&t](AVFormatContext* f) {
        t.streams = (int)f->nb_streams;
        int index = -1;
        for (unsigned i = 0; i < f->nb_streams; ++i)
            if (f->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                ++t.audioStreams;
                if (index < 0) index = (int)i;
            }
        if (index >= 0) {
            AVStream* st = f->streams[index];
            t.codec = st->codecpar->codec_id;
            t.rate = st->codecpar->sample_rate;
            if (st->duration > 0) t.lengthMs = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
        }
        return index;
    };
    decodeStream(path, choose, [&t](AVStream*, AVFrame* frame) {
        const AVSampleFormat fmt = (AVSampleFormat)frame->format;
        for (int i = 0; i < frame->nb_samples; ++i) {
            const uint8_t* ch0 = frame->extended_data[0];
            const int stride = av_sample_fmt_is_planar(fmt) ? 1 : frame->ch_layout.nb_channels;
            float v = 0;
            if (av_get_packed_sample_fmt(fmt) == AV_SAMPLE_FMT_FLT) v = ((const float*)ch0)[i * stride];
            else if (av_get_packed_sample_fmt(fmt) == AV_SAMPLE_FMT_S16) v = ((const int16_t*)ch0)[i * stride] / 32768.0f;
            t.samples.push_back(v);
        }
    });
    return t;
}

// The mean brightness (0..255 of the picture's luma) of each decoded frame, at its time in ms.
std::vector<std::pair<int64_t, double>> frameBrightness(const std::string& path) {
    std::vector<std::pair<int64_t, double>> frames;
    auto choose = [](AVFormatContext* f) { return av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0); };
    decodeStream(path, choose, [&frames](AVStream* st, AVFrame* frame) {
        double sum = 0;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) sum += frame->data[0][(size_t)y * frame->linesize[0] + x];
        const int64_t ms = av_rescale_q(frame->best_effort_timestamp, st->time_base, AVRational{1, 1000});
        frames.push_back({ms, sum / ((double)frame->width * frame->height)});
    });
    return frames;
}

// The loudest sample between two moments (seconds).
float peakBetween(const SoundTrack& t, double from, double to) {
    float peak = 0;
    const size_t a = (size_t)(from * t.rate), b = std::min(t.samples.size(), (size_t)(to * t.rate));
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::fabs(t.samples[i]));
    return peak;
}

}  // namespace

// The completion ending's slides keep the movie's window (the black box of the composite slide) on
// the screen until the last slide comes in; the movie, started with the result screen, plays over it
// all that time and has ended before the last slide's transition begins. Until its closing fade every
// frame shows the scene, not a black window.
TEST(SampleMovie, FillsTheMovieWindowUntilTheLastSlide) {
    const std::string bytes = movieBytes();
    ASSERT_FALSE(bytes.empty());
    const EndingSlides slides = endingSlides(1);
    ASSERT_GE(slides.count, 3);
    const int lastSlideMs = slides.startSeconds[slides.count - 1] * 1000;
    int w = 0, h = 0, ms = 0;
    ASSERT_EQ(kitMovieInfo((const unsigned char*)bytes.data(), bytes.size(), &w, &h, &ms), 0);
    EXPECT_GE(ms, slides.startSeconds[2] * 1000);
    EXPECT_GE(ms, lastSlideMs - 2000);
    EXPECT_LE(ms, lastSlideMs - 500) << "the movie would draw over the last slide";
    // A few MB at most: the build makes and the play folder keeps it.
    EXPECT_LT(bytes.size(), 4u << 20);

    const auto frames = frameBrightness((std::filesystem::path(VD_PLAY_DIR) / "Vd2023a" / "Vd2023w.mp4").string());
    ASSERT_GT(frames.size(), (size_t)ms / 1000 * 5);
    EXPECT_GE(frames.back().first, ms - 200);
    for (const auto& [at, brightness] : frames) {
        if (at > ms - 8000) break;  // the closing fade to black
        ASSERT_GT(brightness, 12.0) << "frame at " << at << " ms";
    }
    EXPECT_LT(frames.back().second, 20.0) << "the movie ends faded to black, like the window it leaves";
}

TEST(SampleMovie, ItsSoundTrackLastsAsLongAsThePictureAndIsHeardThroughTheScene) {
    const std::string bytes = movieBytes();
    ASSERT_FALSE(bytes.empty());
    // The kit's own reading of the boxes: the picture's size and the movie's length, which the headless
    // game plays it for: the picture's frames at 10 a second, not lengthened by the sound track.
    int w = 0, h = 0, ms = 0;
    ASSERT_EQ(kitMovieInfo((const unsigned char*)bytes.data(), bytes.size(), &w, &h, &ms), 0);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);
    EXPECT_EQ(ms, kPictureMs);

    const SoundTrack t = readSoundTrack((std::filesystem::path(VD_PLAY_DIR) / "Vd2023a" / "Vd2023w.mp4").string());
    EXPECT_EQ(t.streams, 2);
    ASSERT_EQ(t.audioStreams, 1);
    EXPECT_EQ(t.codec, AV_CODEC_ID_AAC);
    ASSERT_GT(t.rate, 0);
    EXPECT_GE(t.lengthMs, kPictureMs - 50);
    EXPECT_LE(t.lengthMs, kPictureMs);
    // Decoded, it holds the picture's length of sound (the encoder's lead-in and padding are at most a
    // frame of 1024 samples each).
    EXPECT_NEAR((double)t.samples.size(), kPictureMs / 1000.0 * t.rate, 2048.0);
    // Heard in each part of the scene: the run-in, the chime as the train stops, the closing tune, the
    // cape's tune, the empty train, the banks of mist, the last words, the last chord; never silent for
    // long, never clipped; died away at the end.
    struct Part {
        const char* what;
        double from, to;
    };
    for (const Part& p : {Part{"run-in", 0.2, 4.5}, Part{"chime", 5.0, 6.4}, Part{"closing tune", 6.7, 11.3},
                          Part{"the train leaving", 12.0, 14.0}, Part{"cape's tune", 18.0, 48.0},
                          Part{"empty train", 56.0, 63.0}, Part{"banks of mist", 72.0, 96.0},
                          Part{"last words", 99.0, 115.0}, Part{"last chord", 126.0, 130.0}}) {
        EXPECT_GT(peakBetween(t, p.from, p.to), 0.1f) << p.what;
    }
    for (double at = 0; at < kPictureMs / 1000.0 - 6; at += 2)
        EXPECT_GT(peakBetween(t, at, at + 3), 0.02f) << "silence from " << at << " s";
    const double end = kPictureMs / 1000.0;
    EXPECT_LT(peakBetween(t, 0.0, end + 0.1), 0.9f);
    EXPECT_LT(peakBetween(t, end - 0.1, end + 0.1), 0.05f) << "the sound stops with a fade, not a click";
}

// The completion ending follows a game that reached its goal at any hour, in the morning as at
// night: the scene keeps one light. The sky over the captions' line and the sea (rows 0 to 150) stays
// as bright from the train's arrival to the last words as it is at the start, with no dusk falling to
// night (nor a dawn), up to the closing fade.
TEST(SampleMovie, TheSceneKeepsOneLightThroughout) {
    std::vector<std::pair<int64_t, double>> sky;
    auto choose = [](AVFormatContext* f) { return av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0); };
    decodeStream((std::filesystem::path(VD_PLAY_DIR) / "Vd2023a" / "Vd2023w.mp4").string(), choose,
                 [&sky](AVStream* st, AVFrame* frame) {
                     const int64_t ms = av_rescale_q(frame->best_effort_timestamp, st->time_base, AVRational{1, 1000});
                     if (ms % 1000 != 0 || ms > 128000) return;
                     double sum = 0;
                     const int rows = std::min(150, frame->height);
                     for (int y = 0; y < rows; ++y)
                         for (int x = 0; x < frame->width; ++x)
                             sum += frame->data[0][(size_t)y * frame->linesize[0] + x];
                     sky.push_back({ms, sum / ((double)frame->width * rows)});
                 });
    ASSERT_GE(sky.size(), 120u);
    const double first = sky.front().second;
    EXPECT_GT(first, 70.0) << "a sky neither dark nor night";
    for (const auto& [ms, luma] : sky) EXPECT_NEAR(luma, first, 12.0) << "the sky at " << ms << " ms";
}

// The kit plays the movie with its sound: the first second of it, through SDL's disk audio driver.
TEST(SampleMovie, TheKitsMoviePlaybackSoundsIt) {
    TempDir dir;
    const std::string output = dir.path() + "/movie.raw";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
    SetWindowSizeExtendRate(0.25, -1.0);
    dir.write("Vd2023a/Vd2023w.mp4", movieBytes());
    ASSERT_EQ(DxLib_Init(), 0);
    const int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    EXPECT_NE(movie, -1);
    if (movie != -1) {
        SetMovieVolumeToGraph(10000, movie);
        EXPECT_EQ(PlayMovieToGraph(movie), 0);
        const int start = GetNowCount();
        while (GetNowCount() - start < 1000 && GetMovieStateToGraph(movie) == 1) {
            DrawGraph(0, 0, movie, 0);
            WaitTimer(20);
        }
        EXPECT_EQ(GetMovieStateToGraph(movie), 1);  // still playing after its first second
    }
    DxLib_End();
    SetWindowSizeExtendRate(1.0, -1.0);
    selectBackend(nullBackend());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_VIDEODRIVER");
    // The mixer's 16-bit output: the run-in's notes came out.
    const std::string raw = dir.read("movie.raw");
    const int16_t* s = (const int16_t*)raw.data();
    int peak = 0;
    for (size_t i = 0; i < raw.size() / 2; ++i) peak = std::max(peak, std::abs((int)s[i]));
    EXPECT_GT(peak, 3000) << raw.size() << " bytes of output";
}
