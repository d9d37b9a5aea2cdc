// The screen's drawing kept as a list of calls. A frame of the game draws its whole screen again (the
// clear, the background, full-screen overlays, every track node, the texts), while from one frame to the
// next only the clock, the ticker and a few trains change; on the software renderer each full-screen
// layer costs a pass over 8 MB. So the calls drawn into the screen are recorded (the picture and a version
// that changes whenever its pixels change, the rectangles, angle, transparency, sampling, colours, the
// text and its font) and carried out at the flip: compared with the frame before, only the rectangles
// where a call differs are drawn again, each by every call that reaches into it, clipped to it.
//
// What stays exact: a frame is redrawn in part only when it and the frame before both begin with a clear
// of the screen (their pixels then depend on their calls alone) and the screen still holds the frame
// before. A read of the screen (a screen copy, a screenshot), or a change of a picture that the frame
// has already drawn, first carries out the calls recorded so far, and the rest of that frame draws at
// once. Drawings into pictures are always carried out at once.
//
// A frame that does not begin with a clear draws over what the screen held (the result screen's slide, a
// picture not quite opaque, over the frame before). Each call gives each pixel from that pixel and its
// pictures alone, and the renderer gives the same pixels for the same calls over the same pixels; so
// where a frame left a pixel as it was, the same calls drawn over it again leave it so too. After a
// frame without a clear that followed another, the kit compares the screen before and after where it
// drew: the part that changed is still settling, the rest is settled, and so is any part that a call of
// the frame wrote whole from its own picture (a movie's frame copied unblended), since the calls from it
// on give the same pixels there whatever lay beneath. The next such frame is drawn only where it is
// still settling or where its calls differ from the frame before; a frame that repeats the one before
// over a settled screen is not drawn at all.
//
// A fade changes the whole screen every frame, but only in its last call (the blend); the layers under it
// are the same calls each frame. A frame redrawn whole that begins with the same costly calls as the frame
// before keeps the screen as those calls left it (a clear first, so it depends on the calls alone), and
// the next frames that begin with them, their pictures at the same versions, start from a copy of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/sdl/sdl_internal.h"

