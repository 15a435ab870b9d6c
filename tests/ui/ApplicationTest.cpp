// The application's run on the headless backend, where nobody can interact: the main form is
// shown and painted, and the run ends instead of waiting forever.
#include <gtest/gtest.h>

#include "support/HeadlessApp.h"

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

}  // namespace
