// Sections: stamps; the file's text (writing, reading); the file; the cache.
//
// The text, one record a line, fields separated by single spaces, each field percent-encoded
// (every byte outside '!'..'~', and '%', as %XX):
//   orbel-font-matches 2
//   libraries =RECORD                           (the text libraries' record, see TextLibrary.h)
//   env NAME VALUE                              (VALUE "-" when unset, else "=" and the value)
//   stamp ROLE PATH missing                     (ROLE: config, font-dir or font)
//   stamp ROLE PATH INODE SIZE MODIFIED_NS CHANGED_NS
//   match KEY FILE INDEX EMBOLDEN XX XY YX YY   (matrix fields "-" when there is none)
//   end CHECKSUM                                (FNV-1a 64 of every byte before this line, hex)
#include "platform/graphics/FontMatchCache.h"

#include "platform/graphics/CacheFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <set>

namespace orbel {

namespace plat::text {

// ---- stamps ----------------------------------------------------------------------------------

FileStamp FileStamp::Of(Role kind, const std::string& path) {
    FileStamp s;
    s.Kind = kind;
    s.Path = path;
    struct stat st {};
    // A stat that fails leaves Exists false and the numbers zero. Two such stamps of one path are
    // equal, so an absent file counts as unchanged until it appears.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.Exists = true;
    s.Inode = st.st_ino;
    s.Size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005.
    s.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    // The change time also moves when only the metadata changes or when the modification time is
    // set back, so it catches replacements that ModifiedNs misses.
    s.ChangedNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

namespace {

// ParseFontMatches compares the whole first line with this, so a change to the format needs
// another number here to have older files refused.
constexpr std::string_view kMagic = "orbel-font-matches 2";

// Used both ways: RoleName looks up the word to write and ParseStamp the role to read. A role
// absent from this table would be written as "config" and come back as the wrong kind.
constexpr std::pair<FileStamp::Role, std::string_view> kRoles[] = {
    {FileStamp::Role::Config, "config"}, {FileStamp::Role::FontDir, "font-dir"}, {FileStamp::Role::Font, "font"}};

// The variables fontconfig reads for its configuration, its folders and its default language.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",
                                        "LC_ALL", "LC_CTYPE", "LANG", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};


// ---- the file's text: writing ----------------------------------------------------------------

void Field(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The separator comes with the field, so callers write the bare record word first. The value
    // "a b%" is appended as " a%20b%25".
    out += ' ';
    // The byte must be unsigned: a negative char from 0x80 up would give an index outside kHex.
    for (unsigned char c : value) {
        if (c > ' ' && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// Decimal text without regard to the locale. A 64-bit integer takes at most 20 characters, so the
// buffer cannot run out and the error code is not looked at.
template <class T>
std::string Number(T v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string_view RoleName(FileStamp::Role role) {
    for (const auto& [r, name] : kRoles)
        if (r == role) return name;
    return "config";
}

// ---- the file's text: reading ----------------------------------------------------------------

std::optional<std::string> Decode(std::string_view field) {
    // An encoded byte takes up to three characters, hence the factor 3. An empty field is refused
    // and each pass below adds a byte, so a decoded string has at least one character; callers
    // rely on that when they call front().
    if (field.empty() || field.size() > 3 * kMaxFontCacheField) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '%') {
            if (c <= ' ' || c >= 0x7F) return std::nullopt;
            out += c;
            continue;
        }
        // Both digits must be there: "%4" has size 2 and is refused at i = 0, while "%41" has size
        // 3 and gives 'A'.
        if (i + 2 >= field.size()) return std::nullopt;
        unsigned value = 0;
        const auto r = std::from_chars(field.data() + i + 1, field.data() + i + 3, value, 16);
        // Parsing has to stop exactly after two digits. "%4G" stops after the 4 and is refused.
        if (r.ec != std::errc() || r.ptr != field.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    // A NUL would end a path early once it is passed on as a C string, so that another file than
    // the recorded one would be named.
    if (out.size() > kMaxFontCacheField || out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

// Accepts a field only if the number fills it and lies in low..high, both included. "12x" stops at
// the x and is refused, as are an empty field and a value too large for T.
template <class T>
std::optional<T> ParseNumber(std::string_view field, T low, T high) {
    T value{};
    const auto r = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Keeps empty fields, so a doubled space changes the count and the record is refused: "a  b" gives
// three fields. Even an empty line gives one field, which lets callers read f[0]. The views point
// into the text that was passed in and must not outlive it.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        // For the last field space is npos; the length is then huge and substr cuts it to the rest
        // of the line.
        fields.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return fields;
}

// True at any depth below dir, but not for dir itself. The slash test keeps "/a/bc" from counting
// as inside "/a/b".
bool Inside(std::string_view path, std::string_view dir) {
    return path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

std::optional<FileStamp> ParseStamp(const std::vector<std::string_view>& f) {
    // Four fields are a missing path, seven a present one; the record word, already tested by the
    // caller, counts as one.
    if (f.size() != 4 && f.size() != 7) return std::nullopt;
    FileStamp s;
    const auto role = std::find_if(std::begin(kRoles), std::end(kRoles), [&](const auto& r) { return r.second == f[1]; });
    if (role == std::end(kRoles)) return std::nullopt;
    s.Kind = role->first;
    std::optional<std::string> path = Decode(f[2]);
    if (!path || !PlainAbsolute(*path)) return std::nullopt;
    s.Path = std::move(*path);
    if (f.size() == 4) {
        if (f[3] != "missing") return std::nullopt;
        return s;
    }
    const auto inode = ParseNumber<uint64_t>(f[3], 0, UINT64_MAX);
    const auto size = ParseNumber<uint64_t>(f[4], 0, UINT64_MAX);
    const auto modified = ParseNumber<int64_t>(f[5], INT64_MIN, INT64_MAX);
    const auto changed = ParseNumber<int64_t>(f[6], INT64_MIN, INT64_MAX);
    if (!inode || !size || !modified || !changed) return std::nullopt;
    s.Exists = true;
    s.Inode = *inode;
    s.Size = *size;
    s.ModifiedNs = *modified;
    s.ChangedNs = *changed;
    return s;
}

std::optional<std::pair<std::string, CachedMatch>> ParseMatch(const std::vector<std::string_view>& f) {
    // The record word, key, file, index, embolden flag and four matrix fields.
    if (f.size() != 9) return std::nullopt;
    std::optional<std::string> key = Decode(f[1]), file = Decode(f[2]);
    if (!key || !file || !PlainAbsolute(*file)) return std::nullopt;
    CachedMatch m;
    m.File = std::move(*file);
    const auto index = ParseNumber<int32_t>(f[3], 0, INT32_MAX);
    if (!index || (f[4] != "0" && f[4] != "1")) return std::nullopt;
    m.Index = *index;
    m.Embolden = f[4] == "1";
    // Only four dashes together mean no matrix. A mixture falls through to ParseNumber, which
    // refuses the dash.
    const bool none = std::all_of(f.begin() + 5, f.end(), [](std::string_view v) { return v == "-"; });
    if (!none) {
        std::array<int32_t, 4> matrix{};
        for (size_t i = 0; i < 4; ++i) {
            // A synthetic slant or condensing never needs more than a small factor.
            const auto v = ParseNumber<int32_t>(f[5 + i], -16 * 65536, 16 * 65536);
            // In 16.16 fixed point 65536 is 1.0, so the bound of 16 * 65536 allows factors from
            // -16 to 16.
            if (!v) return std::nullopt;
            matrix[i] = *v;
        }
        m.Matrix = matrix;
    }
    return std::pair{std::move(*key), std::move(m)};
}

}  // namespace

// Judges the text alone and never touches the disk. "/" is too short and "/a/" ends in a slash, so
// both are refused.
bool PlainAbsolute(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    size_t start = 1;
    while (start <= path.size()) {
        // The last part has no slash after it, and min turns npos into the path's length; start
        // then passes the end and the loop stops. "/a//b" fails on its empty second part,
        // "/a/../b" on the "..".
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

// Must stay in step with ParseFontMatches, which wants the format line first, the libraries second
// and the checksum last. A record it refuses costs the whole file at the next start.
std::string SerializeFontMatches(const FontMatchData& data) {
    std::string out(kMagic);
    out += "\nlibraries";
    // The "=" keeps the field from being empty, which Decode would refuse.
    Field(out, "=" + data.Libraries);
    out += '\n';
    for (const auto& [name, value] : data.Environment) {
        out += "env";
        Field(out, name);
        // Unset and empty variables are both written "-". The "=" sets a real value of "-" apart,
        // since that becomes "=-".
        Field(out, value.empty() ? "-" : "=" + value);
        out += '\n';
    }
    for (const FileStamp& s : data.Stamps) {
        out += "stamp";
        Field(out, RoleName(s.Kind));
        Field(out, s.Path);
        if (!s.Exists) {
            out += " missing\n";
            continue;
        }
        out += ' ' + Number(s.Inode) + ' ' + Number(s.Size) + ' ' + Number(s.ModifiedNs) + ' ' + Number(s.ChangedNs) + '\n';
    }
    for (const auto& [key, m] : data.Matches) {
        out += "match";
        Field(out, key);
        Field(out, m.File);
        out += ' ' + Number(m.Index) + (m.Embolden ? " 1" : " 0");
        for (size_t i = 0; i < 4; ++i) out += m.Matrix ? ' ' + Number((*m.Matrix)[i]) : std::string(" -");
        out += '\n';
    }
    // 64 bits need at most 16 hex digits. The hash must be taken before the end line is appended,
    // because the reader computes it over the text before that line.
    char checksum[17];
    const auto r = std::to_chars(checksum, checksum + sizeof checksum, Fnv1a(out), 16);
    out += "end " + std::string(checksum, r.ptr) + "\n";
    return out;
}

std::optional<FontMatchData> ParseFontMatches(std::string_view text) {
    if (text.size() > kMaxFontCacheBytes || text.empty() || text.back() != '\n') return std::nullopt;
    // The checksum line is the last one and covers everything before it.
    const size_t endLine = text.rfind('\n', text.size() - 2);
    // The search began before the final newline, so it found the one that ends the body. In
    // "a\nend 5\n", 8 bytes long, that is position 1: the body is "a\n" and the checksum line "end
    // 5".
    if (endLine == std::string_view::npos) return std::nullopt;
    const std::string_view body = text.substr(0, endLine + 1);
    const std::vector<std::string_view> end = Split(text.substr(endLine + 1, text.size() - endLine - 2));
    if (end.size() != 2 || end[0] != "end") return std::nullopt;
    uint64_t checksum = 0;
    const auto r = std::from_chars(end[1].data(), end[1].data() + end[1].size(), checksum, 16);
    if (end[1].empty() || r.ec != std::errc() || r.ptr != end[1].data() + end[1].size() || checksum != Fnv1a(body))
        return std::nullopt;

    FontMatchData data;
    // A repeated variable, stamp or key makes the file inconsistent, and these sets catch it.
    std::set<std::string, std::less<>> envNames, stampKeys, matchKeys;
    size_t lineNo = 0;
    bool sawVersion = false;
    for (size_t start = 0; start < body.size(); ++lineNo) {
        // The body ends with a newline, so one is found for each line and start always moves on.
        const size_t nl = body.find('\n', start);
        const std::string_view line = body.substr(start, nl - start);
        start = nl + 1;
        if (lineNo == 0) {
            if (line != kMagic) return std::nullopt;
            continue;
        }
        const std::vector<std::string_view> f = Split(line);
        if (lineNo == 1) {
            if (f.size() != 2 || f[0] != "libraries") return std::nullopt;
            std::optional<std::string> libraries = Decode(f[1]);
            if (!libraries || libraries->front() != '=') return std::nullopt;
            data.Libraries = libraries->substr(1);
            sawVersion = true;
        } else if (f[0] == "env") {
            // The names themselves are not checked here; the cache's constructor compares the
            // whole list with the current environment.
            if (f.size() != 3 || data.Environment.size() >= std::size(kEnvironment)) return std::nullopt;
            std::optional<std::string> name = Decode(f[1]), value = Decode(f[2]);
            if (!name || !value || !envNames.insert(*name).second) return std::nullopt;
            if (*value != "-" && value->front() != '=') return std::nullopt;
            data.Environment.emplace_back(std::move(*name), *value == "-" ? std::string() : value->substr(1));
        } else if (f[0] == "stamp") {
            std::optional<FileStamp> s = ParseStamp(f);
            if (!s || data.Stamps.size() >= kMaxFontCacheStamps) return std::nullopt;
            // The role is part of the key, so one path may be stamped once in each role.
            if (!stampKeys.insert(std::string(RoleName(s->Kind)) + ' ' + s->Path).second) return std::nullopt;
            data.Stamps.push_back(std::move(*s));
        } else if (f[0] == "match") {
            auto m = ParseMatch(f);
            if (!m || data.Matches.size() >= kMaxFontCacheMatches || !matchKeys.insert(m->first).second)
                return std::nullopt;
            data.Matches.push_back(std::move(*m));
        } else {
            return std::nullopt;
        }
    }
    // Reached without a libraries record when the body holds nothing but the format line.
    if (!sawVersion) return std::nullopt;

    // Every matched file was stamped as a font, and every stamped font lies in a stamped font
    // folder: the cache can only send the font loader to files fontconfig itself offered.
    std::set<std::string_view> fontFiles, fontDirs;
    // The sets hold views of the paths in data.Stamps, which must not change while they are in
    // use. Paths that were missing do not count.
    for (const FileStamp& s : data.Stamps) {
        if (s.Kind == FileStamp::Role::Font && s.Exists) fontFiles.insert(s.Path);
        if (s.Kind == FileStamp::Role::FontDir && s.Exists) fontDirs.insert(s.Path);
    }
    for (const auto& [key, m] : data.Matches)
        if (!fontFiles.contains(m.File)) return std::nullopt;
    for (const FileStamp& font : data.Stamps) {
        if (font.Kind != FileStamp::Role::Font) continue;
        bool inFolder = false;
        // Tries each parent folder from the top: for "/usr/share/fonts/a.ttf" these are "/usr",
        // "/usr/share" and "/usr/share/fonts". Starting at 1 skips the root slash.
        for (size_t slash = font.Path.find('/', 1); slash != std::string::npos && !inFolder;
             slash = font.Path.find('/', slash + 1))
            inFolder = fontDirs.contains(std::string_view(font.Path).substr(0, slash));
        if (!inFolder) return std::nullopt;
    }
    return data;
}

std::vector<std::pair<std::string, std::string>> FontconfigEnvironment() {
    std::vector<std::pair<std::string, std::string>> env;
    // The order of the table is kept, and it matters: the constructor compares this list with the
    // recorded one element by element.
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        env.emplace_back(name, value ? value : "");
    }
    return env;
}

// ---- the file ----------------------------------------------------------------------------------

std::string FontMatchCachePath() { return CacheFilePath("font-matches"); }

std::optional<FontMatchData> ReadFontMatchFile(const std::string& path) {
    const std::optional<std::string> text = ReadCacheFile(path, kMaxFontCacheBytes);
    if (!text) return std::nullopt;
    return ParseFontMatches(*text);
}

bool WriteFontMatchFile(const std::string& path, const FontMatchData& data) {
    const std::string text = SerializeFontMatches(data);
    // Text over the limit would be refused when read, so it is not written and the file already
    // there stays.
    return text.size() <= kMaxFontCacheBytes && WriteCacheFile(path, text);
}

// ---- the cache ---------------------------------------------------------------------------------

FontMatchCache::FontMatchCache(std::string path, const std::function<bool(std::string_view)>& librariesHold)
    : FPath(std::move(path)) {
    // Set before the file is read, so that a cache starting empty still records the right
    // environment when Add writes it.
    FData.Environment = FontconfigEnvironment();
    std::optional<FontMatchData> read = ReadFontMatchFile(FPath);
    // A return here leaves the cache empty but usable, with no libraries record until Confirm
    // supplies one. The stamps come last because each of them costs a stat.
    if (!read || !librariesHold(read->Libraries) || read->Environment != FData.Environment) return;
    if (!std::all_of(read->Stamps.begin(), read->Stamps.end(), [](const FileStamp& s) { return s.Current(); }))
        return;
    FData = std::move(*read);
    FLoaded = true;
}

void FontMatchCache::Confirm(const std::string& libraries) {
    // An equal record keeps the loaded matches. Nothing is written here; the file on disk stays as
    // it was until the next Add.
    if (FData.Libraries == libraries) return;
    // Made by other libraries than the ones now loaded: not one match is used again.
    FData.Libraries = libraries;
    FData.Stamps.clear();
    FData.Matches.clear();
    FLoaded = false;
}

const CachedMatch* FontMatchCache::Find(std::string_view key) const {
    // A linear search will do for at most kMaxFontCacheMatches entries. The pointer returned leads
    // into the vector, so it is good only until the next Add or Confirm.
    for (const auto& [k, m] : FData.Matches)
        if (k == key) return &m;
    return nullptr;
}

void FontMatchCache::Add(std::string key, CachedMatch match, const std::vector<FileStamp>& dependencies) {
    // An empty libraries record means Confirm has not supplied one yet. The key and path rules are
    // those of the parser, which would refuse the whole file for one bad record.
    if (key.empty() || key.size() > kMaxFontCacheField || !PlainAbsolute(match.File) || FData.Libraries.empty()) return;
    // A fresh match of a known query replaces the remembered one.
    std::erase_if(FData.Matches, [&](const auto& m) { return m.first == key; });
    // Stamps of the configuration and the folders replace the old ones: they describe the
    // fontconfig state that made this match, and all earlier matches were checked against it.
    std::vector<FileStamp> stamps = dependencies;
    // Fonts of earlier matches keep their stamps, since the parser wants one for every matched
    // file.
    for (const FileStamp& s : FData.Stamps)
        if (s.Kind == FileStamp::Role::Font) stamps.push_back(s);
    const FileStamp font = FileStamp::Of(FileStamp::Role::Font, match.File);
    if (!font.Exists) return;
    // ParseFontMatches demands the same of every font stamp when the file is read back.
    const bool inFolder = std::any_of(stamps.begin(), stamps.end(), [&](const FileStamp& s) {
        return s.Kind == FileStamp::Role::FontDir && s.Exists && Inside(match.File, s.Path);
    });
    if (!inFolder) return;  // fontconfig offered a file outside its folders: not worth keeping
    if (std::none_of(stamps.begin(), stamps.end(), [&](const FileStamp& s) { return s == font; }))
        stamps.push_back(font);
    // With 256 matches held, a new key clears them and becomes the only one. A known key was taken
    // out above, leaving 255, so replacing it does not start over.
    if (FData.Matches.size() >= kMaxFontCacheMatches || stamps.size() > kMaxFontCacheStamps) {
        // A program that asks for this many faces starts over rather than growing the file.
        FData.Matches.clear();
        stamps = dependencies;
        stamps.push_back(font);
    }
    FData.Stamps = std::move(stamps);
    FData.Matches.emplace_back(std::move(key), std::move(match));
    // The result is ignored: after a failed write Find still gives the match in this run, and only
    // a later start has to do without it.
    WriteFontMatchFile(FPath, FData);
}

}  // namespace plat::text

}  // namespace orbel
