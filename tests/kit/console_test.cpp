// What the data tool's pauses and message boxes do without a screen: nothing waits. The console pause
// reads its line only from a terminal and only with a screen; a message box headless is written to
// the error output and passed at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/backend.h"
#include "kit/win32.h"

namespace {

// A backend that is not the headless one: the null backend's calls under another table.
const KitBackend* screenBackend() {
    static KitBackend backend = [] {
        KitBackend b = *nullBackend();
        b.name = "screen";
        return b;
    }();
    return &backend;
}

// Standard input replaced by a descriptor for the life of the object.
struct StdinFrom {
    int saved;
    explicit StdinFrom(int fd) : saved(dup(STDIN_FILENO)) {
        __fpurge(stdin);
        dup2(fd, STDIN_FILENO);
        clearerr(stdin);
    }
    ~StdinFrom() {
        __fpurge(stdin);
        dup2(saved, STDIN_FILENO);
        close(saved);
        clearerr(stdin);
    }
};

// What is still waiting on a descriptor, read without blocking.
std::string pending(int fd) {
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char bytes[64];
    ssize_t n = read(fd, bytes, sizeof bytes);
    fcntl(fd, F_SETFL, flags);
    return n > 0 ? std::string(bytes, (size_t)n) : "";
}

std::string lastBox;

}  // namespace

TEST(ConsolePause, ReadsALineOnlyFromATerminalWithAScreen) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no terminal to open";
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    char line[81];
    {
        StdinFrom in(terminal);
        ASSERT_EQ(write(master, "go on\n", 6), 6);
        // Headless the line is left where it is, even on a terminal.
        selectBackend(nullBackend());
        std::strcpy(line, "old");
        EXPECT_EQ(readConsoleLine(line, sizeof line), 0);
        EXPECT_STREQ(line, "");
        // With a screen the pause takes it, without its line end.
        selectBackend(screenBackend());
        EXPECT_EQ(readConsoleLine(line, sizeof line), 1);
        EXPECT_STREQ(line, "go on");
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    {
        // From a pipe (a script, the build) nothing is read, though a line waits and more could come.
        StdinFrom in(pipeEnds[0]);
        ASSERT_EQ(write(pipeEnds[1], "typed\n", 6), 6);
        EXPECT_EQ(readConsoleLine(line, sizeof line), 0);
        EXPECT_STREQ(line, "");
    }
    EXPECT_EQ(pending(pipeEnds[0]), "typed\n");
    selectBackend(nullBackend());
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(terminal);
    close(master);
}

TEST(MessageBoxes, HeadlessTheyAreWrittenOutAndPassed) {
    selectBackend(nullBackend());
    lastBox.clear();
    setMessageBoxHook(+[](const char* text) { lastBox = text; });
    testing::internal::CaptureStderr();
    showMessageBox("列車データ： 3 件入力しました。", "【Vd2023User】");
    showErrorMessageBox("必須ユーザファイル：x が開けません。", "【Vd2023User】");
    const std::string out = testing::internal::GetCapturedStderr();
    setMessageBoxHook(nullptr);
    EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"[【Vd2023User】] 列車データ： 3 件入力しました。\n")), std::string::npos)
        << out;
    EXPECT_NE(out.find(reinterpret_cast<const char*>(u8"[【Vd2023User】] 必須ユーザファイル：x が開けません。\n")),
              std::string::npos)
        << out;
    EXPECT_EQ(lastBox, "必須ユーザファイル：x が開けません。");  // the hook gets the text as the program wrote it
}
