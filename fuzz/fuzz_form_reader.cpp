// Fuzz target for the form-description reader: arbitrary bytes are read into a small set of
// published classes. A malformed text must raise an error of the class library (EReadError);
// anything else, a crash or a leak is a finding. A text that reads must write back to a text
// that reads to the same values (checked by writing the copy again).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWriter.h"

using namespace orbel;

namespace {

const plat::Ident kModes[] = {{"mdOff", 0}, {"mdOn", 1}, {"mdAuto", 2}};
const plat::Ident kFlags[] = {{"fgLeft", 0}, {"fgRight", 1}, {"fgTop", 2}, {"fgBottom", 3}};
const plat::Ident kColors[] = {{"clRed", 0xFF}, {"clSystem", INT32_MIN + 5}};

class TFuzzStyle : public TPersistent {
public:
    ORBEL_PUBLISHED(TFuzzStyle)
    int32_t Color = 0;
    std::string Text;
};

const plat::ClassInfo& TFuzzStyle::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TFuzzStyle, TPersistent>(
        Int("Color", &TFuzzStyle::Color, 0, kColors),
        String("Text", &TFuzzStyle::Text));
    return info;
}

class TFuzzItem : public TComponent {
public:
    ORBEL_PUBLISHED(TFuzzItem)
    explicit TFuzzItem(TComponent* AOwner) : TComponent(AOwner) { NotifyOfSiblings(); }

    void SetParentComponent(TComponent* AParent) override { FParent = AParent; }
    TComponent* GetParentComponent() const override { return FParent; }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove && AComponent == FParent) FParent = nullptr;
    }

    int32_t Number = 0;
    bool Flag = false;
    std::string Caption;
    int64_t Mode = 0;
    int64_t Flags = 0;
    std::string Checked;  // its setter rejects text that starts with 'x', like a control's parser
    void SetChecked(const std::string& v) {
        if (!v.empty() && v[0] == 'x') throw EConvertError("'" + v + "' is not valid");
        Checked = v;
    }
    TFuzzStyle Style;
    TNotifyEvent OnClick;
    TComponent* FParent = nullptr;
};

const plat::ClassInfo& TFuzzItem::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TFuzzItem, TComponent>(
        Int("Number", &TFuzzItem::Number, 0, kColors),
        Boolean("Flag", &TFuzzItem::Flag, false),
        String("Caption", &TFuzzItem::Caption),
        Enum("Mode", kModes, &TFuzzItem::Mode, 0),
        Set("Flags", kFlags, &TFuzzItem::Flags),
        String("Checked", &TFuzzItem::Checked, &TFuzzItem::SetChecked),
        Object("Style", &TFuzzItem::Style),
        Event("OnClick", &TFuzzItem::OnClick));
    return info;
}

class TFuzzForm : public TComponent {
public:
    ORBEL_PUBLISHED(TFuzzForm)
    explicit TFuzzForm(TComponent* AOwner) : TComponent(AOwner) {}
    void Clicked(TObject*) {}
    void Pressed(TObject*) {}
    std::string Caption;
    TFuzzStyle Style;
    TFuzzItem* Item1 = nullptr;
};

const plat::ClassInfo& TFuzzForm::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TFuzzForm, TComponent>(
        String("Caption", &TFuzzForm::Caption),
        Object("Style", &TFuzzForm::Style),
        Field("Item1", &TFuzzForm::Item1),
        Method("Clicked", &TFuzzForm::Clicked),
        Method("Pressed", &TFuzzForm::Pressed));
    return info;
}

// Writes the form, reads the text into a new form and writes that: both texts must agree.
void CheckRoundTrip(TComponent* root) {
    const std::string text = WriteComponentText(root);
    TComponent* copy = CreateComponentFromText(text, nullptr);
    const std::string again = WriteComponentText(copy);
    delete copy;
    if (again != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterClasses({&TFuzzForm::StaticClassInfo(), &TFuzzItem::StaticClassInfo()});
        return true;
    }();
    (void)registered;

    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Through the registry: the root class is looked up by name and freed again on failure.
    try {
        delete CreateComponentFromText(text, nullptr);
    } catch (const Exception&) {
    }

    TFuzzForm form(nullptr);
    try {
        ReadComponentText(text, &form);
    } catch (const Exception&) {
        return 0;  // a malformed description: the expected outcome for most inputs
    }
    CheckRoundTrip(&form);  // no error is expected here: any exception escapes as a finding
    return 0;
}
