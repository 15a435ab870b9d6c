// The cache of font matches kept between runs: its text survives a round trip, anything
// malformed or inconsistent in it is refused, only the user's own plain file is read, and a
// change to what the matches depend on throws them away.
#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/FontMatchCache.h"
#include "support/HostileFiles.h"

using namespace orbel;

namespace fs = std::filesystem;
using plat::text::CachedMatch;
using plat::text::FileStamp;
using plat::text::FontMatchCache;
using plat::text::FontMatchData;
using plat::text::ParseFontMatches;
using plat::text::SerializeFontMatches;

namespace {

// A folder of its own per test, with a font folder holding two "fonts".
class FontCacheTest : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path in turn, so each relies on TearDown having removed it. The two paths below
    // are built from this one, so it has to be declared first.
    fs::path dir = fs::temp_directory_path() / ("orbel-font-cache-test-" + std::to_string(::getpid()));
    // The space here and the '%' in one font's name force the serializer to escape both.
    fs::path fonts = dir / "fonts dir";
    // SetUp does not create the "cache" folder; writing the file has to.
    fs::path file = dir / "cache" / "font-matches";

    // Also called from inside a test to start over, so it must work again after TearDown.
    void SetUp() override {
        fs::create_directories(fonts);
        // The temporary stream is closed at the end of the statement, before the loop below sets
        // the file's time; a later write would bring the time back to now.
        std::ofstream(fonts / "A Sans.ttf") << "not really a font";
        std::ofstream(fonts / "B%Serif.ttf") << "neither";
        // Times well in the past, so that any change made by a test is seen even within one tick
        // of the file system's clock.
        for (const fs::path& p : {fonts, fonts / "A Sans.ttf", fonts / "B%Serif.ttf"})
            fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stamp describes the path as it is at this moment, so data built before a change on disk
    // keeps the old state.
    FileStamp Stamp(FileStamp::Role role, const fs::path& p) const { return FileStamp::Of(role, p.string()); }

    // Data as the engine would write it for two matches.
    FontMatchData Sample() const {
        // The data has to satisfy the parser's consistency rules: each matched file has a Font
        // stamp of its own and lies in a folder with a FontDir stamp. A test that breaks one of
        // these expects a refusal.
        FontMatchData d;
        // The record spans two lines, so it too needs its newlines escaped to fit on one line of
        // the file.
        d.Libraries = "file 1 2 3 /usr/lib/orbel/orbel-text.so\nfontconfig 21401\n";
        // This is the environment of the running process, which a cache opened later compares with
        // its own. A test that alters those variables in between would lose the matches.
        d.Environment = plat::text::FontconfigEnvironment();
        // The order counts: a test below reaches the font folder as Stamps[1]. SetUp creates no
        // fonts.conf, so the first stamp records a file that does not exist.
        d.Stamps = {Stamp(FileStamp::Role::Config, dir / "fonts.conf"),  // missing
                    Stamp(FileStamp::Role::FontDir, fonts), Stamp(FileStamp::Role::Font, fonts / "A Sans.ttf"),
                    Stamp(FileStamp::Role::Font, fonts / "B%Serif.ttf")};
        // The two matches cover both shapes of a record: one with index 0, no emboldening and no
        // matrix, the other with all three. The index 65538 does not fit in 16 bits, so a narrower
        // field would fail the round trip.
        d.Matches = {{"q1 regular roman lang=ru\nSegoe UI\nNoto Sans", {(fonts / "A Sans.ttf").string(), 0, false, {}}},
                     {"q1 bold italic lang=\nMS Sans Serif",
                      {(fonts / "B%Serif.ttf").string(), 65538, true, std::array<int32_t, 4>{65536, 13107, 0, 65536}}}};
        return d;
    }
};

// A check of the libraries' record that holds for one record only.
std::function<bool(std::string_view)> Holds(std::string record) {
    // The record is captured by value, since the returned function outlives the parameter.
    return [record](std::string_view r) { return r == record; };
}

// The file's checksum, computed here so that a hostile text can pass it and reach the checks
// behind it: FNV-1a 64 of every byte before the "end" line.
std::string Sealed(const std::string& body) {
    // Each byte is xored in first and the product then wraps modulo 2^64. The unsigned char in the
    // loop matters: a byte above 127 would otherwise be sign-extended and change the sum.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ull;
    // Sixteen hex digits for 64 bits, and the terminator.
    char hex[17];
    // Lowercase and without leading zeros, as the parser must accept it for a sealed text to get
    // past the checksum.
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(h));
    return body + "end " + hex + "\n";
}

