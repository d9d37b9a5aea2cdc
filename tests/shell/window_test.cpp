// The window of a run under the headless backend: which monitor is chosen, how the window is scaled
// and placed, what the start-up loads and draws, and the fatal missing splash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/text.h"
#include "kit/win32.h"
#include "shell/start_pictures.h"
#include "shell/window.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test starts from a reset null backend, the Ed2023 profile, an empty log and winflg 0. The
// prefix, caption and version set here are the parts that
// TheWindowOpensScaledAndPlacedOnTheChosenMonitor expects in the window title. TearDown ends the
// kit and selects Ed2023 again, so a test that switches profile does not carry it into the next
// one.
struct Window : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        selectBackend(nullBackend());
        nullResetBackend();
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
        std::snprintf(runPrefix, sizeof runPrefix, "Vd2023");
        timetableYear = 2023;
        std::snprintf(windowCaption, sizeof windowCaption, "【Vd2023】 霧岬駅2023");
        std::snprintf(versionText, sizeof versionText, "Ver.2.51e");
        winflg = 0;
        // Level 2 is high enough for the monitor lines that
        // TheMonitorsAreLoggedAtTheDetailedLevels reads. With the level at 0, that test finds the
        // log empty.
        gC.logLevel = 2;
        clearLogFile();
    }
    void TearDown() override {
        DxLib_End();
        nullResetBackend();
        gC.logLevel = 0;
        winflg = 0;
        selectProfile(Deliverable::Ed2023);
        applyBuildProfile();
    }
    // The log as written: CP932, like the literals of this file.
    std::string log() const { return dir.read(logFileName()); }
    // The splash is required: without this file, AMissingSplashIsFatalAndEndsTheKit shows
    // openGameWindow returning -1. The DataGen profile looks for M99b.png instead.
    void writeSplash() const { dir.write("Vd2023a/Vd2023M99.png", solidPng(16, 16, 0xFF2040C0)); }
};

// Each monitor is a display rectangle, a work rectangle 40 pixels shorter, and a flag. The flag is
// 1 only on kLeft, which is the one treated as primary: it gets "(main)" in the log and is the
// fallback work area. The two monitors share the edge x = 1920.
const NullMonitor kLeft = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1};
const NullMonitor kRight = {{1920, 0, 3840, 1200}, {1920, 0, 3840, 1160}, 0};

}  // namespace

// The listed cases fit scale = min(width / 1920, height / 1050), with no cap at 1.0. The
// correction is a third of the height left over after scaling 1050, truncated. So it is 0 whenever
// the height decides the scale.
TEST(WindowFitTest, ScaleAndCorrectionFollowTheWorkArea) {
    struct Case {
        Win32Rect work;
        double scale;
        int yCorrection;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1.0, 10},          // min(1.0, 1080 / 1050)
        {{0, 0, 2560, 1400}, 1400 / 1050.0, 0},  // height decides
        {{0, 0, 1366, 728}, 728 / 1050.0, 0},
        {{0, 0, 1920, 1040}, 1040 / 1050.0, 0},
        {{1920, 40, 3840, 1240}, 1.0, 50},       // a work area away from the origin
        {{0, 0, 3840, 1600}, 1600 / 1050.0, 0},
        {{-1280, 0, 0, 984}, 1280 / 1920.0, 94}, // width decides: (984 - 700) / 3, toward zero
    };
    for (const Case& c : cases) {
        WindowFit fit = fitToWorkArea(c.work);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9) << c.work.right;
        EXPECT_EQ(fit.yCorrection, c.yCorrection) << c.work.right;
    }
}