namespace sdlkit::retained {

namespace {

enum Kind : int { kClear, kImage, kBox, kBlend, kText };

struct Call {
    int kind = kClear;
    KitImageDraw image{};
    KitBlendDraw blend{};
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, fill = 0;  // a box; x1, y1 are also a text's place
    uint32_t color = 0, edge = 0;
    int handle = 0, font = 0;
    uint32_t version = 0, maskVersion = 0;  // of the picture (and the mask), or of the font
    size_t textAt = 0, textLength = 0;      // in the frame's text bytes
    SDL_Rect bounds{};                      // every screen pixel the call can change
    // Drawn clipped, the call gives the pixels of its unclipped drawing inside the clip. The software
    // renderer's stretched copy works its sampling out from the clipped rectangle, so a stretched
    // picture is redrawn whole or not at all.
    int clipSafe = 1;
};

int enabled = -1;  // -1: not yet read from the environment
std::vector<Call> calls, previous;
std::vector<char> text, previousText;
int based = 0;          // this frame's list begins with a clear of the screen
int previousBased = 0;  // the same for the list of the frame the screen shows
int previousKept = 0;   // `previous` describes the screen
int executing = 0;      // this frame's calls are carried out as they come
int target = -1;        // the backend image drawn into, -1 the screen
uint32_t versionCounter = 0;
uint32_t frame = 1;
std::vector<uint32_t> imageVersion, imageSeen, fontVersion, fontSeen;
long redrawn = 0;
// The screen as the first calls of a frame left it (its clear and the layers under a fade), kept while
// frames begin with the same calls, so that a frame redrawn whole takes them in with one copy.
struct Layer {
    SDL_Texture* texture = nullptr;
    std::vector<Call> calls;  // the calls it holds the drawing of, from the frame's clear
    std::vector<char> text;   // their texts' bytes
} layer;
long layersUsed = 0;
// Where the screen may still change when the calls in `previous` are drawn over it again (see above),
// known while unsettledKnown; the screen's pixels before and after such a frame's drawing, where drawn.
int unsettledKnown = 0;
std::vector<uint32_t> pixelsBefore, pixelsAfter;
// What the flip changed in the screen, for the window: the rectangles, or -1 for the whole screen.
SDL_Rect shownRects[32];
int shownCount = -1;

int on() {
    if (enabled < 0) {
        const char* v = std::getenv("VD_SDL_RETAINED");
        enabled = v && std::strcmp(v, "0") == 0 ? 0 : 1;
    }
    return enabled;
}

uint32_t& slot(std::vector<uint32_t>& table, int id) {
    if ((size_t)id >= table.size()) table.resize((size_t)id + 1, 0);
    return table[(size_t)id];
}

uint32_t versionOf(std::vector<uint32_t>& table, int id) { return id < 0 ? 0 : slot(table, id); }
// A new version of a picture or font; its row of the frame marks is made here too, so that drawing
// grows no table.
void bump(std::vector<uint32_t>& table, std::vector<uint32_t>& seenTable, int id) {
    if (id < 0) return;
    slot(table, id) = ++versionCounter;
    slot(seenTable, id);
}
void seen(std::vector<uint32_t>& table, int id) {
    if (id >= 0) slot(table, id) = frame;
}
int seenThisFrame(std::vector<uint32_t>& table, int id) { return id >= 0 && versionOf(table, id) == frame; }

// [SECTION] carrying calls out

void execute(const Call& c, const char* texts) {
    switch (c.kind) {
    case kClear: clearTarget(); break;
    case kImage: sdlkit::drawImage(c.image); break;
    case kBox: sdlkit::drawBox(c.x1, c.y1, c.x2, c.y2, c.color, c.fill); break;
    case kBlend: sdlkit::drawBlend(c.blend); break;
    case kText: sdlkit::drawText(c.handle, c.font, c.x1, c.y1, texts + c.textAt, c.textLength, c.color, c.edge); break;
    default: break;
    }
}

// The renderer's clear ignores the clip rectangle: clipped, the screen's clear is a black fill.
void executeClipped(const Call& c, const SDL_Rect& clip, const char* texts) {
    if (c.kind != kClear) return execute(c, texts);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &clip);
}

// Runs with the screen as the draw target, and the draw target of the game back afterwards.
template <typename F>
void onScreen(F&& work) {
    int was = target;
    if (was != -1) sdlkit::setDrawTarget(-1);
    work();
    if (was != -1) sdlkit::setDrawTarget(was);
}

size_t layerHeld();
void keepLayer(size_t count);
bool blendOverLayer(const Call& c);

// Carries out the frame's calls from its start; `keep` > 0: the screen after that many of them is kept
// as the layer for the frames after.
void executeAll(size_t keep = 0) {
    onScreen([keep] {
        size_t from = layerHeld();
        if (from > 0) {
            layersUsed += 1;
            // A blend over the whole screen right after the layers (a fade's step) is worked out over the
            // kept copy itself, so the copy need not be put on the screen first.
            if (keep > from || from >= calls.size() || !blendOverLayer(calls[from])) {
                SDL_RenderCopy(renderer, layer.texture, nullptr, nullptr);
            } else {
                from += 1;
            }
        }
        if (keep > from) {
            for (; from < keep; ++from) execute(calls[from], text.data());
            keepLayer(keep);
        }
        for (; from < calls.size(); ++from) execute(calls[from], text.data());
    });
}

// The screen must hold what the calls so far draw: carry them out, and the rest of the frame at once.
void materialize() {
    if (executing || calls.empty()) return;
    executeAll();
    executing = 1;
}

// A picture's pixels change (drawn into, copied into, a movie's frame, deleted): a call of this frame
// that drew it must be carried out with its pixels as they were.
void changed(int image) {
    if (image < 0) return;
    if (seenThisFrame(imageSeen, image)) materialize();
    bump(imageVersion, imageSeen, image);
}

// [SECTION] bounds

int toPixel(double v) {
    if (!(v > -1e6)) return -1000000;
    if (!(v < 1e6)) return 1000000;
    return (int)std::floor(v);
}

SDL_Rect inScreen(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screenW);
    y2 = std::min(y2, screenH);
    if (x2 <= x1 || y2 <= y1) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x1, y1, x2 - x1, y2 - y1};
}

