// The sample station's play folder: every picture and sound the game loads is there, the generators
// give the same bytes on every run, the sheets hold their pictures in the rectangles the game cuts,
// the background shows the track where the nodes lie, and every sound decodes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/contrast.h"
#include "tests/support/temp_dir.h"
#include "tools/canvas.h"
#include "tools/sample_data_files.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t)(unsigned char)s[at] << 24 | (uint32_t)(unsigned char)s[at + 1] << 16 |
           (uint32_t)(unsigned char)s[at + 2] << 8 | (uint32_t)(unsigned char)s[at + 3];
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[(size_t)y * w + x]; }
    // Whether some pixel of the rectangle is not fully transparent.
    bool drawnIn(int x, int y, int width, int height) const {
        for (int j = y; j < y + height && j < h; ++j)
            for (int i = x; i < x + width && i < w; ++i)
                if (at(i, j) >> 24) return true;
        return false;
    }
};

// The chunk types of a PNG file in order; empty when the signature is wrong.
std::vector<std::string> chunkTypes(const std::string& png) {
    std::vector<std::string> types;
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return types;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(png, at);
        types.push_back(png.substr(at + 4, 4));
        at += 12 + length;
    }
    return types;
}

// Decodes the project's own PNG files (8-bit RGB or RGBA, rows without filters).
Picture decodePng(const std::string& png) {
    Picture p;
    std::string packed;
    int channels = 0;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(png, at);
        std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            p.w = (int)be32(png, at + 8);
            p.h = (int)be32(png, at + 12);
            channels = png[at + 17] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            packed += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    uLongf size = (uLongf)((size_t)p.h * ((size_t)p.w * channels + 1));
    std::string raw(size, '\0');
    if (p.w <= 0 || uncompress((Bytef*)raw.data(), &size, (const Bytef*)packed.data(), (uLong)packed.size()) != Z_OK)
        return Picture{};
    p.argb.resize((size_t)p.w * p.h);
    for (int y = 0; y < p.h; ++y) {
        const unsigned char* row = (const unsigned char*)raw.data() + (size_t)y * ((size_t)p.w * channels + 1);
        if (row[0] != 0) return Picture{};
        for (int x = 0; x < p.w; ++x) {
            const unsigned char* c = row + 1 + (size_t)x * channels;
            uint32_t a = channels == 4 ? c[3] : 255;
            p.argb[(size_t)y * p.w + x] = a << 24 | (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
        }
    }
    return p;
}

Picture picture(const std::string& relative) { return decodePng(readFile(fs::path(VD_PLAY_DIR) / relative)); }

// Whether a file of a play folder is made by the build (not written by a game played there: its log,
// settings, saves and temporary files).
bool madeByTheBuild(const fs::path& relative) {
    std::string name = relative.filename().string(), ext = relative.extension().string();
    std::string top = relative.begin()->string();
    if (top == "SaveData" || top == "Temp") return false;
    if (ext == ".png" || ext == ".ogg" || ext == ".bmp" || ext == ".csv" || ext == ".mp4") return true;
    if (ext != ".bin") return false;
    // The initial-settings files and the start-time snapshots.
    return name.ends_with("b.bin") || name.find("eX") != std::string::npos || name.find("UserU") != std::string::npos;
}

// Every file of a play folder the build makes, with an FNV-1a hash.
std::map<std::string, uint64_t> generatedFiles(const fs::path& root) {
    std::map<std::string, uint64_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink() || !e.is_regular_file()) continue;
        fs::path relative = fs::relative(e.path(), root);
        if (!madeByTheBuild(relative)) continue;
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : readFile(e.path())) h = (h ^ c) * 1099511628211ull;
        out[relative.string()] = h;
    }
    return out;
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

}  // namespace

TEST(SamplePlay, EveryPictureAndSoundTheGameLoadsIsThere) {
    std::vector<std::string> wanted = {"Vd2023a/BlendGraphT.bmp", "user/Vd2023UserPngData.png",
                                       "user/Vd2023UserPngDataT.png", "Vd2023a/Vd2023tr01u.ogg"};
    for (const char* name : {"M99", "M99b", "M00a", "M00b", "M00u", "Copyright", "PngDataA", "PngDataB", "PngDataC",
                             "PngDataD", "T-all", "B-After", "B-LastN", "B-Before", "B-01", "B-02", "B-03", "B-04",
                             "B-05", "End01", "End02", "M91", "M92", "M93", "M95", "M95a", "M95b", "M95c", "M97",
                             "MenuData0", "MenuData1", "MenuData2", "MenuData3", "MenuData1u", "MenuData2u",
                             "MenuData3u", "MenuData4", "MenuData5", "MenuData6", "MenuData7"})
        wanted.push_back(std::string("Vd2023a/Vd2023") + name + ".png");
    for (int nn = 1; nn <= 32; ++nn) {
        char name[40];
        std::snprintf(name, sizeof name, "Vd2023a/Vd2023tr%02d.ogg", nn);
        wanted.push_back(name);
    }
    // The later editions read these under their own product code.
    for (const char* product : {"Vd2024", "Vd2025"})
        for (const char* name : {"PngDataA", "PngDataC", "PngDataD", "B-Before", "M00a", "B-01", "B-02", "B-03", "B-04", "B-05"})
            wanted.push_back(std::string(product) + "a/" + product + name + ".png");
#ifdef VDSAMPLEMOVIE_PATH
    // The completion ending's movie: the editions' and the user-data builds' one.
    wanted.push_back("Vd2023a/Vd2023w.mp4");
    wanted.push_back("Vd2023a/Vd2023u.mp4");
#endif
    for (const std::string& w : wanted) {
        fs::path path = fs::path(VD_PLAY_DIR) / w;
        ASSERT_TRUE(fs::is_regular_file(path)) << w;
        std::string bytes = readFile(path);
        if (path.extension() == ".png") {
            // No time chunk or any other chunk that could differ between builds.
            std::vector<std::string> types = chunkTypes(bytes);
            EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << w;
        } else if (path.extension() == ".ogg") {
            EXPECT_EQ(bytes.compare(0, 4, "OggS"), 0) << w;
        } else if (path.extension() == ".mp4") {
            EXPECT_EQ(bytes.compare(4, 4, "ftyp"), 0) << w;
        } else {
            EXPECT_EQ(bytes.compare(0, 2, "BM"), 0) << w;
        }
    }
}

