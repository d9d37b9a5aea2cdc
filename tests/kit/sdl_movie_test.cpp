// Movies under the SDL backend with SDL's dummy video and disk audio drivers: a movie made here (solid
// colour frames and a tone, MP4) loads as a graphic, changes its frames on the kit's clock, ends on
// time, sounds at its volume; one inside the folder's archive plays; a damaged one gives -1, and so does
// any movie while FFmpeg's libraries cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_keys.h"
#include "archive/archive_streams.h"
#include "kit/asset_files.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "tests/support/archive_writer.h"
#include "tests/support/movie_files.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kRed = 0xE02020, kGreen = 0x20E020, kBlue = 0x2020E0;

// 0.4 s of each colour at 10 frames a second, with a tone throughout.
TestMovie threeColours() {
    TestMovie m;
    m.width = 64;
    m.height = 48;
    m.fps = 10;
    for (uint32_t c : {kRed, kGreen, kBlue})
        for (int k = 0; k < 4; ++k) m.frameColours.push_back(c);
    m.toneHz = 441.0;
    m.toneAmplitude = 0.5;
    return m;
}

struct SdlMovie : ::testing::Test {
    TempDir dir;
    int probe = -1;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetWindowSizeExtendRate(0.25, -1.0);
    }
    void TearDown() override {
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // The colour the movie shows now, drawn at (0, 0), as 0xRRGGBB.
    uint32_t shown(int movie) {
        if (probe == -1) probe = MakeSoftImage(1, 1);
        ClearDrawScreen();
        DrawGraph(0, 0, movie, 0);
        int r = 0, g = 0, b = 0;
        GetDrawScreenSoftImage(32, 24, 33, 25, probe);
        GetPixelSoftImage(probe, 0, 0, &r, &g, &b);
        return (uint32_t)(r << 16 | g << 8 | b);
    }
};

// The nearest of the three colours (or 0 when the pixel is near none of them).
uint32_t nearest(uint32_t c) {
    for (uint32_t k : {kRed, kGreen, kBlue}) {
        int d = 0;
        for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)(c >> s & 0xFF) - (int)(k >> s & 0xFF)));
        if (d < 40) return k;
    }
    return 0;
}

