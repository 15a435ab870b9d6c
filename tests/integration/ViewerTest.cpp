// The form viewer under Xvfb: it shows the description's form (title, client size, colour),
// follows edits written in place and written by rename, prints a broken description's error
// with the file and the line while the last good form stays, starts without a good file and
// waits for one, refuses a FIFO, follows its file through a removed and remade folder and
// through symbolic links, and ends when its window is closed. The test polls the window
// through X.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProbedXvfbTest.h"

namespace orbel_test {
namespace {

namespace fs = std::filesystem;

struct Look {
    std::string title;
    int width, height;
    Rgb colour;
};

// A form description of that look; `extra` goes inside the form's object.
std::string FormText(const Look& look, const std::string& extra = "") {
    std::ostringstream text;
    // TColor is $00BBGGRR.
    text << "object ViewForm: TForm\n"
         << "  Caption = '" << look.title << "'\n"
         << "  ClientWidth = " << look.width << "\n"
         << "  ClientHeight = " << look.height << "\n"
         << "  Color = " << (Blue(look.colour) << 16 | Green(look.colour) << 8 | Red(look.colour)) << "\n"
         << extra << "end\n";
    return text.str();
}

class ViewerTest : public ProbedXvfbTest {
protected:
    void SetUp() override {
        ProbedXvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        dir = fs::temp_directory_path() / ("orbel-view-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "form.dfm";
    }
    void TearDown() override {
        if (window != None && viewer.Running()) Close();
        viewer.Stop();
        fs::remove_all(dir);
    }

    void Start() { viewer.StartProgram(ORBEL_VIEW_PATH, {file.string()}, (dir / "stderr.txt").string()); }

    // An editor that writes the file itself, and one that writes a new file and renames it over.
    void WriteInPlace(const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    void WriteByRename(const std::string& text) {
        const fs::path temp = dir / "form.dfm.new";
        {
            std::ofstream out(temp, std::ios::binary);
            out << text;
        }
        fs::rename(temp, file);
    }

    std::string Errors() {
        std::ifstream in(dir / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The viewer's windows with that title.
    std::vector<Window> Named(const std::string& title) { return probe->ViewableNamed(title, viewer.Pid()); }

    // Waits until the viewer shows exactly one window, with that look, painted in its colour.
    void ExpectShows(const Look& look) {
        Window shown = None;
        const bool ok = WaitUntil([&] {
            const auto windows = Named(look.title);
            if (windows.size() != 1) return false;
            shown = windows.front();
            const Geometry g = probe->GeometryOf(shown);
            const Image centre = probe->Read(shown, look.width / 2, look.height / 2, 1, 1);
            return g.width == look.width && g.height == look.height && !centre.pixels.empty() &&
                   centre.pixels[0] == look.colour;
        }, milliseconds(5000));
        ASSERT_TRUE(ok) << "no window '" << look.title << "' of " << look.width << " x " << look.height
                        << "; stderr: " << Errors();
        // The previous form's window has gone: only this one is left.
        size_t windows = 0;
        EXPECT_TRUE(WaitUntil([&] {
            windows = Shown().size();
            return windows == 1;
        })) << windows << " windows of the viewer";
        window = shown;
    }

    // The viewer's windows on screen.
    std::vector<Window> Shown() {
        std::vector<Window> shown;
        for (Window w : probe->TopLevels())
            if (probe->Viewable(w) && probe->Cardinals(w, "_NET_WM_PID") == std::vector<long>{long(viewer.Pid())})
                shown.push_back(w);
        return shown;
    }

    // Closes the viewer's window as a person would and checks that it ends well. After a failed
    // look the window on screen may not be the one last seen: the one shown is closed.
    void Close() {
        const std::vector<Window> shown = Shown();
        if (shown.size() == 1) window = shown.front();
        EXPECT_EQ(Probe::EndsCleanly(viewer, [&] { probe->RequestClose(window); }), "") << "closing the viewer";
        window = None;
    }

    // Waits until the viewer has said `what` on standard error.
    void ExpectSaid(const std::string& what) {
        EXPECT_TRUE(WaitUntil([&] { return Errors().find(what) != std::string::npos; }, milliseconds(5000)))
            << "never said: " << what << "\nstderr: " << Errors();
    }

    ChildProcess viewer;
    fs::path dir, file;
    Window window = None;
};

const Look kFirst{"First form", 200, 100, RgbOf(200, 30, 30)};
const Look kSecond{"Second form", 240, 130, RgbOf(30, 160, 40)};
const Look kThird{"Third form \xE2\x80\xA2 renamed", 260, 90, RgbOf(20, 40, 190)};
const Look kFourth{"Fourth form", 180, 150, RgbOf(230, 200, 40)};

TEST_F(ViewerTest, FollowsEditsInPlaceAndByRenameAndKeepsTheLastGoodForm) {
    WriteInPlace(FormText(kFirst));
    Start();
    ExpectShows(kFirst);

    WriteInPlace(FormText(kSecond));
    ExpectShows(kSecond);

    // With a control on it, written the way many editors save.
    WriteByRename(FormText(kThird, "  object Orbel1: TOrbel\n    Left = 10\n    Top = 10\n    Caption = 'On'\n    Checked = True\n  end\n"));
    ExpectShows(kThird);

    // Line 6 names a property the form does not have.
    WriteInPlace(FormText({"Broken", 300, 300, RgbOf(0, 0, 0)}, "  Nonsense = 1\n"));
    ASSERT_TRUE(WaitUntil([&] { return Errors().find("Nonsense") != std::string::npos; }))
        << "no error printed; stderr: " << Errors();
    const std::string errors = Errors();
    EXPECT_NE(errors.find(file.string() + ": Line 6"), std::string::npos) << errors;
    EXPECT_TRUE(viewer.Running());
    EXPECT_TRUE(Named("Broken").empty());
    ExpectShows(kThird);

    // A description that does not parse at all, written by rename: the same.
    WriteByRename("object ViewForm: TForm\n  Caption = 'unterminated\nend\n");
    ASSERT_TRUE(WaitUntil([&] { return Errors().find(file.string() + ": Line 2") != std::string::npos; })) << Errors();
    ExpectShows(kThird);

    WriteInPlace(FormText(kFourth));
    ExpectShows(kFourth);
    EXPECT_TRUE(viewer.Running());

    Close();
}

// Started on a missing file, and then on a broken one, it says so and waits for a good one.
// A designer's description names the program's own form class and its handlers: the viewer shows
// it as a plain form, its controls in place, its events left unbound.
TEST_F(ViewerTest, ShowsAFormOfTheProgramsOwnClass) {
    std::string text = FormText(kSecond, "  object Orbel1: TOrbel\n    Left = 8\n    Top = 8\n    Width = 100\n"
                                         "    Height = 19\n    Caption = 'Mine'\n    OnClick = Orbel1Click\n  end\n");
    text.replace(text.find(": TForm\n"), 8, ": TForm1\n");
    WriteInPlace(text);
    Start();
    ExpectShows(kSecond);
    EXPECT_EQ(Errors(), "");
}

TEST_F(ViewerTest, StartsWithoutAGoodFileAndWaitsForOne) {
    Start();
    ASSERT_TRUE(WaitUntil([&] { return Errors().find(file.string() + ": cannot read") != std::string::npos; }))
        << Errors();
    WriteInPlace("object ViewForm: TForm\n  object Button1: TNoSuchButton\n  end\nend\n");
    ASSERT_TRUE(WaitUntil([&] { return Errors().find("TNoSuchButton") != std::string::npos; })) << Errors();
    EXPECT_TRUE(viewer.Running());
    WriteByRename(FormText(kFirst));
    ExpectShows(kFirst);
}

// A FIFO given to the viewer, or renamed over the file it shows, is refused without waiting for
// a writer: the viewer says what the file is, keeps the last good form and can be closed.
TEST_F(ViewerTest, RefusesAFifoAndKeepsTheLastGoodForm) {
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    Start();
    ExpectSaid(file.string() + ": cannot read: a FIFO, not a regular file");
    EXPECT_TRUE(viewer.Running());
    WriteByRename(FormText(kFirst));
    ExpectShows(kFirst);

    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::rename(fifo, file);
    ASSERT_TRUE(WaitUntil([&] {
        const std::string said = Errors();
        const std::string refusal = ": cannot read: a FIFO, not a regular file";
        const size_t first = said.find(refusal);
        return first != std::string::npos && said.find(refusal, first + 1) != std::string::npos;
    })) << Errors();
    ExpectShows(kFirst);
    Close();
}

// The folder of the file removed and made again: the viewer says the file is not there to
// follow, keeps the form, and shows the file written into the new folder.
TEST_F(ViewerTest, FollowsTheFileWhenItsFolderIsRemovedAndMadeAgain) {
    const fs::path folder = dir / "forms" / "deep";
    fs::create_directories(folder);
    file = folder / "form.dfm";
    WriteInPlace(FormText(kFirst));
    Start();
    ExpectShows(kFirst);

    fs::remove_all(dir / "forms");
    ExpectSaid((dir / "forms" / "deep").string() + " is gone");
    ExpectShows(kFirst);
    fs::create_directories(folder);
    WriteInPlace(FormText(kSecond));
    ExpectShows(kSecond);

    // Gone and made again once more, the file written before the viewer looks. Stopped, the viewer
    // takes the whole change at once, as a busy one does, and never sees the folder missing.
    kill(viewer.Pid(), SIGSTOP);
    fs::remove_all(dir / "forms");
    fs::create_directories(dir / "again" / "deep");
    {
        std::ofstream out(dir / "again" / "deep" / "form.dfm");
        out << FormText(kThird);
    }
    fs::rename(dir / "again", dir / "forms");
    kill(viewer.Pid(), SIGCONT);
    ExpectShows(kThird);
    Close();
}

// Started on a symbolic link, the viewer follows its target (written in place or replaced) and a
// new link put in its place, through a chain of links in different folders.
TEST_F(ViewerTest, FollowsTheTargetOfASymbolicLink) {
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    const fs::path target = dir / "real" / "target.dfm";
    {
        std::ofstream out(target);
        out << FormText(kFirst);
    }
    fs::create_symlink("../real/target.dfm", dir / "links" / "middle.dfm");
    fs::create_symlink(dir / "links" / "middle.dfm", file);
    Start();
    ExpectShows(kFirst);

    {
        std::ofstream out(target, std::ios::trunc);
        out << FormText(kSecond);
    }
    ExpectShows(kSecond);
    {
        std::ofstream out(dir / "real" / "new.dfm");
        out << FormText(kThird);
    }
    fs::rename(dir / "real" / "new.dfm", target);
    ExpectShows(kThird);

    // The link in the middle now leads elsewhere; that file is followed from then on.
    const fs::path other = dir / "real" / "other.dfm";
    {
        std::ofstream out(other);
        out << FormText(kFourth);
    }
    fs::create_symlink("other.dfm", dir / "real" / "swap.dfm");
    fs::remove(dir / "links" / "middle.dfm");
    fs::create_symlink("../real/swap.dfm", dir / "links" / "middle.dfm");
    ExpectShows(kFourth);
    {
        std::ofstream out(other, std::ios::trunc);
        out << FormText(kFirst);
    }
    ExpectShows(kFirst);
    Close();
}

TEST(ViewerCommandLine, HelpAndUsage) {
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{}, 2},
        {{"a.dfm", "b.dfm"}, 2},
        {{"--bogus"}, 2},
    };
    for (const auto& c : cases) {
        ChildProcess tool;
        tool.StartProgram(ORBEL_VIEW_PATH, c.args, "/dev/null");
        const auto status = tool.WaitExit(milliseconds(5000));
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), c.status) << (c.args.empty() ? "(none)" : c.args.front());
    }
}

}  // namespace
}  // namespace orbel_test
