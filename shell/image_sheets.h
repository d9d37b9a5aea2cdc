// The image sheets of the game screen, the menus and the displays, and every picture cut from them.
// Loaded once per run by the start-up; kit handles, -1 when a sheet did not load (its pictures are -1
// too and draw nothing). Main thread.
#pragma once

#include <cstdint>

enum ImageSheet : int {
    kSheetA = 0,   // PngDataA: destination names, digits, marks, panel frames
    kSheetB,       // PngDataB: plates, location plates, status tags
    kSheetC,       // PngDataC: type images, strips, buttons
    kSheetD,       // PngDataD: train names, destinations, board digits
    kSheetUser,    // PngData of the user-data builds: the user's own names and train images
    kSheetTrains,  // T-all: the train images of vehicle codes 1 to 159
    kSheetCount
};
extern int32_t sheetHandle[kSheetCount];

// Overlays drawn whole, never cut.
extern int32_t afterPicture;   // B-After
extern int32_t lastNPicture;   // B-LastN
extern int32_t beforePicture;  // B-Before

// Names shared by two sheets: 0 to 63 come from the product's sheet, 64 to 115 from the user sheet.
constexpr int kNameImages = 116;
extern int32_t destNameImage[kNameImages];   // 133 x 32: A, then the user sheet
extern int32_t trainNameImage[kNameImages];  // 146 x 32: D, then the user sheet
extern int32_t destImage[kNameImages];       // 146 x 32: D, then the user sheet
// By vehicle code: 1 to 159 from T-all, 161 to 199 from the user sheet; 0 and 160 have none.
constexpr int kTrainImages = 200;
extern int32_t trainImage[kTrainImages];

// PngDataA.
extern int32_t glyph22[11];        // 22 x 32 glyphs
extern int32_t smallDigit[3][11];  // 16 x 16 digits in three styles (10: an eleventh glyph)
extern int32_t largeDigit[11];     // 36 x 36 digits
extern int32_t smallMark[4];       // 11 x 9 marks
enum SheetAPicture : int {
    kTickerFrameLeft = 0,  // (0, 768, 500 x 136)
    kTickerFrameRight,     // (500, 768, 812 x 136)
    kPictureA2,            // (560, 256, 428 x 128)
    kPictureA3,            // (560, 384, 428 x 72)
    kInstrBoxFrame,        // (0, 912, 680 x 72)
    kModePlate,            // (0, 640, 496 x 123)
    kModePlateRecovery,    // (512, 640, 496 x 123)
    kClockPicture,         // (560, 50, 200 x 64)
    kPictureA8,            // (560, 184, 200 x 72)
    kScorePanel,           // (768, 912, 224 x 96)
    kScorePanelNarrow,     // (774, 912, 212 x 96)
    kMutePicture,          // (998, 0, 26 x 26)
    kPictureA12,           // (928, 128, 96 x 36)
    kPictureA13,           // (928, 164, 96 x 36)
    kPictureA14,           // (0, 986, 240 x 38)
    kSheetAPictures
};
extern int32_t pictureA[kSheetAPictures];

// PngDataB.
extern int32_t plateImage[4][10];    // plate n (1 to 10) at [kind][n - 1]; kinds in the order cut
extern int32_t locationPlate[29];    // (0, 32v, 192 x 32)
extern int32_t locationPlate2[29];   // (256, 32v, 192 x 32)
extern int32_t statusTag[29];        // (896, 24v, 80 x 24)
extern int32_t choicePlate[3];       // destination-choice plates
extern int32_t pictureB[2];          // (512, 768, 236 x 134), (512, 708, 360 x 60)
extern int32_t tallImage[15];        // 64 x 96 image j (1 to 15) at [j - 1]: the node marks below

// The marks of the loop's third pass, drawn at half size on their node. They are the 64 x 96 images of
// PngDataB, which nothing else draws: the route mark of code 201..208 is image code - 200 (1..8), the
// closed-platform glyph of code 241..247 is image code - 232 (9..15); 248, which nothing writes, has
// none. -1 for any other code.
int32_t nodeMarkPicture(int code);

// PngDataC.
extern int32_t typeImage[16];        // 28 x 24
extern int32_t stripImage[3][64];    // 128 x 16 strips in three columns
extern int32_t pictureC[2];          // (512, 390, 272 x 19), (384, 420, 544 x 25)
extern int32_t buttonImage[2][11];   // 96 x 36 buttons in two columns

// PngDataD.
extern int32_t boardDigit[3][12];    // 32 x 32; style 0 has 12 (10 is the colon), styles 1 and 2 have 10
extern int32_t columnImage[3];       // (470, 32r, 32 x 32)

// Loads the sheets in their order, each file of a sheet tried until one loads (the user overrides
// first in the user-data builds; the edition releases never look into "user"), and cuts each sheet
// once it is loaded. Always 0: a failed sheet is not reported.
int loadImageSheets();
// The picture cut from a sheet with exactly this rectangle (x, y, width, height), as the drawing code
// names its pictures; -1 when no such picture was cut or its sheet did not load.
int32_t sheetPicture(int sheet, int x, int y, int width, int height);
// Deletes the sheets and their pictures (the kit's end would too) and sets every handle to -1.
void deleteImageSheets();
