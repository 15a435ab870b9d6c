#pragma once
// Device contexts and the drawing primitives the control calls by name. A device context is a
// view of a pixel surface with an origin, a clip rectangle, a pen, a brush, a font and a
// background mode. Coordinates passed to the primitives are logical: the origin is added, the
// result is clipped to the clip rectangle (itself inside the surface).
//
// The primitives are virtual members of TDeviceContext so that tests can record the calls
// (RecordingDC); the free functions with the platform's names forward to them.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Export.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/Types.h"

ORBEL_API_BEGIN
namespace orbel {

using ULONG = uint32_t;
using COLOR16 = uint16_t;

// A vertex of a gradient fill: a position and a 16-bit-per-channel colour.
struct TRIVERTEX {
    int32_t x = 0;
    int32_t y = 0;
    COLOR16 Red = 0;
    COLOR16 Green = 0;
    COLOR16 Blue = 0;
    COLOR16 Alpha = 0;
};

// A rectangle of a gradient fill, given by the indices of its two corner vertices.
struct GRADIENT_RECT {
    ULONG UpperLeft = 0;
    ULONG LowerRight = 0;
};

inline constexpr ULONG GRADIENT_FILL_RECT_H = 0;
inline constexpr ULONG GRADIENT_FILL_RECT_V = 1;

// How GdiAlphaBlend combines a source with the destination: a constant opacity (SourceConstantAlpha).
struct BLENDFUNCTION {
    uint8_t BlendOp = 0;
    uint8_t BlendFlags = 0;
    uint8_t SourceConstantAlpha = 255;
    uint8_t AlphaFormat = 0;
};
inline constexpr uint8_t AC_SRC_OVER = 0;
inline constexpr uint8_t AC_SRC_ALPHA = 1;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// What text drawing needs of the selected font; TFont fills it in (see Font.h).
struct TFontSpec {
    std::string Name = "Tahoma";
    int32_t Height = -11;     // negative: em height in pixels; positive: cell height
    uint8_t Style = 0;        // bits: TFontStyle
    uint8_t Charset = 1;      // DEFAULT_CHARSET
    bool operator==(const TFontSpec&) const = default;
};

// A device context: a view of a pixel surface with an origin, a clip, a pen, a brush, a font and a
// background mode, which the drawing primitives below draw through.
class TDeviceContext {
public:
    explicit TDeviceContext(plat::Surface& surface);
    virtual ~TDeviceContext() = default;
    TDeviceContext(const TDeviceContext&) = delete;
    TDeviceContext& operator=(const TDeviceContext&) = delete;

    plat::Surface& Surface() const { return *FSurface; }

    // Logical (0, 0) lies at Origin on the surface; drawing is limited to Clip (surface
    // coordinates, always inside the surface).
    TPoint Origin;
    void SetClip(const TRect& surfaceRect) { FClip = surfaceRect.Intersect(FSurface->Bounds()); }
    void ResetClip() { FClip = FSurface->Bounds(); }
    const TRect& Clip() const { return FClip; }

    // Selected objects and modes.
    TColor PenColor = clBlack;
    TPoint PenPos;
    TColor BrushColor = clWhite;
    int BkMode = OPAQUE;
    TColor BkColor = clWhite;
    TColor TextColor = clBlack;
    TFontSpec Font;

    // Primitives, in logical coordinates. Colours are TColor values, resolved with ColorToRGB.
    virtual void FillRect(const TRect& r, TColor color);
    virtual void FrameRect(const TRect& r, TColor color);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void LineTo(int32_t x, int32_t y);
    // Fills each rectangle of the mesh (two of the vertices, opposite corners) with a gradient
    // between their colours; the modes are GRADIENT_FILL_RECT_H and GRADIENT_FILL_RECT_V.
    virtual bool GradientFill(std::span<const TRIVERTEX> vertices, std::span<const GRADIENT_RECT> mesh, ULONG mode);
    virtual bool AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const TDeviceContext& src, int32_t sx,
                            int32_t sy, int32_t sw, int32_t sh, BLENDFUNCTION blend);
    // Marks a rectangle of the surface as changed (logical coordinates); windows use it to
    // present what was drawn. Every primitive that changed pixels calls it once with the
    // clipped area it touched. The base does nothing.
    virtual void Invalidated(const TRect&) {}

protected:
    // The rectangle in surface coordinates that a logical rectangle covers after clipping.
    TRect ToSurface(const TRect& logical) const {
        return ClipSurface(int64_t{logical.Left} + Origin.X, int64_t{logical.Top} + Origin.Y,
                           int64_t{logical.Right} + Origin.X, int64_t{logical.Bottom} + Origin.Y);
    }
    // A surface rectangle given in 64 bits (so that logical extremes plus the origin cannot
    // overflow) clipped to Clip; empty when nothing of it is visible.
    TRect ClipSurface(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        const int64_t l = std::max<int64_t>(left, FClip.Left), t = std::max<int64_t>(top, FClip.Top);
        const int64_t r = std::min<int64_t>(right, FClip.Right), b = std::min<int64_t>(bottom, FClip.Bottom);
        if (r <= l || b <= t) return {};
        return {int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
    }
    // A surface rectangle back in logical coordinates (for Invalidated).
    TRect ToLogical(const TRect& surfaceRect) const {
        auto sat = [](int64_t v) {
            return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        return {sat(int64_t{surfaceRect.Left} - Origin.X), sat(int64_t{surfaceRect.Top} - Origin.Y),
                sat(int64_t{surfaceRect.Right} - Origin.X), sat(int64_t{surfaceRect.Bottom} - Origin.Y)};
    }

private:
    plat::Surface* FSurface;
    TRect FClip;
};

using HDC = TDeviceContext*;

// The platform's names for the primitives; a null device context does nothing and reports false.
bool GdiGradientFill(HDC dc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode);
bool GdiAlphaBlend(HDC dest, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, BLENDFUNCTION blend);
int SetBkMode(HDC dc, int mode);

}  // namespace orbel
ORBEL_API_END
