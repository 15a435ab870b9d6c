// A font loaded for drawing: its matched face at its pixel size, the metrics of its lines, and
// the caches of laid-out lines. The parts of its inside live beside it (LoadedFontImpl.h).
#include <algorithm>
#include <climits>

#include "platform/graphics/FontMatching.h"
#include "platform/graphics/LoadedFontImpl.h"

namespace orbel {

namespace plat::text {

int32_t PixelWidth(int64_t advance) {
    constexpr int64_t kMax = INT32_MAX / 4;
    return static_cast<int32_t>(std::clamp<int64_t>((std::min(advance, INT64_MAX / 2) + 63) / 64, 0, kMax));
}

int32_t LineLayout::Width() const { return PixelWidth(Advance); }

LoadedFont::LoadedFont(Library& lib, const TFontSpec& font) : FImpl(std::make_unique<Impl>()), FStyle(font.Style) {
    FImpl->Lib = &lib;
    FImpl->Wanted = font;
    FImpl->AsciiAdvance.fill(-1);
    std::string_view lang = CharsetLanguage(font.Charset);
    if (!lang.empty()) FImpl->Language = hb_language_from_string(lang.data(), static_cast<int>(lang.size()));
    MatchResult match = MatchSpec(lib, font, true);
    const std::string attributes = AttributesKey(font);
    // Kept from an earlier run with the same match and an unchanged file: nothing is opened now.
    StoredFace keptFace;
    const int32_t kept =
        lib.Stored.FindFont(attributes, [&](int32_t em) { return keptFace = StoredFaceOf(match, em); });
    if (kept >= 0) {
        const StoredFont& stored = lib.Stored.Font(kept);
        FImpl->Em = FEm = stored.Em;
        FMetrics = stored.Metrics;
        FFile = match.File;
        FImpl->Kept = kept;
        FImpl->Deferred = true;
        FImpl->DeferredStored = std::move(keptFace);
        FImpl->DeferredMatch = std::move(match);
        FImpl->DeferredSerial = lib.NextFaceSerial++;
        return;
    }
    // The size and the line's metrics follow the matched face's design; without a face they
    // are estimated.
    bool sized = false;
    auto size = [&](FT_Face face) {
        sized = true;
        const DesignMetrics design = DesignMetricsOf(face);
        FImpl->Em = FEm = EmFor(font.Height, design);
        FMetrics = LineMetricsFor(font.Height, FEm, design);
        return FEm;
    };
    std::unique_ptr<Face> face = OpenFace(lib, match, size);
    // A remembered face that no longer opens is matched afresh.
    if (!face && match.FromCache) {
        match = MatchSpec(lib, font, false);
        face = OpenFace(lib, match, size);
    }
    FFile = match.File;
    if (face) {
        FImpl->Kept = lib.Stored.AddFont(attributes, face->Stored, FEm, FMetrics);
        FImpl->Faces.push_back(std::move(face));
    } else if (!sized) {
        size(nullptr);
    }
    if (FImpl->Faces.empty()) lib.ReportNoFont();
}

bool LoadedFont::Impl::OpenDeferred() {
    if (!Deferred) return true;
    Deferred = false;
    std::unique_ptr<Face> face = OpenFace(*Lib, DeferredMatch, [this](FT_Face) { return Em; });
    if (!face) {
        Lib->ReportNoFont();
        return false;
    }
    face->Serial = DeferredSerial;
    Faces.insert(Faces.begin(), std::move(face));
    return true;
}

LoadedFont::~LoadedFont() = default;

const std::string& LoadedFont::FaceFile(uint16_t face) const {
    static const std::string kNone;
    if (face == 0 && FImpl->Deferred) return FFile;
    return face < FImpl->Faces.size() ? FImpl->Faces[face]->File : kNone;
}

int64_t LoadedFont::Measure(std::string_view text) {
    if (text.size() <= kMaxExactLineBytes) return Layout(text).Advance;
    FImpl->OpenDeferred();
    return FImpl->MeasureLong(text);
}

const LineLayout& LoadedFont::Layout(std::string_view text, int64_t visibleFrom, int64_t visibleTo) {
    Impl& d = *FImpl;
    if (text.size() > kMaxExactLineBytes) {
        d.OpenDeferred();
        d.LayOutWindow(text, visibleFrom, visibleTo);
        return d.Window;
    }
    auto it = d.Layouts.find(text);
    if (it != d.Layouts.end()) return it->second;
    LineLayout layout;
    if (const LineLayout* kept = d.Lib->Stored.FindLine(d.Kept, text)) {
        layout = *kept;
    } else {
        d.OpenDeferred();
        layout = d.LayOut(text);
        d.Lib->Stored.AddLine(d.Kept, text, layout);
    }
    if (d.Layouts.size() >= kMaxLayouts || d.LayoutGlyphs + layout.Glyphs.size() > kMaxLayoutGlyphs) {
        d.Layouts.clear();
        d.LayoutGlyphs = 0;
    }
    d.LayoutGlyphs += layout.Glyphs.size();
    return d.Layouts.emplace(std::string(text), std::move(layout)).first->second;
}

const GlyphImage& LoadedFont::Glyph(uint16_t faceIndex, uint32_t id, int32_t phase) {
    static const GlyphImage kNone;
    Impl& d = *FImpl;
    const bool deferred = d.Deferred && faceIndex == 0;
    if (!deferred && faceIndex >= d.Faces.size()) return kNone;
    const GlyphKey key{deferred ? d.DeferredSerial : d.Faces[faceIndex]->Serial, id, phase};
    GlyphCache& cache = d.Lib->Glyphs;
    if (const GlyphImage* image = cache.Find(key)) return *image;
    GlyphStore& store = d.Lib->Stored;
    if (const GlyphImage* kept = store.Find(deferred ? d.DeferredStored : d.Faces[faceIndex]->Stored, id, phase))
        return cache.Add(key, *kept);
    if (!d.OpenDeferred() || faceIndex >= d.Faces.size()) return kNone;
    const Face& face = *d.Faces[faceIndex];
    GlyphImage image = Rasterise(face, id, phase);
    store.Add(face.Stored, id, phase, image);
    return cache.Add(key, std::move(image));
}

}  // namespace plat::text

}  // namespace orbel
