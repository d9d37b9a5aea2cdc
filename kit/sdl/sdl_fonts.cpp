// SDL backend text: our own map from the game's face names to Debian's font files, SDL2_ttf
// rendering (antialiased or not, with an optional one-pixel edge), and caches of text textures and
// widths so a frame that draws the same texts again converts and renders nothing.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Tables of fixed slots made when the kit starts, keyed by font, colours and the CP932 bytes, so that a
// new text (the clock of a new minute, a new ticker line) takes a slot and allocates nothing of ours;
// the least recently used entry goes when all are taken. A text longer than a slot holds (longer than
// the kit's formatted texts can be) is not kept.
constexpr int kCacheEntries = 1024;
constexpr size_t kKeyBytes = 1024;
constexpr size_t kBuckets = 4096;  // a power of two, at most a quarter full
constexpr int kEdge = 1;

struct TextValue {
    SDL_Texture* tex = nullptr;  // at least w x h; the text is its top left w x h
    int texW = 0, texH = 0;
    int w = 0, h = 0;
};
struct WidthValue {
    int width = 0;
};

struct Key {
    int font;
    uint32_t color, edge;
    const char* text;
    size_t length;
    uint64_t hash;
};

Key makeKey(int font, uint32_t color, uint32_t edge, const char* text, size_t length) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the key's parts
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ ((const unsigned char*)p)[i]) * 1099511628211ull;
    };
    mix(&font, sizeof font);
    mix(&color, sizeof color);
    mix(&edge, sizeof edge);
    mix(text, length);
    return Key{font, color, edge, text, length, h};
}

template <typename Value>
struct FixedCache {
    struct Slot {
        int used = 0;
        unsigned lastUse = 0;
        uint64_t hash = 0;
        int font = -1;
        uint32_t color = 0, edge = 0;
        size_t length = 0;
        Value value{};
    };
    std::vector<Slot> slots;
    std::vector<int> buckets;  // slot + 1, 0 empty
    // The key bytes of every slot, kKeyBytes a slot. Left unwritten when made: a page of it is touched
    // only when a slot on it is first taken, so the start does not write a megabyte nobody reads yet.
    std::unique_ptr<char[]> texts;

    char* textOf(size_t slot) { return texts.get() + slot * kKeyBytes; }

    void open() {
        slots.assign(kCacheEntries, Slot{});
        buckets.assign(kBuckets, 0);
        if (!texts) texts.reset(new char[(size_t)kCacheEntries * kKeyBytes]);
    }
    void close() {
        std::vector<Slot>().swap(slots);
        std::vector<int>().swap(buckets);
        texts.reset();
    }
    static bool fits(const Key& k) { return k.length <= kKeyBytes; }

    Slot* find(const Key& k) {
        if (buckets.empty() || !fits(k)) return nullptr;
        for (size_t i = k.hash & (kBuckets - 1);; i = (i + 1) & (kBuckets - 1)) {
            int at = buckets[i];
            if (at == 0) return nullptr;
            Slot& e = slots[(size_t)at - 1];
            if (e.hash == k.hash && e.font == k.font && e.color == k.color && e.edge == k.edge &&
                e.length == k.length && std::memcmp(textOf((size_t)at - 1), k.text, k.length) == 0)
                return &e;
        }
    }
    void index(size_t slot) {
        size_t i = slots[slot].hash & (kBuckets - 1);
        while (buckets[i] != 0) i = (i + 1) & (kBuckets - 1);
        buckets[i] = (int)slot + 1;
    }
    void reindex() {
        std::fill(buckets.begin(), buckets.end(), 0);
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].used) index(i);
    }
    // A slot for the key: a free one, or the least recently used one (whose value stays for the caller
    // to use again or free). nullptr when the key cannot be kept.
    Slot* take(const Key& k) {
        if (slots.empty() || !fits(k)) return nullptr;
        size_t pick = 0;
        bool full = true;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].used) {
                pick = i;
                full = false;
                break;
            }
            if (slots[i].lastUse < slots[pick].lastUse) pick = i;
        }
        Slot& e = slots[pick];
        e.used = 1;
        e.hash = k.hash;
        e.font = k.font;
        e.color = k.color;
        e.edge = k.edge;
        e.length = k.length;
        std::memcpy(textOf(pick), k.text, k.length);
        if (full)
            reindex();  // the old key's place in the probe chains goes with it
        else
            index(pick);
        return &e;
    }
    // Every entry of a font goes; release frees a value.
    template <typename Release>
    void forget(int font, Release release) {
        bool any = false;
        for (Slot& e : slots) {
            if (!e.used || e.font != font) continue;
            release(e.value);
            e = Slot{};
            any = true;
        }
        if (any) reindex();
    }
};

