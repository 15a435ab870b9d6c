#pragma once
// An Xvfb test with a probe of its own (support/ProgramProbe.h) to look at the screen and give
// input the way a person does.
#include <gtest/gtest.h>

#include <memory>

#include "support/XvfbServer.h"
#include "support/ProgramProbe.h"

namespace orbel_test {

// An Xvfb test that looks at the screen through a probe of its own, with the pointer parked in
// the screen's corner, away from where windows open.
class ProbedXvfbTest : public XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        probe = std::make_unique<Probe>();
        ASSERT_NE(probe->Dpy(), nullptr);
        probe->MoveTo(0, 0);
    }

    std::unique_ptr<Probe> probe;
};

}  // namespace orbel_test
