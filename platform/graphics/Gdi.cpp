// The drawing primitives of a device context. Each one works the same way: early-out for an
// empty request, map to surface coordinates in 64 bits, clip once to the clip rectangle, then
// one tight loop over the clipped pixels. No primitive allocates.
#include "platform/graphics/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace orbel {

using plat::Pixel;

namespace {

// The pixel a TColor draws: system colours resolved, the top byte of other values ignored,
// alpha 0 as an opaque fill leaves it.
Pixel DrawPixel(TColor color) { return plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFF); }

// Sets n pixels, four to a store: at the optimisation level of normal builds the compiler does
// not vectorise a plain fill loop, and row fills are what every primitive spends its time on.
void FillRow(Pixel* row, size_t n, Pixel p) {
    using Pixel4 = Pixel __attribute__((vector_size(16)));
    const Pixel4 four = {p, p, p, p};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(row + i, &four, sizeof four);
        std::memcpy(row + i + 4, &four, sizeof four);
    }
    for (; i < n; ++i) row[i] = p;
}

void Fill(plat::Surface& s, const TRect& r, Pixel p) {
    const size_t width = size_t(r.Width());
    for (int32_t y = r.Top; y < r.Bottom; ++y) FillRow(s.Row(y) + r.Left, width, p);
}

}  // namespace

TDeviceContext::TDeviceContext(plat::Surface& surface) : FSurface(&surface), FClip(surface.Bounds()) {}

void TDeviceContext::FillRect(const TRect& r, TColor color) {
    const TRect s = ToSurface(r);
    if (s.IsEmpty()) return;
    Fill(*FSurface, s, DrawPixel(color));
    Invalidated(ToLogical(s));
}

// The outermost pixels of r: rows Top and Bottom-1, columns Left and Right-1.
void TDeviceContext::FrameRect(const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    const Pixel p = DrawPixel(color);
    const TRect sides[] = {
        {r.Left, r.Top, r.Right, r.Top + 1},
        {r.Left, r.Bottom - 1, r.Right, r.Bottom},
        {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1},
        {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1},
    };
    TRect touched;
    for (const TRect& side : sides) {
        const TRect s = ToSurface(side);
        if (s.IsEmpty()) continue;
        Fill(*FSurface, s, p);
        touched = touched.Union(s);
    }
    if (!touched.IsEmpty()) Invalidated(ToLogical(touched));
}

void TDeviceContext::MoveTo(int32_t x, int32_t y) { PenPos = {x, y}; }

// A one-pixel line from PenPos to (x, y), the end point left out. Along the major axis every
// step i in [0, n) sets one pixel; the minor offset is i * minor / n rounded to nearest, halves
// rounded towards the start (the choice of the incremental Bresenham algorithm). Only the steps
// whose major coordinate lies inside the clip are visited, with the offset computed directly
// for the first of them, so a line with far-away ends costs no more than its visible part.
void TDeviceContext::LineTo(int32_t x, int32_t y) {
    const int64_t x0 = int64_t{PenPos.X} + Origin.X, y0 = int64_t{PenPos.Y} + Origin.Y;
    const int64_t x1 = int64_t{x} + Origin.X, y1 = int64_t{y} + Origin.Y;
    PenPos = {x, y};

    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int64_t majorDelta = xMajor ? x1 - x0 : y1 - y0, minorDelta = xMajor ? y1 - y0 : x1 - x0;
    const uint64_t n = uint64_t(std::abs(majorDelta)), m = uint64_t(std::abs(minorDelta));
    if (n == 0) return;
    const int64_t majorStep = majorDelta > 0 ? 1 : -1, minorStep = minorDelta > 0 ? 1 : -1;

    const TRect& clip = FClip;
    const int64_t lo = xMajor ? clip.Left : clip.Top, hi = xMajor ? clip.Right : clip.Bottom;
    const int64_t minorLo = xMajor ? clip.Top : clip.Left, minorHi = xMajor ? clip.Bottom : clip.Right;
    // Steps i with lo <= major0 + majorStep * i < hi.
    int64_t first = majorStep > 0 ? lo - major0 : major0 - hi + 1;
    int64_t last = majorStep > 0 ? hi - major0 : major0 - lo + 1;  // exclusive
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, int64_t(n));
    if (first >= last) return;

    // i * m = q * n + rem (below 2^64: both factors are below 2^32); the offset is q, plus one
    // when the remainder is more than half of n.
    uint64_t q = uint64_t(first) * m / n, rem = uint64_t(first) * m % n;
    const Pixel pen = DrawPixel(PenColor);
    bool drawn = false;
    TPoint firstDrawn, lastDrawn;
    for (int64_t i = first; i < last; ++i) {
        const int64_t major = major0 + majorStep * i;
        const int64_t minor = minor0 + minorStep * int64_t(q + (2 * rem > n ? 1 : 0));
        if (minor >= minorLo && minor < minorHi) {
            lastDrawn = xMajor ? TPoint{int32_t(major), int32_t(minor)} : TPoint{int32_t(minor), int32_t(major)};
            if (!drawn) firstDrawn = lastDrawn;
            drawn = true;
            FSurface->Set(lastDrawn.X, lastDrawn.Y, pen);
        }
        rem += m;
        if (rem >= n) {
            rem -= n;
            ++q;
        }
    }
    // The line is monotonic in both axes, so its two drawn ends span what it touched.
    if (drawn)
        Invalidated(ToLogical({std::min(firstDrawn.X, lastDrawn.X), std::min(firstDrawn.Y, lastDrawn.Y),
                               std::max(firstDrawn.X, lastDrawn.X) + 1, std::max(firstDrawn.Y, lastDrawn.Y) + 1}));
}

