// VdSamplePictures: draws every picture the game loads for the sample station — the image sheets laid
// out by their rectangles, the train pictures, the panel backgrounds for the five times of day and their
// overlays, the menu, title, splash, ending, farewell and credits pictures and the blend mask — from the
// station's own CSV sources, with the IPA fonts.
//
//   VdSamplePictures SOURCES OUTPUT [TEXTS]     SOURCES: data/sample; OUTPUT: the play folder
//
// TEXTS, when given, is written with every text drawn on each picture, one "file<TAB>text" a line, so
// that what the pictures say can be checked without reading their pixels.
//
// Writes OUTPUT/Vd2023a/... (every build), OUTPUT/Vd2024a and OUTPUT/Vd2025a (the pictures the later
// editions take under their own product code) and OUTPUT/user/... (the user-data builds' own sheets).
// The same sources give the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/picture_files.h"
#include "tools/canvas.h"
#include "tools/sample_data_files.h"

namespace {

// [SECTION] Colours of the panel

constexpr uint32_t kClear = 0;
constexpr uint32_t kPanel = rgb(46, 58, 54);
constexpr uint32_t kPanelDark = rgb(28, 36, 34);
constexpr uint32_t kTrackDark = rgb(92, 100, 96);
constexpr uint32_t kWhite = rgb(250, 250, 246);
constexpr uint32_t kBlack = rgb(16, 16, 16);
constexpr uint32_t kLedOrange = rgb(255, 150, 30);
constexpr uint32_t kLedGreen = rgb(90, 240, 110);
constexpr uint32_t kLedRed = rgb(255, 70, 60);
constexpr uint32_t kLedYellow = rgb(255, 225, 60);
constexpr uint32_t kPlateBlue = rgb(30, 60, 130);
constexpr uint32_t kPlateGreen = rgb(20, 110, 70);
constexpr int kCarCountWidth = 72;
// The status tags of the platform labels leave their cell's first pixels to the time before them, and
// the type chips theirs to the train number: a text ends a pixel or two short of its cell (its outline
// one past it), so that these columns stand between a label's words and the next chip.
constexpr int kTagClearLeft = 10, kChipClearLeft = 5;
// The clear border of the result screen's 24-pixel digit cells.
constexpr int kDigitCellMargin = 2;
// The departure boards' digit glyphs: their width in styles 1 and 2 (set 20 apart) and in style 0 (22
// and 24 apart), and the dark edge that keeps them readable over the boards' highlights.
constexpr int kBoardGlyphNarrow = 17, kBoardGlyphWide = 19;
constexpr uint32_t kBoardEdge = rgb(12, 12, 12);
// The statistics classes 0..3 of the score tables are the types' first attributes in the station's
// type database: 0 its expresses (特急, 急行), 1 the rapids, 2 the locals, 3 the empty and test runs.
const char* const kClassNames[4] = {"特急", "快速", "普通", "その他"};
// The panel's score table: the band of its column headings, and the cell of its total column's heading
// on the mode plates (from 380 of the plate, where the classes' headings end, to 468).
constexpr uint32_t kTableHeadingBand = rgb(30, 30, 36);
constexpr int kTotalHeadingX = 380, kTotalHeadingW = 88;
// The result tables' heading band and the rule between its cells.
constexpr uint32_t kHeadingBand = rgb(40, 60, 90);
constexpr uint32_t kHeadingRule = rgb(90, 110, 140);
// The instruction's tab (PngDataA (0, 986, 240 x 38)), drawn at the instruction box + (436, -19) over
// the box's top right corner: a raised part of the box, whose border goes up round the editions'
// 留置2 button (at the box + (457, -13), 96 x 36, from column 21 and row 6 of the tab), so that the
// button stands inside the box; the tab's words follow right of the button, from column 120.
constexpr int kInstrTabWordsX = 120;
// The instruction box's face (the game fills it so) and its frame's border.
constexpr uint32_t kInstrFace = rgb(200, 210, 240), kInstrBorder = rgb(200, 200, 210);
constexpr int kInstrBorderWidth = 4;
// The box's top edge in the tab's rows: where its left border turns into the frame's.
constexpr int kInstrTabBoxTop = 19;
// The siding buttons' face, apart from the hold and cancel buttons': the editions set them apart on the
// box (留置1 on its lower row, 留置2 on its tab), and the colour tells that they belong together.
constexpr uint32_t kSidingButtonFace = rgb(200, 232, 205), kSidingButtonLit = rgb(250, 214, 140);

std::string gOut;
SampleStation gSt;
std::map<std::string, std::vector<std::string>> gTexts;

void save(const std::string& relative, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(gOut) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::string temporary = path.string() + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "VdSamplePictures: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
    std::filesystem::rename(temporary, path);
    std::vector<std::string> texts = takeDrawnTexts();
    gTexts[relative].insert(gTexts[relative].end(), texts.begin(), texts.end());
}

std::string place(int location) {
    auto it = gSt.places.find(location);
    return it == gSt.places.end() ? "" : it->second;
}

// Where a line leads, for the panel's end labels: the line names end in 着 or 発.
std::string lineTowards(int location) {
    std::string n = place(location);
    const std::string tails[] = {"線着", "線発"};
    for (const std::string& t : tails)
        if (n.size() > t.size() && n.compare(n.size() - t.size(), t.size(), t) == 0) return n.substr(0, n.size() - t.size());
    return n;
}

// [SECTION] Shared drawing: digits, plates, LED texts, cars

// A digit or the colon (10) or a dash (11) as a seven-segment figure in the box; with an edge colour
// the lit segments are outlined in it, a pixel wide, so they read on a light ground as on a dark one.
// The numbers set these boxes evenly apart, so the 1, a single stroke, stands in the middle of its
// box: on the right side, where a display's segments put it, it would join the digit after it and
// leave a gap before it ("3 1496"). A figure that shows its unlit segments keeps the 1 on them.
void segmentDigit(Canvas& c, int x, int y, int w, int h, int d, uint32_t on, uint32_t off, uint32_t edge = 0) {
    static const int segs[12] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0, 0x40};
    double t = std::max(2.0, w / 7.0), m = t * 0.9;
    double l = x + m, r = x + w - m, top = y + m, mid = y + h / 2.0, bot = y + h - m;
    if (d == 1 && !off) r = x + (w + 1) / 2.0;
    struct Seg { double x0, y0, x1, y1; } s[7] = {
        {l + t / 2, top, r - t / 2, top}, {r, top + t / 2, r, mid - t / 2}, {r, mid + t / 2, r, bot - t / 2},
        {l + t / 2, bot, r - t / 2, bot}, {l, mid + t / 2, l, bot - t / 2}, {l, top + t / 2, l, mid - t / 2},
        {l + t / 2, mid, r - t / 2, mid}};
    if (d == 10) {
        if (edge) {
            c.disc(x + w / 2.0, y + h * 0.33, t * 0.7 + 1, edge);
            c.disc(x + w / 2.0, y + h * 0.67, t * 0.7 + 1, edge);
        }
        c.disc(x + w / 2.0, y + h * 0.33, t * 0.7, on);
        c.disc(x + w / 2.0, y + h * 0.67, t * 0.7, on);
        return;
    }
    for (int k = 0; edge && k < 7; ++k)
        if (segs[d] >> k & 1) c.line(s[k].x0, s[k].y0, s[k].x1, s[k].y1, t + 2, edge);
    for (int k = 0; k < 7; ++k) {
        uint32_t col = (segs[d] >> k & 1) ? on : off;
        if (col) c.line(s[k].x0, s[k].y0, s[k].x1, s[k].y1, t, col);
    }
}

// A filled convex polygon with soft edges (4 x 4 samples a pixel).
void polygon(Canvas& c, const std::vector<std::pair<double, double>>& p, uint32_t argb) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (auto [px, py] : p) x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    auto inside = [&](double sx, double sy) {
        int sign = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            auto [ax, ay] = p[k];
            auto [bx, by] = p[(k + 1) % p.size()];
            double cross = (bx - ax) * (sy - ay) - (by - ay) * (sx - ax);
            int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
            if (s != 0 && sign != 0 && s != sign) return false;
            if (s != 0) sign = s;
        }
        return true;
    };
    for (int y = (int)std::floor(y0); y <= (int)std::ceil(y1); ++y)
        for (int x = (int)std::floor(x0); x <= (int)std::ceil(x1); ++x) {
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) n += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
            if (n) c.blend(x, y, argb, n * 255 / 16);
        }
}

// A dark LED board cell with text in the LED colour.
void ledText(Canvas& c, int x, int y, int w, int h, const std::string& text, uint32_t colour) {
    c.fill(x, y, w, h, rgb(12, 12, 12));
    for (int j = y + 1; j < y + h; j += 3) c.fill(x, j, w, 1, rgb(22, 22, 22));
    drawTextIn(c, kGothic, h - 6, x, y, w, h, text, colour);
}

// A white name plate with black text, as on a platform sign.
void namePlate(Canvas& c, int x, int y, int w, int h, const std::string& text, uint32_t face = kWhite,
               uint32_t ink = kBlack) {
    c.plate(x + 1, y + 1, w - 2, h - 2, face, rgb(90, 90, 90));
    drawTextIn(c, kGothic, h - 10, x + 2, y, w - 4, h, text, ink);
}

struct VehicleLook {
    uint32_t body, band, window;
};

VehicleLook lookOf(int code) {
    static const VehicleLook looks[] = {
        {rgb(200, 205, 210), rgb(30, 120, 200), rgb(40, 50, 70)},   // local EMU
        {rgb(215, 215, 205), rgb(230, 120, 30), rgb(40, 50, 70)},   // rapid EMU
        {rgb(235, 235, 240), rgb(200, 30, 50), rgb(30, 40, 60)},    // limited express
        {rgb(225, 215, 170), rgb(60, 140, 90), rgb(40, 50, 60)},    // railcar
        {rgb(235, 235, 240), rgb(200, 30, 50), rgb(30, 40, 60)},    // express driving trailer
    };
    if (code >= 1 && code <= (int)(sizeof looks / sizeof looks[0])) return looks[code - 1];
    int shade = 120 + (code * 37) % 100;
    return {rgb(shade, shade, shade), rgb(90, 90, 110 + code % 80), rgb(40, 40, 50)};
}

