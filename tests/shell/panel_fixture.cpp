// The panel fixture: sheets written as plain pictures of their full size, loaded and cut.
#include "tests/shell/panel_fixture.h"

#include <ostream>

#include "kit/backend.h"
#include "kit/kit.h"
#include "shell/image_sheets.h"
#include "shell/start_pictures.h"
#include "tests/support/picture_files.h"

// Lets gtest print a Drawn, so a failed comparison of picture lists shows each entry as, say,
// {plate:32 at 60, 500}.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "{" << d.picture << " at " << d.x << ", " << d.y << "}";
}

namespace {

// One run of loaded picture handles. pictureName reads `count` consecutive int32 handles starting
// at `first` and reports the position within the run as the index.
struct PictureTable {
    const char* name;
    const int32_t* first;
    int count;
};

// pictureName searches these runs in this order and stops at the first match. A handle present in
// two runs is therefore named after the earlier one.
const PictureTable kTables[] = {
    {"destName", destNameImage, kNameImages},
    {"trainName", trainNameImage, kNameImages},
    {"dest", destImage, kNameImages},
    {"smallDigit0", smallDigit[0], 11},
    {"smallDigit1", smallDigit[1], 11},
    {"smallDigit2", smallDigit[2], 11},
    {"largeDigit", largeDigit, 11},
    {"pictureA", pictureA, kSheetAPictures},
    {"plate", &plateImage[0][0], 40},
    {"locationPlate", locationPlate, 29},
    {"locationPlate2", locationPlate2, 29},
    {"statusTag", statusTag, 29},
    {"choicePlate", choicePlate, 3},
    {"typeImage", typeImage, 16},
    {"boardDigit0", boardDigit[0], 12},
    {"boardDigit1", boardDigit[1], 12},
    {"boardDigit2", boardDigit[2], 12},
    {"column", columnImage, 3},
};

}  // namespace

// A negative handle gives "none". Otherwise every table is scanned in turn. lastNPicture is tried
// only when no table holds the handle, and anything else gives "?".
std::string pictureName(int handle) {
    if (handle < 0) return "none";
    for (const PictureTable& t : kTables) {
        for (int i = 0; i < t.count; ++i) {
            if (t.first[i] != handle) continue;
            // Plates are named by their panel number 1..40.
            if (std::string(t.name) == "plate") return "plate:" + std::to_string(i + 1);
            // The index counts from 0 within the table. The eighth handle of smallDigit[1] gives
            // "smallDigit1:7".
            return std::string(t.name) + ":" + std::to_string(i);
        }
    }
    if (handle == lastNPicture) return "lastN";
    return "?";
}

// The kit has to be up before the sheets are written and loaded, and a fatal failure in it ends
// setup early. The sheets must exist in dir before loadImageSheets reads them.
void PanelTest::SetUp() {
    WithHeadlessKit::SetUp();
    if (HasFatalFailure()) return;
    // Made once: the sheets are large enough for every rectangle cut from them.
    static const std::string sheetA = solidPng(1312, 1024, 0xFF808080);
    static const std::string sheet = solidPng(1024, 1024, 0xFF808080);
    dir.write("Vd2023a/Vd2023PngDataA.png", sheetA);
    dir.write("Vd2023a/Vd2023PngDataB.png", sheet);
    dir.write("Vd2023a/Vd2023PngDataC.png", sheet);
    dir.write("Vd2023a/Vd2023PngDataD.png", sheet);
    dir.write("Vd2023a/Vd2023B-LastN.png", solidPng(16, 16, 0xFF808080));
    loadImageSheets();
    fontHandle[2] = CreateFontToHandle("ＭＳＰ明朝", 15, -1, DX_FONTTYPE_ANTIALIASING);
    fontHandle[3] = CreateFontToHandle("ＭＳＰゴシック", 20, -1, DX_FONTTYPE_ANTIALIASING);
    // The log is cleared at the end of setup, so each test starts reading from an empty log.
    nullRecordDraws(1);
    nullClearDrawLog();
}

// Teardown runs in the reverse order of SetUp: the sheets are freed while the kit still exists.
void PanelTest::TearDown() {
    deleteImageSheets();
    WithHeadlessKit::TearDown();
}

std::vector<Drawn> PanelTest::pictures() { return pictures(""); }

// name.compare(0, prefix.size(), prefix) == 0 keeps the names that begin with the prefix, and an
// empty prefix keeps them all. "locationPlate:" therefore excludes "locationPlate2:5". The
// position kept is the record's top-left corner (x1, y1).
std::vector<Drawn> PanelTest::pictures(const std::string& prefix) {
    std::vector<Drawn> out;
    for (const NullDrawRecord& r : nullDrawLog()) {
        if (r.kind != kDrawGraph && r.kind != kDrawExtend) continue;
        std::string name = pictureName(r.handle);
        if (name.compare(0, prefix.size(), prefix) == 0) out.push_back({name, r.x1, r.y1});
    }
    return out;
}

// Keeps every kDrawText record whole, including its text, colour and both corners, in log order.
std::vector<NullDrawRecord> PanelTest::texts() {
    std::vector<NullDrawRecord> out;
    for (const NullDrawRecord& r : nullDrawLog())
        if (r.kind == kDrawText) out.push_back(r);
    return out;
}

std::vector<NullDrawRecord> PanelTest::boxes() {
    std::vector<NullDrawRecord> out;
    for (const NullDrawRecord& r : nullDrawLog())
        if (r.kind == kDrawBox) out.push_back(r);
    return out;
}
