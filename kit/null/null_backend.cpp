// Headless backend: no window and no sound device. Its clock is virtual: only waits advance it, so a
// headless day runs as fast as the processor allows and the same run always sees the same times.
// Pictures are read for their size only; drawing is counted (and recorded on request); sounds are
// taken as they come and never heard; input comes from a script; the monitors, the cursor and the
// frame sizes are what a test set.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/null.h"
#include "kit/sound.h"
#include "kit/text.h"

namespace {

// [SECTION] state

std::atomic<int> virtualMs{0};
int scriptRead = 0;  // the VD_NULL_INPUT script is read at the first start only

struct NullImage {
    int live = 0;
    int w = 0, h = 0;
};
struct NullFont {
    int live = 0;
    int size = 16;
};

std::vector<NullImage> images;
std::vector<NullFont> fontsTable;

const std::vector<NullMonitor> kDefaultMonitors = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
std::vector<NullMonitor> monitors = kDefaultMonitors;
int cursorX = 960, cursorY = 540;
int frameX = 4, frameY = 4, captionY = 23;

NullWindowState window{};
std::vector<NullInputEvent> inputQueue;
int frames = 0;

constexpr size_t kMaxRecords = 200000;
int counts[kDrawKinds];
int recording = 0;
int countOnly = 1;  // no record kept: the kit counts the drawings itself (KitBackend::drawCounts)
std::vector<NullDrawRecord> records;

// 1 when the drawing went onto the record.
int record(int kind, int handle, int x1, int y1, int x2, int y2, int e1 = 0, int e2 = 0, int mask = -1,
           uint32_t color = 0, const char* text = nullptr, size_t length = 0) {
    if (kind >= 0 && kind < kDrawKinds) counts[kind] += 1;
    if (!recording || records.size() >= kMaxRecords) return 0;
    NullDrawRecord r;
    r.kind = kind;
    r.handle = handle;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.extra1 = e1;
    r.extra2 = e2;
    r.maskHandle = mask;
    r.color = color;
    if (text) r.text.assign(text, length);
    r.srcX = r.srcY = r.srcW = r.srcH = 0;
    records.push_back(std::move(r));
    return 1;
}

// The picture's own rectangle on the record just made.
void recordSource(const KitImageDraw& d) {
    NullDrawRecord& r = records.back();
    r.srcX = d.sx;
    r.srcY = d.sy;
    r.srcW = d.sw;
    r.srcH = d.sh;
}

// [SECTION] picture headers

uint32_t be32(const unsigned char* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
uint32_t le32(const unsigned char* p) { return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]; }
uint32_t le16(const unsigned char* p) { return (uint32_t)p[1] << 8 | p[0]; }

// The bytes of a picture file that pictureSize reads at most.
constexpr int kPictureHeadBytes = 64;

// The size of a PNG or BMP picture from its header; 0 when the bytes are neither.
int pictureSize(const unsigned char* b, size_t n, int* w, int* h) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    long width = 0, height = 0;
    if (n >= 45 && std::memcmp(b, kPng, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        width = (long)be32(b + 16);
        height = (long)be32(b + 20);
    } else if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        uint32_t header = le32(b + 14);
        if (header == 12) {
            width = (long)le16(b + 18);
            height = (long)le16(b + 20);
        } else if (header >= 40 && n >= 54) {
            width = (int32_t)le32(b + 18);
            height = std::labs((long)(int32_t)le32(b + 22));
        }
    }
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return 0;
    *w = (int)width;
    *h = (int)height;
    return 1;
}

// [SECTION] window and frame

