// A screenshot of the panel's displays in the middle of a game on the test station, drawn by the SDL
// backend under SDL's dummy video driver from sheets made here: labels, a station-track panel, an
// approach panel, two boards, the ticker and the score table, with pixel checks where they must show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "shell/digits.h"
#include "shell/image_sheets.h"
#include "shell/panel_draw.h"
#include "shell/start_pictures.h"
#include "state/game_data.h"
#include "state/record_text.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "state/train_record.h"
#include "tables/display_tables.h"
#include "tests/support/picture_files.h"
#include "tests/support/world_test.h"

namespace {

// ---- sheets made for the test: coloured blocks, and digits in a 3 x 5 dot font --------------------

struct Sheet {
    int w, h;
    std::vector<uint32_t> px;
    Sheet(int width, int height) : w(width), h(height), px((size_t)width * height, 0) {}
    void fill(int x, int y, int fw, int fh, uint32_t argb) {
        for (int j = y; j < y + fh && j < h; ++j)
            for (int i = x; i < x + fw && i < w; ++i) px[(size_t)j * w + i] = argb;
    }
    // Digit d (10: a colon) in a cell of cw x ch, dots of the colour on transparent.
    void digit(int x, int y, int cw, int ch, int d, uint32_t argb) {
        static const char* kFont[11] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                        "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                        "111101111101111", "111101111001111", "000010000010000"};
        const int dot = std::min((cw - 2) / 3, (ch - 2) / 5);
        const int ox = x + (cw - 3 * dot) / 2, oy = y + (ch - 5 * dot) / 2;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (kFont[d][r * 3 + c] == '1') fill(ox + c * dot, oy + r * dot, dot, dot, argb);
    }
    std::string png() const { return pngFile(w, h, px); }
};

constexpr uint32_t kAmber = 0xFFFFA000, kFrame = 0xFFE8E8E0, kTagRed = 0xFFB02020, kPlateBrown = 0xFF805030;
constexpr uint32_t kDigitBlack = 0xFF101010, kLedDark = 0xFF181818, kNameGreen = 0xFF20A040;

void writeSheets(const TempDir& dir) {
    Sheet a(1312, 1024);
    a.fill(0, 768, 1312, 136, kFrame);                    // the ticker frame, both halves
    a.fill(560, 256, 428, 128, 0xFFB8B8B0);               // approach panel frame
    a.fill(560, 384, 428, 72, 0xFFC8C8C0);                // station-track frame
    a.fill(560, 184, 200, 72, 0xFFC8C8C0);                // external-turnaround frame
    for (int i = 0; i < 64; ++i) a.fill(133 * (i % 4) + 4, 32 * (i / 4) + 4, 125, 24, 0xFF3060A0);  // names
    for (int s = 0; s < 3; ++s) {
        const uint32_t colour[3] = {kDigitBlack, 0xFF2040C0, 0xFFC02020};
        for (int d = 0; d < 10; ++d) a.digit(560 + 16 * d, 512 + 16 * s, 16, 16, d, colour[s]);
    }
    for (int d = 0; d < 10; ++d) a.digit(561 + 36 * d, 458, 36, 36, d, kDigitBlack);

    Sheet b(1024, 1024);
    for (int n = 0; n < 10; ++n) {
        b.fill(512 + 40 * n + 2, 256 + 2, 36, 92, kPlateBrown);
        b.fill(512 + 40 * n + 2, 0 + 2, 36, 60, kPlateBrown);
        b.fill(512 + 40 * n + 2, 128 + 2, 36, 92, 0xFFD07020);
        b.fill(512 + 40 * n + 2, 64 + 2, 36, 60, 0xFFD07020);
    }
    for (int v = 0; v < 29; ++v) {
        b.fill(2, 32 * v + 2, 188, 28, 0xFF2050A0);
        b.fill(258, 32 * v + 2, 188, 28, 0xFF207050);
        b.fill(898, 24 * v + 2, 76, 20, kTagRed);
    }
    b.fill(512, 512, 192, 96, 0xFFC08020);  // choice plates

    Sheet c(1024, 1024);
    for (int t = 0; t < 16; ++t) c.fill(512 + 28 * t + 2, 362, 24, 20, 0xFF40A040);

    Sheet d(1024, 1024);
    d.fill(0, 0, 146, 1024, kLedDark);
    d.fill(512, 0, 146, 1024, kLedDark);
    for (int i = 0; i < 32; ++i) {
        d.fill(8, 32 * i + 8, 130, 16, kNameGreen);          // train names
        d.fill(146, 32 * i, 146, 32, kLedDark);
        d.fill(154, 32 * i + 8, 130, 16, 0xFFFF6020);       // destinations
        d.fill(292, 32 * i, 146, 32, kLedDark);
        d.fill(300, 32 * i + 8, 130, 16, 0xFFFF6020);
        d.fill(520, 32 * i + 8, 130, 16, kNameGreen);
    }
    for (int k = 0; k < 10; ++k) {
        d.digit(438, 32 * k, 32, 32, k, kAmber);
        d.digit(438, 320 + 32 * k, 32, 32, k, kAmber);
    }
    for (int k = 0; k < 11; ++k) d.digit(438, 640 + 32 * k, 32, 32, k, kAmber);
    for (int r = 0; r < 3; ++r) d.fill(474, 32 * r + 6, 24, 20, kAmber);  // the 号 signs

    dir.write("Vd2023a/Vd2023PngDataA.png", a.png());
    dir.write("Vd2023a/Vd2023PngDataB.png", b.png());
    dir.write("Vd2023a/Vd2023PngDataC.png", c.png());
    dir.write("Vd2023a/Vd2023PngDataD.png", d.png());
    dir.write("Vd2023a/Vd2023B-LastN.png", solidPng(16, 16, 0x00000000));
}

class PanelScreen : public WorldTest {
protected:
    int probe = -1;
    void SetUp() override {
        WorldTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetGraphMode(1920, 1024, 32, 60);
        SetWindowSizeExtendRate(0.5, -1.0);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        writeSheets(dir);
        loadImageSheets();
        fontHandle[2] = CreateFontToHandle("ＭＳＰ明朝", 15, -1, DX_FONTTYPE_ANTIALIASING);
        fontHandle[3] = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
        probe = MakeSoftImage(1, 1);
    }
    void TearDown() override {
        deleteImageSheets();
        fontHandle[2] = fontHandle[3] = -1;
        DxLib_End();
        SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
    }
    // Pixels in the rectangle (x, y, w, h) within `near` of the colour in every channel.
    int pixelsLike(int x, int y, int w, int h, uint32_t rgb, int near = 40) {
        int soft = MakeSoftImage(w, h);
        GetDrawScreenSoftImage(x, y, x + w, y + h, soft);
        int count = 0, r = 0, g = 0, b = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                GetPixelSoftImage(soft, i, j, &r, &g, &b);
                if (std::abs(r - (int)(rgb >> 16 & 255)) <= near && std::abs(g - (int)(rgb >> 8 & 255)) <= near &&
                    std::abs(b - (int)(rgb & 255)) <= near)
                    ++count;
            }
        DeleteSoftImage(soft);
        return count;
    }
    // One drawing tick of the panel's displays, in the game loop's order.
    static void drawPanel() {
        ClearDrawScreen();
        DrawBox(0, 0, 1920, 1024, GetColor(70, 86, 78), 1);
        drawPlatformPanels();
        if (gD.clockTick % 30 == 25) rollBoards();
        drawTicker();
        drawApproachPanels();
        drawBoards();
        drawScoreTable();
        gD.clockTick = (int16_t)((gD.clockTick + 1) % 33);
    }
};

