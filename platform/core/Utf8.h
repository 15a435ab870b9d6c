#pragma once
// UTF-8 for the whole tree (internal): decoding, checking and encoding code points, the length a
// lead byte announces, and the Latin-1 form of a text.
//
// A sequence is well formed when its lead byte announces its length (0xxxxxxx: 1, 110xxxxx: 2,
// 1110xxxx: 3, 11110xxx: 4), that many continuation bytes (10xxxxxx) follow, and its code point
// is neither overlong (shorter form exists), a surrogate (U+D800..U+DFFF) nor above U+10FFFF.
// Anything else is one invalid unit of one byte: a continuation byte on its own, a lead byte
// 0xF8..0xFF, which announces no length, and the first byte of a malformed sequence. Decoding
// then goes on with the next byte, as a shaper reads such text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbel::utf8 {

inline constexpr uint32_t kReplacement = 0xFFFD;
inline constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// Whether cp can be written in UTF-8: at most U+10FFFF and not a surrogate.
constexpr bool IsScalarValue(uint32_t cp) { return cp <= kMaxCodePoint && (cp < 0xD800 || cp > 0xDFFF); }

// The length of the sequence lead starts, by its bit pattern alone: 1 to 4, and 1 for a byte
// that starts no sequence (a continuation byte, 0xF8..0xFF).
constexpr size_t SequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

// The code point of the well-formed sequence at s[i], moving i past it; nothing, with i moved on
// by one byte, when the sequence there is malformed. i must be below s.size().
inline std::optional<uint32_t> Next(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const size_t length = SequenceLength(lead);
    if (length == 1 || s.size() - i < length) {
        ++i;
        return std::nullopt;
    }
    uint32_t cp = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < kMinForLength[length] || !IsScalarValue(cp)) {
        ++i;
        return std::nullopt;
    }
    i += length;
    return cp;
}

// The code point at s[i] as Next reads it, U+FFFD for a malformed sequence.
inline uint32_t DecodeOrReplace(std::string_view s, size_t& i) { return Next(s, i).value_or(kReplacement); }

// Whether the whole of s is well formed.
bool IsValid(std::string_view s);

// Writes cp's sequence to out (room for four bytes) and returns its length; 0, writing nothing,
// for a value that is not a scalar value.
size_t Encode(uint32_t cp, char* out);
// Appends cp's sequence to out; nothing for a value that is not a scalar value.
void Append(std::string& out, uint32_t cp);

// The text in ISO 8859-1; nothing when it is malformed or holds a code point above U+00FF.
std::optional<std::string> ToLatin1(std::string_view s);

}  // namespace orbel::utf8
