// The kit's pictures: graphic and soft-image handles, the drawing calls and the BMP writer. Handles
// are checked here, so the backends only ever see live images.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/files.h"
#include "kit/kit.h"

namespace {

// [SECTION] handles

// A handle is tag | generation << 16 | slot: a stale handle (its slot reused) is not live.
constexpr int kGraphTag = 0x01000000;
constexpr int kSoftTag = 0x02000000;
constexpr int kTagMask = 0x7F000000;
constexpr int kMaxSlots = 0x10000;

struct Graph {
    int live = 0;
    int generation = 0;
    int image = -1;          // the backend's image
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle of the image this graphic shows
    int isScreen = 0;        // made by MakeScreen: a drawing target
};

struct SoftImage {
    int live = 0;
    int generation = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
};

std::vector<Graph> graphs;
std::vector<SoftImage> softImages;
std::map<int, int> imageUsers;  // backend image -> graphics that show it
int drawTarget = DX_SCREEN_BACK;
int bilinear = 0;

// A movie graphic's play state, by the backend image its frames go into. Its position is
// positionMs while stopped, and the kit's clock minus startMs while it plays.
struct Movie {
    int id = -1;        // the backend's movie
    int lengthMs = 0;
    int playing = 0;
    int startMs = 0;
    int positionMs = 0;
    int shownMs = -1;   // the position whose frame the image holds
    int volume = 10000;
};
std::map<int, Movie> movies;

const KitMovieBackend* movieBackend() { return activeBackend()->movie; }

// Brings the play state up to the clock: a movie that has run its length stops at its end.
void advanceMovie(Movie& m) {
    if (!m.playing) return;
    int at = GetNowCount() - m.startMs;
    if (at < m.positionMs) at = m.positionMs;  // the clock never runs back
    if (at >= m.lengthMs) {
        at = m.lengthMs;
        m.playing = 0;
        movieBackend()->stopSound(m.id);
    }
    m.positionMs = at;
}

// Before a movie graphic is drawn: the frame of its position into its image.
[[gnu::noinline]] void refreshMovieFrame(int image) {
    auto it = movies.find(image);
    if (it == movies.end()) return;
    Movie& m = it->second;
    advanceMovie(m);
    if (m.shownMs == m.positionMs) return;
    movieBackend()->showFrame(m.id, m.positionMs, image);
    m.shownMs = m.positionMs;
}

// Before any graphic is drawn (most are no movie).
void refreshMovie(int image) {
    if (!movies.empty()) refreshMovieFrame(image);
}

void closeMovie(int image) {
    auto it = movies.find(image);
    if (it == movies.end()) return;
    movieBackend()->stopSound(it->second.id);
    movieBackend()->close(it->second.id);
    movies.erase(it);
}

// The movie behind a graphic handle, or nullptr.
Movie* movieOf(int handle);

template <typename T>
int newSlot(std::vector<T>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].live) return (int)i;
    if (table.size() >= (size_t)kMaxSlots) return -1;
    table.emplace_back();
    return (int)table.size() - 1;
}

int makeHandle(int tag, int generation, int slot) { return tag | (generation & 0xFF) << 16 | slot; }

template <typename T>
T* lookup(std::vector<T>& table, int tag, int handle) {
    if (handle < 0 || (handle & kTagMask) != tag) return nullptr;
    int slot = handle & 0xFFFF;
    if ((size_t)slot >= table.size()) return nullptr;
    T& entry = table[slot];
    if (!entry.live || (entry.generation & 0xFF) != ((handle >> 16) & 0xFF)) return nullptr;
    return &entry;
}

// No graphic is live while the kit is down (its end lets every one go, and none is made before its
// start), so the lookup alone answers for an ended kit too.
Graph* graphOf(int handle) { return lookup(graphs, kGraphTag, handle); }
SoftImage* softOf(int handle) { return lookup(softImages, kSoftTag, handle); }

int addGraph(int image, int x, int y, int w, int h, int isScreen) {
    int slot = newSlot(graphs);
    if (slot < 0) return -1;
    Graph& g = graphs[slot];
    g.live = 1;
    g.generation += 1;
    g.image = image;
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.isScreen = isScreen;
    imageUsers[image] += 1;
    return makeHandle(kGraphTag, g.generation, slot);
}

