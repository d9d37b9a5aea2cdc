// The SDL backend's own care of a window on X11, where SDL leaves it short: the window's legacy title
// (WM_NAME) in a form that every window manager reads, and a mouse button's press or release taken
// where the pointer was at that moment.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <iconv.h>

#include <cstring>

#include "kit/sdl/sdl_internal.h"

namespace sdlkit {

namespace {

// UTF-8 to EUC-JP as code page 932 maps it (its "－" and "～" are U+FF0D and U+FF5E, which plain
// EUC-JP lacks), opened once: a changed title (the end's countdown) converts without allocation.
iconv_t eucJp = (iconv_t)-1;
int eucJpTried = 0;

// Appends bytes to out when they fit; 0 when they do not.
int put(char* out, size_t room, size_t* at, const char* bytes, size_t n) {
    if (*at + n > room) return 0;
    std::memcpy(out + *at, bytes, n);
    *at += n;
    return 1;
}

// The length of the UTF-8 character that begins with byte b (1 for a byte that begins none).
size_t utf8Length(unsigned char b) {
    if (b >= 0xF0 && b < 0xF8) return 4;
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// The right half (GR) of compound text holds one character set at a time, each named by its escape.
enum RightHalf { kLatin1, kJisX0208, kJisKana, kJisX0212 };

}  // namespace

size_t compoundTextInto(const char* utf8, char* out, size_t room, int* plain) {
    *plain = 1;
    size_t at = 0;
    if (!utf8) return 0;
    if (!eucJpTried) {
        eucJpTried = 1;
        eucJp = iconv_open("EUC-JP-MS", "UTF-8");
        if (eucJp == (iconv_t)-1) eucJp = iconv_open("EUC-JP", "UTF-8");
    }
    RightHalf half = kLatin1;
    const char* p = utf8;
    while (*p) {
        const unsigned char b = (unsigned char)*p;
        // Compound text allows no control characters but tab and line feed.
        if (b < 0x80) {
            const char c = (b >= 0x20 && b != 0x7F) || b == '\t' || b == '\n' ? (char)b : '?';
            if (!put(out, room, &at, &c, 1)) break;
            ++p;
            continue;
        }
        *plain = 0;
        size_t length = utf8Length(b);
        for (size_t i = 1; i < length; ++i)
            if (((unsigned char)p[i] & 0xC0) != 0x80) length = 1;  // a cut character: one byte of it
        // One character at a time, so that one without a Japanese form is a "?" and the rest go on.
        char euc[8];
        size_t eucLength = 0;
        if (eucJp != (iconv_t)-1) {
            char* in = const_cast<char*>(p);
            size_t inLeft = length, outLeft = sizeof euc;
            char* outPtr = euc;
            iconv(eucJp, nullptr, nullptr, nullptr, nullptr);
            if (iconv(eucJp, &in, &inLeft, &outPtr, &outLeft) != (size_t)-1 && inLeft == 0)
                eucLength = sizeof euc - outLeft;
        }
        p += length;
        const unsigned char e0 = eucLength ? (unsigned char)euc[0] : 0;
        const unsigned char e1 = eucLength > 1 ? (unsigned char)euc[1] : 0;
        RightHalf wanted;
        const char* bytes;
        size_t n;
        // Only the rows that the standard sets assign: code page 932's own rows (its circled digits,
        // its extensions, which EUC-JP-MS puts in row 13 and in the rows for private use) are known to
        // no reader of compound text.
        if (eucLength == 2 && ((e0 >= 0xA1 && e0 <= 0xA8) || (e0 >= 0xB0 && e0 <= 0xF4))) {
            wanted = kJisX0208, bytes = euc, n = 2;  // EUC's two-byte codes are JIS X 0208 in GR
        } else if (eucLength == 2 && e0 == 0x8E) {
            wanted = kJisKana, bytes = euc + 1, n = 1;  // half-width kana after single shift 2
        } else if (eucLength == 3 && e0 == 0x8F && e1 >= 0xA1 && e1 <= 0xED) {
            wanted = kJisX0212, bytes = euc + 1, n = 2;  // JIS X 0212 after single shift 3
        } else {
            if (!put(out, room, &at, "?", 1)) break;
            continue;
        }
        static const char* const kEscape[] = {"\033-A", "\033$)B", "\033)I", "\033$)D"};
        if (wanted != half) {
            const size_t done = at;
            if (!put(out, room, &at, kEscape[wanted], std::strlen(kEscape[wanted])) ||
                !put(out, room, &at, bytes, n)) {
                at = done;
                break;
            }
            half = wanted;
        } else if (!put(out, room, &at, bytes, n)) {
            break;
        }
    }
    return at;
}

namespace {

// The X11 display and window of an SDL window; 0 when it is not on X11.
int x11Window(SDL_Window* of, Display** display, ::Window* xwindow) {
    if (!of) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(of, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return *display != nullptr && *xwindow != 0;
}

// The place of the last X11 press or release of button 1 to 3, for the SDL event that follows it.
struct ButtonPlace {
    int pending, down, button;
    ::Window on;
    int x, y;
} buttonPlace{};

}  // namespace

void setLegacyTitle(SDL_Window* of, const char* titleUtf8) {
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(of, &display, &xwindow)) return;
    // SDL writes WM_NAME as the title's UTF-8 bytes typed STRING, which is Latin-1: a window manager that
    // reads it shows every Japanese character as two or three wrong ones. Compound text names its
    // character sets; JIS X 0208 is the one every Japanese reader of it knows.
    char text[4096];
    int plain = 1;
    const size_t n = compoundTextInto(titleUtf8, text, sizeof text, &plain);
    const Atom type = plain ? XA_STRING : XInternAtom(display, "COMPOUND_TEXT", False);
    XChangeProperty(display, xwindow, XA_WM_NAME, type, 8, PropModeReplace, (const unsigned char*)text, (int)n);
    XFlush(display);
}

void watchX11Buttons() {
    const char* driver = SDL_GetCurrentVideoDriver();
    buttonPlace = {};
    SDL_EventState(SDL_SYSWMEVENT, driver && std::strcmp(driver, "x11") == 0 ? SDL_ENABLE : SDL_IGNORE);
}

void noteX11Event(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& e = message->msg.x11.event;
    if (e.type != ButtonPress && e.type != ButtonRelease) return;
    const XButtonEvent& b = e.xbutton;
    if (b.button < Button1 || b.button > Button3) return;
    buttonPlace = {1, e.type == ButtonPress, (int)b.button, b.window, b.x, b.y};
}

int takeX11ButtonPlace(const SDL_MouseButtonEvent& event, int* x, int* y) {
    const ButtonPlace p = buttonPlace;
    buttonPlace.pending = 0;
    // X11's buttons 1, 2 and 3 are SDL's left, middle and right.
    if (!p.pending || p.button != event.button || p.down != (event.state == SDL_PRESSED)) return 0;
    Display* display = nullptr;
    ::Window xwindow = 0;
    if (!x11Window(SDL_GetWindowFromID(event.windowID), &display, &xwindow) || xwindow != p.on) return 0;
    *x = p.x;
    *y = p.y;
    return 1;
}

}  // namespace sdlkit
