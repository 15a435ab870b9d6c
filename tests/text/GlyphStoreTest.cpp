// What text drawing made, kept between runs: the file survives a round trip, anything malformed
// or out of bounds is refused, glyphs, fonts and lines are found again only for the same text
// libraries, the same match and an unchanged font file, and the file stays within its bounds,
// dropping the oldest glyphs and lines first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics/CacheFiles.h"
#include "platform/graphics/GlyphStore.h"

using namespace orbel;
using namespace orbel::plat::text;

namespace fs = std::filesystem;

namespace {

GlyphImage Image(int32_t width, int32_t height, uint8_t seed, int32_t left = -1, int32_t top = 9) {
    GlyphImage g{left, top, width, height, {}};
    for (int32_t i = 0; i < width * height; ++i) g.Coverage.push_back(uint8_t(seed + i * 7));
    return g;
}

// A line of n glyphs of face 0, 7 pixels apart, one character each.
LineLayout Line(size_t n, uint16_t face = 0) {
    LineLayout l;
    for (size_t i = 0; i < n; ++i) {
        const int64_t pen = int64_t(i) * 7 * 64;
        l.Glyphs.push_back({pen + 32, uint32_t(40 + i), -64, 7 * 64, 32, uint32_t(i), face});
    }
    l.Advance = int64_t(n) * 7 * 64;
    return l;
}

const LineMetrics kMetrics{11, 3, 14, 12, 6};

// The bytes with their checksum made good again, so that a change reaches the checks behind it.
std::string Resealed(std::string bytes) {
    bytes.resize(bytes.size() - 8);
    const uint64_t sum = Fnv1a(bytes);
    for (int i = 0; i < 8; ++i) bytes += char((sum >> (8 * i)) & 0xFF);
    return bytes;
}

class GlyphStoreTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("orbel-glyph-store-test-" + std::to_string(::getpid()));
    fs::path font = dir / "A Sans.ttf";
    fs::path file = dir / "cache" / "glyphs";

    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(font) << "not really a font";
        fs::last_write_time(font, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    void TearDown() override { fs::remove_all(dir); }

    StoredFace Face(const std::string& key = "A Sans\n0 11") const {
        return {key, FileStamp::Of(FileStamp::Role::Font, font.string())};
    }
    // The store as a run whose text libraries have the record rasteriser uses it once they are loaded.
    GlyphStore Store(const std::string& rasteriser = "freetype 2.13.3\n") const {
        GlyphStore store(file.string(), [rasteriser](std::string_view record) { return record == rasteriser; });
        store.Confirm(rasteriser);
        return store;
    }

    GlyphStoreData Sample() const {
        GlyphStoreData d;
        d.Rasteriser = "freetype 2.13.3\nautofitter:warping=1";
        d.Faces = {Face(), Face("A Sans\n0 22 bold 65536 13107 0 65536")};
        d.Glyphs = {{0, 36, 0, Image(5, 8, 1)}, {1, 36, 3, Image(kMaxStoredGlyphSide, kMaxStoredGlyphSide, 2, -70, -3)},
                    {0, 0xFFFFFFFF, 2, Image(0, 0, 0)}};
        d.Fonts = {{"Tahoma\n-11 0 1", 0, 11, kMetrics}, {"Tahoma\n-22 1 1", 1, 22, {20, 5, 25, 22, 12}}};
        d.Lines = {{0, "Box", Line(3)}, {1, "Box", Line(3)}, {1, "", Line(0)}};
        return d;
    }
    // What the file holds now.
    std::optional<GlyphStoreData> Written() const {
        const std::optional<std::string> bytes = ReadCacheFile(file.string(), kMaxGlyphStoreBytes);
        return bytes ? ParseGlyphs(*bytes) : std::nullopt;
    }
    // The key keyFor gives a store looking up a font of Face()'s file matched at em.
    StoredFace FaceAt(int32_t em) const { return Face("A Sans\n0 " + std::to_string(em)); }
};

TEST_F(GlyphStoreTest, TheFileSurvivesARoundTrip) {
    const GlyphStoreData d = Sample();
    EXPECT_EQ(ParseGlyphs(SerializeGlyphs(d)), d);
}

TEST_F(GlyphStoreTest, MalformedOrOutOfBoundsBytesAreRefused) {
    const std::string good = SerializeGlyphs(Sample());
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ParseGlyphs(good.substr(0, n))) << "cut at " << n;
    EXPECT_FALSE(ParseGlyphs(Resealed(good.substr(0, good.size() - 9) + good.substr(good.size() - 8))))
        << "a glyph one byte short";

