#include "platform/graphics/shaping/ShapingLibrary.h"

#include <dlfcn.h>
#include <fribidi.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/graphics/TextLibrary.h"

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

// The file a symbol was loaded from, with its stamp, as a line of LoadedLibraries.
std::string FileOf(const void* symbol) {
    Dl_info info{};
    if (::dladdr(symbol, &info) == 0 || !info.dli_fname) return {};
    return LibraryFileLine(info.dli_fname);
}

}  // namespace

std::string LoadedLibraries() {
    // FreeType's version can only be asked of a started library; its file's stamp stands for it.
    const std::string_view fribidi = fribidi_version_info;
    return FileOf(reinterpret_cast<const void*>(&LoadedLibraries)) +
           FileOf(reinterpret_cast<const void*>(&FT_Init_FreeType)) +
           FileOf(reinterpret_cast<const void*>(&hb_version_string)) +
           FileOf(reinterpret_cast<const void*>(&fribidi_get_bidi_type)) +
           FileOf(reinterpret_cast<const void*>(&FcGetVersion)) + "freetype " + std::to_string(FREETYPE_MAJOR) + "." +
           std::to_string(FREETYPE_MINOR) + "." + std::to_string(FREETYPE_PATCH) + "\nharfbuzz " +
           hb_version_string() + "\nfontconfig " + std::to_string(FcGetVersion()) + "\n" +
           std::string(fribidi.substr(0, fribidi.find('\n'))) + "\n";
}

ShapingLibrary::ShapingLibrary(uint64_t* nextFaceSerial) : NextFaceSerial(nextFaceSerial) {
    Buffer.reset(hb_buffer_create());
}

FT_Library ShapingLibrary::FreeType() {
    if (!FFreeTypeStarted) {
        FFreeTypeStarted = true;
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) == 0) FFreeType.reset(lib);
    }
    return FFreeType.get();
}

ShapingLibrary::~ShapingLibrary() {
    FSortedSets.clear();  // before the configuration they belong to
    FConfig.reset();
    // fontconfig's teardown would pull its caches from under another library of the process
    // that still holds them at exit.
    if (!FontconfigShared) FcFini();
}

FcConfig* ShapingLibrary::Fontconfig() {
    if (!FConfigRead) {
        FConfigRead = true;
        if (const std::string refused = BlockingConfigFile(); !refused.empty())
            WriteErrorLine("orbel: fontconfig's configuration " + refused + "; fonts are not read");
        else
            FConfig.reset(FcInitLoadConfigAndFonts());
    }
    return FConfig.get();
}

const std::vector<FileStamp>& ShapingLibrary::Dependencies() {
    if (FDependencies.empty() && Fontconfig()) FDependencies = ConfigurationStamps(Fontconfig());
    return FDependencies;
}

FcFontSet* ShapingLibrary::SortedFor(FcPattern* pattern) {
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

}  // namespace plat::text

}  // namespace orbel
