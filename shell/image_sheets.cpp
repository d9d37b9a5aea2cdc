// The image sheets: which file each sheet comes from in which build, and every rectangle cut from it.
#include "shell/image_sheets.h"

#include <cstdarg>
#include <cstdio>

#include "kit/kit.h"
#include "state/run_context.h"

int32_t sheetHandle[kSheetCount] = {-1, -1, -1, -1, -1, -1};
int32_t afterPicture = -1;
int32_t lastNPicture = -1;
int32_t beforePicture = -1;

int32_t destNameImage[kNameImages];
int32_t trainNameImage[kNameImages];
int32_t destImage[kNameImages];
int32_t trainImage[kTrainImages];
int32_t glyph22[11];
int32_t smallDigit[3][11];
int32_t largeDigit[11];
int32_t smallMark[4];
int32_t pictureA[kSheetAPictures];
int32_t plateImage[4][10];
int32_t locationPlate[29];
int32_t locationPlate2[29];
int32_t statusTag[29];
int32_t choicePlate[3];
int32_t pictureB[2];
int32_t tallImage[15];
int32_t typeImage[16];
int32_t stripImage[3][64];
int32_t pictureC[2];
int32_t buttonImage[2][11];
int32_t boardDigit[3][12];
int32_t columnImage[3];

