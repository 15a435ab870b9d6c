// Start-up, memory, idle and animation measurements of the demo on a real X server.
//
//   orbel_startup_bench [runs]        (runs: repetitions of each measurement, default 10)
//
// It starts its own Xvfb, then for the demo and for a minimal Xlib program of the same window
// size (xlib_floor.cpp, the floor) measures, run by run:
//   - first frame: wall time from fork/exec to the first complete window content, seen by polling
//     the window with XGetImage until two consecutive reads agree and the content is complete
//     (the demo: its eight boxes painted; the floor: every pixel filled);
//   - idle wake-ups: voluntary context switches of all threads over 2 s with no input;
//   - peak memory: VmHWM, read just before the program is ended.
// Then, with XTest on one running demo: the wall time of a hover fade (pointer enters a box until
// the box shows its final hover look), of a shadow popup (button release until the popup window
// is destroyed), and the CPU time the demo (and the X server) used for one click's animations.
// Medians are printed against the targets.
//
// Sections: helpers - the X server - programs and /proc - the probe - start-up and idle -
// animations - main
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Helpers ------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double MsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

template <class T>
T Median(std::vector<T> values) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Sleep(milliseconds ms) { std::this_thread::sleep_for(ms); }

bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout, milliseconds step = milliseconds(1)) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        Sleep(step);
    }
}

// ---- The X server -------------------------------------------------------------------------------

// Xvfb on a display it picks itself (reported through -displayfd); DISPLAY points at it.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        FPid = fork();
        if (FPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        for (char c = 0;;) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 15000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
        FReady = !number.empty();
    }
    ~Xvfb() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    bool Ready() const { return FReady; }
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// ---- Programs and /proc ---------------------------------------------------------------------------

pid_t Spawn(const char* path) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A "Name:   value" line of a /proc status file.
long StatusField(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name + ":", 0) == 0) return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

std::vector<std::string> Tasks(pid_t pid) {
    std::vector<std::string> tasks;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') tasks.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return tasks;
}

// Voluntary context switches of all threads: each is a sleep that something woke up from.
long VoluntarySwitches(pid_t pid) {
    long sum = 0;
    for (const std::string& task : Tasks(pid)) sum += std::max(0L, StatusField(task + "/status", "voluntary_ctxt_switches"));
    return sum;
}

// CPU time: utime + stime in clock ticks (/proc/PID/stat), and the scheduler's nanoseconds
// summed over all threads (/proc/PID/task/*/schedstat), which is much finer.
struct CpuTime {
    long ticks = 0;
    long long ns = 0;
};
CpuTime CpuOf(pid_t pid) {
    CpuTime cpu;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // after "pid (comm) "
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) cpu.ticks += std::strtol(field.c_str(), nullptr, 10);
    for (const std::string& task : Tasks(pid)) {
        std::ifstream schedstat(task + "/schedstat");
        long long ns = 0;
        if (schedstat >> ns) cpu.ns += ns;
    }
    return cpu;
}

// ---- The probe ------------------------------------------------------------------------------------

// A second connection that finds windows and reads them, and gives input with XTest.
class Probe {
public:
    Probe() : FDisplay(XOpenDisplay(nullptr)) {
        // Windows that go away while being looked at make requests fail; that is expected.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Probe() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    bool Open() const { return FDisplay != nullptr; }
    bool HasXTest() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(FDisplay, &event, &error, &major, &minor);
    }