void dropImageUser(int image) {
    auto it = imageUsers.find(image);
    if (it == imageUsers.end()) return;
    if (--it->second > 0) return;
    imageUsers.erase(it);
    closeMovie(image);
    activeBackend()->deleteImage(image);
}

// The size of the current draw target.
void targetSize(int* w, int* h) {
    if (drawTarget != DX_SCREEN_BACK) {
        if (Graph* g = graphOf(drawTarget)) {
            *w = g->w;
            *h = g->h;
            return;
        }
    }
    kitScreenSize(w, h);
}

// Before the live graphic g is drawn: the frame of its movie, and headless without a record the count
// of the drawing. 1 when that was all there was to do.
int countedOnly(int kind, const Graph* g) {
    refreshMovie(g->image);
    return kitCountedOnly(kind);
}

// g is the live graphic of the handle, looked up once by the caller, its movie refreshed. Kept out of
// the drawing calls, so that a drawing that is only counted stays a short call.
[[gnu::noinline]] int drawImage(int kind, const Graph* g, int handle, double dx, double dy, double dw, double dh, double angle,
              int trans) {
    KitImageDraw d{};
    d.handle = handle;
    d.image = g->image;
    d.sx = g->x;
    d.sy = g->y;
    d.sw = g->w;
    d.sh = g->h;
    d.dx = dx;
    d.dy = dy;
    d.dw = dw;
    d.dh = dh;
    d.angle = angle;
    d.trans = trans ? 1 : 0;
    d.bilinear = bilinear;
    d.kind = kind;
    activeBackend()->drawImage(d);
    return 0;
}

// Cuts the corner rectangle (x1, y1)-(x2, y2) to the draw target; 0 when nothing is left.
int clipToTarget(int& x1, int& y1, int& x2, int& y2) {
    int w = 0, h = 0;
    targetSize(&w, &h);
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > w) x2 = w;
    if (y2 > h) y2 = h;
    return x2 > x1 && y2 > y1;
}

// [SECTION] BMP writer

void put16(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    out[at] = (unsigned char)v;
    out[at + 1] = (unsigned char)(v >> 8);
}
void put32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// A 24-bit bottom-up BMP with a 40-byte info header; rows padded to four bytes.
std::vector<unsigned char> encodeBmp24(const SoftImage& s) {
    size_t row = ((size_t)s.w * 3 + 3) & ~(size_t)3;
    size_t dataSize = row * (size_t)s.h;
    std::vector<unsigned char> out(54 + dataSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, (uint32_t)out.size());
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, (uint32_t)s.w);
    put32(out, 22, (uint32_t)s.h);
    put16(out, 26, 1);
    put16(out, 28, 24);
    put32(out, 34, (uint32_t)dataSize);
    put32(out, 38, 2835);  // 72 dpi
    put32(out, 42, 2835);
    for (int y = 0; y < s.h; ++y) {
        unsigned char* p = out.data() + 54 + row * (size_t)(s.h - 1 - y);
        for (int x = 0; x < s.w; ++x) {
            uint32_t c = s.argb[(size_t)y * s.w + x];
            p[3 * x + 0] = (unsigned char)c;
            p[3 * x + 1] = (unsigned char)(c >> 8);
            p[3 * x + 2] = (unsigned char)(c >> 16);
        }
    }
    return out;
}

}  // namespace

// [SECTION] kit-internal

void kitResetGraphicTables() {
    kitReleaseGraphics();
    graphs.clear();
    softImages.clear();
}

int kitLiveGraphCount() {
    int n = 0;
    for (const Graph& g : graphs) n += g.live;
    return n;
}

void kitReleaseGraphics() {
    while (!movies.empty()) closeMovie(movies.begin()->first);
    for (Graph& g : graphs) g.live = 0;
    for (auto& [image, users] : imageUsers) activeBackend()->deleteImage(image);
    imageUsers.clear();
    for (SoftImage& s : softImages) {
        s.live = 0;
        s.argb.clear();
        s.argb.shrink_to_fit();
    }
    drawTarget = DX_SCREEN_BACK;
    bilinear = 0;
}