SDL_Rect imageBounds(const KitImageDraw& d, int* clipSafe) {
    int mirrored = d.dw < 0 || d.dh < 0;
    if (d.angle == 0.0) {
        double x1 = std::min(d.dx, d.dx + d.dw), x2 = std::max(d.dx, d.dx + d.dw);
        double y1 = std::min(d.dy, d.dy + d.dh), y2 = std::max(d.dy, d.dy + d.dh);
        // A copy that is neither turned nor mirrored takes the renderer's plain path, which stretches
        // whenever the rectangle's size differs from the source's.
        *clipSafe = mirrored || (d.dw == (double)d.sw && d.dh == (double)d.sh);
        return inScreen(toPixel(x1) - 1, toPixel(y1) - 1, toPixel(x2) + 2, toPixel(y2) + 2);
    }
    // Turned around the rectangle's centre; the renderer rounds the turned picture's size up, so a few
    // pixels of margin.
    double cx = d.dx + d.dw / 2, cy = d.dy + d.dh / 2;
    double c = std::fabs(std::cos(d.angle)), s = std::fabs(std::sin(d.angle));
    double hw = std::fabs(d.dw) / 2, hh = std::fabs(d.dh) / 2;
    double ex = hw * c + hh * s, ey = hw * s + hh * c;
    *clipSafe = 1;
    return inScreen(toPixel(cx - ex) - 4, toPixel(cy - ey) - 4, toPixel(cx + ex) + 5, toPixel(cy + ey) + 5);
}

// [SECTION] comparing two frames

bool sameImage(const KitImageDraw& a, const KitImageDraw& b) {
    return a.image == b.image && a.sx == b.sx && a.sy == b.sy && a.sw == b.sw && a.sh == b.sh && a.dx == b.dx &&
           a.dy == b.dy && a.dw == b.dw && a.dh == b.dh && a.angle == b.angle && a.trans == b.trans &&
           a.bilinear == b.bilinear;
}

bool sameBlend(const KitBlendDraw& a, const KitBlendDraw& b) {
    return a.image == b.image && a.sx == b.sx && a.sy == b.sy && a.sw == b.sw && a.sh == b.sh && a.mask == b.mask &&
           a.mx == b.mx && a.my == b.my && a.mw == b.mw && a.mh == b.mh && a.x == b.x && a.y == b.y &&
           a.trans == b.trans && a.border == b.border && a.range == b.range;
}

bool same(const Call& a, const char* aText, const Call& b, const char* bText) {
    if (a.kind != b.kind || a.version != b.version) return false;
    switch (a.kind) {
    case kClear: return true;
    case kImage: return sameImage(a.image, b.image);
    case kBox:
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.color == b.color && a.fill == b.fill;
    case kBlend: return a.maskVersion == b.maskVersion && sameBlend(a.blend, b.blend);
    case kText:
        return a.font == b.font && a.x1 == b.x1 && a.y1 == b.y1 && a.color == b.color && a.edge == b.edge &&
               a.textLength == b.textLength && std::memcmp(aText + a.textAt, bText + b.textAt, a.textLength) == 0;
    default: return false;
    }
}

// The damaged part of the screen as a few rectangles; near ones are joined.
constexpr int kMaxRects = (int)(sizeof shownRects / sizeof shownRects[0]);
constexpr int kJoinDistance = 8;

struct Damage {
    SDL_Rect r[kMaxRects];
    int n = 0;
};
Damage unsettled;

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

bool near(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect grown{a.x - kJoinDistance, a.y - kJoinDistance, a.w + 2 * kJoinDistance, a.h + 2 * kJoinDistance};
    return SDL_HasIntersection(&grown, &b) == SDL_TRUE;
}

long area(const SDL_Rect& r) { return (long)r.w * r.h; }