// The loudest sample of each stretch of sound in 16-bit stereo output; stretches are parted by 100 ms
// of silence.
std::vector<int> loudnessOfStretches(const std::string& raw) {
    const int16_t* s = (const int16_t*)raw.data();
    long frames = (long)(raw.size() / 4);
    std::vector<int> peaks;
    int quiet = 1000;
    for (long w = 0; w * 441 < frames; ++w) {
        int peak = 0;
        for (long f = w * 441; f < (w + 1) * 441 && f < frames; ++f)
            peak = std::max({peak, std::abs((int)s[2 * f]), std::abs((int)s[2 * f + 1])});
        if (peak > 200) {
            if (quiet >= 10) peaks.push_back(0);
            peaks.back() = std::max(peaks.back(), peak);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return peaks;
}

}  // namespace

TEST_F(SdlMovie, FramesChangeOnTheClockAndTheMovieEnds) {
    std::string bytes = encodeTestMovie(threeColours());
    ASSERT_FALSE(bytes.empty());
    dir.write("Vd2023a/Vd2023w.mp4", bytes);
    ASSERT_EQ(DxLib_Init(), 0);
    int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    ASSERT_NE(movie, -1);
    int w = 0, h = 0;
    GetGraphSize(movie, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(GetMovieStateToGraph(movie), 0);
    EXPECT_EQ(nearest(shown(movie)), kRed);  // the first frame before the play

    ASSERT_EQ(PlayMovieToGraph(movie), 0);
    // The colour seen at each moment of the play, until it ends.
    // The position is read before and after each drawing: the frame drawn is the one of a moment in
    // between, so the check holds however slowly the machine runs.
    struct Seen {
        int before, after;
        uint32_t colour;
    };
    std::vector<Seen> seen;
    int start = GetNowCount(), endedAt = -1;
    while (GetNowCount() - start < 5000) {
        int state = GetMovieStateToGraph(movie);
        int before = TellMovieToGraph(movie);
        uint32_t colour = nearest(shown(movie));
        seen.push_back({before, TellMovieToGraph(movie), colour});
        if (state == 0) {
            endedAt = GetNowCount() - start;
            break;
        }
        WaitTimer(15);
    }
    ASSERT_NE(endedAt, -1) << "the movie did not end";
    EXPECT_GE(endedAt, 1150);  // never before its 1.2 s
    EXPECT_GE(TellMovieToGraph(movie), 1200);  // its length (the sound track may run a few ms longer)
    EXPECT_LE(TellMovieToGraph(movie), 1300);
    auto colourAt = [](int ms) { return ms < 380 ? kRed : ms > 420 && ms < 780 ? kGreen : ms > 820 ? kBlue : 0u; };
    for (const Seen& s : seen) {
        // Away from the frame changes (a frame is 100 ms), the colour is the one of that moment.
        uint32_t expected = colourAt(s.before) == colourAt(s.after) ? colourAt(s.before) : 0;
        if (expected) {
            EXPECT_EQ(s.colour, expected) << s.before << ".." << s.after;
        }
    }
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.colour == kGreen; }), 0);
    EXPECT_EQ(nearest(shown(movie)), kBlue);  // the last frame stays
    // Played again it starts from its first frame.
    ASSERT_EQ(PlayMovieToGraph(movie), 0);
    EXPECT_EQ(nearest(shown(movie)), kRed);
    EXPECT_EQ(GetMovieStateToGraph(movie), 1);
}

TEST_F(SdlMovie, ItsSoundFollowsTheVolume) {
    std::string output = dir.path() + "/movie.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    dir.write("w.mp4", encodeTestMovie(threeColours()));
    ASSERT_EQ(DxLib_Init(), 0);
    int movie = LoadGraph("w.mp4");
    ASSERT_NE(movie, -1);
    // Whole, at a ninth of the level (the music volume 1 of 9), silent, and whole again after a fade.
    for (int volume : {10000, 5228, 0, 10000}) {
        SetMovieVolumeToGraph(volume, movie);
        ASSERT_EQ(PlayMovieToGraph(movie), 0);
        while (GetMovieStateToGraph(movie) == 1) WaitTimer(10);
        WaitTimer(250);
    }
    DxLib_End();
    std::vector<int> peaks = loudnessOfStretches(dir.read("movie.raw"));
    ASSERT_EQ(peaks.size(), 3u);  // the silent play left no stretch
    EXPECT_GT(peaks[0], 0.5 * 32767 * 0.8);
    EXPECT_NEAR((double)peaks[1] / peaks[0], 1.0 / 9, 0.03);
    EXPECT_NEAR((double)peaks[2] / peaks[0], 1.0, 0.1);
}

TEST_F(SdlMovie, AMovieInsideTheFoldersArchivePlays) {
    resetArchiveKeySettings();
    installArchiveReader();
    SetDXArchiveExtension("bin");
    SetDXArchiveKeyString(assetArchiveKeyString());
    SetUseDXArchiveFlag(1);
    ArchiveWriterOptions options;
    options.keyString = assetArchiveKeyString();
    options.defaultKeyString = defaultArchiveKeyString();
    dir.write("Vd2023a.bin", buildArchive({{"Vd2023w.mp4", encodeTestMovie(threeColours()), kStoreLzHuffman, 0, 0}},
                                          options));
    ASSERT_EQ(DxLib_Init(), 0);
    int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    ASSERT_NE(movie, -1);
    ASSERT_EQ(PlayMovieToGraph(movie), 0);
    WaitTimer(300);
    EXPECT_EQ(nearest(shown(movie)), TellMovieToGraph(movie) < 380 ? kRed : kGreen);  // a frame of its own
    while (GetMovieStateToGraph(movie) == 1) WaitTimer(10);
    EXPECT_EQ(nearest(shown(movie)), kBlue);
    DxLib_End();
    SetUseDXArchiveFlag(0);
}