namespace {

Movie* movieOf(int handle) {
    Graph* g = graphOf(handle);
    if (!g) return nullptr;
    auto it = movies.find(g->image);
    return it == movies.end() ? nullptr : &it->second;
}

// A movie graphic: the backend's movie and an image of its size that takes its frames.
int loadMovie(std::vector<unsigned char>& bytes) {
    const KitMovieBackend* backend = movieBackend();
    int w = 0, h = 0, length = 0;
    int id = backend->open(bytes, &w, &h, &length);
    if (id < 0) return -1;
    int image = w > 0 && h > 0 && length > 0 ? activeBackend()->createImage(w, h, 0) : -1;
    if (image < 0) {
        backend->close(id);
        return -1;
    }
    Movie m;
    m.id = id;
    m.lengthMs = length;
    movies[image] = m;
    int handle = addGraph(image, 0, 0, w, h, 0);
    if (handle < 0) {
        closeMovie(image);
        activeBackend()->deleteImage(image);
        return -1;
    }
    refreshMovie(image);  // the first frame
    return handle;
}

}  // namespace

// [SECTION] graphics

int LoadGraph(const char* fileName) {
    if (!DxLib_IsInit()) return -1;
    std::vector<unsigned char> bytes;
    const int head = activeBackend()->pictureHeadBytes;
    if ((head > 0 ? kitReadFileHead(fileName, bytes, (size_t)head) : kitReadFile(fileName, bytes)) != 0) return -1;
    if (kitLooksLikeMovie(bytes.data(), bytes.size())) {
        if (head > 0 && kitReadFile(fileName, bytes) != 0) return -1;
        return loadMovie(bytes);
    }
    int w = 0, h = 0;
    int image = activeBackend()->loadImage(bytes.data(), bytes.size(), &w, &h);
    if (image < 0) return -1;
    int handle = addGraph(image, 0, 0, w, h, 0);
    if (handle < 0) activeBackend()->deleteImage(image);
    return handle;
}

int DerivationGraph(int x, int y, int width, int height, int srcGraph) {
    Graph* parent = graphOf(srcGraph);
    if (!parent) return -1;
    int x1 = x < 0 ? 0 : x, y1 = y < 0 ? 0 : y;
    int x2 = x + width, y2 = y + height;
    if (x2 > parent->w) x2 = parent->w;
    if (y2 > parent->h) y2 = parent->h;
    if (x2 <= x1 || y2 <= y1) return -1;
    Graph copy = *parent;  // addGraph may move the table
    return addGraph(copy.image, copy.x + x1, copy.y + y1, x2 - x1, y2 - y1, 0);
}

int MakeGraph(int width, int height) {
    if (!DxLib_IsInit() || width <= 0 || height <= 0) return -1;
    int image = activeBackend()->createImage(width, height, 0);
    if (image < 0) return -1;
    int handle = addGraph(image, 0, 0, width, height, 0);
    if (handle < 0) activeBackend()->deleteImage(image);
    return handle;
}

int MakeScreen(int width, int height, int useAlpha) {
    if (!DxLib_IsInit() || width <= 0 || height <= 0) return -1;
    int image = activeBackend()->createImage(width, height, useAlpha ? 1 : 0);
    if (image < 0) return -1;
    int handle = addGraph(image, 0, 0, width, height, 1);
    if (handle < 0) activeBackend()->deleteImage(image);
    return handle;
}

int GetGraphSize(int graph, int* width, int* height) {
    Graph* g = graphOf(graph);
    if (!g) return -1;
    if (width) *width = g->w;
    if (height) *height = g->h;
    return 0;
}

int DeleteGraph(int graph) {
    Graph* g = graphOf(graph);
    if (!g) return -1;
    if (drawTarget == graph) SetDrawScreen(DX_SCREEN_BACK);
    g->live = 0;
    dropImageUser(g->image);
    return 0;
}

int SetDrawScreen(int screen) {
    if (!DxLib_IsInit()) return -1;
    if (screen == DX_SCREEN_BACK) {
        drawTarget = DX_SCREEN_BACK;
        activeBackend()->setDrawTarget(-1);
        return 0;
    }
    Graph* g = graphOf(screen);
    if (!g || !g->isScreen) return -1;
    drawTarget = screen;
    activeBackend()->setDrawTarget(g->image);
    return 0;
}

