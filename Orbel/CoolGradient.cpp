#include "Orbel/Orbel.h"

#include <string>

#include "platform/core/Exceptions.h"

namespace orbel {

// ---- Stored text ------------------------------------------------------------------------------

namespace {

// The field separator, U+2022 BULLET in UTF-8.
constexpr std::string_view kSeparator = "\xE2\x80\xA2";

// Byte length of the UTF-8 character starting at text[0]; a stray byte counts as one character.
size_t CharLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t n = 1;
    if (lead >= 0xF0 && lead < 0xF8) n = 4;
    else if (lead >= 0xE0) n = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0) n = 2;
    return std::min(n, text.size());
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

// The number syntax of a field: leading blanks, then a signed decimal in the 32-bit range, or a
// hexadecimal pattern after "$", "x", "X", "0x" or "0X" (no sign) of at most 32 bits. Nothing
// may follow. Returns the 32-bit pattern.
uint32_t ToNumber(std::string_view field) {
    const auto fail = [field]() -> uint32_t {
        throw EConvertError(Format(SInvalidInteger, {field}));
    };
    std::string_view s = field;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);

    size_t prefix = 0;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) prefix = 1;
    else if (s.starts_with("0x") || s.starts_with("0X")) prefix = 2;
    if (prefix) {
        s.remove_prefix(prefix);
        if (s.empty()) return fail();
        uint64_t value = 0;
        for (char c : s) {
            const int d = HexDigit(c);
            if (d < 0) return fail();
            value = value * 16 + uint64_t(d);
            if (value > 0xFFFFFFFFu) return fail();
        }
        return static_cast<uint32_t>(value);
    }

    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return fail();
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return fail();
        value = value * 10 + uint64_t(c - '0');
        if (value > limit) return fail();
    }
    return negative ? static_cast<uint32_t>(0u - value) : static_cast<uint32_t>(value);
}

// Takes the next separator-terminated field off the front of text and converts it. A text
// without a separator left is read past its end: that is the range error.
uint32_t ReadField(std::string_view& text) {
    const size_t k = text.find(kSeparator);
    if (k == std::string_view::npos) throw ERangeError(SRangeError);
    const uint32_t value = ToNumber(text.substr(0, k));
    text.remove_prefix(k + kSeparator.size());
    return value;
}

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
        SetCount(ReadField(rest));
        for (uint32_t i = 0; i < FCount; ++i) {
            FPositions[i] = ReadField(rest);
            FColors[i] = static_cast<TColor>(ReadField(rest));
        }
    }
    OnChange(this);
}

void TCoolGradient::SetStoredString(const std::string& Value) {
    FStoredString = Value;
    ParseStoredString(FStoredString);
    OnChange(this);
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
