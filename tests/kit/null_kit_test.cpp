// The kit's handles, soft images, text and input under the headless backend: what a screen relies on
// when a picture is missing, a handle is stale or the player clicks faster than the game reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/win32.h"
#include "tests/support/headless_kit.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

struct NullKit : HeadlessKitTest {
    TempDir dir;
};

uint32_t le32(const std::string& s, size_t at) {
    return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
           (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}

}  // namespace

TEST_F(NullKit, EveryDrawingCallIgnoresAMissingPicture) {
    int missing = LoadGraph("Vd2023a\\Vd2023None.png");
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(DerivationGraph(0, 0, 10, 10, missing), -1);
    EXPECT_EQ(DrawGraph(0, 0, missing, 1), -1);
    EXPECT_EQ(DrawExtendGraph(0, 0, 9, 9, missing, 1), -1);
    EXPECT_EQ(DrawRotaGraph(5, 5, 1.0, 0.5, missing, 1), -1);
    EXPECT_EQ(DrawBlendGraph(0, 0, missing, 1, missing, 16, 255), -1);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 10, 10, missing), -1);
    EXPECT_EQ(DeleteGraph(missing), -1);
    EXPECT_EQ(SetDrawScreen(missing), -1);
    EXPECT_EQ(DrawFormatStringToHandle(0, 0, 0, -1, "%d", 5), -1);
    EXPECT_EQ(GetDrawStringWidthToHandle("abc", 3, -1), -1);
    EXPECT_EQ(SaveSoftImageToBmp("x.bmp", -1), -1);
    for (int kind = 0; kind < kDrawKinds; ++kind) EXPECT_EQ(nullDrawCount(kind), 0) << kind;
    EXPECT_FALSE(std::filesystem::exists("x.bmp"));
}

TEST_F(NullKit, PicturesLoadThroughTheFileLayerWithTheirSize) {
    dir.write("Vd2023a/Vd2023M00b.png", solidPng(40, 30, 0xFF102030));
    dir.write("Vd2023a/BlendGraphT.bmp", bmpFile(8, 6, std::vector<uint32_t>(48, 0xFF808080)));
    dir.write("Vd2023a/Broken.png", "\x89PNG\r\n\x1a\n not really");
    int w = 0, h = 0;
    int png = LoadGraph("vd2023A\\VD2023m00b.PNG");  // the case of the name does not matter
    ASSERT_NE(png, -1);
    EXPECT_EQ(GetGraphSize(png, &w, &h), 0);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    int bmp = LoadGraph("Vd2023a\\BlendGraphT.bmp");
    ASSERT_NE(bmp, -1);
    GetGraphSize(bmp, &w, &h);
    EXPECT_EQ(w * 100 + h, 806);
    EXPECT_EQ(LoadGraph("Vd2023a\\Broken.png"), -1);
    EXPECT_EQ(LoadGraph("Vd2023a"), -1);  // a folder is not a picture
}

