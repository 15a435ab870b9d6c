// Start-up, memory, idle and animation measurements of the demo on a real X server, as a
// person on a desktop sees them.
//
//   orbel_startup_bench [rounds] [other demo build ...]
//
// rounds: rounds of the start-up measurements, default 10. Other builds of the demo (a path
// each) are measured in the same turns, for comparing build choices within one run.
//
// It measures twice, each time on an Xvfb of its own with a HOME, XDG folders and runtime folder
// of its own: without a session bus, and with one as every desktop has (a dbus-daemon --session,
// as dbus-run-session starts it, with the accessibility bus's launcher running and
// accessibility off). In each, round by round and taking turns, the demo, a minimal Xlib program
// of the same window size (xlib_floor.cpp, the floor) and, when it was built, a window of the
// same content made with a small common toolkit (fltk_window.cpp):
//   - first complete frame, as seen from outside: wall time from fork/exec to the first read of
//     the window by another client (every millisecond or so) that shows its final picture. The
//     final picture of each program is taken once, from a warm-up run left to settle; a run that
//     never shows it (a wrong font, a missing box) counts as failed. Also the time from the
//     window's map (first seen viewable) to that read: what a person sees empty or half-drawn.
//     Warm: each program has a cache folder (XDG_CACHE_HOME) of its own that its earlier runs filled.
//     Cold: each run gets a new, empty one (so no user font cache and no cache of our own;
//     the system's font caches stay, as on any installed machine);
//   - CPU time until the first frame, and the libraries mapped;
//   - idle wake-ups: voluntary context switches of all threads over 2 s with no input (warm);
//   - peak memory: VmHWM, and the proportional set size (Pss), read before the program ends.
// Then, with XTest on one running demo (with the session bus): the wall time of a hover fade
// (pointer enters a box until the box shows its final hover look), of a shadow popup (button
// release until the popup window is destroyed), and the CPU time the demo (and the X server)
// used for one click's animations. Medians are printed against the targets, with the load
// average before and after.
//
// Sections: helpers - the X server - programs and /proc - the session - the probe - start-up and
// idle - animations - one session - main
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramProbe.h"

namespace {

using orbel_test::Probe;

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

// Polls about every millisecond, so that times measured with it are that exact.
bool WaitUntil(const std::function<bool()>& condition, milliseconds timeout) {
    return orbel_test::WaitUntil(condition, timeout, milliseconds(1));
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

// Starts path; cacheHome, when given, becomes its XDG_CACHE_HOME.
pid_t Spawn(const char* path, const std::string& cacheHome = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cacheHome.empty()) setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// A new empty folder under the system's temporary folder; removed by its destructor.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbel-startup-XXXXXX").string();
        if (mkdtemp(pattern.data())) FPath = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Ends the program as a person does, by closing its window, so that it ends as it would on a
// desktop (and writes what it keeps for the next start); ended by a signal only when it has not
// gone after a few seconds, and then said.
void Close(orbel_test::Probe& probe, Window window, pid_t pid, const char* name) {
    if (window != None) probe.RequestClose(window);
    for (int i = 0; window != None && i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    std::printf("  %s did not end when its window was closed\n", name);
    End(pid);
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

// A "Name:   value kB" line of /proc/PID/smaps_rollup (the whole process's sums).
long RollupField(pid_t pid, const std::string& name) { return StatusField("/proc/" + std::to_string(pid) + "/smaps_rollup", name); }

// The shared libraries mapped into a process (ld.so included).
int MappedLibraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> paths;
    for (std::string line; std::getline(in, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) paths.insert(path);
    }
    return static_cast<int>(paths.size());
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

// ---- The session ----------------------------------------------------------------------------------

// A HOME, XDG folders and a runtime folder of the benchmark's own, and no bus or accessibility
// setting inherited; the programs started afterwards inherit them.
void SetOwnFolders(const std::string& root) {
    for (const char* name : {"home", "config", "data", "state", "runtime"})
        std::filesystem::create_directories(root + "/" + name);
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "ORBEL_ACCESSIBILITY",
                             "ORBEL_ACCESSIBILITY_MODULE", "ORBEL_SCALE", "ORBEL_BACKEND", "WAYLAND_DISPLAY"})
        unsetenv(name);
}

// A session bus as dbus-run-session starts one (dbus-daemon --session); DBUS_SESSION_BUS_ADDRESS
// points at it. The daemon and what it started end with it.
class SessionBus {
public:
    SessionBus() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = "--print-address=" + std::to_string(fds[1]);
        FPid = fork();
        if (FPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string address;
        for (char c = 0;;) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 15000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
            address += c;
        }
        close(fds[0]);
        if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        FReady = !address.empty();
    }
    ~SessionBus() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    bool Ready() const { return FReady; }

    // Asks org.a11y.Bus for IsEnabled, which starts the accessibility bus's launcher as a
    // desktop's session has it running; its answer ("false": accessibility is off).
    static std::string AccessibilityStatus() {
        FILE* out = popen("dbus-send --session --print-reply=literal --reply-timeout=10000 --dest=org.a11y.Bus "
                          "/org/a11y/bus org.freedesktop.DBus.Properties.Get string:org.a11y.Status "
                          "string:IsEnabled 2>&1",
                          "r");
        if (!out) return "no answer";
        std::string text;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, out)) text += chunk;
        pclose(out);
        // One line: the words of the answer ("variant boolean false").
        std::istringstream words(text);
        std::string word, line;
        while (words >> word) line += (line.empty() ? "" : " ") + word;
        return line;
    }

