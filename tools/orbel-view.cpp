// orbel-view FILE
//
// Shows the form description in FILE in a window (its title the form's Caption, its client area
// the size the description gives) and follows the file: whenever it is written, in place or as a
// new file renamed over the old one, the window shows the new form. A description that cannot be
// read prints its error (file, line, message) on standard error and the last good form stays on
// screen; the viewer never ends because of a bad file. It ends when its window is closed.
//
// The file's folder is watched with inotify, so a rename over the file is seen as well as a
// write; so are the folders of the symbolic links that lead to it, and a removed folder is waited
// for until it is made again. The inotify descriptor is a source of the application loop and
// joins its wait, so the viewer sleeps while nothing changes. Only a regular file is read: a FIFO
// or a device in the file's place is refused and the last good form stays. With ORBEL_HEADLESS set it reads and paints the form once and ends: status 0
// when the description is good, 1 when it is not.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    "TGroupBox. FILE may be a symbolic link (its target is followed); a FIFO or a device is\n"
    "refused. Close the window to end.\n"
    "\n"
    "  -h, --help   show this help\n"
    "\n"
    "Environment: ORBEL_HEADLESS=1 reads and paints the form without a display and ends\n"
    "(status 0: the description is good, 1: it is not).\n";

// The places the file is reached through: each symbolic link on the way and the file it ends in,
// as (folder, name). A link that points nowhere, or a chain longer than the system follows, ends
// the list where it stands.
std::vector<std::pair<std::filesystem::path, std::string>> Chain(const std::filesystem::path& file) {
    std::vector<std::pair<std::filesystem::path, std::string>> chain;
    std::filesystem::path at = file;
    for (int hop = 0; hop < 40; ++hop) {
        chain.emplace_back(at.parent_path(), at.filename().string());
        std::error_code error;
        if (!std::filesystem::is_symlink(at, error)) break;
        const std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error) break;
        at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
    }
    return chain;
}

// The viewer follows the file through inotify watches on the folders of its chain (Chain): a
// write, a rename over it, a new link in its place, or a change of any link on the way shows the
// form again. A folder of the chain that is removed is waited for through a watch on the nearest
// folder above it that exists; when it is made again, the file in it is shown. What cannot be
// followed is said on standard error.
class Viewer : public plat::LoopSource {
public:
    explicit Viewer(const std::filesystem::path& file)
        : FGiven(file), FFile(std::filesystem::absolute(file).lexically_normal()) {}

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
            // Read by its absolute path (the working folder may be the one removed and made
            // again), named as the command line names it.
            std::string message = e.what();
            if (message.rfind(FFile.string() + ": ", 0) == 0) message.replace(0, FFile.string().size(), FGiven.string());
            std::cerr << "orbel-view: " << message << std::endl;
            return false;
        }
        // Closing the window (which hides the form) ends the viewer.
        form->OnClose = [this](TObject*) { FClosed = true; };
        // The new window goes up before the old one goes, so the screen is never empty.
        form->Show();
        FForm = std::move(form);
        return true;
    }

    void Follow() {
        FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FNotify < 0) throw Exception(std::string("Cannot watch files: ") + std::strerror(errno));
        Rewatch();
        plat::WS().AddSource(this);
    }

    // The loop waits on the inotify descriptor, with no deadline of its own.
    void Prepare(std::vector<plat::WaitFd>& fds, std::optional<plat::TimeMs>&) override {
        fds.push_back({FNotify, POLLIN, 0});
    }
    void Dispatch() override { Changed(); }

    bool Closed() const { return FClosed; }

