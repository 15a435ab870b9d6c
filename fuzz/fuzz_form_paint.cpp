// Fuzz target that reads a form description of the demo's classes and paints it headlessly: the
// form is shown and painted, each control is clicked, and the virtual clock runs the hover fade
// and the shadow to their ends. Window and image sizes are bounded by the layer (larger ones are
// refused with an error of the class library), so what a description can cost in time and
// memory is bounded too; anything else, a crash, undefined behaviour or a leak, is a finding.
// Run with -rss_limit_mb so that unbounded memory is a finding as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace {

plat::HeadlessBackend* gScreen = nullptr;

void Setup() {
    auto backend = std::make_unique<plat::HeadlessBackend>();
    backend->KeepFrames = false;
    gScreen = backend.get();
    plat::InstallWindowSystem(std::move(backend));
    RegisterClasses({&TForm::StaticClassInfo(), &TOrbel::StaticClassInfo(), &TGroupBox::StaticClassInfo()});
}

// Runs the loop until nothing is left to do; errors from handlers are expected outcomes.
void Settle() {
    try {
        while (plat::WS().ProcessOne()) {
        }
        plat::WS().Idle();
    } catch (const Exception&) {
    }
}

void Inject(plat::Event::Type type, plat::WindowId window, TPoint at) {
    plat::Event e;
    e.type = type;
    e.window = window;
    e.x = at.X;
    e.y = at.Y;
    e.shift = type == plat::Event::Type::ButtonDown ? plat::ssLeft : 0;
    gScreen->Inject(e);
}

// A click in the middle of every control that lies in the window, then 600 ms of timer ticks.
void ClickEachControl(TCustomForm& form) {
    const plat::WindowId window = form.Handle()->native;
    std::vector<TPoint> points;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(form.Components(i))) {
            const TPoint origin = control->OriginInForm();
            points.push_back({origin.X + control->Width() / 2, origin.Y + control->Height() / 2});
        }
    for (const TPoint& p : points) {
        Inject(plat::Event::Type::Motion, window, p);
        Inject(plat::Event::Type::ButtonDown, window, p);
        Inject(plat::Event::Type::ButtonUp, window, p);
        Settle();
    }
    for (int tick = 0; tick < 60; ++tick) {
        gScreen->Advance(10);
        Settle();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TComponent* root = nullptr;
    try {
        root = CreateComponentFromText(text, nullptr, &TCustomForm::StaticClassInfo());
    } catch (const Exception&) {
        return 0;  // not a description of a form: the expected outcome for most inputs
    }
    auto* form = static_cast<TCustomForm*>(root);
    try {
        form->Show();
        Settle();
        ClickEachControl(*form);
    } catch (const Exception&) {
        // A form the layer refuses (too large) or a control's own error.
    }
    delete form;
    Settle();
    return 0;
}
