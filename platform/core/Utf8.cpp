/*
 * Walks text with Next, which moves the index itself, so the loops have no step of their own, and
 * writes code points as a lead byte plus six-bit groups.
 */
#include "platform/core/Utf8.h"

namespace orbel::utf8 {

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();)
        if (!Next(s, i)) return false;
    return true;
}

size_t Encode(uint32_t cp, char* out) {
    const auto byte = [](uint32_t b) { return static_cast<char>(static_cast<unsigned char>(b)); };
    if (cp < 0x80) {
        out[0] = byte(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = byte(0xC0 | (cp >> 6));
        out[1] = byte(0x80 | (cp & 0x3F));
        return 2;
    }
    // Tested only here because the shorter forms lie below 0xD800, where the surrogates start.
    if (!IsScalarValue(cp)) return 0;
    if (cp < 0x10000) {
        // U+20AC gives 0xE2, 0x82, 0xAC: its top 4 bits, then two groups of 6.
        out[0] = byte(0xE0 | (cp >> 12));
        out[1] = byte(0x80 | ((cp >> 6) & 0x3F));
        out[2] = byte(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (cp >> 18));
    out[1] = byte(0x80 | ((cp >> 12) & 0x3F));
    out[2] = byte(0x80 | ((cp >> 6) & 0x3F));
    out[3] = byte(0x80 | (cp & 0x3F));
    return 4;
}

void Append(std::string& out, uint32_t cp) {
    char bytes[4];
    out.append(bytes, Encode(cp, bytes));
}

std::optional<std::string> ToLatin1(std::string_view s) {
    std::string out;
    // Each code point yields one byte, so the result is never longer than s.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const std::optional<uint32_t> cp = Next(s, i);
        if (!cp || *cp > 0xFF) return std::nullopt;
        out += static_cast<char>(static_cast<unsigned char>(*cp));
    }
    return out;
}

}  // namespace orbel::utf8
