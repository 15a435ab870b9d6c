#pragma once
// Points and rectangles in pixels; right and bottom edges are exclusive.
#include <algorithm>
#include <cstdint>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

// A point in pixels.
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A rectangle in pixels: Left and Top inside, Right and Bottom just outside.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    TRect Offset(int32_t dx, int32_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    TRect Intersect(const TRect& o) const {
        TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
        if (r.IsEmpty()) return {};
        return r;
    }
    TRect Union(const TRect& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
    }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

// Grows (positive) or shrinks (negative) a rectangle on every side.
inline bool InflateRect(TRect* r, int32_t dx, int32_t dy) {
    if (!r) return false;
    r->Left -= dx;
    r->Top -= dy;
    r->Right += dx;
    r->Bottom += dy;
    return true;
}

}  // namespace orbel
ORBEL_API_END
