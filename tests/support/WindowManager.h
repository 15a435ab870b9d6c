#pragma once
// openbox on the test's Xvfb, started as a child and ended by its PID. It runs with the test's
// own HOME (so its default configuration, where Alt+F4 closes the active window) and counts as
// running once it owns the screen's manager selection. wmctrl stands in for a pager or task bar
// that asks the manager to close a window.
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace orbel_test {

class WindowManager {
public:
    static constexpr const char* Program = "/usr/bin/openbox";
    static bool Installed() { return access(Program, X_OK) == 0; }

    // Starts it on display and waits (generously) until it manages the screen.
    explicit WindowManager(Display* display) {
        FPid = fork();
        if (FPid == 0) {
            execl(Program, "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (FPid < 0) return;
        const Atom selection = XInternAtom(display, "WM_S0", False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (XGetSelectionOwner(display, selection) == None) {
            if (std::chrono::steady_clock::now() >= deadline || waitpid(FPid, nullptr, WNOHANG) == FPid) {
                FPid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FRunning = true;
    }
    ~WindowManager() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return FRunning; }

    static constexpr const char* CloseTool = "/usr/bin/wmctrl";
    static bool CloseToolInstalled() { return access(CloseTool, X_OK) == 0; }

    // Asks the manager to close window as its own close does (a pager, a task bar or the title
    // bar's close button): a _NET_CLOSE_WINDOW request, which the manager turns into the client's
    // close request. True when the request was sent.
    static bool AskToClose(Window window) {
        char id[32];
        snprintf(id, sizeof id, "0x%lx", window);
        const pid_t pid = fork();
        if (pid == 0) {
            execl(CloseTool, "wmctrl", "-i", "-c", id, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t FPid = -1;
    bool FRunning = false;
};

}  // namespace orbel_test