// The build's steps again into a fresh folder: the pictures, the sounds, the initial-settings files,
// the sources, the tool's snapshots and their conversion give the same bytes as the build's folder.
TEST(SamplePlay, TwoBuildsGiveTheSameBytes) {
    TempDir dir;
    std::string out = dir.path() + "/again";
    ASSERT_EQ(run(std::string("'") + VDSAMPLEPICTURES_PATH + "' '" + VD_SAMPLE_SOURCES + "' '" + out + "'"), 0);
    ASSERT_EQ(run(std::string("'") + VDSAMPLESOUNDS_PATH + "' '" + out + "'"), 0);
#ifdef VDSAMPLEMOVIE_PATH
    ASSERT_EQ(run(std::string("'") + VDSAMPLEMOVIE_PATH + "' '" + out + "'"), 0);
#endif
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"})
        ASSERT_EQ(run(std::string("'") + VDINITWRITER_PATH + "' '" + out + "/" + product + "b.bin'"), 0);
    for (const auto& e : fs::directory_iterator(VD_SAMPLE_SOURCES))
        fs::copy_file(e.path(), fs::path(out) / "user" / e.path().filename());
    ASSERT_EQ(run(std::string("'") + CMAKE_COMMAND_PATH + "' -DPLAY='" + out + "' -DSTAGE='" + dir.path() +
                  "/stage' -DSOURCES='" + VD_SAMPLE_SOURCES + "' -DDATAGEN='" + VDDATAGEN_PATH + "' -DEDITIONS='" +
                  VDEDITIONSNAPSHOTS_PATH + "' -DCONVERT='" + VDSNAPSHOTCONVERT_PATH + "' -DINITWRITER='" + VDINITWRITER_PATH + "' -P '" + SAMPLE_SNAPSHOTS_SCRIPT + "' > script.txt 2>&1"),
              0)
        << dir.read("script.txt");
    std::map<std::string, uint64_t> built = generatedFiles(VD_PLAY_DIR), again = generatedFiles(out);
    // 3 initial-settings files, 21 edition snapshots, 7 user snapshots, 12 sources and the pictures and sounds.
    ASSERT_GT(again.size(), 130u);
    for (const char* name : {"Vd2023b.bin", "Vd2025eX6.bin", "user/Vd2023UserU0.bin", "user/2023UserTrainDB.csv"})
        EXPECT_EQ(again.count(name), 1u) << name;
    for (const auto& [name, hash] : again) {
        auto it = built.find(name);
        ASSERT_NE(it, built.end()) << name << " is not in the play folder";
        EXPECT_EQ(it->second, hash) << name << " differs between two builds";
    }
    EXPECT_EQ(built.size(), again.size());
}

TEST(SamplePlay, SheetsHoldTheStationsNamesInTheirRectangles) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    ASSERT_GE(st.stations.size(), 4u);
    Picture a = picture("Vd2023a/Vd2023PngDataA.png"), d = picture("Vd2023a/Vd2023PngDataD.png");
    Picture user = picture("user/Vd2023UserPngData.png"), trains = picture("Vd2023a/Vd2023T-all.png");
    ASSERT_EQ(a.w, 1024);
    ASSERT_EQ(d.w, 1024);
    ASSERT_EQ(user.w, 1024);
    int n = (int)st.stations.size();
    for (int i = 0; i <= n; ++i) {
        // A name plate for every station and nothing in the slot after the last one.
        bool named = i < n;
        EXPECT_EQ(a.drawnIn(133 * (i % 4), 32 * (i / 4), 133, 32), named) << "PngDataA destination " << i;
        EXPECT_EQ(d.drawnIn(146, 32 * i, 146, 32), named) << "PngDataD destination " << i;
        EXPECT_EQ(user.drawnIn(146, 32 * i, 146, 32), named) << "user destination " << 64 + i;
        EXPECT_EQ(user.drawnIn(359 + 133 * (i % 5), 32 * (i / 5 + 21), 133, 32), named) << "user plate " << 64 + i;
    }
    // A platform label's shunting move names its destination index 53: its name box shows a picture.
    EXPECT_TRUE(a.drawnIn(133 * (53 % 4), 32 * (53 / 4), 133, 32)) << "PngDataA destination 53";
    // The editions' train names from image 1 on, as their snapshots hold them from slot 1 on.
    for (size_t k = 0; k <= st.trainNames.size() + 1; ++k)
        EXPECT_EQ(d.drawnIn(0, 32 * (int)k, 146, 32), k >= 1 && k <= st.trainNames.size()) << "train name " << k;
    // Board digits 0..9 in their three styles, and the car picture of every vehicle of the station.
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_TRUE(d.drawnIn(438 + 4, 32 * digit + 4, 24, 24)) << digit;
        EXPECT_TRUE(d.drawnIn(438 + 4, 320 + 32 * digit + 4, 24, 24)) << digit;
        EXPECT_TRUE(d.drawnIn(438 + 4, 640 + 32 * digit + 4, 24, 24)) << digit;
    }
    for (int code = 1; code <= (int)st.vehicles.size(); ++code)
        EXPECT_TRUE(trains.drawnIn(64 * ((code - 1) % 16), 96 * ((code - 1) / 16), 64, 96)) << "vehicle " << code;
}

// The approach panels of the outside lines: each line's plate stands clear of every panel frame, and
// the car-count pictures, drawn 304 pixels into a 420-wide panel, end within it.
TEST(SamplePlay, ApproachPanelsKeepTheirPicturesApart) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    struct Rect {
        int x, y, w, h;
        bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    };
    std::vector<Rect> frames, plates;
    for (int line = 20; line < 30; ++line) {
        auto it = st.layout.find(line);
        if (it == st.layout.end() || it->second.size() < 4 || it->second[0] == 0) continue;
        const std::vector<int>& v = it->second;
        frames.push_back({v[0] - 4, v[1] - 4, 428, 128});
        plates.push_back({v[2], v[3], 40, 96});
    }
    ASSERT_GE(frames.size(), 2u);
    for (size_t i = 0; i < plates.size(); ++i) {
        EXPECT_GE(plates[i].x, 0) << "plate " << i;
        EXPECT_LE(frames[i].x + frames[i].w, 1920) << "frame " << i;
        for (size_t j = 0; j < frames.size(); ++j) EXPECT_FALSE(plates[i].meets(frames[j])) << "plate " << i << " frame " << j;
    }
    Picture b = picture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(b.w, 1024);
    for (int cars = 1; cars <= 15; ++cars) {
        EXPECT_TRUE(b.drawnIn(256, 32 * (13 + cars), 72, 32)) << cars;
        EXPECT_FALSE(b.drawnIn(256 + 420 - 304, 32 * (13 + cars), 192 - (420 - 304), 32)) << cars;
    }
}