private:
    pid_t FPid = -1;
    bool FReady = false;
};

// ---- The probe ------------------------------------------------------------------------------------

// The viewable top-level window of process pid, or None.
Window WindowOf(Probe& probe, pid_t pid) {
    for (Window w : probe.TopLevels())
        if (probe.Viewable(w) && probe.Cardinals(w, "_NET_WM_PID") == std::vector<long>{long(pid)}) return w;
    return None;
}

bool HasShadow(Probe& probe) {
    for (Window w : probe.TopLevels())
        if (probe.WmClass(w).ends_with("/ShadowClass")) return true;
    return false;
}

// The area's pixels as 0xRRGGBB, rows top first; empty when the window is gone.
std::vector<uint32_t> Read(Probe& probe, Window w, int x, int y, int width, int height) {
    return probe.Read(w, x, y, width, height).pixels;
}

// ---- Start-up and idle ------------------------------------------------------------------------------

constexpr int kWidth = 292;
constexpr int kHeight = 126;
using Picture = std::vector<uint32_t>;

// The demo is complete when each of its boxes shows the outer frame of its stored state.
bool DemoComplete(const Picture& window) {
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

bool FloorComplete(const Picture& window) {
    return std::all_of(window.begin(), window.end(), [](uint32_t p) { return p == 0xF0F0F0; });
}

// Ink of text: pixels much darker than the form, in the band of each caption. A final picture
// without it had its text go missing (no font found).
bool HasCaptionInk(const Picture& window, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col)
            if ((window[size_t(row) * kWidth + size_t(col)] & 0xFF) < 0x80) return true;
    return false;
}
bool EveryCaptionInked(const Picture& window) {
    const struct {
        int x, y;
    } captions[] = {{36, 7}, {36, 27}, {36, 47}, {36, 67}, {167, 30}, {167, 48}, {167, 66}};
    return std::all_of(std::begin(captions), std::end(captions),
                       [&](const auto& c) { return HasCaptionInk(window, c.x, c.y, 50, 19); });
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
        {"X libraries (X11, xcb, Xau, Xdmcp, Xext, Xft, Xrender, ..., bsd, md)",
         {"libX", "libxcb", "libbsd", "libmd."}},
        {"toolkit library (fltk)", {"libfltk"}},
        {"C++ runtime (stdc++, gcc_s)", {"libstdc++", "libgcc_s"}},
        {"C runtime (c, m, ld.so)", {"libc.", "libm.", "ld-linux"}},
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
    double mappedMs = -1;  // when the window was first seen viewable
    double cpuMs = -1;  // CPU time the program used until then
    long idleWakeups = -1;
    long peakKiB = -1;
    long pssKiB = -1;
    int libraries = -1;
    MemoryBreakdown memory;
};

enum class Cache { Warm, Cold };

// One program measured as the benchmark starts it, against the final picture it settles on.
struct Program {
    const char* name;
    const char* path;
    bool (*complete)(const Picture&);  // what the final picture must show
    Picture final;
};

