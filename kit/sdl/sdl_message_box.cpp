// SDL backend message box: the text cut to the box's width, the title in a band above it, the error
// icon and an OK button, drawn with SDL2_ttf into a surface and shown in a small window of its own,
// which waits for Enter, Escape, a click on OK or its closing.
#include "kit/sdl/sdl_message_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/sdl/sdl_internal.h"

namespace sdlkit {

namespace {

// [SECTION] sizes and colours

constexpr int kFontSize = 16;
constexpr int kLeading = 6;         // between lines, beyond the font's own line skip (which has none)
constexpr int kMargin = 20;         // around the text
constexpr int kCaptionPad = 12;     // left and right of the title, and the band's height beyond a line
constexpr int kIconSize = 32, kIconGap = 12;
constexpr int kMaxTextWidth = 600;  // a long text wraps here, as a dialog's text does
constexpr int kMinWidth = 280;
constexpr int kButtonW = 88, kButtonH = 28, kButtonRight = 12, kFooterH = 48;

constexpr uint32_t kBody = 0xFFFFFFFF, kTextColor = 0xFF000000;
constexpr uint32_t kCaption = 0xFF2B4C7E, kTitleColor = 0xFFFFFFFF;
constexpr uint32_t kFooter = 0xFFF0F0F0;
constexpr uint32_t kButton = 0xFFE1E1E1, kButtonPressed = 0xFFCCE4F7;
constexpr uint32_t kButtonEdge = 0xFF0078D7, kButtonEdgePressed = 0xFF005499;
constexpr uint32_t kIconRed = 0xFFE81123;

MessageBoxWatcher watcher;

// [SECTION] UTF-8

size_t charLength(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

char32_t charAt(const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n = charLength(c);
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | ((unsigned char)s[i + k] & 0x3F);
    return cp;
}

size_t nextChar(const std::string& s, size_t i) { return std::min(s.size(), i + charLength((unsigned char)s[i])); }

size_t previousChar(const std::string& s, size_t i) {
    while (i > 0 && ((unsigned char)s[--i] & 0xC0) == 0x80) {
    }
    return i;
}

// Closing marks and small kana, which Japanese text never begins a line with.
int noLineStart(char32_t c) {
    static const char32_t marks[] = {U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー', U'」',
                                     U'』', U'）', U'］', U'｝', U'〉', U'》', U'】', U'〕', U'々', U'ぁ', U'ぃ',
                                     U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ',
                                     U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U',', U'.', U')', U']', U'}', U'!', U'?',
                                     U':', U';'};
    for (char32_t m : marks)
        if (c == m) return 1;
    return 0;
}

// A character of a Latin word (a cut falls between words there).
int wordChar(char32_t c) { return c > U' ' && c < 0x80; }

int widthOf(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// [SECTION] wrapping

void wrapParagraph(TTF_Font* font, const std::string& para, int width, std::vector<std::string>& out) {
    size_t pos = 0;
    while (pos < para.size()) {
        if (widthOf(font, para.substr(pos)) <= width) {
            out.push_back(para.substr(pos));
            return;
        }
        // The character boundaries after pos, and the last one whose line fits (binary search: a longer
        // line is never narrower).
        std::vector<size_t> ends;
        for (size_t i = nextChar(para, pos); i <= para.size(); i = nextChar(para, i)) {
            ends.push_back(i);
            if (i == para.size()) break;
        }
        size_t lo = 0, hi = ends.size();  // ends[lo - 1] fits, ends[hi] does not
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (widthOf(font, para.substr(pos, ends[mid] - pos)) <= width)
                lo = mid + 1;
            else
                hi = mid;
        }
        // A character wider than the line stands alone on it.
        size_t end = lo == 0 ? ends[0] : ends[lo - 1];
        if (lo > 0 && end < para.size() && wordChar(charAt(para, previousChar(para, end))) &&
            wordChar(charAt(para, end))) {
            // Inside a Latin word: the word goes to the next line, unless it is all this line holds.
            size_t start = end;
            while (start > pos && wordChar(charAt(para, previousChar(para, start)))) start = previousChar(para, start);
            if (start > pos) end = start;
        } else {
            // A closing mark takes the character before it along to the next line.
            while (end < para.size() && noLineStart(charAt(para, end)) && previousChar(para, end) > pos)
                end = previousChar(para, end);
        }
        size_t last = end;
        while (last > pos && para[last - 1] == ' ') --last;
        out.push_back(para.substr(pos, last - pos));
        pos = end;
        while (pos < para.size() && para[pos] == ' ') ++pos;
    }
}

// [SECTION] drawing

void fill(SDL_Surface* s, const SDL_Rect& r, uint32_t argb) { SDL_FillRect(s, &r, argb); }

// One line of text at (x, y), kept inside clip.
void drawLine(SDL_Surface* s, TTF_Font* font, const std::string& line, uint32_t argb, int x, int y,
              const SDL_Rect& clip) {
    if (line.empty()) return;
    SDL_Color c{(Uint8)(argb >> 16), (Uint8)(argb >> 8), (Uint8)argb, 255};
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, line.c_str(), c);
    if (!text) return;
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
    SDL_SetClipRect(s, &clip);
    SDL_Rect at{x, y, text->w, text->h};
    SDL_BlitSurface(text, nullptr, s, &at);
    SDL_SetClipRect(s, nullptr);
    SDL_FreeSurface(text);
}

uint32_t mix(uint32_t a, uint32_t b, int parts, int of) {
    auto channel = [&](int shift) {
        int x = (int)(a >> shift & 0xFF), y = (int)(b >> shift & 0xFF);
        return (uint32_t)((x * (of - parts) + y * parts + of / 2) / of) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// A red disc with a white cross, smoothed by four by four samples a pixel.
void drawErrorIcon(SDL_Surface* s, const SDL_Rect& r) {
    const double c = r.w / 2.0, radius = r.w / 2.0, arm = r.w * 0.22, half = r.w * 0.06;
    SDL_LockSurface(s);
    for (int y = 0; y < r.h; ++y) {
        uint32_t* row = (uint32_t*)((char*)s->pixels + (size_t)(r.y + y) * s->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) {
            int red = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    double dx = x + (sx + 0.5) / 4 - c, dy = y + (sy + 0.5) / 4 - c;
                    if (dx * dx + dy * dy > radius * radius) continue;
                    int cross = std::fabs(dx) <= arm + half && std::fabs(dy) <= arm + half &&
                                (std::fabs(dx - dy) <= half * M_SQRT2 || std::fabs(dx + dy) <= half * M_SQRT2);
                    if (!cross) ++red;
                }
            row[x] = mix(row[x], kIconRed, red, 16);
        }
    }
    SDL_UnlockSurface(s);
}

// [SECTION] the box's window

// Shows the box anew in the window (and hands it to the watcher).
void show(SDL_Window* window, TTF_Font* font, const MessageBoxLayout& layout, int pressed) {
    SDL_Surface* box = drawMessageBox(font, layout, pressed);
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (box && shown) {
        SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(box, nullptr, shown, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    if (box) SDL_FreeSurface(box);
    if (shown && watcher) watcher(window, shown, layout);
}

int inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Waits for the box's dismissal. Events of the game's window that are no input (its exposure, its
// closing, the end of the program) are kept for the game, in their order.
void waitForDismissal(SDL_Window* window, TTF_Font* font, const MessageBoxLayout& layout,
                      std::vector<SDL_Event>& forGame) {
    const Uint32 id = SDL_GetWindowID(window);
    // held: the left button went down on OK and is still down; over: the pointer is on OK.
    int held = 0, over = 0, looksPressed = 0;
    show(window, font, layout, 0);
    watchX11Buttons();
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        // A press or release counts where the pointer was at that moment, with or without motion before it.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            int x = e.button.x, y = e.button.y;
            if (takeX11ButtonPlace(e.button, &x, &y)) e.button.x = x, e.button.y = y;
        }
        switch (e.type) {
        case SDL_QUIT: forGame.push_back(e); return;
        case SDL_SYSWMEVENT: noteX11Event(e.syswm.msg); break;
        case SDL_KEYDOWN:
            // The keyboard belongs to the box while it is up, whichever window has the focus.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                e.key.keysym.sym == SDLK_ESCAPE)
                return;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
            over = inside(layout.ok, e.button.x, e.button.y);
            held = over;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != id) break;
            over = inside(layout.ok, e.motion.x, e.motion.y);
            if (!(e.motion.state & SDL_BUTTON_LMASK)) held = 0;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
            over = inside(layout.ok, e.button.x, e.button.y);
            // A click is a press and a release on the button, as on any push button.
            if (held && over) return;
            held = 0;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id) {
                forGame.push_back(e);
                break;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) over = 0;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                show(window, font, layout, looksPressed);
            break;
        default: break;
        }
        if ((held && over) != looksPressed) {
            looksPressed = held && over;
            show(window, font, layout, looksPressed);
        }
    }
}

}  // namespace

TTF_Font* openMessageBoxFont() {
    const char* file = fontFileForFace(nullptr);
    if (!*file) return nullptr;
    TTF_Font* font = TTF_OpenFont(file, kFontSize);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return font;
}

std::vector<std::string> wrapMessageText(TTF_Font* font, const char* utf8, int width) {
    std::vector<std::string> lines;
    std::string text = utf8 ? utf8 : "";
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    size_t start = 0;
    while (start <= text.size()) {
        size_t feed = text.find('\n', start);
        std::string para = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (para.empty())
            lines.push_back("");
        else
            wrapParagraph(font, para, std::max(width, 1), lines);
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

MessageBoxLayout layoutMessageBox(TTF_Font* font, const char* textUtf8, const char* titleUtf8, int errorIcon,
                                  int maxWidth) {
    MessageBoxLayout l;
    l.lineHeight = TTF_FontLineSkip(font) + kLeading;
    l.title = titleUtf8 ? titleUtf8 : "";
    const int iconSpace = errorIcon ? kIconSize + kIconGap : 0;
    int textLimit = kMaxTextWidth;
    if (maxWidth > 0) textLimit = std::min(textLimit, maxWidth - 2 * kMargin - iconSpace);
    textLimit = std::max(textLimit, 4 * kFontSize);
    l.lines = wrapMessageText(font, textUtf8, textLimit);
    int textW = 0;
    for (const std::string& line : l.lines) textW = std::max(textW, widthOf(font, line));
    // The title widens the box up to the text's limit; past that it is cut at the band's end.
    int titleW = std::min(widthOf(font, l.title), textLimit + iconSpace);
    l.width = std::max({kMinWidth, 2 * kMargin + iconSpace + textW, 2 * kCaptionPad + titleW,
                        kButtonW + 2 * kButtonRight});
    const int captionH = l.lineHeight + kCaptionPad;
    l.caption = SDL_Rect{0, 0, l.width, captionH};
    l.titleAt = SDL_Point{kCaptionPad, (captionH - TTF_FontHeight(font)) / 2};
    const int textH = (int)l.lines.size() * l.lineHeight;
    const int bodyTop = captionH + kMargin;
    const int bodyH = std::max(textH, errorIcon ? kIconSize : 0);
    l.icon = errorIcon ? SDL_Rect{kMargin, bodyTop, kIconSize, kIconSize} : SDL_Rect{0, 0, 0, 0};
    l.text = SDL_Rect{kMargin + iconSpace, bodyTop + (bodyH - textH) / 2, textW, textH};
    const int footerTop = bodyTop + bodyH + kMargin;
    l.ok = SDL_Rect{l.width - kButtonRight - kButtonW, footerTop + (kFooterH - kButtonH) / 2, kButtonW, kButtonH};
    l.height = footerTop + kFooterH;
    return l;
}

SDL_Surface* drawMessageBox(TTF_Font* font, const MessageBoxLayout& l, int pressed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    fill(s, SDL_Rect{0, 0, l.width, l.height}, kBody);
    fill(s, l.caption, kCaption);
    SDL_Rect titleClip{kCaptionPad, 0, l.width - 2 * kCaptionPad, l.caption.h};
    drawLine(s, font, l.title, kTitleColor, l.titleAt.x, l.titleAt.y, titleClip);
    if (l.icon.w > 0) drawErrorIcon(s, l.icon);
    SDL_Rect body{0, l.caption.h, l.width, l.height - l.caption.h};
    for (size_t i = 0; i < l.lines.size(); ++i)
        drawLine(s, font, l.lines[i], kTextColor, l.text.x, l.text.y + (int)i * l.lineHeight, body);
    fill(s, SDL_Rect{0, l.height - kFooterH, l.width, kFooterH}, kFooter);
    fill(s, l.ok, pressed ? kButtonEdgePressed : kButtonEdge);
    fill(s, SDL_Rect{l.ok.x + 2, l.ok.y + 2, l.ok.w - 4, l.ok.h - 4}, pressed ? kButtonPressed : kButton);
    int w = widthOf(font, "OK");
    drawLine(s, font, "OK", kTextColor, l.ok.x + (l.ok.w - w) / 2, l.ok.y + (l.ok.h - TTF_FontHeight(font)) / 2, l.ok);
    return s;
}

int runMessageBox(const char* textUtf8, const char* titleUtf8, int errorIcon) {
    if (initVideoOnDisplay(SDL_INIT_VIDEO) != 0) return -1;
    // A display that could not be opened leaves SDL on a driver without a screen: a box there would
    // wait for a click that nobody can give.
    if (!watcher && screenless(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    if (TTF_Init() != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    SDL_Window* owner = window;  // the game's window, while it is open
    int result = -1;
    if (TTF_Font* font = openMessageBoxFont()) {
        int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
        MessageBoxLayout layout = layoutMessageBox(font, textUtf8, titleUtf8, errorIcon, usable.w);
        int x = (int)SDL_WINDOWPOS_CENTERED_DISPLAY(display), y = x;
        if (owner) {
            int ox = 0, oy = 0, ow = 0, oh = 0;
            SDL_GetWindowPosition(owner, &ox, &oy);
            SDL_GetWindowSize(owner, &ow, &oh);
            x = ox + (ow - layout.width) / 2;
            y = oy + (oh - layout.height) / 2;
        }
        SDL_Window* box = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", x, y, layout.width, layout.height,
                                           SDL_WINDOW_SHOWN);
        if (box) {
            setLegacyTitle(box, titleUtf8 ? titleUtf8 : "");
            if (owner) SDL_SetWindowModalFor(box, owner);
            SDL_RaiseWindow(box);
            // The game hides the pointer over its own window; the box needs it.
            int cursor = SDL_ShowCursor(SDL_QUERY);
            SDL_ShowCursor(SDL_ENABLE);
            std::vector<SDL_Event> forGame;
            waitForDismissal(box, font, layout, forGame);
            SDL_DestroyWindow(box);
            SDL_ShowCursor(cursor);
            // Closing the box's window when it was the only one asks SDL to end the program: that is
            // the box's own closing, not the player's wish to end.
            SDL_PumpEvents();
            SDL_FlushEvent(SDL_QUIT);
            if (owner)
                for (SDL_Event& e : forGame) SDL_PushEvent(&e);
            result = 0;
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
}

void setMessageBoxWatcher(MessageBoxWatcher w) { watcher = std::move(w); }

int messageBoxWatched() { return watcher ? 1 : 0; }

}  // namespace sdlkit
