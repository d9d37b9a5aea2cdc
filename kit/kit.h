// The game-kit services the game calls: set-up, frame, time, pictures and drawing, soft images, text,
// input (sound and the file layer are added beside these as the screens need them).
//
// Every call is made from the main thread unless it says otherwise, and none of them blocks unless it
// says so. Handles are ints, -1 is a failure, and every call that takes a handle ignores -1 (and any
// other handle that is not live): a picture that failed to load simply draws nothing. Texts are code
// page 932. Positions are pixels of the drawing surface (1920x1024, the size SetGraphMode gives); the
// window shows that surface scaled to its own size.
#pragma once

#include <cstdint>

// ---- set-up (called by the start-up of a run, before DxLib_Init) ---------------------------------

int ChangeWindowMode(int windowed);                 // 1: window, 0: full screen
int SetMainWindowText(const char* title);           // the window's title; may be called at any time
int SetGraphMode(int width, int height, int bits, int refreshRate);
int SetWindowSizeChangeEnableFlag(int enable, int fitScreen);
int SetWindowSizeExtendRate(double scaleX, double scaleY);  // scaleY < 0: the same as scaleX
int SetAlwaysRunFlag(int flag);
int SetOutApplicationLogValidFlag(int flag);        // the kit's own log, here on stderr at debug level
int SetMultiThreadFlag(int flag);
int SetWaitVSyncFlag(int flag);
int SetUseDisplayIndex(int index);
int SetWindowIconID(int resourceId);                // kept for the record; there are no resources here
// The window's outer top-left corner on the desktop. Before DxLib_Init it is remembered for the
// window's creation; afterwards the window moves at once.
int SetWindowPosition(int x, int y);

// Starts the kit: opens the window (or the headless surface). 0 success, -1 failure (fatal for a run).
int DxLib_Init();
// Ends the kit and every handle made since DxLib_Init. Safe to call when the kit is not up.
int DxLib_End();
// 1 while the kit is up.
int DxLib_IsInit();
// The main window for the Win32-shaped window calls (kit/win32.h); -1 while the kit is not up.
int GetMainWindowHandle();
// The number of displays (1 headless unless a test scripted more). May be called before DxLib_Init.
int GetDisplayNum();

// ---- frame ----------------------------------------------------------------------------------------

// Handles the window's events; 0 normally, -1 once the window was closed (and every call after that).
int ProcessMessage();
// Clears the current draw screen: the back buffer to black, a drawing target to transparent black.
int ClearDrawScreen();
// Shows the back buffer. With VD_SCREENSHOT=<file.png> in the environment the SDL backend saves the
// shown screen as PNG at the flip numbered VD_SCREENSHOT_FRAME (counted from 1 after DxLib_Init), or
// when the kit ends if that is not set. Whether a flip is shot is decided from the environment as it
// was at DxLib_Init.
int ScreenFlip();

// ---- time -----------------------------------------------------------------------------------------

// Milliseconds since an arbitrary start. Headless this is a virtual clock that only waits advance,
// so a headless run is as fast as the processor allows and repeatable.
int GetNowCount();
// Waits ms milliseconds while processing messages; returns early (-1) when the window must close.
int WaitTimer(int ms);

struct DateData {
    int Year, Mon, Day, Hour, Min, Sec;
};
// The local date and time of the wall clock (thread-safe; the log calls it from both threads).
int GetDateTime(DateData* out);

// ---- pictures and drawing (main thread; called by the start-up and every screen) -----------------

constexpr int DX_SCREEN_BACK = -2;     // SetDrawScreen: the back buffer
constexpr int DX_DRAWMODE_NEAREST = 0;
constexpr int DX_DRAWMODE_BILINEAR = 1;

// Loads a PNG or BMP picture through the kit's file layer (system path). A picture without an alpha
// channel is drawn with black (0, 0, 0) as its transparent colour when drawn with transparency.
// PNG gamma is not changed. An MP4 file loads as a movie graphic (see the movie calls below). -1 when
// the file is missing or not a picture or movie it can read.
int LoadGraph(const char* fileName);
// A graphic that shows the rectangle (x, y, w, h) of srcGraph and shares its pixels. The rectangle
// is cut to the parent; -1 when nothing is left of it or srcGraph is not live. The parent's pixels live
// as long as any graphic that shows them.
int DerivationGraph(int x, int y, int width, int height, int srcGraph);
// An empty graphic (opaque black), for copies of the screen.
int MakeGraph(int width, int height);
// A graphic that can be drawn into (SetDrawScreen); with alpha it starts transparent.
int MakeScreen(int width, int height, int useAlpha);
int GetGraphSize(int graph, int* width, int* height);
int DeleteGraph(int graph);
// Every later drawing goes to the back buffer (DX_SCREEN_BACK) or to a graphic made by MakeScreen.
int SetDrawScreen(int screen);
// Sampling of stretched and rotated drawing: DX_DRAWMODE_NEAREST or DX_DRAWMODE_BILINEAR.
int SetDrawMode(int mode);

