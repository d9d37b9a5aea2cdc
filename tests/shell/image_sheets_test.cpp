// The image sheets under the headless backend: every rectangle cut from a test sheet, and which file
// each sheet is taken from in which build.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "shell/image_sheets.h"
#include "state/build_profile.h"
#include "state/run_context.h"
#include "tests/support/headless_kit.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test's sheets are deleted before the headless kit's own teardown runs, so the handles are
// freed while the backend that created them still exists.
struct Sheets : HeadlessKitTest {
    TempDir dir;
    void TearDown() override {
        deleteImageSheets();
        HeadlessKitTest::TearDown();
    }
    // The run prefix and the system-data year are set after the build profile is applied, so these
    // are the values in force when loadImageSheets builds file names; snprintf truncates an
    // overlong prefix to the buffer and still ends it.
    void use(Deliverable id, const char* prefix, int dataYear) {
        selectProfile(id);
        applyBuildProfile();
        std::snprintf(runPrefix, sizeof runPrefix, "%s", prefix);
        systemDataYear = dataYear;
    }
    // A picture whose width tells which file it came from.
    void picture(const std::string& name, int width) const { dir.write(name, solidPng(width, 8, 0xFF808080)); }
    // A failed size query gives -1 rather than 0, so a handle that was never loaded cannot pass as
    // a zero-width picture.
    int widthOf(int graph) const {
        int w = 0, h = 0;
        return GetGraphSize(graph, &w, &h) == 0 ? w : -1;
    }
};

// One rectangle of the sheets' table, and the entry of the picture tables that must hold it.
struct Expected {
    // Sheet index and source rectangle in sheet pixels, plus a pointer to the global table slot
    // that loading must fill with the same handle that sheetPicture returns.
    int sheet, x, y, w, h;
    const int32_t* entry;
};

