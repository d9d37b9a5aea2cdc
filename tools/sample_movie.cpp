// VdSampleMovie: draws the sample station's ending movie, which the completion ending plays in its
// movie window: the cape in its sea mist, a train running in along the platform, a word of thanks,
// the train going on, a bank of mist drifting over the cape and its lighthouse, an empty train rolling
// past to the depot, a quiet platform, a last word and the fade to black. Its sound track is the
// editions' completion music (they have no ending music of their own): a quiet tune as the train runs
// in, the station's chime as it stops, the closing tune under the word of thanks, the cape's tune, the
// rail joints of the empty train, a low note as each bank of mist drifts past, and a last chord that
// dies away with the picture. The user-data builds play the same file at volume 0 under their own
// music.
//
//   VdSampleMovie OUTPUT      writes OUTPUT/Vd2023a/Vd2023w.mp4 and OUTPUT/Vd2023a/Vd2023u.mp4
//
// The completion ending keeps the movie's window on the screen until its last slide comes in, 139 s
// after the result screen starts; the movie fills that time and ends a second before, so it never
// plays over the last slide. A small picture, ten frames a second, key frames five seconds apart and
// a coarse quantiser keep the file small (the screen stretches the picture to 960 x 540).
//
// The completion ending follows a day played to its end as well as a delay-recovery game that reached
// its goal at any hour, from the morning on: the scene keeps one light from start to end, the even
// grey of the cape's mist, with no sun, moon, stars or lit lamps that would tell the hour, and the
// captions tell of the scene and thank the player without naming a time of day or saying the day is
// over.
//
// The frames are drawn by the picture generator's canvas, the sound is synthesised with no random
// input, and both are encoded with fixed settings, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/movie_files.h"
#include "tools/canvas.h"
#include "tools/synth.h"

namespace {

constexpr int kWidth = 480, kHeight = 270, kFps = 10, kSeconds = 138;
constexpr int kFrames = kFps * kSeconds;
constexpr int kHorizonY = 150, kPlatformY = 196, kTrainY = 160, kCarW = 92;
// The banks of mist that drift past, one every four seconds from this time, and the picture's fade
// to black.
constexpr double kFirstMistBank = 72, kFadeFrom = 130;
constexpr int kMistBanks = 6;
// The mist's light, the same in every frame: the sky from its top to the horizon, the sea.
constexpr uint32_t kSkyTop = rgb(88, 100, 114), kSkyHorizon = rgb(158, 166, 172);
constexpr uint32_t kSeaTop = rgb(96, 110, 122), kSeaBottom = rgb(70, 84, 98);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double from, double to, double t) {
    const double u = clamp01((t - from) / (to - from));
    return u * u * (3 - 2 * u);
}

// The last train's left end at t seconds: in from the right, a stop at the platform, away to the left.
double lastTrainX(double t) {
    const double stopAt = 150;
    if (t < 5) return stopAt + (kWidth + 40 - stopAt) * std::pow(1 - t / 5, 2);
    if (t < 10) return stopAt;
    return stopAt - 30 * std::pow(t - 10, 2);
}

// The empty train to the depot: two cars rolling through from the right at an even pace.
double emptyTrainX(double t) { return kWidth + 20 - 34 * (t - 50); }

void drawTrain(Canvas& c, int x0, int cars, uint32_t band) {
    for (int car = 0; car < cars; ++car) {
        const int x = x0 + car * (kCarW + 4);
        if (x > kWidth || x + kCarW < 0) continue;
        c.plate(x, kTrainY, kCarW, 30, rgb(200, 205, 210), rgb(60, 60, 70));
        c.fill(x, kTrainY + 18, kCarW, 4, band);
        // The windows show the grey of the mist on their glass.
        for (int w = 0; w < 5; ++w) c.fill(x + 8 + 17 * w, kTrainY + 5, 11, 9, rgb(120, 134, 148));
    }
    if (x0 < kWidth && x0 > -10) c.disc(x0 + 3, kTrainY + 24, 3, rgb(255, 250, 220));
}