// transFlag 1: the picture's alpha (or its transparent colour) applies; 0: drawn opaque.
int DrawGraph(int x, int y, int graph, int transFlag);
// A list of pictures, each drawn as DrawGraph draws it, in the list's order: for a panel that draws
// the same pictures at the same places tick after tick. -1 when any of them could not be drawn.
struct KitGraphAt {
    int x, y, graph;
};
int DrawGraphList(const KitGraphAt* list, int n, int transFlag);
// Stretched into the rectangle (x1, y1)-(x2, y2), right and bottom edges excluded.
int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int transFlag);
// Centred on (x, y), scaled by extRate and turned by angle (radians, clockwise).
int DrawRotaGraph(int x, int y, double extRate, double angle, int graph, int transFlag);
// A box (x1, y1)-(x2, y2), right and bottom edges excluded; filled, or a one-pixel frame.
int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag);
// The blend-mask transition: graph is drawn at (x, y) through blendGraph (a grey mask, stretched to
// the graph). borderParam 0 shows the whole graph; as it rises to 256 the graph vanishes, the mask's
// darkest pixels first, over a soft edge of borderRange (1 to 255) mask levels.
int DrawBlendGraph(int x, int y, int graph, int transFlag, int blendGraph, int borderParam, int borderRange);
// Copies the rectangle (x1, y1)-(x2, y2) of the draw screen into graph at its top-left corner.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph);
// Saves the rectangle (x1, y1)-(x2, y2) of the back buffer as a PNG file (a host path; the
// screenshot facility). -1 headless, or when the file cannot be written.
int SaveDrawScreenToPNG(int x1, int y1, int x2, int y2, const char* fileName);

int SetMouseDispFlag(int show);

// ---- movies (main thread; the result screen's ending movie) ----------------------------------------

// A movie is a graphic loaded from an MP4 file: drawn like any graphic, it shows the frame of its
// current position, which runs on the kit's millisecond clock while it plays (headless: the virtual
// clock, with a picture that stays black). Before the first play it shows its first frame; at its
// end it stops and keeps its last one. Its own sound plays with it (with SDL).

// Plays the movie from where it stands (from the start once it has ended), once, in the background
// (playType DX_PLAYTYPE_BACK, the only kind). 0, or -1 for a handle that is no movie.
int PlayMovieToGraph(int graph, int playType = 1);
// Stops the movie where it stands. 0, or -1.
int PauseMovieToGraph(int graph);
// 1 while the movie plays, 0 when it is stopped or has ended, -1 for a handle that is no movie.
int GetMovieStateToGraph(int graph);
// The movie's sound volume 0..10000 (values outside are clamped). Like a level in hundredths of a
// decibel, 10000 plays the sound as it is and every 5000 below it is a tenth of the loudness; 0 and
// below are silent. 0, or -1.
int SetMovieVolumeToGraph(int volume, int graph);
// The movie's position in milliseconds (tests and tools): 0.., or -1 for a handle that is no movie.
int TellMovieToGraph(int graph);
// The movie's volume as last set (tests and tools): 0..10000, or -1 for a handle that is no movie.
int GetMovieVolumeToGraph(int graph);

// ---- soft images (memory pictures; main thread, also used by the save-file writers) --------------

int MakeSoftImage(int width, int height);
// Copies the rectangle (x1, y1)-(x2, y2) of the draw screen into the soft image's top-left corner.
int GetDrawScreenSoftImage(int x1, int y1, int x2, int y2, int softImage);
// Writes a 24-bit BMP file (system path) durably (writeWholeFileDurably, kit/files.h): a failed write
// leaves the old file. 0 success, -1 failure.
int SaveSoftImageToBmp(const char* fileName, int softImage);
int DeleteSoftImage(int softImage);
// One pixel of a soft image (tests and tools): 0, or -1 outside it.
int GetPixelSoftImage(int softImage, int x, int y, int* r, int* g, int* b);

// ---- text ----------------------------------------------------------------------------------------

constexpr int DX_FONTTYPE_NORMAL = 0;
constexpr int DX_FONTTYPE_EDGE = 1;
constexpr int DX_FONTTYPE_ANTIALIASING = 2;
constexpr int DX_FONTTYPE_ANTIALIASING_EDGE = 3;