// A car seen from above, lying along the picture's width so that a node angle of 0 draws it along a
// horizontal track; the panel draws it at half size on every node the train covers.
void carPicture(Canvas& c, int x, int y, int code) {
    VehicleLook v = lookOf(code);
    int cy = y + 48;
    c.fill(x + 2, cy - 12, 60, 24, v.body);
    c.fill(x + 2, cy - 3, 60, 6, v.band);
    c.frame(x + 2, cy - 12, 60, 24, rgb(40, 40, 40), 2);
}

// [SECTION] The panel backgrounds and overlays

// The window board of the delay-recovery row (drawn at (766, 10)), the achieved picture (764, 2) and
// the recovery time (967, -10, 72 pixels high), between the panel picture and the ticker.
struct Box {
    int x, y, w, h;
};
constexpr Box kRecoveryBoard = {754, 0, 462, 80};
constexpr uint32_t kRecoveryBoardFace = rgb(22, 28, 38);
// A platform's label stands this far above its track (the station's layout); its strip begins with
// the platform's number, left of the widest train number ("入換列車", 20 pixels left of the label's
// x), and ends with the status tag (x + 323).
constexpr int kLabelAboveTrack = 48, kLabelStripLeft = 48, kLabelStripRight = 325;

struct Daylight {
    uint32_t skyTop, skyBottom, panel, lamp;
};

const Daylight kDaylight[5] = {
    {rgb(90, 110, 160), rgb(230, 170, 130), rgb(52, 62, 62), rgb(210, 200, 170)},  // B-01 dawn
    {rgb(110, 170, 230), rgb(190, 220, 240), rgb(58, 70, 66), rgb(230, 230, 220)},  // B-02 day
    {rgb(120, 110, 170), rgb(240, 150, 90), rgb(50, 56, 60), rgb(220, 190, 150)},   // B-03 evening
    {rgb(40, 40, 90), rgb(140, 90, 110), rgb(40, 46, 54), rgb(200, 180, 150)},      // B-04 dusk
    {rgb(8, 10, 30), rgb(30, 34, 70), rgb(30, 36, 42), rgb(170, 170, 150)},          // B-05 night
};

// Every pair of neighbouring nodes on a base path, once.
std::set<std::pair<int, int>> trackSegments() {
    std::set<std::pair<int, int>> seg;
    for (const auto& p : gSt.paths)
        for (size_t k = 1; k < p.size(); ++k) {
            int a = std::min(p[k - 1], p[k]), b = std::max(p[k - 1], p[k]);
            if (a >= 0 && b < (int)gSt.nodeX.size()) seg.insert({a, b});
        }
    return seg;
}

void drawTrackDiagram(Canvas& c, double scale, int ox, int oy, double width, uint32_t colour) {
    for (auto [a, b] : trackSegments()) {
        c.line(ox + gSt.nodeX[a] * scale, oy + gSt.nodeY[a] * scale, ox + gSt.nodeX[b] * scale, oy + gSt.nodeY[b] * scale,
               width, colour);
    }
}

// The command buttons the game hit-tests at fixed places on the desk's corners, and where it draws the
// levels beside them (a 22 x 32 digit each) and the mute mark (over the mute button). The game draws
// no faces for the buttons: their faces, labels and the dark windows under the digits are drawn here.
struct DeskButton {
    int x, y, w, h;
};
constexpr DeskButton kMuteButton = {1830, 859, 26, 26}, kMenuButton = {10, 966, 30, 26};
constexpr DeskButton kLevelRows[3][2] = {{{10, 901, 26, 26}, {64, 901, 26, 26}},       // speed
                                         {{1830, 915, 26, 26}, {1884, 915, 26, 26}},   // music
                                         {{1830, 977, 26, 26}, {1884, 977, 26, 26}}};  // effects
constexpr int kLevelDigitAt[3][2] = {{39, 898}, {1859, 912}, {1859, 974}};
const char* const kLevelNames[3] = {"速度", "音楽", "効果音"};

void deskButtonFace(Canvas& c, const DeskButton& b) {
    c.plate(b.x, b.y, b.w, b.h, rgb(205, 205, 195), rgb(70, 70, 66));
}

void deskControls(Canvas& c, uint32_t lamp) {
    // The two corner columns, each a darker inset panel.
    c.plate(4, 852, 96, 160, rgb(30, 32, 30), rgb(14, 14, 14));
    c.plate(1820, 852, 96, 160, rgb(30, 32, 30), rgb(14, 14, 14));
    for (int r = 0; r < 3; ++r) {
        const DeskButton& down = kLevelRows[r][0];
        const DeskButton& up = kLevelRows[r][1];
        // The label above the row, between the buttons' outer edges.
        drawTextIn(c, kGothic, 14, down.x, down.y - 26, up.x + up.w - down.x, 22, kLevelNames[r], lamp);
        // A dark window under the digit, filling the room between the two buttons.
        const int wx = down.x + down.w + 1, wy = kLevelDigitAt[r][1] - 2;
        c.fill(wx, wy, up.x - wx, 36, rgb(8, 12, 10));
        deskButtonFace(c, down);
        deskButtonFace(c, up);
        const double cy = down.y + down.h / 2.0;
        c.line(down.x + 7, cy, down.x + down.w - 7, cy, 3, kBlack);
        c.line(up.x + 7, cy, up.x + up.w - 7, cy, 3, kBlack);
        c.line(up.x + up.w / 2.0, up.y + 7, up.x + up.w / 2.0, up.y + up.h - 7, 3, kBlack);
    }
    // The mute button: a loudspeaker; the game draws its mute mark over it while the sound is off.
    deskButtonFace(c, kMuteButton);
    const double mx = kMuteButton.x, my = kMuteButton.y;
    c.fill((int)mx + 6, (int)my + 10, 5, 7, kBlack);
    polygon(c, {{mx + 10, my + 10}, {mx + 17, my + 5}, {mx + 17, my + 21}, {mx + 10, my + 16}}, kBlack);
    c.line(mx + 20, my + 9, mx + 21, my + 17, 2, kBlack);
    drawTextIn(c, kGothic, 14, 1860, 859, 52, 26, "消音", lamp);
    // The menu button: three bars, and its name beside it.
    deskButtonFace(c, kMenuButton);
    for (int k = 0; k < 3; ++k)
        c.line(kMenuButton.x + 8, kMenuButton.y + 8 + 5 * k, kMenuButton.x + kMenuButton.w - 8, kMenuButton.y + 8 + 5 * k,
               2, kBlack);
    drawTextIn(c, kGothic, 13, 42, 966, 56, 26, "メニュー", lamp);
}

void backgrounds() {
    for (int i = 0; i < 5; ++i) {
        const Daylight& d = kDaylight[i];
        Canvas c(1920, 1024, d.panel);
        // The window strip along the top of the signal box: sky over the sea.
        c.gradient(0, 0, 1920, 150, d.skyTop, d.skyBottom);
        c.gradient(0, 118, 1920, 32, rgb(40, 70, 100), rgb(30, 50, 70));
        c.fill(0, 150, 1920, 6, kPanelDark);
        // The board in the window where the delay-recovery modes write their progress row and the time
        // the goal was reached, in a pale blue that no sky of the day sets off: dark on every one.
        c.plate(kRecoveryBoard.x, kRecoveryBoard.y, kRecoveryBoard.w, kRecoveryBoard.h, kRecoveryBoardFace, rgb(8, 10, 14));
        c.frame(kRecoveryBoard.x + 3, kRecoveryBoard.y + 3, kRecoveryBoard.w - 6, kRecoveryBoard.h - 6, rgb(70, 80, 96), 1);
        // The panel face: a slightly lighter board with rivets.
        c.fill(10, 162, 1900, 520, rgb((d.panel >> 16 & 0xFF) + 10, (d.panel >> 8 & 0xFF) + 12, (d.panel & 0xFF) + 10));
        c.frame(10, 162, 1900, 520, kPanelDark, 3);
        for (int x = 30; x < 1900; x += 120) {
            c.disc(x, 172, 3, rgb(120, 120, 110));
            c.disc(x, 672, 3, rgb(120, 120, 110));
        }
        drawTrackDiagram(c, 1.0, 0, 0, 7, kPanelDark);
        drawTrackDiagram(c, 1.0, 0, 0, 3, kTrackDark);
        // Where each line leads, over its track (the station tracks' panels lie under the lower ones).
        struct End { int location, x, y; } ends[] = {{22, 20, 400}, {23, 20, 340}, {24, 1780, 340}, {25, 1780, 400},
                                                     {26, 1780, 196}, {27, 1780, 226}};
        for (const End& e : ends) {
            std::string to = lineTowards(e.location) + (e.location % 2 == 0 ? "線 着" : "線 発");
            drawText(c, kGothic, 16, e.x, e.y + 4, to, d.lamp);
        }
        drawTextIn(c, kMincho, 34, 760, 170, 400, 44, "霧岬駅 信号扱所", d.lamp);
        // The lower desk under the panel, where the boards and the controls sit.
        c.gradient(0, 690, 1920, 334, rgb(70, 66, 60), rgb(40, 38, 34));
        c.fill(0, 688, 1920, 4, kPanelDark);
        // The departure boards' dark faces (their frames lie in B-LastN, over the highlights).
        for (auto& [id, v] : gSt.boards) {
            if (v.size() < 2 || v[0] <= 0) continue;
            c.fill(v[0] - 5, v[1] - 70, 154, 163, rgb(16, 18, 20));
            c.fill(v[0] - 5, v[1] - 48, 154, 1, rgb(40, 42, 46));
        }
        deskControls(c, d.lamp);
        save("Vd2023a/Vd2023B-0" + std::to_string(i + 1) + ".png", c.png(false));
    }
}