namespace {

// [SECTION] the cuts made in this run

struct Cut {
    int16_t sheet;
    int16_t x, y, w, h;
    int32_t handle;
};

// Every picture the sheets give: 138 + 147 + 232 + 163 + 195 + 159.
constexpr int kMaxCuts = 1100;
Cut cuts[kMaxCuts];
int cutCount = 0;

void cut(int32_t& into, int sheet, int x, int y, int w, int h) {
    into = DerivationGraph(x, y, w, h, sheetHandle[sheet]);
    if (cutCount < kMaxCuts)
        cuts[cutCount++] = {(int16_t)sheet, (int16_t)x, (int16_t)y, (int16_t)w, (int16_t)h, into};
}

// Every picture table with its length, so they can all be set to -1 and deleted.
struct Table {
    int32_t* first;
    int count;
};
const Table kTables[] = {
    {destNameImage, kNameImages}, {trainNameImage, kNameImages}, {destImage, kNameImages},
    {trainImage, kTrainImages},   {glyph22, 11},                 {&smallDigit[0][0], 3 * 11},
    {largeDigit, 11},             {smallMark, 4},                {pictureA, kSheetAPictures},
    {&plateImage[0][0], 4 * 10},  {locationPlate, 29},           {locationPlate2, 29},
    {statusTag, 29},              {choicePlate, 3},              {pictureB, 2},
    {tallImage, 15},              {typeImage, 16},               {&stripImage[0][0], 3 * 64},
    {pictureC, 2},                {&buttonImage[0][0], 2 * 11},  {&boardDigit[0][0], 3 * 12},
    {columnImage, 3},
};

void clearPictures() {
    for (const Table& t : kTables)
        for (int i = 0; i < t.count; ++i) t.first[i] = -1;
    cutCount = 0;
}

// [SECTION] files

// Tries the file named by the format; -1 when it did not load.
int tryFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
int tryFile(const char* format, ...) {
    char path[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(path, sizeof path, format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= sizeof path) return -1;
    return LoadGraph(path);
}

// A sheet of the asset folder under a product code ("%s%s\\%s" and the name).
int assetFile(const char* code, const char* name) {
    return tryFile("%s%s\\%s%s.png", code, dataSetLetter, code, name);
}

// The three places of an overlay or the train sheet: the user's own file, the file of the system-data
// year, then the product's file; the first two only in the user-data builds.
int yearSheet(const char* userName, const char* name, const char* code) {
    int handle = -1;
    if (userDataBuild == 1) {
        handle = tryFile("user\\%s%s.png", runPrefix, userName);
        if (handle == -1) handle = tryFile("%s%s\\Vd%d%s.png", baseProductCode, dataSetLetter, systemDataYear, name);
    }
    if (handle == -1) handle = assetFile(code, name);
    return handle;
}

// The user's own file first in the user-data builds, then the product's.
int userFirstSheet(const char* name, const char* code) {
    int handle = -1;
    if (userDataBuild == 1) handle = tryFile("user\\%s%s.png", runPrefix, name);
    if (handle == -1) handle = assetFile(code, name);
    return handle;
}

// [SECTION] the rectangles of each sheet

void cutSheetA() {
    for (int i = 0; i < 64; ++i) cut(destNameImage[i], kSheetA, 133 * (i % 4), 32 * (i / 4), 133, 32);
    for (int b = 0; b <= 10; ++b) cut(glyph22[b], kSheetA, 561 + 24 * b, 0, 22, 32);
    for (int style = 0; style < 3; ++style)
        for (int b = 0; b <= 10; ++b) cut(smallDigit[style][b], kSheetA, 560 + 16 * b, 512 + 16 * style, 16, 16);
    for (int b = 0; b <= 10; ++b) cut(largeDigit[b], kSheetA, 561 + 36 * b, 458, 36, 36);
    for (int k = 0; k < 4; ++k) cut(smallMark[k], kSheetA, 784 + 16 * k, 512, 11, 9);
    struct Rect {
        int x, y, w, h;
    };
    static const Rect kSingles[kSheetAPictures] = {
        {0, 768, 500, 136}, {500, 768, 812, 136}, {560, 256, 428, 128}, {560, 384, 428, 72},
        {0, 912, 680, 72},  {0, 640, 496, 123},   {512, 640, 496, 123}, {560, 50, 200, 64},
        {560, 184, 200, 72}, {768, 912, 224, 96}, {774, 912, 212, 96},  {998, 0, 26, 26},
        {928, 128, 96, 36}, {928, 164, 96, 36},   {0, 986, 240, 38},
    };
    for (int p = 0; p < kSheetAPictures; ++p)
        cut(pictureA[p], kSheetA, kSingles[p].x, kSingles[p].y, kSingles[p].w, kSingles[p].h);
}

void cutSheetB() {
    // Four kinds of plate per number, in this order: (y, height).
    static const int kPlateKinds[4][2] = {{256, 96}, {0, 64}, {128, 96}, {64, 64}};
    for (int kind = 0; kind < 4; ++kind)
        for (int n = 1; n <= 10; ++n)
            cut(plateImage[kind][n - 1], kSheetB, 512 + 40 * (n - 1), kPlateKinds[kind][0], 40, kPlateKinds[kind][1]);
    for (int v = 0; v <= 28; ++v) cut(locationPlate[v], kSheetB, 0, 32 * v, 192, 32);
    for (int v = 0; v <= 28; ++v) cut(locationPlate2[v], kSheetB, 256, 32 * v, 192, 32);
    for (int v = 0; v <= 28; ++v) cut(statusTag[v], kSheetB, 896, 24 * v, 80, 24);
    for (int k = 0; k < 3; ++k) cut(choicePlate[k], kSheetB, 512, 512 + 32 * k, 192, 32);
    cut(pictureB[0], kSheetB, 512, 768, 236, 134);
    cut(pictureB[1], kSheetB, 512, 708, 360, 60);
    // The 64 x 96 images are the node marks: 1..8 the route marks of the codes 201..208, 9..15 the
    // closed-platform glyphs of the codes 241..247 (nodeMarkPicture). They stand at half size on a node
    // as a car does, and no other display draws them, so a mark never shares its cell with a digit.
    for (int j = 1; j <= 15; ++j) cut(tallImage[j - 1], kSheetB, 64 * (j - 1), 928, 64, 96);
}

void cutSheetC() {
    for (int t = 0; t < 16; ++t) cut(typeImage[t], kSheetC, 512 + 28 * t, 360, 28, 24);
    for (int column = 0; column < 3; ++column)
        for (int r = 0; r < 64; ++r) cut(stripImage[column][r], kSheetC, 128 * column, 16 * r, 128, 16);
    cut(pictureC[0], kSheetC, 512, 390, 272, 19);
    cut(pictureC[1], kSheetC, 384, 420, 544, 25);
    for (int column = 0; column < 2; ++column)
        for (int j = 0; j <= 10; ++j) cut(buttonImage[column][j], kSheetC, 768 + 96 * column, 512 + 36 * j, 96, 36);
}

void cutSheetD() {
    for (int n = 0; n < 64; ++n) cut(trainNameImage[n], kSheetD, n < 32 ? 0 : 512, 32 * (n % 32), 146, 32);
    for (int i = 0; i < 64; ++i) cut(destImage[i], kSheetD, i < 32 ? 146 : 292, 32 * (i % 32), 146, 32);
    for (int style = 1; style <= 2; ++style)
        for (int d = 0; d <= 9; ++d) cut(boardDigit[style][d], kSheetD, 438, 320 * (style - 1) + 32 * d, 32, 32);
    for (int d = 0; d <= 11; ++d) cut(boardDigit[0][d], kSheetD, 438, 640 + 32 * d, 32, 32);
    for (int r = 0; r < 3; ++r) cut(columnImage[r], kSheetD, 470, 32 * r, 32, 32);
}

void cutUserSheet() {
    for (int n = 64; n <= 95; ++n) cut(trainNameImage[n], kSheetUser, 0, 32 * (n - 64), 146, 32);
    for (int i = 64; i <= 95; ++i) cut(destImage[i], kSheetUser, 146, 32 * (i - 64), 146, 32);
    for (int n = 96; n <= 115; ++n) cut(trainNameImage[n], kSheetUser, 292, 32 * (n - 96), 146, 32);
    for (int i = 96; i <= 115; ++i) cut(destImage[i], kSheetUser, 438, 32 * (i - 96), 146, 32);
    for (int c = 161; c <= 199; ++c)
        cut(trainImage[c], kSheetUser, 640 + 64 * ((c - 161) % 6), 96 * ((c - 161) / 6), 64, 96);
    for (int i = 64; i <= 115; ++i)
        cut(destNameImage[i], kSheetUser, 359 + 133 * ((i - 64) % 5), 32 * ((i - 64) / 5 + 21), 133, 32);
}

void cutTrainSheet() {
    for (int c = 1; c <= 159; ++c) cut(trainImage[c], kSheetTrains, 64 * ((c - 1) % 16), 96 * ((c - 1) / 16), 64, 96);
}

void forget(int32_t& graph) {
    DeleteGraph(graph);
    graph = -1;
}

// Every picture is -1 until the first load.
[[maybe_unused]] const int kClearedAtStart = (clearPictures(), 0);

}  // namespace

int32_t nodeMarkPicture(int code) {
    if (code >= 201 && code <= 208) return tallImage[code - 201];
    if (code >= 241 && code <= 247) return tallImage[code - 233];
    return -1;
}

int loadImageSheets() {
    clearPictures();
    sheetHandle[kSheetA] = assetFile(productCode, "PngDataA");
    cutSheetA();
    afterPicture = yearSheet("B-After", "B-After", baseProductCode);
    lastNPicture = yearSheet("B-LastN", "B-LastN", baseProductCode);
    sheetHandle[kSheetB] = userFirstSheet("PngDataB", baseProductCode);
    cutSheetB();
    sheetHandle[kSheetC] = userFirstSheet("PngDataC", productCode);
    cutSheetC();
    beforePicture = yearSheet("B-Before", "B-Before", productCode);
    sheetHandle[kSheetD] = assetFile(productCode, "PngDataD");
    cutSheetD();
    sheetHandle[kSheetUser] = userDataBuild == 1 ? tryFile("user\\%sPngData.png", runPrefix) : -1;
    cutUserSheet();
    sheetHandle[kSheetTrains] = yearSheet("PngDataT", "T-all", baseProductCode);
    cutTrainSheet();
    return 0;
}

int32_t sheetPicture(int sheet, int x, int y, int width, int height) {
    for (int i = 0; i < cutCount; ++i) {
        const Cut& c = cuts[i];
        if (c.sheet == sheet && c.x == x && c.y == y && c.w == width && c.h == height) return c.handle;
    }
    return -1;
}

void deleteImageSheets() {
    for (const Table& t : kTables)
        for (int i = 0; i < t.count; ++i) forget(t.first[i]);
    cutCount = 0;
    for (int32_t& s : sheetHandle) forget(s);
    forget(afterPicture);
    forget(lastNPicture);
    forget(beforePicture);
}