TEST_F(NullKit, SubPicturesAreCutToTheirParentAndOutliveIt) {
    dir.write("sheet.png", solidPng(100, 50, 0xFFFFFFFF));
    int sheet = LoadGraph("sheet.png");
    ASSERT_NE(sheet, -1);
    struct Case {
        int x, y, w, h;
        int expectW, expectH;  // 0: no sub-picture
    } cases[] = {
        {0, 0, 100, 50, 100, 50}, {90, 40, 20, 20, 10, 10}, {-5, -5, 10, 10, 5, 5},
        {100, 0, 10, 10, 0, 0},   {0, 50, 10, 10, 0, 0},    {10, 10, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        int sub = DerivationGraph(c.x, c.y, c.w, c.h, sheet);
        int w = 0, h = 0;
        if (c.expectW == 0) {
            EXPECT_EQ(sub, -1) << c.x << "," << c.y;
            continue;
        }
        ASSERT_NE(sub, -1);
        GetGraphSize(sub, &w, &h);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
    }
    int keep = DerivationGraph(10, 10, 20, 20, sheet);
    EXPECT_EQ(DeleteGraph(sheet), 0);
    EXPECT_EQ(DrawGraph(0, 0, sheet, 1), -1);  // the deleted handle is dead ...
    EXPECT_EQ(DrawGraph(0, 0, keep, 1), 0);    // ... the picture cut from it is not
    EXPECT_EQ(nullDrawCount(kDrawGraph), 1);
    // A new picture in the freed slot does not bring the old handle back.
    int next = LoadGraph("sheet.png");
    EXPECT_NE(next, sheet);
    EXPECT_EQ(DrawGraph(0, 0, sheet, 1), -1);
}

TEST_F(NullKit, HandlesEndWithTheKit) {
    dir.write("a.png", solidPng(4, 4, 0xFF000000));
    int graph = LoadGraph("a.png");
    int font = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    int soft = MakeSoftImage(240, 128);
    ASSERT_NE(graph, -1);
    ASSERT_NE(font, -1);
    ASSERT_NE(soft, -1);
    DxLib_End();
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(DrawGraph(0, 0, graph, 1), -1);
    EXPECT_EQ(DrawStringToHandle(0, 0, "x", 0, font), -1);
    EXPECT_EQ(GetPixelSoftImage(soft, 0, 0, nullptr, nullptr, nullptr), -1);
}

TEST_F(NullKit, DrawingIsRecorded) {
    dir.write("a.png", solidPng(10, 20, 0xFF000000));
    dir.write("mask.bmp", bmpFile(2, 2, std::vector<uint32_t>(4, 0xFF000000)));
    int graph = LoadGraph("a.png");
    int mask = LoadGraph("mask.bmp");
    int font = CreateFontToHandle("ＭＳＰ明朝", 15, -1, DX_FONTTYPE_ANTIALIASING);
    nullRecordDraws(1);
    DrawGraph(3, 4, graph, 1);
    DrawExtendGraph(0, 0, 40, 60, graph, 1);
    DrawRotaGraph(100, 100, 2.0, 1.5, graph, 1);
    DrawBox(10, 10, 20, 30, GetColor(247, 194, 241), 1);
    DrawBlendGraph(0, 0, graph, 1, mask, 400, 0);  // both clamped
    DrawFormatStringToHandle(8, 9, GetColor(0, 16, 8), font, "%02d:%02d 着予定", 9, 5);
    ScreenFlip();
    const std::vector<NullDrawRecord>& log = nullDrawLog();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].kind, kDrawGraph);
    EXPECT_EQ(log[0].handle, graph);
    EXPECT_EQ(log[0].x2, 13);
    EXPECT_EQ(log[0].y2, 24);
    EXPECT_EQ(log[1].x2, 40);
    EXPECT_EQ(log[2].kind, kDrawRota);
    EXPECT_EQ(log[2].x1, 100);  // the centre
    EXPECT_EQ(log[2].extra1, 1500);
    EXPECT_EQ(log[2].extra2, 2000);
    EXPECT_EQ(log[3].color, 0xF7C2F1u);
    EXPECT_EQ(log[4].extra1, 256);
    EXPECT_EQ(log[4].extra2, 1);
    EXPECT_EQ(log[4].maskHandle, mask);
    EXPECT_EQ(log[5].text, "09:05 着予定");
    EXPECT_EQ(log[5].x2 - log[5].x1, 6 * 7 + 3 * 15);  // headless width: half the size per byte character
    EXPECT_EQ(log[6].kind, kDrawFlip);
    EXPECT_EQ(nullFrameCount(), 1);
}

