#pragma once
// What every font of the shaping module shares (internal to it): FreeType, fontconfig's
// configuration and its sorted lists, and the shaping buffer.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/graphics/FontMatchCache.h"

namespace orbel {

namespace plat::text {

struct FtLibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FcConfigDeleter {
    void operator()(FcConfig* cfg) const { FcConfigDestroy(cfg); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct FtFaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct HbFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

// fontconfig reads its configuration files with a plain open: a FIFO or a device given as one
// (FONTCONFIG_FILE, or a user's file in the places it always reads) would stop the program for
// good. Such a file is named with what it is; empty when every one is a regular file or absent.
std::string BlockingConfigFile();

// The text libraries as loaded: this module's file and each library's file with its stamp, and
// their versions.
std::string LoadedLibraries();

// Shared by every font of the module and freed with it.
struct ShapingLibrary {
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> Buffer;  // reused by every shaping call
    uint64_t* NextFaceSerial = nullptr;                    // the engine's counter
    bool FontconfigShared = false;  // another library of the process uses fontconfig

    explicit ShapingLibrary(uint64_t* nextFaceSerial);
    ~ShapingLibrary();

    // FreeType, started on first use; null when it cannot start.
    FT_Library FreeType();
    // fontconfig's configuration and fonts, read on first use; null when they cannot be read.
    FcConfig* Fontconfig();
    // What the configuration was read from, for the stamps of the matches it makes.
    const std::vector<FileStamp>& Dependencies();
    // The fonts fontconfig sorts for pattern, best first, each adding characters the ones before
    // it lack; made once per pattern, when a font first needs a fallback.
    FcFontSet* SortedFor(FcPattern* pattern);

private:
    std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDeleter> FFreeType;
    bool FFreeTypeStarted = false;
    std::unique_ptr<FcConfig, FcConfigDeleter> FConfig;
    bool FConfigRead = false;
    std::vector<FileStamp> FDependencies;
    // fontconfig's sorted lists, by the pattern they were made for (its text form).
    std::unordered_map<std::string, FontSetPtr> FSortedSets;
};

}  // namespace plat::text

}  // namespace orbel