// The ground below the horizon: the track bed, the platform, the lower part of its posts, the rails.
void drawGround(Canvas& c) {
    c.gradient(0, kHorizonY, kWidth, kHeight - kHorizonY, rgb(92, 98, 100), rgb(58, 62, 66));
    c.fill(0, kPlatformY, kWidth, 14, rgb(150, 150, 146));
    c.fill(0, kPlatformY + 14, kWidth, 4, rgb(84, 84, 84));
    for (int x = 20; x < kWidth; x += 90) c.fill(x, kHorizonY, 4, kPlatformY - kHorizonY, rgb(60, 60, 70));
    c.fill(0, kPlatformY - 4, kWidth, 2, rgb(196, 196, 188));
}

// A soft band of mist, thickest along its middle row, from x0 for `width` pixels, at `alpha` there.
void mistBand(Canvas& c, double x0, int y, int width, int height, int alpha) {
    for (int j = 0; j < height; ++j) {
        const double across = 1 - std::pow((j - height / 2.0) / (height / 2.0), 2);
        for (int i = 0; i < width; ++i) {
            const int x = (int)std::lround(x0) + i;
            if (x < 0 || x >= kWidth) continue;
            const double along = std::sin(3.14159265358979 * i / width);
            c.blend(x, y + j, rgba(226, 230, 232, (int)std::lround(alpha * across * along)));
        }
    }
}

// A caption at the top between `from` and `to` seconds, fading in and out over a second.
void caption(Canvas& c, double t, double from, double to, const char* text, const char* below = nullptr) {
    if (t < from || t >= to) return;
    const int a = (int)std::lround(255 * std::fmin(1.0, std::fmin(t - from, to - t)));
    drawTextIn(c, kMincho, 24, 0, 20, kWidth, 40, text, (uint32_t)a << 24 | 0xFFFFFF);
    if (below) drawTextIn(c, kGothic, 14, 0, 60, kWidth, 24, below, (uint32_t)a << 24 | 0xF4F6F8);
}

void drawFrame(int k, uint8_t* out) {
    Canvas c(kWidth, kHeight, 0);
    const double t = (double)k / kFps;
    // The sky and the sea in the mist's even grey, the same light at any moment of the scene.
    c.gradient(0, 0, kWidth, kHorizonY, kSkyTop, kSkyHorizon);
    c.gradient(0, 130, kWidth, kHorizonY - 130, kSeaTop, kSeaBottom);
    // The cape on the right with its lighthouse, unlit.
    for (int x = 330; x < kWidth; x += 2) {
        const int top = 128 + (int)std::lround(12 * std::pow((x - 330) / 150.0 - 0.6, 2));
        c.fill(x, top, 2, kHorizonY - top, rgb(74, 82, 86));
    }
    c.fill(418, 106, 6, 22, rgb(226, 226, 218));
    c.fill(416, 102, 10, 5, rgb(70, 70, 72));
    // The mist drifting in from the sea: thin bands all the time, a thick bank over the cape from 28 s
    // (hiding the lighthouse for a while), and banks over the platform's roof from the quiet moment on.
    for (int b = 0; b < 3; ++b) {
        const double x = std::fmod(t * (6 + 2 * b) + 170 * b, kWidth + 260) - 260;
        mistBand(c, x, 96 + 14 * b, 260, 16, 70);
    }
    if (t >= 26 && t < 52) mistBand(c, 250 + 16 * (t - 26) - 200, 88, 300, 54, 200);
    for (int b = 0; b < kMistBanks; ++b) {
        const double from = kFirstMistBank + 4 * b;
        if (t >= from && t < from + 16) mistBand(c, kWidth - 22 * (t - from) - 40, 104 + 6 * (b % 3), 200, 26, 120);
    }
    // The ground, the same in every frame, drawn once and copied; the posts and the roof over the sky.
    static const Canvas ground = [] {
        Canvas g(kWidth, kHeight, 0);
        drawGround(g);
        return g;
    }();
    const size_t horizon = (size_t)kHorizonY * kWidth;
    std::copy(ground.px.begin() + (ptrdiff_t)horizon, ground.px.end(), c.px.begin() + (ptrdiff_t)horizon);
    for (int x = 20; x < kWidth; x += 90) c.fill(x, 120, 4, kHorizonY - 120, rgb(60, 60, 70));
    c.fill(0, 116, kWidth, 6, rgb(70, 70, 80));
    // The last train; the empty train to the depot.
    if (t < 20) drawTrain(c, (int)std::lround(lastTrainX(t)), 4, rgb(30, 110, 70));
    if (t >= 50 && t < 70) drawTrain(c, (int)std::lround(emptyTrainX(t)), 2, rgb(40, 70, 140));
    caption(c, t, 5.5, 11.5, "本日の運転、おつかれさまでした", "霧岬駅 信号扱所");
    caption(c, t, 19, 26, "列車は次の駅へ向かいました");
    caption(c, t, 33, 40, "岬を霧が流れていきます");
    caption(c, t, 52, 59, "回送列車が車庫へ向かいます");
    caption(c, t, 73, 80, "ホームに静かなひとときが来ます");
    caption(c, t, 100, 107, "運転、ありがとうございました");
    caption(c, t, 116, 124, "またのお越しをお待ちしています", "霧岬駅 信号扱所");
    // The closing fade: the picture's share of 256 that is kept.
    const uint32_t keep = (uint32_t)std::lround(256 * (1 - smooth(kFadeFrom, kSeconds - 1, t)));
    for (size_t p = 0; p < c.px.size(); ++p) {
        const uint32_t v = c.px[p];
        out[3 * p] = (uint8_t)((v >> 16 & 0xFF) * keep >> 8);
        out[3 * p + 1] = (uint8_t)((v >> 8 & 0xFF) * keep >> 8);
        out[3 * p + 2] = (uint8_t)((v & 0xFF) * keep >> 8);
    }
}