void overlays() {
    // B-Before: the platform slabs beside their tracks, drawn under the labels and the cars.
    // Each platform's label strip, its number at the strip's head: every label begins there, whatever
    // the width of its train number.
    Canvas before(1920, 1024, kClear);
    for (auto& [loc, kind] : gSt.bansenKind) {
        if (kind <= 0 || loc > 11) continue;
        auto it = gSt.layout.find(loc);
        if (it == gSt.layout.end() || it->second.size() < 2) continue;
        const int lx = it->second[0], ly = it->second[1], y = ly + kLabelAboveTrack;
        before.fill(700, y + 9, 520, 6, rgba(170, 170, 160, 200));
        before.plate(lx - kLabelStripLeft, ly - 2, kLabelStripLeft + kLabelStripRight, 28, rgba(30, 38, 36, 200),
                     rgba(90, 100, 96, 220));
        before.plate(lx - kLabelStripLeft + 2, ly, 20, 24, kPlateBlue, rgb(10, 20, 40));
        drawTextIn(before, kGothic, 18, lx - kLabelStripLeft + 2, ly, 20, 24, std::to_string(loc), kWhite);
    }
    save("Vd2023a/Vd2023B-Before.png", before.png());
    // B-After: the frame over the desk, drawn after the marks.
    Canvas after(1920, 1024, kClear);
    after.frame(0, 0, 1920, 1024, rgba(20, 20, 20, 255), 4);
    after.frame(4, 158, 1912, 530, rgba(140, 130, 100, 255), 2);
    save("Vd2023a/Vd2023B-After.png", after.png());
    // B-LastN: the frames of the departure boards (from the announcement strip 70 above the board's
    // y to the destination 93 below it) with the platform number on a plate above.
    Canvas last(1920, 1024, kClear);
    for (auto& [id, v] : gSt.boards) {
        if (v.size() < 2 || v[0] <= 0) continue;
        const int x = v[0] - 8, y = v[1] - 73;
        last.frame(x, y, 160, 169, rgb(150, 150, 140), 3);
        last.fill(x + 50, y - 24, 60, 24, rgb(30, 60, 130));
        last.frame(x + 50, y - 24, 60, 24, rgb(150, 150, 140), 2);
        drawTextIn(last, kGothic, 18, x + 50, y - 24, 60, 24, std::to_string(id == 0 ? 11 : id) + "番線", kWhite);
    }
    save("Vd2023a/Vd2023B-LastN.png", last.png());
}

// [SECTION] Image sheet A: destination names, digits, node sprites, frames

void sheetA(const std::string& product) {
    Canvas c(1024, 1024, kClear);
    for (size_t i = 0; i < gSt.stations.size() && i < 64; ++i)
        namePlate(c, 133 * (int)(i % 4), 32 * (int)(i / 4), 133, 32, gSt.stations[i]);
    // Index 53 is where a platform label's shunting move goes (a station track, named by its status tag
    // after it): the boards show it as an empty run, and so does the label's name box.
    if (gSt.stations.size() <= 53) namePlate(c, 133 * (53 % 4), 32 * (53 / 4), 133, 32, "回送", rgb(225, 225, 215));
    for (int b = 0; b <= 10; ++b) segmentDigit(c, 561 + 24 * b, 0, 22, 32, b, kLedGreen, rgba(60, 90, 60, 70));
    const uint32_t styles[3] = {kWhite, kLedYellow, kLedRed};
    // The result screen draws the small digits of style 1 on the score panel's cream box and the
    // 24-pixel ones over the light evaluation strips as well as on dark faces: every style has a dark
    // edge.
    const uint32_t digitEdge = rgba(16, 16, 16, 230);
    for (int s = 0; s < 3; ++s)
        // Upright glyphs in the middle of their square cells: a seven-segment 0 as wide as it is high
        // reads as an empty box in the score table's rows of zeros. A pixel short of the cell at the
        // top and bottom, so that their edge stays inside it.
        for (int b = 0; b <= 10; ++b)
            segmentDigit(c, 560 + 16 * b + 3, 512 + 16 * s + 1, 10, 14, b == 10 ? 11 : b, styles[s], 0, digitEdge);
    // The large digits are drawn 28 pixels apart: each glyph keeps clear of its 36-pixel cell's sides.
    for (int b = 0; b <= 10; ++b) segmentDigit(c, 561 + 36 * b + 5, 458 + 2, 26, 32, b, kLedOrange, 0);
    // The 24-pixel sets are stretched to 24 x 28 on the result screen, which samples a cell's edge
    // together with its neighbour's: each glyph keeps two clear pixels from its cell's sides, so that no
    // stroke of the next glyph shows beside it.
    for (int k = 0; k < 3; ++k)
        for (int g = 0; g <= 10; ++g)
            // (a pixel narrower than the margins leave: the edge's soft rim reaches a pixel past the box)
            segmentDigit(c, 560 + 24 * g + kDigitCellMargin, 560 + 24 * k + kDigitCellMargin, 23 - 2 * kDigitCellMargin,
                         23 - 2 * kDigitCellMargin, g, styles[k], 0, digitEdge);
    // The four node sprites: a track segment unlit, on a set route, reserved, held.
    const uint32_t nodeColours[4] = {rgb(150, 150, 140), kWhite, kLedYellow, kLedRed};
    for (int k = 0; k < 4; ++k) c.fill(784 + 16 * k, 515, 11, 3, nodeColours[k]);
    // Ticker frame, left and right parts. The game draws them side by side and writes its seven dark
    // and blue lines over them from the left part's top edge, so the two make one light face with
    // room for no title; the right part runs past the sheet's edge, where the cut stops it.
    const uint32_t tickerEdge = rgb(150, 140, 110);
    c.fill(0, 768, 1024, 136, rgba(236, 234, 224, 245));
    c.fill(0, 768, 1024, 3, tickerEdge);
    c.fill(0, 768 + 133, 1024, 3, tickerEdge);
    c.fill(0, 768, 3, 136, tickerEdge);
    // Approach-panel frame and station-track panel frame.
    c.plate(560, 256, 428, 128, rgba(30, 40, 60, 230), rgb(10, 10, 20));
    c.frame(560, 256, 428, 128, rgb(160, 170, 190), 2);
    c.plate(560, 384, 428, 72, rgba(40, 50, 40, 230), rgb(10, 20, 10));
    c.frame(560, 384, 428, 72, rgb(170, 190, 160), 2);
    // Instruction-box frame and the two mode plates.
    c.frame(0, 912, 680, 72, kInstrBorder, kInstrBorderWidth);
    for (int m = 0; m < 2; ++m) {
        int x = 512 * m;
        c.plate(x, 640, 496, 123, rgb(50, 54, 60), rgb(20, 20, 20));
        c.frame(x, 640, 496, 123, rgb(170, 160, 120), 2);
        drawText(c, kGothic, 14, x + 8, 656, m == 0 ? "運転成績" : "遅延回復", kWhite);
        // The total column's heading, after the classes' headings (PngDataC, drawn at the plate + (108, 6)
        // up to + 380): its cell centred over the column's wide field, whose four digits stand from 394
        // to 458 of the plate, on the headings' band.
        c.fill(x + kTotalHeadingX, 640 + 6, kTotalHeadingW, 19, kTableHeadingBand);
        drawTextIn(c, kGothic, 14, x + kTotalHeadingX + 4, 640 + 6, kTotalHeadingW - 4, 19, "計", rgb(210, 210, 200));
        // Row labels beside the score table's rows (drawn at 725 .. 798 on the screen, the plate at 697).
        const char* rows[5] = {"定時", "遅延", "遅延分", "大遅延", "大遅延分"};
        const char* rowsR[4] = {"定時", "定時分", "遅延", "遅延分"};
        const int ys[5] = {28, 50, 66, 85, 101}, ysR[4] = {28, 50, 83, 101};
        for (int r = 0; r < (m == 0 ? 5 : 4); ++r)
            drawTextLeft(c, kGothic, 13, x + 10, 640 + (m == 0 ? ys[r] : ysR[r]), 16, m == 0 ? rows[r] : rowsR[r],
                         rgb(190, 190, 180));
    }
    // Delay-recovery achieved picture.
    c.plate(560, 50, 200, 64, rgb(30, 90, 60), rgb(10, 30, 20));
    drawTextIn(c, kGothic, 24, 560, 50, 200, 64, "遅延回復達成", kWhite);
    // External-turnaround track frame.
    c.plate(560, 184, 200, 72, rgba(50, 40, 40, 230), rgb(20, 10, 10));
    c.frame(560, 184, 200, 72, rgb(190, 160, 160), 2);
    // Score panels.
    for (int k = 0; k < 2; ++k) {
        int x = k == 0 ? 768 : 774, w = k == 0 ? 224 : 212;
        if (k == 0) {
            c.plate(x, 912, w, 96, rgb(40, 40, 46), rgb(10, 10, 10));
            c.frame(x, 912, w, 96, rgb(200, 180, 100), 3);
            drawText(c, kGothic, 14, x + 150, 930, "得点", kLedYellow);
        }
    }
    // Mute picture.
    c.fill(998, 0, 26, 26, rgb(180, 30, 30));
    c.line(1003, 5, 1019, 21, 3, kWhite);
    c.line(1019, 5, 1003, 21, 3, kWhite);
    // Two small buttons and the instruction label.
    namePlate(c, 928, 128, 96, 36, "指示", rgb(220, 220, 200));
    namePlate(c, 928, 164, 96, 36, "取消", rgb(220, 200, 200));
    // The instruction's tab: the box's border up round it from the box's top edge (row 19 of the tab, the
    // frame's border there 4 wide from row 15), its face the box's face down to the box, covering the
    // border under it, so that the box and its tab are one; its right edge is the frame's.
    c.fill(0, 986, 240, 38, kInstrBorder);
    c.fill(kInstrBorderWidth, 986 + kInstrBorderWidth, 240 - 2 * kInstrBorderWidth, 38 - kInstrBorderWidth, kInstrFace);
    c.fill(0, 986 + kInstrTabBoxTop, kInstrBorderWidth, 38 - kInstrTabBoxTop, kInstrFace);  // inside the box
    drawTextIn(c, kGothic, 18, kInstrTabWordsX, 986 + kInstrBorderWidth, 240 - kInstrTabWordsX - kInstrBorderWidth,
               38 - kInstrBorderWidth, "列車に指示", kBlack);
    save(product + "a/" + product + "PngDataA.png", c.png());
}

