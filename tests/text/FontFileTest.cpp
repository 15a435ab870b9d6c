// A font file that changes under a running program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TextTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// In a process of its own (the death test's child starts the test program afresh): fontconfig
// knows only a copy of DejaVu Sans. Text is drawn from it, the copy is cut to its first 4 KiB as
// an upgrade rewriting it in place would, and text is drawn again. Exit status 0 when the text
// drawn before the cut still draws the same and new text draws nothing (its glyphs are gone);
// 2 to 4 when a step went wrong. A fault reading the cut file ends the process by a signal.
[[noreturn]] void DrawAcrossACut(const fs::path& root) {
    const fs::path fonts = root / "fonts", copy = fonts / "Own.ttf", config = root / "fonts.conf";
    fs::create_directories(fonts);
    fs::copy_file(kDejaVu, copy, fs::copy_options::overwrite_existing);
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                          << (root / "fontconfig").string() << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);

    TFontSpec font;
    font.Name = "DejaVu Sans";
    font.Height = -40;
    if (plat::MatchedFontFile(font) != copy.string()) std::_Exit(2);
    orbel_test::Page before(600, 60), after(600, 60), cut(600, 60);
    before.DC.Font = after.DC.Font = cut.DC.Font = font;
    before.Draw("Hello", {0, 0, 600, 60}, DT_SINGLELINE | DT_NOPREFIX);
    if (orbel_test::InkAmount(before.Surface) == 0) std::_Exit(3);

    if (::truncate(copy.c_str(), 4096) != 0) std::_Exit(4);
    after.Draw("Hello", {0, 0, 600, 60}, DT_SINGLELINE | DT_NOPREFIX);
    cut.Draw("WXYZ 0123456789 @#%", {0, 0, 600, 60}, DT_SINGLELINE | DT_NOPREFIX);
    const bool same = after.Surface.Pixels().size() == before.Surface.Pixels().size() &&
                      std::equal(after.Surface.Pixels().begin(), after.Surface.Pixels().end(),
                                 before.Surface.Pixels().begin());
    std::_Exit(same && orbel_test::InkAmount(cut.Surface) == 0 ? 0 : 1);
}

TEST(FontFile, AFileCutShortWhileInUseCostsItsMissingGlyphsNotTheProgram) {
    if (!fs::is_regular_file(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
    std::string pattern = (fs::temp_directory_path() / "orbel-font-cut-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawAcrossACut(root), testing::ExitedWithCode(0), "");
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