// The cases fit x = work.left + (work width - window width) / 2 and y = work.top + yCorrection -
// frameY. For the second case, (1920 - 1908) / 2 = 6 gives x = 1926, and 36 - 4 gives y = 32. The
// window height plays no part.
TEST(WindowFitTest, PlacementCentresAcrossAndCorrectsDown) {
    struct Case {
        Win32Rect work;
        Win32Rect window;
        int frameY;
        int x, y;
    } cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1928, 1075}, 4, -4, 6},
        {{1920, 0, 3840, 1160}, {0, 0, 1908, 1043}, 4, 1926, 32},
        {{0, 40, 2560, 1440}, {0, 0, 2567, 1400}, 3, -3, 37},  // (2560 - 2567) / 2 is -3, toward zero
    };
    for (const Case& c : cases) {
        WindowFit fit = fitToWorkArea(c.work);
        Win32Point at = placeWindow(c.work, fit, c.window, c.frameY);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

// A cursor on a monitor's edge, bottom-right included, counts as inside it. When two monitors hold
// the point, the one enumerated later wins. When no monitor holds it, chosenMonitor is -1, the
// primary work area is returned and winflg is set to 1.
TEST_F(Window, TheMonitorUnderTheCursorIsChosen) {
    struct Case {
        std::vector<NullMonitor> monitors;
        Win32Point cursor;
        int chosen;
        int32_t workLeft;
        int winflgAfter;
    } cases[] = {
        {{kLeft}, {960, 540}, 0, 0, 0},
        {{kLeft, kRight}, {2500, 300}, 1, 1920, 0},
        {{kLeft, kRight}, {1920, 500}, 1, 1920, 0},    // on the common edge: the later one
        {{kRight, kLeft}, {1920, 500}, 1, 0, 0},       // the same, enumerated the other way round
        {{kLeft, kRight}, {0, 0}, 0, 0, 0},            // the top-left corner counts
        {{kLeft, kRight}, {3840, 1200}, 1, 1920, 0},   // so does the bottom-right one
        {{kLeft, kRight}, {3000, 1300}, -1, 0, 1},     // below the right monitor: none
        {{kRight, kLeft}, {-10, 10}, -1, 0, 1},        // none: the primary work area, wherever it is listed
        {{}, {0, 0}, -1, 0, 1},
    };
    for (const Case& c : cases) {
        nullSetMonitors(c.monitors);
        nullSetCursorPos(c.cursor.x, c.cursor.y);
        winflg = 0;
        Win32Rect work = chooseWorkArea();
        EXPECT_EQ(chosenMonitor, c.chosen) << c.cursor.x << "," << c.cursor.y;
        // The counter equals the number of monitors enumerated, 0 for an empty list.
        EXPECT_EQ(monitorCounter, (int)c.monitors.size());
        EXPECT_EQ(work.left, c.workLeft) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(winflg, c.winflgAfter);
    }
}

// With winflg already 1, no enumeration happens. The preset 7s survive, the work area is kLeft's
// (left 0, bottom 1040), and no cursor line is logged.
TEST_F(Window, SettingsFileWinflgTakesThePrimaryWorkAreaWithoutLooking) {
    nullSetMonitors({kRight, kLeft});
    nullSetCursorPos(2500, 300);
    chosenMonitor = 7;
    monitorCounter = 7;
    winflg = 1;
    Win32Rect work = chooseWorkArea();
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.bottom, 1040);
    EXPECT_EQ(chosenMonitor, 7);  // no enumeration
    EXPECT_EQ(monitorCounter, 7);
    EXPECT_EQ(log().find("マウス位置"), std::string::npos);
}

TEST_F(Window, EveryStartUpChoosesAgain) {
    nullSetMonitors({kLeft, kRight});
    nullSetCursorPos(2500, 300);
    chooseWorkArea();
    EXPECT_EQ(chosenMonitor, 1);
    nullSetCursorPos(100, 100);
    chooseWorkArea();
    EXPECT_EQ(chosenMonitor, 0);
    // The counter is 2 after two calls over two monitors, not 4, because each call restarts it
    // from 0.
    EXPECT_EQ(monitorCounter, 2);  // counted from 0 again
}