    // One glyph, one font and one line of one glyph, last in the file: the offsets of their
    // fields count back from the checksum.
    GlyphStoreData one = Sample();
    one.Glyphs.resize(1);
    one.Fonts.resize(1);
    one.Lines = {{0, "B", Line(1)}};
    const std::string base = SerializeGlyphs(one);
    const size_t line = base.size() - 8 - (2 + 2 + 1 + 8 + 2 + 28);
    const size_t placed = line + 15;
    const size_t fontAt = line - 4 - (2 + one.Fonts[0].Attributes.size() + 2 + 6 * 4);
    const size_t glyph = fontAt - 2 - (17 + 5 * 8);
    struct Case {
        const char* what;
        size_t at;
        char value;
    };
    const Case cases[] = {
        {"the magic line", 0, 'X'},
        {"a face index past the faces", glyph, 2},
        {"a phase past the last", glyph + 6, char(kSubpixelPhases)},
        {"a width past the bound", glyph + 15, char(kMaxStoredGlyphSide + 1)},
        {"a height past the bound", glyph + 16, char(kMaxStoredGlyphSide + 1)},
        {"a glyph count past the bound", glyph - 1, char(0x7F)},
        {"a face count past the bound", 15 + 2 + one.Rasteriser.size(), char(kMaxStoredFaces + 1)},
        {"a font's face past the faces", fontAt + 2 + one.Fonts[0].Attributes.size(), 2},
        {"a font's em of 0", fontAt + 4 + one.Fonts[0].Attributes.size(), 0},
        {"a font's height other than ascent and descent", fontAt + 16 + one.Fonts[0].Attributes.size(), 15},
        {"a font count past the bound", fontAt - 1, char(0x7F)},
        {"a line's font past the fonts", line, 1},
        {"a line count past the bound", line - 1, char(0x7F)},
        {"a line's glyph count past the bound", placed - 1, char(0x7F)},
        {"a glyph position past the bound", placed + 7, char(0x40)},
        {"a glyph placed below the bound", placed + 7, char(0xBF)},
        {"a glyph's cluster past the line's text", placed + 24, 2},
    };
    for (const Case& c : cases) {
        std::string bad = base;
        bad[c.at] = c.value;
        EXPECT_FALSE(ParseGlyphs(Resealed(bad))) << c.what;
    }
    std::string flipped = base;
    flipped[glyph + 17] ^= 1;
    EXPECT_FALSE(ParseGlyphs(flipped)) << "a coverage byte changed under the checksum";
    EXPECT_FALSE(ParseGlyphs(Resealed(base + '\0'))) << "a byte after the last line";
    EXPECT_TRUE(ParseGlyphs(base)) << "the unchanged bytes";

    GlyphStoreData twice = one;
    twice.Lines.push_back(twice.Lines[0]);
    EXPECT_FALSE(ParseGlyphs(SerializeGlyphs(twice))) << "the same line twice";
    twice = one;
    twice.Fonts.push_back(twice.Fonts[0]);
    EXPECT_FALSE(ParseGlyphs(SerializeGlyphs(twice))) << "the same font twice";
    GlyphStoreData overflowing = one;
    overflowing.Fonts[0].Metrics = {INT32_MAX - 1, INT32_MAX - 1, 14, 12, 6};
    EXPECT_FALSE(ParseGlyphs(SerializeGlyphs(overflowing))) << "an ascent and descent whose sum overflows";
}

