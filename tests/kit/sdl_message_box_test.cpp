// The SDL backend's message box on SDL's dummy video driver: its pixels (Japanese glyphs of the kit's
// font, the title, the icon, the OK button, a long text cut into lines), what dismisses it (fed as
// synthetic events by a watcher that sees every showing), and what reaches stderr and the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl.h"
#include "kit/sdl/sdl_internal.h"
#include "kit/sdl/sdl_message_box.h"
#include "kit/win32.h"

using sdlkit::MessageBoxLayout;

namespace {

#define U8(s) reinterpret_cast<const char*>(u8##s)

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// A box's pixels as 0xRRGGBB.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> p;
    uint32_t at(int x, int y) const { return p[(size_t)y * w + x]; }
};

Pixels pixelsOf(SDL_Surface* s) {
    Pixels out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return out;
    out.w = argb->w;
    out.h = argb->h;
    out.p.resize((size_t)out.w * out.h);
    for (int y = 0; y < out.h; ++y) {
        const uint32_t* row = (const uint32_t*)((const char*)argb->pixels + (size_t)y * argb->pitch);
        for (int x = 0; x < out.w; ++x) out.p[(size_t)y * out.w + x] = row[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(argb);
    return out;
}

// The font's own drawing of a UTF-8 text in ink on paper, as the pixels it gives.
Pixels rendered(TTF_Font* font, const std::string& utf8, uint32_t ink, uint32_t paper) {
    SDL_Color c{(Uint8)(ink >> 16), (Uint8)(ink >> 8), (Uint8)ink, 255};
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, utf8.c_str(), c);
    if (!text) return {};
    SDL_Surface* under = SDL_CreateRGBSurfaceWithFormat(0, text->w, text->h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(under, nullptr, 0xFF000000u | paper);
    SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(text, nullptr, under, nullptr);
    Pixels out = pixelsOf(under);
    SDL_FreeSurface(text);
    SDL_FreeSurface(under);
    return out;
}

// The pixels of the box at (x, y) are the font's drawing of the text there, and the text has ink.
bool textShownAt(const Pixels& box, TTF_Font* font, const std::string& utf8, uint32_t ink, uint32_t paper, int x,
                 int y) {
    Pixels want = rendered(font, utf8, ink, paper);
    int inked = 0;
    for (int j = 0; j < want.h; ++j)
        for (int i = 0; i < want.w; ++i) {
            if (x + i >= box.w || y + j >= box.h) continue;  // cut at the box's edge
            if (box.at(x + i, y + j) != want.at(i, j)) return false;
            if (want.at(i, j) != paper) ++inked;
        }
    return inked > 0;
}

// Pixels in a rectangle that differ from the colour.
int pixelsOtherThan(const Pixels& box, SDL_Rect r, uint32_t colour) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (box.at(x, y) != colour) ++n;
    return n;
}

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

SDL_Event mouse(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event windowEvent(Uint32 window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = event;
    return e;
}

// SDL's dummy driver, kept up for the whole test so that the events a box leaves behind stay queued; the
// box's font.
struct MessageBox : ::testing::Test {
    TTF_Font* font = nullptr;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        font = sdlkit::openMessageBoxFont();
        ASSERT_NE(font, nullptr) << "the kit's Japanese font is not installed";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        sdlkit::setMessageBoxWatcher(nullptr);
        if (font) TTF_CloseFont(font);
        TTF_Quit();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Pixels draw(const MessageBoxLayout& l, int pressed = 0) {
        SDL_Surface* s = sdlkit::drawMessageBox(font, l, pressed);
        if (!s) return {};
        Pixels p = pixelsOf(s);
        SDL_FreeSurface(s);
        return p;
    }
};

// What a shown box did with a sequence of events.
struct BoxRun {
    int result = -2;
    std::vector<Pixels> shown;     // every showing, in order
    MessageBoxLayout layout;
    int sentinelLeft = 0;          // the Enter pushed after the sequence is still queued: it closed first
};

// Shows a box and, at its first showing, pushes the events made for its window and then one Enter.
BoxRun runBox(const char* text, const char* title, int icon,
              const std::function<std::vector<SDL_Event>(Uint32 window, const MessageBoxLayout&)>& events) {
    BoxRun run;
    sdlkit::setMessageBoxWatcher([&](SDL_Window* window, SDL_Surface* shown, const MessageBoxLayout& layout) {
        run.shown.push_back(pixelsOf(shown));
        run.layout = layout;
        if (run.shown.size() != 1) return;
        for (SDL_Event e : events(SDL_GetWindowID(window), layout)) SDL_PushEvent(&e);
        SDL_Event enter = keyDown(SDLK_RETURN);
        SDL_PushEvent(&enter);
    });
    run.result = sdlkit::runMessageBox(text, title, icon);
    sdlkit::setMessageBoxWatcher(nullptr);
    SDL_Event left[16];
    int n = SDL_PeepEvents(left, 16, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int i = 0; i < n; ++i)
        if (left[i].key.keysym.sym == SDLK_RETURN) ++run.sentinelLeft;
    return run;
}

}  // namespace

TEST_F(MessageBox, JapaneseTextAndTitleAreDrawnInTheKitsFont) {
    // The text as the X server's core fonts showed it: its JIS bytes.
    const std::string text = U8("必須ファイル：Vd2023a.binが存在しないか異常です。-1");
    const std::string title = U8("【Vd2023】 霧岬駅2023");
    for (const char* p = U8("必須ファイル存在異常霧岬駅"); *p;) {
        Uint32 cp = 0;
        int n = ((unsigned char)*p >= 0xE0) ? 3 : 1;
        cp = n == 3 ? ((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)) : (Uint32)*p;
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "no glyph for U+" << std::hex << cp;  // no tofu
        p += n;
    }
    const char* family = TTF_FontFaceFamilyName(font);
    EXPECT_NE(std::string(family ? family : "").find("IPA"), std::string::npos);

    MessageBoxLayout l = sdlkit::layoutMessageBox(font, text.c_str(), title.c_str(), 1, 1920);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0], text);
    Pixels box = draw(l);
    ASSERT_EQ(box.w, l.width);
    ASSERT_EQ(box.h, l.height);
    EXPECT_TRUE(textShownAt(box, font, text, kBlack, kWhite, l.text.x, l.text.y));
    EXPECT_FALSE(textShownAt(box, font, "%I\\\\%U%!%$%k!'Vd2023a.bin$,B8:_", kBlack, kWhite, l.text.x, l.text.y));
    const uint32_t caption = box.at(2, 2);
    EXPECT_TRUE(textShownAt(box, font, title, kWhite, caption, l.titleAt.x, l.titleAt.y));
    EXPECT_NE(caption, kWhite);

    // The error icon: a red disc with a white cross; the OK button with its label.
    EXPECT_EQ(box.at(l.icon.x + l.icon.w / 2, l.icon.y + 3), 0xE81123u);
    EXPECT_EQ(box.at(l.icon.x + l.icon.w / 2, l.icon.y + l.icon.h / 2), kWhite);
    EXPECT_EQ(box.at(l.ok.x, l.ok.y + l.ok.h / 2), 0x0078D7u);
    EXPECT_GT(pixelsOtherThan(box, SDL_Rect{l.ok.x + 3, l.ok.y + 3, l.ok.w - 6, l.ok.h - 6}, 0xE1E1E1), 20);
    EXPECT_GE(l.ok.x + l.ok.w, l.width - 20);  // at the box's right
    EXPECT_GT(l.ok.y, l.text.y + l.text.h);    // below the text

    // A plain box has no icon: its text begins at the margin.
    MessageBoxLayout plain = sdlkit::layoutMessageBox(font, text.c_str(), title.c_str(), 0, 1920);
    EXPECT_EQ(plain.icon.w, 0);
    EXPECT_LT(plain.text.x, l.text.x);
    Pixels plainBox = draw(plain);
    EXPECT_TRUE(textShownAt(plainBox, font, text, kBlack, kWhite, plain.text.x, plain.text.y));
    EXPECT_EQ(pixelsOtherThan(plainBox, SDL_Rect{0, plain.caption.h, plain.text.x, plain.text.h}, kWhite), 0);
}