private:
    static constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    // Takes every pending notification; follows the chain anew when it may have changed, and
    // shows the file again when it was written or replaced.
    void Changed() {
        alignas(inotify_event) char buffer[16 * 1024];
        bool reload = false, rewatch = false;
        for (;;) {
            const ssize_t n = read(FNotify, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {  // events were lost: look again
                    reload = rewatch = true;
                    continue;
                }
                if (event->mask & IN_IGNORED) FWatches.erase(event->wd);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) rewatch = true;
                const auto watch = FWatches.find(event->wd);
                if (watch == FWatches.end() || event->len == 0) continue;
                const std::string name = event->name;
                if (!OnChain(watch->second, name)) {
                    // In a folder above a missing one, a folder may have come (back).
                    if (event->mask & (IN_CREATE | IN_MOVED_TO)) rewatch = true;
                    continue;
                }
                rewatch = true;
                if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) reload = true;
                // A new link takes effect at once; a new file once it is written and closed.
                std::error_code error;
                if ((event->mask & IN_CREATE) && std::filesystem::is_symlink(watch->second / name, error))
                    reload = true;
            }
        }
        if (rewatch && Rewatch()) reload = true;
        if (reload) Load();
    }

    bool OnChain(const std::filesystem::path& folder, const std::string& name) const {
        for (const auto& [f, n] : FChain)
            if (f == folder && n == name) return true;
        return false;
    }

    // The nearest folder at or above `folder` that exists.
    static std::filesystem::path Existing(std::filesystem::path folder) {
        std::error_code error;
        while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
        return folder;
    }

    // Watches the folders of the chain as it is now (and the nearest existing folder above each
    // that is missing) and drops the other watches. True when a folder of the chain has come back
    // or is a new one (removed and made again before the viewer looked: inotify gives a folder a
    // new watch descriptor), so the file may be there without an event of its own.
    bool Rewatch() {
        const std::map<int, std::filesystem::path> before = FWatches;
        bool cameBack = false;
        // A folder can be made between the look and the watch: look again until nothing moves.
        for (int attempt = 0; attempt < 8; ++attempt) {
            FChain = Chain(FFile);
            std::map<std::filesystem::path, bool> folders;  // folder -> exists
            for (const auto& [folder, name] : FChain) folders.emplace(folder, Existing(folder) == folder);
            std::map<int, std::filesystem::path> watches;
            std::vector<std::filesystem::path> missing;
            for (const auto& [folder, exists] : folders) {
                const std::filesystem::path watched = exists ? folder : Existing(folder);
                if (!exists) missing.push_back(folder);
                const int wd = inotify_add_watch(FNotify, watched.c_str(), kFolderEvents);
                if (wd < 0) {
                    Say("cannot watch " + watched.string() + " (" + std::strerror(errno) + "): " + FGiven.string() +
                        " is no longer followed");
                    continue;
                }
                watches[wd] = watched;
                if (exists && !before.count(wd)) cameBack = true;
            }
            for (const auto& [wd, folder] : FWatches)
                if (!watches.count(wd)) inotify_rm_watch(FNotify, wd);
            FWatches = std::move(watches);
            if (missing.empty() && !FMissing.empty()) {
                cameBack = true;
                FSaid.clear();  // should it go again, that is said again
            }
            const bool settled = std::all_of(folders.begin(), folders.end(), [](const auto& f) {
                return (Existing(f.first) == f.first) == f.second;
            });
            if (missing != FMissing && !missing.empty())
                Say(missing.front().string() + " is gone; " + FGiven.string() + " is shown again when it comes back");
            FMissing = std::move(missing);
            if (settled) break;
        }
        return cameBack;
    }

    // Says it once, until something else was said.
    void Say(const std::string& what) {
        if (what == FSaid) return;
        FSaid = what;
        std::cerr << "orbel-view: " << what << std::endl;
    }

    std::filesystem::path FGiven;  // as the command line names it, for messages
    std::filesystem::path FFile;   // absolute, for reading and following
    std::unique_ptr<TCustomForm> FForm;
    int FNotify = -1;
    bool FClosed = false;
    std::vector<std::pair<std::filesystem::path, std::string>> FChain;
    std::map<int, std::filesystem::path> FWatches;  // watch descriptor -> folder
    std::vector<std::filesystem::path> FMissing;    // folders of the chain that do not exist
    std::string FSaid;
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
        const bool interactive = plat::WS().Interactive();
        // The watch starts before the first read, so that a save made meanwhile is not missed.
        if (interactive) viewer.Follow();
        const bool good = viewer.Load();
        if (!interactive) {
            Application->ProcessMessages();
            return good ? 0 : 1;
        }
        while (!viewer.Closed()) Application->HandleMessage();
    } catch (const std::exception& e) {
        std::cerr << "orbel-view: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