void add(Damage& d, SDL_Rect a) {
    if (a.w <= 0 || a.h <= 0) return;
    for (int i = 0; i < d.n;) {
        if (near(d.r[i], a)) {
            a = unite(d.r[i], a);
            d.r[i] = d.r[--d.n];
            i = 0;
        } else {
            ++i;
        }
    }
    if (d.n == kMaxRects) {
        // Full: joined with the rectangle that grows least by it.
        int best = 0;
        long growth = -1;
        for (int i = 0; i < d.n; ++i) {
            long g = area(unite(d.r[i], a)) - area(d.r[i]);
            if (growth < 0 || g < growth) {
                growth = g;
                best = i;
            }
        }
        a = unite(d.r[best], a);
        d.r[best] = d.r[--d.n];
        return add(d, a);
    }
    d.r[d.n++] = a;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Pairs the calls of the two lists in order (equal calls only); every call left unpaired damages its
// rectangle. Outside the damage each pixel is then reached by the same calls in the same order in both
// frames, so it is unchanged.
constexpr size_t kLookAhead = 64;

void diff(Damage& d) {
    size_t i = 0, j = 0, n = previous.size(), m = calls.size();
    const char* oldText = previousText.data();
    const char* newText = text.data();
    while (i < n && j < m) {
        if (same(previous[i], oldText, calls[j], newText)) {
            ++i;
            ++j;
            continue;
        }
        size_t k = 1;
        for (; k <= kLookAhead; ++k) {
            if (i + k < n && same(previous[i + k], oldText, calls[j], newText)) {
                for (size_t x = i; x < i + k; ++x) add(d, previous[x].bounds);
                i += k;
                break;
            }
            if (j + k < m && same(previous[i], oldText, calls[j + k], newText)) {
                for (size_t x = j; x < j + k; ++x) add(d, calls[x].bounds);
                j += k;
                break;
            }
        }
        if (k > kLookAhead) {
            add(d, previous[i++].bounds);
            add(d, calls[j++].bounds);
        }
    }
    for (; i < n; ++i) add(d, previous[i].bounds);
    for (; j < m; ++j) add(d, calls[j].bounds);
}

// A call that cannot be drawn clipped and reaches into the damage makes its whole rectangle damaged.
// false when that does not settle.
bool takeInUnclippable(Damage& d) {
    for (int pass = 0; pass < 16; ++pass) {
        bool grew = false;
        for (const Call& c : calls) {
            if (c.clipSafe || c.bounds.w <= 0) continue;
            for (int i = 0; i < d.n; ++i) {
                if (SDL_HasIntersection(&c.bounds, &d.r[i]) && !contains(d.r[i], c.bounds)) {
                    add(d, c.bounds);
                    grew = true;
                    break;
                }
            }
        }
        if (!grew) return true;
    }
    return false;
}

// [SECTION] the kept layer

// How many of this frame's calls the layer holds the drawing of; 0 when it does not hold its start. The
// calls compare with their pictures' and fonts' versions, so a picture drawn into since, or deleted and
// loaded again, does not match.
size_t layerHeld() {
    size_t n = layer.calls.size();
    if (!layer.texture || !based || n == 0 || n > calls.size()) return 0;
    for (size_t i = 0; i < n; ++i)
        if (!same(layer.calls[i], layer.text.data(), calls[i], text.data())) return 0;
    return n;
}

// The call is a blend over the whole screen, drawn over the layer's pixels: true when it drew every pixel.
// (The kit blends over pixels itself only on the software renderer, whose locked texture is its pixels.)
bool blendOverLayer(const Call& c) {
    if (c.kind != kBlend || c.bounds.x != 0 || c.bounds.y != 0 || c.bounds.w != screenW || c.bounds.h != screenH)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(layer.texture, nullptr, &pixels, &pitch) != 0) return false;
    int drawn = sdlkit::drawBlendOver(c.blend, (const uint32_t*)pixels, pitch / 4);
    SDL_UnlockTexture(layer.texture);
    return drawn == 1;
}

void dropLayer() {
    if (layer.texture) SDL_DestroyTexture(layer.texture);
    layer.texture = nullptr;
    layer.calls.clear();
    layer.text.clear();
}

// The screen now holds the drawing of the frame's first `count` calls.
void keepLayer(size_t count) {
    if (!layer.texture) {
        layer.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screenW, screenH);
        if (!layer.texture) return;
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    int read = SDL_LockTexture(layer.texture, nullptr, &pixels, &pitch) == 0 &&
               SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    if (pixels) SDL_UnlockTexture(layer.texture);
    if (!read) return dropLayer();
    layer.calls.assign(calls.begin(), calls.begin() + (long)count);
    layer.text.assign(text.begin(), text.end());
}

