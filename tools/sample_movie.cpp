// VdSampleMovie: draws the sample station's ending movie, which the completion ending plays in its
// movie window: dusk over the cape, a train running in along the platform, a word of
// thanks, the train going on into the night, the lighthouse lighting up, an empty train rolling past
// to the depot, the platform lamps going out one by one, a last word and the fade to black. Its sound
// track is the editions' completion music (they have no ending music of their own): a quiet tune as
// the train runs in, the station's chime as it stops, the closing tune under the word of thanks, a
// night tune, the rail joints of the empty train, a lamp's note as each goes out, and a last chord
// that dies away with the picture. The user-data builds play the same file at volume 0 under their
// own music.
//
//   VdSampleMovie OUTPUT      writes OUTPUT/Vd2023a/Vd2023w.mp4 and OUTPUT/Vd2023a/Vd2023u.mp4
//
// The completion ending keeps the movie's window on the screen until its last slide comes in, 139 s
// after the result screen starts; the movie fills that time and ends a second before, so it never
// plays over the last slide. A small picture, ten frames a second, key frames five seconds apart and
// a coarse quantiser keep the file small (the screen stretches the picture to 960 x 540).
//
// The completion ending follows a day played to its end as well as a delay-recovery game that reached
// its goal in the afternoon, so the captions tell of the scene and thank the player, and none says the
// day is over.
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
constexpr int kLamps = 6;
// When the sky has turned from dusk to night, the lighthouse lights, the lamps go out (one every
// four seconds from the first) and the picture fades to black.
constexpr double kNightAt = 40, kLighthouseAt = 30, kFirstLampOut = 72, kFadeFrom = 130;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double from, double to, double t) {
    const double u = clamp01((t - from) / (to - from));
    return u * u * (3 - 2 * u);
}
uint32_t mixColour(uint32_t a, uint32_t b, double u) {
    auto ch = [&](int shift) {
        const double va = a >> shift & 0xFF, vb = b >> shift & 0xFF;
        return (uint32_t)std::lround(va + (vb - va) * u) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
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

void drawTrain(Canvas& c, int x0, int cars, uint32_t band, uint32_t windows) {
    for (int car = 0; car < cars; ++car) {
        const int x = x0 + car * (kCarW + 4);
        if (x > kWidth || x + kCarW < 0) continue;
        c.plate(x, kTrainY, kCarW, 30, rgb(200, 205, 210), rgb(60, 60, 70));
        c.fill(x, kTrainY + 18, kCarW, 4, band);
        for (int w = 0; w < 5; ++w) c.fill(x + 8 + 17 * w, kTrainY + 5, 11, 9, windows);
    }
    if (x0 < kWidth && x0 > -10) c.disc(x0 + 3, kTrainY + 24, 3, rgb(255, 250, 220));
}

// The ground below the horizon: the platform, the lower part of its posts, the rails.
void drawGround(Canvas& c) {
    c.gradient(0, kHorizonY, kWidth, kHeight - kHorizonY, rgb(30, 50, 80), rgb(10, 20, 36));
    c.fill(0, kPlatformY, kWidth, 14, rgb(120, 120, 118));
    c.fill(0, kPlatformY + 14, kWidth, 4, rgb(70, 70, 70));
    for (int x = 20; x < kWidth; x += 90) c.fill(x, kHorizonY, 4, kPlatformY - kHorizonY, rgb(60, 60, 70));
    c.fill(0, kPlatformY - 4, kWidth, 2, rgb(180, 180, 170));
}

// A caption at the top between `from` and `to` seconds, fading in and out over a second.
void caption(Canvas& c, double t, double from, double to, const char* text, const char* below = nullptr) {
    if (t < from || t >= to) return;
    const int a = (int)std::lround(255 * std::fmin(1.0, std::fmin(t - from, to - t)));
    drawTextIn(c, kMincho, 24, 0, 20, kWidth, 40, text, (uint32_t)a << 24 | 0xFFFFFF);
    if (below) drawTextIn(c, kGothic, 14, 0, 60, kWidth, 24, below, (uint32_t)a << 24 | 0xE0E8F0);
}

void drawFrame(int k, uint8_t* out) {
    Canvas c(kWidth, kHeight, 0);
    const double t = (double)k / kFps;
    const double night = smooth(0, kNightAt, t);
    // The sky from dusk to night, the sun setting behind the sea, the stars and the moon coming out.
    c.gradient(0, 0, kWidth, kHorizonY, mixColour(rgb(40, 50, 100), rgb(6, 8, 26), night),
               mixColour(rgb(230, 150, 100), rgb(24, 30, 60), night));
    const double sunY = 104 + 2.6 * t;
    if (sunY < kHorizonY + 12) c.disc(440, sunY, 12, rgba(255, 230, 190, 210));
    const int starAlpha = (int)std::lround(200 * smooth(18, 45, t));
    for (int s = 0; starAlpha > 0 && s < 48; ++s) {
        const int x = (s * 131 + 17) % kWidth, y = 6 + (s * 67 + 5) % 110;
        const double twinkle = 0.75 + 0.25 * std::sin(t * (1.3 + s % 5 * 0.4) + s);
        c.disc(x, y, s % 7 == 0 ? 1.4 : 0.9, rgba(255, 255, 240, (int)(starAlpha * twinkle)));
    }
    if (t > kNightAt) {
        // The moon rises to 74, its top ten pixels below the captions' line (20 to 60), so that the last
        // words stand on the clear sky and not on the moon.
        const double moonY = kHorizonY - 76 * smooth(kNightAt, 110, t);
        c.disc(80, moonY, 10, rgb(240, 236, 210));
        c.disc(85, moonY - 3, 9, mixColour(rgb(6, 8, 26), rgb(24, 30, 60), clamp01(moonY / kHorizonY)));
    }
    // The sea under the sky and the cape on the right with its lighthouse.
    c.gradient(0, 130, kWidth, kHorizonY - 130, mixColour(rgb(60, 80, 120), rgb(10, 16, 34), night),
               mixColour(rgb(40, 60, 90), rgb(8, 12, 26), night));
    for (int x = 330; x < kWidth; x += 2) {
        const int top = 128 + (int)std::lround(12 * std::pow((x - 330) / 150.0 - 0.6, 2));
        c.fill(x, top, 2, kHorizonY - top, rgb(20, 26, 30));
    }
    c.fill(418, 106, 6, 22, rgb(220, 220, 210));
    c.fill(416, 102, 10, 5, rgb(50, 50, 50));
    if (t >= kLighthouseAt) {
        // A flash every four seconds, a beam swinging out over the sea.
        const double phase = std::fmod(t - kLighthouseAt, 4.0);
        const int glow = (int)std::lround(255 * std::fmax(0.3, 1 - phase / 1.2));
        c.disc(421, 104, 3.5, rgba(255, 245, 190, glow));
        const double angle = 3.14159265358979 * (1 + phase / 4.0);
        c.line(421, 104, 421 + 220 * std::cos(angle), 104 + 30 * std::sin(angle), 8, rgba(255, 250, 210, glow / 5));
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
    // The lamps under the roof and their light on the platform, out one after the other.
    for (int lamp = 0; lamp < kLamps; ++lamp) {
        const bool lit = t < kFirstLampOut + 4 * lamp;
        const int x = 65 + 80 * lamp;
        c.fill(x - 6, 122, 12, 4, lit ? rgb(255, 240, 190) : rgb(60, 60, 64));
        if (lit) c.fill(x - 30, kPlatformY, 60, 14, rgba(255, 236, 170, (int)std::lround(90 * night)));
    }
    // The last train, lit; the empty train, dark but for its head lamp.
    if (t < 20) drawTrain(c, (int)std::lround(lastTrainX(t)), 4, rgb(30, 110, 70), rgb(255, 236, 170));
    if (t >= 50 && t < 70) drawTrain(c, (int)std::lround(emptyTrainX(t)), 2, rgb(40, 70, 140), rgb(70, 80, 90));
    caption(c, t, 5.5, 11.5, "本日の運転、おつかれさまでした", "霧岬駅 信号扱所");
    caption(c, t, 19, 26, "列車は次の駅へ向かいました");
    caption(c, t, 33, 40, "岬の灯台が灯りました");
    caption(c, t, 52, 59, "回送列車が車庫へ向かいます");
    caption(c, t, 73, 80, "ホームに静かな夜が来ます");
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
    // 17 - 50 s: the night tune, slow, twice, the second time a fourth higher; the lighthouse's bell
    // as it lights.
    const int night[20] = {12, 14, 16, 19, 16, 14, 12, 9, 7, 9, 12, 14, 16, 14, 12, 9, 12, 7, 9, 12};
    const int nightBass[5] = {0, 9, 5, 7, 0};
    for (int r = 0; r < 2; ++r) {
        const double at = 17.0 + 16.0 * r;
        for (int k = 0; k < 20; ++k) note(s, at + 0.8 * k, 1.4, pitch(night[k] + 5 * r), 0.2, 2.0, 3);
        for (int b = 0; b < 5; ++b) note(s, at + 3.2 * b, 3.0, pitch(nightBass[b] + 5 * r - 12), 0.16, 0.8, 2);
    }
    note(s, kLighthouseAt, 3.0, pitch(31), 0.22, 1.2, 2);
    // 50 - 70 s: the empty train's wheels over the rail joints, loudest as it passes, under a slow bass.
    for (double at = 50.0; at < 69.5; at += 0.55) {
        const double near = std::exp(-std::pow((at - 59.5) / 5.0, 2));
        note(s, at, 0.12, pitch(-17), 0.08 + 0.3 * near, 20, 2);
        note(s, at + 0.14, 0.12, pitch(-15), 0.06 + 0.25 * near, 20, 2);
    }
    for (int b = 0; b < 5; ++b) note(s, 50.0 + 4.0 * b, 3.8, pitch(nightBass[b] - 12), 0.14, 0.6, 2);
    // 70 - 98 s: the closing tune twice as slowly, twice; a low note as each lamp goes out.
    for (int r = 0; r < 2; ++r) {
        const double at = 70.0 + 14.0 * r;
        for (int k = 0; k < 12; ++k) note(s, at + 1.1 * k, 1.8, pitch(closing[k] - 12 * r), 0.22, 1.5, 3);
        for (int b = 0; b < 3; ++b) note(s, at + 4.4 * b, 4.2, pitch(closingBass[b] - 12), 0.15, 0.7, 2);
    }
    for (int lamp = 0; lamp < kLamps; ++lamp) note(s, kFirstLampOut + 4 * lamp, 1.5, pitch(-5 - 2 * lamp), 0.2, 2.0, 2);
    // 98 - 116 s: the chime again and the night tune, slower, under the last words.
    for (int k = 0; k < 4; ++k) note(s, 98.0 + 0.5 * k, 1.6, pitch(chime[k]), 0.3, 2.0, 3);
    for (int k = 0; k < 16; ++k) note(s, 100.5 + 0.95 * k, 1.6, pitch(night[k]), 0.18, 1.6, 3);
    for (int b = 0; b < 4; ++b) note(s, 100.5 + 3.8 * b, 3.6, pitch(nightBass[b] - 12), 0.14, 0.7, 2);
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
