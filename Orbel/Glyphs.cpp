// The check and radio glyphs, compiled into the program as the resources CHECK and RADIO: 10 x 10
// device-independent bitmaps of 32 bits per pixel (a 40-byte header, the pixels bottom row
// first, two bytes of padding; 442 bytes), with premultiplied alpha.
//
// The tables give each pixel top row first as AARRGGBB; "-" is a pixel whose four bytes are 0.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/Resources.h"

namespace orbel {

namespace {

using Rows = std::array<std::string_view, 10>;

// A check mark, dark grey with soft edges.
constexpr Rows kCheck = {
    "-        -        -        -        -        -        -        -        -        -",
    "-        -        -        -        -        -        -        551C1C1C 290C0C0C -",
    "-        -        -        -        -        -        260B0B0B E64D4D4D 290C0C0C -",
    "-        -        -        -        -        -        B93E3E3E 72262626 -        -",
    "-        -        -        -        -        63212121 C7434343 08010101 -        -",
    "-        260B0B0B 260B0B0B -        21090909 E64D4D4D 2E0E0E0E -        -        -",
    "-        66222222 C4424242 07010101 AC3A3A3A 7D2A2A2A -        -        -        -",
    "-        -        B93E3E3E A0363636 CE454545 0E020202 -        -        -        -",
    "-        -        240A0A0A F3515151 43151515 -        -        -        -        -",
    "-        -        -        17050505 -        -        -        -        -        -",
};

// A 6 x 6 slate-blue square, shading from light at the top left to darker at the bottom right.
constexpr Rows kRadio = {
    "-        -        -        -        -        -        -        -        -        -",
    "-        -        -        -        -        -        -        -        -        -",
    "-        -        91586776 AE52606E AE52606E AF52606E AD52606E 91586776 -        -",
    "-        -        AE52606E CBBFC9D1 CBC0CAD2 CBB5C0CA CAA0AEBB AF52606E -        -",
    "-        -        AF52606E CAB6C1CB CBB1BDC8 CBA1AFBC CB8A9BAB AE52606E -        -",
    "-        -        AF52606E CB9EADBA CB92A3B2 CB8697A7 CA788899 AF52606E -        -",
    "-        -        AE52606E CA8798A8 CB7D8D9E CA708091 CB667587 AE52606E -        -",
    "-        -        91586776 AF52606E AE52606E AF52606E AE52606E 91586776 -        -",
    "-        -        -        -        -        -        -        -        -        -",
    "-        -        -        -        -        -        -        -        -        -",
};

constexpr size_t kHeaderSize = 40;
constexpr size_t kDibSize = kHeaderSize + 10 * 10 * 4 + 2;

constexpr uint32_t Hex(std::string_view s) {
    uint32_t v = 0;
    for (char c : s) v = v * 16 + uint32_t(c <= '9' ? c - '0' : c - 'A' + 10);
    return v;
}

constexpr void Put32(std::array<unsigned char, kDibSize>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

constexpr std::array<unsigned char, kDibSize> MakeDib(const Rows& rows) {
    std::array<unsigned char, kDibSize> dib{};
    Put32(dib, 0, 40);    // biSize
    Put32(dib, 4, 10);    // biWidth
    Put32(dib, 8, 10);    // biHeight: positive, bottom row first
    dib[12] = 1;          // biPlanes
    dib[14] = 32;         // biBitCount
    Put32(dib, 16, 0);    // biCompression: BI_RGB
    Put32(dib, 20, 402);  // biSizeImage
    Put32(dib, 24, 2834); // biXPelsPerMeter
    Put32(dib, 28, 2834); // biYPelsPerMeter
    for (size_t row = 0; row < 10; ++row) {
        std::string_view line = rows[row];
        const size_t stored = 9 - row;  // the top row on screen is stored last
        for (size_t col = 0; col < 10; ++col) {
            while (line.front() == ' ') line.remove_prefix(1);
            const size_t end = line.find(' ') == std::string_view::npos ? line.size() : line.find(' ');
            const std::string_view cell = line.substr(0, end);
            line.remove_prefix(end);
            const uint32_t argb = cell == "-" ? 0 : Hex(cell);
            // B, G, R, A in memory: the little-endian form of 0xAARRGGBB.
            Put32(dib, kHeaderSize + (stored * 10 + col) * 4, argb);
        }
    }
    return dib;
}

constexpr auto kCheckDib = MakeDib(kCheck);
constexpr auto kRadioDib = MakeDib(kRadio);

const plat::ResourceRegistration kCheckResource{"CHECK", {kCheckDib.data(), kCheckDib.size()}};
const plat::ResourceRegistration kRadioResource{"RADIO", {kRadioDib.data(), kRadioDib.size()}};

}  // namespace

// The control refers to this, so the linker keeps this file, and with it the registrations above,
// in every program that links the control.
namespace Orbel {
extern const int GlyphTable;
const int GlyphTable = 2;
}  // namespace Orbel

}  // namespace orbel