TEST_F(GlyphStoreTest, GlyphsAreFoundAgainOnlyForTheSameRasteriserAndAnUnchangedFont) {
    GlyphStore first = Store();
    EXPECT_EQ(first.Find(Face(), 36, 0), nullptr);
    first.Add(Face(), 36, 0, Image(5, 8, 1));
    first.Add(Face(), 36, 1, Image(6, 8, 2));
    first.Add(Face(), 37, 0, Image(kMaxStoredGlyphSide + 1, 2, 3));  // too large to keep
    ASSERT_TRUE(first.Save());

    GlyphStore next = Store();
    const GlyphImage* found = next.Find(Face(), 36, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, Image(6, 8, 2));
    EXPECT_EQ(next.Find(Face(), 37, 0), nullptr);
    EXPECT_EQ(next.Find(Face(), 36, 2), nullptr) << "another phase";
    EXPECT_EQ(next.Find(Face("A Sans\n0 12"), 36, 0), nullptr) << "another size";
    EXPECT_EQ(Store("freetype 2.14.0\n").Find(Face(), 36, 0), nullptr) << "another rasteriser";
    EXPECT_EQ(GlyphStore().Find(Face(), 36, 0), nullptr) << "no file";

    // The font file changes: its glyphs are no longer found, and go when the store is written.
    std::ofstream(font, std::ios::app) << " changed";
    GlyphStore changed = Store();
    EXPECT_EQ(changed.Find(Face(), 36, 0), nullptr);
    changed.Add(Face(), 40, 0, Image(3, 3, 4));
    ASSERT_TRUE(changed.Save());
    const std::optional<GlyphStoreData> kept = Written();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Faces.size(), 1u);
    EXPECT_EQ(kept->Faces[0], Face());
    ASSERT_EQ(kept->Glyphs.size(), 1u);
    EXPECT_EQ(kept->Glyphs[0].Id, 40u);
}

// The file's record held when the program started, but the libraries then loaded are others (they
// changed in between): nothing of the file is used, and the file is left for the next start.
TEST_F(GlyphStoreTest, LibrariesOtherThanTheFileSaysLeaveItUnusedAndUnwritten) {
    GlyphStore first = Store();
    first.Add(Face(), 36, 0, Image(5, 8, 1));
    ASSERT_TRUE(first.Save());
    const std::optional<GlyphStoreData> before = Written();

    GlyphStore unconfirmed(file.string(), [](std::string_view) { return true; });
    EXPECT_NE(unconfirmed.Find(Face(), 36, 0), nullptr) << "a warm start uses the file without loading the libraries";
    GlyphStore late(file.string(), [](std::string_view) { return true; });
    late.Confirm("freetype 2.14.0\n");
    EXPECT_EQ(late.Find(Face(), 36, 0), nullptr);
    late.Add(Face(), 37, 0, Image(3, 3, 4));
    late.Save();
    EXPECT_EQ(Written(), before);

    GlyphStore unknown(file.string() + ".new", [](std::string_view) { return true; });
    unknown.Add(Face(), 37, 0, Image(3, 3, 4));
    EXPECT_FALSE(unknown.Save()) << "nothing is written before the libraries are known";
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
}

TEST_F(GlyphStoreTest, FontsAndLinesAreFoundAgainOnlyForTheSameMatchAndAnUnchangedFont) {
    const std::string attributes = "Tahoma\n-11 0 1";
    GlyphStore first = Store();
    EXPECT_EQ(first.FindFont(attributes, [&](int32_t em) { return FaceAt(em); }), -1);
    const int32_t added = first.AddFont(attributes, FaceAt(11), 11, kMetrics);
    ASSERT_GE(added, 0);
    first.AddLine(added, "Box", Line(3));
    first.AddLine(added, "Fallback", Line(8, 1));  // a glyph of another face: not kept
    first.AddLine(added, std::string(kMaxStoredLineText + 1, 'x'), Line(1));  // too long to keep
    ASSERT_TRUE(first.Save());

    GlyphStore next = Store();
    const int32_t found = next.FindFont(attributes, [&](int32_t em) { return FaceAt(em); });
    ASSERT_GE(found, 0);
    EXPECT_EQ(next.Font(found).Em, 11);
    EXPECT_EQ(next.Font(found).Metrics, kMetrics);
    const LineLayout* box = next.FindLine(found, "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(*box, Line(3));
    EXPECT_EQ(next.FindLine(found, "Fallback"), nullptr);
    EXPECT_EQ(next.FindLine(found, std::string(kMaxStoredLineText + 1, 'x')), nullptr);
    EXPECT_EQ(next.FindLine(-1, "Box"), nullptr);
    EXPECT_EQ(next.FindFont("Tahoma\n-12 0 1", [&](int32_t em) { return FaceAt(em); }), -1) << "other attributes";
    EXPECT_EQ(next.FindFont(attributes, [&](int32_t em) { return FaceAt(em + 1); }), -1) << "a match of another face";
    EXPECT_EQ(Store("harfbuzz 99\n").FindFont(attributes, [&](int32_t em) { return FaceAt(em); }), -1)
        << "other text libraries";

    // The attributes now match another face: the font is kept anew, without the old face's lines.
    const int32_t again = next.AddFont(attributes, Face("A Sans\n1 11"), 11, kMetrics);
    EXPECT_EQ(again, found);
    EXPECT_EQ(next.FindLine(again, "Box"), nullptr);

    // The font file changes: the font and its lines go when the store is written.
    std::ofstream(font, std::ios::app) << " changed";
    GlyphStore changed = Store();
    EXPECT_EQ(changed.FindFont(attributes, [&](int32_t em) { return FaceAt(em); }), -1);
    changed.Add(Face(), 40, 0, Image(3, 3, 4));
    ASSERT_TRUE(changed.Save());
    const std::optional<GlyphStoreData> kept = Written();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Fonts.empty());
    EXPECT_TRUE(kept->Lines.empty());
}

