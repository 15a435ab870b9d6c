#pragma once
// What every font of the text engine shares (internal to platform_graphics): the glyph cache,
// what is kept between runs (the font matches and the glyph store), and the shaping module,
// loaded on first need (TextModule.h).
//
// What was kept between runs is used only while the text libraries that made it are still the
// ones the module would load. The files record them (LoadedLibraries in the module: the module's
// file and each library's file, stamped, and their versions), and the engine adds what steers the
// dynamic loader and FreeType (LD_LIBRARY_PATH, LD_PRELOAD, FREETYPE_PROPERTIES, a stamp of the
// loader's cache). A start checks that record with a few stat calls, without loading anything.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/FontMatchCache.h"
#include "platform/graphics/GlyphCache.h"
#include "platform/graphics/GlyphStore.h"
#include "platform/graphics/TextModule.h"

namespace orbel {

namespace plat::text {

// A file of the text libraries as their record names it: "file INODE SIZE MODIFIED_NS PATH\n".
std::string LibraryFileLine(const std::string& path);
// What the engine adds to the module's record of the text libraries: the environment of the
// dynamic loader and of FreeType, and a stamp of the loader's cache.
std::string LoaderRecord();
// Whether a record of the text libraries (the module's lines, then LoaderRecord) still holds:
// it names the module at modulePath, every file it names is unchanged, and the loader's part is
// today's. Outside input: anything malformed does not hold.
bool LibrariesHold(std::string_view record, std::string_view modulePath);

struct Library {
    Library();
    ~Library();

    const std::string ModulePath;  // where the shaping module is; empty when it is not installed
    GlyphCache Glyphs;
    GlyphStore Stored;        // glyphs, fonts and lines of earlier runs, written back when the library goes
    FontMatchCache Matches;   // matches of earlier runs; while they hold, fontconfig is never read
    uint64_t NextFaceSerial = 1;

    // The shaping module, loaded on first use; null when it cannot be loaded (the person running
    // the program hears why, once). Loading it confirms what was kept between runs or drops it.
    Shaper* Shaping();
    // Text without a font is not drawn; the person running the program hears of it once.
    void ReportNoFont();
    // Another library of the process uses fontconfig: the module leaves it as it is at the end.
    void ShareFontconfig();
    // Writes the glyph store when it gained something, at most once a minute (TextEngine.h).
    void KeepForNextStart();

private:
    std::unique_ptr<Shaper> FShaper;
    bool FShaperTried = false;
    bool FNoFontReported = false;
    std::optional<std::chrono::steady_clock::time_point> FLastKept;
};

}  // namespace plat::text

}  // namespace orbel