int SetDrawMode(int mode) {
    if (mode != DX_DRAWMODE_NEAREST && mode != DX_DRAWMODE_BILINEAR) return -1;
    bilinear = mode == DX_DRAWMODE_BILINEAR;
    return 0;
}

int DrawGraph(int x, int y, int graph, int transFlag) {
    Graph* g = graphOf(graph);
    if (!g) return -1;
    if (countedOnly(kDrawGraph, g)) return 0;
    return drawImage(kDrawGraph, g, graph, x, y, g->w, g->h, 0.0, transFlag);
}

int DrawGraphList(const KitGraphAt* list, int n, int transFlag) {
    const KitBackend* b = activeBackend();
    if (movies.empty() && b->countOnly && *b->countOnly) {
        // Only counted: what each DrawGraph would add, without a call apiece.
        int drawn = 0, result = 0;
        for (int k = 0; k < n; ++k) {
            if (graphOf(list[k].graph)) drawn += 1;
            else result = -1;
        }
        b->drawCounts[kDrawGraph] += drawn;
        return result;
    }
    int result = 0;
    for (int k = 0; k < n; ++k)
        if (DrawGraph(list[k].x, list[k].y, list[k].graph, transFlag) != 0) result = -1;
    return result;
}

int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int transFlag) {
    Graph* g = graphOf(graph);
    if (!g) return -1;
    if (countedOnly(kDrawExtend, g)) return 0;
    return drawImage(kDrawExtend, g, graph, x1, y1, x2 - x1, y2 - y1, 0.0, transFlag);
}

int DrawRotaGraph(int x, int y, double extRate, double angle, int graph, int transFlag) {
    Graph* g = graphOf(graph);
    if (!g || !std::isfinite(extRate) || !std::isfinite(angle)) return -1;
    if (countedOnly(kDrawRota, g)) return 0;
    double w = g->w * extRate, h = g->h * extRate;
    return drawImage(kDrawRota, g, graph, x - w / 2.0, y - h / 2.0, w, h, angle, transFlag);
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag) {
    if (!DxLib_IsInit()) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return 0;
    if (kitCountedOnly(kDrawBox)) return 0;
    activeBackend()->drawBox(x1, y1, x2, y2, color & 0xFFFFFF, fillFlag ? 1 : 0);
    return 0;
}

int DrawBlendGraph(int x, int y, int graph, int transFlag, int blendGraph, int borderParam, int borderRange) {
    Graph* g = graphOf(graph);
    Graph* m = graphOf(blendGraph);
    if (!g || !m) return -1;
    if (countedOnly(kDrawBlend, g)) return 0;
    KitBlendDraw d{};
    d.handle = graph;
    d.maskHandle = blendGraph;
    d.image = g->image;
    d.sx = g->x;
    d.sy = g->y;
    d.sw = g->w;
    d.sh = g->h;
    d.mask = m->image;
    d.mx = m->x;
    d.my = m->y;
    d.mw = m->w;
    d.mh = m->h;
    d.x = x;
    d.y = y;
    d.trans = transFlag ? 1 : 0;
    d.border = borderParam < 0 ? 0 : borderParam > 256 ? 256 : borderParam;
    d.range = borderRange < 1 ? 1 : borderRange > 255 ? 255 : borderRange;
    activeBackend()->drawBlend(d);
    return 0;
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph) {
    Graph* g = graphOf(graph);
    if (!g || graph == drawTarget) return -1;
    int dx = x1 < 0 ? -x1 : 0, dy = y1 < 0 ? -y1 : 0;
    if (!clipToTarget(x1, y1, x2, y2)) return -1;
    int w = x2 - x1, h = y2 - y1;
    if (w > g->w - dx) w = g->w - dx;
    if (h > g->h - dy) h = g->h - dy;
    if (w <= 0 || h <= 0) return -1;
    activeBackend()->copyToImage(graph, x1, y1, w, h, g->image, g->x + dx, g->y + dy);
    return 0;
}

int SaveDrawScreenToPNG(int x1, int y1, int x2, int y2, const char* fileName) {
    if (!DxLib_IsInit() || !fileName) return -1;
    int w = 0, h = 0;
    kitScreenSize(&w, &h);
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > w) x2 = w;
    if (y2 > h) y2 = h;
    if (x2 <= x1 || y2 <= y1) return -1;
    return activeBackend()->savePng(x1, y1, x2 - x1, y2 - y1, fileName);
}