TEST_F(MessageBox, ALongTextWrapsToTheBox) {
    const std::string sentence =
        U8("システムファイル Vd2023a/2023RosenDB.csv の異常を検出しました(-1)。処理を強制終了します。");
    const std::string text = sentence + sentence + sentence + U8("\n\nエラーの詳細はログファイルを確認してください。");
    MessageBoxLayout l = sdlkit::layoutMessageBox(font, text.c_str(), "x", 1, 1920);
    ASSERT_GE(l.lines.size(), 5u);
    EXPECT_LE(l.width, 800);  // the box stays a dialog's width; the text goes down instead
    int sentenceW = 0, h = 0;
    TTF_SizeUTF8(font, sentence.c_str(), &sentenceW, &h);
    EXPECT_GT(sentenceW, l.text.w);
    EXPECT_LE(l.text.x + l.text.w, l.width - 20);
    std::string joined;
    int blank = 0;
    for (const std::string& line : l.lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h);
        EXPECT_LE(w, l.text.w) << line;
        EXPECT_NE(line.rfind(U8("。"), 0), 0u) << "a line begins with a full stop: " << line;
        EXPECT_NE(line.rfind(U8("、"), 0), 0u) << line;
        if (line.empty()) ++blank;
        joined += line;
    }
    EXPECT_EQ(blank, 1);  // the paragraph break stays
    // Nothing is lost but the spaces at a cut, and the file name is never cut.
    std::string expected;
    for (char c : text)
        if (c != ' ' && c != '\n') expected += c;
    std::string got;
    for (char c : joined)
        if (c != ' ') got += c;
    EXPECT_EQ(got, expected);
    int wholeName = 0;
    for (const std::string& line : l.lines)
        if (line.find("Vd2023a/2023RosenDB.csv") != std::string::npos) ++wholeName;
    EXPECT_EQ(wholeName, 3);

    // Every line is drawn, one under the other, and nothing spills past the text's right edge.
    Pixels box = draw(l);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        EXPECT_TRUE(textShownAt(box, font, l.lines[i], kBlack, kWhite, l.text.x, l.text.y + (int)i * l.lineHeight))
            << "line " << i;
    }
    EXPECT_EQ(pixelsOtherThan(box, SDL_Rect{l.text.x + l.text.w, l.text.y, l.width - l.text.x - l.text.w, l.text.h},
                              kWhite),
              0);
    EXPECT_GE(l.ok.y, l.text.y + l.text.h);
}

