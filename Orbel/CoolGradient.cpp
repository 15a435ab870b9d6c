#include "Orbel/Orbel.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"

namespace orbel {

// ---- Stored text ------------------------------------------------------------------------------

namespace {

// The field separator, U+2022 BULLET in UTF-8.
constexpr std::string_view kSeparator = "\xE2\x80\xA2";

// Byte length of the character starting at text[0]. The stored text counts its positions in
// characters, so a character is what its lead byte announces, cut at the text's end; a byte
// that starts no sequence is one character.
size_t CharLength(std::string_view text) {
    return std::min(utf8::SequenceLength(static_cast<unsigned char>(text[0])), text.size());
}

void DropChar(std::string_view& text) {
    if (!text.empty()) text.remove_prefix(CharLength(text));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A field's text as an error message quotes it: at most 60 bytes, cut at a character boundary.
std::string Quoted(std::string_view field) {
    constexpr size_t kMax = 60;
    if (field.size() <= kMax) return "'" + std::string(field) + "'";
    size_t n = 0;
    while (n < field.size() && n + CharLength(field.substr(n)) <= kMax) n += CharLength(field.substr(n));
    return "'" + std::string(field.substr(0, n)) + "...'";
}

// The number syntax of a field: leading blanks, then a signed decimal in the 32-bit range, or a
// hexadecimal pattern after "$", "x", "X", "0x" or "0X" (no sign) of at most 32 bits. Nothing
// may follow. Returns the 32-bit pattern, or nothing when the field breaks the syntax.
std::optional<uint32_t> ToNumber(std::string_view field) {
    std::string_view s = field;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);

    size_t prefix = 0;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) prefix = 1;
    else if (s.starts_with("0x") || s.starts_with("0X")) prefix = 2;
    if (prefix) {
        s.remove_prefix(prefix);
        if (s.empty()) return std::nullopt;
        uint64_t value = 0;
        for (char c : s) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + uint64_t(d);
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<uint32_t>(value);
    }

    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
        if (value > limit) return std::nullopt;
    }
    return negative ? static_cast<uint32_t>(0u - value) : static_cast<uint32_t>(value);
}

// Reads the stored text's fields one after another, each named in its errors by what it holds:
// "count", "stop 2 of 4: position", "stop 2 of 4: colour".
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : FRest(text) {}

    uint32_t Count() { return Read("count"); }
    uint32_t Position(uint32_t i, uint32_t n) { return Read(StopName(i, n) + "position"); }
    uint32_t Colour(uint32_t i, uint32_t n) { return Read(StopName(i, n) + "colour"); }

private:
    static std::string StopName(uint32_t i, uint32_t n) {
        return "stop " + std::to_string(uint64_t(i) + 1) + " of " + std::to_string(n) + ": ";
    }

    // Takes the next separator-terminated field off the front of the text and converts it. A
    // text without a separator left is read past its end: that is the range error.
    uint32_t Read(const std::string& name) {
        const size_t k = FRest.find(kSeparator);
        if (k == std::string_view::npos) {
            const std::string what = FRest.empty() ? name + " is missing: the text ends"
                                                   : name + " " + Quoted(FRest) + " has no '" + std::string(kSeparator) + "' after it";
            throw ERangeError(what + " (" + SRangeError + ")");
        }
        const std::string_view field = FRest.substr(0, k);
        const std::optional<uint32_t> value = ToNumber(field);
        if (!value) throw EConvertError(name + " " + Quoted(field) + " is not a valid integer value");
        FRest.remove_prefix(k + kSeparator.size());
        return *value;
    }

    std::string_view FRest;
};

}  // namespace

TCoolGradient::TCoolGradient() {
    SetCount(2);
    FPositions[0] = 0;
    FPositions[1] = 1000;
    FColors[0] = clBlack;
    FColors[1] = clBlack;
    FHorizontal = true;
}

TCoolGradient::~TCoolGradient() = default;

void TCoolGradient::SetCount(uint32_t N) {
    // Still the out-of-memory error the arrays would raise, but saying that the count is at fault.
    if (N > MaxCount)
        throw EOutOfMemory("Gradient count " + std::to_string(N) + " is too large (at most " +
                           std::to_string(MaxCount) + " stops)");
    if (N == 0) {
        // No stops: both arrays are released, not just emptied.
        std::vector<TColor>().swap(FColors);
        std::vector<uint32_t>().swap(FPositions);
    } else {
        FColors.resize(N, clBlack);
        FPositions.resize(N, 0);
    }
    FCount = N;
}