// [SECTION] Image sheet B: plates, location plates, status tags

std::string locationName(int v) {
    if (v >= 1 && v <= 11) return std::to_string(v) + "番線";
    std::string n = place(v);
    if (!n.empty()) return n;
    return "";
}

// A tall plate of an outside line: the place its trains come from, one character under the other.
void linePlate(Canvas& c, int x, int y, const std::string& towards, uint32_t face, uint32_t edge) {
    c.plate(x, y, 40, 96, face, edge);
    std::vector<std::string> chars;
    for (size_t i = 0; i < towards.size();) {
        size_t len = 1;
        while (i + len < towards.size() && ((unsigned char)towards[i + len] & 0xC0) == 0x80) ++len;
        chars.push_back(towards.substr(i, len));
        i += len;
    }
    const int step = chars.empty() ? 0 : std::min(40, 84 / (int)chars.size());
    for (size_t i = 0; i < chars.size(); ++i)
        drawTextIn(c, kGothic, std::min(24, step), x, y + 6 + step * (int)i, 40, step, chars[i], kWhite);
}

// The destination-choice plates of the station-track panels and the approach panels' program-choice
// picture say the same, so they are drawn alike.
void programChoicePlate(Canvas& c, int x, int y) { namePlate(c, x, y, 192, 32, "自動で選択", rgb(200, 230, 250)); }

// The node marks, 64 x 96 cells drawn at half size on their node, turned with the track (a node angle
// of 0 lays the cell's width along a horizontal track, as for a car). The route mark in front of a
// train is an arrow the way it goes, in the colour of its state class (moving, waiting, halted): the
// station's trains run left to right in direction +1 and its node angles lie within -90..90 degrees,
// so the cell's width points rightwards along every track; 201..203 (direction -1) point left,
// 204..206 right. The closed platform's six nodes carry
// 241, 242, 243, 244, 245, 241: a red bar along the track, crossed at both ends.
void nodeMarks(Canvas& c) {
    const uint32_t classColour[3] = {kLedGreen, kLedYellow, kLedRed};
    const uint32_t edge = rgb(16, 16, 16);
    for (int code = 201; code <= 206; ++code) {
        const int x = 64 * (code - 201), cy = 48;
        const double dir = code >= 204 ? 1 : -1, mid = x + 32;
        const uint32_t colour = classColour[(code - 201) % 3];
        // A head much longer than it is wide on a short shaft, so that the way it points reads at once
        // at half size on any track angle.
        auto arrow = [&](double grow) {
            const uint32_t ink = grow > 0 ? edge : colour;
            polygon(c, {{mid + dir * (17 + grow), cy}, {mid - dir * (3 + grow / 2), cy - 10 - grow},
                        {mid - dir * (3 + grow / 2), cy + 10 + grow}}, ink);
            polygon(c, {{mid - dir * (14 + grow), cy - 4 - grow}, {mid - dir * 2, cy - 4 - grow},
                        {mid - dir * 2, cy + 4 + grow}, {mid - dir * (14 + grow), cy + 4 + grow}}, ink);
        };
        arrow(2.5);
        arrow(0);
    }
    const uint32_t closedRed = rgb(230, 30, 30);
    for (int code = 241; code <= 245; ++code) {
        const int x = 64 * (code - 233), cy = 48;
        c.fill(x + 18, cy - 7, 28, 14, edge);
        c.fill(x + 18, cy - 5, 28, 10, closedRed);
        if (code != 241) continue;
        for (auto [x0, x1] : {std::pair{x + 18.0, x + 46.0}, {x + 46.0, x + 18.0}}) c.line(x0, cy - 16, x1, cy + 16, 9, edge);
        for (auto [x0, x1] : {std::pair{x + 18.0, x + 46.0}, {x + 46.0, x + 18.0}}) c.line(x0, cy - 16, x1, cy + 16, 5, closedRed);
    }
}

void sheetB() {
    Canvas c(1024, 1024, kClear);
    // Plate 10 would reach into the status tags' column; the station has no tenth platform.
    for (int n = 1; n <= 9; ++n) {
        int x = 512 + 40 * (n - 1);
        std::string label = std::to_string(n);
        // Plates 11..19 and their waiting forms 31..39 (short) name the station tracks 11..19.
        c.plate(x, 0, 40, 64, kPlateGreen, rgb(10, 40, 20));
        drawTextIn(c, kGothic, 16, x, 4, 40, 56, n == 2 || n == 3 ? "留" + std::to_string(n - 1) : label, kWhite);
        c.plate(x, 64, 40, 64, rgb(200, 120, 20), rgb(60, 30, 0));
        drawTextIn(c, kGothic, 16, x, 68, 40, 56, n == 2 || n == 3 ? "留" + std::to_string(n - 1) : label, kWhite);
        // Plates 21..29 (tall) stand beside the approach panels of the outside lines 21..29 and name
        // the place the line comes from; plates 1..9 are the same plates in the waiting colour, shown
        // while the line's train waits for the player to choose its platform, beside its panel and in
        // the instruction box's list.
        const std::string towards = lineTowards(20 + n);
        if (towards.empty()) continue;
        linePlate(c, x, 128, towards, kPlateBlue, rgb(10, 20, 40));
        linePlate(c, x, 256, towards, rgb(200, 120, 20), rgb(60, 30, 0));
    }
    for (int v = 0; v <= 28; ++v) {
        std::string name = locationName(v);
        if (!name.empty()) namePlate(c, 0, 32 * v, 192, 32, name, rgb(230, 235, 240));
        std::string second = v <= 11 ? (v == 0 ? "" : std::to_string(v) + "番線へ")
                                      : (v >= 13 && v <= 28 ? std::to_string(v - 13) + "両" : "番線選択");
        if (v == 12) second = "番線選択";
        // The car counts are drawn 304 pixels into the 420-wide panels and 106 into the 192-wide
        // turnaround boxes, so they keep to the cell's first 72 pixels.
        const int secondWidth = v >= 13 ? kCarCountWidth : 192;
        // Row 13 would hold the count of no cars, which no train has: the approach panels show it as
        // the program's choice of platform.
        if (v == 13) programChoicePlate(c, 256, 32 * v);
        else if (!second.empty()) namePlate(c, 256, 32 * v, secondWidth, 32, second, rgb(220, 230, 220));
        std::string tag;
        switch (v) {
            case 1: tag = "連結待"; break;
            case 2: tag = "入換"; break;
            case 5: tag = "未着"; break;
            case 6: tag = "発車待"; break;
            case 7: tag = "終着"; break;
            default:
                if (v >= 12 && v <= 19) tag = locationName(v);
                else if (v >= 20) tag = lineTowards(v);
                else if (v >= 1 && v <= 11) tag = std::to_string(v) + "番線";
        }
        // A platform label draws its tag 55 pixels after the start of the train's time, which in the
        // game's font ("%2d:%02d", 13-pixel digits, and the outline a pixel either side) takes up to
        // 59: the tag keeps its cell's first pixels clear so that the time's last digit stays whole.
        if (!tag.empty()) {
            const int x = 896 + kTagClearLeft, w = 80 - kTagClearLeft;
            c.plate(x, 24 * v, w, 24, v == 1 ? rgb(160, 60, 160) : v == 5 ? rgb(90, 90, 90) : rgb(40, 90, 150),
                    rgb(10, 10, 10));
            drawTextIn(c, kGothic, 16, x, 24 * v, w, 24, tag, kWhite);
        }
    }
    namePlate(c, 512, 512, 192, 32, "番線を指示", rgb(250, 220, 120));
    programChoicePlate(c, 512, 544);
    // The approach panels show this one for a train planned for a station track (a siding).
    namePlate(c, 512, 576, 192, 32, "留置線へ", rgb(220, 220, 220));
    // The panel picture beside the approach panels and the data-tool label.
    c.plate(512, 768, 236, 134, rgb(38, 44, 52), rgb(10, 10, 10));
    c.frame(512, 768, 236, 134, rgb(170, 160, 120), 2);
    drawTextIn(c, kMincho, 30, 512, 780, 236, 50, "霧岬", kWhite);
    // A picture every edition shares: no edition's year on it.
    drawTextIn(c, kGothic, 16, 512, 840, 236, 40, "信号扱所", rgb(200, 200, 190));
    c.plate(512, 708, 360, 60, rgb(150, 30, 30), rgb(40, 0, 0));
    drawTextIn(c, kGothic, 26, 512, 708, 360, 60, "データ生成ツール 実行中", kWhite);
    // The 64 x 96 cells along the bottom are the node marks: cell j = 1..8 the route mark of code
    // 200 + j, cell 9..15 the closed-platform glyph of code 232 + j (the game draws them so).
    Canvas marks(1024, 96, kClear);
    nodeMarks(marks);
    c.draw(marks, 0, 928);
    save("Vd2023a/Vd2023PngDataB.png", c.png());
}

// [SECTION] Image sheet C: type images, word strips, buttons

uint32_t typeColour(int t) {
    switch (t) {
        case 1: case 8: case 11: case 12: return rgb(230, 110, 20);
        case 2: return rgb(40, 120, 40);
        case 3: return rgb(200, 20, 40);
        case 4: case 5: return rgb(110, 110, 110);
        case 10: return rgb(140, 60, 170);
        default: return rgb(30, 80, 170);
    }
}