    std::vector<Window> TopLevels() {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> list;
        if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
            list.assign(children, children + count);
            if (children) XFree(children);
        }
        return list;
    }

    // The viewable top-level window of process pid, or None.
    Window WindowOf(pid_t pid) {
        for (Window w : TopLevels()) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(FDisplay, w, &a) || a.map_state != IsViewable) continue;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            const bool match = XGetWindowProperty(FDisplay, w, XInternAtom(FDisplay, "_NET_WM_PID", False), 0, 1, False,
                                                  XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
                               count == 1 && *reinterpret_cast<long*>(data) == pid;
            if (data) XFree(data);
            if (match) return w;
        }
        return None;
    }

    bool HasShadow() {
        for (Window w : TopLevels()) {
            XClassHint hint{};
            if (!XGetClassHint(FDisplay, w, &hint)) continue;
            const bool shadow = hint.res_class && std::string(hint.res_class) == "ShadowClass";
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (shadow) return true;
        }
        return false;
    }

    // The area's pixels as 0xRRGGBB, rows top first; empty when the window is gone.
    std::vector<uint32_t> Read(Window w, int x, int y, int width, int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(FDisplay, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(size_t(width) * size_t(height));
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) pixels.push_back(uint32_t(XGetPixel(image, col, row) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }

    void Origin(Window w, int& x, int& y) {
        XWindowAttributes a{};
        XGetWindowAttributes(FDisplay, w, &a);
        x = a.x;
        y = a.y;
    }
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(FDisplay, -1, x, y, CurrentTime);
        XSync(FDisplay, False);
    }
    void Button(bool press) {
        XTestFakeButtonEvent(FDisplay, 1, press, CurrentTime);
        XSync(FDisplay, False);
    }

private:
    Display* FDisplay;
};

// ---- Start-up and idle ------------------------------------------------------------------------------

constexpr int kWidth = 292;
constexpr int kHeight = 126;

// The demo is complete when each of its boxes shows the outer frame of its stored state.
bool DemoComplete(const std::vector<uint32_t>& window) {
    constexpr uint32_t kNormal = 0xAFCEE0, kDisabled = 0xD1D1D1;
    const struct {
        int x, y;
        uint32_t outer;
    } boxes[] = {{18, 9, kNormal},  {18, 29, kNormal},  {18, 49, kNormal},  {18, 69, kNormal},
                 {18, 90, kDisabled}, {149, 32, kNormal}, {149, 50, kNormal}, {149, 68, kNormal}};
    for (const auto& b : boxes)
        for (int i = 0; i < 14; ++i)
            for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 13}, std::pair{0, i}, std::pair{13, i}})
                if (window[size_t(b.y + y) * kWidth + size_t(b.x + x)] != b.outer) return false;
    return true;
}

bool FloorComplete(const std::vector<uint32_t>& window) {
    return std::all_of(window.begin(), window.end(), [](uint32_t p) { return p == 0xF0F0F0; });
}

// Resident memory of a process by what it is mapped from, in KiB: Rss, and Pss (pages shared
// with other processes counted in part).
struct MemoryPart {
    const char* name;
    long rss = 0, pss = 0;
};
using MemoryBreakdown = std::vector<MemoryPart>;

