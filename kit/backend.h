// The seam between the kit's calls and the backend that carries them out (SDL window or headless).
// Only kit/ includes this; the game sees kit.h and win32.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "kit/win32.h"

struct KitWindowSettings {
    int windowed = 1;
    int width = 1920, height = 1024, bits = 32, refreshRate = 60;
    int resizable = 0, fitScreen = 0;
    double scaleX = 1.0, scaleY = 1.0;
    int alwaysRun = 0, multiThread = 0, waitVSync = 1, displayIndex = -1;
    int kitLog = 0;
    int iconId = 0;
    int hasPosition = 0, x = 0, y = 0;  // SetWindowPosition before DxLib_Init
};

// One drawing of (a rectangle of) a backend image. The destination is a rectangle of the draw target
// in pixels; a rotated drawing turns it by `angle` radians clockwise around its centre.
struct KitImageDraw {
    int handle;              // the kit's handle, for the headless backend's record
    int image;               // the backend's image
    int sx, sy, sw, sh;      // source rectangle in the image
    double dx, dy, dw, dh;   // destination rectangle
    double angle;
    int trans;
    int bilinear;
    int kind;                // KitDrawKind, for the record
};

struct KitBlendDraw {
    int handle, maskHandle;
    int image, sx, sy, sw, sh;
    int mask, mx, my, mw, mh;
    int x, y;
    int trans;
    int border, range;
};

// What the headless backend counts and records.
enum KitDrawKind : int {
    kDrawGraph = 0,
    kDrawExtend,
    kDrawRota,
    kDrawBox,
    kDrawBlend,
    kDrawText,
    kDrawClear,
    kDrawFlip,
    kDrawCopyToGraph,
    kDrawCopyToSoft,
    kDrawKinds
};

// A monitor as the backend reports it.
struct KitMonitor {
    Win32Rect bounds;
    Win32Rect work;
    int primary;
};

// Sound, as a backend plays it: the backend's own sound ids (>= 0). The kit keeps the handles, the
// volume and pan of each sound and the record of plays, and calls these under its own lock.
struct KitSoundBackend {
    // 1 when sounds can be played now (the SDL backend's audio device is open).
    int (*ready)();
    // Takes the bytes of an Ogg file (Vorbis or Opus; the backend may keep them) and makes a sound
    // with that many voices. Any thread: the sound-loading worker loads while the main thread plays.
    // -1 when the bytes cannot be played.
    int (*load)(std::vector<unsigned char>& bytes, int voices);
    void (*unload)(int sound);
    // From the start on a voice that is free, or on the voice that started first when all sound;
    // volume 0..255, pan -255 (left) .. 255 (right); loop: again from the start at the end.
    int (*play)(int sound, int volume, int pan, int loop);
    void (*stop)(int sound);
    // The voices that sound now change at once; later plays pass their own values.
    void (*setVolume)(int sound, int volume);
    void (*setPan)(int sound, int pan);
    int (*playing)(int sound);  // 1 while one of its voices sounds
};

// Movies, as a backend plays them: the backend's own movie ids (>= 0). The kit keeps the play state and
// the clock of each movie (its position is the kit's millisecond count since the play began) and asks
// the backend for the picture at a position and for the movie's own sound.
struct KitMovieBackend {
    // Takes the bytes of an MP4 file (the backend may keep them): the picture's size and the length in
    // milliseconds. -1 when the bytes are not a movie it can play.
    int (*open)(std::vector<unsigned char>& bytes, int* width, int* height, int* lengthMs);
    void (*close)(int movie);
    // Puts the frame that shows at positionMs into the image (made by createImage at the movie's size).
    void (*showFrame)(int movie, int positionMs, int image);
    // The movie's sound from positionMs on, at the kit's movie volume 0..10000; stopSound silences it.
    void (*startSound)(int movie, int positionMs, int volume);
    void (*stopSound)(int movie);
    void (*setVolume)(int movie, int volume);
};