FixedCache<TextValue> textCache;
FixedCache<WidthValue> widthCache;
unsigned useCounter = 0;

void releaseText(TextValue& v) {
    if (v.tex) SDL_DestroyTexture(v.tex);
    v = TextValue{};
}

void forgetFont(int font) {
    textCache.forget(font, releaseText);
    widthCache.forget(font, [](WidthValue&) {});
}

// The UTF-8 of a text and of one run of it, in buffers kept from call to call (main thread).
std::vector<char> utf8Text, runText;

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
Uint32 nextChar(const char* text, size_t length, size_t& i) {
    unsigned char c = (unsigned char)text[i++];
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    Uint32 cp = more == 0 ? c : c & (0x3F >> more);
    for (; more > 0 && i < length; --more) cp = cp << 6 | ((unsigned char)text[i++] & 0x3F);
    return cp;
}

// A stretch of the UTF-8 text that one font draws.
struct Run {
    const FontPair* pair;
    size_t at, length;
};
// Kept from call to call (main thread).
std::vector<Run> runs;
std::vector<SDL_Surface*> parts;

// The text cut into runs of characters that the same font draws, into `runs`.
void splitRuns(const SdlFont& f, const char* utf8, size_t length) {
    runs.clear();
    if (!f.fallback.font) {
        runs.push_back(Run{&f.main, 0, length});
        return;
    }
    for (size_t i = 0; i < length;) {
        size_t start = i;
        Uint32 cp = nextChar(utf8, length, i);
        const FontPair* pair = cp < 0x80 || TTF_GlyphIsProvided32(f.main.font, cp) ? &f.main : &f.fallback;
        if (runs.empty() || runs.back().pair != pair) runs.push_back(Run{pair, start, 0});
        runs.back().length = i - runs.back().at;
    }
}

// One run as a terminated text, for the renderer.
const char* runString(const char* utf8, const Run& r) {
    if (runText.size() < r.length + 1) runText.resize(r.length + 1);
    std::memcpy(runText.data(), utf8 + r.at, r.length);
    runText[r.length] = '\0';
    return runText.data();
}

// The text's pixels as one ARGB surface, or null.
SDL_Surface* renderText(const SdlFont& f, const char* utf8, size_t length, uint32_t color, uint32_t edge) {
    int smooth = antialiased(f.type);
    splitRuns(f, utf8, length);
    if (runs.size() == 1) return renderRun(*runs[0].pair, runString(utf8, runs[0]), color, edge, smooth);
    // Side by side on one baseline.
    parts.assign(runs.size(), nullptr);
    int width = 0, height = 0, ascent = 0;
    for (const Run& r : runs) ascent = std::max(ascent, TTF_FontAscent(r.pair->font));
    for (size_t i = 0; i < runs.size(); ++i) {
        parts[i] = renderRun(*runs[i].pair, runString(utf8, runs[i]), color, edge, smooth);
        if (!parts[i]) continue;
        width += parts[i]->w;
        height = std::max(height, ascent - TTF_FontAscent(runs[i].pair->font) + parts[i]->h);
    }
    SDL_Surface* result = nullptr;
    if (width > 0 && height > 0) result = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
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
    return result;
}

