// The SDL kit on SDL's dummy video driver with a white back buffer, for the picture and drawing tests: a
// picture file written to the test's folder and loaded, and the colour of a pixel of the screen. A fixture
// that wants a smaller window sets windowScale before SetUp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "tests/support/temp_dir.h"

// How many pixels of two screens differ, and the index of the first (-1 when none).
inline long differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, long* first) {
    long count = 0;
    *first = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (*first < 0) *first = (long)i;
        ++count;
    }
    return count;
}

// The SDL kit on SDL's dummy video driver, its back buffer drawn into, at the given drawing-surface size.
inline void openSdlScreen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
    SetGraphMode(w, h, 32, 60);
}

struct SdlPictureTest : ::testing::Test {
    TempDir dir;
    int probe = -1;
    double windowScale = 1.0;
    void SetUp() override {
        openSdlScreen(1920, 1024);
        if (windowScale != 1.0) SetWindowSizeExtendRate(windowScale, -1.0);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        SetDrawMode(DX_DRAWMODE_NEAREST);
        DrawBox(0, 0, 1920, 1024, GetColor(255, 255, 255), 1);
        probe = MakeSoftImage(1, 1);
    }
    void TearDown() override {
        DxLib_End();
        if (windowScale != 1.0) SetWindowSizeExtendRate(1.0, -1.0);
        selectBackend(nullBackend());
    }
    int loadPicture(const std::string& bytes) {
        dir.write("p.png", bytes);
        return LoadGraph("p.png");
    }
    // The colour of one pixel of the draw screen, 0xRRGGBB.
    uint32_t pixel(int x, int y) {
        int r = 0, g = 0, b = 0;
        GetDrawScreenSoftImage(x, y, x + 1, y + 1, probe);
        GetPixelSoftImage(probe, 0, 0, &r, &g, &b);
        return (uint32_t)(r << 16 | g << 8 | b);
    }
};
