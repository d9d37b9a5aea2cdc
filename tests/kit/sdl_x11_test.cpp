// The SDL backend's window on an X server: its legacy title (WM_NAME) read back as a window manager
// reads it, and a mouse press that comes with no motion before it (a tap) taken where it happened. The
// server is an Xvfb of the test's own; without one the window tests skip. The title's compound text is
// also checked byte by byte, with no server.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "kit/sdl/sdl_message_box.h"
#include "tests/support/x_server.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL's X11 driver opens the session bus (its input methods), whose library keeps a block to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

#define U8(s) reinterpret_cast<const char*>(u8##s)

std::string compoundText(const char* utf8, size_t room = 4096, int* plainOut = nullptr) {
    std::string out(room, '\0');
    int plain = -1;
    out.resize(sdlkit::compoundTextInto(utf8, &out[0], room, &plain));
    if (plainOut) *plainOut = plain;
    return out;
}

TEST(SdlCompoundText, JapaneseGoesAsJisX0208AndTheRestAsItCan) {
    struct Case {
        const char* utf8;
        std::string text;
        int plain;
    } cases[] = {
        {"Vd2023 for Windows - Ver.2.51e", "Vd2023 for Windows - Ver.2.51e", 1},
        // 霧 岬 駅: JIS 4C38 4C28 3158, in the right half with their high bits set; one escape for all.
        {U8("霧岬駅2023"), "\033$)B\xCC\xB8\xCC\xA8\xB1\xD8" "2023", 0},
        {U8("【Vd】"), "\033$)B\xA1\xDA" "Vd" "\xA1\xDB", 0},
        // Half-width kana, then back to JIS X 0208.
        {U8("ｱ自"), "\033)I\xB1\033$)B\xBC\xAB", 0},
        // Code page 932's "－" and "～" (U+FF0D, U+FF5E) as JIS X 0208's minus sign and wave dash.
        {U8("[－～]"), "[\033$)B\xA1\xDD\xA1\xC1]", 0},
        // A character with no Japanese form, code page 932's circled digit that no standard set holds,
        // and a control character.
        {U8("a한①b\x01"), "a??b?", 0},
    };
    for (const Case& c : cases) {
        int plain = -1;
        EXPECT_EQ(compoundText(c.utf8, 4096, &plain), c.text) << c.utf8;
        EXPECT_EQ(plain, c.plain) << c.utf8;
    }
    // A title longer than the room is cut before a character that does not fit, escape and all.
    EXPECT_EQ(compoundText(U8("ab霧"), 7), "ab");
    EXPECT_EQ(compoundText(U8("ab霧"), 8), "ab\033$)B\xCC\xB8");
}

