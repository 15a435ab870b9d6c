#include "platform/graphics/FontLibrary.h"

#include <dlfcn.h>
#include <fribidi.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/graphics/CacheFiles.h"

namespace orbel {

namespace plat::text {

namespace {

// Stamps of what a fontconfig configuration was read from: its files and folders, the places
// where a user adds configuration, and every font folder.
std::vector<FileStamp> ConfigurationStamps(FcConfig* config) {
    std::vector<FileStamp> stamps;
    std::set<std::string> seen;
    const auto add = [&](FileStamp::Role role, const std::string& path) {
        if (PlainAbsolute(path) && seen.insert(path).second) stamps.push_back(FileStamp::Of(role, path));
    };
    const auto each = [&](FcStrList* list, FileStamp::Role role) {
        if (!list) return;
        while (FcChar8* s = FcStrListNext(list)) add(role, reinterpret_cast<const char*>(s));
        FcStrListDone(list);
    };
    // The files it read and the folders they came from (a file added to a folder changes it).
    each(FcConfigGetConfigFiles(config), FileStamp::Role::Config);
    each(FcConfigGetConfigDirs(config), FileStamp::Role::Config);
    // The places a user adds configuration, which fontconfig skips silently while they are absent.
    const char* home = std::getenv("HOME");
    const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
    std::string configHome = xdgConfig && xdgConfig[0] == '/' ? xdgConfig : "";
    if (configHome.empty() && home && home[0] == '/') configHome = std::string(home) + "/.config";
    if (!configHome.empty()) {
        add(FileStamp::Role::Config, configHome + "/fontconfig/fonts.conf");
        add(FileStamp::Role::Config, configHome + "/fontconfig/conf.d");
    }
    if (home && home[0] == '/') {
        add(FileStamp::Role::Config, std::string(home) + "/.fonts.conf");
        add(FileStamp::Role::Config, std::string(home) + "/.fonts.conf.d");
    }
    add(FileStamp::Role::Config, "/etc/fonts/local.conf");
    // Every font folder, present or not: adding or removing a font changes its folder.
    each(FcConfigGetFontDirs(config), FileStamp::Role::FontDir);
    return stamps;
}

}  // namespace

std::string BlockingConfigFile() {
    std::vector<std::string> files;
    if (const char* file = std::getenv("FONTCONFIG_FILE"); file && file[0] == '/') files.emplace_back(file);
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') files.push_back(std::string(configHome) + "/fontconfig/fonts.conf");
    else if (home && home[0] == '/') files.push_back(std::string(home) + "/.config/fontconfig/fonts.conf");
    if (home && home[0] == '/') files.push_back(std::string(home) + "/.fonts.conf");
    for (const std::string& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            RegularFile refused = RegularFile::Open(file, RegularFile::Access::Read);
            return file + " is " + refused.Error();
        }
    }
    return {};
}

namespace {

// The text libraries as they are loaded: their versions, and a stamp of FreeType's file (its
// version can only be asked of a started library; an upgraded file has another stamp).
std::string TextLibraries() {
    std::string freetype = "freetype " + std::to_string(FREETYPE_MAJOR) + "." + std::to_string(FREETYPE_MINOR) + "." +
                           std::to_string(FREETYPE_PATCH);
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&FT_Init_FreeType), &info) != 0 && info.dli_fname) {
        const FileStamp stamp = FileStamp::Of(FileStamp::Role::Font, info.dli_fname);
        freetype += ' ' + stamp.Path + ' ' + std::to_string(stamp.Inode) + ' ' + std::to_string(stamp.Size) + ' ' +
                    std::to_string(stamp.ModifiedNs);
    }
    const std::string_view fribidi = fribidi_version_info;
    return freetype + "\nharfbuzz " + hb_version_string() + "\n" + std::string(fribidi.substr(0, fribidi.find('\n')));
}

}  // namespace

Library::Library() {
    Buffer.reset(hb_buffer_create());
    // Glyphs, fonts and lines made by other text libraries, or with other properties set for
    // FreeType, are not reused.
    const char* properties = std::getenv("FREETYPE_PROPERTIES");
    Stored = GlyphStore(CacheFilePath("glyphs"), TextLibraries() + "\n" + (properties ? properties : ""));
}

FT_Library Library::FreeType() {
    if (!FFreeTypeStarted) {
        FFreeTypeStarted = true;
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) == 0) FFreeType.reset(lib);
    }
    return FFreeType.get();
}

Library::~Library() {
    Stored.Save();
    FSortedSets.clear();  // before the configuration they belong to
}

FcConfig* Library::Fontconfig() {
    if (!FConfigRead) {
        FConfigRead = true;
        if (const std::string refused = BlockingConfigFile(); !refused.empty())
            WriteErrorLine("orbel: fontconfig's configuration " + refused + "; fonts are not read");
        else
            FConfig.reset(FcInitLoadConfigAndFonts());
    }
    return FConfig.get();
}

const std::vector<FileStamp>& Library::Dependencies() {
    if (FDependencies.empty() && Fontconfig()) FDependencies = ConfigurationStamps(Fontconfig());
    return FDependencies;
}

FcFontSet* Library::SortedFor(FcPattern* pattern) {
    FcConfig* cfg = Fontconfig();
    if (!cfg || !pattern) return nullptr;
    FcChar8* text = FcNameUnparse(pattern);
    std::string key = text ? reinterpret_cast<const char*>(text) : "";
    FcStrFree(text);
    auto it = FSortedSets.find(key);
    if (it != FSortedSets.end()) return it->second.get();
    FcResult result = FcResultNoMatch;
    FontSetPtr set(FcFontSort(cfg, pattern, FcTrue, nullptr, &result));
    return FSortedSets.emplace(std::move(key), std::move(set)).first->second.get();
}

void Library::ReportNoFont() {
    if (FNoFontReported) return;
    FNoFontReported = true;
    WriteErrorLine("orbel: no usable font was found, so text is not drawn (fontconfig lists no font file "
                   "that can be opened; install a font package such as fonts-dejavu-core)");
}

}  // namespace plat::text

}  // namespace orbel