// What the calls from `from` to `to` cost the software renderer, roughly in pixels passed over: a copy
// its area, a blended, stretched or turned copy about three times that.
long callsCost(size_t from, size_t to) {
    long cost = 0;
    for (size_t i = from; i < to; ++i) {
        const Call& c = calls[i];
        if (c.kind == kClear) continue;
        int blended = c.kind == kBlend || (c.kind == kImage && ((c.image.trans && !imageIsOpaque(c.image.image)) ||
                                                               !c.clipSafe || c.image.angle != 0.0));
        cost += (blended ? 3 : 1) * area(c.bounds);
    }
    return cost;
}

// The first blend over at least half the screen (a fade's step, whose next frames draw the same calls
// under it); calls.size() when there is none.
size_t firstWideBlend() {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].kind == kBlend && 2 * area(calls[i].bounds) >= (long)screenW * screenH) return i;
    return calls.size();
}

// A frame drawn whole: when it begins with more of the same calls as the frame before than the layer
// holds, or with calls under a wide blend (a fade's first frame), and they cost more than a couple of
// copies of the screen, the screen after them is kept for the next frames (a fade's frames draw the same
// layers under a blend that changes). A layer that this frame does not begin with is dropped.
// The frame's calls drawn again within each rectangle only, over what the screen holds.
void redrawClipped(const Damage& d) {
    onScreen([&] {
        for (int i = 0; i < d.n; ++i) {
            SDL_RenderSetClipRect(renderer, &d.r[i]);
            for (const Call& c : calls)
                if (SDL_HasIntersection(&c.bounds, &d.r[i])) executeClipped(c, d.r[i], text.data());
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    });
}

void redrawWhole() {
    size_t held = layerHeld(), keep = 0;
    auto worth = [held](size_t count) {
        return count > held && count < calls.size() && callsCost(held, count) > 2 * (long)screenW * screenH;
    };
    if (based) {
        size_t shared = 0, n = previousBased ? std::min(previous.size(), calls.size()) : 0;
        while (shared < n && same(previous[shared], previousText.data(), calls[shared], text.data())) ++shared;
        size_t underBlend = held == 0 ? firstWideBlend() : 0;
        if (worth(shared))
            keep = shared;
        else if (worth(underBlend))
            keep = underBlend;
    }
    if (keep == 0 && held == 0) dropLayer();
    executeAll(keep);
    redrawn = (long)screenW * screenH;
}

void redrawDamage() {
    Damage d;
    diff(d);
    bool whole = !takeInUnclippable(d);
    long total = 0;
    for (int i = 0; i < d.n; ++i) total += area(d.r[i]);
    // Past about half the screen the clipped passes cost more than one full redraw.
    if (whole || total * 2 > (long)screenW * screenH) return redrawWhole();
    std::copy(d.r, d.r + d.n, shownRects);
    shownCount = d.n;
    redrawClipped(d);
    redrawn = total;
}

// The screen's pixels in the rectangles, one after another. false when they could not be read.
bool readScreen(const Damage& d, std::vector<uint32_t>& into) {
    size_t n = 0;
    for (int i = 0; i < d.n; ++i) n += (size_t)area(d.r[i]);
    if (into.size() < n) into.resize(n);
    bool read = true;
    onScreen([&] {
        size_t at = 0;
        for (int i = 0; i < d.n && read; ++i) {
            read = SDL_RenderReadPixels(renderer, &d.r[i], SDL_PIXELFORMAT_ARGB8888, into.data() + at, d.r[i].w * 4) == 0;
            at += (size_t)area(d.r[i]);
        }
    });
    return read;
}

// The part of the screen that a call writes whole from its own picture or colour, whatever the screen held
// there (the clear, a filled box, an opaque copy); empty for any other call.
SDL_Rect overwritten(const Call& c) {
    switch (c.kind) {
    case kClear: return SDL_Rect{0, 0, screenW, screenH};
    case kBox:
        if (!c.fill || c.x2 <= c.x1 || c.y2 <= c.y1) return {};
        return inScreen(c.x1, c.y1, c.x2, c.y2);
    case kImage: return screenOverwrittenBy(c.image);
    default: return {};
    }
}

// What the frame changed in r goes on settling only outside the parts that a call of the frame wrote
// whole: there the calls from that one on give their pixels from the calls alone, so the same calls
// drawn again give the same pixels (a movie's frame copied under the result screen's overlay). What is
// left of r goes into d.
void addUnsettled(Damage& d, const SDL_Rect& r) {
    constexpr int kPieces = 16;
    SDL_Rect pieces[kPieces] = {r};
    int n = 1;
    for (const Call& c : calls) {
        SDL_Rect o = overwritten(c);
        if (o.w <= 0 || o.h <= 0) continue;
        SDL_Rect left[kPieces];
        int m = 0;
        bool full = false;
        for (int i = 0; i < n && !full; ++i) {
            const SDL_Rect& p = pieces[i];
            SDL_Rect cut;
            if (!SDL_IntersectRect(&p, &o, &cut)) {
                left[m++] = p;
                continue;
            }
            if (m + 4 > kPieces) {
                full = true;
                break;
            }
            SDL_Rect around[4] = {{p.x, p.y, p.w, cut.y - p.y},
                                  {p.x, cut.y + cut.h, p.w, p.y + p.h - cut.y - cut.h},
                                  {p.x, cut.y, cut.x - p.x, cut.h},
                                  {cut.x + cut.w, cut.y, p.x + p.w - cut.x - cut.w, cut.h}};
            for (const SDL_Rect& a : around)
                if (a.w > 0 && a.h > 0) left[m++] = a;
        }
        if (full) break;  // too many pieces: the rest stays unsettled as it is
        std::copy(left, left + m, pieces);
        n = m;
        if (n == 0) return;
    }
    for (int i = 0; i < n; ++i) add(d, pieces[i]);
}

// A frame without a clear after another (see above): drawn where the screen is still settling and where
// its calls differ from the frame before, clipped there over what the screen holds (the whole screen
// while nothing is known); what changed there is handed to the window and is still settling.
void redrawOver() {
    Damage d;
    if (unsettledKnown) {
        diff(d);
        for (int i = 0; i < unsettled.n; ++i) add(d, unsettled.r[i]);
    }
    long total = 0;
    SDL_Rect all{0, 0, screenW, screenH};
    bool whole = !unsettledKnown || !takeInUnclippable(d);
    if (!whole) {
        for (int i = 0; i < d.n; ++i) total += area(d.r[i]);
        whole = total * 2 > (long)screenW * screenH;
    }
    if (whole) {
        d.n = 0;
        add(d, all);
        total = area(all);
    }
    unsettled.n = 0;
    unsettledKnown = 0;
    redrawn = total;
    shownCount = 0;
    if (d.n == 0) {
        unsettledKnown = 1;  // nothing can change
        return;
    }
    bool compared = readScreen(d, pixelsBefore);
    if (whole) {
        redrawWhole();
    } else {
        redrawClipped(d);
    }
    if (!compared || !readScreen(d, pixelsAfter)) {
        shownCount = -1;
        return;
    }
    // The colours only: the screen's own alpha is never shown, and no drawing's colours depend on it.
    auto differ = [](uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFFFFu) != 0; };
    size_t at = 0;
    for (int i = 0; i < d.n; ++i) {
        const SDL_Rect& r = d.r[i];
        int x1 = r.w, y1 = r.h, x2 = -1, y2 = -1;
        for (int y = 0; y < r.h; ++y) {
            const uint32_t* a = &pixelsBefore[at + (size_t)y * r.w];
            const uint32_t* b = &pixelsAfter[at + (size_t)y * r.w];
            int left = 0, right = r.w - 1;
            while (left < r.w && !differ(a[left], b[left])) ++left;
            if (left == r.w) continue;
            while (!differ(a[right], b[right])) --right;
            x1 = std::min(x1, left);
            x2 = std::max(x2, right);
            y1 = std::min(y1, y);
            y2 = y;
        }
        at += (size_t)area(r);
        if (x2 < 0) continue;
        SDL_Rect changedPart{r.x + x1, r.y + y1, x2 - x1 + 1, y2 - y1 + 1};
        addUnsettled(unsettled, changedPart);
        shownRects[shownCount++] = changedPart;
    }
    unsettledKnown = 1;
}

