// What the SDL backend's files share: the window, the renderer, the screen texture and the draw target.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/backend.h"

namespace sdlkit {

extern SDL_Window* window;
extern SDL_Renderer* renderer;
extern SDL_Texture* screen;  // the persistent back buffer, drawing-surface size
extern int screenW, screenH;
extern int softwareRenderer;  // the renderer draws on the processor (its textures are blocks of pixels)

// What the window was handed at the flips (sdl_backend.cpp), for tests: the presents made (a flip
// that changed nothing on the screen makes none), and the copies of the screen into the window for
// them (a whole copy is one) with the screen pixels they took.
struct WindowCounts {
    long presents = 0, copies = 0, copiedPixels = 0;
};
WindowCounts windowCounts();
// 1: a window of a driver without a screen is handed its pixels as a seen window is (tests look at
// them); 0, the default: nothing is copied into it.
void setFeedUnseenWindow(int on);
// 1: the window takes SDL's software renderer instead of the OpenGL one SDL made for it, whose drawing
// is done by the processor all the same (a software rasteriser, named in GL_RENDERER) and costs it far
// more for each changed screen than a copy into the window's surface does; only on X11 and Wayland, and
// never when the user named a render driver (SDL_HINT_RENDER_DRIVER, SDL_RENDER_DRIVER).
int softwareInsteadOfOpenGl(const char* renderDriverHint, const char* videoDriver, const char* rendererName,
                            const char* glRenderer);

// The texture drawn into now: the screen, or an image made by MakeScreen.
SDL_Texture* drawTargetTexture();
void restoreDrawTarget();

// Images (sdl_images.cpp).
// Once per process, before SDL is used: SDL's large blocks (surfaces, textures) are advised onto the
// system's large pages.
void adviseSdlAllocations();
// A block written ahead by a picture's decoding worker, offered to SDL's next reservation of a size it
// fits on this thread (the picture's texture); null when none is offered. SDL frees it with free().
void* takeOfferedBlock(size_t size);
void imagesEnd();
int loadImage(const unsigned char* bytes, size_t size, int* width, int* height);
// A PNG or BMP file's pixels as 0xAARRGGBB; hasAlpha tells whether the file carried alpha. 0 or -1.
int decodePicture(const unsigned char* bytes, size_t size, std::vector<uint32_t>& pixels, int* width, int* height,
                  int* hasAlpha);
// How many times a loaded PNG was decoded (ahead on a worker, or at its first drawing or first pixel
// read), for tests.
int loadedPictureDecodes();
// 1 (the default): a loaded PNG is decoded ahead on a worker thread; 0: at its first use, on the main
// thread (for tests that compare the two). Taken by the pictures loaded after the call.
void setDecodeAhead(int on);
// Returns when no decode ahead is queued or running (for tests that want the workers' decodes used).
void settleDecodesAhead();
// 1 (the default): a picture whose every pixel is opaque is copied onto the screen without blending
// (the same pixels); 0 blends it as any other, for tests that compare the two. opaqueCopies counts the
// copies made without blending.
void setOpaqueCopies(int on);
long opaqueCopies();
// 1 (the default): a blended plain copy of a large picture draws only its parts that are not wholly
// transparent; 0 draws it whole, for tests. partCopies counts the copies drawn by their parts.
void setPartCopies(int on);
long partCopies();
// 1 (the default): a blended linear stretch that repeats draws a kept stretched copy of the picture (on
// the software renderer); 0 stretches the picture every time, for tests. stretchedCopies counts the
// drawings of kept copies.
void setStretchedCopies(int on);
long stretchedCopies();
// The plain blended copies that the kit worked out over the pixels beneath itself (a picture's parts,
// a kept stretched copy), where it blends as the renderer does (see setOwnBlending).
long ownBlendCopies();
// How many blend drawings read their picture's pixels straight from its texture (a picture already shown,
// blended for a short fade), for tests.
long blendsReadFromTextures();
int createImage(int width, int height, int alpha);
void deleteImage(int image);
int setDrawTarget(int image);
void drawImage(const KitImageDraw& draw);
void drawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill);
void drawBlend(const KitBlendDraw& draw);
// The blend onto the screen over `beneath`, the screen's pixels as they are to be taken (pitch in pixels),
// read there instead of from the screen: 1 when every pixel of the blend's part on the screen was drawn,
// 0 when nothing was drawn (nothing to blend, or not drawn this way), -1 when it gave up part of the way.
int drawBlendOver(const KitBlendDraw& draw, const uint32_t* beneath, int pitch);
// 1 (the default): a blend is worked out over the pixels beneath it by the kit, as the renderer blends,
// once the renderer was seen to give the same pixels; 0 leaves the blending to the renderer, for tests.
// ownBlendingUsed says whether the kit blends itself.
void setOwnBlending(int on);
int ownBlendingUsed();
// What drawImage and drawBlend do first to their pictures (a picture is decoded at its first use), for a
// drawing that is recorded now and carried out later.
void prepareDraw(const KitImageDraw& draw);
// Every pixel of the picture is opaque (as far as its drawing knows): a plain copy of it needs no blending.
int imageIsOpaque(int image);
// The part of the screen that the drawing, onto the screen, writes whole from its picture alone,
// whatever the screen held there (an opaque copy, neither turned nor mirrored); empty otherwise.
SDL_Rect screenOverwrittenBy(const KitImageDraw& draw);
void prepareBlend(const KitBlendDraw& draw);
void copyToImage(int handle, int x, int y, int w, int h, int image, int dx, int dy);
void readPixels(int x, int y, int w, int h, uint32_t* argb);
int savePng(int x, int y, int w, int h, const char* hostPath);
void clearTarget();
// Something was drawn into the current target (its pixel copy is out of date).
void markTargetDrawn();
// Replaces the pixels of an image with w x h pixels of 0xAARRGGBB (a movie's frame).
void updateImage(int image, const uint32_t* argb, int w, int h);

