// SDL backend text: our own map from the game's face names to Debian's font files, SDL2_ttf
// rendering (antialiased or not, with an optional one-pixel edge), and caches of text textures and
// widths so a frame that draws the same texts again converts and renders nothing.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kit/kit.h"
#include "kit/sdl/sdl_internal.h"
#include "kit/text.h"

namespace sdlkit {

namespace {

// [SECTION] face map

// Candidates in order; the first file that opens is used. Every face ends in the Japanese fallback,
// so an unknown face still shows Japanese text.
const char* const kGothicP[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                                "/usr/share/fonts/truetype/ipafont-gothic/ipagp.ttf", nullptr};
const char* const kMinchoP[] = {"/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
                                "/usr/share/fonts/truetype/ipafont-mincho/ipamp.ttf", nullptr};
const char* const kLatinSans[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr};
const char* const kJapaneseFallback[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                                         "/usr/share/fonts/truetype/ipafont-gothic/ipagp.ttf",
                                         "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                         "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
                                         "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
                                         nullptr};

struct FaceEntry {
    const char* face;  // CP932, as the game names it
    const char* const* files;
};
const FaceEntry kFaces[] = {
    {"ＭＳＰゴシック", kGothicP},
    {"ＭＳＰ明朝", kMinchoP},
    {"Tahoma", kLatinSans},
};

int readable(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

// ASCII names match in any case; the Japanese names byte for byte (a CP932 trail byte may look like a
// letter).
int sameFace(const char* given, const char* known) {
    for (const char* p = known; *p; ++p)
        if ((unsigned char)*p >= 0x80) return std::strcmp(given, known) == 0;
    return SDL_strcasecmp(given, known) == 0;
}

const char* firstReadable(const char* const* files) {
    for (; files && *files; ++files)
        if (readable(*files)) return *files;
    return nullptr;
}

// [SECTION] fonts

struct FontPair {
    TTF_Font* font = nullptr;
    TTF_Font* outline = nullptr;  // the edge, for edged types
};

// A Latin face lacks the Japanese glyphs: the characters it has no glyph for are drawn with a Japanese
// font, so a Japanese text in a Latin face still reads whole.
struct SdlFont {
    int live = 0;
    FontPair main;
    FontPair fallback;
    int type = 0;
};

std::vector<SdlFont> fonts;
int ttfUp = 0;

SdlFont* fontOf(int font) {
    if (font < 0 || (size_t)font >= fonts.size() || !fonts[font].live) return nullptr;
    return &fonts[font];
}

int edged(int type) { return type == DX_FONTTYPE_EDGE || type == DX_FONTTYPE_ANTIALIASING_EDGE; }
int antialiased(int type) { return type == DX_FONTTYPE_ANTIALIASING || type == DX_FONTTYPE_ANTIALIASING_EDGE; }

// [SECTION] caches

// Keyed by font, colours and the CP932 bytes; the least recently used entry goes when one is full.
constexpr size_t kCacheEntries = 1024;
constexpr int kEdge = 1;

struct TextEntry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    unsigned lastUse = 0;
    int font = -1;
};
struct WidthEntry {
    int width = 0;
    unsigned lastUse = 0;
    int font = -1;
};

std::map<std::string, TextEntry, std::less<>> textCache;
std::map<std::string, WidthEntry, std::less<>> widthCache;
unsigned useCounter = 0;
std::string keyBuffer;

std::string_view makeKey(int font, uint32_t color, uint32_t edge, const char* text, size_t length) {
    keyBuffer.clear();
    char head[40];
    int n = std::snprintf(head, sizeof head, "%d/%06x/%06x/", font, color, edge);
    keyBuffer.append(head, (size_t)n);
    keyBuffer.append(text, length);
    return keyBuffer;
}

template <typename Map>
void evictOldest(Map& cache) {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    if (oldest == cache.end()) return;
    if constexpr (std::is_same_v<typename Map::mapped_type, TextEntry>) {
        if (oldest->second.tex) SDL_DestroyTexture(oldest->second.tex);
    }
    cache.erase(oldest);
}

void forgetFont(int font) {
    for (auto it = textCache.begin(); it != textCache.end();) {
        if (it->second.font == font) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            it = textCache.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = widthCache.begin(); it != widthCache.end();) {
        if (it->second.font == font)
            it = widthCache.erase(it);
        else
            ++it;
    }
}

SDL_Surface* renderLine(TTF_Font* f, const char* utf8, uint32_t color, int smooth) {
    SDL_Color c{(Uint8)(color >> 16), (Uint8)(color >> 8), (Uint8)color, 255};
    SDL_Surface* s = smooth ? TTF_RenderUTF8_Blended(f, utf8, c) : TTF_RenderUTF8_Solid(f, utf8, c);
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// One run of text in one font: the edge (when the font has one) with the text over it, offset by the
// edge. An ARGB surface, or null.
SDL_Surface* renderRun(const FontPair& p, const char* utf8, uint32_t color, uint32_t edge, int smooth) {
    SDL_Surface* body = renderLine(p.font, utf8, color, smooth);
    if (!body || !p.outline) return body;
    SDL_Surface* rim = renderLine(p.outline, utf8, edge, smooth);
    if (!rim) return body;
    SDL_SetSurfaceBlendMode(body, SDL_BLENDMODE_BLEND);
    SDL_Rect at{kEdge, kEdge, body->w, body->h};
    SDL_BlitSurface(body, nullptr, rim, &at);
    SDL_FreeSurface(body);
    return rim;
}

// The next UTF-8 character of text at i (moved past it).
Uint32 nextChar(const std::string& text, size_t& i) {
    unsigned char c = (unsigned char)text[i++];
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    Uint32 cp = more == 0 ? c : c & (0x3F >> more);
    for (; more > 0 && i < text.size(); --more) cp = cp << 6 | ((unsigned char)text[i++] & 0x3F);
    return cp;
}

struct Run {
    const FontPair* pair;
    std::string text;
};

// The text cut into runs of characters that the same font draws.
std::vector<Run> splitRuns(const SdlFont& f, const std::string& utf8) {
    std::vector<Run> runs;
    if (!f.fallback.font) {
        runs.push_back({&f.main, utf8});
        return runs;
    }
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        Uint32 cp = nextChar(utf8, i);
        const FontPair* pair = cp < 0x80 || TTF_GlyphIsProvided32(f.main.font, cp) ? &f.main : &f.fallback;
        if (runs.empty() || runs.back().pair != pair) runs.push_back({pair, std::string()});
        runs.back().text.append(utf8, start, i - start);
    }
    return runs;
}

SDL_Texture* renderText(const SdlFont& f, const std::string& utf8, uint32_t color, uint32_t edge, int* w, int* h) {
    int smooth = antialiased(f.type);
    std::vector<Run> runs = splitRuns(f, utf8);
    SDL_Surface* result = nullptr;
    if (runs.size() == 1) {
        result = renderRun(*runs[0].pair, utf8.c_str(), color, edge, smooth);
    } else {
        // Side by side on one baseline.
        std::vector<SDL_Surface*> parts;
        int width = 0, height = 0, ascent = 0;
        for (const Run& r : runs) ascent = std::max(ascent, TTF_FontAscent(r.pair->font));
        for (const Run& r : runs) {
            SDL_Surface* part = renderRun(*r.pair, r.text.c_str(), color, edge, smooth);
            parts.push_back(part);
            if (!part) continue;
            width += part->w;
            height = std::max(height, ascent - TTF_FontAscent(r.pair->font) + part->h);
        }
        if (width > 0 && height > 0)
            result = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        int x = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i]) continue;
            if (result) {
                SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);
                SDL_Rect at{x, ascent - TTF_FontAscent(runs[i].pair->font), parts[i]->w, parts[i]->h};
                SDL_BlitSurface(parts[i], nullptr, result, &at);
            }
            x += parts[i]->w;
            SDL_FreeSurface(parts[i]);
        }
    }
    if (!result) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, result);
    *w = result->w;
    *h = result->h;
    SDL_FreeSurface(result);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

