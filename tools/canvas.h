// A small software canvas for the picture generator: 0xAARRGGBB pixels, boxes, lines, gradients and
// text rendered with FreeType from the installed IPA and DejaVu fonts. Nothing here reads the clock
// or a random source, so the same calls always give the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    Canvas(int width, int height, uint32_t argb = 0);
    // Alpha-blends one pixel (coverage 0..255 scales the colour's own alpha); outside is ignored.
    void blend(int x, int y, uint32_t argb, int coverage = 255);
    void fill(int x, int y, int width, int height, uint32_t argb);
    void frame(int x, int y, int width, int height, uint32_t argb, int thickness = 1);
    // A vertical gradient from top to bottom colour over the rectangle.
    void gradient(int x, int y, int width, int height, uint32_t top, uint32_t bottom);
    // A line of the given width with soft edges.
    void line(double x0, double y0, double x1, double y1, double width, uint32_t argb);
    void disc(double cx, double cy, double r, uint32_t argb);
    // A raised plate: a filled box with a light top-left and a dark bottom-right edge.
    void plate(int x, int y, int width, int height, uint32_t face, uint32_t edge);
    // Copies another canvas onto this one at (x, y), blending by its alpha.
    void draw(const Canvas& other, int x, int y);
    std::string png(bool withAlpha = true) const;
};

enum FontFace { kGothic, kMincho, kLatin, kLatinBold };

// Text of UTF-8 `text` at pixel size `size`. The pen starts at (x, baseline y); returns the advance.
int drawText(Canvas& c, FontFace face, int size, int x, int baseline, const std::string& text, uint32_t argb);
// Width in pixels of the text at that size.
int textWidth(FontFace face, int size, const std::string& text);
// Every text drawn on a canvas since the last call, in the order drawn: what the generated pictures say.
std::vector<std::string> takeDrawnTexts();
// Text centred in the rectangle, shrunk (down to a third) until it fits its width.
void drawTextIn(Canvas& c, FontFace face, int size, int x, int y, int width, int height, const std::string& text,
                uint32_t argb);
// Text that starts at x and is centred vertically in the band y .. y + height.
void drawTextLeft(Canvas& c, FontFace face, int size, int x, int y, int height, const std::string& text, uint32_t argb);

// Colour helpers.
constexpr uint32_t rgb(int r, int g, int b) { return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }
constexpr uint32_t rgba(int r, int g, int b, int a) {
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}