// A platform label writes the train's time ("%2d:%02d") 188 pixels after its start, with outline
// copies a pixel either side, and draws the status tag (PngDataB (896, 24c, 80, 24)) at 243 over
// it: the tags leave clear the columns the widest time reaches in the kit's font for ＭＳＰゴシック 20
// (IPA P Gothic at 20 pixels) and five more, so that a time with a two-digit hour stands clear of the
// tag after it.
TEST(SamplePlay, StatusTagsLeaveTheTrainsTimeWhole) {
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; ++minute) {
            char time[8];
            std::snprintf(time, sizeof time, "%2d:%02d", hour, minute);
            widest = std::max(widest, textWidth(kGothic, 20, time));
        }
    const int reach = 188 + 1 + widest - 243 + 5;  // columns of the tag's cell under the time, and a gap
    ASSERT_GT(reach, 0) << "the time would not reach the tag";
    Picture b = picture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(b.w, 1024);
    int tags = 0;
    for (int code = 0; code <= 28; ++code) {
        if (!b.drawnIn(896, 24 * code, 80, 24)) continue;
        ++tags;
        EXPECT_FALSE(b.drawnIn(896, 24 * code, reach, 24)) << "tag " << code << ": " << reach << " columns";
    }
    EXPECT_GE(tags, 5);
}

// A platform label's train number ends at 60 (right-aligned, its outline a pixel past its advance)
// where the type chip PngDataC (512 + 28t, 360, 28 x 24) is drawn: every chip leaves its first five
// columns clear, so that the number's last character ("ﾚ") stands whole and apart beside it.
TEST(SamplePlay, TypeChipsLeaveTheTrainNumberClear) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        Picture c = picture(std::string(product) + "a/" + product + "PngDataC.png");
        ASSERT_EQ(c.w, 1024) << product;
        int chips = 0;
        for (int t = 0; t < 16; ++t) {
            if (!c.drawnIn(512 + 28 * t, 360, 28, 24)) continue;
            chips += 1;
            EXPECT_FALSE(c.drawnIn(512 + 28 * t, 360, 5, 24)) << product << " type " << t;
        }
        EXPECT_EQ(chips, (int)st.typeMarks.size()) << product;
    }
}

// The result screen stretches the 24-pixel digits of PngDataA (560 + 24g, 560 + 24k, 24 x 24) to 24 x 28,
// which samples each cell's edge with its neighbour's: every cell keeps a clear border two pixels wide.
TEST(SamplePlay, ResultDigitCellsKeepAClearMargin) {
    Picture a = picture("Vd2023a/Vd2023PngDataA.png");
    ASSERT_EQ(a.w, 1024);
    for (int k = 0; k < 3; ++k)
        for (int g = 0; g <= 10; ++g) {
            const int x = 560 + 24 * g, y = 560 + 24 * k;
            SCOPED_TRACE("set " + std::to_string(k) + " glyph " + std::to_string(g));
            EXPECT_TRUE(a.drawnIn(x + 2, y + 2, 20, 20));
            EXPECT_FALSE(a.drawnIn(x, y, 2, 24)) << "left";
            EXPECT_FALSE(a.drawnIn(x + 22, y, 2, 24)) << "right";
            EXPECT_FALSE(a.drawnIn(x, y, 24, 2)) << "top";
            EXPECT_FALSE(a.drawnIn(x, y + 22, 24, 2)) << "bottom";
        }
}

namespace {


}  // namespace

// The delay-recovery modes write their progress row ("定刻：■■■", 20 pixels high from (766, 10)) in a
// pale blue (175, 210, 235) over the window strip of the panel's background, one picture for each
// time of day: it reads on every one at a contrast of 4.5:1 or more, up to the ticker's frame.
TEST(SamplePlay, DelayRecoveryRowReadsOnEverySky) {
    constexpr uint32_t kRowBlue = 0xAFD2EB;
    for (int b = 1; b <= 5; ++b) {
        Picture sky = picture("Vd2023a/Vd2023B-0" + std::to_string(b) + ".png");
        ASSERT_EQ(sky.w, 1920) << b;
        double worst = 100;
        for (int y = 8; y < 36; ++y)
            for (int x = 764; x < 1212; ++x) worst = std::min(worst, contrast(kRowBlue, sky.at(x, y) & 0xFFFFFF));
        EXPECT_GE(worst, 4.5) << "B-0" << b;
    }
}

// The departure boards set their 32-pixel digit cells 24 pixels apart (the time) and 20 or 22 apart
// (the 号 number), each over the one before: a cell is clear beside its glyph, and the glyph keeps to
// the columns its spacing leaves it, so the next cell covers none of its strokes. The colon stands
// 20 pixels before the minutes' first digit.
TEST(SamplePlay, BoardDigitsAreClearBesideGlyphsThatFitTheBoardsSpacing) {
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        Picture d = picture(std::string(product) + "a/" + product + "PngDataD.png");
        ASSERT_EQ(d.w, 1024) << product;
        struct Set {
            int y, glyphs, room;  // first cell, glyphs, columns the spacing leaves a glyph
        } sets[3] = {{640, 11, 21}, {0, 10, 19}, {320, 10, 19}};
        for (const Set& set : sets)
            for (int g = 0; g < set.glyphs; ++g) {
                const int y = set.y + 32 * g, room = g == 10 ? 20 : set.room;
                SCOPED_TRACE(std::string(product) + " cell " + std::to_string(y));
                EXPECT_TRUE(d.drawnIn(438, y, room, 32));
                EXPECT_FALSE(d.drawnIn(438 + room, y, 32 - room, 32)) << "drawn past column " << room;
                EXPECT_FALSE(d.drawnIn(438, y, 32, 1)) << "the top row";
                EXPECT_FALSE(d.drawnIn(438, y + 31, 32, 1)) << "the bottom row";
            }
        // The inside of a 0 is clear too: the cells are no dark squares.
        for (int y : {0, 320, 640}) EXPECT_FALSE(d.drawnIn(438 + 8, y + 12, 3, 8)) << product << " " << y;
        // The 号 signs of the three styles are one sign in three colours.
        for (int r = 1; r < 3; ++r)
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < 32; ++i)
                    ASSERT_EQ(d.at(470 + i, 32 * r + j) >> 24, d.at(470 + i, j) >> 24) << product << " sign " << r;
    }
}