// Starts the program, waits until its window shows `until` (or, with an empty picture, until
// it is complete and two reads agree), then measures it. The window's picture is left in
// `seen`.
StartupRun MeasureStartup(Probe& probe, const Program& program, const std::string& cacheHome, bool idle,
                          Picture* seen = nullptr) {
    StartupRun run;
    probe.MoveTo(0, 0);
    const auto start = Clock::now();
    const pid_t pid = Spawn(program.path, cacheHome);
    Window window = None;
    Picture previous;
    auto shownAt = start;
    auto mappedAt = start;
    const bool shown = WaitUntil([&] {
        if (window == None) {
            if ((window = WindowOf(probe, pid)) == None) return false;
            mappedAt = Clock::now();
        }
        const auto now = Clock::now();
        Picture pixels = Read(probe, window, 0, 0, kWidth, kHeight);
        if (pixels.empty()) return false;
        if (!program.final.empty()) {
            shownAt = now;
            return pixels == program.final;
        }
        if (!program.complete(pixels)) return false;
        if (pixels == previous) return true;
        previous = std::move(pixels);
        shownAt = now;
        return false;
    }, milliseconds(20000));
    if (shown) {
        run.firstFrameMs = MsSince(start, shownAt);
        run.mappedMs = MsSince(start, mappedAt);
        run.cpuMs = double(CpuOf(pid).ns) / 1e6;
        run.libraries = MappedLibraries(pid);
        // Start-up work that follows the first frame is not idling.
        Sleep(milliseconds(idle ? 500 : 300));
        if (idle) {
            const long before = VoluntarySwitches(pid);
            Sleep(milliseconds(2000));
            run.idleWakeups = VoluntarySwitches(pid) - before;
        }
        run.peakKiB = StatusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
        run.pssKiB = RollupField(pid, "Pss");
        run.memory = MemoryOf(pid);
        if (seen) *seen = Read(probe, window, 0, 0, kWidth, kHeight);
    }
    Close(probe, window, pid, program.name);
    return run;
}

struct StartupSeries {
    explicit StartupSeries(std::string n) : name(std::move(n)) {}
    std::string name;
    std::vector<double> frames, cpu, halfDrawn;
    std::vector<long> wakeups, peaks, pss;
    int libraries = -1;
    MemoryBreakdown memory;  // of the last run
    int failed = 0;

    void Add(const StartupRun& r, int round) {
        std::printf("  %-11s round %2d: first frame %7.1f ms (mapped %7.1f, CPU %5.1f ms)  idle wake-ups %3ld"
                    "  peak RSS %6ld KiB  Pss %6ld KiB  %2d libraries\n",
                    name.c_str(), round, r.firstFrameMs, r.mappedMs, r.cpuMs, r.idleWakeups, r.peakKiB, r.pssKiB,
                    r.libraries);
        if (r.firstFrameMs < 0) {
            ++failed;
            return;
        }
        frames.push_back(r.firstFrameMs);
        halfDrawn.push_back(std::max(0.0, r.firstFrameMs - r.mappedMs));
        cpu.push_back(r.cpuMs);
        if (r.idleWakeups >= 0) wakeups.push_back(r.idleWakeups);
        peaks.push_back(r.peakKiB);
        pss.push_back(r.pssKiB);
        libraries = r.libraries;
        memory = r.memory;
    }
};

