/*
 * Turns glyph images, font metrics and laid-out lines into one checksummed byte string and back,
 * and holds them in memory while text is drawn. Lookups load the file on first use, and additions
 * go into the vectors of FData, with hash maps giving their positions. Glyphs and fonts refer to
 * faces by index, and lines refer to fonts by index, so a face that is out of date is marked stale
 * and stays in place until Save writes a renumbered copy. Confirm has to supply the library record
 * before Save can write, and an empty path turns the store off.
 */
#include "platform/graphics/GlyphStore.h"

#include <algorithm>
#include <unordered_set>

#include "platform/graphics/CacheFiles.h"

namespace orbel {

namespace plat::text {

namespace {

// ParseGlyphs tells one field layout from another by this text alone, so a change to the order or
// width of the fields needs a new value here.
constexpr std::string_view kMagic = "orbel-glyphs 2\n";
// Ems and line heights a stored font may give; a real one is far smaller.
constexpr int32_t kMaxStoredEm = 1 << 16;

class Writer {
public:
    // Writes the low byte first and drops whatever lies above the given width: Int(0x1234, 2)
    // appends 34 12.
    void Int(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) FOut += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // The length takes two bytes, so it can record at most 65535. Face keys, paths and font
    // attributes are held to kMaxStoredField before they are stored.
    void Text(std::string_view s) {
        Int(s.size(), 2);
        FOut += s;
    }
    void Bytes(const std::vector<uint8_t>& b) { FOut.append(b.begin(), b.end()); }
    std::string& Out() { return FOut; }

private:
    std::string FOut;
};

// Reads fields off the bytes; after any read past the end, Ok() is false and every read gives 0.
class Reader {
public:
    explicit Reader(std::string_view in) : FIn(in) {}
    uint64_t Int(int bytes) {
        if (!Need(size_t(bytes))) return 0;
        uint64_t v = 0;
        // Without the cast to unsigned char, a byte such as 0x80 could be sign-extended and set
        // all the higher bits of v.
        for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(FIn[FAt + size_t(i)])) << (8 * i);
        FAt += size_t(bytes);
        return v;
    }
    std::string Text() {
        const size_t n = Int(2);
        // A length over the bound fails the reader even when that many bytes follow. If the length
        // itself could not be read, n is 0 and Need still refuses, because the failure is kept.
        if (n > kMaxStoredField || !Need(n)) return FOk = false, std::string();
        std::string s(FIn.substr(FAt, n));
        FAt += n;
        return s;
    }
    bool Bytes(std::vector<uint8_t>& out, size_t n) {
        if (!Need(n)) return false;
        out.assign(FIn.begin() + std::ptrdiff_t(FAt), FIn.begin() + std::ptrdiff_t(FAt + n));
        FAt += n;
        return true;
    }
    bool Ok() const { return FOk; }
    bool AtEnd() const { return FAt == FIn.size(); }

private:
    // FAt never passes the end, so the subtraction cannot wrap, whereas FAt + n could for a huge
    // n. Once FOk is false it stays false, which lets callers read several fields and test once.
    bool Need(size_t n) {
        if (!FOk || FIn.size() - FAt < n) FOk = false;
        return FOk;
    }
    std::string_view FIn;
    size_t FAt = 0;
    bool FOk = true;
};

// What a glyph takes in the file: its fields (as SerializeGlyphs writes them) and its coverage.
size_t CostOf(const StoredGlyph& g) { return 17 + g.Image.Coverage.size(); }

// Coverage holds one byte per pixel. The signs are tested before the casts to size_t, and an empty
// glyph of 0 by 0 passes.
bool Fits(const GlyphImage& g) {
    return g.Width >= 0 && g.Height >= 0 && g.Width <= kMaxStoredGlyphSide && g.Height <= kMaxStoredGlyphSide &&
           g.Coverage.size() == size_t(g.Width) * size_t(g.Height);
}

// X takes 8 bytes, and the id, Y, advance, offset and cluster take 4 each: 8 + 5 * 4 = 28.
constexpr size_t kPlacedGlyphBytes = 28;
size_t CostOf(const StoredLine& l) { return 16 + l.Text.size() + kPlacedGlyphBytes * l.Layout.Glyphs.size(); }

// A line's key: its font and its text.
std::string LineKey(size_t font, std::string_view text) { return std::to_string(font) + '\n' + std::string(text); }

// Compares both ends instead of taking an absolute value, which would overflow for the lowest
// int64_t.
bool Within(int64_t v) { return v >= -kMaxStoredPosition && v <= kMaxStoredPosition; }

// A line the file can hold: short, in the matched face alone, every position within the bounds
// and every cluster inside the text.
bool Fits(std::string_view text, const LineLayout& layout) {
    if (text.size() > kMaxStoredLineText || layout.Glyphs.size() > kMaxStoredLineGlyphs || !Within(layout.Advance))
        return false;
    // The face number is not written to the file, so a glyph from a fallback face could not be
    // told from one of the matched face after reading. A cluster equal to the text's size is
    // accepted.
    return std::ranges::all_of(layout.Glyphs, [&](const PlacedGlyph& g) {
        return g.Face == 0 && Within(g.X) && Within(g.Y) && Within(g.Advance) && Within(g.Offset) &&
               g.Cluster <= text.size();
    });
}

// The underline and strike rows must lie inside the line: with ascent 12, descent 4 and height 16,
// rows 0 to 15 pass and 16 does not.
bool Fits(const StoredFont& f) {
    const LineMetrics& m = f.Metrics;
    // The sum is taken wide: ascent and descent read from a hostile file may each be near the limit.
    return f.Em >= 1 && f.Em <= kMaxStoredEm && m.Height >= 1 && m.Height <= kMaxStoredEm && m.Ascent >= 0 &&
           m.Descent >= 0 && int64_t(m.Ascent) + m.Descent == m.Height && m.UnderlineRow >= 0 &&
           m.UnderlineRow < m.Height && m.StrikeRow >= 0 && m.StrikeRow < m.Height;
}

// Drops the oldest items until no more than half of each bound is held.
template <typename T>
void DropOldest(std::vector<T>& items, size_t bytes, size_t maxCount, size_t maxBytes) {
    size_t drop = 0;
    // Going down to half, not just below the bound, keeps the next additions from trimming again
    // at once: 8193 glyphs against a bound of 8192 lose 4097 and leave 4096. The bytes passed in
    // must be the sum of CostOf over the items, or the subtraction could wrap.
    for (; drop < items.size() && (items.size() - drop > maxCount / 2 || bytes > maxBytes / 2); ++drop)
        bytes -= CostOf(items[drop]);
    // The remaining items move to the front, so positions held in the lookup maps are wrong until
    // the caller runs Reindex.
    items.erase(items.begin(), items.begin() + std::ptrdiff_t(drop));
}

}  // namespace

// Checks no bounds itself; the store's methods do that before they keep anything. The fields must
// come in the order in which ParseGlyphs reads them.
std::string SerializeGlyphs(const GlyphStoreData& data) {
    Writer w;
    w.Out() += kMagic;
    w.Text(data.Rasteriser);
    w.Int(data.Faces.size(), 2);
    for (const StoredFace& f : data.Faces) {
        w.Text(f.Key);
        w.Text(f.Stamp.Path);
        w.Int(f.Stamp.Inode, 8);
        w.Int(f.Stamp.Size, 8);
        w.Int(uint64_t(f.Stamp.ModifiedNs), 8);
        w.Int(uint64_t(f.Stamp.ChangedNs), 8);
    }
    w.Int(data.Glyphs.size(), 4);
    for (const StoredGlyph& g : data.Glyphs) {
        w.Int(g.Face, 2);
        w.Int(g.Id, 4);
        w.Int(g.Phase, 1);
        // A negative offset keeps its bit pattern: -1 is written as four FF bytes, and the casts
        // in ParseGlyphs turn it back into -1.
        w.Int(uint32_t(g.Image.Left), 4);
        w.Int(uint32_t(g.Image.Top), 4);
        // One byte is enough because Fits allows sides up to 64. The size of the coverage is not
        // written, since the reader gets it from width times height.
        w.Int(uint32_t(g.Image.Width), 1);
        w.Int(uint32_t(g.Image.Height), 1);
        w.Bytes(g.Image.Coverage);
    }
    w.Int(data.Fonts.size(), 2);
    for (const StoredFont& f : data.Fonts) {
        w.Text(f.Attributes);
        w.Int(f.Face, 2);
        for (int32_t v : {f.Em, f.Metrics.Ascent, f.Metrics.Descent, f.Metrics.Height, f.Metrics.UnderlineRow,
                          f.Metrics.StrikeRow})
            w.Int(uint32_t(v), 4);
    }
    w.Int(data.Lines.size(), 4);
    for (const StoredLine& l : data.Lines) {
        w.Int(l.Font, 2);
        w.Text(l.Text);
        w.Int(uint64_t(l.Layout.Advance), 8);
        w.Int(l.Layout.Glyphs.size(), 2);
        for (const PlacedGlyph& g : l.Layout.Glyphs) {
            w.Int(uint64_t(g.X), 8);
            for (uint32_t v : {g.Id, uint32_t(g.Y), uint32_t(g.Advance), uint32_t(g.Offset), g.Cluster}) w.Int(v, 4);
        }
    }
    // The hash is computed before Int appends it, so it covers everything ahead of it, the magic
    // line included.
    w.Int(Fnv1a(w.Out()), 8);
    // Out() gives a reference, so without the move the whole buffer would be copied.
    return std::move(w.Out());
}

std::optional<GlyphStoreData> ParseGlyphs(std::string_view bytes) {
    // The lower bound makes room for the magic line and the 8 checksum bytes, so the subtractions
    // below cannot wrap.
    if (bytes.size() > kMaxGlyphStoreBytes || bytes.size() < kMagic.size() + 8 || !bytes.starts_with(kMagic))
        return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader check(bytes.substr(body.size()));
    // This catches a damaged or cut-off file before its fields are read. The values still go
    // through their own checks, as a matching checksum says nothing about their ranges.
    if (check.Int(8) != Fnv1a(body)) return std::nullopt;
    Reader r(body.substr(kMagic.size()));
    GlyphStoreData data;
    data.Rasteriser = r.Text();
    const size_t faces = r.Int(2);
    // The count is tested before the loop, so a wrong one cannot make the vector grow without
    // limit. A count that could not be read is 0, and the test of Ok() at the end refuses the
    // file.
    if (faces > kMaxStoredFaces) return std::nullopt;
    for (size_t i = 0; i < faces && r.Ok(); ++i) {
        StoredFace f;
        f.Key = r.Text();
        f.Stamp.Kind = FileStamp::Role::Font;
        f.Stamp.Path = r.Text();
        // Kind and Exists are not in the file. They are filled in so that FaceIndex can compare
        // the stamp with a fresh one; FaceSlot keeps a face only when its file exists.
        f.Stamp.Exists = true;
        f.Stamp.Inode = r.Int(8);
        f.Stamp.Size = r.Int(8);
        f.Stamp.ModifiedNs = int64_t(r.Int(8));
        f.Stamp.ChangedNs = int64_t(r.Int(8));
        data.Faces.push_back(std::move(f));
    }
    const size_t glyphs = r.Int(4);
    if (glyphs > kMaxStoredGlyphs) return std::nullopt;
    for (size_t i = 0; i < glyphs && r.Ok(); ++i) {
        StoredGlyph g;
        g.Face = uint16_t(r.Int(2));
        g.Id = uint32_t(r.Int(4));
        g.Phase = uint8_t(r.Int(1));
        g.Image.Left = int32_t(uint32_t(r.Int(4)));
        g.Image.Top = int32_t(uint32_t(r.Int(4)));
        g.Image.Width = int32_t(r.Int(1));
        g.Image.Height = int32_t(r.Int(1));
        // The sides are limited before they are multiplied and the coverage is read. Coming from
        // one byte each, they are between 0 and 255 and need no test for negative values.
        if (g.Face >= data.Faces.size() || g.Phase >= kSubpixelPhases || g.Image.Width > kMaxStoredGlyphSide ||
            g.Image.Height > kMaxStoredGlyphSide ||
            !r.Bytes(g.Image.Coverage, size_t(g.Image.Width) * size_t(g.Image.Height)))
            return std::nullopt;
        data.Glyphs.push_back(std::move(g));
    }
    const size_t fonts = r.Int(2);
    if (fonts > kMaxStoredFonts) return std::nullopt;
    // Attributes lead to a single font in FFontOf, so a file that gives the same ones twice is
    // refused.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < fonts && r.Ok(); ++i) {
        StoredFont f;
        f.Attributes = r.Text();
        f.Face = uint16_t(r.Int(2));
        for (int32_t* v : {&f.Em, &f.Metrics.Ascent, &f.Metrics.Descent, &f.Metrics.Height, &f.Metrics.UnderlineRow,
                           &f.Metrics.StrikeRow})
            *v = int32_t(uint32_t(r.Int(4)));
        if (f.Face >= data.Faces.size() || !Fits(f) || !seen.insert(f.Attributes).second) return std::nullopt;
        data.Fonts.push_back(std::move(f));
    }
    const size_t lines = r.Int(4);
    if (lines > kMaxStoredLines) return std::nullopt;
    std::unordered_set<std::string> keys;
    for (size_t i = 0; i < lines && r.Ok(); ++i) {
        StoredLine l;
        l.Font = uint16_t(r.Int(2));
        l.Text = r.Text();
        l.Layout.Advance = int64_t(r.Int(8));
        const size_t glyphCount = r.Int(2);
        if (glyphCount > kMaxStoredLineGlyphs) return std::nullopt;
        for (size_t k = 0; k < glyphCount && r.Ok(); ++k) {
            PlacedGlyph g;
            g.X = int64_t(r.Int(8));
            g.Id = uint32_t(r.Int(4));
            g.Y = int32_t(uint32_t(r.Int(4)));
            g.Advance = int32_t(uint32_t(r.Int(4)));
            g.Offset = int32_t(uint32_t(r.Int(4)));
            g.Cluster = uint32_t(r.Int(4));
            l.Layout.Glyphs.push_back(g);
        }
        // Ok() is tested first because failed reads give zeros, which could pass as a valid line.
        if (!r.Ok() || l.Font >= data.Fonts.size() || !Fits(l.Text, l.Layout) ||
            !keys.insert(LineKey(l.Font, l.Text)).second)
            return std::nullopt;
        data.Lines.push_back(std::move(l));
    }
    // Bytes left over mean the counts do not describe the whole body, so that is refused too.
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return data;
}