// The approach panels: the platform picture of a train whose platform the program chooses (PngDataB
// 256, 416, the row a count of no cars would have) is the program's-choice plate of the station-track
// panels; each line's waiting plate (plate k, shown while its train waits for the player) is the
// line's own plate (plate 20 + k) in another colour, not a platform's plate.
TEST(SamplePlay, ApproachPanelsShowTheProgramsChoiceAndTheLinesWaitingPlates) {
    Picture b = picture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(b.w, 1024);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 192; ++i) ASSERT_EQ(b.at(256 + i, 416 + j), b.at(512 + i, 544 + j)) << i << "," << j;
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    int lines = 0;
    for (int k = 1; k <= 9; ++k) {
        auto it = st.layout.find(20 + k);
        if (it == st.layout.end() || it->second.empty() || it->second[0] == 0) continue;
        lines += 1;
        const int x = 512 + 40 * (k - 1);
        // The white lettering of both plates, pixel for pixel; the faces differ.
        int faces = 0;
        for (int j = 0; j < 96; ++j)
            for (int i = 0; i < 40; ++i) {
                uint32_t normal = b.at(x + i, 128 + j), waiting = b.at(x + i, 256 + j);
                auto white = [](uint32_t c) { return (c >> 24) == 255 && (c & 0xFFFFFF) == 0xFAFAF6; };
                ASSERT_EQ(white(normal), white(waiting)) << "line " << 20 + k << " at " << i << "," << j;
                faces += normal != waiting;
            }
        EXPECT_GT(faces, 40 * 96 / 2) << "line " << 20 + k;
        EXPECT_TRUE(b.drawnIn(x + 8, 128 + 8, 24, 40)) << "line " << 20 + k;
    }
    EXPECT_GE(lines, 2);
}

// The node marks have cells of their own, the 64 x 96 images of PngDataB that nothing else draws:
// 1..6 the route marks 201..206, arrows the way the train goes (203 and 206 mirror each other),
// 9..13 the closed-platform glyphs 241..245, red over the cell's middle.
TEST(SamplePlay, NodeMarksHaveCellsOfTheirOwn) {
    Picture b = picture("Vd2023a/Vd2023PngDataB.png");
    ASSERT_EQ(b.w, 1024);
    for (int code = 201; code <= 203; ++code) {
        const int against = 64 * (code - 201), along = 64 * (code - 201 + 3);
        EXPECT_TRUE(b.drawnIn(against, 928, 64, 96)) << code;
        int unlike = 0;
        for (int j = 0; j < 96; ++j)
            for (int i = 0; i < 64; ++i) unlike += (b.at(against + i, 928 + j) >> 24) != (b.at(along + 63 - i, 928 + j) >> 24);
        EXPECT_LT(unlike, 30) << code << " and " << code + 3;
        // The arrow of the codes from 204 points right, along the cell's width: its broad end is its
        // leftmost drawn column, its tip the rightmost.
        std::vector<int> height(64, 0);
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 96; ++j) height[i] += (b.at(along + i, 928 + j) >> 24) > 128;
        const auto first = std::find_if(height.begin(), height.end(), [](int n) { return n > 0; });
        const auto last = std::find_if(height.rbegin(), height.rend(), [](int n) { return n > 0; });
        ASSERT_NE(first, height.end()) << code + 3;
        EXPECT_GT(*first, 3 * *last) << code + 3;
    }
    for (int code = 241; code <= 245; ++code) {
        uint32_t middle = b.at(64 * (code - 233) + 32, 928 + 48);
        EXPECT_EQ(middle >> 24, 255u) << code;
        EXPECT_GT((int)(middle >> 16 & 0xFF), 2 * (int)(middle >> 8 & 0xFF)) << code << " is red";
    }
}

// The ticker writes its dark and blue lines over both frame parts from the top of the left one: the
// whole face under them is light, with nothing drawn on it.
TEST(SamplePlay, TickerFrameIsLightUnderTheLines) {
    Picture a = picture("Vd2023a/Vd2023PngDataA.png");
    ASSERT_EQ(a.w, 1024);
    int dark = 0;
    for (int y = 768 + 4; y < 768 + 132; ++y)
        for (int x = 4; x < 1020; ++x) {
            uint32_t c = a.at(x, y);
            if ((c >> 24) < 200 || (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF) < 600) ++dark;
        }
    EXPECT_EQ(dark, 0);
}

// The small digits of the score table stand upright in their 16-pixel cells, clear of the cells' sides,
// so a row of zeros does not read as a row of empty boxes.
TEST(SamplePlay, SmallDigitsAreUprightInTheirCells) {
    Picture a = picture("Vd2023a/Vd2023PngDataA.png");
    ASSERT_EQ(a.w, 1024);
    for (int style = 0; style < 3; ++style)
        for (int d = 0; d < 10; ++d) {
            const int x = 560 + 16 * d, y = 512 + 16 * style;
            EXPECT_TRUE(a.drawnIn(x + 3, y, 10, 16)) << style << " " << d;
            EXPECT_FALSE(a.drawnIn(x, y, 2, 16)) << style << " " << d;
            EXPECT_FALSE(a.drawnIn(x + 14, y, 2, 16)) << style << " " << d;
        }
}

// Every number sets its digits evenly apart, so each digit's ink stands in the same place in its
// cell: the 1, a single stroke, in the middle of the figure the 8 fills, as in the score's "3 1496"
// it must not stand on the right side of its cell, next to the digit after it. For each set of the
// sheets: the middle of the 1's ink (its columns weighted by their opacity) against the 8's.
TEST(SamplePlay, TheOneStandsInTheMiddleOfEveryDigitSet) {
    auto inkMiddle = [](const Picture& p, int x, int y, int w, int h) {
        double sum = 0, weight = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const double a = p.at(i, j) >> 24;
                sum += a * (i - x);
                weight += a;
            }
        return weight > 0 ? sum / weight : -100.0;
    };
    struct Set {
        const char* sheet;
        int x, y, step, w, h;  // digit d at (x + step d, y) in a w x h cell; step 0: (x, y + h d)
    };
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        const std::string a = std::string(product) + "a/" + product + "PngDataA.png";
        const std::string d = std::string(product) + "a/" + product + "PngDataD.png";
        const Set sets[] = {{"A", 561, 458, 36, 36, 36},  {"A", 560, 512, 16, 16, 16}, {"A", 560, 528, 16, 16, 16},
                            {"A", 560, 544, 16, 16, 16},  {"A", 560, 560, 24, 24, 24}, {"A", 560, 584, 24, 24, 24},
                            {"A", 560, 608, 24, 24, 24},  {"D", 438, 0, 0, 32, 32},    {"D", 438, 320, 0, 32, 32},
                            {"D", 438, 640, 0, 32, 32}};
        const Picture sheetA = picture(a), sheetD = picture(d);
        ASSERT_EQ(sheetA.w, 1024) << product;
        ASSERT_EQ(sheetD.w, 1024) << product;
        for (const Set& s : sets) {
            const Picture& p = *s.sheet == 'A' ? sheetA : sheetD;
            auto cell = [&](int digit, int* x, int* y) {
                *x = s.x + s.step * digit;
                *y = s.step ? s.y : s.y + s.h * digit;
            };
            int x1, y1, x8, y8;
            cell(1, &x1, &y1);
            cell(8, &x8, &y8);
            EXPECT_NEAR(inkMiddle(p, x1, y1, s.w, s.h), inkMiddle(p, x8, y8, s.w, s.h), 1.0)
                << product << " sheet " << s.sheet << " set at " << s.x << "," << s.y;
        }
    }
}