// A path as the file spells it (the sample paths hold spaces and '%').
std::string Encoded(const std::string& path) {
    // Handles the two characters that the fixture's own names contain; a temporary folder with
    // other characters in need of escaping would have to be covered here too.
    std::string out;
    for (char c : path) out += c == ' ' ? "%20" : c == '%' ? "%25" : std::string(1, c);
    return out;
}

// Searches from the back, so an "end " earlier in the text does no harm. What remains ends in the
// newline of the last record, ready for Sealed or for another line to be appended.
std::string Body(const std::string& text) { return text.substr(0, text.rfind("end ")); }

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Finds the first occurrence only, so a pattern has to be long enough to hit the intended
    // record.
    const size_t at = text.find(from);
    // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. It names
    // the missing pattern when the file format has moved on and a case no longer changes anything.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(FontCacheTest, TextSurvivesARoundTripWithOddPaths) {
    const FontMatchData data = Sample();
    const std::string text = SerializeFontMatches(data);
    // Spaces, '%' and newlines are escaped: one record a line.
    EXPECT_NE(text.find("fonts%20dir/B%25Serif.ttf"), std::string::npos) << text;
    EXPECT_NE(text.find("lang=ru%0ASegoe%20UI"), std::string::npos) << text;
    const std::optional<FontMatchData> back = ParseFontMatches(text);
    ASSERT_TRUE(back.has_value()) << text;
    // Comparing the whole structure also covers what the two searches do not: the missing file's
    // stamp, the large index and the matrix.
    EXPECT_EQ(*back, data);
}

