// The 2023 edition on SDL's dummy video driver: it opens its window, shows the splash and fades to the
// title screen; the screenshots it saves show what a player would see.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

// No DISPLAY: nothing may open on the desktop of whoever runs the tests.
int runHeadless(const std::string& settings) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VD_KIT=sdl SDL_VIDEODRIVER=dummy " + settings +
                          " '" VD2023V1_PATH "' > out.txt 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// An empty station, the splash, the mask and the title pictures of a small data set.
void writeStartPictures(const TempDir& dir) {
    ASSERT_EQ(std::system("'" VDINITWRITER_PATH "' Vd2023b.bin > /dev/null 2>&1"), 0);
    dir.write("Vd2023a/Vd2023M99.png", solidPng(1920, 1024, 0xFF2040C0));
    dir.write("Vd2023a/BlendGraphT.bmp", bmpFile(4, 4, std::vector<uint32_t>(16, 0xFF808080)));
    dir.write("Vd2023a/Vd2023M00b.png", solidPng(1920, 1564, 0xFF30A050));
    std::vector<uint32_t> title(1920 * 1024, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 1920; ++x) title[(size_t)y * 1920 + x] = 0xFFF0E0C0;  // a band at the top
    dir.write("Vd2023a/Vd2023M00a.png", pngFile(1920, 1024, title));
    dir.write("Vd2023a/Vd2023MenuData0.png", solidPng(1024, 1024, 0xFFD0D0F0));
}

}  // namespace

TEST(ProgramScreen, TheSplashAndTheTitleScreenOnTheDummyDriver) {
    TempDir dir;
    writeStartPictures(dir);
    // Nobody sits at the dummy driver: the title menu ends the run as a closed window does.
    ASSERT_EQ(runHeadless("VD_SCREENSHOT=splash.png VD_SCREENSHOT_FRAME=1"), 255) << dir.read("out.txt");
    std::string log = dir.read("Vd2023x.log");
    EXPECT_NE(log.find("ゲームウインドウを生成しました"), std::string::npos) << log;
    EXPECT_NE(log.find("プログラムを強制終了しました。"), std::string::npos);
    EXPECT_NE(dir.read("out.txt").find("VD_NULL_INPUT"), std::string::npos);
    Shot splash = readShot("splash.png");
    ASSERT_EQ(splash.width, 1920u);
    ASSERT_EQ(splash.height, 1024u);
    EXPECT_EQ(splash.at(10, 10), 0x2040C0u);
    EXPECT_EQ(splash.at(1900, 1000), 0x2040C0u);

    // Without a frame number the screen is saved when the kit ends: the title menu's last frame.
    ASSERT_EQ(runHeadless("VD_SCREENSHOT=title.png"), 255) << dir.read("out.txt");
    Shot title = readShot("title.png");
    ASSERT_EQ(title.width, 1920u);
    EXPECT_EQ(title.at(10, 10), 0xF0E0C0u);    // the title picture's band
    EXPECT_EQ(title.at(10, 600), 0x30A050u);   // the background below it
    EXPECT_EQ(title.at(1000, 300), 0xD0D0F0u); // a panel frame stretched from the menu sheet
    EXPECT_EQ(title.at(1000, 655), 0x30A050u); // between two frames
    EXPECT_EQ(title.at(300, 640), 0xD0D0F0u);  // START, cut from the menu sheet
    EXPECT_EQ(title.at(300, 930), 0xD0D0F0u);  // QUIT
    EXPECT_EQ(title.at(300, 780), 0x30A050u);  // between load and replay
}