// ---- the store ---------------------------------------------------------------------------------

std::string AttributesKey(const TFontSpec& font) {
    // A font named "Sans" with height -12, style 0 and charset 1 gives "Sans\n-12 0 1".
    return font.Name + '\n' + std::to_string(font.Height) + ' ' + std::to_string(font.Style) + ' ' +
           std::to_string(font.Charset);
}

void GlyphStore::Load() {
    // Set before reading, so a missing or refused file is not tried again on each lookup; the
    // store then starts out empty.
    FLoaded = true;
    std::optional<std::string> bytes = ReadCacheFile(FPath, kMaxGlyphStoreBytes);
    std::optional<GlyphStoreData> read = bytes ? ParseGlyphs(*bytes) : std::nullopt;
    // An empty std::function throws when called, hence the test of FLibrariesHold before its use.
    if (!read || !FLibrariesHold || !FLibrariesHold(read->Rasteriser)) return;
    FData = std::move(*read);
    FStale.assign(FData.Faces.size(), false);
    // Fonts keep their index for as long as the store lives, so this map is filled here and left
    // alone by Reindex.
    for (size_t i = 0; i < FData.Fonts.size(); ++i) FFontOf.emplace(FData.Fonts[i].Attributes, int32_t(i));
    Reindex();
}