struct KitBackend {
    const char* name;
    int (*init)(const KitWindowSettings& settings, const char* titleUtf8);
    void (*end)();
    int (*processMessage)();  // 0, or -1 once the window was closed
    void (*setTitle)(const char* titleUtf8);
    void (*clear)();          // the current draw target
    void (*flip)();
    int (*nowMs)();
    // One short sleep: until nowMs() reaches targetMs, or a few milliseconds when that is further away.
    // The kit's waits loop over it and process messages between the sleeps.
    void (*sleepTowards)(int targetMs);
    // Shows a message box with an OK button (errorIcon: with the error icon) and waits until it is
    // dismissed; 0 when shown, -1 when the backend cannot show one (the kit writes the text out).
    int (*messageBox)(const char* textUtf8, const char* titleUtf8, int errorIcon);

    // Images: the backend's own ids (>= 0). Loading decodes PNG or BMP bytes; a picture without an
    // alpha channel gets alpha 0 on its black pixels (the kit's transparent colour).
    int (*loadImage)(const unsigned char* bytes, size_t size, int* width, int* height);
    int (*createImage)(int width, int height, int alpha);
    void (*deleteImage)(int image);
    int (*setDrawTarget)(int image);  // -1: the back buffer
    void (*drawImage)(const KitImageDraw& draw);
    void (*drawBox)(int x1, int y1, int x2, int y2, uint32_t color, int fill);
    void (*drawBlend)(const KitBlendDraw& draw);
    // Copies the rectangle (x, y, w, h) of the draw target into the image at (dx, dy); from the back
    // buffer the copy is opaque.
    void (*copyToImage)(int handle, int x, int y, int w, int h, int image, int dx, int dy);
    // Reads the rectangle of the draw target as 0xAARRGGBB (alpha 255 from the back buffer); pixels
    // outside the target are black.
    void (*readPixels)(int x, int y, int w, int h, uint32_t* argb);
    // Saves the rectangle of the back buffer as PNG at a host path. -1 when the backend has no pixels.
    int (*savePng)(int x, int y, int w, int h, const char* hostPath);
    void (*setMouseVisible)(int show);

    // Fonts: the backend's own ids. Texts are CP932; the backend converts them.
    int (*createFont)(const char* faceCp932, int size, int thick, int type);
    void (*deleteFont)(int font);
    void (*drawText)(int handle, int font, int x, int y, const char* textCp932, size_t length, uint32_t color,
                     uint32_t edgeColor);
    int (*textWidth)(int font, const char* textCp932, size_t length);

    // Window and monitors. The window calls fail (0) while there is no window.
    int (*getWindowRect)(Win32Rect* rect);
    int (*setWindowPos)(int x, int y);
    int (*monitorCount)();
    int (*monitorInfo)(int index, KitMonitor* monitor);
    int (*cursorPos)(int* x, int* y);
    int (*systemMetric)(int index);

    const KitSoundBackend* sound;
    const KitMovieBackend* movie;

    // 1 while a player's input can still arrive: a window someone can see, or a scripted input that
    // has events left. nullptr counts as 1.
    int (*inputCanArrive)();

    // A backend that draws nowhere unless it keeps a record of the drawings (the headless one) gives
    // its counters here: while *countOnly is 1 the kit adds each drawing of a live picture, box or
    // text to counts[kind] itself and calls none of drawImage, drawBox, drawBlend and drawText (nor
    // formats a text). nullptr for a backend that draws.
    int* drawCounts;
    const int* countOnly;
    // A backend whose clock only its own waits advance (the headless one): the clock is set forward
    // to the given millisecond count when it shows less. The kit's wait then handles the messages
    // once and sets the clock to its end at once, which is what waiting in steps of a millisecond
    // comes to when nothing but the waits moves the clock. nullptr for a real clock.
    void (*advanceClockTo)(int ms);
    // A backend that takes only a picture's size from its header (the headless one) gives the bytes
    // it needs here: the kit reads no more of a picture file (a movie it reads whole). 0: the whole
    // file.
    int pictureHeadBytes;
};

// The headless sound: every load taken, nothing heard. Also what the kit uses while the active
// backend's sound is not ready (no audio device).
const KitSoundBackend* nullSoundBackend();

const KitBackend* nullBackend();
// The SDL backend exists only in programs that link kit_sdl; it registers itself here.
void registerSdlBackend(const KitBackend* backend);