namespace {

// One colour channel of a gradient from c0 (step 0) to c1 (step den), stepped along the axis:
// the value at step i is c0 + (c1 - c0) * i / den rounded to nearest, halves away from c0.
// Kept as the exact quotient and remainder of (2 * |d| * i + den) / (2 * den), advanced by
// addition only.
class ChannelRamp {
public:
    ChannelRamp(int c0, int c1, int64_t den, int64_t i) : FBase(c0), FSign(c1 < c0 ? -1 : 1), FDiv(2 * den) {
        const int64_t d2 = 2 * int64_t(std::abs(c1 - c0));
        FQStep = d2 / FDiv;
        FRStep = d2 % FDiv;
        const int64_t num = d2 * i + den;  // below 2^42: d2 < 2^9, i < 2^33
        FQ = num / FDiv;
        FRem = num % FDiv;
    }
    int Value() const { return FBase + FSign * int(FQ); }
    void Next() {
        FQ += FQStep;
        FRem += FRStep;
        if (FRem >= FDiv) {
            FRem -= FDiv;
            ++FQ;
        }
    }

private:
    int FBase, FSign;
    int64_t FDiv, FQStep, FRStep, FQ = 0, FRem = 0;
};

struct Rgb {
    int R, G, B;
    bool operator==(const Rgb&) const = default;
};

Rgb VertexRgb(const TRIVERTEX& v) { return {v.Red >> 8, v.Green >> 8, v.Blue >> 8}; }

// The three channels of a gradient, positioned at step i of a run of n pixels.
class ColorRamp {
public:
    ColorRamp(Rgb c0, Rgb c1, int64_t n, int64_t i)
        : FR(c0.R, c1.R, std::max<int64_t>(n - 1, 1), i),
          FG(c0.G, c1.G, std::max<int64_t>(n - 1, 1), i),
          FB(c0.B, c1.B, std::max<int64_t>(n - 1, 1), i) {}
    Pixel Value() const { return plat::MakePixel(uint8_t(FR.Value()), uint8_t(FG.Value()), uint8_t(FB.Value())); }
    void Next() {
        FR.Next();
        FG.Next();
        FB.Next();
    }

private:
    ChannelRamp FR, FG, FB;
};

// Fills the clipped part of a gradient rectangle whose colour axis (x, or y when vertical)
// starts at surface coordinate start and runs n pixels: the first pixel column (row) has c0
// exactly, the last one c1.
void FillGradientRect(plat::Surface& surface, const TRect& clipped, int64_t start, int64_t n, Rgb c0, Rgb c1,
                      bool vertical) {
    if (c0 == c1) {
        Fill(surface, clipped, plat::MakePixel(uint8_t(c0.R), uint8_t(c0.G), uint8_t(c0.B)));
        return;
    }
    if (vertical) {
        // Every row has one colour: one plain row fill each.
        ColorRamp ramp(c0, c1, n, clipped.Top - start);
        for (int32_t y = clipped.Top; y < clipped.Bottom; ++y, ramp.Next())
            FillRow(surface.Row(y) + clipped.Left, size_t(clipped.Width()), ramp.Value());
        return;
    }
    // Every column has one colour: build the first row, then copy it down.
    ColorRamp ramp(c0, c1, n, clipped.Left - start);
    Pixel* first = surface.Row(clipped.Top) + clipped.Left;
    for (int32_t x = 0; x < clipped.Width(); ++x, ramp.Next()) first[x] = ramp.Value();
    const size_t bytes = size_t(clipped.Width()) * sizeof(Pixel);
    for (int32_t y = clipped.Top + 1; y < clipped.Bottom; ++y) std::memcpy(surface.Row(y) + clipped.Left, first, bytes);
}

}  // namespace

