// The record of the text libraries that decides whether what earlier runs kept is used: it holds
// only while the module and every library file it names are unchanged and the loader's
// environment is the same, and anything malformed in it does not hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/TextLibrary.h"

namespace {

namespace fs = std::filesystem;
using orbel::plat::text::LibraryFileLine;
using orbel::plat::text::LibrariesHold;
using orbel::plat::text::LoaderRecord;

// Each test gets its own small text files, standing in for a module and a library, in a folder
// named after the process id, so test processes running at once don't share them. The paths are
// built from dir, which must stay declared before them.
class TextLibraryTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("orbel-text-library-test-" + std::to_string(::getpid()));
    fs::path module = dir / "orbel-text.so";
    fs::path library = dir / "libshape.so.1";

    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(module) << "module";
        std::ofstream(library) << "library";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Line(const fs::path& p) { return LibraryFileLine(p.string()); }
    // A record describes the files as they are at the moment of the call. The harfbuzz line names
    // no file, and the record holds with it.
    std::string Record() const { return Line(module) + Line(library) + "harfbuzz 10.2.0\n" + LoaderRecord(); }
};

TEST_F(TextLibraryTest, ARecordHoldsOnlyForUnchangedFilesAndTheSameLoader) {
    const std::string record = Record();
    EXPECT_TRUE(LibrariesHold(record, module.string()));
    const std::string lines = Line(module) + Line(library);
    // Each case spoils one thing in a record or path that would otherwise hold. The path through
    // .. leads to the existing library, so its spelling is what is refused, not a missing file.
    const struct {
        const char* what;
        std::string record;
        std::string modulePath;
    } refused[] = {
        {"another module", record, (dir / "other.so").string()},
        {"no module at all", record, ""},
        {"the module not named", Line(library) + LoaderRecord(), module.string()},
        {"without the loader's part", lines, module.string()},
        {"the loader's part cut", record.substr(0, record.size() - 1), module.string()},
        {"a stamp that is not a number", "file 1x 2 3 " + module.string() + "\n" + LoaderRecord(), module.string()},
        {"a stamp missing", "file 1 2 " + module.string() + "\n" + LoaderRecord(), module.string()},
        {"a relative path", Line(module) + "file 1 2 3 libshape.so.1\n" + LoaderRecord(), module.string()},
        {"a path through ..", Line(module) + Line(dir / ".." / dir.filename() / "libshape.so.1") + LoaderRecord(),
         module.string()},
        {"empty", "", module.string()},
    };
    for (const auto& c : refused) EXPECT_FALSE(LibrariesHold(c.record, c.modulePath)) << c.what;

    // The files or the loader's environment change after the record was made.
    std::ofstream(library, std::ios::app) << " upgraded";
    // The temporary stream has closed by now, so the file on disk has grown from 7 to 16 bytes.
    EXPECT_FALSE(LibrariesHold(record, module.string())) << "a library rewritten";
    // A fresh record is needed so that the next refusal can come only from the removal.
    const std::string again = Record();
    EXPECT_TRUE(LibrariesHold(again, module.string()));
    fs::remove(library);
    EXPECT_FALSE(LibrariesHold(again, module.string())) << "a library gone";
    std::ofstream(library) << "library";
    const std::string third = Record();
    const char* preload = std::getenv("LD_PRELOAD");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = preload ? preload : "";
    setenv("LD_PRELOAD", (dir / "libother.so").c_str(), 1);
    EXPECT_FALSE(LibrariesHold(third, module.string())) << "another library preloaded";
    // A variable that was absent is removed, not left empty. The checks above are EXPECT, so a
    // failure still reaches this line and later tests see the original environment.
    preload ? setenv("LD_PRELOAD", saved.c_str(), 1) : unsetenv("LD_PRELOAD");
    EXPECT_TRUE(LibrariesHold(third, module.string()));
}

}  // namespace