struct SdlOnX11 : ::testing::Test {
    OwnXServer* server = nullptr;
    Display* x = nullptr;  // the test's own connection, as a window manager's
    Display* sdlX = nullptr;  // SDL's
    ::Window xwindow = 0;
    void SetUp() override {
        server = new OwnXServer;
        if (server->display.empty()) GTEST_SKIP() << "no Xvfb to start here";
        setenv("DISPLAY", server->display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        useSdlBackendIfPossible();
        selectBackend(sdlBackendIfLinked());
        SetGraphMode(1920, 1024, 32, 60);
        SetMainWindowText("【Vd2023】 霧岬駅2023");
        ASSERT_EQ(DxLib_Init(), 0);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlkit::window, &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        xwindow = info.info.x11.window;
        sdlX = info.info.x11.display;
        x = XOpenDisplay(server->display.c_str());
        ASSERT_NE(x, nullptr);
        // The window's first events (mapped, exposed, focused, the pointer entered) come and go first.
        for (int i = 0; i < 30; ++i) {
            XSync(sdlX, False);
            ProcessMessage();
            WaitTimer(10);
        }
        int button, px, py, type;
        while (GetMouseInputLog2(&button, &px, &py, &type, 1) == 0) {
        }
    }
    void TearDown() override {
        if (x) XCloseDisplay(x);
        if (!server->display.empty()) DxLib_End();
        selectBackend(nullBackend());
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        delete server;
    }
    // A text property of the window as UTF-8, and its type, once the server has what SDL's connection
    // sent it.
    std::string property(Atom name, std::string* type) {
        XSync(sdlX, False);
        XTextProperty p{};
        if (!XGetTextProperty(x, xwindow, &p, name)) return "(none)";
        char* typeName = XGetAtomName(x, p.encoding);
        *type = typeName ? typeName : "";
        if (typeName) XFree(typeName);
        char** list = nullptr;
        int count = 0;
        std::string text = "(unreadable)";
        if (Xutf8TextPropertyToTextList(x, &p, &list, &count) == Success && count == 1) text = list[0];
        if (list) XFreeStringList(list);
        XFree(p.value);
        return text;
    }
    // A press or release of the left button at (wx, wy) of a window (the game's by default), as the X
    // server hands it on, with no motion before it.
    void button(int type, int wx, int wy, ::Window to = 0) {
        if (!to) to = xwindow;
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = x;
        e.xbutton.window = to;
        e.xbutton.root = DefaultRootWindow(x);
        e.xbutton.subwindow = None;
        e.xbutton.time = CurrentTime;
        e.xbutton.x = wx;
        e.xbutton.y = wy;
        e.xbutton.x_root = wx;
        e.xbutton.y_root = wy;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        XSendEvent(x, to, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XSync(x, False);
    }
};

TEST_F(SdlOnX11, TheLegacyTitleReadsAsTheTitle) {
    std::string type;
    EXPECT_EQ(property(XA_WM_NAME, &type), U8("【Vd2023】 霧岬駅2023"));
    EXPECT_EQ(type, "COMPOUND_TEXT");
    EXPECT_EQ(property(XInternAtom(x, "_NET_WM_NAME", False), &type), U8("【Vd2023】 霧岬駅2023"));
    // The title of a game, set later.
    SetMainWindowText("（通常実行，…） 手動　【再現終了】");
    EXPECT_EQ(property(XA_WM_NAME, &type), U8("（通常実行，…） 手動　【再現終了】"));
    EXPECT_EQ(type, "COMPOUND_TEXT");
}

TEST_F(SdlOnX11, APressWithNoMotionBeforeItCountsWhereItHappened) {
    button(ButtonPress, 300, 640);
    button(ButtonRelease, 302, 641);
    int got = 0, button = 0, px = 0, py = 0, type = 0;
    int seen[2][3] = {};
    for (int i = 0; i < 100 && got < 2; ++i) {
        ProcessMessage();
        while (got < 2 && GetMouseInputLog2(&button, &px, &py, &type, 1) == 0) {
            seen[got][0] = type;
            seen[got][1] = px;
            seen[got][2] = py;
            ++got;
        }
        if (got < 2) WaitTimer(5);
    }
    ASSERT_EQ(got, 2);
    EXPECT_EQ(seen[0][0], MOUSE_INPUT_LOG_DOWN);
    EXPECT_EQ(seen[0][1], 300);
    EXPECT_EQ(seen[0][2], 640);
    EXPECT_EQ(seen[1][0], MOUSE_INPUT_LOG_UP);
    EXPECT_EQ(seen[1][1], 302);
    EXPECT_EQ(seen[1][2], 641);
    // The pointer is where the release left it, for the hover of the next frame.
    GetMousePoint(&px, &py);
    EXPECT_EQ(px, 302);
    EXPECT_EQ(py, 641);
}

// The kit's message box takes a tap on OK as a click: press and release on the button, with no motion
// before them. An Escape sent after them dismisses the box if the tap did not.
TEST_F(SdlOnX11, ATapOnTheMessageBoxsOkDismissesIt) {
    int showings = 0, pressedShown = 0;
    uint32_t upFace = 0;
    sdlkit::setMessageBoxWatcher([&](SDL_Window* box, SDL_Surface* shown, const sdlkit::MessageBoxLayout& layout) {
        // The face of OK just inside its edge: another colour while it is held down.
        uint32_t face = 0;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            face = ((const uint32_t*)((const uint8_t*)argb->pixels + (size_t)(layout.ok.y + 3) * argb->pitch))[layout.ok.x + 3];
            SDL_FreeSurface(argb);
        }
        if (++showings != 1) {
            pressedShown |= face != upFace;
            return;
        }
        upFace = face;
        // SDL drops a press that comes within a few milliseconds of the window's focus (the click that
        // focused it): the box's first events are handled first.
        XSync(sdlX, False);
        SDL_PumpEvents();
        SDL_Delay(30);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(box, &info)) return;
        const int okX = layout.ok.x + layout.ok.w / 2, okY = layout.ok.y + layout.ok.h / 2;
        button(ButtonPress, okX, okY, info.info.x11.window);
        button(ButtonRelease, okX, okY, info.info.x11.window);
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = x;
        key.xkey.window = info.info.x11.window;
        key.xkey.root = DefaultRootWindow(x);
        key.xkey.keycode = XKeysymToKeycode(x, XK_Escape);
        key.xkey.same_screen = True;
        XSendEvent(x, info.info.x11.window, True, KeyPressMask, &key);
        XSync(x, False);
    });
    EXPECT_EQ(sdlkit::runMessageBox(U8("続行できません。"), U8("【Vd2023】 霧岬駅2023"), 1), 0);
    sdlkit::setMessageBoxWatcher(nullptr);
    EXPECT_EQ(pressedShown, 1);
}

}  // namespace

