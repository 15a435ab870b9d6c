// Time and memory of hostile form descriptions, each read (and, where it reads, shown and
// painted) headlessly in a child process of its own, so that its peak memory is its own.
//
//   orbel_hostile_bench [case...]       (no case: all of them)
//
// Cases: objects-N (N TOrbel controls on one form, N = 2500 ... 40000), path-40000 (one
// property name of 40,000 dotted parts), assign-50MB (50 MB of root assignments), ident-2MB (a
// 2 MB identifier), class-1MB (a 1 MB class name), size-65536 (a 65536 x 65536 form), size-max
// (Width = INT_MAX). For each it prints the phases' wall times (read: text to components; show:
// windows and the first paint; free: teardown), the peak resident memory of the child, and the
// outcome (the error message, cut, when there is one).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// N check boxes in rows of ten, each with what the demo stores for one (a gradient per style, a
// caption, a font, a tab order).
std::string Objects(int n) {
    std::string text = "object Form1: TForm\n  ClientWidth = 1200\n  ClientHeight = 800\n";
    for (int i = 0; i < n; ++i) {
        const int left = (i % 10) * 110, top = (i / 10) % 40 * 20;
        text += "  object Orbel" + std::to_string(i) + ": TOrbel\n    Left = " + std::to_string(left) +
                "\n    Top = " + std::to_string(top) +
                "\n    Width = 100\n    Height = 17\n"
                "    NormalColors.OuterColor = 14732975\n"
                "    NormalColors.Gradient.StoredString = 'V\xE2\x80\xA2" "2\xE2\x80\xA2" "0\xE2\x80\xA2" "16644076"
                "\xE2\x80\xA2" "1000\xE2\x80\xA2" "15984337\xE2\x80\xA2'\n"
                "    Caption = 'Box " + std::to_string(i) + "'\n    TabOrder = " + std::to_string(i) + "\n  end\n";
    }
    return text + "end\n";
}

std::string LongPath(int parts) {
    std::string text = "object Form1: TForm\n  Font";
    for (int i = 0; i < parts; ++i) text += ".Name";
    return text + " = 'x'\nend\n";
}

std::string Assignments(size_t bytes) {
    std::string text = "object Form1: TForm\n";
    while (text.size() < bytes) text += "  Tag = 12345\n";
    return text + "end\n";
}

struct Case {
    std::string name;
    std::function<std::string()> text;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int n : {2500, 5000, 10000, 20000, 40000})
        cases.push_back({"objects-" + std::to_string(n), [n] { return Objects(n); }});
    cases.push_back({"path-40000", [] { return LongPath(40000); }});
    cases.push_back({"assign-50MB", [] { return Assignments(50u << 20); }});
    cases.push_back({"ident-2MB", [] { return "object Form1: TForm\n  " + std::string(2u << 20, 'N') + " = 1\nend\n"; }});
    cases.push_back({"class-1MB", [] { return "object Form1: T" + std::string(1u << 20, 'C') + "\nend\n"; }});
    cases.push_back({"size-65536", [] { return std::string("object Form1: TForm\n  ClientWidth = 65536\n  ClientHeight = 65536\nend\n"); }});
    cases.push_back({"size-max", [] { return std::string("object Form1: TForm\n  Width = 2147483647\n  Height = 2147483647\nend\n"); }});
    return cases;
}

// In the child: reads, shows and frees; prints the phases and the outcome.
int RunCase(const Case& c) {
    const std::string text = c.text();
    plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
    RegisterClasses({&TForm::StaticClassInfo(), &TOrbel::StaticClassInfo(), &TGroupBox::StaticClassInfo()});
    double read = 0, show = 0, release = 0;
    std::string outcome = "ok";
    auto start = Clock::now();
    try {
        TComponent* root = CreateComponentFromText(text, nullptr, &TCustomForm::StaticClassInfo());
        read = Seconds(start);
        auto* form = static_cast<TCustomForm*>(root);
        start = Clock::now();
        try {
            form->Show();
            Application->ProcessMessages();
        } catch (const Exception& e) {
            outcome = e.Message();
        }
        show = Seconds(start);
        start = Clock::now();
        delete form;
        release = Seconds(start);
    } catch (const Exception& e) {
        read = Seconds(start);
        outcome = e.Message();
    }
    if (outcome.size() > 90) outcome = outcome.substr(0, 90) + "...";
    std::printf("%-13s %9zu %8.3f %8.3f %8.3f", c.name.c_str(), text.size(), read, show, release);
    std::printf(" | %s", outcome.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> wanted(argv + 1, argv + argc);
    std::printf("%-13s %9s %8s %8s %8s | %s\n", "case", "bytes", "read s", "show s", "free s", "outcome (peak memory)");
    for (const Case& c : Cases()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            // Painting errors are reported by the application; keep them off the table.
            Application->ExceptionDisplay = [](const std::string&, const std::string&) {};
            std::freopen("/dev/null", "w", stderr);
            _exit(RunCase(c));
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        std::printf("  (peak %.0f MB%s)\n", double(usage.ru_maxrss) / 1024.0,
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : ", FAILED");
    }
    return 0;
}