// Fonts (sdl_fonts.cpp).
int fontsInit();
void fontsEnd();
int createFont(const char* faceCp932, int size, int thick, int type);
void deleteFont(int font);
void drawText(int handle, int font, int x, int y, const char* textCp932, size_t length, uint32_t color,
              uint32_t edgeColor);
int textWidth(int font, const char* textCp932, size_t length);
// Where drawText would put the text's pixels (rendering it into the cache on a miss). 0, or -1 when it
// draws nothing.
int textRect(int font, int x, int y, const char* textCp932, size_t length, uint32_t color, uint32_t edgeColor,
             SDL_Rect* rect);
// The font file a face name maps to (the first candidate that can be opened); "" when none.
const char* fontFileForFace(const char* faceCp932);

// Sound (sdl_sound.cpp): the audio device opens with the window (headless: SDL's silent driver unless
// SDL_AUDIODRIVER names one); without it the kit plays nothing but still takes every call.
extern const KitSoundBackend soundBackend;
int soundInit(int headless);
// Decodes an Ogg Vorbis or Opus file as a voice does, to its end or up to maxFrames frames: the frames
// decoded, or -1 when the bytes are no sound the decoders read.
long decodeWholeSound(const unsigned char* data, size_t size, long maxFrames);
void soundEnd();
// The mixer's format (0 with it, -1 while no audio device is open) and a channel of the mixer that no
// sound of the kit uses, for a movie's sound; -1 when none can be had. Main thread.
int mixerFormat(int* rate, Uint16* format, int* channels);
int takeMixerChannel();
void returnMixerChannel(int channel);

// Movies (sdl_movie.cpp).
extern const KitMovieBackend movieBackend;
// Decodes the movie up to the position and tells which of its pictures is then shown (a count that
// changes with each new picture), so that showing it again can be told from a new one; -1 no movie.
int movieSerialAt(int movie, int positionMs);
void moviesEnd();
// The file names of FFmpeg's libraries (avformat, avcodec, avutil, swscale, swresample), opened at the
// first movie; setting them (tests: a missing one) makes the next movie open them again.
void setMovieLibraries(const std::vector<std::string>& names);
std::vector<std::string> movieLibraries();