// The backend in use: chosen once, at the first call, from VD_KIT ("null" or "sdl"; unset: sdl when
// it is linked and a display is there, else null). Inline: every drawing asks for it.
extern const KitBackend* kitChosenBackend;
const KitBackend* chooseBackend();
inline const KitBackend* activeBackend() { return kitChosenBackend ? kitChosenBackend : chooseBackend(); }
// Tests and tools force a backend (nullptr: choose again).
void selectBackend(const KitBackend* backend);

// 1 when the active backend only counts drawings now (see KitBackend::drawCounts): the drawing is then
// counted here and needs nothing more.
inline int kitCountedOnly(int kind) {
    const KitBackend* b = activeBackend();
    if (!b->countOnly || !*b->countOnly) return 0;
    b->drawCounts[kind] += 1;
    return 1;
}
const KitBackend* sdlBackendIfLinked();

// ---- what the backends feed back into the kit ----------------------------------------------------

// Input, from the backend's event handling (main thread, inside processMessage).
void kitKeyEvent(int keyCode, int down);
void kitMouseMove(int x, int y);  // drawing-surface pixels
void kitMouseButton(int button, int down, int x, int y);
void kitReleaseAllKeys();          // the window lost the focus
void kitResetInput();              // the kit starts or ends
// Before the window's events are handled: what waited for the end of a read of the click log that is
// over now comes in.
void kitSettleInput();

// The one watcher of a running program (end-to-end tests, scripted players, benchmarks), on either
// backend: called on the main thread right after every clear of the draw screen (kKitScreenCleared: a
// drawing iteration begins, nothing of it drawn yet) and after every screen flip (kKitScreenFlipped),
// with the flips counted so far. It may read the game's records and feed input through the functions
// above or the headless input script; a result other than 0 closes the window, as the player would.
// While one is set, input can always arrive, so a headless menu waits for it. An empty function removes
// it; the kit's reset (kitResetSettings) does too.
enum KitScreenEvent : int { kKitScreenCleared = 0, kKitScreenFlipped = 1 };
using KitScreenHook = std::function<int(int event, int flipCount)>;
void kitSetScreenHook(KitScreenHook hook);

// The processor time this thread has spent inside WaitTimer so far, in
// seconds: benchmarks take it out of a frame's work. Waits on the headless clock are not counted.
double kitCpuSecondsInWaits();

// The drawing surface's size (SetGraphMode).
void kitScreenSize(int* width, int* height);

// The graphic handles live now (loaded, cut, made; a movie's too): what a screen leaves behind shows
// in it (tests, tools).
int kitLiveGraphCount();

// The kit ends: every graphic, soft image, font and sound handle goes.
void kitReleaseGraphics();
void kitReleaseFonts();
void kitReleaseSounds();

// Back to the settings of a program that has just started (the kit must be ended): the window
// settings, title and closed flag, no key held, no click logged, the mouse at (0, 0), the archive settings, the default font size, the graphic, soft
// image and font tables emptied so their handles start again from the first, no message-box, log or
// screen hook. Called by nullResetKit.
void kitResetSettings();
void kitResetAssetSettings();
void kitResetGraphicTables();
void kitResetFontTable();
void kitResetHooks();

// What an MP4 file's boxes say: the size of its first picture track and the movie's length in
// milliseconds. 0, or -1 when the bytes are no MP4 file or a box runs past the end (a cut or damaged
// file). The headless backend plays movies by this alone.
int kitMovieInfo(const unsigned char* bytes, size_t size, int* width, int* height, int* lengthMs);
// 1 when the bytes begin as an MP4 file does (its first box is "ftyp").
int kitLooksLikeMovie(const unsigned char* bytes, size_t size);

// The one place where the kit reads a whole asset file (pictures, sounds, movies) by its
// system path. 0 with the bytes, -1 when the file is missing or unreadable. Any thread.
int kitReadFile(const char* systemPath, std::vector<unsigned char>& bytes);
// The same for the first maxBytes bytes of the file (all of a shorter one).
int kitReadFileHead(const char* systemPath, std::vector<unsigned char>& bytes, size_t maxBytes);