// The sound track, exactly as long as the picture. Semitones from C4; the notes keep to the
// pentatonic scale of the sample's other tunes.
synth::Samples soundTrack() {
    using synth::note;
    using synth::pitch;
    synth::Samples s;
    // 0 - 4.5 s: the train runs in: a soft rising and falling line over a slow bass.
    const int runIn[12] = {7, 12, 16, 19, 16, 12, 9, 12, 14, 19, 14, 12};
    for (int k = 0; k < 12; ++k) note(s, 0.375 * k, 0.9, pitch(runIn[k]), 0.22, 3, 3);
    const int bass[3] = {0, 9, 7};
    for (int b = 0; b < 3; ++b) note(s, 1.5 * b, 2.0, pitch(bass[b] - 12), 0.18, 1.5, 2);
    // 5 s: the train stops: the station's four-note chime.
    const int chime[4] = {24, 19, 21, 16};
    for (int k = 0; k < 4; ++k) note(s, 5.0 + 0.35 * k, 1.2, pitch(chime[k]), 0.4, 2.5, 3);
    // 6.6 - 11.4 s: under the word of thanks, the closing tune.
    const int closing[12] = {12, 16, 19, 24, 23, 19, 16, 19, 21, 24, 26, 24};
    for (int k = 0; k < 12; ++k) note(s, 6.6 + 0.4 * k, 0.8, pitch(closing[k]), 0.3, 2.5, 4);
    const int closingBass[3] = {0, 5, 7};
    for (int b = 0; b < 3; ++b) note(s, 6.6 + 1.6 * b, 1.8, pitch(closingBass[b] - 12), 0.2, 1.5, 2);
    // 12 - 17 s: the train leaves: a chord dying away.
    for (int semitone : {0, 7, 12, 16}) note(s, 12.0, 5.0, pitch(semitone - 12), 0.2, 1.0, 3);
    // 17 - 50 s: the cape's tune, slow, twice, the second time a fourth higher; a bell from the cape
    // as the mist drifts over it.
    const int cape[20] = {12, 14, 16, 19, 16, 14, 12, 9, 7, 9, 12, 14, 16, 14, 12, 9, 12, 7, 9, 12};
    const int capeBass[5] = {0, 9, 5, 7, 0};
    for (int r = 0; r < 2; ++r) {
        const double at = 17.0 + 16.0 * r;
        for (int k = 0; k < 20; ++k) note(s, at + 0.8 * k, 1.4, pitch(cape[k] + 5 * r), 0.2, 2.0, 3);
        for (int b = 0; b < 5; ++b) note(s, at + 3.2 * b, 3.0, pitch(capeBass[b] + 5 * r - 12), 0.16, 0.8, 2);
    }
    note(s, 30.0, 3.0, pitch(31), 0.22, 1.2, 2);
    // 50 - 70 s: the empty train's wheels over the rail joints, loudest as it passes, under a slow bass.
    for (double at = 50.0; at < 69.5; at += 0.55) {
        const double near = std::exp(-std::pow((at - 59.5) / 5.0, 2));
        note(s, at, 0.12, pitch(-17), 0.08 + 0.3 * near, 20, 2);
        note(s, at + 0.14, 0.12, pitch(-15), 0.06 + 0.25 * near, 20, 2);
    }
    for (int b = 0; b < 5; ++b) note(s, 50.0 + 4.0 * b, 3.8, pitch(capeBass[b] - 12), 0.14, 0.6, 2);
    // 70 - 98 s: the closing tune twice as slowly, twice; a low note as each bank of mist drifts in.
    for (int r = 0; r < 2; ++r) {
        const double at = 70.0 + 14.0 * r;
        for (int k = 0; k < 12; ++k) note(s, at + 1.1 * k, 1.8, pitch(closing[k] - 12 * r), 0.22, 1.5, 3);
        for (int b = 0; b < 3; ++b) note(s, at + 4.4 * b, 4.2, pitch(closingBass[b] - 12), 0.15, 0.7, 2);
    }
    for (int b = 0; b < kMistBanks; ++b) note(s, kFirstMistBank + 4 * b, 1.5, pitch(-5 - 2 * b), 0.2, 2.0, 2);
    // 98 - 116 s: the chime again and the cape's tune, slower, under the last words.
    for (int k = 0; k < 4; ++k) note(s, 98.0 + 0.5 * k, 1.6, pitch(chime[k]), 0.3, 2.0, 3);
    for (int k = 0; k < 16; ++k) note(s, 100.5 + 0.95 * k, 1.6, pitch(cape[k]), 0.18, 1.6, 3);
    for (int b = 0; b < 4; ++b) note(s, 100.5 + 3.8 * b, 3.6, pitch(capeBass[b] - 12), 0.14, 0.7, 2);
    // 116 - 126 s: the run-in line once more, slowly; 126 s: the last chord, dying away to the end.
    for (int k = 0; k < 12; ++k) note(s, 116.0 + 0.8 * k, 1.4, pitch(runIn[k]), 0.2, 1.8, 3);
    for (int semitone : {0, 7, 12, 16, 19}) note(s, 126.0, 12.0, pitch(semitone - 12), 0.18, 0.35, 3);
    synth::normalise(s, 0.6f);
    s.resize((size_t)kSeconds * synth::kRate, 0.0f);
    // The last three seconds fade out, so the sound stops without a click.
    const size_t fade = (size_t)3 * synth::kRate;
    for (size_t i = 0; i < fade; ++i) s[s.size() - fade + i] *= (float)(fade - i) / fade;
    return s;
}

int save(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return out.good() ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: VdSampleMovie OUTPUT\n");
        return 2;
    }
    TestMovie movie;
    movie.width = kWidth;
    movie.height = kHeight;
    movie.fps = kFps;
    movie.quantiser = 6;
    movie.keyInterval = 5 * kFps;
    movie.frameColours.assign(kFrames, 0);
    movie.toneHz = 0;
    movie.sound = soundTrack();
    movie.soundRate = synth::kRate;
    movie.paint = drawFrame;
    const std::string bytes = encodeTestMovie(movie);
    if (bytes.empty()) {
        std::fprintf(stderr, "VdSampleMovie: the movie could not be encoded\n");
        return 1;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "Vd2023a";
    // The editions' movie and the user-data builds' one: the same picture.
    if (save(out / "Vd2023w.mp4", bytes) != 0 || save(out / "Vd2023u.mp4", bytes) != 0) {
        std::fprintf(stderr, "VdSampleMovie: cannot write into %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
