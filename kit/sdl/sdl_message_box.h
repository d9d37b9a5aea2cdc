// The SDL backend's message box: a small window of the kit's own, drawn with SDL2_ttf in the kit's
// Japanese face. SDL's own box draws with the X server's core fonts, which have no Japanese glyphs.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <vector>

namespace sdlkit {

// Where the parts of a box lie, in the box's pixels (its window is the box's size).
struct MessageBoxLayout {
    int width = 0, height = 0;
    SDL_Rect caption{};  // the band with the title
    SDL_Point titleAt{}; // where the title's text begins
    SDL_Rect icon{};     // the error icon; w 0 without one
    SDL_Rect text{};     // the text's lines, one under the other, lineHeight apart from its top
    SDL_Rect ok{};       // the OK button
    int lineHeight = 0;
    std::string title;               // UTF-8
    std::vector<std::string> lines;  // the text cut to the box's width, UTF-8
};

// The box's font, the kit's Japanese face at the box's size; nullptr when no font file opens. SDL2_ttf
// must be up.
TTF_Font* openMessageBoxFont();
// A UTF-8 text cut into lines no wider than width pixels in the font: at its line feeds, between words
// of Latin text, between any two characters of Japanese text (a line never starts with a closing mark
// such as "。" or "」"); a blank line stays a line. Every character but the spaces at a cut is kept.
std::vector<std::string> wrapMessageText(TTF_Font* font, const char* utf8, int width);
// The box for the texts, at most maxWidth pixels wide (the display's usable width; 0: no limit).
MessageBoxLayout layoutMessageBox(TTF_Font* font, const char* textUtf8, const char* titleUtf8, int errorIcon,
                                  int maxWidth);
// The box drawn as ARGB8888 pixels of the layout's size (pressed: the OK button is held down); the
// caller frees it. nullptr when no surface can be made.
SDL_Surface* drawMessageBox(TTF_Font* font, const MessageBoxLayout& layout, int pressed);

// Shows the box in a window of its own (centred over the game's window and modal for it while that is
// open, else on the first display) and waits until Enter, Escape, a click on OK or the closing of its
// window dismisses it. Main thread; blocks. 0 once dismissed; -1 when it cannot be shown (no video, no
// font, no window), and the kit writes the text out instead.
int runMessageBox(const char* textUtf8, const char* titleUtf8, int errorIcon);

// For tests: called every time the box's window shows the box anew, with the window, what it shows and
// the layout; it reads the pixels and pushes the events (SDL_PushEvent) that the box then handles. While
// one is set the box is shown also on SDL's drivers without a screen. An empty function removes it.
using MessageBoxWatcher =
    std::function<void(SDL_Window* window, SDL_Surface* shown, const MessageBoxLayout& layout)>;
void setMessageBoxWatcher(MessageBoxWatcher watcher);
int messageBoxWatched();

}  // namespace sdlkit