TEST_F(FontCacheTest, MalformedOrInconsistentTextIsRefused) {
    const std::string good = SerializeFontMatches(Sample());
    const std::string body = Body(good);
    const std::string fontA = (fonts / "A Sans.ttf").string();
    const std::string encodedA = Encoded(fontA);
    // The newline in the pattern anchors it to the start of a line, and the 1 steps over it, so
    // the cut below removes the record's whole line including its own newline.
    const size_t libraries = body.find("\nlibraries ") + 1;
    const std::string withoutLibraries = body.substr(0, libraries) + body.substr(body.find('\n', libraries) + 1);
    // Each case spoils one thing in a good text. The first four are left unsealed, as they test
    // the end of the text and its checksum; the others get a fresh checksum, so that a refusal
    // comes from the check behind it. After a match's path come the index and the embolden flag,
    // hence the edits of " 0 0"; 2147483648 is one more than an int32_t holds.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no final newline", good.substr(0, good.size() - 1)},
        {"wrong checksum", Replace(good, "Segoe", "Segoa")},
        {"no checksum line", body},
        {"only a checksum line", Sealed("")},
        {"other format", Sealed(Replace(body, "orbel-font-matches 2", "orbel-font-matches 1"))},
        {"no libraries line", Sealed(withoutLibraries)},
        {"libraries without its mark", Sealed(Replace(body, "libraries =", "libraries "))},
        {"unknown record", Sealed(body + "font /x\n")},
        {"empty line", Sealed(body + "\n")},
        {"extra field", Sealed(Replace(body, " missing", " missing x"))},
        {"double space", Sealed(Replace(body, "stamp config", "stamp  config"))},
        {"unknown role", Sealed(Replace(body, "stamp config", "stamp other"))},
        {"bad escape", Sealed(Replace(body, "%20dir", "%G0dir"))},
        {"cut escape", Sealed(body + "env X %2\n")},
        {"escaped NUL", Sealed(Replace(body, "%20dir", "%00dir"))},
        {"raw tab", Sealed(Replace(body, "%20dir", "\tdir"))},
        {"relative path", Sealed(Replace(body, "stamp config /", "stamp config "))},
        {"dot-dot in a path", Sealed(Replace(body, "fonts%20dir/A", "fonts%20dir/../A"))},
        {"negative index", Sealed(Replace(body, encodedA + " 0 0", encodedA + " -1 0"))},
        {"index too large", Sealed(Replace(body, encodedA + " 0 0", encodedA + " 2147483648 0"))},
        {"embolden neither 0 nor 1", Sealed(Replace(body, encodedA + " 0 0", encodedA + " 0 2"))},
        {"matrix not a number", Sealed(Replace(body, " 13107 ", " 0.2 "))},
        {"matrix out of range", Sealed(Replace(body, " 13107 ", " 1048577 "))},
        {"matrix half there", Sealed(Replace(body, " 13107 ", " - "))},
        {"inode not a number", Sealed(body + "stamp font-dir /x 12a 0 0 0\n")},
        {"duplicate match", Sealed(body + body.substr(body.find("match ")))},
        {"duplicate variable", Sealed(body + "env HOME -\n")},
        {"variable value without =", Sealed(body + "env NEWVAR value\n")},
        {"matched file not stamped",
         Sealed(Replace(body, "stamp font " + encodedA, "stamp font " + Encoded(fonts.string()) + "/Other.ttf"))},
        {"font outside the font folders", Sealed(body + "stamp font /etc/passwd 1 1 1 1\n")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseFontMatches(c.text).has_value()) << c.what << "\n" << c.text;
    }
    // A font folder that was missing cannot hold a matched font.
    FontMatchData data = Sample();
    // The text is well formed and its checksum is right, because the serializer wrote it; what is
    // left to refuse is the contradiction between a matched font and its missing folder.
    data.Stamps[1].Exists = false;
    EXPECT_FALSE(ParseFontMatches(SerializeFontMatches(data)).has_value());
}

TEST_F(FontCacheTest, CountsAndSizesAreBounded) {
    FontMatchData many = Sample();
    // The loop runs up to and including the limit, so it ends with one match too many: with a
    // limit of 100, i goes from 2 to 100 and leaves 101. Each added match has its own key and
    // reuses the first one's file, so neither a duplicate nor an unstamped file can cause the
    // refusal.
    for (size_t i = many.Matches.size(); i <= plat::text::kMaxFontCacheMatches; ++i)
        many.Matches.push_back({"key " + std::to_string(i), many.Matches[0].second});
    EXPECT_FALSE(ParseFontMatches(SerializeFontMatches(many)).has_value());
    // Dropping the one extra match makes the text acceptable, which shows that the limit itself is
    // allowed and that the count caused the refusal above.
    many.Matches.resize(plat::text::kMaxFontCacheMatches);
    EXPECT_TRUE(ParseFontMatches(SerializeFontMatches(many)).has_value());

    FontMatchData longField = Sample();
    // One byte over the limit for a field, in a record that is otherwise valid.
    longField.Matches[0].first = std::string(plat::text::kMaxFontCacheField + 1, 'k');
    EXPECT_FALSE(ParseFontMatches(SerializeFontMatches(longField)).has_value());
    EXPECT_FALSE(ParseFontMatches(std::string(plat::text::kMaxFontCacheBytes + 1, '\n')).has_value());
}