// The rectangles as the sheets' table gives them, group by group.
std::vector<Expected> expectedCuts() {
    // The list keeps the table's order, group by group; the count check in the test relies on
    // every loop bound here being exact.
    std::vector<Expected> e;
    auto add = [&](int sheet, int x, int y, int w, int h, const int32_t* entry) {
        e.push_back({sheet, x, y, w, h, entry});
    };
    // PngDataA
    for (int i = 0; i <= 63; ++i) add(kSheetA, 133 * (i % 4), 32 * (i / 4), 133, 32, &destNameImage[i]);
    // Eleven 22-wide glyph cells on a 24-pixel pitch: b = 3 gives x = 633.
    for (int b = 0; b <= 10; ++b) add(kSheetA, 561 + 24 * b, 0, 22, 32, &glyph22[b]);
    for (int b = 0; b <= 10; ++b) {
        add(kSheetA, 560 + 16 * b, 512, 16, 16, &smallDigit[0][b]);
        add(kSheetA, 560 + 16 * b, 528, 16, 16, &smallDigit[1][b]);
        add(kSheetA, 560 + 16 * b, 544, 16, 16, &smallDigit[2][b]);
    }
    // Large digits sit edge to edge at a 36-pixel pitch from x = 561, so b = 10 ends at x = 957.
    for (int b = 0; b <= 10; ++b) add(kSheetA, 561 + 36 * b, 458, 36, 36, &largeDigit[b]);
    for (int k = 0; k <= 3; ++k) add(kSheetA, 784 + 16 * k, 512, 11, 9, &smallMark[k]);
    // Each row is {x, y, w, h}, and row p belongs to pictureA[p].
    const int singlesA[15][4] = {{0, 768, 500, 136}, {500, 768, 812, 136}, {560, 256, 428, 128}, {560, 384, 428, 72},
                                 {0, 912, 680, 72},  {0, 640, 496, 123},   {512, 640, 496, 123}, {560, 50, 200, 64},
                                 {560, 184, 200, 72}, {768, 912, 224, 96}, {774, 912, 212, 96},  {998, 0, 26, 26},
                                 {928, 128, 96, 36}, {928, 164, 96, 36},   {0, 986, 240, 38}};
    for (int p = 0; p < 15; ++p) add(kSheetA, singlesA[p][0], singlesA[p][1], singlesA[p][2], singlesA[p][3], &pictureA[p]);
    // PngDataB
    for (int n = 1; n <= 10; ++n) {
        // The four plate rows are not in index order: index 1 is at y = 0, 3 at y = 64, 2 at y =
        // 128 and 0 at y = 256.
        add(kSheetB, 512 + 40 * (n - 1), 256, 40, 96, &plateImage[0][n - 1]);
        add(kSheetB, 512 + 40 * (n - 1), 0, 40, 64, &plateImage[1][n - 1]);
        add(kSheetB, 512 + 40 * (n - 1), 128, 40, 96, &plateImage[2][n - 1]);
        add(kSheetB, 512 + 40 * (n - 1), 64, 40, 64, &plateImage[3][n - 1]);
    }
    for (int v = 0; v <= 28; ++v) {
        add(kSheetB, 0, 32 * v, 192, 32, &locationPlate[v]);
        add(kSheetB, 256, 32 * v, 192, 32, &locationPlate2[v]);
        // Status tags use a 24-pixel row pitch, unlike the 32-pixel plates beside them, so v = 28
        // ends at y = 696.
        add(kSheetB, 896, 24 * v, 80, 24, &statusTag[v]);
    }
    add(kSheetB, 512, 512, 192, 32, &choicePlate[0]);
    add(kSheetB, 512, 544, 192, 32, &choicePlate[1]);
    add(kSheetB, 512, 576, 192, 32, &choicePlate[2]);
    add(kSheetB, 512, 768, 236, 134, &pictureB[0]);
    add(kSheetB, 512, 708, 360, 60, &pictureB[1]);
    // These 64 x 96 cells along y = 928 are the cells that the node-mark test expects: j = 1 gives
    // x = 0 and j = 15 gives x = 896.
    for (int j = 1; j <= 15; ++j) add(kSheetB, 64 * (j - 1), 928, 64, 96, &tallImage[j - 1]);
    // PngDataC
    for (int t = 0; t <= 15; ++t) add(kSheetC, 512 + 28 * t, 360, 28, 24, &typeImage[t]);
    // Three strip columns of 64 rows at 16 pixels each fill y from 0 to 1024.
    for (int r = 0; r <= 63; ++r) {
        add(kSheetC, 0, 16 * r, 128, 16, &stripImage[0][r]);
        add(kSheetC, 128, 16 * r, 128, 16, &stripImage[1][r]);
        add(kSheetC, 256, 16 * r, 128, 16, &stripImage[2][r]);
    }
    add(kSheetC, 512, 390, 272, 19, &pictureC[0]);
    add(kSheetC, 384, 420, 544, 25, &pictureC[1]);
    for (int j = 0; j <= 10; ++j) {
        add(kSheetC, 768, 512 + 36 * j, 96, 36, &buttonImage[0][j]);
        add(kSheetC, 864, 512 + 36 * j, 96, 36, &buttonImage[1][j]);
    }
    // PngDataD
    for (int n = 0; n <= 31; ++n) add(kSheetD, 0, 32 * n, 146, 32, &trainNameImage[n]);
    // Names 32 to 63 start again at y = 0 in the column at x = 512: n = 40 gives y = 256.
    for (int n = 32; n <= 63; ++n) add(kSheetD, 512, 32 * (n - 32), 146, 32, &trainNameImage[n]);
    for (int i = 0; i <= 31; ++i) add(kSheetD, 146, 32 * i, 146, 32, &destImage[i]);
    for (int i = 32; i <= 63; ++i) add(kSheetD, 292, 32 * (i - 32), 146, 32, &destImage[i]);
    for (int d = 0; d <= 9; ++d) {
        add(kSheetD, 438, 32 * d, 32, 32, &boardDigit[1][d]);
        add(kSheetD, 438, 320 + 32 * d, 32, 32, &boardDigit[2][d]);
    }
    // boardDigit[0] has twelve cells (d = 0 to 11) below the two ten-cell sets, so d = 11 ends at
    // y = 1024.
    for (int d = 0; d <= 11; ++d) add(kSheetD, 438, 640 + 32 * d, 32, 32, &boardDigit[0][d]);
    for (int r = 0; r <= 2; ++r) add(kSheetD, 470, 32 * r, 32, 32, &columnImage[r]);
    // The user sheet
    for (int n = 64; n <= 95; ++n) {
        add(kSheetUser, 0, 32 * (n - 64), 146, 32, &trainNameImage[n]);
        add(kSheetUser, 146, 32 * (n - 64), 146, 32, &destImage[n]);
    }
    for (int n = 96; n <= 115; ++n) {
        add(kSheetUser, 292, 32 * (n - 96), 146, 32, &trainNameImage[n]);
        add(kSheetUser, 438, 32 * (n - 96), 146, 32, &destImage[n]);
    }
    // Six cells per row from x = 640: c = 161 gives (640, 0), c = 167 gives (640, 96), and c = 199
    // gives (768, 576).
    for (int c = 161; c <= 199; ++c)
        add(kSheetUser, 640 + 64 * ((c - 161) % 6), 96 * ((c - 161) / 6), 64, 96, &trainImage[c]);
    // Five cells per row, starting at row 21: i = 64 gives (359, 672), i = 68 gives (891, 672),
    // and i = 69 gives (359, 704).
    for (int i = 64; i <= 115; ++i)
        add(kSheetUser, 359 + 133 * ((i - 64) % 5), 32 * ((i - 64) / 5 + 21), 133, 32, &destNameImage[i]);
    // T-all
    for (int c = 1; c <= 159; ++c) add(kSheetTrains, 64 * ((c - 1) % 16), 96 * ((c - 1) / 16), 64, 96, &trainImage[c]);
    return e;
}