void sheetC(const std::string& product) {
    Canvas c(1024, 1024, kClear);
    for (int t = 0; t < 16; ++t) {
        auto it = gSt.typeMarks.find(t);
        if (it == gSt.typeMarks.end()) continue;
        const int x = 512 + 28 * t + kChipClearLeft, w = 28 - kChipClearLeft;
        c.plate(x, 360, w, 24, typeColour(t), rgb(10, 10, 10));
        drawTextIn(c, kGothic, 18, x, 360, w, 24, it->second, kWhite);
    }
    for (int r = 0; r < 64; ++r) {
        auto type = gSt.typeNames.find(r);
        if (r < (int)gSt.stations.size()) drawTextLeft(c, kGothic, 14, 2, 16 * r, 16, gSt.stations[r], kWhite);
        if (r < (int)gSt.trainNames.size()) drawTextLeft(c, kGothic, 14, 130, 16 * r, 16, gSt.trainNames[r], kWhite);
        if (type != gSt.typeNames.end()) drawTextLeft(c, kGothic, 14, 258, 16 * r, 16, type->second, kWhite);
    }
    c.fill(512, 390, 272, 19, kTableHeadingBand);
    // Column headings over the score table: the statistics classes, 69 pixels apart.
    for (int k = 0; k < 4; ++k)
        drawTextIn(c, kGothic, 14, 512 + 69 * k, 390, 69, 19, kClassNames[k], rgb(210, 210, 200));
    // The column headings of the result screen's two tables, which draw this at x 225 over their tops:
    // the statistics classes 0..3 in cells 136 pixels wide, the tables' column spacing (the tables'
    // own pictures head their total column).
    c.fill(384, 420, 544, 25, kHeadingBand);
    for (int k = 0; k < 4; ++k) {
        if (k > 0) c.fill(384 + 136 * k, 424, 1, 17, kHeadingRule);
        drawTextIn(c, kGothic, 18, 384 + 136 * k, 420, 136, 25, kClassNames[k], kWhite);
    }
    // The instruction buttons, a row each: the station tracks' buttons 0..7, then the cancel, the hold
    // and the release button, as the instruction box draws them; the game shows the second (orange)
    // column under the mouse.
    const char* words[11] = {"留置1", "留置2", "留置3", "留置4", "留置5", "留置6", "留置7", "留置8", "取消", "発車保留", "保留解除"};
    for (int j = 0; j <= 10; ++j) {
        const bool siding = j < 8;
        namePlate(c, 768, 512 + 36 * j, 96, 36, words[j], siding ? kSidingButtonFace : rgb(225, 225, 215));
        namePlate(c, 864, 512 + 36 * j, 96, 36, words[j], siding ? kSidingButtonLit : rgb(250, 200, 120));
    }
    // The pause menu: its label, and the words of its three choices, which the menu draws over boxes
    // of its own colour (so they are dark text on a clear ground).
    c.plate(512, 0, 420, 56, rgb(30, 40, 60), rgb(0, 0, 0));
    drawTextIn(c, kGothic, 30, 512, 0, 420, 56, "一時停止中", kWhite);
    drawTextIn(c, kGothic, 28, 512, 56, 420, 56, "保存して終了", kBlack);
    drawTextIn(c, kGothic, 28, 512, 112, 420, 56, "保存せずに終了", kBlack);
    drawTextIn(c, kGothic, 28, 602, 168, 240, 56, "再開", kBlack);
    drawTextIn(c, kGothic, 28, 512, 224, 420, 56, "データ生成を中止", kBlack);
    save(product + "a/" + product + "PngDataC.png", c.png());
}

// [SECTION] Image sheet D: train names, destinations, board digits

void sheetD(const std::string& product) {
    Canvas c(1024, 1024, kClear);
    // The editions' snapshots hold the station's train names from slot 1 on (a board draws no train
    // name for index 0), so name n is train name image n + 1.
    for (size_t n = 0; n + 1 < 64 && n < gSt.trainNames.size(); ++n) {
        int k = (int)n + 1;
        int x = k < 32 ? 0 : 512, y = 32 * (k % 32);
        ledText(c, x, y, 146, 32, gSt.trainNames[n], kLedGreen);
    }
    for (size_t i = 0; i < gSt.stations.size() && i < 64; ++i) {
        int x = i < 32 ? 146 : 292, y = 32 * (int)(i % 32);
        ledText(c, x, y, 146, 32, gSt.stations[i], kLedOrange);
    }
    // The boards show a train without a name by its type's name, at train-name index 48 + type.
    for (auto& [type, name] : gSt.typeNames) {
        if (type < 0 || type >= 16) continue;
        bool express = name.find("急") != std::string::npos, rapid = name.find("快") != std::string::npos;
        ledText(c, 512, 32 * (16 + type), 146, 32, name, express ? kLedRed : rapid ? kLedOrange : kLedGreen);
    }
    // Index 53 stands for a shunting line or an unknown destination, 54 for a freight train.
    ledText(c, 292, 32 * 21, 146, 32, "回送", kLedOrange);
    ledText(c, 292, 32 * 22, 146, 32, "貨物", kLedOrange);
    // The boards set these 32-pixel cells closer than they are wide: the time 24 pixels apart, the 号
    // number 22 apart in style 0 and 20 in styles 1 and 2, each cell drawn over the one before. So a
    // cell is clear but for its glyph, which keeps to the cell's first columns (2..19 in style 0, 2..17
    // in the others) and leaves the strokes of the one before whole; the colon stands where a digit's
    // middle does, midway between the hour's and the minute's digits.
    for (int d = 0; d < 10; ++d) {
        segmentDigit(c, 438 + 1, 32 * d + 2, kBoardGlyphNarrow, 28, d, kLedGreen, 0, kBoardEdge);
        segmentDigit(c, 438 + 1, 320 + 32 * d + 2, kBoardGlyphNarrow, 28, d, kLedYellow, 0, kBoardEdge);
    }
    for (int d = 0; d < 11; ++d) segmentDigit(c, 438 + 1, 640 + 32 * d + 2, kBoardGlyphWide, 28, d, kLedOrange, 0, kBoardEdge);
    // The 号 signs of styles 1, 2 and 0, each in its style's colour, follow the number's units digit.
    const uint32_t signColour[3] = {kLedGreen, kLedYellow, kLedOrange};
    for (int r = 0; r < 3; ++r) {
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            drawTextIn(c, kGothic, 24, 470 + dx, 32 * r + dy, 32, 32, "号", kBoardEdge);
        drawTextIn(c, kGothic, 24, 470, 32 * r, 32, 32, "号", signColour[r]);
    }
    save(product + "a/" + product + "PngDataD.png", c.png());
}

// [SECTION] The user-data builds' own sheet and the train pictures

void userSheet() {
    Canvas c(1024, 1024, kClear);
    for (size_t n = 0; n < gSt.trainNames.size() && n < 52; ++n) {
        int k = (int)n;
        if (k < 32) ledText(c, 0, 32 * k, 146, 32, gSt.trainNames[n], kLedGreen);
        else ledText(c, 292, 32 * (k - 32), 146, 32, gSt.trainNames[n], kLedGreen);
    }
    for (size_t i = 0; i < gSt.stations.size() && i < 52; ++i) {
        int k = (int)i;
        if (k < 32) ledText(c, 146, 32 * k, 146, 32, gSt.stations[i], kLedOrange);
        else ledText(c, 438, 32 * (k - 32), 146, 32, gSt.stations[i], kLedOrange);
        namePlate(c, 359 + 133 * (k % 5), 32 * (k / 5 + 21), 133, 32, gSt.stations[i]);
    }
    for (int code = 161; code <= 199; ++code)
        carPicture(c, 640 + 64 * ((code - 161) % 6), 96 * ((code - 161) / 6), code);
    save("user/Vd2023UserPngData.png", c.png());
}

void trainSheet() {
    Canvas c(1024, 960, kClear);
    for (int code = 1; code <= 159; ++code) carPicture(c, 64 * ((code - 1) % 16), 96 * ((code - 1) / 16), code);
    std::string bytes = c.png();
    save("Vd2023a/Vd2023T-all.png", bytes);
    // With its own vehicle picture the data tool takes the station's own vehicle list from code 1.
    save("user/Vd2023UserPngDataT.png", bytes);
}

// [SECTION] Start-up, title and menu pictures

void stationPicture(Canvas& c, int x, int y, double scale, uint32_t colour) {
    drawTrackDiagram(c, scale, x, y, std::max(2.0, 6 * scale), colour);
}

// The track diagram as large as fits the rectangle, centred in it.
void stationPictureIn(Canvas& c, int x, int y, int w, int h, uint32_t colour) {
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    for (auto [a, b] : trackSegments())
        for (int n : {a, b}) {
            minX = std::min(minX, gSt.nodeX[n]);
            maxX = std::max(maxX, gSt.nodeX[n]);
            minY = std::min(minY, gSt.nodeY[n]);
            maxY = std::max(maxY, gSt.nodeY[n]);
        }
    if (maxX <= minX || maxY <= minY) return;
    const double scale = std::min((double)w / (maxX - minX), (double)h / (maxY - minY));
    const int ox = x + (int)std::lround((w - (maxX - minX) * scale) / 2 - minX * scale);
    const int oy = y + (int)std::lround((h - (maxY - minY) * scale) / 2 - minY * scale);
    stationPicture(c, ox, oy, scale, colour);
}

void splash(bool dataTool) {
    Canvas c(1920, 1024, 0);
    c.gradient(0, 0, 1920, 1024, rgb(10, 20, 44), rgb(30, 50, 70));
    // The station under the texts, not behind them.
    stationPictureIn(c, 160, 580, 1600, 280, rgba(120, 200, 255, 120));
    drawTextIn(c, kMincho, 120, 0, 300, 1920, 160, "霧岬駅 信号扱所", kWhite);
    // Every edition shows this splash (it is named by the base product code): it names no year.
    drawTextIn(c, kGothic, 40, 0, 470, 1920, 60, dataTool ? "データ生成ツール" : "ダイヤ運転シミュレーション",
               rgb(200, 220, 240));
    drawTextIn(c, kGothic, 24, 0, 900, 1920, 40, "読み込み中…", rgb(180, 190, 200));
    save(dataTool ? "Vd2023a/Vd2023M99b.png" : "Vd2023a/Vd2023M99.png", c.png(false));
}

