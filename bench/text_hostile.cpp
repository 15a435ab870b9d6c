// Cost of hostile captions: time and peak memory of drawing text far larger than the control
// that shows it. Each case runs in a child process of its own, so that its peak resident size
// is its own; the first draw finds fonts and fills caches, the second is a repaint.
//
//   orbel_text_hostile
//
// Prints one line per case: first draw and repaint in milliseconds, peak resident size in MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/TextDrawing.h"

using namespace orbel;

namespace {

// Words of a caption repeated to about bytes bytes.
std::string Repeated(std::string_view unit, size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes) s += unit;
    return s;
}

// count distinct characters: Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Devanagari and CJK.
std::string Distinct(int count) {
    const std::pair<uint32_t, uint32_t> blocks[] = {{0x41, 0x5A},     {0x61, 0x7A},     {0x391, 0x3A9},
                                                    {0x410, 0x44F},   {0x5D0, 0x5EA},   {0x628, 0x64A},
                                                    {0xE01, 0xE30},   {0x915, 0x939},   {0x4E00, 0x9FFF}};
    std::string s;
    int n = 0;
    for (auto [first, last] : blocks)
        for (uint32_t cp = first; cp <= last && n < count; ++cp, ++n) utf8::Append(s, cp);
    return s;
}

struct Case {
    const char* Name;
    std::function<std::string()> Text;
    int32_t Height;  // font height
    UINT Format;
};

double DrawMs(const std::string& text, int32_t height, UINT format) {
    plat::Surface surface(60, 20, plat::MakePixel(240, 240, 240));
    TDeviceContext dc(surface);
    dc.BkMode = TRANSPARENT;
    dc.Font.Name = "Segoe UI";
    dc.Font.Height = height;
    TRect r{0, 0, 60, 20};
    const auto start = std::chrono::steady_clock::now();
    DrawTextA(&dc, text.data(), static_cast<int>(text.size()), &r, format);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr UINT kCaption = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    const std::vector<Case> cases = {
        {"5 MB caption", [] { return Repeated("OrbelBox1 caption ", 5u << 20); }, -11, kCaption},
        {"50 MB caption", [] { return Repeated("OrbelBox1 caption ", 50u << 20); }, -11, kCaption},
        {"5 MB Hebrew and Latin", [] { return Repeated("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc 123 ", 5u << 20); }, -11, kCaption},
        {"3000 distinct chars, -1024", [] { return Distinct(3000); }, -1024, kCaption},
        {"40 KB caption, -1024", [] { return Repeated("OrbelBox1 caption ", 40u << 10); }, -1024, kCaption},
        {"5 MB caption, -1024", [] { return Repeated("OrbelBox1 caption ", 5u << 20); }, -1024, kCaption},
        {"1 MB of lines, -1024", [] { return Repeated("x\n", 1u << 20); }, -1024, DT_CENTER},
        {"50 MB measured (DT_CALCRECT)", [] { return Repeated("OrbelBox1 caption ", 50u << 20); }, -11,
         DT_SINGLELINE | DT_CALCRECT},
    };
    std::printf("%-32s %12s %12s %10s\n", "case", "first ms", "repaint ms", "peak MB");
    for (const Case& c : cases) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string text = c.Text();
            const double first = DrawMs(text, c.Height, c.Format);
            const double again = DrawMs(text, c.Height, c.Format);
            std::printf("%-32s %12.1f %12.1f", c.Name, first, again);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        std::printf(" %10.1f%s\n", static_cast<double>(usage.ru_maxrss) / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  FAILED");
    }
}