void GlyphStore::Confirm(const std::string& libraries) {
    if (!Usable()) return;
    if (!FLoaded) Load();
    if (FData.Rasteriser == libraries) return;
    // Without faces there can be no glyphs, fonts or lines either, so nothing depends on the old
    // record and the new one is taken. Otherwise clearing the path makes Usable() false, and
    // lookups and additions do nothing from then on.
    if (FData.Faces.empty()) FData.Rasteriser = libraries;
    else FPath.clear();
}

// Needed after items are erased, since the maps hold positions in the vectors. The byte totals are
// counted again in the same pass.
void GlyphStore::Reindex() {
    FGlyphOf.clear();
    FBytes = 0;
    for (size_t i = 0; i < FData.Glyphs.size(); ++i) {
        const StoredGlyph& g = FData.Glyphs[i];
        FGlyphOf[KeyOf(g.Face, g.Id, g.Phase)] = i;
        FBytes += CostOf(g);
    }
    FLineOf.clear();
    FLineBytes = 0;
    for (size_t i = 0; i < FData.Lines.size(); ++i) {
        const StoredLine& l = FData.Lines[i];
        FLineOf[LineKey(l.Font, l.Text)] = i;
        FLineBytes += CostOf(l);
    }
}

void GlyphStore::Trim() {
    DropOldest(FData.Glyphs, FBytes, kMaxStoredGlyphs, kMaxGlyphStoreBytes);
    Reindex();
}