TEST_F(MessageBox, TheWrappingRules) {
    auto width = [&](const char* s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s, &w, &h);
        return w;
    };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const int kanji4 = width(U8("一二三四"));
    const Case cases[] = {
        {"", 100, {}},
        {U8("一二三四五六七八九十"), kanji4, {U8("一二三四"), U8("五六七八"), U8("九十")}},
        // A closing mark never begins a line: the character before it goes along.
        {U8("一二三四。五"), kanji4, {U8("一二三"), U8("四。五")}},
        {U8("一二三四」五"), kanji4, {U8("一二三"), U8("四」五")}},
        // Latin words are cut between words, and the spaces at a cut go.
        {"hello world", width("hello wor"), {"hello", "world"}},
        {U8("ファイル abc.csv が"), width(U8("ファイル abc.")), {U8("ファイル"), U8("abc.csv が")}},
        // Line feeds cut; a blank line stays; a carriage return is dropped.
        {"a\n\nb", 100, {"a", "", "b"}},
        {"a\r\nb", 100, {"a", "b"}},
        // A character wider than the line stands alone.
        {U8("一二"), 3, {U8("一"), U8("二")}},
    };
    for (const Case& c : cases) EXPECT_EQ(sdlkit::wrapMessageText(font, c.text, c.width), c.lines) << c.text;

    // A word longer than a line is cut where it must be, and nothing of it is lost.
    const int narrow = width("abcdefgh");
    std::vector<std::string> cut = sdlkit::wrapMessageText(font, "abcdefghijklmnopqrstuvwxyz", narrow);
    ASSERT_GE(cut.size(), 3u);
    std::string joined;
    for (const std::string& line : cut) {
        EXPECT_LE(width(line.c_str()), narrow);
        joined += line;
    }
    EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
}