void applyInput() {
    size_t kept = 0;
    for (size_t i = 0; i < inputQueue.size(); ++i) {
        const NullInputEvent& e = inputQueue[i];
        if (e.frame > frames) {
            inputQueue[kept++] = e;
            continue;
        }
        switch (e.kind) {
        case kNullKeyDown: kitKeyEvent(e.a, 1); break;
        case kNullKeyUp: kitKeyEvent(e.a, 0); break;
        case kNullMouseMove: kitMouseMove(e.a, e.b); break;
        case kNullMousePress: kitMouseButton(e.c ? e.c : MOUSE_INPUT_LEFT, 1, e.a, e.b); break;
        case kNullMouseRelease: kitMouseButton(e.c ? e.c : MOUSE_INPUT_LEFT, 0, e.a, e.b); break;
        case kNullClose: window.open = 2; break;
        default: break;
        }
    }
    inputQueue.resize(kept);
}

int nullInit(const KitWindowSettings& s, const char* titleUtf8) {
    // The script is the player of the whole program: read once, its frames counted across runs.
    const char* script = std::getenv("VD_NULL_INPUT");
    if (!scriptRead && script && *script && nullLoadInputScript(script) != 0)
        std::fprintf(stderr, "VD_NULL_INPUT: cannot read the script %s\n", script);
    scriptRead = 1;
    int display = s.displayIndex >= 0 && (size_t)s.displayIndex < monitors.size() ? s.displayIndex : 0;
    for (size_t i = 0; s.displayIndex < 0 && i < monitors.size(); ++i)
        if (monitors[i].primary) display = (int)i;
    int clientW = (int)std::lround(s.width * s.scaleX), clientH = (int)std::lround(s.height * s.scaleY);
    int outerW = clientW + 2 * frameX, outerH = clientH + captionY + 2 * frameY;
    Win32Rect b = monitors.empty() ? Win32Rect{0, 0, 1920, 1080} : monitors[display].bounds;
    int x = s.hasPosition ? s.x : b.left + (b.right - b.left - outerW) / 2;
    int y = s.hasPosition ? s.y : b.top + (b.bottom - b.top - outerH) / 2;
    window.open = 1;
    window.rect = {x, y, x + outerW, y + outerH};
    window.display = display;
    window.scale = s.scaleX;
    window.title.reserve(1024);  // the game's captions are shorter: a new one takes no heap memory
    window.title = titleUtf8 ? titleUtf8 : "";
    window.raised = 0;
    window.cursorShown = 0;
    return 0;
}

void nullEnd() {
    for (NullImage& i : images) i.live = 0;
    for (NullFont& f : fontsTable) f.live = 0;
    window.open = 0;
}

// Headless the script is the only player: once it has nothing left, nothing more can happen.
int nullInputCanArrive() { return inputQueue.empty() ? 0 : 1; }

int nullProcessMessage() {
    applyInput();
    return window.open == 2 ? -1 : 0;
}

void nullSetTitle(const char* titleUtf8) { window.title = titleUtf8 ? titleUtf8 : ""; }
void nullClear() {
    record(kDrawClear, -1, 0, 0, 0, 0);
}
void nullFlip() {
    record(kDrawFlip, -1, 0, 0, 0, 0);
    frames += 1;
}
int nullNowMs() { return virtualMs.load(); }
void nullAdvanceClockTo(int ms) {
    int now = virtualMs.load();
    while (now < ms && !virtualMs.compare_exchange_weak(now, ms)) {
    }
}
void nullSleepTowards(int targetMs) { nullAdvanceClockTo(targetMs); }
int nullMessageBox(const char*, const char*, int) { return -1; }

// [SECTION] pictures and drawing

int newImage(int w, int h) {
    size_t slot = 0;
    while (slot < images.size() && images[slot].live) ++slot;
    if (slot == images.size()) images.emplace_back();
    images[slot] = {1, w, h};
    return (int)slot;
}

int nullLoadImage(const unsigned char* bytes, size_t size, int* w, int* h) {
    if (!bytes || !pictureSize(bytes, size, w, h)) return -1;
    return newImage(*w, *h);
}

int nullCreateImage(int w, int h, int) { return newImage(w, h); }

void nullDeleteImage(int image) {
    if (image >= 0 && (size_t)image < images.size()) images[image].live = 0;
}