void blendMask() {
    std::vector<uint32_t> px((size_t)1920 * 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1920; ++x) {
            int v = (x * 200 / 1920 + y * 55 / 1024) & 0xFF;
            px[(size_t)y * 1920 + x] = 0xFF000000u | (uint32_t)v << 16 | (uint32_t)v << 8 | (uint32_t)v;
        }
    save("Vd2023a/BlendGraphT.bmp", bmpFile(1920, 1024, px));
}

// The menu's buttons light up by being drawn twice, which strengthens only what lets the ground
// through, their glow and their faces (Lit::OnDark): the pictures under the buttons give them one dark
// ground to let through (the title's column of big buttons and its credits button; the result
// screen's column of side buttons).
constexpr Box kTitleButtons = {150, 580, 432, 444}, kResultButtons = {1476, 706, 424, 318};
constexpr uint32_t kButtonBacking = rgba(8, 12, 22, 240);

void buttonBacking(Canvas& c, const Box& b) {
    c.plate(b.x, b.y, b.w, b.h, kButtonBacking, rgba(4, 6, 10, 250));
}

void titlePictures() {
    // The scrolling background: sea, cape and lighthouse under a misty sky; the menu shows its lower half.
    // Only rows 540 and below are on the screen: the sky there, the cape from 1040, the sea from 1250.
    Canvas bg(3840, 1564, 0);
    bg.gradient(0, 0, 3840, 1250, rgb(60, 90, 140), rgb(205, 215, 225));
    bg.gradient(0, 1250, 3840, 314, rgb(50, 90, 120), rgb(20, 40, 60));
    for (int x = 0; x < 3840; x += 4) {
        double hill = 1130 + 70 * std::sin(x / 410.0) + 35 * std::sin(x / 133.0);
        bg.fill(x, (int)hill, 4, 1250 - (int)hill + 10, rgb(40, 60, 56));
    }
    for (int k = 0; k < 2; ++k) {
        int lx = 1500 + 1920 * k;
        int top = 1130 + (int)(70 * std::sin(lx / 410.0) + 35 * std::sin(lx / 133.0)) - 190;
        bg.fill(lx, top + 24, 40, 190, kWhite);
        bg.fill(lx, top + 80, 40, 20, rgb(200, 40, 40));
        bg.fill(lx - 6, top, 52, 26, rgb(60, 60, 60));
        bg.disc(lx + 20, top + 12, 9, rgb(255, 245, 190));
        bg.line(lx + 20, top + 12, lx - 700, top - 120, 30, rgba(255, 250, 200, 40));
    }
    for (int y = 1262; y < 1564; y += 18)
        for (int x = (y * 7) % 90; x < 3840; x += 90) bg.line(x, y, x + 40, y, 2, rgba(200, 220, 240, 90));
    save("Vd2023a/Vd2023M00b.png", bg.png(false));

    // The editions' title pictures, each under its own product code, carry the edition's year; the
    // user-data builds' one is shared by every era they play, so it names none.
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025", ""}) {
        const std::string p = product;
        Canvas c(1920, 1024, kClear);
        c.fill(60, 60, 800, 560, rgba(10, 20, 40, 170));
        drawTextLeft(c, kMincho, 96, 100, 90, 130, "霧岬駅", kWhite);
        drawTextLeft(c, kMincho, 56, 100, 220, 80, "信号扱所", kWhite);
        drawTextLeft(c, kGothic, 28, 110, 300, 40, p.empty() ? "ユーザデータ版" : p.substr(2) + "年版", rgb(200, 220, 240));
        stationPicture(c, 70, 300, 0.4, rgb(200, 220, 240));
        buttonBacking(c, kTitleButtons);
        save(p.empty() ? "Vd2023a/Vd2023M00u.png" : p + "a/" + p + "M00a.png", c.png());
    }
}

// How a menu button shows that it is lit. The screens light a button under the mouse (or the
// keyboard's focus) by drawing its picture once more over itself, and a list's back button by drawing
// the menu sheet's one over the one its panel shows; only what lets the ground through can change.
enum class Lit {
    // The title's and the result screen's buttons, on their dark backings: a light glow round the
    // plate and the plate's face itself let a part of the backing through, so that drawn twice the
    // whole button brightens, its glow and its face.
    OnDark,
    // The menu sheet's back button, drawn over the light list panels: a dark glow, a good half opaque,
    // round a plain plate; the panels' own back button has none (Unlit), so that the lit one stands
    // out at once. The credits sheet shows this one, and twice under the mouse.
    OnLight,
    // The back button as the list panels show it: a plate and no glow.
    Unlit,
    // The small plates, which no screen lights: a faint glow as the big buttons had.
    Faint,
};

// The light glow of the buttons on the dark backings, a third opaque: a second picture of
// opacity a adds a (1 - a) of the glow over the ground, the most a second picture can change.
constexpr uint32_t kGlowOnDark = rgb(255, 240, 252);
constexpr int kGlowOnDarkAlpha = 84;
// The buttons' faces on the dark backings are a little over half opaque: drawn once, the backing
// darkens them to their colour; drawn twice they come out brighter.
constexpr int kFaceOnDarkAlpha = 140;
// The dark glow of the lit back button over the light panels.
constexpr uint32_t kGlowOnLight = rgb(120, 10, 110);
constexpr int kGlowOnLightAlpha = 170;

// A menu button, filling its cell: a glow around a plate with its word.
void button(Canvas& c, int x, int y, int w, int h, const std::string& text, uint32_t face, Lit lit = Lit::Faint) {
    const int band = h >= 80 ? 14 : h >= 48 ? 8 : h >= 40 ? 6 : 4;
    for (int d = 0; d < band && lit != Lit::Unlit; ++d) {
        int alpha = 80 + 30 * d / (band - 1);  // a little fainter towards the cell's edge
        uint32_t glow = rgb(247, 194, 241);
        if (lit == Lit::OnDark) glow = kGlowOnDark, alpha = kGlowOnDarkAlpha;
        if (lit == Lit::OnLight) glow = kGlowOnLight, alpha = kGlowOnLightAlpha;
        c.frame(x + d, y + d, w - 2 * d, h - 2 * d, (glow & 0xFFFFFFu) | (uint32_t)alpha << 24, 1);
    }
    if (lit == Lit::OnDark) {
        // The face in a colour that the backing (kButtonBacking) darkens, at this opacity, to `face`.
        const uint32_t ground = kButtonBacking;
        auto channel = [&](int shift) {
            const double g = ground >> shift & 0xFF, f = face >> shift & 0xFF, a = kFaceOnDarkAlpha / 255.0;
            return (uint32_t)std::clamp((int)std::lround((f - (1 - a) * g) / a), 0, 255) << shift;
        };
        face = (uint32_t)kFaceOnDarkAlpha << 24 | channel(16) | channel(8) | channel(0);
    }
    c.plate(x + band, y + band, w - 2 * band, h - 2 * band, face, rgb(20, 20, 20));
    c.frame(x + band, y + band, w - 2 * band, h - 2 * band, rgb(240, 240, 230), 2);
    drawTextIn(c, kGothic, (h - 2 * band) * 70 / 100, x, y, w, h, text, kWhite);
}

void menuSheet0() {
    Canvas c(1024, 1024, kClear);
    button(c, 0, 0, 384, 80, "はじめる", rgb(30, 104, 66), Lit::OnDark);
    button(c, 0, 80, 384, 80, "つづきから", rgb(30, 80, 140), Lit::OnDark);
    button(c, 0, 160, 384, 80, "おわる", rgb(120, 40, 40), Lit::OnDark);
    button(c, 0, 256, 256, 48, "決定", rgb(60, 60, 70));
    button(c, 0, 304, 256, 48, "次へ", rgb(60, 60, 70));
    button(c, 0, 352, 256, 48, "もどる", rgb(60, 60, 70), Lit::OnLight);
    button(c, 0, 400, 256, 48, "閉じる", rgb(60, 60, 70));
    // The tick mark, in its 40 x 40 cell.
    c.line(8, 472 + 22, 17, 472 + 32, 6, rgb(230, 40, 40));
    c.line(17, 472 + 32, 34, 472 + 8, 6, rgb(230, 40, 40));
    button(c, 0, 512, 132, 40, "はい", rgb(60, 60, 70));
    button(c, 0, 552, 132, 40, "いいえ", rgb(60, 60, 70));
    button(c, 0, 592, 132, 40, "保存", rgb(60, 60, 70));
    c.plate(384, 128, 640, 128, rgba(20, 26, 36, 210), rgb(0, 0, 0));
    c.frame(384, 128, 640, 128, rgb(180, 170, 130), 3);
    c.fill(384, 256, 640, 128, rgba(0, 0, 0, 150));
    c.plate(384, 384, 640, 640, rgba(20, 26, 36, 220), rgb(0, 0, 0));
    c.frame(384, 384, 640, 640, rgb(180, 170, 130), 3);
    button(c, 0, 736, 308, 32, "クレジット", rgb(50, 50, 60), Lit::OnDark);
    button(c, 0, 784, 384, 80, "タイトルへ", rgb(30, 80, 140), Lit::OnDark);
    button(c, 0, 864, 384, 80, "運転記録を保存", rgb(30, 104, 66), Lit::OnDark);
    button(c, 0, 944, 384, 80, "運転記録を再生", rgb(110, 80, 30), Lit::OnDark);
    save("Vd2023a/Vd2023MenuData0.png", c.png());
}

