#include "platform/graphics/GlyphStore.h"

#include <algorithm>

#include "platform/graphics/CacheFiles.h"

namespace orbel {

namespace plat::text {

namespace {

constexpr std::string_view kMagic = "orbel-glyphs 1\n";

class Writer {
public:
    void Int(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) FOut += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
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
        for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(FIn[FAt + size_t(i)])) << (8 * i);
        FAt += size_t(bytes);
        return v;
    }
    std::string Text() {
        const size_t n = Int(2);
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

bool Fits(const GlyphImage& g) {
    return g.Width >= 0 && g.Height >= 0 && g.Width <= kMaxStoredGlyphSide && g.Height <= kMaxStoredGlyphSide &&
           g.Coverage.size() == size_t(g.Width) * size_t(g.Height);
}

}  // namespace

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
        w.Int(uint32_t(g.Image.Left), 4);
        w.Int(uint32_t(g.Image.Top), 4);
        w.Int(uint32_t(g.Image.Width), 1);
        w.Int(uint32_t(g.Image.Height), 1);
        w.Bytes(g.Image.Coverage);
    }
    w.Int(Fnv1a(w.Out()), 8);
    return std::move(w.Out());
}

std::optional<GlyphStoreData> ParseGlyphs(std::string_view bytes) {
    if (bytes.size() > kMaxGlyphStoreBytes || bytes.size() < kMagic.size() + 8 || !bytes.starts_with(kMagic))
        return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader check(bytes.substr(body.size()));
    if (check.Int(8) != Fnv1a(body)) return std::nullopt;
    Reader r(body.substr(kMagic.size()));
    GlyphStoreData data;
    data.Rasteriser = r.Text();
    const size_t faces = r.Int(2);
    if (faces > kMaxStoredFaces) return std::nullopt;
    for (size_t i = 0; i < faces && r.Ok(); ++i) {
        StoredFace f;
        f.Key = r.Text();
        f.Stamp.Kind = FileStamp::Role::Font;
        f.Stamp.Path = r.Text();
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
        if (g.Face >= data.Faces.size() || g.Phase >= kSubpixelPhases || g.Image.Width > kMaxStoredGlyphSide ||
            g.Image.Height > kMaxStoredGlyphSide ||
            !r.Bytes(g.Image.Coverage, size_t(g.Image.Width) * size_t(g.Image.Height)))
            return std::nullopt;
        data.Glyphs.push_back(std::move(g));
    }
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return data;
}

// ---- the store ---------------------------------------------------------------------------------

void GlyphStore::Load() {
    FLoaded = true;
    std::optional<std::string> bytes = ReadCacheFile(FPath, kMaxGlyphStoreBytes);
    std::optional<GlyphStoreData> read = bytes ? ParseGlyphs(*bytes) : std::nullopt;
    if (!read || read->Rasteriser != FData.Rasteriser) return;
    FData = std::move(*read);
    FStale.assign(FData.Faces.size(), false);
    Reindex();
}

void GlyphStore::Reindex() {
    FGlyphOf.clear();
    FBytes = 0;
    for (size_t i = 0; i < FData.Glyphs.size(); ++i) {
        const StoredGlyph& g = FData.Glyphs[i];
        FGlyphOf[KeyOf(g.Face, g.Id, g.Phase)] = i;
        FBytes += CostOf(g);
    }
}

void GlyphStore::Trim() {
    size_t drop = 0;
    for (size_t bytes = FBytes; drop < FData.Glyphs.size() &&
                                (FData.Glyphs.size() - drop > kMaxStoredGlyphs / 2 || bytes > kMaxGlyphStoreBytes / 2);
         ++drop)
        bytes -= CostOf(FData.Glyphs[drop]);
    FData.Glyphs.erase(FData.Glyphs.begin(), FData.Glyphs.begin() + std::ptrdiff_t(drop));
    Reindex();
}

int32_t GlyphStore::FaceIndex(const StoredFace& face) {
    if (!FLoaded) Load();
    auto [it, added] = FFaceOf.try_emplace(face.Key, -1);
    if (!added) return it->second;
    for (size_t i = 0; i < FData.Faces.size(); ++i) {
        if (FData.Faces[i].Key != face.Key || FStale[i]) continue;
        if (FData.Faces[i].Stamp == face.Stamp) it->second = int32_t(i);
        else FStale[i] = true;  // its file changed: its glyphs go at the next save
        break;
    }
    return it->second;
}

const GlyphImage* GlyphStore::Find(const StoredFace& face, uint32_t id, int32_t phase) {
    if (FPath.empty() || face.Key.empty()) return nullptr;
    const int32_t index = FaceIndex(face);
    if (index < 0) return nullptr;
    auto it = FGlyphOf.find(KeyOf(size_t(index), id, phase));
    return it == FGlyphOf.end() ? nullptr : &FData.Glyphs[it->second].Image;
}

void GlyphStore::Add(const StoredFace& face, uint32_t id, int32_t phase, const GlyphImage& image) {
    if (FPath.empty() || face.Key.empty() || face.Key.size() > kMaxStoredField ||
        face.Stamp.Path.size() > kMaxStoredField || !face.Stamp.Exists || !Fits(image) || phase < 0 ||
        phase >= kSubpixelPhases)
        return;
    int32_t index = FaceIndex(face);
    if (index < 0) {
        if (FData.Faces.size() >= kMaxStoredFaces) return;
        index = int32_t(FData.Faces.size());
        FData.Faces.push_back(face);
        FStale.push_back(false);
        FFaceOf[face.Key] = index;
    }
    const uint64_t key = KeyOf(size_t(index), id, phase);
    if (FGlyphOf.contains(key)) return;
    FGlyphOf[key] = FData.Glyphs.size();
    FData.Glyphs.push_back({uint16_t(index), id, uint8_t(phase), image});
    FBytes += CostOf(FData.Glyphs.back());
    FAdded = true;
    if (FData.Glyphs.size() > kMaxStoredGlyphs || FBytes > kMaxGlyphStoreBytes) Trim();
}

bool GlyphStore::Save() {
    if (!FAdded) return true;
    FAdded = false;
    // Stale faces and their glyphs go; past the bounds, the oldest glyphs go first.
    GlyphStoreData out;
    out.Rasteriser = FData.Rasteriser;
    std::vector<int32_t> renumbered(FData.Faces.size(), -1);
    for (size_t i = 0; i < FData.Faces.size(); ++i) {
        if (FStale[i]) continue;
        renumbered[i] = int32_t(out.Faces.size());
        out.Faces.push_back(FData.Faces[i]);
    }
    size_t bytes = SerializeGlyphs(out).size();
    std::vector<const StoredGlyph*> kept;
    for (auto it = FData.Glyphs.rbegin(); it != FData.Glyphs.rend() && kept.size() < kMaxStoredGlyphs; ++it) {
        if (renumbered[it->Face] < 0) continue;
        const size_t cost = CostOf(*it);
        if (bytes + cost > kMaxGlyphStoreBytes) break;
        bytes += cost;
        kept.push_back(&*it);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        StoredGlyph g = **it;
        g.Face = uint16_t(renumbered[g.Face]);
        out.Glyphs.push_back(std::move(g));
    }
    return WriteCacheFile(FPath, SerializeGlyphs(out));
}

}  // namespace plat::text

}  // namespace orbel