int nullSetDrawTarget(int) { return 0; }

int toInt(double v) { return (int)std::lround(v); }

void nullDrawImage(const KitImageDraw& d) {
    // Unrecorded, a drawing is only counted: a headless day draws every node each tick, and the
    // record's rounding would be most of its work.
    if (!recording) {
        if (d.kind >= 0 && d.kind < kDrawKinds) counts[d.kind] += 1;
        return;
    }
    int recorded;
    if (d.kind == kDrawRota) {
        double scale = d.sw > 0 ? d.dw / d.sw : 0.0;
        recorded = record(kDrawRota, d.handle, toInt(d.dx + d.dw / 2), toInt(d.dy + d.dh / 2),
                          toInt(d.dx + d.dw), toInt(d.dy + d.dh), toInt(d.angle * 1000.0), toInt(scale * 1000.0));
    } else {
        recorded = record(d.kind, d.handle, toInt(d.dx), toInt(d.dy), toInt(d.dx + d.dw), toInt(d.dy + d.dh));
    }
    if (recorded) recordSource(d);
}

void nullDrawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill) {
    record(kDrawBox, -1, x1, y1, x2, y2, fill, 0, -1, color);
}

void nullDrawBlend(const KitBlendDraw& d) {
    record(kDrawBlend, d.handle, d.x, d.y, d.x + d.sw, d.y + d.sh, d.border, d.range, d.maskHandle);
}

void nullCopyToImage(int handle, int x, int y, int w, int h, int, int, int) {
    record(kDrawCopyToGraph, handle, x, y, x + w, y + h);
}

void nullReadPixels(int x, int y, int w, int h, uint32_t* argb) {
    record(kDrawCopyToSoft, -1, x, y, x + w, y + h);
    for (size_t i = 0; i < (size_t)w * h; ++i) argb[i] = 0xFF000000u;
}

int nullSavePng(int, int, int, int, const char*) { return -1; }
void nullSetMouseVisible(int show) { window.cursorShown = show; }

// [SECTION] text: no glyphs; a width of half the size per single-byte and the size per double-byte
// character, so that centred texts still move with their length.

int nullCreateFont(const char*, int size, int, int) {
    size_t slot = 0;
    while (slot < fontsTable.size() && fontsTable[slot].live) ++slot;
    if (slot == fontsTable.size()) fontsTable.emplace_back();
    fontsTable[slot] = {1, size};
    return (int)slot;
}

void nullDeleteFont(int font) {
    if (font >= 0 && (size_t)font < fontsTable.size()) fontsTable[font].live = 0;
}

int nullTextWidth(int font, const char* text, size_t length) {
    int size = font >= 0 && (size_t)font < fontsTable.size() ? fontsTable[font].size : 16;
    int width = 0;
    for (size_t i = 0; i < length && text[i];) {
        if (isCp932Lead((unsigned char)text[i]) && i + 1 < length && text[i + 1]) {
            width += size;
            i += 2;
        } else {
            width += size / 2;
            i += 1;
        }
    }
    return width;
}

void nullDrawText(int handle, int font, int x, int y, const char* text, size_t length, uint32_t color, uint32_t) {
    record(kDrawText, handle, x, y, x + nullTextWidth(font, text, length), y, 0, 0, -1, color, text, length);
}

// [SECTION] window and monitors

int nullGetWindowRect(Win32Rect* rect) {
    if (!window.open) return 0;
    *rect = window.rect;
    return 1;
}

int nullSetWindowPos(int x, int y) {
    if (!window.open) return 0;
    int w = window.rect.right - window.rect.left, h = window.rect.bottom - window.rect.top;
    window.rect = {x, y, x + w, y + h};
    window.raised = 1;
    return 1;
}

int nullMonitorCount() { return (int)monitors.size(); }

int nullMonitorInfo(int index, KitMonitor* m) {
    if (index < 0 || (size_t)index >= monitors.size()) return 0;
    m->bounds = monitors[index].bounds;
    m->work = monitors[index].work;
    m->primary = monitors[index].primary;
    return 1;
}