// The options panels are drawn whole at (905, 216): each level step of the speed, music and effect
// rows shows where the menu takes its click, and the run-mode row's label covers every run mode.
TEST(SamplePlay, OptionsPanelsShowTheLevelStepsAndTheMarks) {
    const int stepX[9] = {1305, 1355, 1404, 1454, 1504, 1553, 1603, 1653, 1702};
    for (const char* name : {"MenuData1", "MenuData3", "MenuData1u", "MenuData3u"}) {
        Picture panel = picture(std::string("Vd2023a/Vd2023") + name + ".png");
        ASSERT_EQ(panel.w, 1024) << name;
        for (int row = 0; row < 3; ++row)
            for (int v = 0; v < 9; ++v)
                EXPECT_TRUE(panel.drawnIn(stepX[v] - 905 + 20, 675 + 57 * row - 216 + 30, 10, 16))
                    << name << " row " << row << " step " << v + 1;
        // Between the rows the panel stays clear, so the level boxes read as three rows.
        EXPECT_FALSE(panel.drawnIn(stepX[0] - 905, 675 + 50 - 216 + 1, 400, 5)) << name;
        // The marks of the options are clear windows: the menu fills a hovered mark before it draws the
        // panel over it. 自動２, mute and the extra-train level 中.
        EXPECT_FALSE(panel.drawnIn(1284 + 1 - 905, 389 + 3 - 216, 26, 26)) << name;
        EXPECT_FALSE(panel.drawnIn(998 + 1 - 905, 851 + 3 - 216, 26, 26)) << name;
        EXPECT_FALSE(panel.drawnIn(1162 + 2 * 165 + 1 - 905, 457 + 3 - 216, 26, 26)) << name;
        EXPECT_TRUE(panel.drawnIn(1284 + 40 - 905, 389 + 3 - 216, 26, 26)) << name;  // the plate beside it
    }
}

// The pause menu draws the game's screen, the overlay and its choices' words over boxes of its own:
// the overlay lets the game show through, and the words are in the sheet's rectangles.
TEST(SamplePlay, PauseMenuPicturesLetTheGameShowAndNameTheChoices) {
    Picture overlay = picture("Vd2023a/Vd2023M98.png");
    ASSERT_EQ(overlay.w, 1920);
    EXPECT_LT(overlay.at(960, 200) >> 24, 255u);
    EXPECT_LT(overlay.at(960, 800) >> 24, 255u);
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        Picture c = picture(std::string(product) + "a/" + product + "PngDataC.png");
        EXPECT_TRUE(c.drawnIn(512, 0, 420, 56)) << product << " label";
        EXPECT_TRUE(c.drawnIn(512, 56, 420, 56)) << product << " save and quit";
        EXPECT_TRUE(c.drawnIn(512, 112, 420, 56)) << product << " discard and quit";
        EXPECT_TRUE(c.drawnIn(512, 224, 420, 56)) << product << " the data tool's quit";
        EXPECT_TRUE(c.drawnIn(602, 168, 240, 56)) << product << " resume";
    }
    // The save lists of the pause menu frame their empty slots; the title's lists show only files.
    Picture five = picture("Vd2023a/Vd2023MenuData5.png"), four = picture("Vd2023a/Vd2023MenuData4.png");
    EXPECT_TRUE(five.drawnIn(19, 256 + 112, 4, 4));
    EXPECT_TRUE(five.drawnIn(512, 0, 512, 100)) << "the tint";
    EXPECT_TRUE(five.drawnIn(0, 0, 256, 48)) << "the lit back button";
    EXPECT_TRUE(four.drawnIn(748, 256 + 50, 256, 48)) << "the back button in the panel";
    // The strips, drawn last over the slots' cells, leave the cells' texts visible.
    for (const Picture* sheet : {&four, &five})
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(sheet->drawnIn(19, 100 + 52 * k, 985, 52)) << k;
}

TEST(SamplePlay, BackgroundsShowTheTrackWhereTheNodesLie) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    ASSERT_FALSE(st.paths.empty());
    for (int b = 1; b <= 5; ++b) {
        Picture bg = picture("Vd2023a/Vd2023B-0" + std::to_string(b) + ".png");
        ASSERT_EQ(bg.w, 1920) << b;
        ASSERT_EQ(bg.h, 1024) << b;
        // Every path runs over the drawn track, which is lighter than the bare panel face (sampled
        // below the sidings, where no track runs).
        auto light = [&](int px, int py) {
            uint32_t c = bg.at(px, py);
            return (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF);
        };
        for (const std::vector<int>& path : st.paths) {
            for (size_t k : {path.size() / 4, path.size() / 2, path.size() * 3 / 4}) {
                int node = path[k];
                int x = st.nodeX[node], y = st.nodeY[node];
                EXPECT_GT(light(x, y), light(960, 640) + 30) << "B-0" << b << " node " << node;
            }
        }
    }
}

TEST(SamplePlay, EverySoundDecodes) {
    for (int nn = 0; nn <= 32; ++nn) {
        char name[40];
        if (nn == 0) std::snprintf(name, sizeof name, "Vd2023a/Vd2023tr01u.ogg");
        else std::snprintf(name, sizeof name, "Vd2023a/Vd2023tr%02d.ogg", nn);
        std::string path = std::string(VD_PLAY_DIR) + "/" + name;
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << name;
        double seconds = ov_time_total(&vf, -1);
        // The music (title, ending, the tunes of the day) runs on; an effect is short but audible.
        bool isMusic = nn <= 8 || nn == 10;
        if (isMusic) EXPECT_GT(seconds, 10.0) << name;
        else EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 60.0) << name;
        ov_clear(&vf);
    }
}

TEST(SampleStation, PathsFollowNeighbouringNodes) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    ASSERT_GT(st.nodeX.size(), 200u);
    ASSERT_GT(st.paths.size(), 20u);
    for (size_t p = 0; p < st.paths.size(); ++p) {
        const std::vector<int>& path = st.paths[p];
        ASSERT_GE(path.size(), 20u) << "path " << p;
        for (size_t k = 0; k < path.size(); ++k) {
            // Node 0 would end the node list when the tool reads it.
            ASSERT_GT(path[k], 0) << "path " << p;
            ASSERT_LT(path[k], (int)st.nodeX.size()) << "path " << p;
            if (k == 0) continue;
            // A train moves one node a tick: two nodes of a path lie next to each other on the panel.
            int dx = st.nodeX[path[k]] - st.nodeX[path[k - 1]], dy = st.nodeY[path[k]] - st.nodeY[path[k - 1]];
            EXPECT_LE(dx * dx + dy * dy, 40 * 40) << "path " << p << " between nodes " << path[k - 1] << " and " << path[k];
        }
    }
}

