// An X server of a test's own: an Xvfb on a display number of its own choosing, with nobody else
// connected, ended with the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

struct OwnXServer {
    pid_t pid = -1;
    std::string display;  // ":N", or "" when no Xvfb could be started here
    OwnXServer() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it takes connections; nothing comes when it fails.
        std::string number;
        char c;
        while (pid > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~OwnXServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
};
