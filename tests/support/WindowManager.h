#pragma once
// openbox on the test's Xvfb, started as a child and ended by its PID. It runs with the test's
// own HOME (so its default configuration, where Alt+F4 closes the active window) and counts as
// running once it frames new windows. wmctrl stands in for a pager or task bar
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
        bool exited = false;
        const auto waitFor = [&](const auto& condition) {
            while (!condition()) {
                exited = waitpid(FPid, nullptr, WNOHANG) == FPid;
                if (exited || std::chrono::steady_clock::now() >= deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return true;
        };
        // It owns the selection some time before it handles map requests, and one that comes
        // in between is dropped: the window stays unmapped for good. So it runs once it has framed
        // a window of its own; a sample it left alone is replaced by a new one, each given twice
        // the time of the last.
        const Window root = DefaultRootWindow(display);
        Window sample = None;
        auto sampleSince = std::chrono::steady_clock::now();
        auto patience = std::chrono::milliseconds(250);
        FRunning = waitFor([&] { return XGetSelectionOwner(display, selection) != None; }) &&
                   waitFor([&] {
                       const auto now = std::chrono::steady_clock::now();
                       if (sample != None && now - sampleSince > patience) {
                           XDestroyWindow(display, sample);
                           sample = None;
                           patience *= 2;
                       }
                       if (sample == None) {
                           sample = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
                           XMapWindow(display, sample);
                           sampleSince = now;
                       }
                       Window at = None, parent = None, *children = nullptr;
                       unsigned count = 0;
                       const bool asked = XQueryTree(display, sample, &at, &parent, &children, &count);
                       if (children) XFree(children);
                       return asked && parent != root;
                   });
        if (sample != None) XDestroyWindow(display, sample);
        XSync(display, False);
        if (FRunning) return;
        if (!exited) {  // started but never managing: ended here, not left behind
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
        FPid = -1;
    }
    ~WindowManager() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return FRunning; }
    // Whether it is still running now (it may have died since it started).
    bool Alive() const { return FPid > 0 && kill(FPid, 0) == 0 && waitpid(FPid, nullptr, WNOHANG) == 0; }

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