TEST(SampleStation, TheDayRunsFromMorningPastTheLastSnapshot) {
    std::vector<std::vector<std::string>> rows = readCsv(std::string(VD_SAMPLE_SOURCES) + "/2023UserTrainDB.csv", 2);
    int trains = 0, latest = 0, splits = 0, couplings = 0, pairsIn = 0, pairsOut = 0, extras = 0;
    for (const auto& r : rows) {
        if (r.empty() || r[0] == "#" || r[0] == "K" || r[0] == "C") continue;
        if (r[0] == "1") {
            ++splits;
            continue;
        }
        ++trains;
        // Every column of a train row is written, so the reader never stops short of the pair ids.
        ASSERT_GE(r.size(), 50u) << "train row " << trains;
        int h = std::atoi(r[1].c_str()), m = std::atoi(r[1].c_str() + r[1].find(':') + 1);
        latest = std::max(latest, 60 * h + m);
        if (r[33] == "1") ++couplings;
        if (r[0] != "A") ++extras;
        // Column 37 must be filled for the reader to reach the pair ids behind it.
        if (!r[37].empty() && std::atoi(r[48].c_str()) > 0) ++pairsIn;
        if (!r[37].empty() && std::atoi(r[49].c_str()) > 0) ++pairsOut;
    }
    EXPECT_GE(trains, 80);
    EXPECT_LE(trains, 150);
    EXPECT_GT(latest, 19 * 60 + 50);
    EXPECT_GE(splits, 1);
    EXPECT_GE(couplings, 1);
    EXPECT_GE(extras, 1);
    EXPECT_GE(pairsIn, 1);
    EXPECT_EQ(pairsIn, pairsOut);
}

namespace {

// The texts the build drew on each picture (the generator's own list beside the play folder).
std::map<std::string, std::vector<std::string>> pictureTexts() {
    std::map<std::string, std::vector<std::string>> texts;
    std::istringstream lines(readFile(VD_PICTURE_TEXTS));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) texts[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return texts;
}

// A UTF-8 text as the generator writes it (this file's plain literals are code page 932).
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Pixels of a rectangle brighter than the given sum of red, green and blue.
int brightPixels(const Picture& p, int x, int y, int w, int h, int above) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const uint32_t c = p.at(i, j);
            if ((c >> 24) && (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF) > above) ++n;
        }
    return n;
}

}  // namespace

// Every edition reads the pictures named by the base product code Vd2023 (and the user-data builds'
// ones): none of them may name an edition's year. Only the pictures each edition names by its own
// product code do, each its own.
TEST(SamplePlay, OnlyTheEditionsOwnPicturesNameTheirYear) {
    const std::map<std::string, std::vector<std::string>> texts = pictureTexts();
    ASSERT_GT(texts.size(), 30u) << VD_PICTURE_TEXTS;
    const std::vector<std::string> own = {"PngDataA", "PngDataC", "PngDataD", "B-Before", "M00a",
                                          "B-01",     "B-02",     "B-03",     "B-04",     "B-05"};
    const char* years[3] = {"2023", "2024", "2025"};
    for (const auto& [file, drawn] : texts) {
        // "Vd2024a/Vd2024M00a.png": the product code, when the picture is one of its own.
        std::string product;
        for (const std::string& name : own)
            for (const char* year : years) {
                const std::string code = std::string("Vd") + year;
                if (file == code + "a/" + code + name + ".png") product = year;
            }
        for (const std::string& text : drawn)
            for (const char* year : years) {
                if (product != year) {
                    EXPECT_EQ(text.find(year), std::string::npos) << file << ": " << text;
                }
            }
    }
    // The title picture of each edition names it.
    for (const char* year : years) {
        const std::string code = std::string("Vd") + year, file = code + "a/" + code + "M00a.png";
        ASSERT_EQ(texts.count(file), 1u) << file;
        bool named = false;
        for (const std::string& text : texts.at(file)) named = named || text.find(year) != std::string::npos;
        EXPECT_TRUE(named) << file;
    }
    // The station-track picture of the approach panels (PngDataB (512, 576)) sends the train to a
    // station track; no picture says that a destination is undecided.
    for (const auto& [file, drawn] : texts)
        for (const std::string& text : drawn) EXPECT_EQ(text.find(utf8(u8"行先未定")), std::string::npos) << file;
    const std::vector<std::string>& b = texts.at("Vd2023a/Vd2023PngDataB.png");
    EXPECT_NE(std::find(b.begin(), b.end(), utf8(u8"留置線へ")), b.end());
}

// The result screen draws the heading PngDataC (384, 420, 544 x 25) at x 225 over both of its tables,
// whose columns stand 136 pixels apart from there: each of its four cells heads a column, and the
// tables' own pictures head the fifth (the total) at 664 of the panel.
TEST(SamplePlay, ResultTablesHeadTheirColumns) {
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        Picture c = picture(std::string(product) + "a/" + product + "PngDataC.png");
        ASSERT_EQ(c.w, 1024) << product;
        for (int k = 0; k < 4; ++k) EXPECT_GT(brightPixels(c, 384 + 136 * k + 20, 423, 96, 19, 600), 20) << product << " " << k;
    }
    Picture end = picture("Vd2023a/Vd2023End01.png");
    ASSERT_EQ(end.w, 1024);
    for (int top : {0, 600, 800}) EXPECT_GT(brightPixels(end, 684, top + 3, 96, 19, 600), 20) << "total at " << top;
}