// The rectangle of its sheet that a picture shows, as the headless record tells it.
struct Shown {
    int x, y, w, h;
};
// Logging is switched on around this one draw only, so the log holds exactly its record; any other
// count, such as none for an invalid handle, returns -1 in every field and fails each coordinate
// check.
Shown shownRectangle(int graph) {
    nullClearDrawLog();
    nullRecordDraws(1);
    DrawGraph(0, 0, graph, 1);
    nullRecordDraws(0);
    if (nullDrawLog().size() != 1) return {-1, -1, -1, -1};
    const NullDrawRecord& r = nullDrawLog()[0];
    return {r.srcX, r.srcY, r.srcW, r.srcH};
}

}  // namespace

TEST_F(Sheets, EveryRectangleIsCutFromItsSheet) {
    // The UserData build is the one profile in this file that loads all six sheets, including the
    // user sheet.
    use(Deliverable::UserData, "Vd2023User", 2023);
    // Sheets large enough for every rectangle, each of its own size so a wrong sheet shows.
    const char* files[kSheetCount] = {"Vd2023a/Vd2023PngDataA.png", "Vd2023a/Vd2023PngDataB.png",
                                      "Vd2023a/Vd2023PngDataC.png", "Vd2023a/Vd2023PngDataD.png",
                                      "user/Vd2023UserPngData.png", "Vd2023a/Vd2023T-all.png"};
    // Sheet s is 1400 + s wide so the width check names the sheet behind each handle; 1100 rows
    // cover the lowest rectangle, which ends at y = 1024.
    for (int s = 0; s < kSheetCount; ++s) dir.write(files[s], solidPng(1400 + s, 1100, 0xFF808080));
    ASSERT_EQ(loadImageSheets(), 0);

    std::vector<Expected> cuts = expectedCuts();
    // The per-group totals: A is 64 + 11 + 33 + 11 + 4 + 15 = 138 and C is 16 + 192 + 2 + 22 =
    // 232, so a loop bound that is off by one fails here before any rectangle is compared.
    ASSERT_EQ(cuts.size(), 138u + 147u + 232u + 163u + 195u + 159u);
    for (const Expected& c : cuts) {
        SCOPED_TRACE(testing::Message() << "sheet " << c.sheet << " (" << c.x << ", " << c.y << ", " << c.w << " x "
                                        << c.h << ")");
        // The lookup matches sheet and exact rectangle: a height one short, or the right size on
        // the wrong sheet, gives -1.
        int32_t picture = sheetPicture(c.sheet, c.x, c.y, c.w, c.h);
        ASSERT_NE(picture, -1);
        EXPECT_EQ(*c.entry, picture);
        Shown s = shownRectangle(picture);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.w, c.w);
        EXPECT_EQ(s.h, c.h);
        int sheetW = 0, sheetH = 0;
        // The sheet's own handle is checked too, so a picture cut from the right rectangle of the
        // wrong sheet still fails.
        GetGraphSize(sheetHandle[c.sheet], &sheetW, &sheetH);
        EXPECT_EQ(sheetW, 1400 + c.sheet);
    }
    // No train image for code 160 (nor for 0); a rectangle that is not in the table gives none.
    EXPECT_EQ(trainImage[0], -1);
    EXPECT_EQ(trainImage[160], -1);
    EXPECT_EQ(sheetPicture(kSheetA, 0, 0, 133, 31), -1);
    EXPECT_EQ(sheetPicture(kSheetB, 0, 0, 133, 32), -1);

    // After deletion, the sheet handles, the picture tables and the lookup all report -1.
    deleteImageSheets();
    EXPECT_EQ(sheetHandle[kSheetA], -1);
    EXPECT_EQ(trainImage[5], -1);
    EXPECT_EQ(boardDigit[0][11], -1);
    EXPECT_EQ(sheetPicture(kSheetA, 0, 0, 133, 32), -1);
}