void TCoolGradient::ParseStoredString(std::string Text) {
    std::string_view rest = Text;
    if (!rest.empty()) {
        FHorizontal = rest.front() == 'H';
        DropChar(rest);  // the orientation
        DropChar(rest);  // one ignored character, by convention the separator
        FieldReader fields(rest);
        SetCount(fields.Count());
        for (uint32_t i = 0; i < FCount; ++i) {
            FPositions[i] = fields.Position(i, FCount);
            FColors[i] = static_cast<TColor>(fields.Colour(i, FCount));
        }
    }
    OnChange(this);
}

void TCoolGradient::SetStoredString(const std::string& Value) {
    FStoredString = Value;
    ParseStoredString(FStoredString);
    OnChange(this);
}

std::string TCoolGradient::Make(TGradientOrientation Orientation, std::span<const TGradientStop> Stops) {
    if (Stops.size() > MaxCount)
        throw EOutOfMemory("Gradient count " + std::to_string(Stops.size()) + " is too large (at most " +
                           std::to_string(MaxCount) + " stops)");
    const std::string separator(kSeparator);
    std::string text = Orientation == TGradientOrientation::Horizontal ? "H" : "V";
    text += separator + std::to_string(Stops.size()) + separator;
    // Every 32-bit pattern as the signed decimal the parser reads back to it.
    for (const TGradientStop& stop : Stops)
        text += std::to_string(static_cast<int32_t>(stop.Position)) + separator + std::to_string(stop.Color) + separator;
    return text;
}

void TCoolGradient::SetStops(TGradientOrientation Orientation, std::span<const TGradientStop> Stops) {
    SetStoredString(Make(Orientation, Stops));
}

std::vector<TGradientStop> TCoolGradient::Stops() const {
    std::vector<TGradientStop> stops;
    stops.reserve(FCount);
    for (uint32_t i = 0; i < FCount; ++i) stops.push_back({FPositions[i], FColors[i]});
    return stops;
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

TRIVERTEX Vertex(int32_t x, int32_t y, TColor color) {
    const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
    return {x, y, COLOR16(GetRValue(rgb) << 8), COLOR16(GetGValue(rgb) << 8), COLOR16(GetBValue(rgb) << 8), 0};
}

// Adds an unsigned offset to a coordinate with 32-bit wrap-around, as the offsets are computed.
int32_t Shift(int32_t coordinate, uint32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(coordinate) + offset);
}

}  // namespace

void TCoolGradient::Draw(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) const {
    // The extent and the offsets are unsigned 32-bit: a position beyond 1000 lies past the far
    // edge in proportion, and a negative one (a huge unsigned value) far outside.
    const uint32_t extent = FHorizontal ? static_cast<uint32_t>(Right) - static_cast<uint32_t>(Left)
                                        : static_cast<uint32_t>(Bottom) - static_cast<uint32_t>(Top);
    const auto offset = [extent](uint32_t position) { return position * extent / 1000u; };
    const ULONG mode = FHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V;
    const GRADIENT_RECT rect{0, 1};

    for (uint32_t i = 0; i + 1 < FCount; ++i) {
        const uint32_t from = offset(FPositions[i]);
        const uint32_t to = offset(FPositions[i + 1]);
        TRIVERTEX v[2];
        if (FHorizontal) {
            v[0] = Vertex(Shift(Left, from), Top, FColors[i]);
            v[1] = Vertex(Shift(Left, to), Bottom, FColors[i + 1]);
        } else {
            v[0] = Vertex(Left, Shift(Top, from), FColors[i]);
            v[1] = Vertex(Right, Shift(Top, to), FColors[i + 1]);
        }
        GdiGradientFill(DC, v, 2, &rect, 1, mode);
    }
}

const plat::ClassInfo& TCoolGradient::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TCoolGradient, TPersistent>(
        String("StoredString", &TCoolGradient::StoredString, &TCoolGradient::SetStoredString));
    return info;
}

}  // namespace orbel
