#pragma once
// A cache of font matches kept between runs (internal to platform_graphics), so that a start
// with unchanged fonts and configuration skips reading fontconfig's configuration, which costs
// more than everything else the first frame does.
//
// The file lives in $XDG_CACHE_HOME/orbel (else ~/.cache/orbel). It records, besides the
// matches, what they depend on: the text libraries (TextLibrary.h), the environment variables that steer
// fontconfig, and a stamp (inode, size, change times) of every configuration file and folder,
// every font folder and every matched font file. A stamp that no longer holds throws the whole
// cache away. The file is written whole to a temporary file and renamed into place; when read
// back it is treated as hostile: owner, type, size, every field, every count and a checksum are
// checked, and anything wrong means there is no cache.
#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbel {

namespace plat::text {

// What a match gave: the font file, the face in it, and the synthesis fontconfig asks for.
struct CachedMatch {
    std::string File;
    int32_t Index = 0;
    bool Embolden = false;
    std::optional<std::array<int32_t, 4>> Matrix;  // xx, xy, yx, yy in 16.16 fixed point
    bool operator==(const CachedMatch&) const = default;
};

// A file or folder as it was when the matches were made. Role says what it is to the matches.
struct FileStamp {
    enum class Role : uint8_t { Config, FontDir, Font };
    Role Kind = Role::Config;
    std::string Path;
    bool Exists = false;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    bool operator==(const FileStamp&) const = default;

    // The stamp of path now (following symbolic links, as fontconfig does).
    static FileStamp Of(Role kind, const std::string& path);
    bool Current() const { return Of(Kind, Path) == *this; }
};

struct FontMatchData {
    std::string Libraries;  // the text libraries' record; empty while it is not known
    std::vector<std::pair<std::string, std::string>> Environment;  // name, value ("" when unset)
    std::vector<FileStamp> Stamps;
    std::vector<std::pair<std::string, CachedMatch>> Matches;  // key, match
    bool operator==(const FontMatchData&) const = default;
};

// Bounds on what a cache file may hold.
inline constexpr size_t kMaxFontCacheBytes = 256 * 1024;
inline constexpr size_t kMaxFontCacheStamps = 4096;
inline constexpr size_t kMaxFontCacheMatches = 256;
inline constexpr size_t kMaxFontCacheField = 4096;

std::string SerializeFontMatches(const FontMatchData& data);
// The data of a cache file's text; nothing when any part of it is malformed, out of range,
// inconsistent or fails its checksum.
std::optional<FontMatchData> ParseFontMatches(std::string_view text);

// An absolute path without empty, "." or ".." parts: the only kind the cache records.
bool PlainAbsolute(std::string_view path);

// The environment variables that change what fontconfig reads or matches, with their values now.
std::vector<std::pair<std::string, std::string>> FontconfigEnvironment();

// Where the cache file is; empty when there is no usable cache folder (no absolute
// XDG_CACHE_HOME or HOME).
std::string FontMatchCachePath();
// The file's data when it is the user's own regular file, no larger than the bound, and parses.
std::optional<FontMatchData> ReadFontMatchFile(const std::string& path);
// Writes the whole file atomically (temporary file, then rename); false when it could not.
bool WriteFontMatchFile(const std::string& path, const FontMatchData& data);

// The cache as the text engine uses it: loaded and checked once, looked up per match, and
// written again when a match was added.
class FontMatchCache {
public:
    // Reads the cache at path (empty: no cache) and keeps its matches only when its record of the
    // text libraries, the environment and every stamp still hold.
    FontMatchCache(std::string path, const std::function<bool(std::string_view)>& librariesHold);

    // The text libraries are loaded and this is their record: matches made with others go.
    // Nothing is added before this.
    void Confirm(const std::string& libraries);

    const CachedMatch* Find(std::string_view key) const;
    // Adds a match made by fontconfig and writes the cache. dependencies are the stamps of the
    // configuration and font folders the match came from (see Shaper::Dependencies).
    void Add(std::string key, CachedMatch match, const std::vector<FileStamp>& dependencies);
    bool Loaded() const { return FLoaded; }

private:
    std::string FPath;
    FontMatchData FData;
    bool FLoaded = false;  // matches came from the file
};

}  // namespace plat::text

}  // namespace orbel