TEST_F(FontCacheTest, OnlyTheUsersOwnPlainFileIsRead) {
    ASSERT_TRUE(plat::text::WriteFontMatchFile(file.string(), Sample()));
    // The folder is made private, the file is whole and no temporary file is left behind.
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    // The file is accepted as written, so the refusals below come from how it is reached or from
    // its permissions, not from its content.
    ASSERT_TRUE(plat::text::ReadFontMatchFile(file.string()).has_value());

    // The link leads to the good file itself, so following it would have succeeded.
    const fs::path link = dir / "link";
    fs::create_symlink(file, link);
    EXPECT_FALSE(plat::text::ReadFontMatchFile(link.string()).has_value()) << "a symbolic link";
    EXPECT_FALSE(plat::text::ReadFontMatchFile(fonts.string()).has_value()) << "a folder";
    EXPECT_FALSE(plat::text::ReadFontMatchFile((dir / "none").string()).has_value()) << "no file";
    EXPECT_FALSE(plat::text::ReadFontMatchFile("").has_value()) << "no path";
    // This comes last because it alters the file that the earlier checks depend on.
    fs::permissions(file, fs::perms::group_write, fs::perm_options::add);
    EXPECT_FALSE(plat::text::ReadFontMatchFile(file.string()).has_value()) << "writable by the group";
}