int nullCursorPos(int* x, int* y) {
    *x = cursorX;
    *y = cursorY;
    return 1;
}

int nullSystemMetric(int index) {
    switch (index) {
    case SM_CXSIZEFRAME: return frameX;
    case SM_CYSIZEFRAME: return frameY;
    case SM_CYCAPTION: return captionY;
    default: return 0;
    }
}

// [SECTION] sound: every load taken, nothing heard; a play is over at once unless held

struct NullSound {
    int live = 0;
    int voices = 0;
    int sounding = 0;  // voices held sounding
};
// The sound-loading worker loads while the main thread plays: one lock over the table.
std::mutex soundTableMutex;
std::vector<NullSound> soundsTable;
int holdSounds = 0;

int nullSoundReady() { return 1; }

int nullLoadSound(std::vector<unsigned char>&, int voices) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    size_t slot = 0;
    while (slot < soundsTable.size() && soundsTable[slot].live) ++slot;
    if (slot == soundsTable.size()) soundsTable.emplace_back();
    soundsTable[slot] = {1, voices, 0};
    return (int)slot;
}

// With the lock held.
NullSound* nullSound(int sound) {
    return sound >= 0 && (size_t)sound < soundsTable.size() && soundsTable[sound].live ? &soundsTable[sound] : nullptr;
}

void nullUnloadSound(int sound) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    if (NullSound* s = nullSound(sound)) *s = {};
}

int nullPlaySound(int sound, int, int, int) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    NullSound* s = nullSound(sound);
    if (!s) return -1;
    if (holdSounds && s->sounding < s->voices) s->sounding += 1;
    return 0;
}

void nullStopSound(int sound) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    if (NullSound* s = nullSound(sound)) s->sounding = 0;
}

void nullSoundSetting(int, int) {}

int nullSoundPlaying(int sound) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    NullSound* s = nullSound(sound);
    return s && s->sounding > 0;
}

const KitSoundBackend soundBackend = {
    nullSoundReady, nullLoadSound,    nullUnloadSound,  nullPlaySound,
    nullStopSound,  nullSoundSetting, nullSoundSetting, nullSoundPlaying,
};

// [SECTION] movies: read for their size and length; the kit runs them on the virtual clock

std::vector<int> moviesTable;  // 1 for a live movie

int nullOpenMovie(std::vector<unsigned char>& bytes, int* w, int* h, int* lengthMs) {
    if (kitMovieInfo(bytes.data(), bytes.size(), w, h, lengthMs) != 0) return -1;
    size_t slot = 0;
    while (slot < moviesTable.size() && moviesTable[slot]) ++slot;
    if (slot == moviesTable.size()) moviesTable.push_back(0);
    moviesTable[slot] = 1;
    return (int)slot;
}

void nullCloseMovie(int movie) {
    if (movie >= 0 && (size_t)movie < moviesTable.size()) moviesTable[movie] = 0;
}
void nullShowFrame(int, int, int) {}
void nullStartMovieSound(int, int, int) {}
void nullMovieSetting(int) {}
void nullMovieVolume(int, int) {}

const KitMovieBackend movieBackend = {
    nullOpenMovie, nullCloseMovie, nullShowFrame, nullStartMovieSound, nullMovieSetting, nullMovieVolume,
};

const KitBackend backend = {
    "null",          nullInit,          nullEnd,           nullProcessMessage, nullSetTitle,
    nullClear,       nullFlip,          nullNowMs,         nullSleepTowards,   nullMessageBox,
    nullLoadImage,   nullCreateImage,   nullDeleteImage,   nullSetDrawTarget,  nullDrawImage,
    nullDrawBox,     nullDrawBlend,     nullCopyToImage,   nullReadPixels,     nullSavePng,
    nullSetMouseVisible, nullCreateFont, nullDeleteFont,   nullDrawText,       nullTextWidth,
    nullGetWindowRect, nullSetWindowPos, nullMonitorCount, nullMonitorInfo,    nullCursorPos,
    nullSystemMetric, &soundBackend,      &movieBackend,      nullInputCanArrive,
    counts,          &countOnly,        nullAdvanceClockTo, kPictureHeadBytes,
};

}  // namespace

