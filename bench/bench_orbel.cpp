// The control's gradient and colour style: parsing the demo's stored texts, drawing the
// four-stop gradient, and drawing a framed 14 x 14 box. Each benchmark also reports the heap
// allocations made per iteration (counted by the replaced global operator new below).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "Orbel/Orbel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Resample.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string kDemoTexts[] = {
    "V•4•0•16644076•500•15523270•501•14930604•1000•15984337•",
    "V•4•0•16248808•500•14797990•501•13741684•1000•15325630•",
    "V•4•0•14797738•500•14732465•501•12229485•1000•14469558•",
    "V•4•0•15987699•500•15132390•501•13882323•1000•15000804•",
};

// Reports the allocations per iteration made while the loop ran.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : FState(state), FStart(gAllocations.load()) {}
    ~AllocationCounter() {
        FState.counters["allocs/iter"] =
            benchmark::Counter(double(gAllocations.load() - FStart), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& FState;
    long FStart;
};

void BM_ParseDemoText(benchmark::State& state) {
    TCoolGradient gradient;
    const std::string& text = kDemoTexts[state.range(0)];
    gradient.SetStoredString(text);  // the text and both arrays are in place
    AllocationCounter allocations(state);
    for (auto _ : state) {
        gradient.ParseStoredString(text);
        benchmark::DoNotOptimize(gradient.Colors().data());
    }
}
BENCHMARK(BM_ParseDemoText)->DenseRange(0, 3);

void BM_GradientDraw(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    TBitmap bitmap;
    bitmap.SetSize(size, size);
    TCoolGradient gradient;
    gradient.SetStoredString(kDemoTexts[0]);
    HDC dc = bitmap.Canvas()->Handle();
    AllocationCounter allocations(state);
    for (auto _ : state) {
        gradient.Draw(dc, 0, 0, size, size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_GradientDraw)->Arg(10)->Arg(300);

// The floor for the 300 x 300 gradient: a plain fill of the same area.
void BM_FillRectSameArea(benchmark::State& state) {
    const auto size = static_cast<int32_t>(state.range(0));
    TBitmap bitmap;
    bitmap.SetSize(size, size);
    HDC dc = bitmap.Canvas()->Handle();
    for (auto _ : state) {
        dc->FillRect({0, 0, size, size}, 0x123456);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_FillRectSameArea)->Arg(10)->Arg(300);

void BM_StyleDrawToCanvas14(benchmark::State& state) {
    TBitmap bitmap;
    bitmap.SetSize(14, 14);
    TColorsStyle style;
    style.SetOuterColor(14732975);
    style.SetInnerColor(16447473);
    style.Gradient()->SetStoredString(kDemoTexts[0]);
    AllocationCounter allocations(state);
    for (auto _ : state) {
        TRect r{0, 0, 14, 14};
        style.DrawToCanvas(bitmap.Canvas(), r, true, true, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StyleDrawToCanvas14);

// A demo-like control on a headless form: 100 x 19, its four styles and font as the demo has them,
// all at the scale given in percent (the benchmark's argument; 100 when none): at 200 the control
// is 200 x 38 device pixels with its caption at height -22.
struct ControlBench {
    orbel_test::HeadlessApp app;
    TForm* form = new TForm(&app.app);
    TOrbel* orbel = new TOrbel(form);
    double scale;

    int32_t S(int32_t units) const { return plat::ScaledSize(units, scale); }

    explicit ControlBench(const benchmark::State& state)
        : app(static_cast<double>(state.range(0)) / 100.0), scale(static_cast<double>(state.range(0)) / 100.0) {
        form->SetBounds(0, 0, S(200), S(60));
        orbel->SetParent(form);
        orbel->SetBounds(S(10), S(10), S(100), S(19));
        TColorsStyle* styles[] = {orbel->NormalColors(), orbel->HoverColors(), orbel->DownColors(),
                                  orbel->DisabledColors()};
        for (size_t i = 0; i < 4; ++i) {
            styles[i]->SetOuterColor(14732975);
            styles[i]->SetInnerColor(16447473);
            styles[i]->Gradient()->SetStoredString(kDemoTexts[i]);
        }
        orbel->Font()->SetName("Segoe UI");
        orbel->Font()->SetHeight(S(-11));
        orbel->SetCaption("OrbelBox1");
        orbel->SetChecked(true);
        app.Show(form);
    }
};

// One Paint of the whole control (box, glyph, bands, caption), the glyph cache warm; at scale 1
// and 2 (argument: percent).
void BM_ControlPaint(benchmark::State& state) {
    ControlBench bench(state);
    bench.orbel->Paint();
    for (auto _ : state) {
        bench.orbel->Paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ControlPaint)->Arg(100)->Arg(200);

// One tick of the hover fade: a 14 x 14 constant-opacity blend onto the control.
void BM_HoverFadeTick(benchmark::State& state) {
    ControlBench bench(state);
    for (auto _ : state) {
        state.PauseTiming();
        bench.orbel->SetState(stNormal);
        bench.orbel->SetState(stHover);  // renders the hover image, alpha 0
        state.ResumeTiming();
        bench.orbel->HoverTimerTimer(nullptr);
    }
}
BENCHMARK(BM_HoverFadeTick)->Arg(100)->Arg(200);

// One frame of the shadow popup: the enlarged box rendered afresh and handed to the window
// system with its position, size and opacity.
void BM_ShadowFrame(benchmark::State& state) {
    ControlBench bench(state);
    bench.app.Backend->KeepFrames = false;
    bench.orbel->StartShadow();
    int32_t alpha = 245;
    for (auto _ : state) {
        bench.orbel->UpdateSWnd(alpha);
        alpha = alpha <= 55 ? 245 : alpha - 10;
    }
    bench.orbel->StopShadow();
}
BENCHMARK(BM_ShadowFrame)->Arg(100)->Arg(200);

}  // namespace
