// The snapshot tool as a user runs it: the demo's window to a PNG, any form description of a
// registered form class, errors that leave no picture behind, and hostile files and cache
// folders that it refuses or runs without.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CacheFiles.h"
#include "platform/graphics/FontMatchCache.h"
#include "platform/graphics/GlyphStore.h"
#include "platform/graphics/Png.h"
#include "support/HostileFiles.h"

using namespace orbel;

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string errors;
};

class SnapshotTool : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("orbel-snapshot-test-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool; with a time limit, a run that outlasts it is ended (status 124).
    ToolRun Snapshot(const std::string& args, const std::string& environment = "", int limitSeconds = 0) {
        const fs::path err = dir / "stderr.txt";
        const std::string limit = limitSeconds > 0 ? "timeout -k 5 " + std::to_string(limitSeconds) + " " : "";
        const std::string command = environment + " " + limit + ORBEL_SNAPSHOT_PATH + " " + args + " 2>" + err.string();
        const int raw = std::system(command.c_str());
        std::ifstream in(err);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

TEST_F(SnapshotTool, RendersTheDemoWindowsClientArea) {
    const fs::path out = dir / "demo.png";
    const ToolRun run = Snapshot("--out " + out.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    plat::Surface picture;
    ASSERT_TRUE(plat::ReadPng(out.string(), picture));
    EXPECT_EQ(picture.Width(), 292);
    EXPECT_EQ(picture.Height(), 126);
    EXPECT_EQ(picture.At(0, 0) & 0xFFFFFF, plat::MakePixel(240, 240, 240));  // the form's button face
    // OrbelBox1's box: top-left corner at (18, 7 + 2), its outer frame in the normal style.
    EXPECT_EQ(picture.At(18, 9) & 0xFFFFFF, plat::ColorToPixel(14732975));
}

// --scale renders the description at that scale: every 96-dpi unit is `scale` pixels; a bad
// scale is refused before anything is drawn.
TEST_F(SnapshotTool, RendersAtTheScaleGiven) {
    const struct {
        const char* scale;
        int status, width, height;
    } cases[] = {{"2", 0, 584, 252}, {"1.5", 0, 438, 189}, {"1", 0, 292, 126}, {"0", 2, 0, 0}, {"x", 2, 0, 0},
                 {"9", 2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const fs::path out = dir / "scaled.png";
        fs::remove(out);
        const ToolRun run = Snapshot(std::string("--scale ") + c.scale + " --out " + out.string());
        ASSERT_EQ(run.status, c.status) << run.errors;
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
            EXPECT_NE(run.errors.find("scale"), std::string::npos) << run.errors;
            continue;
        }
        plat::Surface picture;
        ASSERT_TRUE(plat::ReadPng(out.string(), picture));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
    }
}

TEST_F(SnapshotTool, RendersAnyRegisteredFormClass) {
    const fs::path form = Write("plain.dfm",
                                "object Plain: TForm\n  ClientWidth = 40\n  ClientHeight = 30\n  Color = clWhite\nend\n");
    const fs::path out = dir / "plain.png";
    const ToolRun run = Snapshot("--form " + form.string() + " --out " + out.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    plat::Surface picture;
    ASSERT_TRUE(plat::ReadPng(out.string(), picture));
    EXPECT_EQ(picture.Width(), 40);
    EXPECT_EQ(picture.At(20, 15) & 0xFFFFFF, plat::MakePixel(255, 255, 255));
}

TEST_F(SnapshotTool, AnErrorInTheDescriptionIsReportedAndNoPictureIsWritten) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"object F: TForm\n  ClientWidth = 40\n  Nonsense = 1\nend\n", "Nonsense"},
        {"object F: TForm\n  object O: TOrbel\n    NormalColors.Gradient.StoredString = 'V\xE2\x80\xA2" "2'\n  end\nend\n",
         "Range check error"},
        {"object F: TNoSuchForm\nend\n", "TNoSuchForm"},
        {"object F: TForm\n  Caption = 'unterminated\nend\n", "Line"},
    };
    for (const auto& c : cases) {
        const fs::path form = Write("bad.dfm", c.text);
        const fs::path out = dir / "bad.png";
        const ToolRun run = Snapshot("--form " + form.string() + " --out " + out.string());
        EXPECT_EQ(run.status, 1) << c.text;
        EXPECT_NE(run.errors.find(c.mentions), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(out)) << c.text;
    }
}

// The demo's own description file gives the same picture as the built-in one it is compiled into.
TEST_F(SnapshotTool, RendersTheDemosDescriptionFile) {
    const fs::path builtIn = dir / "built-in.png", fromFile = dir / "from-file.png";
    ASSERT_EQ(Snapshot("--out " + builtIn.string()).status, 0);
    const ToolRun run = Snapshot(std::string("--form ") + ORBEL_DEMO_FORM + " --out " + fromFile.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    plat::Surface expected, actual;
    ASSERT_TRUE(plat::ReadPng(builtIn.string(), expected));
    ASSERT_TRUE(plat::ReadPng(fromFile.string(), actual));
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    EXPECT_TRUE(std::equal(actual.Pixels().begin(), actual.Pixels().end(), expected.Pixels().begin()));
}

// Inputs that are not descriptions, and descriptions that cannot be a picture: each says what is
// wrong, exits 1 and writes nothing.
TEST_F(SnapshotTool, SaysWhatIsWrongWithTheInput) {
    const struct {
        std::string form;   // the --form argument
        const char* mentions;
    } cases[] = {
        {(dir / "missing.dfm").string(), "No such file or directory"},
        {Write("zero.dfm", "object F: TForm\n  ClientWidth = 0\n  ClientHeight = 0\nend\n").string(),
         "client area is empty (0 x 0 pixels)"},
        {Write("negative.dfm", "object F: TForm\n  ClientWidth = -5\n  ClientHeight = 10\nend\n").string(),
         "client area is empty"},
        {Write("huge.dfm", "object F: TForm\n  ClientWidth = 65536\n  ClientHeight = 65536\nend\n").string(),
         "65536 x 65536 pixels is too large (at most 16384 pixels a side"},
        {Write("wide.dfm", "object F: TForm\n  Width = 2147483647\n  Height = 1\nend\n").string(),
         "is too large"},
        {Write("many.dfm", "object F: TForm\n  ClientWidth = 16384\n  ClientHeight = 16384\nend\n").string(),
         "16384 x 16384 pixels is too large (at most 16384 pixels a side and 67108864 pixels in all)"},
        {Write("control.dfm", "object O: TOrbel\n  Caption = 'x'\nend\n").string(),
         "the root must be a TCustomForm, not a TOrbel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const fs::path out = dir / "bad.png";
        const ToolRun run = Snapshot("--form " + c.form + " --out " + out.string());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.mentions), std::string::npos) << run.errors;
        EXPECT_LT(run.errors.size(), 400u) << run.errors;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Every file the tool is given (--form, --out, --icon) is refused unless it is a regular file,
// saying what it is: a FIFO never makes it wait for a writer or a reader.
TEST_F(SnapshotTool, RefusesFilesThatAreNotRegular) {
    const orbel_test::HostileFiles files;
    const fs::path form = Write("plain.dfm", "object Plain: TForm\n  ClientWidth = 4\n  ClientHeight = 3\nend\n");
    const fs::path out = dir / "out.png";
    for (const orbel_test::HostileFile& f : files.All()) {
        SCOPED_TRACE(f.kind);
        const struct {
            std::string args, says;
        } uses[] = {
            {"--form " + f.path + " --out " + out.string(), f.path + ": cannot read: " + f.says},
            {"--form " + form.string() + " --out " + f.path, "Cannot write " + f.path + ": " + f.says},
            {"--icon " + f.path, "Cannot write " + f.path + ": " + f.says},
        };
        for (const auto& use : uses) {
            SCOPED_TRACE(use.args);
            const ToolRun run = Snapshot(use.args, "", 30);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.errors, "orbel-snapshot: " + use.says + "\n");
            EXPECT_FALSE(fs::exists(out));
        }
    }
    EXPECT_FALSE(fs::exists(files.Folder() / "missing")) << "nothing is made where a dangling link points";
}

// fontconfig reads its configuration without care: a FIFO or a device where it looks is not
// handed to it. The program runs without fonts and says why.
TEST_F(SnapshotTool, RunsWithoutFontsWhenTheirConfigurationIsNotARegularFile) {
    const orbel_test::HostileFiles files;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const std::string fifo = files.All().front().path;
    ASSERT_EQ(::symlink(fifo.c_str(), (home / ".fonts.conf").c_str()), 0);
    const struct {
        std::string environment, file, says;
    } cases[] = {
        {"FONTCONFIG_FILE=" + fifo, fifo, "a FIFO, not a regular file"},
        {"FONTCONFIG_FILE=/dev/zero", "/dev/zero", "a character device, not a regular file"},
        {"HOME=" + home.string(), (home / ".fonts.conf").string(), "a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const fs::path out = dir / "out.png";
        const ToolRun run = Snapshot("--out " + out.string(),
                                     "XDG_CACHE_HOME=" + (dir / "cache").string() + " " + c.environment, 30);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.errors.find("orbel: fontconfig's configuration " + c.file + " is " + c.says +
                                  "; fonts are not read"),
                  std::string::npos)
            << run.errors;
        EXPECT_TRUE(fs::exists(out));
    }
}

// A cache folder that cannot be made means no cache: a long XDG_CACHE_HOME that does not exist
// yet (beyond what the system takes in a path) is no reason to fail, even on a small stack; a
// deep one within it is made.
TEST_F(SnapshotTool, RunsWhateverTheCacheFolderIs) {
    const fs::path out = dir / "out.png";
    const auto nested = [&](const std::string& part, size_t size) {
        std::string path = dir.string();
        while (path.size() < size) path += part;
        return path;
    };
    const struct {
        std::string cacheHome;
        bool cached;
    } cases[] = {
        {dir.string() + std::string(20000, '/') + "x", false},
        {nested("/a", 40000), false},
        {nested("/b", 120000), false},
        {nested("/" + std::string(60, 'c'), 3000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheHome.size());
        fs::remove(out);
        const ToolRun run = Snapshot("--out " + out.string(), "ulimit -s 1024; XDG_CACHE_HOME=" + c.cacheHome, 60);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(fs::exists(out));
        std::error_code tooLong;
        EXPECT_EQ(fs::exists(c.cacheHome + "/orbel/font-matches", tooLong), c.cached);
    }
}

// A remembered match whose font file is now a FIFO (in a font folder, with every stamp made
// anew) is not opened: the font is matched again and the picture is the same.
TEST_F(SnapshotTool, ARememberedFontThatIsAFifoIsMatchedAgain) {
    const fs::path fonts = "/usr/share/fonts/truetype/dejavu";
    if (!fs::is_directory(fonts)) GTEST_SKIP() << fonts << " is not installed";
    const fs::path own = dir / "fonts", cache = dir / "cache", matches = cache / "orbel" / "font-matches";
    fs::create_directories(own);
    const fs::path config = Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts.string() +
                                                    "</dir><dir>" + own.string() + "</dir><cachedir>" +
                                                    (dir / "fontconfig").string() + "</cachedir></fontconfig>\n");
    const std::string environment = "HOME=" + dir.string() + " XDG_CACHE_HOME=" + cache.string() +
                                    " FONTCONFIG_FILE=" + config.string();
    const auto picture = [&](const fs::path& out) {
        const ToolRun run = Snapshot("--out " + out.string(), environment, 60);
        EXPECT_EQ(run.status, 0) << run.errors;
        plat::Surface s;
        EXPECT_TRUE(plat::ReadPng(out.string(), s));
        return std::vector<plat::Pixel>(s.Pixels().begin(), s.Pixels().end());
    };
    const std::vector<plat::Pixel> cold = picture(dir / "cold.png");
    std::optional<plat::text::FontMatchData> data = plat::text::ReadFontMatchFile(matches.string());
    ASSERT_TRUE(data && !data->Matches.empty());

    // The FIFO goes into a folder fontconfig has already scanned, whose time is put back, so that
    // fontconfig itself does not look at it again.
    struct stat before {};
    ASSERT_EQ(::stat(own.c_str(), &before), 0);
    const fs::path fifo = own / "Remembered.ttf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, own.c_str(), times, 0), 0);
    for (plat::text::FileStamp& s : data->Stamps) s = plat::text::FileStamp::Of(s.Kind, s.Path);
    data->Stamps.push_back(plat::text::FileStamp::Of(plat::text::FileStamp::Role::Font, fifo.string()));
    for (auto& [key, match] : data->Matches) match.File = fifo.string();
    ASSERT_TRUE(plat::text::WriteFontMatchFile(matches.string(), *data));
    ASSERT_TRUE(plat::text::ReadFontMatchFile(matches.string()).has_value());

    EXPECT_EQ(picture(dir / "fifo.png"), cold);
    const std::optional<plat::text::FontMatchData> after = plat::text::ReadFontMatchFile(matches.string());
    ASSERT_TRUE(after.has_value());
    for (const auto& [key, match] : after->Matches) EXPECT_NE(match.File, fifo.string()) << "matched again";
}

// Without any usable font the captions cannot be drawn: the program still runs and says so once,
// however many fonts the form asks for; with fonts it says nothing of the kind.
TEST_F(SnapshotTool, SaysOnceThatNoFontIsUsable) {
    const fs::path config = Write("no-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const fs::path out = dir / "no-fonts.png";
    const std::string isolated = "XDG_CACHE_HOME=" + (dir / "cache").string();
    const ToolRun bare = Snapshot("--out " + out.string(), isolated + " FONTCONFIG_FILE=" + config.string());
    ASSERT_EQ(bare.status, 0) << bare.errors;
    EXPECT_TRUE(fs::exists(out));
    const std::string said = "no usable font was found";
    const size_t first = bare.errors.find(said);
    ASSERT_NE(first, std::string::npos) << bare.errors;
    EXPECT_EQ(bare.errors.find(said, first + 1), std::string::npos) << bare.errors;

    const ToolRun usual = Snapshot("--out " + out.string(), isolated);
    ASSERT_EQ(usual.status, 0) << usual.errors;
    EXPECT_EQ(usual.errors, "");
}

// The font matches remembered between runs change nothing that is drawn: a first run without
// them, a run that uses them, and runs that find them spoiled, out of date or impossible to keep
// all paint the same picture, and a spoiled or out-of-date file is made good again.
TEST_F(SnapshotTool, RememberedFontMatchesDrawTheSamePicture) {
    const fs::path cache = dir / "cache";
    const fs::path matches = cache / "orbel" / "font-matches";
    const auto picture = [&](const std::string& name, const std::string& cacheHome) {
        const fs::path out = dir / name;
        const ToolRun run = Snapshot("--out " + out.string(), "XDG_CACHE_HOME=" + cacheHome);
        EXPECT_EQ(run.status, 0) << run.errors;
        plat::Surface s;
        EXPECT_TRUE(plat::ReadPng(out.string(), s)) << name;
        return std::vector<plat::Pixel>(s.Pixels().begin(), s.Pixels().end());
    };

    const std::vector<plat::Pixel> cold = picture("cold.png", cache.string());
    ASSERT_FALSE(cold.empty());
    const std::optional<plat::text::FontMatchData> written = plat::text::ReadFontMatchFile(matches.string());
    ASSERT_TRUE(written.has_value()) << "the first run remembers its matches";
    EXPECT_EQ(written->Matches.size(), 2u) << "one per font of the demo";
    EXPECT_EQ(picture("warm.png", cache.string()), cold);

    std::ofstream(matches, std::ios::trunc) << "orbel-font-matches 1\nfontconfig 1\nmatch x /etc/passwd\n";
    EXPECT_EQ(picture("spoiled.png", cache.string()), cold);
    EXPECT_TRUE(plat::text::ReadFontMatchFile(matches.string()).has_value()) << "a spoiled file is written again";

    // Well formed, but a font folder has changed since: every match is made again.
    plat::text::FontMatchData stale = *written;
    for (plat::text::FileStamp& s : stale.Stamps)
        if (s.Kind == plat::text::FileStamp::Role::FontDir && s.Exists) s.ModifiedNs -= 1;
    ASSERT_TRUE(plat::text::WriteFontMatchFile(matches.string(), stale));
    EXPECT_EQ(picture("stale.png", cache.string()), cold);
    EXPECT_EQ(plat::text::ReadFontMatchFile(matches.string()), written) << "the stale file is replaced";

    EXPECT_EQ(picture("nowhere.png", "/proc/no-such-folder"), cold) << "a cache that cannot be written";
}

// The glyphs, fonts and lines kept between runs are the ones drawn: a run that finds them paints
// the first run's picture without loading the text module or any text library, and a kept line
// or glyph that was tampered with is what gets drawn (so they are really used); a file spoiled or
// made by other text libraries is ignored and written again.
TEST_F(SnapshotTool, RememberedGlyphsDrawTheSamePicture) {
    const fs::path cache = dir / "cache";
    const std::string glyphs = (cache / "orbel" / "glyphs").string();
    // The dynamic loader names every file it maps (LD_DEBUG=files) on the run's error output.
    bool textLoaded = false;
    const auto picture = [&](const std::string& name) {
        const fs::path out = dir / name;
        const ToolRun run = Snapshot("--out " + out.string(), "LD_DEBUG=files XDG_CACHE_HOME=" + cache.string());
        EXPECT_EQ(run.status, 0) << run.errors;
        const bool module = run.errors.find("/orbel-text.so") != std::string::npos;
        EXPECT_EQ(run.errors.find("libfreetype") != std::string::npos, module) << name;
        EXPECT_EQ(run.errors.find("libharfbuzz") != std::string::npos, module) << name;
        EXPECT_EQ(run.errors.find("libfontconfig") != std::string::npos, module) << name;
        textLoaded = module;
        plat::Surface s;
        EXPECT_TRUE(plat::ReadPng(out.string(), s)) << name;
        return std::vector<plat::Pixel>(s.Pixels().begin(), s.Pixels().end());
    };
    const auto stored = [&] {
        const std::optional<std::string> bytes = plat::text::ReadCacheFile(glyphs, plat::text::kMaxGlyphStoreBytes);
        return bytes ? plat::text::ParseGlyphs(*bytes) : std::nullopt;
    };

    const std::vector<plat::Pixel> cold = picture("cold.png");
    ASSERT_FALSE(cold.empty());
    EXPECT_TRUE(textLoaded) << "the first run shapes its text";
    const std::optional<plat::text::GlyphStoreData> written = stored();
    ASSERT_TRUE(written.has_value()) << "the first run keeps its glyphs";
    EXPECT_GT(written->Glyphs.size(), 20u) << "the captions' letters";
    EXPECT_FALSE(written->Fonts.empty());
    EXPECT_GE(written->Lines.size(), 8u) << "the captions";
    EXPECT_EQ(picture("warm.png"), cold);
    EXPECT_FALSE(textLoaded) << "a run that finds everything kept maps no text library";

    plat::text::GlyphStoreData moved = *written;
    for (plat::text::StoredLine& l : moved.Lines)
        for (plat::text::PlacedGlyph& g : l.Layout.Glyphs) g.X += 3 * 64;
    ASSERT_TRUE(plat::text::WriteCacheFile(glyphs, plat::text::SerializeGlyphs(moved)));
    EXPECT_NE(picture("moved.png"), cold) << "the kept lines are drawn";

    plat::text::GlyphStoreData tampered = *written;
    for (plat::text::StoredGlyph& g : tampered.Glyphs) std::fill(g.Image.Coverage.begin(), g.Image.Coverage.end(), 255);
    ASSERT_TRUE(plat::text::WriteCacheFile(glyphs, plat::text::SerializeGlyphs(tampered)));
    EXPECT_NE(picture("tampered.png"), cold) << "the kept glyphs are drawn";

    tampered.Rasteriser = "another rasteriser";
    ASSERT_TRUE(plat::text::WriteCacheFile(glyphs, plat::text::SerializeGlyphs(tampered)));
    EXPECT_EQ(picture("other.png"), cold);
    EXPECT_TRUE(textLoaded) << "glyphs of other text libraries are made again";
    std::ofstream(glyphs, std::ios::trunc) << "orbel-glyphs 2\nnot what it should be";
    EXPECT_EQ(picture("spoiled.png"), cold);
    const std::optional<plat::text::GlyphStoreData> again = stored();
    ASSERT_TRUE(again.has_value()) << "a spoiled file is written again";
    EXPECT_EQ(again->Rasteriser, written->Rasteriser);
    EXPECT_EQ(again->Glyphs.size(), written->Glyphs.size());
}

}  // namespace
