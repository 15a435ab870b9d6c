// The rasterised glyphs kept between runs: the file survives a round trip, anything malformed
// or out of bounds is refused, glyphs are found again only for the same rasteriser and an
// unchanged font file, and the file stays within its bounds, dropping the oldest glyphs first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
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

bool Same(const GlyphImage& a, const GlyphImage& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height && a.Coverage == b.Coverage;
}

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
    GlyphStore Store(const std::string& rasteriser = "freetype 2.13.3\n") const { return {file.string(), rasteriser}; }

    GlyphStoreData Sample() const {
        GlyphStoreData d;
        d.Rasteriser = "freetype 2.13.3\nautofitter:warping=1";
        d.Faces = {Face(), Face("A Sans\n0 22 bold 65536 13107 0 65536")};
        d.Glyphs = {{0, 36, 0, Image(5, 8, 1)}, {1, 36, 3, Image(kMaxStoredGlyphSide, kMaxStoredGlyphSide, 2, -70, -3)},
                    {0, 0xFFFFFFFF, 2, Image(0, 0, 0)}};
        return d;
    }
};

TEST_F(GlyphStoreTest, TheFileSurvivesARoundTrip) {
    const GlyphStoreData d = Sample();
    const std::optional<GlyphStoreData> back = ParseGlyphs(SerializeGlyphs(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Rasteriser, d.Rasteriser);
    EXPECT_EQ(back->Faces, d.Faces);
    ASSERT_EQ(back->Glyphs.size(), d.Glyphs.size());
    for (size_t i = 0; i < d.Glyphs.size(); ++i) {
        EXPECT_EQ(back->Glyphs[i].Face, d.Glyphs[i].Face);
        EXPECT_EQ(back->Glyphs[i].Id, d.Glyphs[i].Id);
        EXPECT_EQ(back->Glyphs[i].Phase, d.Glyphs[i].Phase);
        EXPECT_TRUE(Same(back->Glyphs[i].Image, d.Glyphs[i].Image)) << i;
    }
}

TEST_F(GlyphStoreTest, MalformedOrOutOfBoundsBytesAreRefused) {
    const std::string good = SerializeGlyphs(Sample());
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ParseGlyphs(good.substr(0, n))) << "cut at " << n;
    EXPECT_FALSE(ParseGlyphs(Resealed(good.substr(0, good.size() - 9) + good.substr(good.size() - 8))))
        << "a glyph one byte short";

    // Offsets of the first glyph's fields: after the magic line, the rasteriser, the faces.
    GlyphStoreData oneGlyph = Sample();
    oneGlyph.Glyphs.resize(1);
    const std::string base = SerializeGlyphs(oneGlyph);
    const size_t glyph = base.size() - 8 - (17 + 5 * 8);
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
        {"a face count past the bound", 15 + 2 + oneGlyph.Rasteriser.size(), char(kMaxStoredFaces + 1)},
    };
    for (const Case& c : cases) {
        std::string bad = base;
        bad[c.at] = c.value;
        EXPECT_FALSE(ParseGlyphs(Resealed(bad))) << c.what;
    }
    std::string flipped = base;
    flipped[glyph + 17] ^= 1;
    EXPECT_FALSE(ParseGlyphs(flipped)) << "a coverage byte changed under the checksum";
    EXPECT_FALSE(ParseGlyphs(Resealed(base + '\0'))) << "a byte after the last glyph";
    EXPECT_TRUE(ParseGlyphs(base)) << "the unchanged bytes";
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
    EXPECT_TRUE(Same(*found, Image(6, 8, 2)));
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
    const std::optional<std::string> bytes = ReadCacheFile(file.string(), kMaxGlyphStoreBytes);
    ASSERT_TRUE(bytes);
    const std::optional<GlyphStoreData> kept = ParseGlyphs(*bytes);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Faces.size(), 1u);
    EXPECT_EQ(kept->Faces[0], Face());
    ASSERT_EQ(kept->Glyphs.size(), 1u);
    EXPECT_EQ(kept->Glyphs[0].Id, 40u);
}

TEST_F(GlyphStoreTest, TheFileStaysWithinItsBoundsKeepingTheNewestGlyphs) {
    GlyphStore store = Store();
    const uint32_t total = 3 * uint32_t(kMaxStoredGlyphs) + 100;
    for (uint32_t id = 0; id < total; ++id) store.Add(Face(), id, 0, Image(2, 2, uint8_t(id)));
    EXPECT_EQ(store.Find(Face(), 99, 0), nullptr) << "a long run holds no more than the file may";
    const GlyphImage* newest = store.Find(Face(), total - 1, 0);
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(Same(*newest, Image(2, 2, uint8_t(total - 1))));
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
}

}  // namespace
