// A font loaded for drawing: its em and metrics, its laid-out lines and its glyphs. What earlier
// runs kept (GlyphStore) answers first; the shaping module opens the font's faces only when
// something is asked for that was not kept.
#include <algorithm>
#include <climits>
#include <functional>
#include <unordered_map>

#include "platform/graphics/FontMatching.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextLibrary.h"

namespace orbel {

namespace plat::text {

namespace {

// Laid-out lines kept per font before the cache starts over; a user interface draws a few
// dozen. The glyph bound keeps long lines from filling it.
constexpr size_t kMaxLayouts = 512;
constexpr size_t kMaxLayoutGlyphs = 1u << 16;

}  // namespace

int32_t PixelWidth(int64_t advance) {
    constexpr int64_t kMax = INT32_MAX / 4;
    return static_cast<int32_t>(std::clamp<int64_t>((std::min(advance, INT64_MAX / 2) + 63) / 64, 0, kMax));
}

int32_t LineLayout::Width() const { return PixelWidth(Advance); }

struct LoadedFont::Impl {
    Library* Lib = nullptr;
    TFontSpec Wanted;
    int32_t Em = 0;
    MatchResult Match;    // the matched face
    StoredFace Stored;    // how the glyph store knows it
    uint64_t Serial = 0;  // its serial in the glyph cache
    int32_t Kept = -1;    // the font's index in the glyph store; -1: not kept

    // The faces as the shaping module opened them; null until something not kept is asked
    // for, or when the matched face does not open.
    std::unique_ptr<ShapedFont> Shaped;
    bool OpenTried = false;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, LineLayout, StringHash, std::equal_to<>> Layouts;
    size_t LayoutGlyphs = 0;  // glyphs held by Layouts
    LineLayout Window;        // the last part laid out of a long line

    // The faces, opened on first need; null when they do not open.
    ShapedFont* Open() {
        if (!OpenTried) {
            OpenTried = true;
            if (Shaper* shaper = Lib->Shaping()) Shaped = shaper->Open(Wanted, Match, Em, Serial).Font;
            if (!Shaped) Lib->ReportNoFont();
        }
        return Shaped.get();
    }
};

LoadedFont::LoadedFont(Library& lib, const TFontSpec& font) : FImpl(std::make_unique<Impl>()), FStyle(font.Style) {
    Impl& d = *FImpl;
    d.Lib = &lib;
    d.Wanted = font;
    d.Serial = lib.NextFaceSerial++;
    MatchResult match = MatchSpec(lib, font, true);
    const std::string attributes = AttributesKey(font);
    // Kept from an earlier run with the same match and an unchanged file: nothing is opened now.
    StoredFace keptFace;
    const int32_t kept =
        lib.Stored.FindFont(attributes, [&](int32_t em) { return keptFace = StoredFaceOf(match, em); });
    if (kept >= 0) {
        const StoredFont& stored = lib.Stored.Font(kept);
        d.Em = FEm = stored.Em;
        FMetrics = stored.Metrics;
        FFile = match.File;
        d.Kept = kept;
        d.Stored = std::move(keptFace);
        d.Match = std::move(match);
        return;
    }
    // The size and the line's metrics follow the matched face's design; without a face they
    // are estimated.
    d.OpenTried = true;
    Shaper* shaper = lib.Shaping();
    OpenedFont opened;
    if (shaper) opened = shaper->Open(font, match, 0, d.Serial);
    // A remembered face that no longer opens is matched afresh.
    if (shaper && !opened.Font && match.FromCache) {
        match = MatchSpec(lib, font, false);
        opened = shaper->Open(font, match, 0, d.Serial);
    }
    if (!opened.Sized) {
        const DesignMetrics estimated;
        opened.Em = EmFor(font.Height, estimated);
        opened.Metrics = LineMetricsFor(font.Height, opened.Em, estimated);
    }
    d.Em = FEm = opened.Em;
    FMetrics = opened.Metrics;
    FFile = match.File;
    d.Match = std::move(match);
    if (!opened.Font) {
        lib.ReportNoFont();
        return;
    }
    d.Stored = opened.Font->FaceAt(0).Stored;
    d.Kept = lib.Stored.AddFont(attributes, d.Stored, FEm, FMetrics);
    d.Shaped = std::move(opened.Font);
}

LoadedFont::~LoadedFont() = default;

const std::string& LoadedFont::FaceFile(uint16_t face) const {
    static const std::string kNone;
    if (FImpl->Shaped) return face < FImpl->Shaped->FaceCount() ? FImpl->Shaped->FaceAt(face).File : kNone;
    return face == 0 && !FImpl->OpenTried ? FFile : kNone;
}

int64_t LoadedFont::Measure(std::string_view text) {
    if (text.size() <= kMaxExactLineBytes) return Layout(text).Advance;
    ShapedFont* shaped = FImpl->Open();
    return shaped ? shaped->MeasureLong(text) : 0;
}

const LineLayout& LoadedFont::Layout(std::string_view text, int64_t visibleFrom, int64_t visibleTo) {
    Impl& d = *FImpl;
    if (text.size() > kMaxExactLineBytes) {
        ShapedFont* shaped = d.Open();
        d.Window = shaped ? shaped->LayOutWindow(text, visibleFrom, visibleTo) : LineLayout{};
        return d.Window;
    }
    auto it = d.Layouts.find(text);
    if (it != d.Layouts.end()) return it->second;
    LineLayout layout;
    if (text.empty()) {
        // nothing to lay out
    } else if (const LineLayout* kept = d.Lib->Stored.FindLine(d.Kept, text)) {
        layout = *kept;
    } else if (ShapedFont* shaped = d.Open()) {
        layout = shaped->LayOut(text);
        d.Lib->Stored.AddLine(d.Kept, text, layout);
    }
    if (d.Layouts.size() >= kMaxLayouts || d.LayoutGlyphs + layout.Glyphs.size() > kMaxLayoutGlyphs) {
        d.Layouts.clear();
        d.LayoutGlyphs = 0;
    }
    d.LayoutGlyphs += layout.Glyphs.size();
    return d.Layouts.emplace(std::string(text), std::move(layout)).first->second;
}

const GlyphImage& LoadedFont::Glyph(uint16_t face, uint32_t id, int32_t phase) {
    static const GlyphImage kNone;
    Impl& d = *FImpl;
    // The matched face is known before it opens; fallback faces only once they are.
    if (face != 0 && (!d.Shaped || face >= d.Shaped->FaceCount())) return kNone;
    const FaceInfo* info = face != 0 ? &d.Shaped->FaceAt(face) : nullptr;
    const GlyphKey key{info ? info->Serial : d.Serial, id, phase};
    GlyphCache& cache = d.Lib->Glyphs;
    if (const GlyphImage* image = cache.Find(key)) return *image;
    GlyphStore& store = d.Lib->Stored;
    const StoredFace& stored = info ? info->Stored : d.Stored;
    if (const GlyphImage* kept = store.Find(stored, id, phase)) return cache.Add(key, *kept);
    ShapedFont* shaped = d.Open();
    if (!shaped) return kNone;
    GlyphImage image = shaped->Rasterise(face, id, phase);
    store.Add(stored, id, phase, image);
    return cache.Add(key, std::move(image));
}

}  // namespace plat::text

}  // namespace orbel
