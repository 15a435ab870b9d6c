// Fuzz target for the font match cache's file: arbitrary bytes are parsed as the file read back
// from disk. Anything malformed must be refused without a crash, a hang or a leak; a text that
// parses must write back to a text that parses to the same data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/graphics/FontMatchCache.h"

using namespace orbel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<plat::text::FontMatchData> parsed = plat::text::ParseFontMatches(text);
    if (!parsed) return 0;
    const std::optional<plat::text::FontMatchData> again =
        plat::text::ParseFontMatches(plat::text::SerializeFontMatches(*parsed));
    if (!again || !(*again == *parsed)) std::abort();
    return 0;
}
