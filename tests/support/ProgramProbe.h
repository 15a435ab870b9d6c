#pragma once
// What the programs that watch a whole program under Xvfb share (the integration tests and the
// start-up benchmark): a child process, ended by its PID, and a probe connection that finds the
// program's windows, reads their properties and pixels, and gives input with XTest the way the
// user would. Needs no test framework. A file that also includes Google Test includes it before
// this one (X.h defines None); one that includes the layer's headers includes
// platform/backend/x11/XHeaders.h before this one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbel_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls until condition holds or timeout has passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout = milliseconds(5000),
                      milliseconds step = milliseconds(2)) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
}

// A child process: a program started with exec, or a function run in a fork. The destructor
// ends it (SIGTERM, then SIGKILL) if it is still running.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void StartProgram(const std::string& path) { StartProgram(path, {}); }
    // With arguments, and its standard error written to a file when one is named.
    void StartProgram(const std::string& path, const std::vector<std::string>& args, const std::string& errors = {}) {
        Stop();
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int errFd = errors.empty() ? -1 : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        FPid = fork();
        if (FPid == 0) {
            if (errFd >= 0) dup2(errFd, 2);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        if (errFd >= 0) close(errFd);
    }
    // Runs body in a forked copy of this process, which then exits with body's result.
    void StartFunction(const std::function<int()>& body) {
        Stop();
        FPid = fork();
        if (FPid == 0) _exit(body());
    }

    pid_t Pid() const { return FPid; }
    bool Running() {
        if (FPid <= 0) return false;
        int status = 0;
        const pid_t done = waitpid(FPid, &status, WNOHANG);
        if (done == 0) return true;
        FStatus = status;
        FPid = -1;
        return false;
    }
    // What a running child is doing, from /proc: its state letter and the kernel function it
    // sleeps in ("S in do_sys_poll" waits for input, "R" runs). Tells a hang from a busy loop.
    std::string State() const {
        if (FPid <= 0) return "ended";
        const std::string proc = "/proc/" + std::to_string(FPid);
        std::string stat = ReadAll(proc + "/stat"), wchan = ReadAll(proc + "/wchan");
        const size_t name = stat.rfind(')');  // the command name may hold spaces
        const std::string state = name == std::string::npos || name + 2 >= stat.size() ? "?" : stat.substr(name + 2, 1);
        return wchan.empty() || wchan == "0" ? state : state + " in " + wchan;
    }
    // The wait status once it has ended within timeout; nothing while it still runs.
    std::optional<int> WaitExit(milliseconds timeout) {
        if (WaitUntil([this] { return !Running(); }, timeout)) return FStatus;
        return std::nullopt;
    }
    void Stop() {
        if (!Running()) return;
        kill(FPid, SIGTERM);
        if (!WaitExit(milliseconds(2000))) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        FPid = -1;
    }

private:
    static std::string ReadAll(const std::string& path) {
        std::string text;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return text;
        char buffer[512];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        close(fd);
        return text;
    }

    pid_t FPid = -1;
    std::optional<int> FStatus;
};

// A colour as the 24-bit TrueColor server stores it: 0xRRGGBB.
using Rgb = uint32_t;
constexpr Rgb RgbOf(int r, int g, int b) { return Rgb(r) << 16 | Rgb(g) << 8 | Rgb(b); }
constexpr int Red(Rgb c) { return int(c >> 16 & 0xFF); }
constexpr int Green(Rgb c) { return int(c >> 8 & 0xFF); }
constexpr int Blue(Rgb c) { return int(c & 0xFF); }

// Pixels of a window area, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Image&) const = default;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // the window's area on the screen
    int CentreX2() const { return 2 * x + width; }  // twice the centre, exact for odd sizes
    int CentreY2() const { return 2 * y + height; }
};