void GlyphStore::TrimLines() {
    DropOldest(FData.Lines, FLineBytes, kMaxStoredLines, kMaxStoredLineBytes);
    Reindex();
}

int32_t GlyphStore::FaceIndex(const StoredFace& face) {
    if (!FLoaded) Load();
    // The answer for a key is remembered, -1 included, so the stamp is compared on the first
    // lookup only and a font file changed later in the run goes unnoticed.
    auto [it, added] = FFaceOf.try_emplace(face.Key, -1);
    if (!added) return it->second;
    for (size_t i = 0; i < FData.Faces.size(); ++i) {
        if (FData.Faces[i].Key != face.Key || FStale[i]) continue;
        if (FData.Faces[i].Stamp == face.Stamp) it->second = int32_t(i);
        else FStale[i] = true;  // its file changed: its glyphs, fonts and lines go at the next save
        break;
    }
    return it->second;
}

int32_t GlyphStore::FaceSlot(const StoredFace& face) {
    if (face.Key.empty() || face.Key.size() > kMaxStoredField || face.Stamp.Path.size() > kMaxStoredField ||
        !face.Stamp.Exists)
        return -1;
    int32_t index = FaceIndex(face);
    if (index >= 0) return index;
    // Stale faces still take up places here until the next run, because removing one would shift
    // the indexes that glyphs and fonts hold.
    if (FData.Faces.size() >= kMaxStoredFaces) return -1;
    index = int32_t(FData.Faces.size());
    FData.Faces.push_back(face);
    FStale.push_back(false);
    // Replaces the -1 that FaceIndex has just remembered for this key; otherwise the new face
    // would not be found again.
    FFaceOf[face.Key] = index;
    return index;
}