int SetMouseDispFlag(int show) {
    if (DxLib_IsInit()) activeBackend()->setMouseVisible(show ? 1 : 0);
    return 0;
}

// [SECTION] soft images

int MakeSoftImage(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return -1;
    int slot = newSlot(softImages);
    if (slot < 0) return -1;
    SoftImage& s = softImages[slot];
    s.live = 1;
    s.generation += 1;
    s.w = width;
    s.h = height;
    s.argb.assign((size_t)width * height, 0xFF000000u);
    return makeHandle(kSoftTag, s.generation, slot);
}

int GetDrawScreenSoftImage(int x1, int y1, int x2, int y2, int softImage) {
    SoftImage* s = softOf(softImage);
    if (!s || !DxLib_IsInit()) return -1;
    int w = x2 - x1, h = y2 - y1;
    if (w > s->w) w = s->w;
    if (h > s->h) h = s->h;
    if (w <= 0 || h <= 0) return -1;
    // Read the whole rectangle (the backend fills what lies outside the target with black), then
    // place it in the image's top-left corner.
    // One buffer kept for the reads: the game loop takes its thumbnail this way once a game minute.
    static std::vector<uint32_t> pixels;
    if (pixels.size() < (size_t)w * h) pixels.resize((size_t)w * h);
    activeBackend()->readPixels(x1, y1, w, h, pixels.data());
    for (int y = 0; y < h; ++y)
        std::memcpy(&s->argb[(size_t)y * s->w], &pixels[(size_t)y * w], (size_t)w * sizeof(uint32_t));
    return 0;
}

int SaveSoftImageToBmp(const char* fileName, int softImage) {
    SoftImage* s = softOf(softImage);
    if (!s || !fileName || !*fileName) return -1;
    std::vector<unsigned char> bytes = encodeBmp24(*s);
    // The thumbnail beside a save or an operation log is a data file like them: written durably.
    return writeWholeFileDurably(fileName, bytes.data(), bytes.size());
}

int DeleteSoftImage(int softImage) {
    SoftImage* s = softOf(softImage);
    if (!s) return -1;
    s->live = 0;
    s->argb.clear();
    s->argb.shrink_to_fit();
    return 0;
}

int GetPixelSoftImage(int softImage, int x, int y, int* r, int* g, int* b) {
    SoftImage* s = softOf(softImage);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return -1;
    uint32_t c = s->argb[(size_t)y * s->w + x];
    if (r) *r = (int)(c >> 16 & 0xFF);
    if (g) *g = (int)(c >> 8 & 0xFF);
    if (b) *b = (int)(c & 0xFF);
    return 0;
}

// [SECTION] movies

int PlayMovieToGraph(int graph, int) {
    Movie* m = movieOf(graph);
    if (!m) return -1;
    advanceMovie(*m);
    if (m->playing) return 0;
    if (m->positionMs >= m->lengthMs) m->positionMs = 0;
    m->playing = 1;
    m->startMs = GetNowCount() - m->positionMs;
    movieBackend()->startSound(m->id, m->positionMs, m->volume);
    return 0;
}

int PauseMovieToGraph(int graph) {
    Movie* m = movieOf(graph);
    if (!m) return -1;
    advanceMovie(*m);
    if (m->playing) movieBackend()->stopSound(m->id);
    m->playing = 0;
    return 0;
}

int GetMovieStateToGraph(int graph) {
    Movie* m = movieOf(graph);
    if (!m) return -1;
    advanceMovie(*m);
    return m->playing;
}

int SetMovieVolumeToGraph(int volume, int graph) {
    Movie* m = movieOf(graph);
    if (!m) return -1;
    m->volume = volume < 0 ? 0 : volume > 10000 ? 10000 : volume;
    movieBackend()->setVolume(m->id, m->volume);
    return 0;
}

int TellMovieToGraph(int graph) {
    Movie* m = movieOf(graph);
    if (!m) return -1;
    advanceMovie(*m);
    return m->positionMs;
}

int GetMovieVolumeToGraph(int graph) {
    Movie* m = movieOf(graph);
    return m ? m->volume : -1;
}