class Probe {
public:
    // Requests on windows that the program has just destroyed fail; the failures are expected
    // and must not end the test program.
    Probe() : FDisplay(XOpenDisplay(nullptr)) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Probe() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    Display* Dpy() const { return FDisplay; }
    bool HasXTest() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return FDisplay && XTestQueryExtension(FDisplay, &event, &error, &major, &minor);
    }
    Window Root() const { return DefaultRootWindow(FDisplay); }
    int RootWidth() const { return DisplayWidth(FDisplay, DefaultScreen(FDisplay)); }
    int RootHeight() const { return DisplayHeight(FDisplay, DefaultScreen(FDisplay)); }

    // The windows directly under the root, bottom first.
    std::vector<Window> TopLevels() {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> list;
        if (XQueryTree(FDisplay, Root(), &root, &parent, &children, &count)) {
            list.assign(children, children + count);
            if (children) XFree(children);
        }
        return list;
    }

    // The top-level windows and, under a window manager, the windows inside its frames (a few
    // levels down), bottom first.
    std::vector<Window> ClientCandidates() {
        std::vector<Window> found;
        const std::function<void(Window, int)> walk = [&](Window parent, int depth) {
            Window root = None, up = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(FDisplay, parent, &root, &up, &children, &count)) return;
            const std::vector<Window> list(children, children + count);
            if (children) XFree(children);
            for (Window w : list) {
                found.push_back(w);
                if (depth < 3) walk(w, depth + 1);
            }
        };
        walk(Root(), 0);
        return found;
    }

    std::string Utf8Property(Window w, const char* name) {
        std::string text;
        for (const auto& value : RawProperty(w, name, 8)) text += char(value);
        return text;
    }
    std::vector<long> Cardinals(Window w, const char* name) { return RawProperty(w, name, 32); }

    std::string WmClass(Window w) {
        XClassHint hint{};
        if (!XGetClassHint(FDisplay, w, &hint)) return {};
        std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return text;
    }

    XWindowAttributes Attributes(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(FDisplay, w, &a);
        return a;
    }
    bool Viewable(Window w) { return Attributes(w).map_state == IsViewable; }

    // Place and size from one reply, so a window that moves and resizes meanwhile is seen
    // either before or after. The place is on the screen, also inside a window manager's frame.
    Geometry GeometryOf(Window w) {
        const XWindowAttributes a = Attributes(w);
        if (a.root == None) return {};
        Window parent = None, root = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(FDisplay, w, &root, &parent, &children, &count) && children) XFree(children);
        if (parent == None || parent == a.root) return {a.x, a.y, a.width, a.height};
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(FDisplay, w, a.root, 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The viewable top-level windows whose _NET_WM_NAME is title (of the process pid, if given).
    std::vector<Window> ViewableNamed(const std::string& title, pid_t pid = 0) {
        std::vector<Window> found;
        for (Window w : ClientCandidates()) {
            if (!Viewable(w) || Utf8Property(w, "_NET_WM_NAME") != title) continue;
            if (pid == 0 || Cardinals(w, "_NET_WM_PID") == std::vector<long>{long(pid)}) found.push_back(w);
        }
        return found;
    }
    // Waits for one to appear and take the keyboard focus (itself or a window inside it, as some
    // toolkits give it); None when that does not happen within timeout.
    Window WaitForWindow(const std::string& title, pid_t pid, milliseconds timeout = milliseconds(10000)) {
        Window found = None;
        WaitUntil([&] {
            const auto list = ViewableNamed(title, pid);
            if (!list.empty()) found = list.front();
            return found != None && HasFocus(found);
        }, timeout);
        return found != None && HasFocus(found) ? found : None;
    }
    Window Focus() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(FDisplay, &focus, &revert);
        return focus;
    }
    // Whether the focus is on w or on a window inside it.
    bool HasFocus(Window w) {
        for (Window at = Focus(); at != None && at != PointerRoot;) {
            if (at == w) return true;
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(FDisplay, at, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root) return false;
            at = parent;
        }
        return false;
    }

    // The area's pixels; empty when the window is gone.
    Image Read(Window w, int x, int y, int width, int height) {
        Image image;
        XImage* raw = XGetImage(FDisplay, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!raw) return image;
        image.width = width;
        image.height = height;
        image.pixels.reserve(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) image.pixels.push_back(Rgb(XGetPixel(raw, col, row) & 0xFFFFFF));
        XDestroyImage(raw);
        return image;
    }
    Image ReadAll(Window w) {
        const XWindowAttributes a = Attributes(w);
        return Read(w, 0, 0, a.width, a.height);
    }
    // The whole window once its content has stopped changing (two reads apart by `gap` agree)
    // and ready(image) holds; empty when that does not happen within timeout.
    Image ReadSettled(Window w, const std::function<bool(const Image&)>& ready = nullptr,
                      milliseconds timeout = milliseconds(5000), milliseconds gap = milliseconds(30)) {
        Image previous = ReadAll(w);
        Image settled;
        WaitUntil([&] {
            Image now = ReadAll(w);
            const bool same = now.width > 0 && now == previous && (!ready || ready(now));
            if (same) settled = std::move(now);
            else previous = std::move(now);
            return same;
        }, timeout, gap);
        return settled;
    }

    // Input as the user gives it, in screen coordinates.
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(FDisplay, -1, x, y, CurrentTime);
        XSync(FDisplay, False);
    }
    void Button(unsigned button, bool press) {
        XTestFakeButtonEvent(FDisplay, button, press, CurrentTime);
        XSync(FDisplay, False);
    }
    // A person's click: the pointer comes to rest before the button goes down. (The layer
    // tells a control that the pointer entered when its loop is idle; a press that arrives with
    // the move can be handled first, and the late entry then cancels it.)
    void Click(int x, int y, unsigned button = 1) {
        MoveTo(x, y);
        std::this_thread::sleep_for(milliseconds(50));
        Button(button, true);
        Button(button, false);
    }
    void Key(KeySym sym, bool press) {
        XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, sym), press, CurrentTime);
        XSync(FDisplay, False);
    }
    void Tap(KeySym sym) {
        Key(sym, true);
        Key(sym, false);
    }

    // Ends the child as a person's closing of its window does (done by close), and says how it
    // ended: empty when it exited with status 0 within the (generous) deadline.
    static std::string EndsCleanly(ChildProcess& child, const std::function<void()>& close) {
        close();
        const std::optional<int> status = child.WaitExit(milliseconds(30000));
        if (!status) return "it did not end after its window was closed (state " + child.State() + ")";
        if (WIFSIGNALED(*status)) return "it died of signal " + std::to_string(WTERMSIG(*status));
        if (WEXITSTATUS(*status) != 0) return "it exited with status " + std::to_string(WEXITSTATUS(*status));
        return {};
    }

    // Asks the window to close, as a window manager does for its close button.
    void RequestClose(Window w) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = w;
        message.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(FDisplay, w, False, NoEventMask, &message);
        XSync(FDisplay, False);
    }

private:
    std::vector<long> RawProperty(Window w, const char* name, int wantFormat) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(FDisplay, w, XInternAtom(FDisplay, name, False), 0, 1 << 20, False, AnyPropertyType,
                               &type, &format, &count, &remaining, &data) == Success &&
            format == wantFormat) {
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(format == 32 ? reinterpret_cast<const long*>(data)[i] : long(data[i]));
        }
        if (data) XFree(data);
        return values;
    }

    Display* FDisplay;
};

}  // namespace orbel_test