// A call is carried out at once while the kept drawing is off, and into a picture (whose pixels change).
bool atOnce() {
    if (!on()) return true;
    if (target == -1) return false;
    changed(target);
    return true;
}

void record(Call& c) {
    calls.push_back(c);
    if (executing) execute(calls.back(), text.data());
}

// [SECTION] movies

int movieOpen(std::vector<unsigned char>& bytes, int* width, int* height, int* lengthMs) {
    return sdlkit::movieBackend.open(bytes, width, height, lengthMs);
}
void movieClose(int movie) { sdlkit::movieBackend.close(movie); }
// The movie picture each image holds: a movie is drawn far more often than its pictures change, and a
// showing of the picture the image already holds changes nothing on the screen.
struct MovieGiven {
    int movie = -1, serial = -1;
    uint32_t version = 0;  // the image's version when it took the picture
};
std::vector<MovieGiven> movieGiven;

void movieShowFrame(int movie, int positionMs, int image) {
    if (!on() || image < 0) return sdlkit::movieBackend.showFrame(movie, positionMs, image);
    int serial = movieSerialAt(movie, positionMs);
    if ((size_t)image >= movieGiven.size()) movieGiven.resize((size_t)image + 1);
    MovieGiven& given = movieGiven[(size_t)image];
    if (serial >= 0 && given.movie == movie && given.serial == serial && given.version == versionOf(imageVersion, image))
        return;
    changed(image);
    sdlkit::movieBackend.showFrame(movie, positionMs, image);
    given = MovieGiven{movie, serial, versionOf(imageVersion, image)};
}
void movieStartSound(int movie, int positionMs, int volume) {
    sdlkit::movieBackend.startSound(movie, positionMs, volume);
}
void movieStopSound(int movie) { sdlkit::movieBackend.stopSound(movie); }
void movieSetVolume(int movie, int volume) { sdlkit::movieBackend.setVolume(movie, volume); }

}  // namespace

