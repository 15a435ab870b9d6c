// orbel-view FILE
//
// Shows the form description in FILE in a window (its title the form's Caption, its client area
// the size the description gives) and follows the file: whenever it is written, in place or as a
// new file renamed over the old one, the window shows the new form. A description that cannot be
// read prints its error (file, line, message) on standard error and the last good form stays on
// screen; the viewer never ends because of a bad file. It ends when its window is closed.
//
// The file's folder is watched with inotify, so a rename over the file is seen as well as a
// write; the inotify descriptor is a source of the application loop and joins its wait, so the
// viewer sleeps while nothing changes. With ORBEL_HEADLESS set it reads and paints the form once and ends: status 0
// when the description is good, 1 when it is not.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace {

constexpr const char* kUsage =
    "usage: orbel-view FILE\n"
    "\n"
    "Shows the form description in FILE in a window and shows it again whenever the file\n"
    "changes. Errors in the description are printed with the file and the line; the last good\n"
    "form stays on screen. The root object is a TForm, or a form class of your program\n"
    "(shown as a TForm, its events not bound); the controls it may hold are TOrbel and\n"
    "TGroupBox. Close the window to end.\n"
    "\n"
    "  -h, --help   show this help\n"
    "\n"
    "Environment: ORBEL_HEADLESS=1 reads and paints the form without a display and ends\n"
    "(status 0: the description is good, 1: it is not).\n";

class Viewer : public plat::LoopSource {
public:
    explicit Viewer(std::filesystem::path file) : FFile(std::move(file)) {}

    ~Viewer() override {
        if (FNotify >= 0) {
            plat::WS().RemoveSource(this);
            close(FNotify);
        }
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // Reads the file and shows its form in place of the one on screen; on an error prints it
    // and keeps what is shown. True when the file gave a form.
    // The form has no owner, so the new one may have the same name as the one on screen.
    bool Load() {
        std::unique_ptr<TCustomForm> form;
        try {
            form.reset(static_cast<TCustomForm*>(
                ReadComponentFile(FFile.string(), nullptr, &TForm::StaticClassInfo(), ReadMode::Preview)));
        } catch (const std::exception& e) {
            std::cerr << "orbel-view: " << e.what() << std::endl;
            return false;
        }
        // The new window goes up before the old one goes, so the screen is never empty.
        form->Show();
        FForm = std::move(form);
        return true;
    }

    // Watches the file's folder for files written and closed, or renamed into it.
    void Follow() {
        FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FNotify < 0) throw Exception(std::string("Cannot watch files: ") + std::strerror(errno));
        const std::filesystem::path folder = FFile.has_parent_path() ? FFile.parent_path() : ".";
        if (inotify_add_watch(FNotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            throw Exception("Cannot watch " + folder.string() + ": " + std::strerror(errno));
        plat::WS().AddSource(this);
    }

    // The loop waits on the inotify descriptor, with no deadline of its own.
    void Prepare(std::vector<plat::WaitFd>& fds, std::optional<plat::TimeMs>&) override {
        fds.push_back({FNotify, POLLIN, 0});
    }
    void Dispatch() override { Changed(); }

    bool Closed() const { return FClosed; }
    void WindowClosed(HWND top) {
        if (FForm && FForm->HandleAllocated() && FForm->Handle() == top) FClosed = true;
    }

private:
    // Takes every pending notification; reloads once if one of them is about the file.
    void Changed() {
        alignas(inotify_event) char buffer[16 * 1024];
        bool ours = false;
        for (;;) {
            const ssize_t n = read(FNotify, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && FFile.filename() == event->name) ours = true;
                if (event->mask & IN_Q_OVERFLOW) ours = true;  // events were lost: look again
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (ours) Load();
    }

    std::filesystem::path FFile;
    std::unique_ptr<TCustomForm> FForm;
    int FNotify = -1;
    bool FClosed = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    try {
        Application->Title = "orbel-view";
        Application->Initialize();
        RegisterClasses<TForm, TGroupBox, TOrbel>();
        Viewer viewer(argv[1]);
        const bool interactive = plat::WS().GetBackend().Interactive();
        // The watch starts before the first read, so that a save made meanwhile is not missed.
        if (interactive) viewer.Follow();
        const bool good = viewer.Load();
        if (!interactive) {
            Application->ProcessMessages();
            return good ? 0 : 1;
        }
        plat::WS().OnCloseRequest = [&viewer](HWND top) { viewer.WindowClosed(top); };
        while (!viewer.Closed()) Application->HandleMessage();
    } catch (const std::exception& e) {
        std::cerr << "orbel-view: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
