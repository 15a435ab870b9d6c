// The drawing primitives at the sizes the control uses: a 300 x 300 fill (a generous control
// face), gradient fills of the same area in both modes (target: within 3x the plain fill), and
// 14 x 14 blends (a glyph).
#include <benchmark/benchmark.h>

#include "platform/graphics/Gdi.h"

using namespace orbel;

namespace {

constexpr int32_t kSide = 300;

void BM_FillRect300(benchmark::State& state) {
    plat::Surface surface(kSide, kSide);
    TDeviceContext dc(surface);
    TColor colour = RGB(10, 20, 30);
    for (auto _ : state) {
        dc.FillRect({0, 0, kSide, kSide}, colour);
        // Flips the lowest bit, red 10 to 11 and back, so each fill writes other pixels than the
        // one before.
        colour ^= 1;
        benchmark::DoNotOptimize(surface.Pixels().data());
        benchmark::ClobberMemory();
    }
    // Counts pixels as items, 90,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_FillRect300);

void BM_GradientFill300(benchmark::State& state) {
    plat::Surface surface(kSide, kSide);
    TDeviceContext dc(surface);
    // Channels are 16 bits wide with the 8-bit value in the high byte: grey 0xF0 at the upper left
    // runs to 0x00, 0x78, 0xD7 at the lower right.
    const TRIVERTEX v[] = {{0, 0, 0xF000, 0xF000, 0xF000, 0}, {kSide, kSide, 0x0000, 0x7800, 0xD700, 0}};
    const GRADIENT_RECT g{0, 1};
    const auto mode = static_cast<ULONG>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GdiGradientFill(&dc, v, 2, &g, 1, mode));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetLabel(mode == GRADIENT_FILL_RECT_H ? "horizontal" : "vertical");
}
BENCHMARK(BM_GradientFill300)->Arg(GRADIENT_FILL_RECT_H)->Arg(GRADIENT_FILL_RECT_V);

void BM_AlphaBlend14(benchmark::State& state) {
    const bool perPixel = state.range(0) != 0;
    plat::Surface src(14, 14), dst(14, 14, plat::MakePixel(240, 240, 240));
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 14; ++x) {
            // Largest at x = y = 13, where 13 * 18 + 13 = 247 still fits the byte. The colours a /
            // 2, a / 3 and a stay at or below the alpha, as premultiplied pixels must.
            const auto a = uint8_t(x * 18 + y);
            src.Set(x, y, plat::MakePixel(uint8_t(a / 2), uint8_t(a / 3), a, a));  // premultiplied
        }
    TDeviceContext sdc(src), ddc(dst);
    // Per-pixel mode sets the constant alpha to 255 so that only the pixels' own alpha counts.
    // Constant mode leaves out AC_SRC_ALPHA, so the source's alpha is ignored and 128 gives about
    // half opacity.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, uint8_t(perPixel ? 255 : 128), uint8_t(perPixel ? AC_SRC_ALPHA : 0)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(GdiAlphaBlend(&ddc, 0, 0, 14, 14, &sdc, 0, 0, 14, 14, blend));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 14 * 14);
    state.SetLabel(perPixel ? "per-pixel" : "constant");
}
BENCHMARK(BM_AlphaBlend14)->Arg(1)->Arg(0);

}  // namespace