const KitMovieBackend movieBackend = {movieOpen,       movieClose,     movieShowFrame,
                                      movieStartSound, movieStopSound, movieSetVolume};

// [SECTION] backend entries

// Room for a busy frame's calls and texts, taken when the window opens so that frames do not allocate.
constexpr size_t kCallsReserved = 8192, kTextReserved = 1 << 17;

void reset(int open) {
    calls.clear();
    previous.clear();
    text.clear();
    previousText.clear();
    if (open) {
        calls.reserve(kCallsReserved);
        previous.reserve(kCallsReserved);
        text.reserve(kTextReserved);
        previousText.reserve(kTextReserved);
    } else {
        calls.shrink_to_fit();
        previous.shrink_to_fit();
        text.shrink_to_fit();
        previousText.shrink_to_fit();
    }
    dropLayer();
    layer.calls.shrink_to_fit();
    layer.text.shrink_to_fit();
    based = previousBased = previousKept = executing = 0;
    unsettledKnown = 0;
    if (!open) {
        std::vector<uint32_t>().swap(pixelsBefore);
        std::vector<uint32_t>().swap(pixelsAfter);
    }
    target = -1;
    imageVersion.clear();
    imageSeen.clear();
    movieGiven.clear();
    fontVersion.clear();
    fontSeen.clear();
    redrawn = 0;
}

void setEnabled(int yes) {
    if (on()) materialize();
    // Drawn at once, a picture's change is not noted: nothing kept can be trusted afterwards.
    dropLayer();
    calls.clear();
    text.clear();
    based = executing = previousKept = unsettledKnown = 0;
    enabled = yes ? 1 : 0;
}

long lastRedrawnPixels() { return redrawn; }
long layerRestores() { return layersUsed; }

void clear() {
    if (atOnce()) return clearTarget();
    // What was drawn before is covered: the frame's pixels depend on its calls from here on.
    calls.clear();
    text.clear();
    based = 1;
    Call c;
    c.kind = kClear;
    c.bounds = SDL_Rect{0, 0, screenW, screenH};
    record(c);
}

void flip(void (*present)(const SDL_Rect* rects, int count)) {
    shownCount = -1;
    if (on()) {
        redrawn = 0;
        shownCount = 0;
        if (!calls.empty()) {
            shownCount = -1;
            if (executing || based || previousBased || !previousKept) unsettledKnown = 0;
            if (!executing) {
                if (based && previousBased && previousKept) {
                    redrawDamage();
                } else if (!based && !previousBased && previousKept) {
                    redrawOver();
                } else {
                    redrawWhole();
                }
            }
            std::swap(calls, previous);
            std::swap(text, previousText);
            previousBased = based;
            previousKept = 1;
        }
        // A frame that drew nothing into the screen left it as the frame before.
        calls.clear();
        text.clear();
        based = 0;
        executing = 0;
        ++frame;
    }
    present(shownRects, shownCount);
}