MemoryBreakdown MemoryOf(pid_t pid) {
    static const struct {
        const char* name;
        std::vector<const char*> marks;  // parts of the mapped path
    } kinds[] = {
        {"text libraries (fontconfig, expat, freetype, png, z, brotli, harfbuzz, glib, graphite2, pcre2)",
         {"libfontconfig", "libexpat", "libfreetype", "libpng", "libz.", "libbrotli", "libharfbuzz", "libglib",
          "libgraphite2", "libpcre2"}},
        {"fontconfig caches", {"/fontconfig/"}},
        {"font files", {"/fonts/"}},
        {"X libraries (X11, xcb, Xau, Xdmcp, Xext, bsd, md)", {"libX", "libxcb", "libbsd", "libmd."}},
        {"C and C++ runtime (c, stdc++, m, gcc_s, ld.so)", {"libc.", "libstdc++", "libm.", "libgcc_s", "ld-linux"}},
        {"heap, stacks, anonymous", {"[heap]", "[stack]", "[anon"}},
        {"the program itself", {}},
    };
    MemoryBreakdown parts;
    for (const auto& k : kinds) parts.push_back({k.name});
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    size_t current = parts.size();
    for (std::string line; std::getline(in, line);) {
        const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16;
        if (header) {
            // The path is the sixth field; anonymous mappings have none.
            std::istringstream fields(line);
            std::string field, path;
            for (int i = 0; i < 6 && fields >> field; ++i)
                if (i == 5) path = field;
            if (path.empty()) path = "[anon]";
            current = parts.size() - 1;  // what matches nothing else is the program
            for (size_t i = 0; i + 1 < std::size(kinds); ++i)
                for (const char* mark : kinds[i].marks)
                    if (path.find(mark) != std::string::npos && current == parts.size() - 1) current = i;
        } else if (line.rfind("Rss:", 0) == 0) {
            parts[current].rss += std::strtol(line.c_str() + 4, nullptr, 10);
        } else if (line.rfind("Pss:", 0) == 0) {
            parts[current].pss += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return parts;
}

struct StartupRun {
    double firstFrameMs = -1;
    double cpuMs = -1;       // CPU time the program used until then
    long idleWakeups = -1;
    long peakKiB = -1;
    MemoryBreakdown memory;
};

StartupRun MeasureStartup(Probe& probe, const char* path, bool (*complete)(const std::vector<uint32_t>&)) {
    StartupRun run;
    probe.MoveTo(0, 0);
    const auto start = Clock::now();
    const pid_t pid = Spawn(path);
    Window window = None;
    std::vector<uint32_t> previous;
    auto previousTime = start;
    const bool shown = WaitUntil([&] {
        if (window == None && (window = probe.WindowOf(pid)) == None) return false;
        const auto now = Clock::now();
        std::vector<uint32_t> pixels = probe.Read(window, 0, 0, kWidth, kHeight);
        if (pixels.empty() || !complete(pixels)) return false;
        if (pixels == previous) return true;
        previous = std::move(pixels);
        previousTime = now;
        return false;
    }, milliseconds(20000));
    if (shown) {
        run.firstFrameMs = MsSince(start, previousTime);
        run.cpuMs = double(CpuOf(pid).ns) / 1e6;
        Sleep(milliseconds(500));  // start-up work that follows the first frame is not idling
        const long before = VoluntarySwitches(pid);
        Sleep(milliseconds(2000));
        run.idleWakeups = VoluntarySwitches(pid) - before;
        run.peakKiB = StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
        run.memory = MemoryOf(pid);
    }
    End(pid);
    return run;
}

struct StartupSeries {
    StartupSeries(const char* n, const char* p, bool (*c)(const std::vector<uint32_t>&)) : name(n), path(p), complete(c) {}
    const char* name;
    const char* path;
    bool (*complete)(const std::vector<uint32_t>&);
    std::vector<double> frames, cpu;
    std::vector<long> wakeups, peaks;
    MemoryBreakdown memory;  // of the last run

    void Run(Probe& probe, int index) {
        const StartupRun r = MeasureStartup(probe, path, complete);
        std::printf("  %-6s run %2d: first frame %7.1f ms (CPU %5.1f ms)   idle wake-ups %3ld   peak RSS %6ld KiB\n", name,
                    index, r.firstFrameMs, r.cpuMs, r.idleWakeups, r.peakKiB);
        if (r.firstFrameMs < 0) return;
        frames.push_back(r.firstFrameMs);
        cpu.push_back(r.cpuMs);
        wakeups.push_back(r.idleWakeups);
        peaks.push_back(r.peakKiB);
        memory = r.memory;
    }
};

// ---- Animations -----------------------------------------------------------------------------------

struct AnimationFigures {
    std::vector<double> fadeMs, shadowMs, demoCpuMs, serverCpuMs;
    std::vector<long> demoTicks;
};

void MeasureAnimations(Probe& probe, pid_t server, const char* demoPath, int runs, AnimationFigures& out) {
    probe.MoveTo(0, 0);
    const pid_t demo = Spawn(demoPath);
    Window window = None;
    if (!WaitUntil([&] {
            if (window == None) window = probe.WindowOf(demo);
            return window != None && DemoComplete(probe.Read(window, 0, 0, kWidth, kHeight));
        }, milliseconds(20000))) {
        std::printf("  the demo did not start\n");
        End(demo);
        return;
    }
    int ox = 0, oy = 0;
    probe.Origin(window, ox, oy);
    // OrbelBox3 (never clicked by the fade runs): its box at (18, 49) of the client area.
    const int bx = 18, by = 49;
    const auto box = [&] { return probe.Read(window, bx, by, 14, 14); };

    // The final hover look, taken once at rest.
    probe.MoveTo(ox + bx + 7, oy + by + 7);
    Sleep(milliseconds(600));
    const std::vector<uint32_t> hover = box();
    probe.MoveTo(0, 0);
    Sleep(milliseconds(600));

    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        probe.MoveTo(ox + bx + 7, oy + by + 7);
        if (WaitUntil([&] { return box() == hover; }, milliseconds(5000))) out.fadeMs.push_back(MsSince(start));
        probe.MoveTo(0, 0);
        Sleep(milliseconds(400));
    }

    // Clicks on OrbelBox1; the pointer rests on it first, so the press is not the entry.
    probe.MoveTo(ox + 18 + 7, oy + 9 + 7);
    Sleep(milliseconds(400));
    for (int i = 0; i < runs; ++i) {
        probe.Button(true);
        probe.Button(false);
        const auto release = Clock::now();
        bool seen = false;
        if (WaitUntil([&] {
                const bool now = probe.HasShadow();
                seen = seen || now;
                return seen && !now;
            }, milliseconds(5000)))
            out.shadowMs.push_back(MsSince(release));
        Sleep(milliseconds(400));
    }
    // The CPU time of whole clicks, without the probe's polling: the fade that the release
    // starts ends before the popup; both are over well within 600 ms.
    for (int i = 0; i < runs; ++i) {
        const CpuTime demoBefore = CpuOf(demo), serverBefore = CpuOf(server);
        probe.Button(true);
        probe.Button(false);
        Sleep(milliseconds(600));
        const CpuTime demoAfter = CpuOf(demo), serverAfter = CpuOf(server);
        out.demoTicks.push_back(demoAfter.ticks - demoBefore.ticks);
        out.demoCpuMs.push_back(double(demoAfter.ns - demoBefore.ns) / 1e6);
        out.serverCpuMs.push_back(double(serverAfter.ns - serverBefore.ns) / 1e6);
    }
    End(demo);
}

}  // namespace