// The pointer leads into FData.Glyphs, so it holds only until the next Add, which may move or drop
// the images.
const GlyphImage* GlyphStore::Find(const StoredFace& face, uint32_t id, int32_t phase) {
    if (!Usable() || face.Key.empty()) return nullptr;
    const int32_t index = FaceIndex(face);
    if (index < 0) return nullptr;
    auto it = FGlyphOf.find(KeyOf(size_t(index), id, phase));
    return it == FGlyphOf.end() ? nullptr : &FData.Glyphs[it->second].Image;
}

void GlyphStore::Add(const StoredFace& face, uint32_t id, int32_t phase, const GlyphImage& image) {
    // The image is tested before FaceSlot runs, so a refused glyph does not leave a new face
    // behind.
    if (!Usable() || !Fits(image) || phase < 0 || phase >= kSubpixelPhases) return;
    const int32_t index = FaceSlot(face);
    if (index < 0) return;
    const uint64_t key = KeyOf(size_t(index), id, phase);
    if (FGlyphOf.contains(key)) return;
    // The size before push_back is the position the new glyph will get.
    FGlyphOf[key] = FData.Glyphs.size();
    FData.Glyphs.push_back({uint16_t(index), id, uint8_t(phase), image});
    FBytes += CostOf(FData.Glyphs.back());
    FAdded = true;
    if (FData.Glyphs.size() > kMaxStoredGlyphs || FBytes > kMaxGlyphStoreBytes) Trim();
}

int32_t GlyphStore::FindFont(std::string_view attributes, const std::function<StoredFace(int32_t em)>& keyFor) {
    if (!Usable()) return -1;
    if (!FLoaded) Load();
    auto it = FFontOf.find(std::string(attributes));
    if (it == FFontOf.end()) return -1;
    const StoredFont& font = FData.Fonts[size_t(it->second)];
    // The font counts only if today's match, at the stored em, is the very face it was kept with.
    // A changed or unknown face gives -1, which no stored index equals.
    return FaceIndex(keyFor(font.Em)) == int32_t(font.Face) ? it->second : -1;
}

int32_t GlyphStore::AddFont(std::string_view attributes, const StoredFace& face, int32_t em,
                            const LineMetrics& metrics) {
    // Face is 0 just for the check of the metrics and gets its real index once FaceSlot has found
    // or added the face.
    StoredFont font{std::string(attributes), 0, em, metrics};
    if (!Usable() || attributes.size() > kMaxStoredField || !Fits(font)) return -1;
    const int32_t faceIndex = FaceSlot(face);
    if (faceIndex < 0) return -1;
    font.Face = uint16_t(faceIndex);
    FAdded = true;
    if (auto it = FFontOf.find(font.Attributes); it != FFontOf.end()) {
        // The attributes match another face now: what was laid out in the old one goes.
        const int32_t index = it->second;
        // The font keeps its index, so its lines have to go: their keys hold that index and would
        // return layouts made with the old face.
        FData.Fonts[size_t(index)] = std::move(font);
        std::erase_if(FData.Lines, [index](const StoredLine& l) { return l.Font == index; });
        Reindex();
        return index;
    }
    if (FData.Fonts.size() >= kMaxStoredFonts) return -1;
    const auto index = int32_t(FData.Fonts.size());
    FFontOf.emplace(font.Attributes, index);
    FData.Fonts.push_back(std::move(font));
    return index;
}