TEST_F(MessageBox, WhatDismissesIt) {
    struct Case {
        const char* what;
        std::function<std::vector<SDL_Event>(Uint32, const MessageBoxLayout&)> events;
        int closes;  // before the Enter that follows the case's events
    };
    auto okCentre = [](const MessageBoxLayout& l, int* x, int* y) {
        *x = l.ok.x + l.ok.w / 2;
        *y = l.ok.y + l.ok.h / 2;
    };
    const Case cases[] = {
        {"Enter", [](Uint32, const MessageBoxLayout&) { return std::vector<SDL_Event>{}; }, 0},
        {"keypad Enter", [](Uint32, const MessageBoxLayout&) { return std::vector<SDL_Event>{keyDown(SDLK_KP_ENTER)}; }, 1},
        {"Escape", [](Uint32, const MessageBoxLayout&) { return std::vector<SDL_Event>{keyDown(SDLK_ESCAPE)}; }, 1},
        {"another key", [](Uint32, const MessageBoxLayout&) { return std::vector<SDL_Event>{keyDown(SDLK_a), keyDown(SDLK_SPACE)}; }, 0},
        {"a held Enter's repeat",
         [](Uint32, const MessageBoxLayout&) {
             SDL_Event e = keyDown(SDLK_RETURN);
             e.key.repeat = 1;
             return std::vector<SDL_Event>{e};
         },
         0},
        {"a click on OK",
         [&](Uint32 w, const MessageBoxLayout& l) {
             int x, y;
             okCentre(l, &x, &y);
             return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w, x, y), mouse(SDL_MOUSEBUTTONUP, w, x, y)};
         },
         1},
        {"a press on OK released beside it",
         [&](Uint32 w, const MessageBoxLayout& l) {
             int x, y;
             okCentre(l, &x, &y);
             return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w, x, y), mouse(SDL_MOUSEMOTION, w, 5, y),
                                           mouse(SDL_MOUSEBUTTONUP, w, 5, y)};
         },
         0},
        {"a press beside OK released on it",
         [&](Uint32 w, const MessageBoxLayout& l) {
             int x, y;
             okCentre(l, &x, &y);
             return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w, 5, y), mouse(SDL_MOUSEBUTTONUP, w, x, y)};
         },
         0},
        {"a click on the text",
         [&](Uint32 w, const MessageBoxLayout& l) {
             return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w, l.text.x + 2, l.text.y + 2),
                                           mouse(SDL_MOUSEBUTTONUP, w, l.text.x + 2, l.text.y + 2)};
         },
         0},
        {"a click on OK's place in another window",
         [&](Uint32 w, const MessageBoxLayout& l) {
             int x, y;
             okCentre(l, &x, &y);
             return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w + 1000, x, y),
                                           mouse(SDL_MOUSEBUTTONUP, w + 1000, x, y)};
         },
         0},
        {"its window closed", [](Uint32 w, const MessageBoxLayout&) { return std::vector<SDL_Event>{windowEvent(w, SDL_WINDOWEVENT_CLOSE)}; }, 1},
        {"the program asked to end",
         [](Uint32, const MessageBoxLayout&) {
             SDL_Event e{};
             e.type = SDL_QUIT;
             return std::vector<SDL_Event>{e};
         },
         1},
    };
    for (const Case& c : cases) {
        BoxRun run = runBox(U8("列車データ： 3 件入力しました。"), U8("【Vd2023User】"), 0, c.events);
        EXPECT_EQ(run.result, 0) << c.what;
        EXPECT_EQ(run.sentinelLeft, c.closes) << c.what;
        EXPECT_FALSE(run.shown.empty()) << c.what;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The button looks pressed while the press holds on it, and no longer once the pointer leaves it.
    BoxRun run = runBox("x", "t", 0, [&](Uint32 w, const MessageBoxLayout& l) {
        int x, y;
        okCentre(l, &x, &y);
        return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, w, x, y), mouse(SDL_MOUSEMOTION, w, 5, 5),
                                      mouse(SDL_MOUSEBUTTONUP, w, 5, 5)};
    });
    ASSERT_EQ(run.shown.size(), 3u);
    const SDL_Rect& ok = run.layout.ok;
    EXPECT_EQ(run.shown[0].at(ok.x + 4, ok.y + 4), 0xE1E1E1u);
    EXPECT_EQ(run.shown[1].at(ok.x + 4, ok.y + 4), 0xCCE4F7u);
    EXPECT_EQ(run.shown[2].at(ok.x + 4, ok.y + 4), 0xE1E1E1u);
    // What the window shows is the box as drawn.
    Pixels drawn = draw(run.layout);
    EXPECT_EQ(run.shown[0].p, drawn.p);
}

