// The one UTF-8 module: what each sequence decodes to (well formed, overlong, surrogate,
// truncated, out of range, bytes that start nothing), encoding, and the Latin-1 form.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"

using namespace orbel;

namespace {

// Code points are widened to int64_t, so a negative marker cannot collide with a decoded value.
constexpr int64_t kInvalid = -1;

// The units Next reads from s: a code point, or kInvalid for one malformed byte.
std::vector<int64_t> Units(std::string_view s) {
    std::vector<int64_t> units;
    // Next advances i itself, by the whole sequence or by one malformed byte, which is why the
    // loop has no increment.
    for (size_t i = 0; i < s.size();) {
        const size_t before = i;
        const std::optional<uint32_t> cp = utf8::Next(s, i);
        EXPECT_GT(i, before) << "Next moves on";
        units.push_back(cp ? int64_t(*cp) : kInvalid);
    }
    return units;
}

TEST(Utf8Test, DecodesEachSequenceOrOneInvalidByte) {
    constexpr int64_t X = kInvalid;
    // A malformed sequence costs one invalid unit per byte, and decoding resumes at the very next
    // byte: E2 80 'A' gives X, X, 'A', so the letter is not swallowed. Some literals are split, as
    // in "\xFF" "b", because a hex escape would otherwise take the following b as another digit.
    // The NUL case passes its length, since a plain literal would end at the NUL.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<int64_t> units;
    } cases[] = {
        {"empty", "", {}},
        {"ASCII, NUL included", std::string("A\0z", 3), {'A', 0, 'z'}},
        {"shortest two-byte", "\xC2\x80", {0x80}},
        {"longest two-byte", "\xDF\xBF", {0x7FF}},
        {"shortest three-byte", "\xE0\xA0\x80", {0x800}},
        {"bullet", "\xE2\x80\xA2", {0x2022}},
        {"before the surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"after the surrogates", "\xEE\x80\x80", {0xE000}},
        {"U+FFFF", "\xEF\xBF\xBF", {0xFFFF}},
        {"shortest four-byte", "\xF0\x90\x80\x80", {0x10000}},
        {"last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"overlong NUL", "\xC0\x80", {X, X}},
        {"overlong two-byte", "\xC1\xBF", {X, X}},
        {"overlong three-byte", "\xE0\x9F\xBF", {X, X, X}},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", {X, X, X, X}},
        {"first surrogate", "\xED\xA0\x80", {X, X, X}},
        {"last surrogate", "\xED\xBF\xBF", {X, X, X}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {X, X, X, X}},
        {"lead 0xF5", "\xF5\x80\x80\x80", {X, X, X, X}},
        {"lead 0xF7", "\xF7\xBF\xBF\xBF", {X, X, X, X}},
        {"lead 0xF8 of an old five-byte form", "\xF8\x88\x80\x80\x80", {X, X, X, X, X}},
        {"lead 0xFC of an old six-byte form", "\xFC\x84\x80\x80\x80\x80", {X, X, X, X, X, X}},
        {"0xFE and 0xFF between letters", "a\xFE\xFF" "b", {'a', X, X, 'b'}},
        {"a lone continuation byte", "\x80" "a\xBF", {X, 'a', X}},
        {"two-byte cut by the end", "a\xC2", {'a', X}},
        {"three-byte cut by the end", "\xE2\x80", {X, X}},
        {"four-byte cut by the end", "\xF0\x9F\x98", {X, X, X}},
        {"three-byte cut by a letter", "\xE2\x80" "A", {X, X, 'A'}},
        {"a lead byte before a sequence", "\xC2\xC2\xA9", {X, 0xA9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Units(c.bytes), c.units);
        // Validity follows from the expected units, so the table needs no column for it: one
        // invalid unit anywhere makes the whole text invalid. The empty text has none and counts
        // as valid.
        const bool wellFormed = std::find(c.units.begin(), c.units.end(), kInvalid) == c.units.end();
        EXPECT_EQ(utf8::IsValid(c.bytes), wellFormed);
        std::vector<int64_t> replaced;
        // DecodeOrReplace must step exactly as Next does. F0 9F 98, cut by the end, therefore
        // becomes three U+FFFD, not one for the whole fragment.
        for (size_t i = 0; i < c.bytes.size();) replaced.push_back(utf8::DecodeOrReplace(c.bytes, i));
        std::vector<int64_t> expected = c.units;
        std::replace(expected.begin(), expected.end(), kInvalid, int64_t(0xFFFD));
        EXPECT_EQ(replaced, expected);
    }
}

// The length a lead byte announces, whatever follows it; a byte that starts nothing is one.
TEST(Utf8Test, SequenceLengthByLeadByte) {
    // Only the bit pattern of the lead counts. 0xC0 and 0xF7 announce 2 and 4 bytes although no
    // well-formed sequence starts with them, while continuation bytes (0x80 to 0xBF) and 0xF8
    // upwards give 1, so a caller stepping by this length still moves on.
    const struct {
        unsigned char lead;
        size_t length;
    } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
                 {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFB, 1}, {0xFC, 1}, {0xFE, 1}, {0xFF, 1}};
    for (const auto& c : cases) EXPECT_EQ(utf8::SequenceLength(c.lead), c.length) << std::hex << int(c.lead);
}

TEST(Utf8Test, EncodesScalarValuesOnly) {
    // Code point 0 needs std::string(1, '\0'): a "" literal would be empty and would mean that
    // nothing is written. The rows sit on both sides of each change of length, such as 0x7FF (DF
    // BF) and 0x800 (E0 A0 80), and of the surrogate range.
    const struct {
        uint32_t cp;
        std::string bytes;  // empty: not a scalar value, nothing is written
    } cases[] = {
        {0, std::string(1, '\0')}, {0x7F, "\x7F"},          {0x80, "\xC2\x80"},          {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},  {0xD7FF, "\xED\x9F\xBF"}, {0xD800, ""},                 {0xDFFF, ""},
        {0xE000, "\xEE\x80\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},           {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases) {
        // The leading "<" shows that Append adds to the text instead of replacing it, and that a
        // refused value such as 0xD800 leaves the text as it was.
        std::string appended = "<";
        utf8::Append(appended, c.cp);
        EXPECT_EQ(appended, "<" + c.bytes) << std::hex << c.cp;
        char out[4] = {'?', '?', '?', '?'};
        // Encode returns the number of bytes written, 0 for a value it refuses. The buffer gets no
        // terminator, so the next check takes its length from the expected bytes.
        EXPECT_EQ(utf8::Encode(c.cp, out), c.bytes.size()) << std::hex << c.cp;
        EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes);
    }
}

// Every scalar value survives encoding and decoding, taking exactly the bytes written.
TEST(Utf8Test, EveryScalarValueRoundTrips) {
    std::string text;
    for (uint32_t cp = 0; cp <= utf8::kMaxCodePoint; ++cp) {
        // Leaves out the surrogates, 0xD800 to 0xDFFF, which have no encoding to read back.
        if (!utf8::IsScalarValue(cp)) continue;
        text.clear();
        utf8::Append(text, cp);
        size_t i = 0;
        const std::optional<uint32_t> back = utf8::Next(text, i);
        // An empty optional compares unequal to any value, so a failed decode lands here too.
        // Returning at the first mismatch keeps a broken codec from reporting over a million
        // failures.
        if (back != cp || i != text.size()) {
            ADD_FAILURE() << "U+" << std::hex << cp << " came back as " << (back ? int64_t(*back) : -1);
            return;
        }
        ASSERT_EQ(utf8::SequenceLength(static_cast<unsigned char>(text[0])), text.size());
    }
}

TEST(Utf8Test, Latin1OnlyForWellFormedTextUpToU00FF) {
    // An empty result and no result differ: "" converts to an empty string, while nullopt means
    // the text cannot be converted. C3 A9 decodes to (3 << 6) | 0x29 = 0xE9 and becomes that
    // single byte; C4 80 is 0x100, one past the last value a byte can hold.
    const struct {
        std::string utf8;
        std::optional<std::string> latin1;
    } cases[] = {
        {"", ""},
        {"TOrbel Example", "TOrbel Example"},
        {"\xC2\x80\xC3\xA9\xC3\xBF", "\x80\xE9\xFF"},
        {"\xC4\x80", std::nullopt},            // U+0100
        {"A\xE2\x80\xA2", std::nullopt},       // the bullet
        {"\xC0\xA9", std::nullopt},            // overlong
        {"\xC3", std::nullopt},                // cut by the end
        {"\xFF", std::nullopt},                // starts nothing
        {"\xE9", std::nullopt},                // Latin-1 already, not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::ToLatin1(c.utf8), c.latin1) << c.utf8;
}

}  // namespace
