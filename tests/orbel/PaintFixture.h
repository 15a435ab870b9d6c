#pragma once
// An off-screen surface filled with a sentinel colour, with helpers to check rings of pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/graphics/Bitmap.h"

using namespace orbel;

namespace orbel_test {

inline constexpr plat::Pixel kSentinel = plat::MakePixel(3, 2, 1);

inline plat::Pixel Rgb(TColor c) { return plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(c))); }

// The pixels of ring `ring` (0 = outermost) of rectangle r.
inline void ForRing(const TRect& r, int ring, const std::function<void(int, int)>& f) {
    const TRect q{r.Left + ring, r.Top + ring, r.Right - ring, r.Bottom - ring};
    if (q.IsEmpty()) return;
    for (int x = q.Left; x < q.Right; ++x) {
        f(x, q.Top);
        if (q.Bottom - 1 != q.Top) f(x, q.Bottom - 1);
    }
    for (int y = q.Top + 1; y < q.Bottom - 1; ++y) {
        f(q.Left, y);
        if (q.Right - 1 != q.Left) f(q.Right - 1, y);
    }
}

struct Canvas {
    TBitmap bitmap;
    Canvas(int w, int h) {
        bitmap.SetSize(w, h);
        bitmap.Canvas()->Brush->Color = RGB(3, 2, 1);
        bitmap.Canvas()->FillRect({0, 0, w, h});
    }
    plat::Pixel At(int x, int y) const { return bitmap.Pixel(x, y) & 0xFFFFFFu; }
    TCanvas* operator->() { return bitmap.Canvas(); }

    // Counts the pixels of a ring that have the given colour.
    int CountRing(const TRect& r, int ring, plat::Pixel colour) const {
        int n = 0;
        ForRing(r, ring, [&](int x, int y) { n += At(x, y) == colour; });
        return n;
    }
    int RingSize(const TRect& r, int ring) const {
        int n = 0;
        ForRing(r, ring, [&](int, int) { ++n; });
        return n;
    }
};

}  // namespace orbel_test