// The final picture of a program: from a warm-up run on the warm cache folder, complete and
// settled. Empty when the program never completed.
Picture FinalPicture(Probe& probe, Program& program, const std::string& warmCache) {
    Picture picture;
    const StartupRun run = MeasureStartup(probe, program, warmCache, false, &picture);
    if (run.firstFrameMs < 0 || picture.empty() || !program.complete(picture)) return {};
    return picture;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// ---- Animations -----------------------------------------------------------------------------------

struct AnimationFigures {
    std::vector<double> fadeMs, shadowMs, demoCpuMs, serverCpuMs;
    std::vector<long> demoTicks;
};

void MeasureAnimations(Probe& probe, pid_t server, const char* demoPath, const std::string& cacheHome, int runs,
                       AnimationFigures& out) {
    probe.MoveTo(0, 0);
    const pid_t demo = Spawn(demoPath, cacheHome);
    Window window = None;
    if (!WaitUntil([&] {
            if (window == None) window = WindowOf(probe, demo);
            return window != None && DemoComplete(Read(probe, window, 0, 0, kWidth, kHeight));
        }, milliseconds(20000))) {
        std::printf("  the demo did not start\n");
        End(demo);
        return;
    }
    const orbel_test::Geometry place = probe.GeometryOf(window);
    const int ox = place.x, oy = place.y;
    // OrbelBox3 (never clicked by the fade runs): its box at (18, 49) of the client area.
    const int bx = 18, by = 49;
    const auto box = [&] { return Read(probe, window, bx, by, 14, 14); };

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
        probe.Button(1, true);
        probe.Button(1, false);
        const auto release = Clock::now();
        bool seen = false;
        if (WaitUntil([&] {
                const bool now = HasShadow(probe);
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
        probe.Button(1, true);
        probe.Button(1, false);
        Sleep(milliseconds(600));
        const CpuTime demoAfter = CpuOf(demo), serverAfter = CpuOf(server);
        out.demoTicks.push_back(demoAfter.ticks - demoBefore.ticks);
        out.demoCpuMs.push_back(double(demoAfter.ns - demoBefore.ns) / 1e6);
        out.serverCpuMs.push_back(double(serverAfter.ns - serverBefore.ns) / 1e6);
    }
    Close(probe, window, demo, "the demo");
}

// ---- One session ----------------------------------------------------------------------------------

// One session: own folders, an Xvfb of its own, a session bus or none; the programs side by side.
// Adds its verdicts to `verdicts`; false when it could not run.
bool RunSession(int rounds, bool withBus, const std::vector<const char*>& otherBuilds, bool animations,
                std::vector<std::string>& verdicts) {
    const char* session = withBus ? "with a session bus" : "without a session bus";
    TempDir folders;
    if (folders.Path().empty()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return false;
    }
    SetOwnFolders(folders.Path());
    Xvfb server;
    if (!server.Ready()) {
        std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
        return false;
    }
    Probe probe;
    if (!probe.Dpy() || !probe.HasXTest()) {
        std::fprintf(stderr, "cannot use the X server %s\n", std::getenv("DISPLAY"));
        return false;
    }
    // After the X server: the accessibility bus's launcher finds the display it is to serve.
    std::optional<SessionBus> bus;
    std::string status = "no session bus";
    if (withBus) {
        bus.emplace();
        if (!bus->Ready()) {
            std::fprintf(stderr, "dbus-daemon did not start (is it installed?)\n");
            return false;
        }
        status = "accessibility IsEnabled: " + SessionBus::AccessibilityStatus();
    }
    const std::string loadBefore = LoadAverage();
    Program demo{"demo", ORBEL_DEMO_PATH, [](const Picture& p) { return DemoComplete(p) && EveryCaptionInked(p); }, {}};
    Program floor{"floor", ORBEL_FLOOR_PATH, FloorComplete, {}};
#ifdef ORBEL_FLTK_PATH
    Program fltk{"FLTK", ORBEL_FLTK_PATH, EveryCaptionInked, {}};
    std::vector<Program*> programs{&demo, &floor, &fltk};
#else
    std::vector<Program*> programs{&demo, &floor};
#endif
    std::vector<Program> others;
    for (const char* path : otherBuilds) {
        const char* slash = std::strrchr(path, '/');
        others.push_back({slash ? slash + 1 : path, path, demo.complete, {}});
    }
    for (Program& other : others) programs.push_back(&other);
    // Each program has a warm cache folder of its own, so that builds of the demo whose cache
    // files differ do not spoil each other's.
    std::deque<TempDir> warmCaches;
    std::map<const Program*, std::string> warmOf;
    for (Program* p : programs) {
        warmOf[p] = warmCaches.emplace_back().Path();
        if (warmOf[p].empty()) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            return false;
        }
    }
    // The final pictures; the warm-up runs also fill the warm cache folders.
    for (Program* p : programs) {
        p->final = FinalPicture(probe, *p, warmOf[p]);
        if (p->final.empty()) {
            std::fprintf(stderr, "%s did not show a complete window\n", p->name);
            return false;
        }
    }

    // Each round measures every program warm, and those that read fonts cold, in turns that
    // start one further along each round.
    struct Turn {
        Program* program;
        Cache cache;
        StartupSeries series;
    };
    std::vector<Turn> turns;
    for (Program* p : programs) {
        turns.push_back({p, Cache::Warm, StartupSeries(std::string(p->name) + " warm")});
        if (p != &floor) turns.push_back({p, Cache::Cold, StartupSeries(std::string(p->name) + " cold")});
    }
    std::printf("==== %s (%s)\nStart-up and idle, %d rounds, programs taking turns, Xvfb %s 1280x1024x24, load %s\n",
                session, status.c_str(), rounds, std::getenv("DISPLAY"), loadBefore.c_str());
    for (int round = 1; round <= rounds; ++round) {
        for (size_t i = 0; i < turns.size(); ++i) {
            Turn& t = turns[(i + size_t(round)) % turns.size()];
            if (t.cache == Cache::Warm) {
                t.series.Add(MeasureStartup(probe, *t.program, warmOf[t.program], true), round);
            } else {
                TempDir cold;
                t.series.Add(MeasureStartup(probe, *t.program, cold.Path(), false), round);
            }
        }
    }

    AnimationFigures a;
    if (animations) {
        std::printf("Animations, %d runs each\n", rounds);
        MeasureAnimations(probe, server.Pid(), ORBEL_DEMO_PATH, warmOf[&demo], rounds, a);
    }
    const std::string loadAfter = LoadAverage();

    const auto series = [&](const Program& p, Cache c) -> const StartupSeries& {
        for (const Turn& t : turns)
            if (t.program == &p && (t.cache == c || &p == &floor)) return t.series;
        return turns.front().series;
    };
    std::printf("\nResident memory by origin at the end of the last warm run, KiB (Rss / Pss)\n");
    std::printf("  %-96s", "");
    for (const Program* p : programs) std::printf("  %15s", p->name);
    std::printf("\n");
    for (size_t i = 0; i < series(demo, Cache::Warm).memory.size(); ++i) {
        std::printf("  %-96s", series(demo, Cache::Warm).memory[i].name);
        for (const Program* p : programs) {
            const MemoryBreakdown& m = series(*p, Cache::Warm).memory;
            if (i < m.size()) std::printf("  %6ld / %6ld", m[i].rss, m[i].pss);
        }
        std::printf("\n");
    }

    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\nMedians %s (load average before %s, after %s)\n", session, loadBefore.c_str(), loadAfter.c_str());
    std::printf("%-34s", "");
    for (const Program* p : programs) std::printf("%10s", p->name);
    std::printf("\n");
    const auto row = [&](const char* label, auto value) {
        std::printf("%-34s", label);
        for (const Program* p : programs) std::printf("%10s", value(*p).c_str());
        std::printf("\n");
    };
    const auto fixed = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", v);
        return std::string(text);
    };
    row("first frame, warm (ms)", [&](const Program& p) { return fixed(Median(series(p, Cache::Warm).frames)); });
    row("mapped until complete, warm (ms)", [&](const Program& p) { return fixed(Median(series(p, Cache::Warm).halfDrawn)); });
    row("first frame, cold (ms)", [&](const Program& p) {
        return &p == &floor ? std::string("-") : fixed(Median(series(p, Cache::Cold).frames));
    });
    const auto fastest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    row("fastest first frame, warm (ms)", [&](const Program& p) { return fixed(fastest(series(p, Cache::Warm).frames)); });
    row("fastest first frame, cold (ms)", [&](const Program& p) {
        return &p == &floor ? std::string("-") : fixed(fastest(series(p, Cache::Cold).frames));
    });
    row("CPU until first frame, warm (ms)", [&](const Program& p) { return fixed(Median(series(p, Cache::Warm).cpu)); });
    row("CPU until first frame, cold (ms)", [&](const Program& p) {
        return &p == &floor ? std::string("-") : fixed(Median(series(p, Cache::Cold).cpu));
    });
    row("peak RSS, warm (KiB)", [&](const Program& p) { return std::to_string(Median(series(p, Cache::Warm).peaks)); });
    row("peak RSS, cold (KiB)", [&](const Program& p) {
        return &p == &floor ? std::string("-") : std::to_string(Median(series(p, Cache::Cold).peaks));
    });
    row("Pss, warm (KiB)", [&](const Program& p) { return std::to_string(Median(series(p, Cache::Warm).pss)); });
    row("mapped libraries", [&](const Program& p) { return std::to_string(series(p, Cache::Warm).libraries); });
    row("idle wake-ups in 2 s", [&](const Program& p) { return std::to_string(Median(series(p, Cache::Warm).wakeups)); });
    int failed = 0;
    for (const Turn& t : turns) failed += t.series.failed;
    row("runs that failed", [&](const Program& p) {
        int n = 0;
        for (const Turn& t : turns)
            if (t.program == &p) n += t.series.failed;
        return std::to_string(n);
    });

    const double demoWarm = Median(series(demo, Cache::Warm).frames), floorFrame = Median(series(floor, Cache::Warm).frames);
    // A start finds the cache warm except the first after fonts or their configuration changed.
    const long demoPeak = Median(series(demo, Cache::Warm).peaks), coldPeak = Median(series(demo, Cache::Cold).peaks);
    const std::string prefix = std::string("  ") + session + ": ";
    const auto say = [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
        verdicts.push_back(prefix + line.substr(2));
    };
    const auto text = [](const char* format, auto... args) {
        char line[256];
        std::snprintf(line, sizeof line, format, args...);
        return std::string(line);
    };
    std::printf("\nTargets %s\n", session);
    say(text("  first complete frame, warm <= 1.5 x floor (%.1f ms): %.1f ms, %.2f x, %s", 1.5 * floorFrame, demoWarm,
             floorFrame > 0 ? demoWarm / floorFrame : 0.0, verdict(demoWarm <= 1.5 * floorFrame)));
    std::printf("  first frame, cold: %.2f x the floor\n",
                floorFrame > 0 ? Median(series(demo, Cache::Cold).frames) / floorFrame : 0.0);
    const double floorCpu = Median(series(floor, Cache::Warm).cpu);
    std::printf("  CPU until the first frame (less disturbed by other load): warm %.2f x, cold %.2f x the floor's\n",
                floorCpu > 0 ? Median(series(demo, Cache::Warm).cpu) / floorCpu : 0.0,
                floorCpu > 0 ? Median(series(demo, Cache::Cold).cpu) / floorCpu : 0.0);
    say(text("  peak RSS, warm <= 7680 KiB (7.5 MiB): %ld KiB, %s (cold: %ld KiB, %s)", demoPeak,
             verdict(demoPeak <= 7680), coldPeak, verdict(coldPeak <= 7680)));
#ifdef ORBEL_FLTK_PATH
    const long fltkPeak = Median(series(fltk, Cache::Warm).peaks);
    const long fltkColdPeak = Median(series(fltk, Cache::Cold).peaks);
    say(text("  peak RSS below the FLTK window's, warm (%ld KiB): %s; cold (%ld KiB): %s", fltkPeak,
             verdict(demoPeak < fltkPeak), fltkColdPeak, verdict(coldPeak < fltkColdPeak)));
#endif
    say(text("  idle wake-ups 0: %ld, %s", Median(series(demo, Cache::Warm).wakeups),
             verdict(Median(series(demo, Cache::Warm).wakeups) == 0)));
    say(text("  every run reached its final picture: %s", verdict(failed == 0)));
    if (!animations) return true;

    std::printf("\nAnimations (medians)\n");
    std::printf("  hover fade (ms)              %9.1f   nominal 190\n", Median(a.fadeMs));
    std::printf("  shadow popup (ms)            %9.1f   nominal 210\n", Median(a.shadowMs));
    std::printf("  CPU per click, demo (ms)     %9.2f   (utime+stime %ld ticks of %ld Hz)\n", Median(a.demoCpuMs),
                Median(a.demoTicks), sysconf(_SC_CLK_TCK));
    std::printf("  CPU per click, X server (ms) %9.2f\n\n", Median(a.serverCpuMs));
    return true;
}

}  // namespace

// ---- main -------------------------------------------------------------------------------------------

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<const char*> others;
    for (int i = 2; i < argc; ++i) others.push_back(argv[i]);
    std::printf("Start-up as a desktop runs it: %d rounds a session, load average %s\n\n", rounds, LoadAverage().c_str());
    std::vector<std::string> verdicts;
    for (const bool bus : {false, true})
        if (!RunSession(rounds, bus, others, bus, verdicts)) return 1;
    std::printf("\nBoth sessions\n");
    for (const std::string& line : verdicts) std::printf("%s\n", line.c_str());
    return 0;
}