namespace {

// A display that no server answers on now, from first on, "" when none was found. The tests run at
// once in other processes, so each use takes numbers of its own: a display that one test leaves
// unanswered must not be one that another test's server comes up on.
std::string freeDisplay(int first) {
    for (int n = first; n < first + 50; ++n) {
        char lock[64], socket[64], name[16];
        std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
        std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
        std::snprintf(name, sizeof name, ":%d", n);
        if (access(lock, F_OK) != 0 && access(socket, F_OK) != 0) return name;
    }
    return "";
}

// An Xvfb that comes up a moment after it is asked for, on a display number free now: a display that
// turns connections away for a while, as a server that resets does.
struct LateXServer {
    pid_t pid = -1;
    std::string display = freeDisplay(300);
    LateXServer() {
        if (display.empty()) return;
        pid = fork();
        if (pid == 0) {
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            usleep(150 * 1000);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
    }
    ~LateXServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// The SDL kit chosen on an X display with SDL to pick its driver, as for a player.
void useSdlOnDisplay(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
}

void leaveSdl() {
    selectBackend(nullBackend());
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlOnX11Runs, ADisplayThatTurnsConnectionsAwayForAMomentIsWaitedFor) {
    {
        OwnXServer probe;  // only to know that an Xvfb can be started here
        if (probe.display.empty()) GTEST_SKIP() << "no Xvfb to start here";
    }
    LateXServer server;
    ASSERT_FALSE(server.display.empty());
    useSdlOnDisplay(server.display);
    Win32Rect work{};
    ASSERT_EQ(getDesktopWorkArea(&work), 1);
    EXPECT_EQ(work.right - work.left, 1920);
    SetGraphMode(1920, 1024, 32, 60);
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_EQ(InputCanArrive(), 1);
    DxLib_End();
    leaveSdl();
}

// Runs of the program one after another on an X server that nobody else is connected to, as a
// desktop without a window manager is: every run's end leaves the server without clients, and such a
// server resets and turns connections away for a moment. Each run's kit must open on that display all
// the same (not on a screen nobody sees, which the start-up would take for a 1024 x 768 desktop and
// the title for a run with nobody at it), and its window must stay open until the run ends it.
TEST(SdlOnX11Runs, EachRunAfterTheLastOneEndedOpensItsWindowOnTheDisplay) {
    OwnXServer server;
    if (server.display.empty()) GTEST_SKIP() << "no Xvfb to start here";
    useSdlOnDisplay(server.display);
    for (int run = 1; run <= 40 && !::testing::Test::HasFailure(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The start-up chooses its monitor before the kit starts.
        Win32Rect work{};
        ASSERT_EQ(getDesktopWorkArea(&work), 1);
        EXPECT_EQ(work.right - work.left, 1920);
        EXPECT_EQ(work.bottom - work.top, 1080);
        SetGraphMode(1920, 1024, 32, 60);
        ASSERT_EQ(DxLib_Init(), 0);
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        EXPECT_EQ(InputCanArrive(), 1);
        // The title's first frames, and a key struck on it.
        SDL_Event key{};
        key.key.keysym.scancode = SDL_SCANCODE_H;
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            key.type = type;
            SDL_PushEvent(&key);
        }
        int seen = 0;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(ProcessMessage(), 0);
            seen += CheckHitKey(KEY_INPUT_H);
        }
        EXPECT_EQ(seen, 1);
        DxLib_End();
    }
    leaveSdl();
}

}  // namespace

namespace {

// A message box where the display named cannot be opened: SDL would show it on a driver without a
// screen, where nobody can click it away. It is not shown (the kit then writes the text out).
TEST(SdlOnX11Runs, AMessageBoxWithoutAScreenIsNotShown) {
    const std::string display = freeDisplay(350);
    ASSERT_FALSE(display.empty());
    const pid_t child = fork();
    if (child == 0) {
        useSdlOnDisplay(display);
        _exit(sdlkit::runMessageBox(U8("続行できません。"), U8("【Vd2023】 霧岬駅2023"), 1) == -1 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    for (int waited = 0; waited < 100 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(50 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the box waited for a click";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
