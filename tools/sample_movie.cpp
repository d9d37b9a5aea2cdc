// VdSampleMovie: draws the sample station's ending movie, which the completion ending plays in its
// movie window: dusk over the cape, the last train of the day running in along the platform, a word of
// thanks, and the train going on into the night. Its sound track is the editions' completion music
// (they have no ending music of their own): a quiet tune as the train runs in, the station's chime as
// it stops, the closing tune under the word of thanks and a last chord as it leaves. The user-data
// builds play the same file at volume 0 under their own music.
//
//   VdSampleMovie OUTPUT      writes OUTPUT/Vd2023a/Vd2023w.mp4 and OUTPUT/Vd2023a/Vd2023u.mp4
//
// The frames are drawn by the picture generator's canvas, the sound is synthesised with no random
// input, and both are encoded with fixed settings, so every run writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/movie_files.h"
#include "tools/canvas.h"
#include "tools/synth.h"

namespace {

constexpr int kWidth = 480, kHeight = 270, kFps = 10, kSeconds = 16;
constexpr int kFrames = kFps * kSeconds;
constexpr int kPlatformY = 196, kTrainY = 160, kCarW = 92, kCars = 4;

// The train's left end in frame k: in from the right, a stop at the platform, away to the left.
double trainX(int k) {
    const double t = (double)k / kFps;
    const double stopAt = 150;
    if (t < 5) return stopAt + (kWidth + 40 - stopAt) * std::pow(1 - t / 5, 2);
    if (t < 10) return stopAt;
    return stopAt - 30 * std::pow(t - 10, 2);
}

void drawFrame(int k, uint8_t* out) {
    Canvas c(kWidth, kHeight, 0);
    const double t = (double)k / kFps;
    const int dusk = (int)std::lround(std::fmin(1.0, t / kSeconds) * 40);
    c.gradient(0, 0, kWidth, 150, rgb(40 - dusk / 2, 50 - dusk / 2, 100 - dusk), rgb(230 - dusk, 150 - dusk, 100 - dusk));
    c.gradient(0, 150, kWidth, 120, rgb(30, 50, 80), rgb(10, 20, 36));
    c.disc(440, 104, 12, rgba(255, 240, 200, 200));
    // The platform, its roof posts and the rails.
    c.fill(0, kPlatformY, kWidth, 14, rgb(120, 120, 118));
    c.fill(0, kPlatformY + 14, kWidth, 4, rgb(70, 70, 70));
    for (int x = 20; x < kWidth; x += 90) c.fill(x, 120, 4, kPlatformY - 120, rgb(60, 60, 70));
    c.fill(0, 116, kWidth, 6, rgb(70, 70, 80));
    c.fill(0, kPlatformY - 4, kWidth, 2, rgb(180, 180, 170));
    // The train: four cars with lit windows.
    const int x0 = (int)std::lround(trainX(k));
    for (int car = 0; car < kCars; ++car) {
        const int x = x0 + car * (kCarW + 4);
        if (x > kWidth || x + kCarW < 0) continue;
        c.plate(x, kTrainY, kCarW, 30, rgb(200, 205, 210), rgb(60, 60, 70));
        c.fill(x, kTrainY + 18, kCarW, 4, rgb(30, 110, 70));
        for (int w = 0; w < 5; ++w) c.fill(x + 8 + 17 * w, kTrainY + 5, 11, 9, rgb(255, 236, 170));
    }
    if (x0 < kWidth) c.disc(x0 + 3, kTrainY + 24, 3, rgb(255, 250, 220));
    // The word of thanks while the train stands.
    if (t >= 5.5 && t < 11.5) {
        const int a = (int)std::lround(255 * std::fmin(1.0, std::fmin(t - 5.5, 11.5 - t)));
        drawTextIn(c, kMincho, 24, 0, 20, kWidth, 40, "本日の運転、おつかれさまでした", (uint32_t)a << 24 | 0xFFFFFF);
        drawTextIn(c, kGothic, 14, 0, 60, kWidth, 24, "霧岬駅 信号扱所", (uint32_t)a << 24 | 0xE0E8F0);
    }
    for (size_t p = 0; p < c.px.size(); ++p) {
        const uint32_t v = c.px[p];
        out[3 * p] = (uint8_t)(v >> 16);
        out[3 * p + 1] = (uint8_t)(v >> 8);
        out[3 * p + 2] = (uint8_t)v;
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
    // 12 - 16 s: the train leaves: a last chord dying away to the movie's end.
    for (int semitone : {0, 7, 12, 16}) note(s, 12.0, 4.0, pitch(semitone - 12), 0.2, 1.2, 3);
    synth::normalise(s, 0.6f);
    s.resize((size_t)kSeconds * synth::kRate, 0.0f);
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
