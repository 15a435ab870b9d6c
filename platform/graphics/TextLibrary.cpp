/*
 * Decides whether text data kept from earlier runs may be used, and loads the shaping module on
 * first request. On construction the module is located and both caches get a predicate that
 * compares a stored record with today's files and environment. Shaping() tries the load once and,
 * on success, hands both caches a fresh record in the layout that predicate expects. The glyph
 * store is written through KeepForNextStart and again on destruction.
 */
#include "platform/graphics/TextLibrary.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Modules.h"
#include "platform/graphics/CacheFiles.h"

namespace orbel {

namespace plat::text {

namespace {

// The variables that steer which library files the loader maps, and how FreeType renders.
constexpr const char* kLoaderEnvironment[] = {"LD_LIBRARY_PATH", "LD_PRELOAD", "FREETYPE_PROPERTIES"};

// A "file INODE SIZE MODIFIED PATH" line that still describes its file; its path in path.
bool FileLineHolds(std::string_view line, std::string_view& path) {
    if (!line.starts_with("file ")) return false;
    std::string_view rest = line.substr(5);
    uint64_t numbers[3] = {};
    for (uint64_t& n : numbers) {
        const size_t space = rest.find(' ');
        if (space == std::string_view::npos) return false;
        const auto r = std::from_chars(rest.data(), rest.data() + space, n);
        // Each number must fill its field: an empty field, "12x" or a value beyond 64 bits makes
        // the line fail.
        if (space == 0 || r.ec != std::errc() || r.ptr != rest.data() + space) return false;
        rest.remove_prefix(space + 1);
    }
    path = rest;
    if (!PlainAbsolute(path)) return false;
    const FileStamp now = FileStamp::Of(FileStamp::Role::Font, std::string(path));
    return now.Exists && now.Inode == numbers[0] && now.Size == numbers[1] &&
           static_cast<uint64_t>(now.ModifiedNs) == numbers[2];
}

}  // namespace

std::string LibraryFileLine(const std::string& path) {
    const FileStamp s = FileStamp::Of(FileStamp::Role::Font, path);
    return "file " + std::to_string(s.Inode) + ' ' + std::to_string(s.Size) + ' ' + std::to_string(s.ModifiedNs) + ' ' +
           s.Path + '\n';
}

std::string LoaderRecord() {
    std::string out = LibraryFileLine("/etc/ld.so.cache");
    for (const char* name : kLoaderEnvironment) {
        const char* value = std::getenv(name);
        out += "env ";
        out += name;
        // An unset variable gives "-" and an empty one a hash, so the two differ; hashing also
        // keeps a value's own line breaks out of the record.
        out += value ? ' ' + std::to_string(Fnv1a(std::string_view(value))) : std::string(" -");
        out += '\n';
    }
    return out;
}

bool LibrariesHold(std::string_view record, std::string_view modulePath) {
    const std::string loader = LoaderRecord();
    // The loader's part must close the record exactly as it would be written now; it is then cut
    // off and the lines before it are checked one by one.
    if (modulePath.empty() || !record.ends_with(loader)) return false;
    std::string_view lines = record.substr(0, record.size() - loader.size());
    bool namesModule = false;
    while (!lines.empty()) {
        const size_t nl = lines.find('\n');
        if (nl == std::string_view::npos) return false;
        const std::string_view line = lines.substr(0, nl);
        lines.remove_prefix(nl + 1);
        if (!line.starts_with("file ")) continue;  // a version, which the files' stamps stand for
        std::string_view path;
        if (!FileLineHolds(line, path)) return false;
        namesModule = namesModule || path == modulePath;
    }
    // Unchanged files are not enough: a record that never names the module fails, as does one with
    // no file lines.
    return namesModule;
}

namespace {

// What was kept between runs is used while its record of the text libraries holds.
std::function<bool(std::string_view)> HoldsFor(const std::string& modulePath) {
    return [modulePath](std::string_view record) { return LibrariesHold(record, modulePath); };
}

}  // namespace

// ModulePath is declared before the two caches and so is initialised first; both predicates copy
// it.
Library::Library()
    : ModulePath(FindModule(kTextModuleName)),
      Stored(CacheFilePath("glyphs"), HoldsFor(ModulePath)),
      Matches(FontMatchCachePath(), HoldsFor(ModulePath)) {}

Library::~Library() { Stored.Save(); }

Shaper* Library::Shaping() {
    if (FShaperTried) return FShaper.get();
    // Set before the attempt, so a failed load is not tried again and later calls return null.
    FShaperTried = true;
    std::string why;
    if (ModulePath.empty()) {
        why = std::string("its module ") + kTextModuleName + " is not installed";
    } else if (auto create = reinterpret_cast<CreateShaperFn>(ModuleSymbol(ModulePath, kCreateShaperSymbol, &why))) {
        FShaper.reset(create(kTextModuleVersion, &NextFaceSerial, &why));
    }
    if (!FShaper) {
        // Keeps ReportNoFont quiet afterwards, since the reason for missing text is given here.
        FNoFontReported = true;
        WriteErrorLine("orbel: the text engine's module cannot be loaded, so text is not drawn (" + why + ")");
        return nullptr;
    }
    // The loader's part goes last because LibrariesHold strips it from the end.
    const std::string record = FShaper->Libraries() + LoaderRecord();
    Matches.Confirm(record);
    Stored.Confirm(record);
    return FShaper.get();
}

void Library::ReportNoFont() {
    if (FNoFontReported) return;
    FNoFontReported = true;
    WriteErrorLine("orbel: no usable font was found, so text is not drawn (fontconfig lists no font file "
                   "that can be opened; install a font package such as fonts-dejavu-core)");
}

void Library::KeepForNextStart() {
    const auto now = std::chrono::steady_clock::now();
    // The first gain is saved at once; after a save at 0 s, a gain at 20 s waits for a call at 60
    // s or later, or for the destructor, which has no such limit.
    if (!Stored.Gained() || (FLastKept && now - *FLastKept < std::chrono::minutes(1))) return;
    FLastKept = now;
    Stored.Save();
}

void Library::ShareFontconfig() {
    if (FShaper) FShaper->ShareFontconfig();
}

}  // namespace plat::text

}  // namespace orbel