// The rendered text into a texture: the value's own when it is large enough, else a new one.
int putText(TextValue& v, SDL_Surface* s) {
    if (!v.tex || v.texW < s->w || v.texH < s->h) {
        releaseText(v);
        v.tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        if (!v.tex) return -1;
        SDL_SetTextureBlendMode(v.tex, SDL_BLENDMODE_BLEND);
        v.texW = s->w;
        v.texH = s->h;
    }
    SDL_Rect part{0, 0, s->w, s->h};
    SDL_LockSurface(s);
    int ok = SDL_UpdateTexture(v.tex, &part, s->pixels, s->pitch) == 0;
    SDL_UnlockSurface(s);
    if (!ok) {
        releaseText(v);
        return -1;
    }
    v.w = s->w;
    v.h = s->h;
    return 0;
}

// The CP932 text as UTF-8 in utf8Text; its length.
size_t toUtf8(const char* textCp932, size_t length) {
    // At most three UTF-8 bytes for each CP932 byte (a replacement character for a bad byte).
    if (utf8Text.size() < 3 * length + 1) utf8Text.resize(3 * length + 1);
    return cp932ToUtf8Into(textCp932, length, utf8Text.data(), utf8Text.size());
}

int measureText(const SdlFont& f, const char* utf8, size_t length) {
    splitRuns(f, utf8, length);
    int width = 0;
    for (const Run& r : runs) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(r.pair->font, runString(utf8, r), &w, &h) == 0) width += w;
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
    textCache.open();
    widthCache.open();
    utf8Text.reserve(3 * kKeyBytes + 1);
    runText.reserve(3 * kKeyBytes + 1);
    runs.reserve(256);
    parts.reserve(256);
    return 0;
}

void fontsEnd() {
    for (auto& e : textCache.slots) releaseText(e.value);
    textCache.close();
    widthCache.close();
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

// A text longer than a cache slot holds: drawn from here, the last one kept.
TextValue outsized;

// The texture of a text, rendered on a miss; null when nothing can be drawn.
TextValue* cachedText(SdlFont& f, int font, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor) {
    uint32_t edge = f.main.outline ? edgeColor : 0;
    Key key = makeKey(font, color, edge, textCp932, length);
    auto* e = textCache.find(key);
    if (e) {
        e->lastUse = ++useCounter;
        return &e->value;
    }
    size_t n = toUtf8(textCp932, length);
    SDL_Surface* s = n == 0 ? nullptr : renderText(f, utf8Text.data(), n, color, edge);
    if (!s) return nullptr;
    e = textCache.take(key);
    TextValue& v = e ? e->value : outsized;
    int put = putText(v, s);
    SDL_FreeSurface(s);
    if (e) e->lastUse = ++useCounter;
    if (put != 0) {
        if (e) *e = {};
        if (e) textCache.reindex();
        return nullptr;
    }
    return &v;
}

}  // namespace

int textRect(int font, int x, int y, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor,
             SDL_Rect* rect) {
    SdlFont* f = fontOf(font);
    if (!f || !renderer || length == 0) return -1;
    TextValue* e = cachedText(*f, font, textCp932, length, color, edgeColor);
    if (!e) return -1;
    int at = f->main.outline ? kEdge : 0;
    *rect = SDL_Rect{x - at, y - at, e->w, e->h};
    return 0;
}

void drawText(int, int font, int x, int y, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor) {
    SdlFont* f = fontOf(font);
    if (!f || !renderer || length == 0) return;
    TextValue* e = cachedText(*f, font, textCp932, length, color, edgeColor);
    if (!e) return;
    int at = f->main.outline ? kEdge : 0;
    SDL_Rect src{0, 0, e->w, e->h};
    SDL_Rect dst{x - at, y - at, e->w, e->h};
    SDL_RenderCopy(renderer, e->tex, &src, &dst);
    markTargetDrawn();
}

int textWidth(int font, const char* textCp932, size_t length) {
    SdlFont* f = fontOf(font);
    if (!f || length == 0) return 0;
    Key key = makeKey(font, 0, 0, textCp932, length);
    if (auto* e = widthCache.find(key)) {
        e->lastUse = ++useCounter;
        return e->value.width;
    }
    size_t n = toUtf8(textCp932, length);
    int width = measureText(*f, utf8Text.data(), n);
    if (auto* e = widthCache.take(key)) {
        e->value.width = width;
        e->lastUse = ++useCounter;
    }
    return width;
}

}  // namespace sdlkit