TEST_F(MessageBox, AShownBoxIsToldNowhereElseAndAnUnseenOneOnce) {
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
    static int hookCalls;
    hookCalls = 0;
    setMessageBoxHook(+[](const char*) { ++hookCalls; });

    // Nobody sits at the dummy driver: the box goes to stderr and the log, once each.
    testing::internal::CaptureStderr();
    showErrorMessageBox("必須ユーザファイル：x が開けません。", "【Vd2023User】");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, U8("[【Vd2023User】] 必須ユーザファイル：x が開けません。\n"));
    EXPECT_EQ(hookCalls, 1);

    // Watched, it is shown (with the icon for an error, without for a notice) and waits: nothing else.
    std::vector<MessageBoxLayout> shown;
    std::vector<Pixels> pixels;
    sdlkit::setMessageBoxWatcher([&](SDL_Window*, SDL_Surface* s, const MessageBoxLayout& l) {
        shown.push_back(l);
        pixels.push_back(pixelsOf(s));
        SDL_Event e = keyDown(SDLK_RETURN);
        SDL_PushEvent(&e);
    });
    testing::internal::CaptureStderr();
    showErrorMessageBox("必須ユーザファイル：x が開けません。", "【Vd2023User】");
    showMessageBox("列車データ： 3 件入力しました。", "【Vd2023User】");
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GT(shown[0].icon.w, 0);
    EXPECT_EQ(shown[1].icon.w, 0);
    // The program's CP932 texts reach the box as the characters they are.
    ASSERT_EQ(shown[0].lines.size(), 1u);
    EXPECT_EQ(shown[0].lines[0], U8("必須ユーザファイル：x が開けません。"));
    EXPECT_EQ(shown[0].title, U8("【Vd2023User】"));
    EXPECT_TRUE(textShownAt(pixels[1], font, U8("列車データ： 3 件入力しました。"), kBlack, kWhite, shown[1].text.x,
                            shown[1].text.y));
    setMessageBoxHook(nullptr);
    selectBackend(nullBackend());
}

TEST_F(MessageBox, OverTheGamesWindowItKeepsTheGamesEvents) {
    useSdlBackendIfPossible();
    selectBackend(sdlBackendIfLinked());
    SetGraphMode(640, 480, 32, 60);
    ASSERT_EQ(DxLib_Init(), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_NE(sdlkit::window, nullptr);
    const Uint32 gameId = SDL_GetWindowID(sdlkit::window);

    // The game's window shown again under the box, then the program asked to end: the box closes, and
    // both reach the game afterwards; the click on the game's window does not.
    int boxWindow = 0;
    sdlkit::setMessageBoxWatcher([&](SDL_Window* w, SDL_Surface*, const MessageBoxLayout&) {
        boxWindow = (int)SDL_GetWindowID(w);
        SDL_Event e = windowEvent(gameId, SDL_WINDOWEVENT_EXPOSED);
        SDL_PushEvent(&e);
        e = mouse(SDL_MOUSEBUTTONDOWN, gameId, 10, 10);
        SDL_PushEvent(&e);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    showErrorMessageBox("テスト", "【Vd2023】");
    EXPECT_NE(boxWindow, 0);
    EXPECT_NE((Uint32)boxWindow, gameId);
    SDL_PumpEvents();
    SDL_Event kept[8];
    int n = SDL_PeepEvents(kept, 8, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    int exposed = 0, quits = 0, clicks = 0;
    for (int i = 0; i < n; ++i) {
        if (kept[i].type == SDL_WINDOWEVENT && kept[i].window.windowID == gameId &&
            kept[i].window.event == SDL_WINDOWEVENT_EXPOSED)
            ++exposed;
        if (kept[i].type == SDL_QUIT) ++quits;
        if (kept[i].type == SDL_MOUSEBUTTONDOWN) ++clicks;
    }
    EXPECT_EQ(exposed, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(clicks, 0);
    // The game sees the end it was asked for within a frame or two (SDL ends a poll at a mark of its own).
    int closed = 0;
    for (int frame = 0; frame < 3 && !closed; ++frame) closed = ProcessMessage() == -1;
    EXPECT_TRUE(closed);
    DxLib_End();
    selectBackend(nullBackend());
}
