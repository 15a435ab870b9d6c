// Text drawing with warm caches: the caption of a control, centred in its text area, as a
// control paints it on every hover frame.
#include <benchmark/benchmark.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/TextDrawing.h"

using namespace orbel;

namespace {

void DrawCaption(benchmark::State& state, const char* caption) {
    plat::Surface surface(120, 19, plat::MakePixel(240, 240, 240));
    TDeviceContext dc(surface);
    dc.BkMode = TRANSPARENT;
    dc.TextColor = clBlack;
    const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    TRect warm{14, 0, 100, 19};
    DrawTextA(&dc, caption, -1, &warm, format);  // fills the font, layout and glyph caches
    for (auto _ : state) {
        TRect r{14, 0, 100, 19};
        benchmark::DoNotOptimize(DrawTextA(&dc, caption, -1, &r, format));
        benchmark::ClobberMemory();
    }
}

void BM_DrawTextCaption(benchmark::State& state) { DrawCaption(state, "OrbelBox1"); }
BENCHMARK(BM_DrawTextCaption);

// Hebrew and Latin of about the same width: two directions, two faces.
void BM_DrawTextMixedCaption(benchmark::State& state) {
    DrawCaption(state, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Box1");
}
BENCHMARK(BM_DrawTextMixedCaption);

void BM_DrawTextCalcRect(benchmark::State& state) {
    plat::Surface surface(120, 19);
    TDeviceContext dc(surface);
    for (auto _ : state) {
        TRect r{14, 0, 100, 19};
        benchmark::DoNotOptimize(DrawTextA(&dc, "OrbelBox1", -1, &r, DT_SINGLELINE | DT_CALCRECT));
    }
}
BENCHMARK(BM_DrawTextCalcRect);

}  // namespace