int measureText(const SdlFont& f, const std::string& utf8) {
    int width = 0;
    for (const Run& r : splitRuns(f, utf8)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(r.pair->font, r.text.c_str(), &w, &h) == 0) width += w;
    }
    return width;
}

void closePair(FontPair& p) {
    if (p.font) TTF_CloseFont(p.font);
    if (p.outline) TTF_CloseFont(p.outline);
    p = FontPair{};
}

FontPair openPair(const char* file, int size, int thick, int type) {
    FontPair p;
    p.font = TTF_OpenFont(file, size);
    if (!p.font) return p;
    if (edged(type)) {
        p.outline = TTF_OpenFont(file, size);
        if (p.outline) TTF_SetFontOutline(p.outline, kEdge);
    }
    int hinting = antialiased(type) ? TTF_HINTING_LIGHT : TTF_HINTING_MONO;
    for (TTF_Font* f : {p.font, p.outline}) {
        if (!f) continue;
        if (thick >= 7) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        TTF_SetFontHinting(f, hinting);
    }
    return p;
}

}  // namespace

const char* fontFileForFace(const char* faceCp932) {
    for (const FaceEntry& e : kFaces) {
        if (faceCp932 && sameFace(faceCp932, e.face)) {
            if (const char* file = firstReadable(e.files)) return file;
        }
    }
    const char* file = firstReadable(kJapaneseFallback);
    return file ? file : "";
}