TEST_F(GlyphStoreTest, TheFileStaysWithinItsBoundsKeepingTheNewestGlyphs) {
    GlyphStore store = Store();
    const uint32_t total = 3 * uint32_t(kMaxStoredGlyphs) + 100;
    for (uint32_t id = 0; id < total; ++id) store.Add(Face(), id, 0, Image(2, 2, uint8_t(id)));
    EXPECT_EQ(store.Find(Face(), 99, 0), nullptr) << "a long run holds no more than the file may";
    const GlyphImage* newest = store.Find(Face(), total - 1, 0);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(*newest, Image(2, 2, uint8_t(total - 1)));
    ASSERT_TRUE(store.Save());
    GlyphStore next = Store();
    EXPECT_EQ(next.Find(Face(), 99, 0), nullptr) << "the oldest went";
    ASSERT_NE(next.Find(Face(), total - 1, 0), nullptr) << "the newest stayed";

    // Large glyphs: the bytes bound, not the count, decides.
    GlyphStore large = Store("large\n");
    const uint32_t many = uint32_t(kMaxGlyphStoreBytes / (kMaxStoredGlyphSide * kMaxStoredGlyphSide)) + 10;
    for (uint32_t id = 0; id < many; ++id)
        large.Add(Face(), id, 0, Image(kMaxStoredGlyphSide, kMaxStoredGlyphSide, uint8_t(id)));
    ASSERT_TRUE(large.Save());
    EXPECT_LE(fs::file_size(file), kMaxGlyphStoreBytes);
    GlyphStore back = Store("large\n");
    EXPECT_EQ(back.Find(Face(), 0, 0), nullptr);
    EXPECT_NE(back.Find(Face(), many - 1, 0), nullptr);

    // Lines: their count and their own share of the file bound them, newest kept.
    GlyphStore lines = Store("lines\n");
    const int32_t f = lines.AddFont("Tahoma\n-11 0 1", FaceAt(11), 11, kMetrics);
    const size_t count = 3 * kMaxStoredLines;
    const auto text = [](size_t i) { return std::string(kMaxStoredLineText / 2, 'x') + std::to_string(i); };
    for (size_t i = 0; i < count; ++i) lines.AddLine(f, text(i), Line(kMaxStoredLineGlyphs / 4));
    EXPECT_EQ(lines.FindLine(f, text(0)), nullptr) << "a long run holds no more than the file may";
    EXPECT_NE(lines.FindLine(f, text(count - 1)), nullptr);
    ASSERT_TRUE(lines.Save());
    const std::optional<GlyphStoreData> kept = Written();
    ASSERT_TRUE(kept);
    size_t lineBytes = 0;
    for (const StoredLine& l : kept->Lines) lineBytes += l.Text.size() + 28 * l.Layout.Glyphs.size();
    EXPECT_LE(lineBytes, kMaxStoredLineBytes);
    ASSERT_FALSE(kept->Lines.empty());
    EXPECT_EQ(kept->Lines.back().Text, text(count - 1)) << "the newest stayed";
}

}  // namespace
