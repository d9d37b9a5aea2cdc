// The kit's text: colours, font handles, formatted text and its width, the default font.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/text.h"

namespace {

// Keeps the kit's fonts in a slot table and hands out checked handles of the form tag | generation
// << 16 | slot. fontOf is the one check before any backend call, and every drawing call funnels
// through drawText, which skips the backend when the drawing is only counted. The default font is
// made on first use at defaultSize and dropped when SetFontSize changes that size. kitReleaseFonts
// gives back every backend font; kitResetFontTable also empties the table and restores the size of
// 16.
constexpr int kFontTag = 0x03000000;
constexpr int kTagMask = 0x7F000000;
constexpr int kMaxFonts = 0x10000;

struct Font {
    int live = 0;
    int generation = 0;
    int font = -1;  // the backend's font
};

std::vector<Font> fonts;
int defaultSize = 16;
int defaultFont = -1;  // a kit handle, made when first used

// No font is live while the kit is down (its end lets every one go, and none is made before its
// start), so the lookup alone answers for an ended kit too.
Font* fontOf(int handle) {
    if (handle < 0 || (handle & kTagMask) != kFontTag) return nullptr;
    // The slot is the low 16 bits, which is why the table may hold at most kMaxFonts (0x10000)
    // entries.
    int slot = handle & 0xFFFF;
    if ((size_t)slot >= fonts.size()) return nullptr;
    Font& f = fonts[slot];
    // Only the low 8 bits of the generation are compared, so a handle goes stale once its slot is
    // reused. After 256 reuses the same bits come back round.
    if (!f.live || (f.generation & 0xFF) != ((handle >> 16) & 0xFF)) return nullptr;
    return &f;
}

int drawText(int x, int y, const char* text, size_t length, unsigned int color, int handle, unsigned int edge) {
    Font* f = fontOf(handle);
    if (!f || !text) return -1;
    if (kitCountedOnly(kDrawText)) return 0;
    // Both colours are cut to their low 24 bits, so any top byte the caller passes is dropped.
    activeBackend()->drawText(handle, f->font, x, y, text, length, color & 0xFFFFFF, edge & 0xFFFFFF);
    return 0;
}

int defaultFontHandle() {
    if (!DxLib_IsInit()) return -1;
    // The font is made again when the handle is stale, as after kitReleaseFonts or SetFontSize. On
    // failure the handle stays -1, so the next call tries again.
    if (!fontOf(defaultFont)) defaultFont = CreateFontToHandle("", defaultSize, -1, DX_FONTTYPE_NORMAL);
    return defaultFont;
}

}  // namespace

void kitReleaseFonts() {
    for (Font& f : fonts) {
        if (f.live) activeBackend()->deleteFont(f.font);
        f.live = 0;
    }
    defaultFont = -1;
}

void kitResetFontTable() {
    kitReleaseFonts();
    fonts.clear();
    defaultSize = 16;
}

int CreateFontToHandle(const char* fontName, int size, int thick, int fontType) {
    if (!DxLib_IsInit()) return -1;
    // A size of zero or less takes the current default size, and an unknown font type falls back
    // to the normal type.
    if (size <= 0) size = defaultSize;
    if (fontType < DX_FONTTYPE_NORMAL || fontType > DX_FONTTYPE_ANTIALIASING_EDGE) fontType = DX_FONTTYPE_NORMAL;
    int font = activeBackend()->createFont(fontName ? fontName : "", size, thick, fontType);
    if (font < 0) return -1;
    int slot = -1;
    // A free slot is reused before the table grows. For example, slot 3 made first gives
    // 0x03010003; once it is deleted and made again it gives 0x03020003, so the old handle no
    // longer passes fontOf.
    for (size_t i = 0; i < fonts.size(); ++i)
        if (!fonts[i].live) {
            slot = (int)i;
            break;
        }
    if (slot < 0) {
        // With the table full, the backend font just made is given back before failing.
        if (fonts.size() >= (size_t)kMaxFonts) {
            activeBackend()->deleteFont(font);
            return -1;
        }
        fonts.emplace_back();
        slot = (int)fonts.size() - 1;
    }
    Font& f = fonts[slot];
    f.live = 1;
    f.generation += 1;
    f.font = font;
    return kFontTag | (f.generation & 0xFF) << 16 | slot;
}

int DeleteFontToHandle(int fontHandle) {
    Font* f = fontOf(fontHandle);
    if (!f) return -1;
    activeBackend()->deleteFont(f->font);
    f->live = 0;
    return 0;
}

int DrawStringToHandle(int x, int y, const char* text, unsigned int color, int fontHandle, unsigned int edgeColor) {
    // Only counted: the length is not needed.
    if (text && fontOf(fontHandle) && kitCountedOnly(kDrawText)) return 0;
    return drawText(x, y, text, text ? std::strlen(text) : 0, color, fontHandle, edgeColor);
}

int DrawFormatStringToHandle(int x, int y, unsigned int color, int fontHandle, const char* format, ...) {
    if (!fontOf(fontHandle) || !format) return -1;
    if (kitCountedOnly(kDrawText)) return 0;  // nothing would read the text
    char text[1024];
    va_list args;
    va_start(args, format);
    cp932FormatV(text, sizeof text, format, args);
    va_end(args);
    return drawText(x, y, text, std::strlen(text), color, fontHandle, 0);
}

int GetDrawStringWidthToHandle(const char* text, int strLen, int fontHandle) {
    Font* f = fontOf(fontHandle);
    if (!f || !text || strLen < 0) return -1;
    size_t length = std::strlen(text);
    // A strLen past the terminator still measures only up to the terminator. A shorter strLen is
    // passed to cp932FitLength to choose the measured length.
    if ((size_t)strLen < length) length = cp932FitLength(text, (size_t)strLen);
    return activeBackend()->textWidth(f->font, text, length);
}

int SetFontSize(int size) {
    if (size <= 0) return -1;
    // The default font is deleted only when the size really changes; defaultFontHandle then makes
    // it again at the new size.
    if (size != defaultSize && fontOf(defaultFont)) {
        DeleteFontToHandle(defaultFont);
        defaultFont = -1;
    }
    defaultSize = size;
    return 0;
}

int GetFontSize() { return defaultSize; }

int DrawFormatString(int x, int y, unsigned int color, const char* format, ...) {
    int handle = defaultFontHandle();
    if (handle < 0 || !format) return -1;
    if (kitCountedOnly(kDrawText)) return 0;
    char text[1024];
    va_list args;
    va_start(args, format);
    cp932FormatV(text, sizeof text, format, args);
    va_end(args);
    return drawText(x, y, text, std::strlen(text), color, handle, 0);
}