void place(int p, int16_t x, int16_t y, int16_t px, int16_t py) {
    gD.locLayout[p][0] = x, gD.locLayout[p][1] = y, gD.locLayout[p][2] = px, gD.locLayout[p][3] = py;
}

TEST_F(PanelScreen, MidGamePanel) {
    // The screen layout of the test station.
    place(world::kPlatform1, 120, 420, 0, 0);
    place(world::kPlatform2, 120, 470, 0, 0);
    place(world::kTrack12, 120, 560, 70, 560);
    place(world::kLineIn, 700, 420, 650, 420);
    gD.boardLayout[1][0] = 1300, gD.boardLayout[1][1] = 300;
    gD.boardLayout[2][0] = 1500, gD.boardLayout[2][1] = 300;
    gD.clockMinute = 372;  // 06:12

    // Two trains standing at platforms 1 and 2, one on track 12, one approaching on line 23.
    int a = world::addTrain({.number = 1234, .planned = 1, .arrive = 365, .depart = 375, .name = "みさき"});
    int b = world::addTrain({.number = 2460, .planned = 2, .arrive = 368, .depart = 381});
    int c = world::addTrain({.number = 5100, .planned = 12, .arrive = 360, .depart = 0});
    int d = world::addTrain({.number = 3321, .planned = 256, .arrive = 369});
    const int standing[3][2] = {{a, world::kPlatform1}, {b, world::kPlatform2}, {c, world::kTrack12}};
    for (const auto& s : standing) {
        TrainRecord& t = trainTable[s[0]];
        t.location = t.destination = (int16_t)s[1];
        t.state = 11;
        t.actualMinute = t.schedArrival;
        gD.zaisenTable[s[1]].count = 1;
        ASSERT_EQ(setTrackLabel((int16_t)s[0], (int16_t)s[1]), 0);
    }
    trainTable[c].plannedPlatform = 256;
    trainTable[d].location = world::kLineIn;
    trainTable[d].state = 9;
    gD.approachQueue[3] = {(int16_t)d, -1};
    ASSERT_EQ(setBoardEntry((int16_t)a, 1), 0);
    ASSERT_EQ(setBoardEntry((int16_t)b, 2), 0);
    postTrainEvent((int16_t)a, 1);
    postTrainEvent((int16_t)b, 1);
    gD.scoreCount[0][4] = 12;

    for (int k = 0; k < 40; ++k) drawPanel();  // the boards' rolls are over
    ASSERT_EQ(gD.boardState[1][kBoardCurrent], a);
    gD.boardState[2][kBoardMark] = 1;  // platform 2's departure is announced
    drawPanel();
    const std::string shot = dir.path() + "/panel.png";
    ASSERT_EQ(SaveDrawScreenToPNG(0, 0, 1920, 1024, shot.c_str()), 0);
    if (const char* keep = std::getenv("VD_KEEP_SCREENSHOT")) SaveDrawScreenToPNG(0, 0, 1920, 1024, keep);

    // Board 1, 06:15: the hour's units (6) and the minute's units (5) in amber, no tens of the hour.
    EXPECT_GT(pixelsLike(1300 + 36, 320, 32, 32, 0xFFA000), 40);
    EXPECT_GT(pixelsLike(1300 + 102, 320, 32, 32, 0xFFA000), 40);
    EXPECT_EQ(pixelsLike(1300 + 12, 320, 24, 32, 0xFFA000), 0);
    // Board 2's announced departure lights its strip.
    EXPECT_GT(pixelsLike(1495, 230, 154, 20, 0xE1A855, 8), 2000);
    // Platform 1's label: the number in dark ending at x + 60, the time text, the status tag.
    EXPECT_GT(pixelsLike(120, 422, 60, 20, 0x001008, 60), 20);
    EXPECT_GT(pixelsLike(308, 422, 50, 20, 0x001008, 60), 20);
    EXPECT_GT(pixelsLike(363, 420, 80, 24, 0xB02020, 10), 1000);
    // Track 12 waits for the player's choice: an orange panel with its text in blue.
    EXPECT_GT(pixelsLike(120, 560, 420, 64, 0xFFAF68, 4), 10000);
    EXPECT_GT(pixelsLike(138, 566, 200, 22, 0x1030E0, 70), 20);
    // The newest ticker line (an arrival) in blue on the frame.
    EXPECT_GT(pixelsLike(1232, 17 + 18, 480, 16, 0x1030E0, 70), 30);
    EXPECT_EQ(pixelsLike(1232, 17 + 36, 480, 16, 0x1030E0, 70), 0);
    // The score table's last column: 12 on-time events in black digits.
    EXPECT_GT(pixelsLike(391 + 40, 725, 32, 16, 0x101010, 10), 20);
}

}  // namespace
