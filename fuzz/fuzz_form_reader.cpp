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
    using P = plat::Props<TFuzzStyle>;
    static const plat::ClassInfo info{
        "TFuzzStyle",
        &TPersistent::StaticClassInfo(),
        {
            P::Int("Color", [](TFuzzStyle& s) { return s.Color; },
                   [](TFuzzStyle& s, int64_t v) { s.Color = static_cast<int32_t>(v); }, 0, kColors),
            P::String("Text", [](TFuzzStyle& s) { return s.Text; },
                      [](TFuzzStyle& s, const std::string& v) { s.Text = v; }),
        },
    };
    return info;
}

class TFuzzItem : public TComponent {
public:
    ORBEL_PUBLISHED(TFuzzItem)
    using TComponent::TComponent;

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
    TFuzzStyle Style;
    TNotifyEvent OnClick;
    TComponent* FParent = nullptr;
};

const plat::ClassInfo& TFuzzItem::StaticClassInfo() {
    using P = plat::Props<TFuzzItem>;
    static const plat::ClassInfo info{
        "TFuzzItem",
        &TComponent::StaticClassInfo(),
        {
            P::Int("Number", [](TFuzzItem& o) { return o.Number; },
                   [](TFuzzItem& o, int64_t v) { o.Number = static_cast<int32_t>(v); }, 0, kColors),
            P::Bool("Flag", [](TFuzzItem& o) { return o.Flag; }, [](TFuzzItem& o, int64_t v) { o.Flag = v != 0; },
                    false),
            P::String("Caption", [](TFuzzItem& o) { return o.Caption; },
                      [](TFuzzItem& o, const std::string& v) { o.Caption = v; }),
            P::Enum("Mode", kModes, [](TFuzzItem& o) { return o.Mode; }, [](TFuzzItem& o, int64_t v) { o.Mode = v; },
                    0),
            P::Set("Flags", kFlags, [](TFuzzItem& o) { return o.Flags; },
                   [](TFuzzItem& o, int64_t v) { o.Flags = v; }),
            P::String("Checked", [](TFuzzItem& o) { return o.Checked; },
                      [](TFuzzItem& o, const std::string& v) {
                          if (!v.empty() && v[0] == 'x') throw EConvertError("'" + v + "' is not valid");
                          o.Checked = v;
                      }),
            P::Object("Style", [](TFuzzItem& o) { return &o.Style; }),
            P::Event("OnClick", &TFuzzItem::OnClick),
        },
        [](TComponent* owner) -> TComponent* { return new TFuzzItem(owner); },
    };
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
    using P = plat::Props<TFuzzForm>;
    static const plat::ClassInfo info{
        "TFuzzForm",
        &TComponent::StaticClassInfo(),
        {
            P::String("Caption", [](TFuzzForm& f) { return f.Caption; },
                      [](TFuzzForm& f, const std::string& v) { f.Caption = v; }),
            P::Object("Style", [](TFuzzForm& f) { return &f.Style; }),
        },
        [](TComponent* owner) -> TComponent* { return new TFuzzForm(owner); },
        {{"Item1", &TFuzzItem::StaticClassInfo(),
          [](TObject& f, TComponent* c) { static_cast<TFuzzForm&>(f).Item1 = static_cast<TFuzzItem*>(c); }}},
        {
            {"Clicked", [](TObject& f) { return TNotifyEvent(&static_cast<TFuzzForm&>(f), &TFuzzForm::Clicked); }},
            {"Pressed", [](TObject& f) { return TNotifyEvent(&static_cast<TFuzzForm&>(f), &TFuzzForm::Pressed); }},
        },
    };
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