// ---- main -------------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Xvfb server;
    if (!server.Ready()) {
        std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
        return 1;
    }
    Probe probe;
    if (!probe.Open() || !probe.HasXTest()) {
        std::fprintf(stderr, "cannot use the X server %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    std::printf("Start-up and idle, %d runs each, demo and floor taking turns, Xvfb %s 1280x1024x24\n", runs,
                std::getenv("DISPLAY"));
    StartupSeries demo{"demo", ORBEL_DEMO_PATH, DemoComplete};
    StartupSeries floor{"floor", ORBEL_FLOOR_PATH, FloorComplete};
    for (int i = 1; i <= runs; ++i) {
        demo.Run(probe, i);
        floor.Run(probe, i);
    }

    std::printf("Animations, %d runs each\n", runs);
    AnimationFigures a;
    MeasureAnimations(probe, server.Pid(), ORBEL_DEMO_PATH, runs, a);

    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    const double demoFrame = Median(demo.frames), floorFrame = Median(floor.frames);
    const long demoPeak = Median(demo.peaks);
    std::printf("\nResident memory by origin at the end of the last run, KiB (Rss / Pss)\n");
    for (size_t i = 0; i < demo.memory.size() && i < floor.memory.size(); ++i)
        std::printf("  %-96s demo %5ld / %5ld   floor %5ld / %5ld\n", demo.memory[i].name, demo.memory[i].rss,
                    demo.memory[i].pss, floor.memory[i].rss, floor.memory[i].pss);
    std::printf("\nMedians                          demo      floor   target\n");
    std::printf("first frame (ms)            %9.1f  %9.1f   <= 2 x floor (%.1f): %s\n", demoFrame, floorFrame,
                2 * floorFrame, verdict(demoFrame <= 2 * floorFrame));
    std::printf("CPU until first frame (ms)  %9.1f  %9.1f\n", Median(demo.cpu), Median(floor.cpu));
    std::printf("peak RSS (KiB)              %9ld  %9ld   < 8192: %s\n", demoPeak, Median(floor.peaks),
                verdict(demoPeak < 8192));
    std::printf("idle wake-ups in 2 s        %9ld  %9ld   0: %s\n", Median(demo.wakeups), Median(floor.wakeups),
                verdict(Median(demo.wakeups) == 0));
    std::printf("hover fade (ms)             %9.1f              nominal 190\n", Median(a.fadeMs));
    std::printf("shadow popup (ms)           %9.1f              nominal 210\n", Median(a.shadowMs));
    std::printf("CPU per click, demo (ms)    %9.2f              (utime+stime %ld ticks of %ld Hz)\n", Median(a.demoCpuMs),
                Median(a.demoTicks), sysconf(_SC_CLK_TCK));
    std::printf("CPU per click, X server (ms)%9.2f\n", Median(a.serverCpuMs));
    return 0;
}