// Does not load the file: an index of 0 or more comes from FindFont or AddFont, which have done
// so. A font that was not kept passes -1 and gets nothing. The pointer holds until the next
// AddLine or AddFont.
const LineLayout* GlyphStore::FindLine(int32_t font, std::string_view text) const {
    if (font < 0 || !Usable()) return nullptr;
    auto it = FLineOf.find(LineKey(size_t(font), text));
    return it == FLineOf.end() ? nullptr : &FData.Lines[it->second].Layout;
}

void GlyphStore::AddLine(int32_t font, std::string_view text, const LineLayout& layout) {
    // The font must exist already, since its index is stored in the line and Save uses it to look
    // up the new number.
    if (!Usable() || font < 0 || size_t(font) >= FData.Fonts.size() || !Fits(text, layout)) return;
    std::string key = LineKey(size_t(font), text);
    if (FLineOf.contains(key)) return;
    FLineOf.emplace(std::move(key), FData.Lines.size());
    FData.Lines.push_back({uint16_t(font), std::string(text), layout});
    FLineBytes += CostOf(FData.Lines.back());
    FAdded = true;
    if (FData.Lines.size() > kMaxStoredLines || FLineBytes > kMaxStoredLineBytes) TrimLines();
}

bool GlyphStore::Save() {
    if (!FAdded) return true;
    // Cleared before the write, so a failed save is not repeated until something more is added.
    FAdded = false;
    if (!Usable() || FData.Rasteriser.empty()) return false;
    // Stale faces go with their glyphs, fonts and lines; past the bounds, the oldest glyphs and
    // lines go first.
    GlyphStoreData out;
    out.Rasteriser = FData.Rasteriser;
    // Maps old face indexes to new ones, with -1 for those dropped: if face 1 of three is stale,
    // the result is 0, -1, 1.
    std::vector<int32_t> faceTo(FData.Faces.size(), -1);
    for (size_t i = 0; i < FData.Faces.size(); ++i) {
        if (FStale[i]) continue;
        faceTo[i] = int32_t(out.Faces.size());
        out.Faces.push_back(FData.Faces[i]);
    }
    std::vector<int32_t> fontTo(FData.Fonts.size(), -1);
    for (size_t i = 0; i < FData.Fonts.size(); ++i) {
        if (faceTo[FData.Fonts[i].Face] < 0) continue;
        fontTo[i] = int32_t(out.Fonts.size());
        out.Fonts.push_back(FData.Fonts[i]);
        out.Fonts.back().Face = uint16_t(faceTo[FData.Fonts[i].Face]);
    }
    size_t lineBytes = 0;
    // Walks from the newest line back, so the bounds cut off the oldest; the reverse below
    // restores the order of oldest first.
    for (auto it = FData.Lines.rbegin(); it != FData.Lines.rend() && out.Lines.size() < kMaxStoredLines; ++it) {
        if (fontTo[it->Font] < 0) continue;
        if (lineBytes + CostOf(*it) > kMaxStoredLineBytes) break;
        lineBytes += CostOf(*it);
        out.Lines.push_back(*it);
        out.Lines.back().Font = uint16_t(fontTo[it->Font]);
    }
    std::reverse(out.Lines.begin(), out.Lines.end());
    // Measures all but the glyphs, with the magic line, counts and checksum included. Adding
    // CostOf for each glyph kept then gives the exact size of the file.
    size_t bytes = SerializeGlyphs(out).size();
    std::vector<const StoredGlyph*> kept;
    for (auto it = FData.Glyphs.rbegin(); it != FData.Glyphs.rend() && kept.size() < kMaxStoredGlyphs; ++it) {
        if (faceTo[it->Face] < 0) continue;
        const size_t cost = CostOf(*it);
        if (bytes + cost > kMaxGlyphStoreBytes) break;
        bytes += cost;
        // Pointers avoid copying images during the selection; they stay valid because FData is not
        // changed in this method.
        kept.push_back(&*it);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        StoredGlyph g = **it;
        g.Face = uint16_t(faceTo[g.Face]);
        out.Glyphs.push_back(std::move(g));
    }
    return WriteCacheFile(FPath, SerializeGlyphs(out));
}

}  // namespace plat::text

}  // namespace orbel