bool TDeviceContext::GradientFill(std::span<const TRIVERTEX> vertices, std::span<const GRADIENT_RECT> rects,
                                  ULONG mode) {
    if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return false;
    for (const GRADIENT_RECT& g : rects)
        if (g.UpperLeft >= vertices.size() || g.LowerRight >= vertices.size()) return false;

    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    TRect touched;
    for (const GRADIENT_RECT& g : rects) {
        const TRIVERTEX& a = vertices[g.UpperLeft];
        const TRIVERTEX& b = vertices[g.LowerRight];
        const int64_t ax = int64_t{a.x} + Origin.X, ay = int64_t{a.y} + Origin.Y;
        const int64_t bx = int64_t{b.x} + Origin.X, by = int64_t{b.y} + Origin.Y;
        const int64_t left = std::min(ax, bx), right = std::max(ax, bx);
        const int64_t top = std::min(ay, by), bottom = std::max(ay, by);
        const TRect clipped = ClipSurface(left, top, right, bottom);
        if (clipped.IsEmpty()) continue;
        // The vertex on the low side of the colour axis gives the first colour.
        const bool aFirst = vertical ? ay <= by : ax <= bx;
        const Rgb c0 = VertexRgb(aFirst ? a : b), c1 = VertexRgb(aFirst ? b : a);
        if (vertical)
            FillGradientRect(*FSurface, clipped, top, bottom - top, c0, c1, true);
        else
            FillGradientRect(*FSurface, clipped, left, right - left, c0, c1, false);
        touched = touched.Union(clipped);
    }
    if (!touched.IsEmpty()) Invalidated(ToLogical(touched));
    return true;
}

namespace {

struct BlendPixel {
    uint32_t K;  // constant opacity 0..255
    bool PerPixel;

    // Per pixel (premultiplied source): src + dst * (255 - srcA) / 255, the source first scaled
    // by K / 255 when K < 255. Constant: (src * K + dst * (255 - K)) / 255. Every channel,
    // alpha included; a sum above 255 saturates.
    Pixel operator()(Pixel s, Pixel d) const {
        Pixel out = 0;
        if (PerPixel) {
            if (K < 255) s = Scale(s);
            const uint32_t inv = 255 - (s >> 24);
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t v = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF) * inv / 255;
                out |= std::min<uint32_t>(v, 255) << shift;
            }
        } else {
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t v = (((s >> shift) & 0xFF) * K + ((d >> shift) & 0xFF) * (255 - K)) / 255;
                out |= v << shift;
            }
        }
        return out;
    }
    Pixel Scale(Pixel s) const {
        Pixel out = 0;
        for (int shift = 0; shift < 32; shift += 8) out |= (((s >> shift) & 0xFF) * K / 255) << shift;
        return out;
    }
};

}  // namespace

// Blends a source rectangle onto the destination one to one. Scaling is not supported, and the
// source rectangle must lie inside the source surface; both are refused with false. The
// destination is clipped and the source offset to match. A source overlapping the destination
// on the same surface is not supported.
bool TDeviceContext::AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const TDeviceContext& src, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh, BLENDFUNCTION blend) {
    if (w < 0 || h < 0 || sw != w || sh != h) return false;
    if (blend.BlendOp != AC_SRC_OVER || (blend.AlphaFormat != 0 && blend.AlphaFormat != AC_SRC_ALPHA)) return false;
    const int64_t srcLeft = int64_t{sx} + src.Origin.X, srcTop = int64_t{sy} + src.Origin.Y;
    const plat::Surface& from = src.Surface();
    if (srcLeft < 0 || srcTop < 0 || srcLeft + w > from.Width() || srcTop + h > from.Height()) return false;

    const int64_t dstLeft = int64_t{x} + Origin.X, dstTop = int64_t{y} + Origin.Y;
    const TRect d = ClipSurface(dstLeft, dstTop, dstLeft + w, dstTop + h);
    if (d.IsEmpty()) return true;
    const int32_t fromX = int32_t(srcLeft + (d.Left - dstLeft)), fromY = int32_t(srcTop + (d.Top - dstTop));

    const BlendPixel op{blend.SourceConstantAlpha, blend.AlphaFormat == AC_SRC_ALPHA};
    for (int32_t row = 0; row < d.Height(); ++row) {
        const Pixel* s = from.Row(fromY + row) + fromX;
        Pixel* t = FSurface->Row(d.Top + row) + d.Left;
        for (int32_t col = 0; col < d.Width(); ++col) t[col] = op(s[col], t[col]);
    }
    Invalidated(ToLogical(d));
    return true;
}

// The platform's mesh is untyped; its records are rectangles in the rectangle modes, and the
// device context draws no other mode. A missing array that should hold records is a failure.
bool GdiGradientFill(HDC dc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode) {
    if (!dc) return false;
    const bool rectangles = mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V;
    if (rectangles && nMesh != 0 && (!vertices || !mesh)) return false;
    const std::span<const TRIVERTEX> v = vertices ? std::span(vertices, nVertices) : std::span<const TRIVERTEX>{};
    const std::span<const GRADIENT_RECT> r =
        rectangles && mesh ? std::span(static_cast<const GRADIENT_RECT*>(mesh), nMesh) : std::span<const GRADIENT_RECT>{};
    return dc->GradientFill(v, r, mode);
}

bool GdiAlphaBlend(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, BLENDFUNCTION blend) {
    return dest && src && dest->AlphaBlend(x, y, w, h, *src, sx, sy, sw, sh, blend);
}

// Returns the previous mode; 0 (and no change) for a null context or an unknown mode.
int SetBkMode(HDC dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = dc->BkMode;
    dc->BkMode = mode;
    return old;
}

}  // namespace orbel