// Unrecorded, the kit only counts the drawings: each kind counts exactly the drawings that the record
// would hold, failed and empty ones not at all.
TEST_F(NullKit, CountedDrawingsAreTheRecordedOnes) {
    dir.write("a.png", solidPng(10, 20, 0xFF000000));
    dir.write("mask.bmp", bmpFile(2, 2, std::vector<uint32_t>(4, 0xFF000000)));
    int graph = LoadGraph("a.png");
    int mask = LoadGraph("mask.bmp");
    int font = CreateFontToHandle("ＭＳＰ明朝", 15, -1, DX_FONTTYPE_ANTIALIASING);
    ASSERT_NE(graph, -1);
    ASSERT_NE(font, -1);
    int stale = DerivationGraph(0, 0, 5, 5, graph);
    DeleteGraph(stale);
    struct Call {
        const char* what;
        int (*draw)(int graph, int mask, int font);
        int result;
    };
    const Call calls[] = {
        {"picture", [](int g, int, int) { return DrawGraph(1, 2, g, 1); }, 0},
        {"list of pictures", [](int g, int, int) {
             const KitGraphAt list[2] = {{1, 2, g}, {3, 4, g}};
             return DrawGraphList(list, 2, 1);
         }, 0},
        {"list with a missing picture", [](int g, int, int) {
             const KitGraphAt list[3] = {{1, 2, g}, {3, 4, -1}, {5, 6, g}};
             return DrawGraphList(list, 3, 1);
         }, -1},
        {"empty list", [](int, int, int) { return DrawGraphList(nullptr, 0, 1); }, 0},
        {"stretched", [](int g, int, int) { return DrawExtendGraph(0, 0, 5, 5, g, 0); }, 0},
        {"turned", [](int g, int, int) { return DrawRotaGraph(5, 5, 0.5, 1.0, g, 1); }, 0},
        {"turned by no angle", [](int g, int, int) { return DrawRotaGraph(5, 5, 1.0, std::nan(""), g, 1); }, -1},
        {"box", [](int, int, int) { return DrawBox(9, 9, 1, 1, 0, 1); }, 0},
        {"empty box", [](int, int, int) { return DrawBox(3, 3, 3, 9, 0, 1); }, 0},
        {"blend", [](int g, int m, int) { return DrawBlendGraph(0, 0, g, 1, m, 10, 255); }, 0},
        {"blend without mask", [](int g, int, int) { return DrawBlendGraph(0, 0, g, 1, -1, 10, 255); }, -1},
        {"text", [](int, int, int f) { return DrawStringToHandle(0, 0, "表", 0, f); }, 0},
        {"formatted text", [](int, int, int f) { return DrawFormatStringToHandle(0, 0, 0, f, "%d", 7); }, 0},
        {"text without font", [](int, int, int) { return DrawStringToHandle(0, 0, "x", 0, -1); }, -1},
        {"default font", [](int, int, int) { return DrawFormatString(0, 0, 0, "%s", "x"); }, 0},
    };
    for (int recorded = 0; recorded <= 1; ++recorded) {
        nullClearDrawLog();
        nullRecordDraws(recorded);
        for (const Call& c : calls)
            EXPECT_EQ(c.draw(graph, mask, font), c.result) << c.what << (recorded ? ", recorded" : "");
        // A stale handle draws nothing.
        EXPECT_EQ(DrawGraph(0, 0, stale, 1), -1);
        EXPECT_EQ(DrawExtendGraph(0, 0, 5, 5, stale, 1), -1);
        EXPECT_EQ(DrawRotaGraph(5, 5, 1.0, 0.0, stale, 1), -1);
        EXPECT_EQ(DrawBlendGraph(0, 0, stale, 1, mask, 10, 255), -1);
        int counted[kDrawKinds] = {};
        for (const NullDrawRecord& r : nullDrawLog()) counted[r.kind] += 1;
        const int expected[kDrawKinds] = {5, 1, 1, 1, 1, 3, 0, 0, 0, 0};
        for (int kind = 0; kind < kDrawKinds; ++kind) {
            EXPECT_EQ(nullDrawCount(kind), expected[kind]) << "kind " << kind << (recorded ? ", recorded" : "");
            if (recorded) {
                EXPECT_EQ(counted[kind], expected[kind]) << "kind " << kind;
            }
        }
    }
}

// The headless clock moves only by waits, and a wait moves it by exactly its length while it hands the
// player's input over and ends early for a closed window.
TEST_F(NullKit, WaitsMoveTheClockByTheirLength) {
    for (int ms : {0, -3, 1, 4, 5, 33, 167}) {
        int before = GetNowCount();
        EXPECT_EQ(WaitTimer(ms), 0);
        EXPECT_EQ(GetNowCount() - before, ms > 0 ? ms : 0) << ms;
    }
    nullQueueInput({0, kNullKeyDown, KEY_INPUT_RETURN, 0, 0});
    int before = GetNowCount();
    EXPECT_EQ(WaitTimer(30), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_RETURN), 1);
    EXPECT_EQ(GetNowCount() - before, 30);
    nullQueueInput({0, kNullClose, 0, 0, 0});
    before = GetNowCount();
    EXPECT_EQ(WaitTimer(30), -1);
    EXPECT_EQ(GetNowCount(), before);
}