namespace {

// A picture's pixel laid over an opaque colour, as the screen draws it.
uint32_t over(uint32_t ground, uint32_t argb) {
    const int a = (int)(argb >> 24);
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int g = (int)(ground >> shift & 0xFF), c = (int)(argb >> shift & 0xFF);
        out |= (uint32_t)((c * a + g * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// The menus light a button by drawing its picture once more over it. The title's and the result
// screen's buttons stand on the pictures' dark backing (8, 12, 22 at 240 over a dark screen): drawn
// twice, the glow round the plate and the plate's face show the change plainly, not only a frame a
// little brighter. The lists light their back button by drawing the menu sheet's (MenuData0 (0, 352),
// the pause menu's MenuData5 (0, 0)) over the one their panel shows at (748, 306): on the light panels
// that glow stands out at 3:1 or more against the plain one.
TEST(SamplePlay, LitButtonsShowPlainly) {
    const Picture menu = picture("Vd2023a/Vd2023MenuData0.png");
    ASSERT_EQ(menu.w, 1024);
    constexpr uint32_t kBacking = 0x080C16;
    struct Big {
        const char* name;
        int y;
    };
    for (const Big& b : {Big{"start", 0}, Big{"load", 80}, Big{"quit", 160}, Big{"title", 784}, Big{"save log", 864},
                         Big{"replay", 944}}) {
        SCOPED_TRACE(b.name);
        auto onceTwice = [&](int x, int y, uint32_t* once, uint32_t* twice) {
            *once = over(kBacking, menu.at(x, y));
            *twice = over(*once, menu.at(x, y));
        };
        uint32_t ringOnce, ringTwice, faceOnce, faceTwice;
        onceTwice(6, b.y + 40, &ringOnce, &ringTwice);     // the glow, left of the plate
        onceTwice(40, b.y + 20, &faceOnce, &faceTwice);    // the plate's face, clear of its word
        EXPECT_GE(contrast(ringOnce, ringTwice), 2.0) << std::hex << ringOnce << " " << ringTwice;
        EXPECT_GE(contrast(faceOnce, faceTwice), 1.4) << std::hex << faceOnce << " " << faceTwice;
    }
    struct List {
        const char* panel;
        const char* lit;
        int litY;
    };
    for (const List& l : {List{"MenuData4", "MenuData0", 352}, List{"MenuData7", "MenuData0", 352},
                          List{"MenuData6", "MenuData0", 352}, List{"MenuData5", "MenuData5", 0},
                          List{"MenuData6", "MenuData5", 0}}) {
        SCOPED_TRACE(std::string(l.panel) + " lit by " + l.lit);
        const Picture panel = picture(std::string("Vd2023a/Vd2023") + l.panel + ".png");
        const Picture lit = picture(std::string("Vd2023a/Vd2023") + l.lit + ".png");
        ASSERT_EQ(panel.w, 1024);
        ASSERT_EQ(lit.w, 1024);
        for (auto [dx, dy] : {std::pair{3, 24}, {128, 3}, {252, 24}, {128, 44}}) {
            const uint32_t plain = over(0x404040, panel.at(748 + dx, 306 + dy));
            const uint32_t shown = over(plain, lit.at(dx, l.litY + dy));
            EXPECT_GE(contrast(plain, shown), 3.0) << dx << "," << dy << std::hex << " " << plain << " " << shown;
        }
    }
}

// The credits sheet, drawn at (336, 32), holds the back button the menu draws at (1556, 48), 256 x 48.
TEST(SamplePlay, CreditsSheetHoldsItsBackButton) {
    Picture credits = picture("Vd2023a/Vd2023Copyright.png");
    ASSERT_GT(credits.w, 0);
    const int x = 1556 - 336, y = 48 - 32;
    EXPECT_GE(credits.w, x + 256 + 8);
    ASSERT_GE(credits.h, y + 48 + 8);
    for (int dx : {0, 255})
        for (int dy : {0, 47}) EXPECT_GE(credits.at(std::min(x + dx, credits.w - 1), y + dy) >> 24, 200u) << dx << "," << dy;
    EXPECT_LE(336 + credits.w, 1920);
}

// The slides behind the result screen's tables (x 95 to 915): the ending pictures of both endings and
// the last slide of the completion ending, which stays to the end. What they draw stands right of the
// tables, where the screen leaves it free.
TEST(SamplePlay, ResultSlidesDrawRightOfTheTables) {
    for (const char* name : {"M91", "M92", "M93"}) {
        Picture slide = picture(std::string("Vd2023a/Vd2023") + name + ".png");
        ASSERT_EQ(slide.w, 1920) << name;
        ASSERT_EQ(slide.h, 1024) << name;
        int unevenLeft = 0, unevenRight = 0;
        for (int y = 0; y < 1024; ++y) {
            for (int x = 1; x < 920; ++x) unevenLeft += slide.at(x, y) != slide.at(0, y);
            for (int x = 928; x < 1888; ++x) unevenRight += slide.at(x, y) != slide.at(0, y);
        }
        EXPECT_EQ(unevenLeft, 0) << name << ": a drawing under the tables";
        EXPECT_GT(unevenRight, 2000) << name << ": the text";
    }
}

// The completion ending follows a delay-recovery game that reached its goal at any hour, in the
// morning as in the evening: its picture (M91) and the last slide after the movie (M93) show neither
// a sunset's colours nor a night's dark sky, only the grey of the movie's mist, in every row.
TEST(SamplePlay, CompletionPicturesFitAnyHour) {
    for (const char* name : {"M91", "M93"}) {
        Picture slide = picture(std::string("Vd2023a/Vd2023") + name + ".png");
        ASSERT_EQ(slide.w, 1920) << name;
        for (int y = 0; y < 1024; y += 8) {
            const uint32_t c = slide.at(0, y);
            const int r = (int)(c >> 16 & 0xFF), g = (int)(c >> 8 & 0xFF), b = (int)(c & 0xFF);
            EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 30) << name << " row " << y << ": a tinted sky";
            EXPECT_GE((r + g + b) / 3, 45) << name << " row " << y << ": a night sky";
        }
    }
}

// The result screen draws the small digits of style 1 on the score panel's cream box (248, 248, 222)
// and the 24-pixel digits of set 1 over the light evaluation strips: laid over such a ground, every
// glyph has dark pixels that read on it.
TEST(SamplePlay, ResultDigitsReadOnALightGround) {
    Picture a = picture("Vd2023a/Vd2023PngDataA.png");
    ASSERT_EQ(a.w, 1024);
    auto darkOverCream = [&](int x, int y, int w, int h) {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint32_t c = a.at(i, j);
                const int alpha = (int)(c >> 24), cream[3] = {248, 248, 222};
                int sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += ((int)(c >> (16 - 8 * k) & 0xFF) * alpha + cream[k] * (255 - alpha)) / 255;
                n += sum < 300;
            }
        return n;
    };
    for (int d = 0; d < 10; ++d) {
        EXPECT_GT(darkOverCream(560 + 16 * d, 528, 16, 16), 10) << "small digit " << d;
        EXPECT_GT(darkOverCream(560 + 24 * d, 584, 24, 24), 20) << "24-pixel digit " << d;
    }
}

// The instruction buttons of sheet C, row j for the station track button j, then the cancel (8), the
// hold (9) and the release (10), as the instruction box draws them: each cell of both columns carries
// its row's word, set as the generator sets a button's word, dark on the button's light face.
TEST(SamplePlay, InstructionButtonsCarryTheWordsOfTheirRows) {
    const std::vector<std::string> words = {utf8(u8"留置1"), utf8(u8"留置2"), utf8(u8"留置3"), utf8(u8"留置4"),
                                            utf8(u8"留置5"), utf8(u8"留置6"), utf8(u8"留置7"), utf8(u8"留置8"),
                                            utf8(u8"取消"),  utf8(u8"発車保留"), utf8(u8"保留解除")};
    Picture c = picture("Vd2023a/Vd2023PngDataC.png");
    ASSERT_EQ(c.w, 1024);
    for (int row = 0; row <= 10; ++row) {
        Canvas word(96, 36, 0);
        drawTextIn(word, kGothic, 26, 2, 0, 92, 36, words[row], rgb(16, 16, 16));
        for (int column = 0; column < 2; ++column) {
            const int x0 = 768 + 96 * column, y0 = 512 + 36 * row;
            int wrong = 0, ink = 0;
            // Inside the button's raised edge: ink where the word's strokes are, the face elsewhere.
            for (int y = 3; y < 33; ++y)
                for (int x = 3; x < 93; ++x) {
                    const int alpha = (int)(word.px[(size_t)y * 96 + x] >> 24);
                    const uint32_t p = c.at(x0 + x, y0 + y);
                    const int sum = (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF);
                    if (alpha >= 192) ink += 1, wrong += sum > 300;
                    if (alpha == 0) wrong += sum < 450;
                }
            EXPECT_GT(ink, 40) << "row " << row;
            EXPECT_EQ(wrong, 0) << "row " << row << " column " << column << " does not read " << words[row];
        }
    }
}

// The instruction's tab, PngDataA (0, 986, 240 x 38), which the game draws at the instruction box
// (749, 753) + (436, -19) after filling the box with (200, 210, 240): the editions' 留置2 button
// (1206, 740, 96 x 36) stands over its columns 21 to 116 from row 6 down, across the box's top edge
// (row 19). The tab is a raised part of the box round the button: the box's border (200, 200, 210) up
// its sides and over its top, the box's face inside it down to the box (over the frame's border under
// it), its left border turning into the frame's at the box's top edge; its words right of the button.
TEST(SamplePlay, InstructionTabHoldsTheButtonInsideTheBox) {
    constexpr int kTabY = 986, kButtonX = 1206 - (749 + 436), kButtonY = 740 - (753 - 19), kBoxTop = 19;
    constexpr uint32_t kBorder = 0xFFC8C8D2, kFace = 0xFFC8D2F0;
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        SCOPED_TRACE(product);
        Picture a = picture(std::string(product) + "a/" + product + "PngDataA.png");
        ASSERT_EQ(a.w, 1024);
        int wrong = 0, words = 0;
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 240; ++x) {
                const uint32_t p = a.at(x, kTabY + y);
                const bool border = y < 4 || x >= 236 || (x < 4 && y < kBoxTop);
                const bool underButton = x >= kButtonX && x < kButtonX + 96 && y >= kButtonY;
                if (border) wrong += p != kBorder;
                else if (underButton || x < kButtonX + 96) wrong += p != kFace;
                else if ((p >> 24) != 255) wrong += 1;
                else words += (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF) < 200;
            }
        EXPECT_EQ(wrong, 0) << "the tab's border and face";
        EXPECT_GT(words, 150) << "the tab's words right of the button";
    }
}