// The screen's drawing, kept as a list of calls (sdl_retained.cpp): the backend's drawing entries record
// what is drawn into the screen and draw it at the flip, where only the parts that differ from the frame
// before are drawn again; drawings into pictures, and everything after a read of the screen in a frame,
// are carried out at once. Every entry has the immediate entry's meaning.
namespace retained {
void reset(int open);  // the window opens (1) or closes (0): nothing kept
void clear();
// Carries the frame out and hands the window's presenter the rectangles of the screen that changed
// (count -1: all of it).
void flip(void (*present)(const SDL_Rect* rects, int count));
int setDrawTarget(int image);
void drawImage(const KitImageDraw& draw);
void drawBox(int x1, int y1, int x2, int y2, uint32_t color, int fill);
void drawBlend(const KitBlendDraw& draw);
void drawText(int handle, int font, int x, int y, const char* textCp932, size_t length, uint32_t color,
              uint32_t edgeColor);
void copyToImage(int handle, int x, int y, int w, int h, int image, int dx, int dy);
void readPixels(int x, int y, int w, int h, uint32_t* argb);
int savePng(int x, int y, int w, int h, const char* hostPath);
int loadImage(const unsigned char* bytes, size_t size, int* width, int* height);
int createImage(int width, int height, int alpha);
void deleteImage(int image);
int createFont(const char* faceCp932, int size, int thick, int type);
void deleteFont(int font);
extern const KitMovieBackend movieBackend;  // the movie entries, with a shown frame as a picture's change
// 1 (the default; VD_SDL_RETAINED=0 turns it off at start-up): the screen's drawing is kept and redrawn
// in part; 0: every call draws at once. Tests compare the two.
void setEnabled(int on);
// What the last flip redrew: the pixels drawn again (the whole screen on a full redraw), for tests.
long lastRedrawnPixels();
// How many times a frame drawn whole took its first calls from the screen kept after them in a frame
// before (a fade's layers under its blend), for tests.
long layerRestores();
}  // namespace retained

// SDL's video (with the subsystems in flags) brought up, as SDL_InitSubSystem does (0, or -1 with SDL's
// error). When the environment names a display and no driver, and SDL lands on a driver without a
// screen all the same, the display is tried again for a while: an X server whose last client has just
// gone (the window of the run before) resets and turns connections away for a moment.
int initVideoOnDisplay(Uint32 flags);
// 1 for SDL's drivers without a screen (offscreen, dummy), where nobody sees a window or a box.
int screenless(const char* driver);

// Keys (sdl_keys.cpp): the DirectInput code of an SDL scancode, 0 for a key the game has no code for.
int directInputCode(SDL_Scancode scancode);

// The window on X11 (sdl_x11.cpp); each does nothing on another video driver.
// The title's text (UTF-8) as compound text, the type of X11's legacy title, into out (room bytes, cut at
// a character when it does not fit): JIS X 0208 for the Japanese characters, "?" for a character without
// a Japanese form. *plain := 1 when the text is ASCII alone (then typed STRING). Returns its length.
size_t compoundTextInto(const char* utf8, char* out, size_t room, int* plain);
// Writes a window's legacy title (WM_NAME) readably, after SDL has set its own; nothing off X11.
void setLegacyTitle(SDL_Window* of, const char* titleUtf8);
// Once a window is made: SDL's window-system events on (X11) or off (other drivers), for the places of
// the mouse buttons' presses and releases.
void watchX11Buttons();
// A window-system event: a press or release of a mouse button notes where it happened.
void noteX11Event(const SDL_SysWMmsg* message);
// The window place (x, y) of the X11 press or release that an SDL button event comes from: SDL gives a
// button event the place of the last motion it saw, and a press can come without one (a tap). 0 when
// none was noted for it (the event's own place stands).
int takeX11ButtonPlace(const SDL_MouseButtonEvent& event, int* x, int* y);

}  // namespace sdlkit
