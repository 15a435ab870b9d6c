// Bounds from hostile descriptions: positions and sizes are held within +-2^24 where they are
// set, so the control paints, is clicked and animates without overflowing (the sanitizer build
// checks every sum on the way).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Orbel/Orbel.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Forms.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace orbel_test {
namespace {

constexpr int32_t kMax = 1 << 24;

TEST(ExtremeGeometry, BoundsAreClampedWhereTheyAreSetAndEverythingStillRuns) {
    const struct {
        int32_t left, top, width, height;
        TRect expected;  // Left, Top, Left + Width, Top + Height as the control keeps them
    } cases[] = {
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {kMax, kMax, 2 * kMax, 2 * kMax}},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, {-kMax, -kMax, -2 * kMax, -2 * kMax}},
        {0, 0, 100, INT_MIN, {0, 0, 100, -kMax}},
        {INT_MAX, 0, INT_MIN, 17, {kMax, 0, 0, 17}},
        {-5, 3, 120, 17, {-5, 3, 115, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top) + ", " + std::to_string(c.width) + ", " +
                     std::to_string(c.height));
        HeadlessApp app;
        auto* form = new TForm(&app.app);
        form->SetBounds(0, 0, 200, 100);
        auto* box = new TOrbel(form);
        box->SetParent(form);
        box->SetCaption("Extreme");
        box->SetBounds(c.left, c.top, c.width, c.height);
        EXPECT_EQ(box->BoundsRect(), c.expected);
        app.Show(form);
        box->Repaint();
        app.Click(box, 5, 5);
        app.RunFor(500);
        EXPECT_TRUE(app.Errors.empty()) << app.Errors.front();
    }
}

TEST(ExtremeGeometry, AFormOfExtremeSizeIsRefusedWithAClearError) {
    HeadlessApp app;
    auto* form = new TForm(&app.app);
    form->SetBounds(INT_MIN, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(form->BoundsRect(), (TRect{-kMax, kMax, 0, 2 * kMax}));
    try {
        form->Show();
        ADD_FAILURE() << "shown";
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), "The window's client area of 16777216 x 16777216 pixels is too large (at most 16384 "
                               "pixels a side and 67108864 pixels in all)");
    }
    EXPECT_FALSE(form->HandleAllocated());
    // A sane size afterwards shows.
    form->SetBounds(0, 0, 50, 40);
    app.Show(form);
    EXPECT_TRUE(form->HandleAllocated());
}

}  // namespace
}  // namespace orbel_test