TEST_F(Window, TheMonitorsAreLoggedAtTheDetailedLevels) {
    nullSetMonitors({kLeft, kRight});
    nullSetCursorPos(1920, 500);
    chooseWorkArea();
    std::string text = log();
    EXPECT_NE(text.find("マウス位置 : (1920, 500)"), std::string::npos) << text;
    EXPECT_NE(text.find("モニタ数   : 2"), std::string::npos);
    EXPECT_NE(text.find("《\\\\.\\DISPLAY1》（モニタ 0）"), std::string::npos);
    EXPECT_NE(text.find("表示範囲 0 : (0, 0) - (1920, 1080)  (main)"), std::string::npos);
    // The first monitor holds the edge too and is marked while it is the choice.
    EXPECT_NE(text.find("作業範囲 0 : (0, 0) - (1920, 1040)  【実行】"), std::string::npos);
    // Monitor 1's display line ends in two spaces and a newline, with no "(main)" mark, because
    // its flag is 0.
    EXPECT_NE(text.find("表示範囲 1 : (1920, 0) - (3840, 1200)  \n"), std::string::npos);
    EXPECT_NE(text.find("作業範囲 1 : (1920, 0) - (3840, 1160)  【実行】"), std::string::npos);
    EXPECT_NE(text.find("【モニタ選択結果】"), std::string::npos);
    EXPECT_NE(text.find("利用範囲 1 : (1920, 0) - (3840, 1160)"), std::string::npos);

    // At log level 0 nothing is written, even though the cursor at (-1, -1) misses every monitor
    // and the fallback is taken.
    clearLogFile();
    gC.logLevel = 0;
    nullSetCursorPos(-1, -1);
    chooseWorkArea();
    EXPECT_EQ(log(), "");
    EXPECT_EQ(winflg, 1);  // it stays so for the process, until a settings file says otherwise
    // With winflg reset to 0 and the level at 3, the same miss is enumerated again and the
    // fallback line is logged.
    gC.logLevel = 3;
    winflg = 0;
    chooseWorkArea();
    EXPECT_NE(log().find("● 実行するモニタを確定できなかったのでメインモニタで起動します"), std::string::npos);
}