// The options panel, drawn at (905, 216): labels beside the menu buttons, which lie at their screen
// positions less that origin.
void optionsPanel(bool recovery, bool user) {
    Canvas c(1024, 1024, kClear);
    const int ox = 905, oy = 216;
    auto label = [&](int y, const std::string& text) { drawTextLeft(c, kGothic, 22, 14, y - oy, 32, text, kWhite); };
    // An option: its plate and, at its mark (the hit position + (1, 3), 26 x 26), a clear window in a
    // thin frame. The menu fills the mark with the hover colour before it draws this panel over it,
    // so the hover shows only through the window.
    auto choice = [&](int x, int y, int w, const std::string& text) {
        c.plate(x - ox, y - oy, w, 32, rgb(60, 70, 90), rgb(10, 10, 20));
        const int mx = x - ox + 1, my = y - oy + 3;
        for (int j = my; j < my + 26; ++j)
            for (int i = mx; i < mx + 26; ++i) c.px[(size_t)j * c.w + i] = 0;
        c.frame(mx - 1, my - 1, 28, 28, rgb(200, 200, 190), 1);
        drawTextIn(c, kGothic, 20, x - ox + 28, y - oy, w - 30, 32, text, kWhite);
    };
    label(241, "開始時刻");
    choice(1162, 241, 226, recovery ? "始発から（無効）" : "始発から");
    const char* editionTimes[6] = {"08:02", "10:00", "12:30", "15:00", "17:00", "20:00"};
    const char* userTimes[6] = {"08:00", "10:00", "12:00", "15:00", "18:00", "20:00"};
    const char* recoveryTimes[6] = {"08:00", "10:00", "12:00", "15:00", "", ""};
    for (int i = 1; i <= 6; ++i) {
        const char* t = recovery ? recoveryTimes[i - 1] : user ? userTimes[i - 1] : editionTimes[i - 1];
        if (*t) choice(1162 + 234 * ((i - 1) % 3), 284 + 43 * ((i - 1) / 3), 198, t);
    }
    choice(1492, 241, 348, "判定をあまくする");
    label(389, "運転");
    choice(998, 389, 272, "自動１");
    choice(1284, 389, 272, "自動２");
    choice(1580, 389, 272, "遅延回復");
    label(457, "臨時列車");
    const char* levels[4] = {"最大", "多", "中", "少"};
    for (int k = 0; k < 4; ++k) choice(1162 + 165 * k, 457, 150, levels[k]);
    label(517, "閉鎖番線");
    for (int p = 1; p <= 11; ++p) {
        if (p < 11 && !gSt.bansenKind.count(p)) continue;
        if (p == 11) continue;
        choice(1162 + 165 * (p % 4), 517 + 40 * (p / 4), 150, std::to_string(p) + "番線");
    }
    // The level rows: nine steps a row, each with its number low in the cell, since the row's marker
    // (a train picture) stands on the middle of the chosen step.
    const char* rows[3] = {"速度", "音楽", "効果音"};
    const int stepX[9] = {1305, 1355, 1404, 1454, 1504, 1553, 1603, 1653, 1702};
    for (int r = 0; r < 3; ++r) {
        label(684 + 57 * r, rows[r]);
        const int y = 675 + 57 * r - oy;
        c.line(stepX[0] + 25 - ox, y + 25, stepX[8] + 25 - ox, y + 25, 3, rgb(150, 150, 140));
        for (int v = 1; v <= 9; ++v) {
            const int x = stepX[v - 1] - ox;
            c.plate(x + 4, y + 4, 42, 42, rgba(60, 70, 90, 170), rgb(10, 10, 20));
            drawTextIn(c, kGothic, 14, x + 4, y + 30, 42, 16, std::to_string(v), kWhite);
        }
    }
    choice(998, 851, 272, "消音");
    if (!user) choice(1311, 851, 428, "得点を表示しない");
    c.fill(0, 960, 10, 10, rgba(0, 0, 0, 0));
    c.fill(0, 992, 1000, 32, rgba(10, 20, 40, 200));
    drawTextLeft(c, kGothic, 18, 10, 992, 32, "霧岬駅 信号扱所", kWhite);
    // The third panel: how the run-mode row reads, since the manual mode has no button of its own.
    drawTextIn(c, kGothic, 20, 0, 915 - oy, 960, 54, "運転：自動１にも自動２にも印がなければ手動です", kWhite);
    std::string name = recovery ? "3" : "1";
    save("Vd2023a/Vd2023MenuData" + name + (user ? "u" : "") + ".png", c.png());
}

// A list's three strips. The screens draw them over the lower part of each row of slot cells (258,
// 470 and 682 below the panel's top), where a slot's time, title and date stand, so the strips are
// clear there and only mark the panel's edges beside the cells.
void listStrips(Canvas& c) {
    for (int k = 0; k < 3; ++k) {
        c.fill(4, 100 + 52 * k + 6, 10, 40, rgb(120, 110, 80));
        c.fill(1010, 100 + 52 * k + 6, 10, 40, rgb(120, 110, 80));
    }
}

// A list's panel (drawn at its origin): title, hint and the back button (records 84, 100). The lists
// the pause menu saves into show their ten slots as empty frames, since any slot can take the save;
// the menu draws the slots that hold a file over them.
void listBackground(Canvas& c, const std::string& title, const std::string& hint, bool emptySlots) {
    c.plate(0, 256, 1024, 768, rgba(230, 230, 222, 245), rgb(60, 60, 60));
    c.frame(0, 256, 1024, 768, rgb(120, 110, 80), 4);
    drawTextLeft(c, kGothic, 30, 24, 266, 40, title, kBlack);
    drawTextLeft(c, kGothic, 20, 28, 312, 40, hint, rgb(60, 60, 60));
    button(c, 748, 256 + 50, 256, 48, "もどる", rgb(60, 60, 70), Lit::Unlit);
    for (int k = 1; emptySlots && k <= 10; ++k) {
        const int x = 19 + 246 * ((k - 1) % 4), y = 256 + 112 + 212 * ((k - 1) / 4);
        c.frame(x, y, 244, 210, rgb(150, 145, 130), 2);
        drawTextIn(c, kGothic, 20, x, y, 244, 210, std::to_string(k) + "　空き", rgb(120, 115, 100));
    }
}

void listPanel(const std::string& file, const std::string& title, const std::string& hint, bool withSlotLabel) {
    Canvas c(1024, 1024, kClear);
    listStrips(c);
    if (withSlotLabel) {
        c.plate(0, 48, 240, 52, rgb(60, 60, 60), rgb(10, 10, 10));
        drawTextIn(c, kGothic, 20, 0, 48, 240, 52, "空き", kWhite);
    }
    listBackground(c, title, hint, withSlotLabel);
    save("Vd2023a/Vd2023" + file + ".png", c.png());
}

void menuSheets() {
    menuSheet0();
    for (int user = 0; user < 2; ++user) {
        optionsPanel(false, user);
        optionsPanel(true, user);
        Canvas pause(1024, 1024, kClear);
        pause.plate(0, 0, 1024, 640, rgba(20, 26, 36, 230), rgb(0, 0, 0));
        drawTextIn(pause, kGothic, 40, 0, 20, 1024, 60, "一時停止中", kWhite);
        save(std::string("Vd2023a/Vd2023MenuData2") + (user ? "u" : "") + ".png", pause.png());
    }
    listPanel("MenuData4", "ゲームの再開", "再開するゲームを選んでください", false);
    // The pause menu's lists: the lit back button, the tint stretched over the screen, the strips and
    // the save list's panel.
    Canvas five(1024, 1024, kClear);
    button(five, 0, 0, 256, 48, "もどる", rgb(60, 60, 70), Lit::OnLight);
    five.fill(512, 0, 512, 100, rgba(0, 0, 0, 150));
    listStrips(five);
    listBackground(five, "ゲームの保存", "保存する番号を選んでください", true);
    save("Vd2023a/Vd2023MenuData5.png", five.png());
    listPanel("MenuData6", "運転記録の保存", "保存する番号を選んでください", true);
    listPanel("MenuData7", "運転記録の再生", "再生する記録を選んでください", false);
}

// The credits sheet, drawn at (336, 32): the menu puts its back button at (1220, 16) of it, 256 x 48,
// so the sheet reaches 24 pixels past the button's right edge.
void credits() {
    const int w = 1220 + 256 + 24, h = 960;
    Canvas c(w, h, kClear);
    c.plate(0, 0, w, h, rgba(240, 238, 230, 250), rgb(60, 60, 60));
    c.frame(0, 0, w, h, rgb(120, 110, 80), 4);
    drawTextIn(c, kMincho, 48, 0, 80, w, 80, "霧岬駅 信号扱所", kBlack);
    const char* lines[] = {"駅と時刻表：霧岬プロジェクトの創作（実在の駅・列車とは関係ありません）",
                           "絵と音：ビルドのたびにプログラムが描き、合成しています",
                           "文字：IPAフォント（IPAゴシック・IPA明朝）、DejaVu Sans",
                           "遊び方：マウスで列車と番線を選び、キーでも操作できます"};
    for (int i = 0; i < 4; ++i) drawTextIn(c, kGothic, 28, 40, 260 + 90 * i, w - 80, 60, lines[i], rgb(30, 30, 30));
    save("Vd2023a/Vd2023Copyright.png", c.png());
}

// [SECTION] Ending and result pictures

// The completion ending's pictures, behind its movie and after it, are in the grey of the movie's sea
// mist: that ending follows a delay-recovery game that reached its goal at any hour as well as a day
// played to its end, so neither they nor the movie show a dusk or a night sky.
constexpr uint32_t kMistTop = rgb(62, 74, 88), kMistBottom = rgb(132, 142, 150);