// The loop's third pass draws the route marks and the closed-platform glyphs from cells of their own,
// the 64 x 96 images of PngDataB, and none of them from the digits the panel's levels use.
TEST_F(Sheets, TheNodeMarksHaveCellsOfTheirOwn) {
    // An edition build with only sheets A and B present is enough for the node marks and the
    // glyphs they must differ from.
    use(Deliverable::Ed2023, "Vd2023", 2023);
    dir.write("Vd2023a/Vd2023PngDataA.png", solidPng(1400, 1100, 0xFF808080));
    dir.write("Vd2023a/Vd2023PngDataB.png", solidPng(1024, 1024, 0xFF808080));
    ASSERT_EQ(loadImageSheets(), 0);
    for (int code = 201; code <= 248; ++code) {
        SCOPED_TRACE(code);
        const int32_t picture = nodeMarkPicture(code);
        // Codes 201 to 208 map to cells 0 to 7 and codes 241 to 247 map to cells 8 to 14; for
        // example, 243 gives cell 10 at x = 640. Codes 209 to 240 and 248 have no cell.
        const int cell = code <= 208 ? code - 201 : code >= 241 && code <= 247 ? code - 233 : -1;
        if (cell < 0) {
            EXPECT_EQ(picture, -1);
            continue;
        }
        ASSERT_NE(picture, -1);
        Shown s = shownRectangle(picture);
        EXPECT_EQ(s.x, 64 * cell);
        EXPECT_EQ(s.y, 928);
        EXPECT_EQ(s.w, 64);
        EXPECT_EQ(s.h, 96);
        // The mark must be a separate handle from every 22-wide glyph on sheet A, not a reused
        // digit.
        for (int b = 0; b <= 10; ++b) EXPECT_NE(picture, glyph22[b]);
    }
    for (int code : {0, 200, 251, 10001}) EXPECT_EQ(nodeMarkPicture(code), -1) << code;
}

TEST_F(Sheets, AMissingSheetCutsNothingAndLeavesTheOthers) {
    // Only A and T-all exist here; loading still returns 0 because each missing sheet just leaves
    // its own entries at -1.
    use(Deliverable::UserData, "Vd2023User", 2023);
    dir.write("Vd2023a/Vd2023PngDataA.png", solidPng(1400, 1100, 0xFF808080));
    dir.write("Vd2023a/Vd2023T-all.png", solidPng(1024, 1024, 0xFF808080));
    ASSERT_EQ(loadImageSheets(), 0);
    EXPECT_EQ(sheetHandle[kSheetUser], -1);
    EXPECT_EQ(trainNameImage[64], -1);
    EXPECT_EQ(destNameImage[115], -1);
    EXPECT_EQ(trainImage[161], -1);
    EXPECT_EQ(sheetPicture(kSheetUser, 0, 0, 146, 32), -1);
    // Drawing a -1 handle fails and draws nothing.
    EXPECT_EQ(DrawGraph(0, 0, trainImage[199], 1), -1);  // draws nothing
    // Sheet A's entries are still filled even though the user sheet failed.
    EXPECT_NE(destNameImage[63], -1);
    EXPECT_NE(trainImage[159], -1);
    EXPECT_EQ(trainNameImage[0], -1);  // no PngDataD either
}