TEST_F(NullKit, LongFormattedTextIsCutOnACharacterBoundary) {
    int font = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    nullRecordDraws(1);
    std::string a(1022, 'a');
    DrawFormatStringToHandle(0, 0, 0, font, "%s表表", a.c_str());
    ASSERT_EQ(nullDrawLog().size(), 1u);
    EXPECT_EQ(nullDrawLog()[0].text, a);  // "表" would not fit whole
    // The width of a prefix never splits a character either.
    EXPECT_EQ(GetDrawStringWidthToHandle("表a", 1, font), 0);
    EXPECT_EQ(GetDrawStringWidthToHandle("表a", 2, font), 20);
}

TEST_F(NullKit, SoftImagesSaveAsBmpThroughATemporaryName) {
    int soft = MakeSoftImage(3, 2);
    ASSERT_NE(soft, -1);
    EXPECT_EQ(GetDrawScreenSoftImage(0, 0, 3, 2, soft), 0);
    dir.write("SaveData/keep.txt", "");
    ASSERT_EQ(SaveSoftImageToBmp("SaveData\\Vd2023sv01.bmp", soft), 0);
    std::string bmp = dir.read("SaveData/Vd2023sv01.bmp");
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(bmp, 2), 78u);
    EXPECT_EQ(le32(bmp, 10), 54u);
    EXPECT_EQ(le32(bmp, 18), 3u);
    EXPECT_EQ(le32(bmp, 22), 2u);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_FALSE(std::filesystem::exists("SaveData/Vd2023sv01.bmp.tmp"));
    // No folder to write into: a failure, and nothing left behind.
    EXPECT_EQ(SaveSoftImageToBmp("Missing\\x.bmp", soft), -1);
    // The thumbnail size of the save files.
    int thumb = MakeSoftImage(240, 128);
    ASSERT_EQ(SaveSoftImageToBmp("t.bmp", thumb), 0);
    EXPECT_EQ(dir.read("t.bmp").size(), 54u + 240 * 3 * 128);
}

TEST_F(NullKit, ScriptedInputArrivesFrameByFrame) {
    dir.write("input.txt",
              "# title menu\n"
              "0 move 100 200\n"
              "0 keydown 28\n"
              "1 keyup 28\n"
              "1 press 174 602\n"
              "1 release 175 603 1\n"
              "\n"
              "2 press 10 10 2\n"
              "3 close\n");
    ASSERT_EQ(nullLoadInputScript("input.txt"), 0);
    char keys[256];
    int x = 0, y = 0, button = 0, type = 0;
    EXPECT_EQ(ProcessMessage(), 0);
    GetHitKeyStateAll(keys);
    EXPECT_EQ(keys[KEY_INPUT_RETURN], 1);
    GetMousePoint(&x, &y);
    EXPECT_EQ(x * 1000 + y, 100200);
    EXPECT_EQ(GetMouseInputLog2(&button, &x, &y, &type), -1);
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_RETURN), 0);
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type), 0);
    EXPECT_EQ(button, MOUSE_INPUT_LEFT);
    EXPECT_EQ(type, MOUSE_INPUT_LOG_DOWN);
    EXPECT_EQ(x * 1000 + y, 174602);
    // The release came with its press: it is in the log from the next read on.
    EXPECT_EQ(GetMouseInputLog2(&button, &x, &y, &type), -1);
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type, 0), 0);  // looked at, left in the log
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type), 0);
    EXPECT_EQ(type, MOUSE_INPUT_LOG_UP);
    EXPECT_EQ(x * 1000 + y, 175603);
    EXPECT_EQ(GetMouseInputLog2(&button, &x, &y, &type), -1);
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), 0);
    ASSERT_EQ(GetMouseInputLog2(&button, &x, &y, &type), 0);
    EXPECT_EQ(button, MOUSE_INPUT_RIGHT);
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(WaitTimer(10), -1);  // a closed window ends waits at once
}