// The result screen covers the left of its slides with its panels (x 95 to 915), the right edge with
// its buttons (x 1496 on, from y 726) and the bottom with the score panel (y 910 on); the completion
// slides hold the movie window (928, 162)-(1888, 702). The texts of the slides stand where the screen
// leaves them free; only the farewell picture, shown alone, is centred.
void endingPictures() {
    struct Slide {
        const char* file;
        const char* text;
        uint32_t top, bottom;
        int x, y, w, h, size;
        // Where the station is drawn: right of the panels, under the text, on the slides behind the
        // result screen; none beside the movie window; across the screen on the farewell picture.
        int sx, sy, sw, sh;
    };
    const Slide slides[] = {
        {"M91", "本日の運転、おつかれさまでした", kMistTop, kMistBottom, 928, 712, 560, 80, 30, 0, 0, 0, 0},
        {"M92", "本日の運転はここまでです", rgb(30, 30, 40), rgb(90, 90, 120), 928, 200, 960, 160, 56, 968, 400, 880, 300},
        {"M93", "霧岬駅 信号扱所", rgb(52, 62, 74), rgb(104, 114, 124), 928, 120, 960, 140, 64, 968, 300, 880, 380},
        {"M97", "またのお越しをお待ちしています", rgb(10, 20, 44), rgb(30, 50, 70), 0, 420, 1920, 140, 80, 0, 0, 1920, 0},
    };
    for (const Slide& s : slides) {
        Canvas c(1920, 1024, 0);
        c.gradient(0, 0, 1920, 1024, s.top, s.bottom);
        if (s.sh > 0) stationPictureIn(c, s.sx, s.sy, s.sw, s.sh, rgba(180, 210, 255, 150));
        else if (s.sw > 0) stationPicture(c, 160, 300, 0.85, rgba(255, 255, 255, 60));
        drawTextIn(c, kMincho, s.size, s.x, s.y, s.w, s.h, s.text, kWhite);
        if (std::string(s.file) != "M97") buttonBacking(c, kResultButtons);
        save(std::string("Vd2023a/Vd2023") + s.file + ".png", c.png(false));
    }
    Canvas m95(1920, 1024, kClear);
    m95.fill(0, 0, 1920, 1024, rgba(0, 0, 0, 90));
    drawTextLeft(m95, kMincho, 40, 940, 100, 60, "本日の運転成績", kWhite);
    save("Vd2023a/Vd2023M95.png", m95.png());
    const char* captions[3] = {"定時運行にご協力いただきありがとうございました", "接続列車もきちんと結べました",
                               "ユーザダイヤの運転を終えました"};
    const char* names[3] = {"M95a", "M95b", "M95c"};
    // The captions lie between the panels and the buttons, at the bottom; with the score shown the
    // screen draws them 108 pixels higher, which keeps them above the score panel.
    for (int k = 0; k < 3; ++k) {
        Canvas o(1920, 1024, kClear);
        o.fill(928, 904, 560, 108, rgba(0, 0, 0, 140));
        drawTextIn(o, kGothic, 22, 928, 904, 560, 108, captions[k], kWhite);
        save(std::string("Vd2023a/Vd2023") + names[k] + ".png", o.png());
    }
    // The pause menu's overlay: the game stays visible behind a dimming, with a light band along the
    // row of the menu's buttons, where its dark hint line stands.
    Canvas m98(1920, 1024, 0);
    m98.fill(0, 0, 1920, 460, rgba(10, 20, 44, 120));
    m98.fill(0, 460, 1920, 140, rgba(226, 232, 238, 215));
    m98.fill(0, 600, 1920, 424, rgba(10, 20, 44, 120));
    save("Vd2023a/Vd2023M98.png", m98.png());
}

void resultPanels() {
    Canvas c(1024, 1024, kClear);
    // Dark faces: the game writes the counts over them in light digits.
    const uint32_t kResultFace = rgba(30, 34, 42, 250);
    // Each table's heading band: the screen draws the classes' headings (PngDataC) over it from 120 to
    // 664 of the panel; the panel names the table at its left and heads the total column at 664.
    auto headingBand = [&](int y, int h, const char* name) {
        c.fill(0, y, 800, h, kHeadingBand);
        drawTextLeft(c, kGothic, 18, 14, y, 25, name, kWhite);
        c.fill(664, y + 4, 1, 17, kHeadingRule);
        drawTextIn(c, kGothic, 18, 664, y, 136, 25, "計", kWhite);
    };
    // Platform table: the heading band, with the arrivals (着) and departures (発) of each column
    // under it, and one row of two lines per platform.
    c.plate(0, 0, 800, 576, kResultFace, rgb(60, 60, 60));
    headingBand(0, 44, "番線");
    for (int k = 0; k < 5; ++k) {
        // The arrivals' three digits stand from 68 before the column's x to 14 before it, the
        // departures' from the column's x on (x = 188 + 136 k of the panel).
        drawTextIn(c, kGothic, 15, 188 + 136 * k - 68, 25, 54, 19, "着", rgb(200, 210, 225));
        drawTextIn(c, kGothic, 15, 188 + 136 * k, 25, 54, 19, "発", rgb(200, 210, 225));
    }
    for (int p = 1; p <= 11; ++p) {
        int y = 48 + 48 * (p - 1);
        if (p % 2 == 0) c.fill(0, y - 4, 800, 48, rgb(44, 50, 62));
        if (gSt.bansenKind.count(p)) drawTextLeft(c, kGothic, 20, 16, y - 4, 48, std::to_string(p) + "番線", kWhite);
    }
    // Upper panels for the normal and the delay-recovery modes.
    const char* rowsN[5] = {"定時", "遅延", "遅延分", "大遅延", "大遅延分"};
    c.plate(0, 600, 800, 198, kResultFace, rgb(60, 60, 60));
    headingBand(600, 25, "運転成績");
    // Row labels beside the large score table's rows (46, 88, 116, 144 and 172 below the panel's top).
    const int yN[5] = {46, 88, 116, 144, 172}, yR[4] = {32, 60, 88, 116};
    for (int r = 0; r < 5; ++r) drawTextLeft(c, kGothic, 18, 14, 600 + yN[r], 18, rowsN[r], kWhite);
    c.plate(0, 800, 800, 142, kResultFace, rgb(60, 60, 60));
    headingBand(800, 25, "遅延回復");
    const char* rowsR[4] = {"定時", "定時分", "遅延", "遅延分"};
    for (int r = 0; r < 4; ++r) drawTextLeft(c, kGothic, 18, 14, 800 + yR[r], 18, rowsR[r], kWhite);
    c.gradient(820, 0, 128, 128, rgb(36, 44, 60), rgb(24, 28, 40));
    save("Vd2023a/Vd2023End01.png", c.png());

    Canvas s(800, 1008, kClear);
    // Each strip says what the evaluation picks it for: the early end (0), the operations (1, 13, 18),
    // the busy day (7, 15, 16), the delays (8 to 12, 14, 21), the late close (19, 22, 23) and the delay
    // recovery (3, 4, 6). Strips 2, 17, 20 and 24 to 27 are not picked.
    const char* words[28] = {
        "運転は途中で終わりました", "すべて自動で運転しました", "よい運転でした", "手際よく遅れを取り戻しました",
        "遅延回復を達成した時刻", "最後の列車を見送った時刻", "遅延回復はなりませんでした", "多くの列車を手でさばきました",
        "すべての列車が定時でした", "ほぼ定時で運行しました", "普通列車の遅れが目立ちました", "遅れが目立ちました",
        "遅れが多すぎました", "途中まで手際よく操作しました", "小さな遅れがありました", "多くの列車を自動にまかせました",
        "一日の列車をさばききりました", "もう少しがんばりましょう", "少しだけ操作しました", "終わりが遅くなりました",
        "遅延回復を達成しました", "番線を閉じた中で遅れが出ました", "定時でしたが終わりが遅くなりました",
        "ほぼ定時でしたが終わりが遅くなりました", "自動運転でした", "一部自動運転でした", "手動運転でした", "再現運転でした"};
    for (int k = 0; k < 28; ++k) {
        s.fill(0, 36 * k, 800, 36, rgba(250, 248, 236, 240));
        drawTextLeft(s, kGothic, 24, 16, 36 * k, 36, words[k], rgb(20, 30, 60));
    }
    // Strips 4 and 5 are followed by a time: its digits stand at 518 to 542, 542 to 566, 584 to 608 and
    // 608 to 632 of the strip (28 high from its top); the colon between them is the strip's.
    for (int k : {4, 5}) {
        s.disc(575, 36 * k + 9, 3, rgb(20, 30, 60));
        s.disc(575, 36 * k + 20, 3, rgb(20, 30, 60));
    }
    save("Vd2023a/Vd2023End02.png", s.png());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: VdSamplePictures SOURCES OUTPUT [TEXTS]\n");
        return 2;
    }
    gSt = readSampleStation(argv[1]);
    gOut = argv[2];
    backgrounds();
    overlays();
    for (const char* product : {"Vd2023", "Vd2024", "Vd2025"}) {
        sheetA(product);
        sheetC(product);
        sheetD(product);
    }
    sheetB();
    userSheet();
    trainSheet();
    splash(false);
    splash(true);
    blendMask();
    titlePictures();
    menuSheets();
    credits();
    endingPictures();
    resultPanels();
    // The later editions read their backgrounds, B-Before and title picture under their own code.
    for (const char* product : {"Vd2024", "Vd2025"}) {
        std::string p = product;
        for (const char* name : {"B-01", "B-02", "B-03", "B-04", "B-05", "B-Before"}) {
            const std::string from = "Vd2023a/Vd2023" + std::string(name) + ".png", to = p + "a/" + p + name + ".png";
            std::filesystem::create_directories((std::filesystem::path(gOut) / to).parent_path());
            std::filesystem::copy_file(std::filesystem::path(gOut) / from, std::filesystem::path(gOut) / to,
                                       std::filesystem::copy_options::overwrite_existing);
            gTexts[to] = gTexts[from];
        }
    }
    if (argc == 4) {
        FILE* f = std::fopen(argv[3], "wb");
        for (const auto& [file, texts] : gTexts)
            for (const std::string& text : texts)
                if (f) std::fprintf(f, "%s\t%s\n", file.c_str(), text.c_str());
        if (!f || std::fclose(f) != 0) {
            std::fprintf(stderr, "VdSamplePictures: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
