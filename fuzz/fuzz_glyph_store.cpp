// Fuzz target for the file of glyphs, fonts and lines kept between runs: arbitrary bytes are
// parsed as the file read back from disk, as they are and sealed with a good checksum (so that
// the checks behind it are reached). Anything malformed must be refused without a crash, a hang
// or a leak; bytes that parse must write back to bytes that are the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/graphics/CacheFiles.h"
#include "platform/graphics/GlyphStore.h"

using namespace orbel;

namespace {

void Check(std::string_view bytes) {
    const std::optional<plat::text::GlyphStoreData> parsed = plat::text::ParseGlyphs(bytes);
    if (parsed && plat::text::SerializeGlyphs(*parsed) != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    std::string sealed(bytes);
    const uint64_t sum = plat::text::Fnv1a(sealed);
    for (int i = 0; i < 8; ++i) sealed += static_cast<char>((sum >> (8 * i)) & 0xFF);
    Check(sealed);
    return 0;
}
