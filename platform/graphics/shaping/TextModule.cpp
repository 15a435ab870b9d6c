// The shaping module's entry point (TextModule.h): the one symbol it exports, and the shaper it
// hands out.
#include "platform/graphics/TextModule.h"

#include "platform/graphics/shaping/FontQuery.h"
#include "platform/graphics/shaping/ShapingFont.h"
#include "platform/graphics/shaping/ShapingLibrary.h"

namespace orbel {

namespace plat::text {

namespace {

// Every call goes through one ShapingLibrary, and each font opened here keeps a plain pointer to
// it, so the shaper has to outlive its fonts.
class ModuleShaper final : public Shaper {
public:
    explicit ModuleShaper(uint64_t* nextSerial) : FLib(nextSerial) {}

    std::string Libraries() override { return LoadedLibraries(); }

    std::optional<CachedMatch> Match(std::span<const std::string_view> families, const TFontSpec& font,
                                     bool* keep) override {
        return MatchFont(FLib, families, font, keep);
    }

    // Reads the fontconfig configuration if nothing has yet; the list stays empty when that fails.
    const std::vector<FileStamp>& Dependencies() override { return FLib.Dependencies(); }

    OpenedFont Open(const TFontSpec& font, const MatchResult& match, int32_t em, uint64_t serial) override {
        return ShapingFont::Open(FLib, font, match, em, serial);
    }

    // Looked at only when FLib is destroyed: once set, FcFini is skipped, while the sorted lists
    // and the configuration are still released.
    void ShareFontconfig() override { FLib.FontconfigShared = true; }

private:
    ShapingLibrary FLib;
};

}  // namespace

}  // namespace plat::text

}  // namespace orbel

using orbel::plat::text::Shaper;

extern "C" __attribute__((visibility("default"))) Shaper* orbel_create_text_shaper(int version, uint64_t* nextSerial,
                                                                                   std::string* why) {
    // Checked before anything is built, since the shaper keeps the counter's pointer; why may be
    // null.
    if (version != orbel::plat::text::kTextModuleVersion || !nextSerial) {
        if (why) *why = "the text module was built for another version of the program";
        return nullptr;
    }
    // Nothing here keeps the shaper, so it is the caller's to delete.
    return new orbel::plat::text::ModuleShaper(nextSerial);
}
