// The engine: one loaded font per set of font attributes, and the library they share.
#include "platform/graphics/TextEngine.h"

#include <atomic>
#include <functional>

#include "platform/core/ProgramObjects.h"
#include "platform/graphics/TextLibrary.h"

namespace orbel {

namespace plat::text {

namespace {
// Distinct specifications kept before the cache starts over.
constexpr size_t kMaxFonts = 64;
std::atomic<bool> gFontconfigShared{false};
std::atomic<TextEngine*> gEngine{nullptr};  // while it exists
}  // namespace

// Only sets a flag, so it works before the engine exists as well as after; the destructor reads it
// and passes the request on.
void TextEngine::ShareFontconfig() { gFontconfigShared = true; }

TextEngine& TextEngine::Instance() {
    static TextEngine& engine = ProgramObjects::Instance().Adopt(std::unique_ptr<TextEngine>(new TextEngine));
    return engine;
}

TextEngine::TextEngine() : FLibrary(std::make_unique<Library>()) { gEngine = this; }

TextEngine::~TextEngine() {
    gEngine = nullptr;
    FLastSpec = nullptr;
    FLastFont = nullptr;
    FFonts.clear();  // faces go before the library that made them
    // Has to come before the reset below, which destroys the shaper that this call reaches.
    if (gFontconfigShared) FLibrary->ShareFontconfig();
    FLibrary.reset();
}

void TextEngine::KeepForNextStart() {
    // Reads the pointer instead of calling Instance(), which would create an engine just to save
    // nothing.
    TextEngine* engine = gEngine;
    if (!engine) return;
    auto lock = engine->Lock();
    engine->FLibrary->KeepForNextStart();
}

size_t TextEngine::SpecHash::operator()(const TFontSpec& s) const noexcept {
    size_t h = std::hash<std::string>{}(s.Name);
    // Going through uint32_t keeps a negative height from being sign-extended: -12 becomes
    // 0xFFFFFFF4 before the shift.
    h ^= (static_cast<size_t>(static_cast<uint32_t>(s.Height)) << 16) ^ (size_t(s.Style) << 8) ^ s.Charset;
    return h;
}

// The caller holds Lock(). The returned font lasts until a call with a new specification finds 64
// already cached, which destroys them all.
LoadedFont& TextEngine::FontFor(const TFontSpec& font) {
    if (FLastSpec && *FLastSpec == font) return *FLastFont;
    auto it = FFonts.find(font);
    if (it == FFonts.end()) {
        if (FFonts.size() >= kMaxFonts) {
            FLastSpec = nullptr;
            FLastFont = nullptr;
            FFonts.clear();
        }
        it = FFonts.emplace(font, std::make_unique<LoadedFont>(*FLibrary, font)).first;
    }
    // Both pointers survive a rehash, because unordered_map never moves its elements; the clear
    // above and the destructor reset them before the entries go.
    FLastSpec = &it->first;
    FLastFont = it->second.get();
    return *FLastFont;
}

std::vector<LaidGlyph> LayOutLine(const TFontSpec& font, std::string_view text) {
    TextEngine& engine = TextEngine::Instance();
    auto lock = engine.Lock();
    LoadedFont& f = engine.FontFor(font);
    std::vector<LaidGlyph> out;
    for (const PlacedGlyph& g : f.Layout(text).Glyphs) out.push_back({g.Id, f.FaceFile(g.Face), g.X, g.Advance, g.Cluster});
    return out;
}

}  // namespace plat::text

}  // namespace orbel
