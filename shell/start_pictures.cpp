// The start-up pictures, soft images and fonts of a run, the splash and the fade to the title screen.
#include "shell/start_pictures.h"

#include <cstdio>

#include "kit/kit.h"
#include "kit/sound.h"
#include "kit/win32.h"
#include "shell/image_sheets.h"
#include "tables/display_tables.h"
#include "state/build_profile.h"
#include "state/log.h"
#include "state/run_context.h"
#include "state/settings.h"

// Every handle starts at -1, the value for not loaded, and deleteStartPictures puts it back to -1.
int32_t splashPicture = -1;
int32_t blendMask = -1;
int32_t screenCapture = -1;
int32_t thumbTarget = -1;
int32_t fontHandle[5] = {-1, -1, -1, -1, -1};
int32_t menuSheet[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
int32_t titleBackground = -1;
int32_t titlePicture = -1;
int32_t bottomStrip = -1;
int32_t creditsPicture = -1;
int32_t listOverlay[2] = {-1, -1};
int32_t menuPicture[kMenuPictureCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// A rectangle (x, y, w, h) cut from menuSheet[sheet].
struct MenuCut {
    int sheet;
    int x, y, w, h;
};

// In MenuPicture order.
const MenuCut kMenuCuts[kMenuPictureCount] = {
    {0, 0, 0, 384, 80},      {0, 0, 80, 384, 80},     {0, 0, 160, 384, 80},     {0, 0, 256, 256, 48},
    {0, 0, 304, 256, 48},    {0, 0, 352, 256, 48},    {0, 0, 512, 132, 40},     {0, 0, 552, 132, 40},
    {0, 0, 592, 132, 40},    {0, 0, 472, 40, 40},     {0, 0, 472, 40, 40},      {0, 384, 128, 640, 128},
    {0, 384, 256, 640, 128}, {0, 384, 384, 640, 640}, {1, 403, 705, 214, 40},   {4, 0, 256, 1024, 768},
    {4, 0, 100, 1024, 52},   {4, 0, 152, 1024, 52},   {4, 0, 204, 1024, 52},    {0, 0, 400, 256, 48},
    {0, 0, 736, 308, 32},    {0, 0, 944, 384, 80},    {7, 0, 256, 1024, 768},   {7, 0, 204, 1024, 52},
};

// An asset of the data set: the format takes the product code, the data-set letter and the product
// code again.
int loadAsset(const char* format, const char* code) {
    char path[256];
    // The arguments follow the format's order: code, the data-set letter, then code again.
    std::snprintf(path, sizeof path, format, code, dataSetLetter, code);
    return LoadGraph(path);
}

// As loadAsset, but with the base product code and n, the sheet number, as a fourth argument.
int loadMenuSheet(const char* format, int n) {
    char path[256];
    std::snprintf(path, sizeof path, format, baseProductCode, dataSetLetter, baseProductCode, n);
    return LoadGraph(path);
}

// Cuts the half-open range [from, to) of kMenuCuts, so each sheet a cut names has to be loaded
// before this is called.
void cutMenuPictures(int from, int to) {
    for (int i = from; i < to; ++i) {
        const MenuCut& c = kMenuCuts[i];
        menuPicture[i] = DerivationGraph(c.x, c.y, c.w, c.h, menuSheet[c.sheet]);
    }
}

// Deletes the handle and sets the variable to -1, so that it reads as not loaded afterwards.
void forget(int32_t& graph) {
    DeleteGraph(graph);
    graph = -1;
}

}  // namespace

int loadSplashPicture() { return loadAsset(activeProfile().splashPicture, baseProductCode); }

int showSplash() {
    SetDrawScreen(DX_SCREEN_BACK);
    SetDrawMode(DX_DRAWMODE_BILINEAR);
    splashPicture = loadSplashPicture();
    // On failure the kit is ended before the message box is shown, so the caller has to end the
    // run on -1.
    if (splashPicture == -1) {
        char message[256];
        std::snprintf(message, sizeof message, "必須ファイル：%sa.binが存在しないか異常です。%d", baseProductCode,
                      splashPicture);
        putLog("%s", message);
        DxLib_End();
        showErrorMessageBox(message, windowCaption);
        return -1;
    }
    DrawGraph(0, 0, splashPicture, 1);
    ScreenFlip();
    return 0;
}

void loadStartPictures() {
    const BuildProfile& profile = activeProfile();
    screenCapture = MakeGraph(1920, 1024);
    thumbImage = MakeSoftImage(240, 128);
    thumbTarget = MakeScreen(240, 128, 1);
    SetMouseDispFlag(1);
    SetFontSize(16);

    char path[256];
    std::snprintf(path, sizeof path, "%s%s\\BlendGraphT.bmp", baseProductCode, dataSetLetter);
    blendMask = LoadGraph(path);

    // Sheets 1 to 3 take the build profile's file-name format and sheets 0 and 4 the common one;
    // sheet 5 is never loaded.
    for (int n = 0; n <= 4; ++n)
        menuSheet[n] = loadMenuSheet(n >= 1 && n <= 3 ? profile.menuPictures : "%s%s\\%sMenuData%d.png", n);
    titleBackground = loadAsset("%s%s\\%sM00b.png", baseProductCode);
    bottomStrip = DerivationGraph(0, 960, 10, 10, menuSheet[1]);
    // A user-data build tries the user's own title picture first; only when that fails does it
    // fall back to the profile's title picture under the base product code.
    if (userDataBuild == 1) {
        std::snprintf(path, sizeof path, "user\\%sOpening.png", runPrefix);
        titlePicture = LoadGraph(path);
        if (titlePicture != -1) {
            DeleteGraph(bottomStrip);
            // Under a user title the 10x10 strip is replaced by the wider 1000x32 cut from the
            // same sheet.
            bottomStrip = DerivationGraph(0, 992, 1000, 32, menuSheet[1]);
        } else {
            titlePicture = loadAsset(profile.titlePicture, baseProductCode);
        }
    } else {
        titlePicture = loadAsset(profile.titlePicture, productCode);
    }
    // Sheets 7 and 6 are loaded here, before any picture is cut, because the last two cuts take
    // their pictures from sheet 7.
    menuSheet[7] = loadMenuSheet("%s%s\\%sMenuData%d.png", 7);
    menuSheet[6] = loadMenuSheet("%s%s\\%sMenuData%d.png", 6);

    // The first call cuts pictures 0 to 20 and the second cuts 21 to 23, which covers all 24
    // entries of kMenuCuts.
    cutMenuPictures(0, kMenuReplay);
    creditsPicture = loadAsset("%s%s\\%sCopyright.png", baseProductCode);
    cutMenuPictures(kMenuReplay, kMenuPictureCount);

    // Only user-data builds load the list overlays; every other build leaves both at -1.
    if (userDataBuild == 1) {
        putDebugLog("使用システムデータ年代：%d", systemDataYear);
        for (int k = 0; k < 2; ++k) {
            std::snprintf(path, sizeof path, "user\\%sSavePic%d.png", runPrefix, k + 1);
            listOverlay[k] = LoadGraph(path);
        }
    }

    loadImageSheets();
    // The tables a game draws start empty; a loaded save or snapshot brings its own.
    resetDisplayTables();

    // Each handle goes to the index the header lists it under.
    fontHandle[4] = CreateFontToHandle("Tahoma", 72, -1, DX_FONTTYPE_ANTIALIASING_EDGE);
    fontHandle[3] = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    fontHandle[2] = CreateFontToHandle("ＭＳＰ明朝", 15, -1, DX_FONTTYPE_ANTIALIASING);
    fontHandle[1] = CreateFontToHandle("ＭＳＰ明朝", 13, -1, DX_FONTTYPE_ANTIALIASING);
    fontHandle[0] = CreateFontToHandle("ＭＳＰゴシック", 28, -1, DX_FONTTYPE_ANTIALIASING);
}

void fadeSplashToTitle() {
    // border takes the values 0, 16, ..., 240, which is 16 frames; each frame redraws the title
    // screen and then blends the splash over it.
    for (int border = 0; border <= 240; border += 16) {
        DrawGraph(0, -540, titleBackground, 1);
        DrawGraph(0, 0, titlePicture, 1);
        DrawExtendGraph(905, 216, 1865, 648, menuPicture[kMenuPanelFrame], 1);
        DrawExtendGraph(905, 661, 1865, 901, menuPicture[kMenuPanelFrame], 1);
        DrawExtendGraph(905, 915, 1865, 969, menuPicture[kMenuPanelFrame], 1);
        DrawBlendGraph(0, 0, splashPicture, 1, blendMask, border, 255);
        ScreenFlip();
    }
}

void fadeToFarewell(int screenCopy, int musicHandle) {
    int farewell = loadAsset("%s%s\\%sM97.png", baseProductCode);
    for (int k = 29; k >= 0; --k) {
        // Volume falls linearly with k, e.g. bgmVolume 9 at k = 29 gives 9 x 29 x 255 / 300 = 221,
        // and at k = 0 it reaches 0.
        ChangeVolumeSoundMem(gC.seMute ? 0 : gC.bgmVolume * k * 255 / 300, musicHandle);
        DrawGraph(0, 0, farewell, 1);
        // The border rises by 8 each frame, from 0 at k = 29 to 232 at k = 0.
        DrawBlendGraph(0, 0, screenCopy, 1, blendMask, 8 * (29 - k), 255);
        ScreenFlip();
        WaitTimer(10);
    }
    DeleteGraph(farewell);
}

void deleteStartPictures() {
    for (int32_t& p : menuPicture) forget(p);
    for (int32_t& s : menuSheet) forget(s);
    for (int32_t& o : listOverlay) forget(o);
    forget(splashPicture);
    forget(blendMask);
    forget(screenCapture);
    forget(thumbTarget);
    forget(titleBackground);
    forget(titlePicture);
    forget(bottomStrip);
    forget(creditsPicture);
    // The soft thumbnail image has its own delete call and is cleared to -1 by hand.
    DeleteSoftImage(thumbImage);
    thumbImage = -1;
    for (int32_t& f : fontHandle) {
        DeleteFontToHandle(f);
        f = -1;
    }
}