int fontsInit() {
    if (!ttfUp && TTF_Init() != 0) return -1;
    ttfUp = 1;
    return 0;
}

void fontsEnd() {
    for (auto& [key, e] : textCache)
        if (e.tex) SDL_DestroyTexture(e.tex);
    textCache.clear();
    widthCache.clear();
    for (SdlFont& f : fonts) {
        closePair(f.main);
        closePair(f.fallback);
        f = SdlFont{};
    }
    fonts.clear();
    if (ttfUp) TTF_Quit();
    ttfUp = 0;
}

int createFont(const char* faceCp932, int size, int thick, int type) {
    if (!ttfUp) return -1;
    const char* file = fontFileForFace(faceCp932);
    if (!*file) return -1;
    SdlFont f;
    f.live = 1;
    f.type = type;
    f.main = openPair(file, size, thick, type);
    if (!f.main.font) return -1;
    const char* japanese = firstReadable(kJapaneseFallback);
    if (japanese && std::strcmp(japanese, file) != 0 && !TTF_GlyphIsProvided32(f.main.font, 0x3042))
        f.fallback = openPair(japanese, size, thick, type);
    size_t slot = 0;
    while (slot < fonts.size() && fonts[slot].live) ++slot;
    if (slot == fonts.size()) fonts.emplace_back();
    fonts[slot] = f;
    return (int)slot;
}

void deleteFont(int font) {
    SdlFont* f = fontOf(font);
    if (!f) return;
    forgetFont(font);
    closePair(f->main);
    closePair(f->fallback);
    *f = SdlFont{};
}

namespace {

// The cached texture of a text, rendered on a miss; null when nothing can be drawn.
TextEntry* cachedText(SdlFont& f, int font, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor) {
    uint32_t edge = f.main.outline ? edgeColor : 0;
    std::string_view key = makeKey(font, color, edge, textCp932, length);
    auto it = textCache.find(key);
    if (it == textCache.end()) {
        std::string utf8 = cp932ToUtf8(std::string(textCp932, length).c_str());
        TextEntry e;
        e.font = font;
        e.tex = utf8.empty() ? nullptr : renderText(f, utf8, color, edge, &e.w, &e.h);
        if (!e.tex) return nullptr;
        if (textCache.size() >= kCacheEntries) evictOldest(textCache);
        it = textCache.emplace(std::string(key), e).first;
    }
    it->second.lastUse = ++useCounter;
    return &it->second;
}

}  // namespace

int textRect(int font, int x, int y, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor,
             SDL_Rect* rect) {
    SdlFont* f = fontOf(font);
    if (!f || !renderer || length == 0) return -1;
    TextEntry* e = cachedText(*f, font, textCp932, length, color, edgeColor);
    if (!e) return -1;
    int at = f->main.outline ? kEdge : 0;
    *rect = SDL_Rect{x - at, y - at, e->w, e->h};
    return 0;
}

void drawText(int, int font, int x, int y, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor) {
    SdlFont* f = fontOf(font);
    if (!f || !renderer || length == 0) return;
    TextEntry* e = cachedText(*f, font, textCp932, length, color, edgeColor);
    if (!e) return;
    int at = f->main.outline ? kEdge : 0;
    SDL_Rect dst{x - at, y - at, e->w, e->h};
    SDL_RenderCopy(renderer, e->tex, nullptr, &dst);
    markTargetDrawn();
}

int textWidth(int font, const char* textCp932, size_t length) {
    SdlFont* f = fontOf(font);
    if (!f || length == 0) return 0;
    std::string_view key = makeKey(font, 0, 0, textCp932, length);
    auto it = widthCache.find(key);
    if (it == widthCache.end()) {
        std::string utf8 = cp932ToUtf8(std::string(textCp932, length).c_str());
        WidthEntry e;
        e.font = font;
        e.width = measureText(*f, utf8);
        if (widthCache.size() >= kCacheEntries) evictOldest(widthCache);
        it = widthCache.emplace(std::string(key), e).first;
    }
    it->second.lastUse = ++useCounter;
    return it->second.width;
}

}  // namespace sdlkit