// The one screen watcher: every clear and flip in order with the flips so far, input can arrive
// while it is there, its non-zero answer closes the window, and the kit's reset removes it.
// A key struck with no hold goes down and up between two reads of the keys: it reads down at the read
// after it and up at the one after that. A key held across reads reads as it is.
TEST_F(NullKit, AKeyTappedBetweenTwoReadsIsSeenDownOnce) {
    char keys[256];
    auto enterAtRead = [&] {
        GetHitKeyStateAll(keys);
        return (int)keys[KEY_INPUT_RETURN];
    };
    // Down and up in one frame.
    dir.write("tap.txt", "0 tap 28\n");
    ASSERT_EQ(nullLoadInputScript("tap.txt"), 0);
    ProcessMessage();
    EXPECT_EQ(enterAtRead(), 1);
    EXPECT_EQ(enterAtRead(), 0);
    // Down and up in two frames with no read between.
    nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_RETURN, 0, 0});
    nullQueueInput({nullFrameCount() + 1, kNullKeyUp, KEY_INPUT_RETURN, 0, 0});
    ProcessMessage();
    ScreenFlip();
    WaitTimer(5);
    EXPECT_EQ(enterAtRead(), 1);
    EXPECT_EQ(enterAtRead(), 0);
    // Held across reads, with the repeats a held key sends: up at the first read after its release.
    nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_RETURN, 0, 0});
    ProcessMessage();
    EXPECT_EQ(enterAtRead(), 1);
    EXPECT_EQ(enterAtRead(), 1);
    nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_RETURN, 0, 0});
    nullQueueInput({nullFrameCount(), kNullKeyUp, KEY_INPUT_RETURN, 0, 0});
    ProcessMessage();
    EXPECT_EQ(enterAtRead(), 0);
    // One key read alone: a tap of another key waits for its own read.
    nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_H, 0, 0});
    nullQueueInput({nullFrameCount(), kNullKeyUp, KEY_INPUT_H, 0, 0});
    nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_L, 0, 0});
    nullQueueInput({nullFrameCount(), kNullKeyUp, KEY_INPUT_L, 0, 0});
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_H), 1);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_H), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_L), 1);
    GetHitKeyStateAll(keys);
    EXPECT_EQ(keys[KEY_INPUT_L], 0);
}

// A click whose press and release come between two reads of the click log: the press at the read
// after it, the release at the next read, and the mouse where it was pressed until then.
TEST_F(NullKit, AClickBetweenTwoReadsGivesItsPressAndThenItsRelease) {
    struct Seen {
        int button, x, y, type;
        bool operator==(const Seen& o) const {
            return button == o.button && x == o.x && y == o.y && type == o.type;
        }
    };
    // One read of the log to its end, and where the mouse is after it.
    auto readLog = [](int* mx, int* my) {
        std::vector<Seen> seen;
        Seen e{};
        while (GetMouseInputLog2(&e.button, &e.x, &e.y, &e.type) == 0) seen.push_back(e);
        GetMousePoint(mx, my);
        return seen;
    };
    const int L = MOUSE_INPUT_LEFT, R = MOUSE_INPUT_RIGHT, down = MOUSE_INPUT_LOG_DOWN, up = MOUSE_INPUT_LOG_UP;
    int mx = 0, my = 0;
    dir.write("click.txt", "0 move 10 10\n0 click 300 640\n0 move 500 500\n0 move 510 520\n");
    ASSERT_EQ(nullLoadInputScript("click.txt"), 0);
    ProcessMessage();
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 300, 640, down}}));
    EXPECT_EQ(mx * 1000 + my, 300640);
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 300, 640, up}}));
    EXPECT_EQ(mx * 1000 + my, 510520);
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{}));

    // Two taps before a read: one click a read, the second press with the first release. A right
    // button's tap waits for its own release alone.
    for (NullInputEvent e : {NullInputEvent{0, kNullMousePress, 1, 1, L}, {0, kNullMouseRelease, 1, 1, L},
                             {0, kNullMousePress, 2, 2, L}, {0, kNullMouseRelease, 2, 2, L}}) {
        e.frame = nullFrameCount();
        nullQueueInput(e);
    }
    ProcessMessage();
    nullQueueInput({nullFrameCount(), kNullMousePress, 7, 7, R});
    nullQueueInput({nullFrameCount(), kNullMouseRelease, 7, 7, R});
    ScreenFlip();
    ProcessMessage();
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 1, 1, down}}));
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 1, 1, up}, {L, 2, 2, down}}));
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 2, 2, up}, {R, 7, 7, down}}));
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{R, 7, 7, up}}));

    // A press held across a read: its release comes at the next read as it is.
    nullQueueInput({nullFrameCount(), kNullMousePress, 40, 40, L});
    ProcessMessage();
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 40, 40, down}}));
    nullQueueInput({nullFrameCount(), kNullMouseRelease, 41, 41, L});
    nullQueueInput({nullFrameCount(), kNullMouseMove, 60, 60, 0});
    ProcessMessage();
    GetMousePoint(&mx, &my);
    EXPECT_EQ(mx * 1000 + my, 60060);
    EXPECT_EQ(readLog(&mx, &my), (std::vector<Seen>{{L, 41, 41, up}}));
}