// The station tracks' panels (420 x 64 boxes in frames 4 pixels wider all round, with their 40 x 64
// plates) stand on the panel face, clear of each other, of the lines' approach panels and their
// plates, of the clock box and of the track: a lit panel hides nothing.
TEST(SamplePlay, StationTrackPanelsStandClearOfTheDesk) {
    SampleStation st = readSampleStation(VD_SAMPLE_SOURCES);
    struct Rect {
        std::string name;
        int x, y, w, h;
        bool meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    };
    std::vector<Rect> tracks, others;
    for (const auto& [id, v] : st.layout) {
        if (v.size() < 4 || v[0] == 0) continue;
        const std::string n = std::to_string(id);
        if (id >= 12 && id < 20) {
            tracks.push_back({"frame " + n, v[0] - 4, v[1] - 4, 428, 72});
            if (v[2] != 0) tracks.push_back({"plate " + n, v[2], v[3], 40, 64});
        } else if (id >= 20 && id < 30) {
            others.push_back({"frame " + n, v[0] - 4, v[1] - 4, 428, 128});
            others.push_back({"plate " + n, v[2], v[3], 40, 96});
        } else if (id == 31) {
            others.push_back({"clock", v[0], v[1], 234, 90});
        }
    }
    ASSERT_EQ(tracks.size(), 4u);
    ASSERT_GE(others.size(), 7u);
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Rect& r = tracks[i];
        EXPECT_TRUE(r.x >= 10 && r.y >= 162 && r.x + r.w <= 1910 && r.y + r.h <= 682) << r.name << " off the face";
        for (size_t j = i + 1; j < tracks.size(); ++j) EXPECT_FALSE(r.meets(tracks[j])) << r.name << ", " << tracks[j].name;
        for (const Rect& o : others) EXPECT_FALSE(r.meets(o)) << r.name << ", " << o.name;
        // The track is drawn a few pixels wide round its nodes.
        for (size_t n = 0; n < st.nodeX.size(); ++n)
            EXPECT_FALSE(r.meets({"", st.nodeX[n] - 6, st.nodeY[n] - 6, 12, 12})) << r.name << ", node " << n;
    }
}

// The instruction buttons the sample station packs against its instruction box (672 x 64) for the
// user-data builds: the hold (91) and the cancel (92) where the box draws their pictures, (245, 25)
// and (351, 25), so that they are hit and shown hovered there; the station tracks' buttons inside the
// box under its line of text, clear of those two and of each other.
TEST(SampleStation, PackedInstructionButtonsStandWhereTheBoxDrawsThem) {
    struct Button {
        int code, x, y;
    };
    std::vector<Button> buttons;
    for (const auto& r : readCsv(std::string(VD_SAMPLE_SOURCES) + "/2023UserMSG3.csv", 1))
        if (r.size() >= 4 && std::atoi(r[0].c_str()) == 30)
            buttons.push_back({std::atoi(r[3].c_str()), std::atoi(r[1].c_str()), std::atoi(r[2].c_str())});
    ASSERT_EQ(buttons.size(), 4u);
    int hold = 0, cancel = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        SCOPED_TRACE(b.code);
        if (b.code == 91) hold += b.x == 245 && b.y == 25;
        if (b.code == 92) cancel += b.x == 351 && b.y == 25;
        EXPECT_TRUE(b.x >= 0 && b.x + 96 <= 672 && b.y >= 25 && b.y + 36 <= 64) << "outside the box";
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(std::abs(b.x - buttons[j].x) < 96 && std::abs(b.y - buttons[j].y) < 36) << buttons[j].code;
    }
    EXPECT_EQ(hold, 1);
    EXPECT_EQ(cancel, 1);
}
