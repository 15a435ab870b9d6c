#pragma once
// RecordingDC: a device context that records every drawing call with its arguments and then
// draws it for real, so that a test can check both which calls were made (one gradient fill
// per segment, its vertices) and the pixels they left.
//
//   plat::Surface surface(40, 20);
//   orbel_test::RecordingDC dc(surface);
//   canvas.SetHandle(&dc);  ... paint ...
//   ASSERT_EQ(dc.Gradients.size(), 2u);
//   EXPECT_EQ(dc.Gradients[0].Rects[0].UpperLeft, 0u);
//   EXPECT_EQ(dc.Kinds(), (std::vector{orbel_test::Call::FillRect, orbel_test::Call::GradientFill}));
#include <cstdint>
#include <vector>

#include "platform/graphics/Gdi.h"

using namespace orbel;

namespace orbel_test {

enum class Call { FillRect, FrameRect, MoveTo, LineTo, GradientFill, AlphaBlend };

// FillRect and FrameRect: the rectangle and colour passed.
struct RectCall {
    TRect Rect;
    TColor Color;
    TPoint Origin;  // the context's origin at the time of the call
};

// MoveTo and LineTo: the point passed; for LineTo also where the pen was and its colour.
struct PointCall {
    TPoint To;
    TPoint From;
    TColor PenColor;
    TPoint Origin;
};

// GradientFill: copies of the vertices and of the rectangle records (empty for a mode that is
// not a rectangle mode or for a null mesh), the mode, and what the call returned.
struct GradientCall {
    std::vector<TRIVERTEX> Vertices;
    std::vector<GRADIENT_RECT> Rects;
    ULONG Mode = 0;
    bool Result = false;
    TPoint Origin;
};

// AlphaBlend: destination and source rectangles as passed (x, y, width, height), the source
// context, the blend function and what the call returned.
struct AlphaBlendCall {
    int32_t X, Y, W, H;
    const TDeviceContext* Source;
    int32_t SX, SY, SW, SH;
    BLENDFUNCTION Blend;
    bool Result;
    TPoint Origin;
};

class RecordingDC : public TDeviceContext {
public:
    using TDeviceContext::TDeviceContext;

    std::vector<RectCall> Fills;
    std::vector<RectCall> Frames;
    std::vector<PointCall> Moves;
    std::vector<PointCall> Lines;
    std::vector<GradientCall> Gradients;
    std::vector<AlphaBlendCall> Blends;
    // Every call in order; the n-th call of a kind is at index n of that kind's list.
    std::vector<Call> Sequence;

    const std::vector<Call>& Kinds() const { return Sequence; }

    void ClearRecords() {
        Fills.clear();
        Frames.clear();
        Moves.clear();
        Lines.clear();
        Gradients.clear();
        Blends.clear();
        Sequence.clear();
    }

    void FillRect(const TRect& r, TColor color) override {
        Fills.push_back({r, color, Origin});
        Sequence.push_back(Call::FillRect);
        TDeviceContext::FillRect(r, color);
    }

    void FrameRect(const TRect& r, TColor color) override {
        Frames.push_back({r, color, Origin});
        Sequence.push_back(Call::FrameRect);
        TDeviceContext::FrameRect(r, color);
    }

    void MoveTo(int32_t x, int32_t y) override {
        Moves.push_back({{x, y}, PenPos, PenColor, Origin});
        Sequence.push_back(Call::MoveTo);
        TDeviceContext::MoveTo(x, y);
    }

    void LineTo(int32_t x, int32_t y) override {
        Lines.push_back({{x, y}, PenPos, PenColor, Origin});
        Sequence.push_back(Call::LineTo);
        TDeviceContext::LineTo(x, y);
    }

    bool GradientFill(std::span<const TRIVERTEX> vertices, std::span<const GRADIENT_RECT> mesh, ULONG mode) override {
        GradientCall call;
        call.Vertices.assign(vertices.begin(), vertices.end());
        call.Rects.assign(mesh.begin(), mesh.end());
        call.Mode = mode;
        call.Origin = Origin;
        call.Result = TDeviceContext::GradientFill(vertices, mesh, mode);
        Gradients.push_back(std::move(call));
        Sequence.push_back(Call::GradientFill);
        return Gradients.back().Result;
    }

    bool AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const TDeviceContext& src, int32_t sx, int32_t sy,
                    int32_t sw, int32_t sh, BLENDFUNCTION blend) override {
        const bool result = TDeviceContext::AlphaBlend(x, y, w, h, src, sx, sy, sw, sh, blend);
        Blends.push_back({x, y, w, h, &src, sx, sy, sw, sh, blend, result, Origin});
        Sequence.push_back(Call::AlphaBlend);
        return result;
    }
};

}  // namespace orbel_test
