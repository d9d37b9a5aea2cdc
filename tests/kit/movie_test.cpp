// Movies under the headless kit: what an MP4 file's boxes say (size, length, refusals of cut or
// damaged files), and a movie graphic that plays its length on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "tests/support/headless_kit.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

struct NullMovie : HeadlessKitTest {
    TempDir dir;
};

int infoOf(const std::string& b, int* w, int* h, int* ms) {
    return kitMovieInfo((const unsigned char*)b.data(), b.size(), w, h, ms);
}

}  // namespace

TEST(MovieInfo, SizeAndLengthFromTheBoxes) {
    struct Case {
        const char* what;
        std::string bytes;
        int result, w, h, ms;
    };
    std::string good = mp4Skeleton(960, 540, 1000, 2500);
    std::string noMoov = good.substr(0, good.find("moov") - 4);
    std::string noData = good;
    noData.replace(noData.find("mdat"), 4, "free");
    std::string overrun = good;
    overrun[good.find("moov") - 1] += 1;  // the last box claims one byte more than the file has
    std::string notMp4 = good;
    notMp4.replace(4, 4, "ftyq");
    const Case cases[] = {
        {"version 0", good, 0, 960, 540, 2500},
        {"version 1, 90 kHz", mp4Skeleton(320, 240, 90000, 90000ull * 7 / 2, 1), 0, 320, 240, 3500},
        {"cut in the movie box", good.substr(0, good.size() - 10), -1, 0, 0, 0},
        {"only the start of a box header", good.substr(0, 4), -1, 0, 0, 0},
        {"no movie box", noMoov, -1, 0, 0, 0},
        {"no media data", noData, -1, 0, 0, 0},
        {"a box past the end", overrun, -1, 0, 0, 0},
        {"not an MP4 file", notMp4, -1, 0, 0, 0},
        {"time scale 0", mp4Skeleton(960, 540, 0, 2500), -1, 0, 0, 0},
        {"no length", mp4Skeleton(960, 540, 1000, 0), -1, 0, 0, 0},
        {"no picture", mp4Skeleton(0, 0, 1000, 2500), -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0, ms = 0;
        EXPECT_EQ(infoOf(c.bytes, &w, &h, &ms), c.result) << c.what;
        if (c.result != 0) continue;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
        EXPECT_EQ(ms, c.ms) << c.what;
    }
}

TEST_F(NullMovie, AMoviePlaysItsLengthOnTheVirtualClock) {
    dir.write("Vd2023a/Vd2023w.mp4", mp4Skeleton(960, 540, 1000, 2500));
    int movie = LoadGraph("Vd2023a\\Vd2023w.mp4");
    ASSERT_NE(movie, -1);
    int w = 0, h = 0;
    GetGraphSize(movie, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    EXPECT_EQ(GetMovieStateToGraph(movie), 0);  // loaded, not started
    WaitTimer(500);
    EXPECT_EQ(TellMovieToGraph(movie), 0);
    EXPECT_EQ(GetMovieVolumeToGraph(movie), 10000);

    ASSERT_EQ(PlayMovieToGraph(movie), 0);
    EXPECT_EQ(GetMovieStateToGraph(movie), 1);
    WaitTimer(1000);
    EXPECT_EQ(GetMovieStateToGraph(movie), 1);
    EXPECT_EQ(TellMovieToGraph(movie), 1000);
    // Stopped where it stands, and on from there.
    PauseMovieToGraph(movie);
    WaitTimer(700);
    EXPECT_EQ(GetMovieStateToGraph(movie), 0);
    EXPECT_EQ(TellMovieToGraph(movie), 1000);
    PlayMovieToGraph(movie);
    WaitTimer(1400);
    EXPECT_EQ(GetMovieStateToGraph(movie), 1);
    WaitTimer(100);
    EXPECT_EQ(GetMovieStateToGraph(movie), 0);  // 2500 ms played
    EXPECT_EQ(TellMovieToGraph(movie), 2500);
    // Drawn as a graphic, also after its end; a play after the end starts again.
    EXPECT_EQ(DrawExtendGraph(928, 162, 1888, 702, movie, 0), 0);
    EXPECT_EQ(nullDrawCount(kDrawExtend), 1);
    PlayMovieToGraph(movie);
    EXPECT_EQ(GetMovieStateToGraph(movie), 1);
    EXPECT_EQ(TellMovieToGraph(movie), 0);

    // The volume is kept within 0..10000.
    const int volumes[][2] = {{5228, 5228}, {-10000, 0}, {12000, 10000}, {0, 0}};
    for (const auto& v : volumes) {
        EXPECT_EQ(SetMovieVolumeToGraph(v[0], movie), 0);
        EXPECT_EQ(GetMovieVolumeToGraph(movie), v[1]) << v[0];
    }
    // Deleted, it is no movie any more.
    DeleteGraph(movie);
    EXPECT_EQ(GetMovieStateToGraph(movie), -1);
}

TEST_F(NullMovie, ADamagedOrMissingMovieNeverPlays) {
    std::string good = mp4Skeleton(960, 540, 1000, 2500);
    dir.write("cut.mp4", good.substr(0, good.size() / 2));
    dir.write("picture.png", solidPng(4, 4, 0xFF102030));
    for (const char* name : {"cut.mp4", "missing.mp4"}) {
        int movie = LoadGraph(name);
        EXPECT_EQ(movie, -1) << name;
        EXPECT_EQ(PlayMovieToGraph(movie), -1) << name;
        EXPECT_EQ(GetMovieStateToGraph(movie), -1) << name;
        EXPECT_NE(GetMovieStateToGraph(movie), 1) << name;
    }
    // A picture is no movie: the movie calls refuse it and leave it a picture.
    int picture = LoadGraph("picture.png");
    ASSERT_NE(picture, -1);
    EXPECT_EQ(PlayMovieToGraph(picture), -1);
    EXPECT_EQ(GetMovieStateToGraph(picture), -1);
    EXPECT_EQ(SetMovieVolumeToGraph(5000, picture), -1);
}