TEST_F(Sheets, TheUsersOwnFilesComeFirstInTheUserDataBuilds) {
    // UserData with data year 2019: each file is looked for first in the user folder, then under
    // the system-data year, then under the product's year.
    use(Deliverable::UserData, "Vd2019User", 2019);
    picture("user/Vd2019UserB-After.png", 11);
    picture("Vd2023a/Vd2019B-After.png", 12);
    picture("Vd2023a/Vd2023B-After.png", 13);
    // No user LastN file exists, so the 2019 file (width 22) wins over the product's 2023 file
    // (width 23).
    picture("Vd2023a/Vd2019B-LastN.png", 22);  // no user file: the system-data year
    picture("Vd2023a/Vd2023B-LastN.png", 23);
    picture("Vd2023a/Vd2023B-Before.png", 33);  // only the product's file
    picture("user/Vd2019UserPngDataB.png", 41);
    picture("Vd2023a/Vd2023PngDataB.png", 42);
    picture("Vd2023a/Vd2023PngDataC.png", 52);
    // The user's train sheet is named UserPngDataT, while the year's is named T-all.
    picture("user/Vd2019UserPngDataT.png", 61);
    picture("Vd2023a/Vd2019T-all.png", 62);
    picture("user/Vd2019UserPngData.png", 71);
    ASSERT_EQ(loadImageSheets(), 0);
    EXPECT_EQ(widthOf(afterPicture), 11);
    EXPECT_EQ(widthOf(lastNPicture), 22);
    EXPECT_EQ(widthOf(beforePicture), 33);
    EXPECT_EQ(widthOf(sheetHandle[kSheetB]), 41);
    EXPECT_EQ(widthOf(sheetHandle[kSheetC]), 52);
    EXPECT_EQ(widthOf(sheetHandle[kSheetTrains]), 61);
    EXPECT_EQ(widthOf(sheetHandle[kSheetUser]), 71);
    // The sheets are freed before reloading, so the second load starts from empty tables.
    deleteImageSheets();

    // Without the user's train sheet the year's is taken.
    std::remove("user/Vd2019UserPngDataT.png");
    ASSERT_EQ(loadImageSheets(), 0);
    // With the user's train sheet gone, the search falls back to the 2019 T-all file (width 62).
    EXPECT_EQ(widthOf(sheetHandle[kSheetTrains]), 62);
}

TEST_F(Sheets, TheEditionsNeverLookIntoTheUserFolder) {
    // The Ed2024 edition with prefix Vd2024: user files are ignored, and so are Vd2024 names in
    // the 2023 folder.
    use(Deliverable::Ed2024, "Vd2024", 2024);
    picture("user/Vd2024B-After.png", 11);
    picture("user/Vd2024PngDataB.png", 12);
    picture("user/Vd2024PngData.png", 13);
    picture("Vd2023a/Vd2024B-After.png", 14);  // the year's file is not tried either
    picture("Vd2023a/Vd2023B-After.png", 21);
    picture("Vd2023a/Vd2023PngDataB.png", 22);
    // The product's own code names PngDataA, PngDataC, PngDataD and B-Before; the others keep 2023's.
    picture("Vd2024a/Vd2024PngDataA.png", 31);
    picture("Vd2023a/Vd2023PngDataA.png", 32);
    picture("Vd2024a/Vd2024PngDataC.png", 33);
    picture("Vd2024a/Vd2024PngDataD.png", 34);
    picture("Vd2024a/Vd2024B-Before.png", 35);
    picture("Vd2023a/Vd2023B-Before.png", 36);
    picture("Vd2023a/Vd2023T-all.png", 37);
    picture("Vd2024a/Vd2024T-all.png", 38);
    // The expected widths show that A, C, D and B-Before come from Vd2024a, while B-After,
    // PngDataB and T-all come from the 2023 files; the 2024 T-all (width 38) is not used.
    ASSERT_EQ(loadImageSheets(), 0);
    EXPECT_EQ(widthOf(afterPicture), 21);
    EXPECT_EQ(widthOf(sheetHandle[kSheetB]), 22);
    EXPECT_EQ(sheetHandle[kSheetUser], -1);
    EXPECT_EQ(widthOf(sheetHandle[kSheetA]), 31);
    EXPECT_EQ(widthOf(sheetHandle[kSheetC]), 33);
    EXPECT_EQ(widthOf(sheetHandle[kSheetD]), 34);
    EXPECT_EQ(widthOf(beforePicture), 35);
    EXPECT_EQ(widthOf(sheetHandle[kSheetTrains]), 37);
    // No LastN file exists under any name this build tries, so the picture stays -1.
    EXPECT_EQ(lastNPicture, -1);
}