int setDrawTarget(int image) {
    int result = sdlkit::setDrawTarget(image);
    target = drawTargetTexture() == screen ? -1 : image;
    return result;
}

void drawImage(const KitImageDraw& d) {
    if (atOnce()) return sdlkit::drawImage(d);
    Call c;
    c.kind = kImage;
    c.image = d;
    c.version = versionOf(imageVersion, d.image);
    c.bounds = imageBounds(d, &c.clipSafe);
    prepareDraw(d);
    seen(imageSeen, d.image);
    record(c);
}

void drawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill) {
    if (atOnce()) return sdlkit::drawBox(x1, y1, x2, y2, color, fill);
    Call c;
    c.kind = kBox;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    c.color = color;
    c.fill = fill;
    c.bounds = inScreen(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1);
    c.clipSafe = fill;  // a frame's lines are left to the renderer's line clipping: redrawn whole
    record(c);
}

void drawBlend(const KitBlendDraw& d) {
    if (atOnce()) return sdlkit::drawBlend(d);
    Call c;
    c.kind = kBlend;
    c.blend = d;
    c.version = versionOf(imageVersion, d.image);
    c.maskVersion = versionOf(imageVersion, d.mask);
    c.bounds = inScreen(d.x, d.y, d.x + d.sw, d.y + d.sh);
    prepareBlend(d);
    seen(imageSeen, d.image);
    seen(imageSeen, d.mask);
    record(c);
}

void drawText(int handle, int font, int x, int y, const char* textCp932, size_t length, uint32_t color,
              uint32_t edgeColor) {
    if (atOnce()) return sdlkit::drawText(handle, font, x, y, textCp932, length, color, edgeColor);
    SDL_Rect at{};
    if (textRect(font, x, y, textCp932, length, color, edgeColor, &at) != 0) return;  // draws nothing
    Call c;
    c.kind = kText;
    c.handle = handle;
    c.font = font;
    c.x1 = x;
    c.y1 = y;
    c.color = color;
    c.edge = edgeColor;
    c.version = versionOf(fontVersion, font);
    c.textAt = text.size();
    c.textLength = length;
    text.insert(text.end(), textCp932, textCp932 + length);
    c.bounds = inScreen(at.x, at.y, at.x + at.w, at.y + at.h);
    seen(fontSeen, font);
    record(c);
}

void copyToImage(int handle, int x, int y, int w, int h, int image, int dx, int dy) {
    if (on()) {
        if (target == -1) materialize();
        changed(image);
    }
    sdlkit::copyToImage(handle, x, y, w, h, image, dx, dy);
}

void readPixels(int x, int y, int w, int h, uint32_t* argb) {
    if (on() && target == -1) materialize();
    sdlkit::readPixels(x, y, w, h, argb);
}

int savePng(int x, int y, int w, int h, const char* hostPath) {
    if (on()) materialize();
    return sdlkit::savePng(x, y, w, h, hostPath);
}

int loadImage(const unsigned char* bytes, size_t size, int* width, int* height) {
    int image = sdlkit::loadImage(bytes, size, width, height);
    bump(imageVersion, imageSeen, image);
    return image;
}

int createImage(int width, int height, int alpha) {
    int image = sdlkit::createImage(width, height, alpha);
    bump(imageVersion, imageSeen, image);
    return image;
}

void deleteImage(int image) {
    if (on()) changed(image);
    if (image == target) target = -1;
    sdlkit::deleteImage(image);
    bump(imageVersion, imageSeen, image);
}

int createFont(const char* faceCp932, int size, int thick, int type) {
    int font = sdlkit::createFont(faceCp932, size, thick, type);
    bump(fontVersion, fontSeen, font);
    return font;
}

void deleteFont(int font) {
    if (on() && seenThisFrame(fontSeen, font)) materialize();
    sdlkit::deleteFont(font);
    bump(fontVersion, fontSeen, font);
}

}  // namespace sdlkit::retained
