// A program built without the glyph resources: painting a checked box fails with the resource
// error after the frames and the gradient are drawn, and Paint stops before the background and
// the caption. (This test program compiles the control without its glyph table.)
#include <gtest/gtest.h>

#include "Orbel/Orbel.h"
#include "PaintFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/HeadlessApp.h"

using namespace orbel;

// The control refers to its glyph table; this program links an empty stand-in instead, so it
// has no CHECK or RADIO resource.
namespace orbel::Orbel {
extern const int GlyphTable;
const int GlyphTable = 0;
}  // namespace orbel::Orbel

namespace {

using orbel_test::kSentinel;
using orbel_test::Rgb;

constexpr TColor kOuter = RGB(200, 0, 0);
constexpr TColor kBackground = RGB(201, 202, 203);

TEST(MissingGlyph, TheProgramHasNoGlyphs) {
    EXPECT_TRUE(plat::FindResource("CHECK").empty());
    EXPECT_TRUE(plat::FindResource("RADIO").empty());
}

TEST(MissingGlyph, PaintCanvasRaisesAfterTheFramesAndGradient) {
    orbel_test::HeadlessApp app;
    auto* form = new TForm(&app.app);
    auto* o = new TOrbel(form);
    o->SetParent(form);
    o->SetBounds(0, 0, 100, 19);
    o->NormalColors()->SetOuterColor(kOuter);
    o->SetChecked(false);
    for (const bool radio : {false, true}) {
        SCOPED_TRACE(radio ? "radio" : "check");
        o->SetComponentState(csReading, true);  // keeps the writers from painting
        o->SetRadio(radio);
        o->SetChecked(true);
        o->SetComponentState(csReading, false);
        orbel_test::Canvas canvas(16, 16);
        try {
            o->PaintCanvas(canvas.bitmap.Canvas(), 1, 14, 14);
            ADD_FAILURE() << "no error";
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Message(), radio ? "Resource Radio not found" : "Resource Check not found");
        }
        EXPECT_EQ(canvas.CountRing({0, 1, 14, 15}, 0, Rgb(kOuter)), canvas.RingSize({0, 1, 14, 15}, 0));
        EXPECT_NE(canvas.At(7, 8), kSentinel);  // the gradient is there
        EXPECT_EQ(canvas.At(15, 8), kSentinel);  // nothing beyond the box
    }
}

TEST(MissingGlyph, PaintStopsBeforeTheBackgroundAndTheCaption) {
    orbel_test::HeadlessApp app;
    auto* form = new TForm(&app.app);
    form->SetBounds(0, 0, 150, 40);
    form->SetColor(kBackground);
    auto* o = new TOrbel(form);
    o->SetParent(form);
    o->SetBounds(10, 10, 100, 19);
    o->NormalColors()->SetOuterColor(kOuter);
    o->SetCaption("Caption");

    EXPECT_THROW(o->SetChecked(true), EResNotFound);
    EXPECT_TRUE(o->Checked());  // stored before the paint failed

    plat::Surface& buffer = *plat::WS().BufferOf(form->Handle());
    for (plat::Pixel& p : buffer.Pixels()) p = kSentinel;
    EXPECT_THROW(o->Paint(), EResNotFound);
    const auto at = [&](int x, int y) { return buffer.At(10 + x, 10 + y) & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 2), Rgb(kOuter));    // the box's frame
    EXPECT_EQ(at(13, 15), Rgb(kOuter));
    for (int y = 0; y < 19; ++y)         // no band, no caption
        for (int x = 14; x < 100; ++x) ASSERT_EQ(at(x, y), kSentinel) << x << "," << y;
    EXPECT_EQ(at(5, 0), kSentinel);
    EXPECT_EQ(at(5, 18), kSentinel);
}

}  // namespace