TEST_F(Window, TheWindowOpensScaledAndPlacedOnTheChosenMonitor) {
    writeSplash();
    nullSetMonitors({kLeft, kRight});
    // (3000, 10) lies only on kRight, so display 1 is chosen.
    nullSetCursorPos(3000, 10);
    ASSERT_EQ(openGameWindow(), 0);
    NullWindowState w = nullWindowState();
    ASSERT_EQ(w.open, 1);
    EXPECT_EQ(w.display, 1);
    // Work area 1920 x 1160: scale 1.0, correction (1160 - 1050) / 3 = 36; the window is the surface
    // with 4-pixel frames and a 23-pixel caption: 1928 x 1055.
    EXPECT_DOUBLE_EQ(w.scale, 1.0);
    // 1920 + (1920 - 1928) / 2 is 1916, which is the x that the "created" log line reports.
    EXPECT_EQ(w.rect.left, 1920 + (1920 - 1928) / 2);
    // 0 + 36 - 4 is 32, the y that the log line reports.
    EXPECT_EQ(w.rect.top, 0 + 36 - 4);
    EXPECT_EQ(w.rect.right - w.rect.left, 1928);
    EXPECT_EQ(w.raised, 1);
    EXPECT_EQ(w.title, cp932ToUtf8("【Vd2023】 霧岬駅2023 for Windows - Ver.2.51e - 1.000000 1.132812 1.000000"));
    std::string text = log();
    EXPECT_NE(text.find("作業領域 : (1920, 0) - (3840, 1160)  1.000000, 1.104762, 1.000000, 枠(4, 4)  タ:23  Y補:36"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ゲームウインドウを生成しました（モニタ 1 (1916, 32)）"), std::string::npos);
}

// With winflg 1, the window is placed by the old way: at the first two frame metrics negated, (-8,
// -6), instead of being centred. The scale still follows the single work area, 1366 x 728, where
// the height decides.
TEST_F(Window, TheOldWayPutsTheWindowAtTheFrameOffset) {
    writeSplash();
    winflg = 1;
    nullSetFrameMetrics(8, 6, 30);
    nullSetMonitors({{{0, 0, 1366, 768}, {0, 0, 1366, 728}, 1}});
    ASSERT_EQ(openGameWindow(), 0);
    NullWindowState w = nullWindowState();
    EXPECT_EQ(w.rect.left, -8);
    EXPECT_EQ(w.rect.top, -6);
    EXPECT_NEAR(w.scale, 728 / 1050.0, 1e-9);
    EXPECT_NE(log().find("ゲームウインドウを生成しました（旧方式）"), std::string::npos);
}

// No splash is written, so start-up fails, the kit is ended and no window stays open.
TEST_F(Window, AMissingSplashIsFatalAndEndsTheKit) {
    ASSERT_EQ(openGameWindow(), -1);
    EXPECT_EQ(DxLib_IsInit(), 0);
    EXPECT_EQ(nullWindowState().open, 0);
    EXPECT_NE(log().find("必須ファイル：Vd2023a.binが存在しないか異常です。-1"), std::string::npos);
}

// The second call comes after the failed first one, which shows that a failed start-up can be
// tried again once the file is in place.
TEST_F(Window, TheDataGenerationToolShowsItsOwnSplash) {
    selectProfile(Deliverable::DataGen);
    applyBuildProfile();
    writeSplash();  // M99.png only: the tool wants M99b.png
    EXPECT_EQ(openGameWindow(), -1);
    dir.write("Vd2023a/Vd2023M99b.png", solidPng(16, 16, 0xFF000000));
    EXPECT_EQ(openGameWindow(), 0);
}

// The Ed2024 title comes from Vd2024a while the other pictures still come from Vd2023a. A picture
// whose file is absent, such as the credits, only leaves its handle at -1 without failing
// start-up.
TEST_F(Window, StartUpPicturesAndFontsOfAnEdition) {
    selectProfile(Deliverable::Ed2024);
    applyBuildProfile();
    writeSplash();
    dir.write("Vd2023a/BlendGraphT.bmp", bmpFile(4, 4, std::vector<uint32_t>(16, 0xFF808080)));
    dir.write("Vd2023a/Vd2023M00b.png", solidPng(1920, 1564, 0xFF203040));
    dir.write("Vd2024a/Vd2024M00a.png", solidPng(1920, 1024, 0x00000000));  // the title: product code
    dir.write("Vd2023a/Vd2023MenuData0.png", solidPng(1024, 1024, 0xFFFFFFFF));
    dir.write("Vd2023a/Vd2023MenuData1.png", solidPng(1024, 1024, 0xFFFFFFFF));
    nullRecordDraws(1);
    ASSERT_EQ(openGameWindow(), 0);
    EXPECT_NE(screenCapture, -1);
    EXPECT_NE(thumbTarget, -1);
    EXPECT_EQ(GetPixelSoftImage(thumbImage, 239, 127, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(blendMask, -1);
    EXPECT_NE(titleBackground, -1);
    EXPECT_NE(titlePicture, -1);
    EXPECT_EQ(creditsPicture, -1);  // missing: -1, nothing more
    EXPECT_EQ(menuSheet[4], -1);
    EXPECT_EQ(menuPicture[kMenuSavePanel], -1);
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphSize(menuPicture[kMenuPanelFrame], &w, &h), 0);
    // The size is packed as w * 1000 + h, so 640128 is 640 x 128.
    EXPECT_EQ(w * 1000 + h, 640128);
    ASSERT_EQ(GetGraphSize(menuPicture[kMenuSheet1Label], &w, &h), 0);
    // 214040 is 214 x 40.
    EXPECT_EQ(w * 1000 + h, 214040);
    ASSERT_EQ(GetGraphSize(bottomStrip, &w, &h), 0);
    // 10010 is 10 x 10.
    EXPECT_EQ(w * 1000 + h, 10010);
    EXPECT_NE(menuPicture[kMenuTick], menuPicture[kMenuTick2]);
    for (int f = 0; f < 5; ++f) EXPECT_NE(fontHandle[f], -1) << f;
    EXPECT_EQ(GetFontSize(), 16);
    EXPECT_EQ(nullWindowState().cursorShown, 1);
    EXPECT_EQ(listOverlay[0], -1);  // only the user-data builds have them

    // The splash was shown once, at the top-left corner.
    const std::vector<NullDrawRecord>& drawn = nullDrawLog();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, kDrawGraph);
    EXPECT_EQ(drawn[0].handle, splashPicture);
    // Packed as x1 * 1000 + y1, 0 means the splash was drawn at (0, 0).
    EXPECT_EQ(drawn[0].x1 * 1000 + drawn[0].y1, 0);
    EXPECT_EQ(drawn[1].kind, kDrawFlip);

    nullClearDrawLog();
    fadeSplashToTitle();
    // The fade runs 16 frames. Each frame has one blend and one flip, and 48 / 16 = 3 extended
    // draws.
    EXPECT_EQ(nullDrawCount(kDrawFlip), 16);
    EXPECT_EQ(nullDrawCount(kDrawBlend), 16);
    EXPECT_EQ(nullDrawCount(kDrawExtend), 48);
    std::vector<int> borders;
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.kind == kDrawGraph && r.handle == titleBackground) {
            // The title background is drawn 540 pixels above the top in every fade frame.
            EXPECT_EQ(r.y1, -540);
        }
        if (r.kind != kDrawBlend) continue;
        EXPECT_EQ(r.handle, splashPicture);
        EXPECT_EQ(r.maskHandle, blendMask);
        EXPECT_EQ(r.extra2, 255);
        borders.push_back(r.extra1);
    }
    ASSERT_EQ(borders.size(), 16u);
    // The blend border rises by 16 per frame, from 0 in the first frame to 240 in the sixteenth.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(borders[i], 16 * i);
    // Every frame draws the title screen over the frame before, the splash through the mask over it,
    // and flips: nothing clears the screen first.
    const std::vector<int> frame = {kDrawGraph, kDrawGraph, kDrawExtend, kDrawExtend, kDrawExtend, kDrawBlend, kDrawFlip};
    std::vector<int> expected, kinds;
    for (int i = 0; i < 16; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
    for (const NullDrawRecord& r : nullDrawLog()) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, expected);

    // Deleting the start pictures sets their handles back to -1, fonts and the soft image
    // included.
    deleteStartPictures();
    EXPECT_EQ(splashPicture, -1);
    EXPECT_EQ(fontHandle[3], -1);
    EXPECT_EQ(thumbImage, -1);
}

