// The picture generator's canvas and its FreeType text.
#include "tools/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/support/picture_files.h"

namespace {

// Indexed by FontFace, so the paths must stay in the enum's order: Gothic, Mincho, Latin, Latin
// bold.
const char* const kFontFiles[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// FreeType starts once, on first use, and stays open for the process; if it cannot start, the
// process exits with status 1 rather than drawing nothing.
FT_Library library() {
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib) != 0) {
        std::fprintf(stderr, "canvas: FreeType does not start\n");
        std::exit(1);
    }
    return lib;
}

// Each face is opened on first request and cached for the process, so a missing font file stops
// the run only when a text first needs it.
FT_Face face(FontFace f) {
    static FT_Face faces[4] = {};
    if (!faces[f]) {
        if (FT_New_Face(library(), kFontFiles[f], 0, &faces[f]) != 0) {
            std::fprintf(stderr, "canvas: font %s is missing (tools/install-deps.sh installs it)\n", kFontFiles[f]);
            std::exit(1);
        }
    }
    return faces[f];
}

// The next code point of a UTF-8 text; advances i.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = (unsigned char)s[i++];
    if (c < 0x80) return c;
    // The lead byte gives the number of continuation bytes, and the mask keeps its payload bits:
    // 0xE3 has two extra bytes and keeps 0xE3 & 0x0F = 3. Each continuation byte then adds six
    // bits, and a sequence cut off by the end of the string stops early.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = cp << 6 | ((unsigned char)s[i++] & 0x3F);
    return cp;
}

// Digits and Latin letters come from the Latin face; everything else from the chosen one.
FT_Face faceFor(FontFace f, uint32_t cp) {
    if (cp < 0x80 && (f == kGothic || f == kMincho)) return face(f);
    // Non-ASCII code points asked for in a Latin face fall back to Gothic; every other case uses
    // the chosen face.
    if (cp >= 0x80 && (f == kLatin || f == kLatinBold)) return face(kGothic);
    return face(f);
}

// Filled only when a canvas is drawn on, not when text is measured, and emptied by takeDrawnTexts.
std::vector<std::string> drawnTexts;

// With a null canvas this only measures: glyphs are loaded without bitmaps and nothing is
// recorded. The same routine draws and measures, so drawn widths match measured ones.
int render(Canvas* c, FontFace f, int size, int x, int baseline, const std::string& text, uint32_t argb) {
    if (c) drawnTexts.push_back(text);
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = nextCodePoint(text, i);
        FT_Face ft = faceFor(f, cp);
        // The size is set for every glyph because faces are shared and the face can change from
        // one code point to the next.
        FT_Set_Pixel_Sizes(ft, 0, (FT_UInt)size);
        // A glyph that fails to load is skipped and adds no advance.
        if (FT_Load_Char(ft, cp, c ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0) continue;
        FT_GlyphSlot g = ft->glyph;
        if (c) {
            const FT_Bitmap& b = g->bitmap;
            for (unsigned row = 0; row < b.rows; ++row) {
                for (unsigned col = 0; col < b.width; ++col) {
                    int v = b.buffer[row * (unsigned)b.pitch + col];
                    // bitmap_top is measured upward from the baseline, so the row's y is the
                    // baseline minus bitmap_top plus the row.
                    if (v) c->blend(pen + g->bitmap_left + (int)col, baseline - g->bitmap_top + (int)row, argb, v);
                }
            }
        }
        // The advance is 26.6 fixed point; shifting by six truncates to whole pixels, so 650 gives
        // 10.
        pen += (int)(g->advance.x >> 6);
    }
    return pen - x;
}

// Interpolates each channel, alpha included: t 0 gives a and t 1 gives b. A channel of 0x40 mixed
// halfway to 0xFF gives lround(159.5) = 160.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
        return (uint32_t)std::lround(va + (vb - va) * t) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

}  // namespace

Canvas::Canvas(int width, int height, uint32_t argb) : w(width), h(height), px((size_t)width * height, argb) {}

// Source-over compositing of unpremultiplied colours. Opaque colour at coverage 128 onto an opaque
// pixel gives sa 128, oa 255, and each channel (s*128 + t*127)/255.
void Canvas::blend(int x, int y, uint32_t argb, int coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint32_t& d = px[(size_t)y * w + x];
    int sa = (int)(argb >> 24) * coverage / 255;
    if (sa <= 0) return;
    int da = (int)(d >> 24);
    int oa = sa + da * (255 - sa) / 255;
    if (oa <= 0) return;
    auto ch = [&](int shift) {
        int s = (int)(argb >> shift & 0xFF), t = (int)(d >> shift & 0xFF);
        return (uint32_t)((s * sa + t * da * (255 - sa) / 255) / oa) << shift;
    };
    d = (uint32_t)oa << 24 | ch(16) | ch(8) | ch(0);
}