const KitBackend* nullBackend() { return &backend; }
const KitSoundBackend* nullSoundBackend() { return &soundBackend; }

// [SECTION] controls for tests

void nullSetMonitors(const std::vector<NullMonitor>& list) { monitors = list; }
void nullSetCursorPos(int x, int y) {
    cursorX = x;
    cursorY = y;
}
void nullSetFrameMetrics(int fx, int fy, int caption) {
    frameX = fx;
    frameY = fy;
    captionY = caption;
}

void nullHoldSounds(int on) {
    std::lock_guard<std::mutex> guard(soundTableMutex);
    holdSounds = on ? 1 : 0;
    if (!on)
        for (NullSound& s : soundsTable) s.sounding = 0;
}

void nullResetBackend() {
    nullHoldSounds(0);
    monitors = kDefaultMonitors;
    cursorX = 960;
    cursorY = 540;
    frameX = 4;
    frameY = 4;
    captionY = 23;
    inputQueue.clear();
    frames = 0;
    nullRecordDraws(0);
    nullClearDrawLog();
}

void nullResetKit() {
    DxLib_End();
    selectBackend(nullBackend());
    nullResetBackend();
    virtualMs = 0;
    scriptRead = 0;
    images.clear();
    fontsTable.clear();
    window = NullWindowState{};
    kitResetSettings();
    clearSoundPlays();
}

NullWindowState nullWindowState() { return window; }

void nullQueueInput(const NullInputEvent& event) { inputQueue.push_back(event); }

int nullLoadInputScript(const char* hostPath) {
    std::ifstream in(hostPath ? hostPath : "");
    if (!in) return -1;
    std::vector<NullInputEvent> parsed;
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        NullInputEvent e{};
        std::string verb;
        if (!(words >> e.frame)) {
            std::string rest;
            if (std::istringstream(line) >> rest) return -1;  // a line that is not blank
            continue;
        }
        if (!(words >> verb)) return -1;
        int ok = 1;
        if (verb == "keydown" || verb == "keyup" || verb == "tap") {
            e.kind = verb == "keyup" ? kNullKeyUp : kNullKeyDown;
            ok = (bool)(words >> e.a) && e.a > 0 && e.a < 256;
        } else if (verb == "move") {
            e.kind = kNullMouseMove;
            ok = (bool)(words >> e.a >> e.b);
        } else if (verb == "press" || verb == "release" || verb == "click") {
            e.kind = verb == "release" ? kNullMouseRelease : kNullMousePress;
            ok = (bool)(words >> e.a >> e.b);
            if (!(words >> e.c)) e.c = MOUSE_INPUT_LEFT;
        } else if (verb == "close") {
            e.kind = kNullClose;
        } else {
            ok = 0;
        }
        if (!ok || e.frame < 0) return -1;
        parsed.push_back(e);
        // A tap or a click goes down and up again in the same frame, before the game reads it.
        if (verb == "tap" || verb == "click") {
            e.kind = verb == "tap" ? kNullKeyUp : kNullMouseRelease;
            parsed.push_back(e);
        }
    }
    for (const NullInputEvent& e : parsed) inputQueue.push_back(e);
    return 0;
}

int nullFrameCount() { return frames; }

int nullDrawCount(int kind) { return kind >= 0 && kind < kDrawKinds ? counts[kind] : 0; }
void nullRecordDraws(int on) {
    recording = on;
    countOnly = on ? 0 : 1;
}
const std::vector<NullDrawRecord>& nullDrawLog() { return records; }
void nullClearDrawLog() {
    records.clear();
    std::memset(counts, 0, sizeof counts);
}