// A user-data build with prefix Vd2019User takes its title from the user's Opening.png when that
// file exists. Otherwise it falls back to Vd2023M00u.png. It also logs the system data year.
TEST_F(Window, UserDataBuildsTakeTheUserTitleAndOverlays) {
    selectProfile(Deliverable::UserData);
    applyBuildProfile();
    std::snprintf(runPrefix, sizeof runPrefix, "Vd2019User");
    systemDataYear = 2019;
    writeSplash();
    dir.write("Vd2023a/Vd2023MenuData1u.png", solidPng(1024, 1024, 0xFFFFFFFF));
    dir.write("Vd2023a/Vd2023M00u.png", solidPng(8, 8, 0xFFFFFFFF));
    dir.write("user/Vd2019UserSavePic2.png", solidPng(8, 8, 0xFFFFFFFF));
    ASSERT_EQ(openGameWindow(), 0);
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphSize(titlePicture, &w, &h), 0);
    EXPECT_EQ(w, 8);  // no Opening.png: M00u.png
    ASSERT_EQ(GetGraphSize(bottomStrip, &w, &h), 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(listOverlay[0], -1);
    EXPECT_NE(listOverlay[1], -1);
    EXPECT_NE(log().find("使用システムデータ年代：2019"), std::string::npos);
    // The kit is ended here so that the second openGameWindow starts again and picks up the
    // Opening.png written next.
    DxLib_End();

    dir.write("user/Vd2019UserOpening.png", solidPng(20, 20, 0xFFFFFFFF));
    ASSERT_EQ(openGameWindow(), 0);
    ASSERT_EQ(GetGraphSize(titlePicture, &w, &h), 0);
    EXPECT_EQ(w, 20);
    ASSERT_EQ(GetGraphSize(bottomStrip, &w, &h), 0);
    // 1000032 is 1000 x 32: with Opening.png present, the bottom strip is no longer the 10-wide
    // one.
    EXPECT_EQ(w * 1000 + h, 1000032);
}

// The pairs fit 5000 * log10(level / 100), held at -10000 at or below level 1. For 1111,
// log10(11.11) is about 1.0457, which times 5000 gives 5228. For 10000, log10(100) = 2 gives
// 10000.
TEST(MovieVolume, LinearLevelsBecomeTheKitsScale) {
    struct Case {
        int level, volume;
    } cases[] = {{0, -10000}, {1, -10000}, {100, 0}, {1111, 5228}, {10000, 10000}, {-5, -10000}};
    for (const Case& c : cases) EXPECT_EQ(convertMovieVolume(c.level), c.volume) << c.level;
}
