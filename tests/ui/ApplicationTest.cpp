// The application's run on the headless backend, where nobody can interact: the main form is
// shown and painted, and the run ends instead of waiting forever.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Exceptions.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

class Painted : public TForm {
public:
    using TForm::TForm;
    int paints = 0;
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_PAINT) ++paints;
        TForm::Dispatch(Message);
    }
};

TEST(ApplicationRun, OnTheHeadlessBackendShowsPaintsAndReturns) {
    orbel_test::HeadlessApp app;
    Painted* form = nullptr;
    app.app.CreateForm(form);
    form->SetBounds(0, 0, 60, 40);
    form->SetColor(clWhite);
    app.app.Run();
    EXPECT_TRUE(form->Visible());
    EXPECT_GE(form->paints, 1);
    const plat::Surface& screen = app.Screen(form);
    ASSERT_EQ(screen.Width(), 60);
    EXPECT_EQ(screen.At(30, 20) & 0xFFFFFF, plat::MakePixel(255, 255, 255));
}

// An error is shown, and also written to the standard error as "title: message", whole.
TEST(ApplicationErrors, AreWrittenToTheStandardErrorAndShown) {
    orbel_test::HeadlessApp app;
    app.app.Title = "orbel-demo";
    std::string shown;
    app.app.ExceptionDisplay = [&](const std::string& title, const std::string& text) { shown = title + "|" + text; };
    testing::internal::CaptureStderr();
    app.app.ShowException(Exception(std::string("Line 3: bad \0value", 18)));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, std::string("orbel-demo: Line 3: bad \0value\n", 31));
    EXPECT_EQ(shown, std::string("orbel-demo|Line 3: bad \0value", 29));
}

}  // namespace