TEST_F(SdlMovie, ADamagedMovieGivesMinusOneAndNothingPlays) {
    std::string whole = encodeTestMovie(threeColours());
    ASSERT_FALSE(whole.empty());
    std::string noisy = whole;
    size_t data = whole.find("mdat");
    ASSERT_NE(data, std::string::npos);
    for (size_t k = data + 4; k < whole.size(); k += 3) noisy[k] = (char)(k * 37);  // frames and boxes spoilt
    dir.write("half.mp4", whole.substr(0, whole.size() / 2));
    dir.write("head.mp4", whole.substr(0, 40));
    dir.write("noisy.mp4", noisy);
    dir.write("text.mp4", "not a movie at all");
    ASSERT_EQ(DxLib_Init(), 0);
    for (const char* name : {"half.mp4", "head.mp4", "noisy.mp4", "text.mp4", "missing.mp4"}) {
        int movie = LoadGraph(name);
        EXPECT_EQ(movie, -1) << name;
        EXPECT_EQ(PlayMovieToGraph(movie), -1) << name;
        EXPECT_NE(GetMovieStateToGraph(movie), 1) << name;
    }
}

TEST_F(SdlMovie, WithoutFfmpegsLibrariesAMovieGivesMinusOneUntilTheyAreThere) {
    dir.write("m.mp4", encodeTestMovie(threeColours()));
    ASSERT_EQ(DxLib_Init(), 0);
    const std::vector<std::string> real = sdlkit::movieLibraries();
    ASSERT_EQ(real.size(), 5u);
    struct Case {
        const char* what;
        size_t library;
        const char* name;
    } cases[] = {
        {"a library that is not there", 1, "libvd-no-such-avcodec.so.1"},
        {"a library without the functions", 0, "libz.so.1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = real;
        names[c.library] = c.name;
        sdlkit::setMovieLibraries(names);
        EXPECT_EQ(LoadGraph("m.mp4"), -1) << c.what;
        EXPECT_EQ(LoadGraph("m.mp4"), -1) << c.what << ", asked again";
    }
    sdlkit::setMovieLibraries(real);
    int movie = LoadGraph("m.mp4");
    ASSERT_NE(movie, -1);
    EXPECT_EQ(nearest(shown(movie)), kRed);
}

// A movie is drawn at every frame of the screen but shows a new picture only ten times a second: the
// screen is drawn again only for its new pictures, and always shows the picture of its moment.
TEST_F(SdlMovie, AFrameRepeatingTheMoviesPictureDrawsNothingAgain) {
    std::string bytes = encodeTestMovie(threeColours());
    ASSERT_FALSE(bytes.empty());
    dir.write("Vd2023a/Vd2023w.mp4", bytes);
    ASSERT_EQ(DxLib_Init(), 0);
    int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    ASSERT_NE(movie, -1);
    ASSERT_EQ(PlayMovieToGraph(movie), 0);
    int flips = 0, redrawnFlips = 0, start = GetNowCount();
    while (GetMovieStateToGraph(movie) == 1 && GetNowCount() - start < 5000) {
        ClearDrawScreen();
        DrawGraph(0, 0, movie, 0);
        ScreenFlip();
        flips += 1;
        if (sdlkit::retained::lastRedrawnPixels() > 0) redrawnFlips += 1;
        WaitTimer(5);
    }
    EXPECT_GE(flips, 40);
    EXPECT_LE(redrawnFlips, 12 + 2);  // its twelve pictures (and the first frame drawn whole)
    EXPECT_EQ(nearest(shown(movie)), kBlue);
}