// Inline: panels ask for their colours in every drawing.
inline unsigned int GetColor(int r, int g, int b) {
    auto clamp = [](int v) { return (unsigned int)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}
// A font by face name ("ＭＳＰゴシック", "ＭＳＰ明朝", "Tahoma"; any other face falls back to a font
// with Japanese glyphs), pixel size, thickness (-1 the default, 7 and above bold) and type. Edged types
// draw a one-pixel edge. -1 only when no font file at all can be opened.
int CreateFontToHandle(const char* fontName, int size, int thick, int fontType);
int DeleteFontToHandle(int fontHandle);
// Text with its top-left corner at (x, y); the edge colour applies to edged fonts.
int DrawStringToHandle(int x, int y, const char* text, unsigned int color, int fontHandle,
                       unsigned int edgeColor = 0);
int DrawFormatStringToHandle(int x, int y, unsigned int color, int fontHandle, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The width in pixels of the first strLen bytes of text.
int GetDrawStringWidthToHandle(const char* text, int strLen, int fontHandle);
// The size of the default font, which the calls without a font handle use.
int SetFontSize(int size);
int GetFontSize();
int DrawFormatString(int x, int y, unsigned int color, const char* format, ...) __attribute__((format(printf, 4, 5)));

// ---- input (main thread; the state changes while ProcessMessage or WaitTimer handles events) -----

// DirectInput key codes of the keys the game reads.
constexpr int KEY_INPUT_ESCAPE = 1, KEY_INPUT_1 = 2, KEY_INPUT_2 = 3, KEY_INPUT_3 = 4, KEY_INPUT_4 = 5,
              KEY_INPUT_5 = 6, KEY_INPUT_6 = 7, KEY_INPUT_7 = 8, KEY_INPUT_8 = 9, KEY_INPUT_9 = 10,
              KEY_INPUT_0 = 11, KEY_INPUT_MINUS = 12, KEY_INPUT_BACK = 14, KEY_INPUT_TAB = 15,
              KEY_INPUT_Q = 16, KEY_INPUT_E = 18, KEY_INPUT_Y = 21, KEY_INPUT_RETURN = 28, KEY_INPUT_A = 30,
              KEY_INPUT_H = 35, KEY_INPUT_L = 38, KEY_INPUT_Z = 44, KEY_INPUT_N = 49, KEY_INPUT_M = 50,
              KEY_INPUT_SPACE = 57, KEY_INPUT_F1 = 59, KEY_INPUT_NUMPAD7 = 71, KEY_INPUT_NUMPAD8 = 72,
              KEY_INPUT_NUMPAD9 = 73, KEY_INPUT_SUBTRACT = 74, KEY_INPUT_NUMPAD4 = 75, KEY_INPUT_NUMPAD5 = 76,
              KEY_INPUT_NUMPAD6 = 77, KEY_INPUT_NUMPAD1 = 79, KEY_INPUT_NUMPAD2 = 80, KEY_INPUT_NUMPAD3 = 81,
              KEY_INPUT_NUMPAD0 = 82, KEY_INPUT_F12 = 88, KEY_INPUT_NUMPADENTER = 156, KEY_INPUT_UP = 200,
              KEY_INPUT_LEFT = 203, KEY_INPUT_RIGHT = 205, KEY_INPUT_DOWN = 208;

constexpr int MOUSE_INPUT_LEFT = 1, MOUSE_INPUT_RIGHT = 2, MOUSE_INPUT_MIDDLE = 4;
constexpr int MOUSE_INPUT_LOG_DOWN = 0, MOUSE_INPUT_LOG_UP = 1;

// 1 while input can still come: a window on a screen someone sees, or (headless, or an SDL driver
// without a screen) a scripted input with events left. A screen that waits for the player asks this,
// so that a run without a display and without a script cannot wait forever.
int InputCanArrive();

// Fills 256 entries, one per DirectInput key code: 1 while the key is down, else 0.
int GetHitKeyStateAll(char* keyStateBuf);
int CheckHitKey(int keyCode);
// The mouse position in drawing-surface pixels.
int GetMousePoint(int* x, int* y);
// Takes the oldest event of the click log (button bit, position, MOUSE_INPUT_LOG_DOWN or _UP) and
// removes it when removeFlag is 1. 0 when there was one, -1 when the log is empty. The log holds the
// last 64 events.
int GetMouseInputLog2(int* button, int* x, int* y, int* logType, int removeFlag = 1);