TEST_F(FontCacheTest, ACachePathNeedsAnAbsoluteFolder) {
    // Copied into a string at once, as the pointer from getenv may not survive the setenv calls
    // below.
    const std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    // The checks are EXPECTs so that a failure still reaches the lines that restore the
    // environment, which the whole process shares.
    EXPECT_EQ(plat::text::FontMatchCachePath(), "/x/cache/orbel/font-matches");
    // A relative cache folder is ignored, and the path falls back to .cache under HOME.
    setenv("XDG_CACHE_HOME", "relative", 1);
    setenv("HOME", "/x/home", 1);
    EXPECT_EQ(plat::text::FontMatchCachePath(), "/x/home/.cache/orbel/font-matches");
    unsetenv("XDG_CACHE_HOME");
    // An empty HOME counts as none, so with the cache variable unset no folder is left and the
    // path is empty.
    setenv("HOME", "", 1);
    EXPECT_EQ(plat::text::FontMatchCachePath(), "");
    // An empty saved value stands for a variable that was not set, so it is removed again rather
    // than set to nothing.
    savedCache.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

// Where the file goes, from outside: folders are made one level at a time, and a path the
// system cannot take, or one that runs through a file, a FIFO or a device, is no cache at once.
TEST_F(FontCacheTest, TheFileIsWrittenWhereverThePathAllowsAndNowhereElse) {
    const orbel_test::HostileFiles files;
    // Appends whole parts until the folder path has at least the given size, then the file name.
    // With parts of 61 characters and a size of 4000 the folder ends at 4060 at most and the file
    // path at 4073, which still fits Linux's PATH_MAX of 4096.
    const auto nested = [&](std::string path, const std::string& part, size_t size) {
        while (path.size() < size) path += part;
        return path + "/font-matches";
    };
    // An ordinary file, used below as if it were a folder in the middle of a path.
    std::ofstream(dir / "plain") << "x";
    const struct {
        const char* what;
        std::string path;
        bool written;
    } cases[] = {
        {"deep, within the bound", nested((dir / "deep").string(), "/" + std::string(60, 'd'), 4000), true},
        {"doubled slashes", (dir / "slashes").string() + "//a///b/font-matches", true},
        {"at the bound", nested((dir / "bound").string(), "/e", PATH_MAX), false},
        {"far beyond it", nested((dir / "far").string(), "/f", 200000), false},
        {"only slashes", dir.string() + std::string(100000, '/') + "font-matches", false},
        {"relative", "relative/font-matches", false},
        {"through a file", (dir / "plain" / "font-matches").string(), false},
        {"through a FIFO", files.All()[0].path + "/x/font-matches", false},
        {"through a device", "/dev/null/x/font-matches", false},
        {"through a dangling link", files.Folder().string() + "/dangling/x/font-matches", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening a FIFO can block until its other end is opened, so the write runs through
        // WithoutWaiting, which hands back its result for the comparison.
        EXPECT_EQ(files.WithoutWaiting([&] { return plat::text::WriteFontMatchFile(c.path, Sample()); }), c.written);
        if (c.written) {
            // Reading through the same path shows that the reader accepts what the writer does,
            // even for a deep path or one with doubled slashes.
            EXPECT_TRUE(plat::text::ReadFontMatchFile(c.path).has_value());
        }
    }
    const std::string saved = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    // The path is absolute, so its length is the one reason left for getting no cache path.
    setenv("XDG_CACHE_HOME", nested("/long", "/g", PATH_MAX).c_str(), 1);
    EXPECT_EQ(plat::text::FontMatchCachePath(), "") << "no cache where none can be";
    saved.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST_F(FontCacheTest, MatchesHoldOnlyWhileWhatTheyDependOnIsUnchanged) {
    const FontMatchData data = Sample();
    const std::string key = data.Matches[0].first;
    // Writes the data as an earlier run would have left it, opens a cache on that file and tells
    // whether its matches were taken over. The stamps come from the data passed in, so a change
    // made on disk after they were taken is what the cache has to notice.
    const auto loads = [&](const FontMatchData& written, bool librariesHold = true) {
        EXPECT_TRUE(plat::text::WriteFontMatchFile(file.string(), written));
        FontMatchCache cache(file.string(), [&](std::string_view record) {
            // The check must be given the libraries record exactly as it was written, with its
            // escapes undone.
            EXPECT_EQ(record, written.Libraries);
            return librariesHold;
        });
        // A cache that reports itself as not loaded must not give out matches either.
        EXPECT_EQ(cache.Loaded(), cache.Find(key) != nullptr);
        return cache.Loaded();
    };
    // With nothing changed the matches hold; without this the refusals below would prove nothing.
    EXPECT_TRUE(loads(data));
    EXPECT_FALSE(loads(data, false)) << "other text libraries";

    FontMatchData otherEnv = data;
    // One differing value is enough to drop the matches, though the files and libraries are the
    // same.
    otherEnv.Environment.back().second = "/somewhere/else";
    EXPECT_FALSE(loads(otherEnv)) << "another environment";

    // The changes are plain function pointers, so the lambdas capture nothing and get both folders
    // as arguments. Rewriting a font in place leaves its folder's time alone, so the font's own
    // stamp has to reveal it; adding a font shows in the folder's stamp.
    const struct {
        const char* what;
        void (*change)(const fs::path& dir, const fs::path& fonts);
    } changes[] = {
        {"a font rewritten", [](const fs::path&, const fs::path& f) { std::ofstream(f / "A Sans.ttf") << "changed!!"; }},
        {"a font added", [](const fs::path&, const fs::path& f) { std::ofstream(f / "C.ttf") << "new"; }},
        {"a missing configuration file created", [](const fs::path& d, const fs::path&) { std::ofstream(d / "fonts.conf") << "<fontconfig/>"; }},
        {"a font replaced by another file", [](const fs::path&, const fs::path& f) {
             // The new file has the same content and size as the one it replaces, so a comparison
             // of sizes alone would miss the exchange.
             std::ofstream(f / "B.tmp") << "neither";
             fs::rename(f / "B.tmp", f / "B%Serif.ttf");
         }},
    };
    for (const auto& c : changes) {
        // Rebuilds the folders, since the previous change would otherwise still be there and could
        // cause the next refusal.
        TearDown();
        SetUp();
        // Must come before the change: stamps taken after it would match the disk and the cache
        // would rightly load.
        const FontMatchData fresh = Sample();
        c.change(dir, fonts);
        EXPECT_FALSE(loads(fresh)) << c.what;
    }
}

TEST_F(FontCacheTest, AddedMatchesAreWrittenAndFoundByTheNextRun) {
    // What a match depends on besides the font file itself, passed along with each Add.
    const std::vector<FileStamp> deps = {Stamp(FileStamp::Role::Config, dir / "fonts.conf"),
                                         Stamp(FileStamp::Role::FontDir, fonts)};
    {
        // No file exists yet, so this cache starts empty and its libraries are unknown until
        // Confirm names them.
        FontMatchCache cold(file.string(), Holds("libraries 7"));
        EXPECT_FALSE(cold.Loaded());
        cold.Add("k0", {(fonts / "A Sans.ttf").string(), 0, false, {}}, deps);  // before the libraries are known
        // From here on a match can be tied to a libraries record; k0, added a line earlier, does
        // not reach the file.
        cold.Confirm("libraries 7");
        cold.Add("k1", {(fonts / "A Sans.ttf").string(), 0, false, {}}, deps);
        cold.Add("k2", {(fonts / "B%Serif.ttf").string(), 1, true, {}}, deps);
        // Outside the font folders, or relative, is not remembered.
        cold.Add("k3", {(dir / "elsewhere.ttf").string(), 0, false, {}}, deps);
        // A bare file name cannot be placed in a font folder, so the match is dropped even though
        // a font of that name exists there.
        cold.Add("k4", {"A Sans.ttf", 0, false, {}}, deps);
    }
    FontMatchCache warm(file.string(), Holds("libraries 7"));
    // An ASSERT, as the lookups below would dereference null in a cache that had not loaded.
    ASSERT_TRUE(warm.Loaded());
    EXPECT_EQ(warm.Find("k0"), nullptr) << "added before the libraries were known";
    ASSERT_NE(warm.Find("k1"), nullptr);
    EXPECT_EQ(warm.Find("k1")->File, (fonts / "A Sans.ttf").string());
    ASSERT_NE(warm.Find("k2"), nullptr);
    EXPECT_EQ(warm.Find("k2")->Index, 1);
    EXPECT_TRUE(warm.Find("k2")->Embolden);
    EXPECT_EQ(warm.Find("k3"), nullptr);
    EXPECT_EQ(warm.Find("k4"), nullptr);

    // A fresh match of a known query replaces the old one.
    warm.Add("k1", {(fonts / "B%Serif.ttf").string(), 0, false, {}}, deps);
    // The previous cache is still alive here, so its Add must have written the file at once and
    // not on destruction. It also needed no Confirm, because the record it loaded had passed its
    // check.
    FontMatchCache again(file.string(), Holds("libraries 7"));
    ASSERT_NE(again.Find("k1"), nullptr);
    EXPECT_EQ(again.Find("k1")->File, (fonts / "B%Serif.ttf").string());

    // The libraries loaded turn out to be others than the ones the file was made with: its
    // matches go, and the file is written with the new record at the next match.
    again.Confirm("libraries 7");
    // Confirming the record that the file already carries changes nothing, so a caller may do it
    // on each run.
    EXPECT_NE(again.Find("k1"), nullptr) << "the same libraries";
    // A different record empties the cache in memory and makes it count as not loaded, even though
    // the check passed when it was opened.
    again.Confirm("libraries 8");
    EXPECT_EQ(again.Find("k1"), nullptr);
    EXPECT_FALSE(again.Loaded());
    again.Add("k5", {(fonts / "A Sans.ttf").string(), 0, false, {}}, deps);
    // The Add above rewrote the file under the new record, so a run with the former libraries no
    // longer accepts it.
    EXPECT_FALSE(FontMatchCache(file.string(), Holds("libraries 7")).Loaded());
    FontMatchCache eight(file.string(), Holds("libraries 8"));
    EXPECT_NE(eight.Find("k5"), nullptr);
    // The old matches are gone from the file as well, not just from memory: k2 was never replaced,
    // and would still be here if the new match had been added to the old content.
    EXPECT_EQ(eight.Find("k2"), nullptr);
}

}  // namespace