TEST_F(NullKit, TheScreenWatcherSeesEveryClearAndFlipAndCanCloseTheWindow) {
    std::vector<std::pair<int, int>> seen;
    EXPECT_EQ(InputCanArrive(), 0);  // no script, no watcher: nobody can play
    kitSetScreenHook([&](int event, int flips) {
        seen.push_back({event, flips});
        // Queued on the first flip, applied by the next ProcessMessage: the watcher plays.
        if (event == kKitScreenFlipped && flips == 1) nullQueueInput({nullFrameCount(), kNullKeyDown, KEY_INPUT_A, 0, 0});
        return event == kKitScreenFlipped && flips == 3 ? 1 : 0;
    });
    EXPECT_EQ(InputCanArrive(), 1);
    ClearDrawScreen();
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_A), 1);
    ScreenFlip();
    ClearDrawScreen();
    EXPECT_EQ(ProcessMessage(), 0);
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), -1);
    const std::vector<std::pair<int, int>> expected = {{kKitScreenCleared, 0}, {kKitScreenFlipped, 1},
                                                       {kKitScreenFlipped, 2}, {kKitScreenCleared, 2},
                                                       {kKitScreenFlipped, 3}};
    EXPECT_EQ(seen, expected);
    // Removed by the kit's reset: a later program has no watcher.
    nullResetKit();
    EXPECT_EQ(InputCanArrive(), 0);
    ASSERT_EQ(DxLib_Init(), 0);
    ClearDrawScreen();
    ScreenFlip();
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(NullKit, BadScriptsAreRefusedWhole) {
    const char* bad[] = {"0 keydown\n", "0 keydown 300\n", "x keydown 1\n", "0 jump 1\n", "-1 close\n",
                         "0 move 1\n",    "0 tap\n",        "0 click 5\n"};
    for (const char* text : bad) {
        dir.write("bad.txt", std::string("0 keydown 2\n") + text);
        EXPECT_EQ(nullLoadInputScript("bad.txt"), -1) << text;
    }
    EXPECT_EQ(nullLoadInputScript("missing.txt"), -1);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_1), 0);  // nothing of a refused script was queued
}

TEST_F(NullKit, TheClickLogKeepsTheLatest64Events) {
    for (int i = 0; i < 70; ++i) nullQueueInput({0, kNullMousePress, i, 0, MOUSE_INPUT_LEFT});
    ProcessMessage();
    int count = 0, first = -1, x = 0, y = 0, button = 0, type = 0;
    while (GetMouseInputLog2(&button, &x, &y, &type) == 0) {
        if (count == 0) first = x;
        ++count;
    }
    EXPECT_EQ(count, 64);
    EXPECT_EQ(first, 6);
}

TEST_F(NullKit, ScriptedMonitorsAsWin32SeesThem) {
    nullSetMonitors({{{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}, 0}, {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}});
    EXPECT_EQ(GetDisplayNum(), 2);
    struct Seen {
        int handles[4];
        Win32Rect rects[4];
        int n;
    } seen{};
    auto proc = [](int monitor, void* dc, const Win32Rect* rect, intptr_t data) -> int {
        Seen* s = (Seen*)data;
        EXPECT_EQ(dc, nullptr);
        s->handles[s->n] = monitor;
        s->rects[s->n++] = *rect;
        return 1;
    };
    EXPECT_EQ(enumDisplayMonitors(proc, (intptr_t)&seen), 1);
    ASSERT_EQ(seen.n, 2);
    EXPECT_EQ(seen.rects[0].left, -1280);
    MonitorInfoEx info{};
    ASSERT_EQ(getMonitorInfo(seen.handles[1], &info), 1);
    EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY2");
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(info.rcWork.bottom, 1040);
    EXPECT_EQ(getMonitorInfo(0, &info), 0);
    EXPECT_EQ(getMonitorInfo(3, &info), 0);
    Win32Rect work{};
    ASSERT_EQ(getDesktopWorkArea(&work), 1);
    EXPECT_EQ(work.right, 1920);  // the primary one, not the first one
    nullSetFrameMetrics(8, 8, 31);
    EXPECT_EQ(getSystemMetrics(SM_CYCAPTION), 31);
    EXPECT_EQ(getSystemMetrics(12345), 0);
}