void Canvas::fill(int x, int y, int width, int height, uint32_t argb) {
    for (int j = std::max(0, y); j < std::min(h, y + height); ++j)
        for (int i = std::max(0, x); i < std::min(w, x + width); ++i) {
            // Opaque colours overwrite directly; translucent ones are composited.
            if ((argb >> 24) == 0xFF) px[(size_t)j * w + i] = argb;
            else blend(i, j, argb);
        }
}

void Canvas::frame(int x, int y, int width, int height, uint32_t argb, int t) {
    // The sides fill only between the top and bottom bars, so no corner pixel is blended twice by
    // a translucent colour.
    fill(x, y, width, t, argb);
    fill(x, y + height - t, width, t, argb);
    fill(x, y + t, t, height - 2 * t, argb);
    fill(x + width - t, y + t, t, height - 2 * t, argb);
}

void Canvas::gradient(int x, int y, int width, int height, uint32_t top, uint32_t bottom) {
    // Row j uses t = j/(height-1), so the first row is exactly top and the last exactly bottom; a
    // one-row gradient is top.
    for (int j = 0; j < height; ++j) fill(x, y + j, width, 1, mix(top, bottom, height > 1 ? (double)j / (height - 1) : 0));
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, uint32_t argb) {
    int minX = (int)std::floor(std::min(x0, x1) - width), maxX = (int)std::ceil(std::max(x0, x1) + width);
    int minY = (int)std::floor(std::min(y0, y1) - width), maxY = (int)std::ceil(std::max(y0, y1) + width);
    double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            // Clamping the projection to the segment gives rounded ends.
            double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            double d = std::sqrt(ex * ex + ey * ey) - width / 2;
            // Coverage ramps over one pixel around the edge: a distance of 0 gives lround(127.5) =
            // 128.
            if (d < 0.5) blend(x, y, argb, d <= -0.5 ? 255 : (int)std::lround((0.5 - d) * 255));
        }
}

// A zero-length line measures distance from the centre, and a width of 2r gives radius r.
void Canvas::disc(double cx, double cy, double r, uint32_t argb) { line(cx, cy, cx, cy, 2 * r, argb); }

void Canvas::plate(int x, int y, int width, int height, uint32_t face, uint32_t edge) {
    fill(x, y, width, height, face);
    fill(x, y, width, 1, mix(face, 0xFFFFFFFFu, 0.5));
    fill(x, y, 1, height, mix(face, 0xFFFFFFFFu, 0.5));
    // The dark edges are drawn last, so they take the bottom-left and top-right corner pixels.
    fill(x, y + height - 1, width, 1, edge);
    fill(x + width - 1, y, 1, height, edge);
}

void Canvas::draw(const Canvas& o, int x, int y) {
    for (int j = 0; j < o.h; ++j)
        for (int i = 0; i < o.w; ++i) blend(x + i, y + j, o.px[(size_t)j * o.w + i]);
}

std::string Canvas::png(bool withAlpha) const { return pngFile(w, h, px, withAlpha); }

int drawText(Canvas& c, FontFace f, int size, int x, int baseline, const std::string& text, uint32_t argb) {
    return render(&c, f, size, x, baseline, text, argb);
}

std::vector<std::string> takeDrawnTexts() {
    std::vector<std::string> texts;
    texts.swap(drawnTexts);
    return texts;
}

int textWidth(FontFace f, int size, const std::string& text) { return render(nullptr, f, size, 0, 0, text, 0); }

void drawTextIn(Canvas& c, FontFace f, int size, int x, int y, int width, int height, const std::string& text,
                uint32_t argb) {
    int s = size;
    while (s > size / 3 && textWidth(f, s, text) > width - 4) --s;
    int tw = textWidth(f, s, text);
    // Treats 72% of the pixel size as the glyph height and centres it: y 0, height 40, size 20
    // gives baseline (40 + 14)/2 = 27.
    int baseline = y + (height + s * 72 / 100) / 2;
    drawText(c, f, s, x + (width - tw) / 2, baseline, text, argb);
}

void drawTextLeft(Canvas& c, FontFace f, int size, int x, int y, int height, const std::string& text, uint32_t argb) {
    drawText(c, f, size, x, y + (height + size * 72 / 100) / 2, text, argb);
}
