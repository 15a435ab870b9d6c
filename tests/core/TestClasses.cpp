#include "TestClasses.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"

namespace orbel_test {

std::vector<Call>& Log() {
    static std::vector<Call> log;
    return log;
}

std::vector<std::string> LoggedNames() {
    std::vector<std::string> names;
    for (const Call& c : Log()) names.push_back(c.what);
    return names;
}

int& LiveCount() {
    static int count = 0;
    return count;
}

namespace {

const plat::Ident kCountIdents[] = {{"cnOne", 1}, {"cnMany", 100}};
const plat::Ident kKindIdents[] = {{"tkNone", tkNone}, {"tkSmall", tkSmall}, {"tkLarge", tkLarge}};
const plat::Ident kOptionIdents[] = {{"opA", opA}, {"opB", opB}, {"opC", opC}};

std::string NameOf(const TComponent* c) { return c ? c->Name() : std::string("(none)"); }

}  // namespace

// ---- TTestInner, TTestStyle ----

const plat::ClassInfo& TTestInner::StaticClassInfo() {
    using P = plat::Props<TTestInner>;
    static const plat::ClassInfo info{
        "TTestInner",
        &TPersistent::StaticClassInfo(),
        {P::Int("Value", [](TTestInner& o) { return o.Value; },
                [](TTestInner& o, int64_t v) { o.Value = static_cast<int32_t>(v); }, 0)},
    };
    return info;
}

const plat::ClassInfo& TTestStyle::StaticClassInfo() {
    using P = plat::Props<TTestStyle>;
    static const plat::ClassInfo info{
        "TTestStyle",
        &TPersistent::StaticClassInfo(),
        {
            P::Int("Color", [](TTestStyle& o) { return o.Color; },
                   [](TTestStyle& o, int64_t v) { o.Color = static_cast<int32_t>(v); }, 0),
            P::String("Text", [](TTestStyle& o) { return o.Text; },
                      [](TTestStyle& o, const std::string& v) { o.Text = v; }),
            P::Object("Inner", [](TTestStyle& o) { return &o.Inner; }),
        },
    };
    return info;
}

// ---- TTestItem ----

TTestItem::~TTestItem() { Log().push_back({"~" + Name(), ComponentState(), ""}); }

void TTestItem::Record(const std::string& what) {
    Log().push_back({what, ComponentState(), NameOf(FParent), FParent ? FParent->ComponentState() : 0});
}

void TTestItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FParent) FParent = nullptr;
}

void TTestItem::SetParentComponent(TComponent* AParent) {
    FParent = AParent;
    Record(Name() + ".SetParent");
}

void TTestItem::Loaded() {
    Record(Name() + ".Loaded");
    TComponent::Loaded();
}

namespace {

// Each setter records itself before storing the value.
template <class Member>
auto Recorded(const char* prop, Member member) {
    return [prop, member](TTestItem& o, auto v) {
        o.Record(o.Name() + "." + prop);
        o.*member = static_cast<std::remove_reference_t<decltype(o.*member)>>(v);
    };
}

plat::PropInfo StyleProp() {
    plat::PropInfo p = plat::Props<TTestItem>::Object("Style", [](TTestItem& o) {
        o.Record(o.Name() + ".Style read");
        return &o.Style;
    });
    // A write side that dotted values must never use: they go through the read side.
    p.SetOrd = [](TObject& o, int64_t) { static_cast<TTestItem&>(o).Record("Style written"); };
    return p;
}

}  // namespace

const plat::ClassInfo& TTestItem::StaticClassInfo() {
    using P = plat::Props<TTestItem>;
    static const plat::ClassInfo info{
        "TTestItem",
        &TComponent::StaticClassInfo(),
        {
            P::Int("Count", [](TTestItem& o) { return o.Count; }, Recorded("Count", &TTestItem::Count), 0,
                   kCountIdents),
            P::Bool("Enabled", [](TTestItem& o) { return o.Enabled; }, Recorded("Enabled", &TTestItem::Enabled),
                    true),
            P::String("Caption", [](TTestItem& o) { return o.Caption; },
                      [](TTestItem& o, const std::string& v) {
                          o.Record(o.Name() + ".Caption");
                          o.Caption = v;
                      }),
            P::Enum("Kind", kKindIdents, [](TTestItem& o) { return o.Kind; }, Recorded("Kind", &TTestItem::Kind),
                    tkNone),
            P::Set("Options", kOptionIdents, [](TTestItem& o) { return o.Options; },
                   Recorded("Options", &TTestItem::Options), 1 << opA),
            P::Int("Color", [](TTestItem& o) { return o.Color; }, Recorded("Color", &TTestItem::Color)),
            P::String("Strict", [](TTestItem& o) { return o.Strict; },
                      [](TTestItem& o, const std::string& v) {
                          o.Record(o.Name() + ".Strict");
                          if (v.rfind("bad", 0) == 0) throw EConvertError("'" + v + "' is not a valid strict text");
                          o.Strict = v;
                      }),
            StyleProp(),
            P::Event("OnClick", &TTestItem::OnClick),
        },
        [](TComponent* owner) -> TComponent* { return new TTestItem(owner); },
    };
    return info;
}

const plat::ClassInfo& TTestPanel::StaticClassInfo() {
    static const plat::ClassInfo info{
        "TTestPanel", &TTestItem::StaticClassInfo(), {},
        [](TComponent* owner) -> TComponent* { return new TTestPanel(owner); }};
    return info;
}

const plat::ClassInfo& TTestHidden::StaticClassInfo() {
    static const plat::ClassInfo info{
        "TTestHidden", &TTestItem::StaticClassInfo(), {},
        [](TComponent* owner) -> TComponent* { return new TTestHidden(owner); }};
    return info;
}

// ---- TTestForm ----

TTestForm::~TTestForm() {
    Destroying();
    DestroyComponents();
}

void TTestForm::Loaded() {
    Log().push_back({Name() + ".Loaded", ComponentState(), "(none)", 0});
    TComponent::Loaded();
}

std::string TTestForm::SenderName(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    return c ? c->Name() : "?";
}

const plat::ClassInfo& TTestForm::StaticClassInfo() {
    using P = plat::Props<TTestForm>;
    static const plat::ClassInfo info{
        "TTestForm",
        &TComponent::StaticClassInfo(),
        {
            P::String("Caption", [](TTestForm& f) { return f.Caption; },
                      [](TTestForm& f, const std::string& v) {
                          Log().push_back({f.Name() + ".Caption", f.ComponentState(), "(none)", 0});
                          f.Caption = v;
                      }),
            P::Int("Width", [](TTestForm& f) { return f.Width; },
                   [](TTestForm& f, int64_t v) { f.Width = static_cast<int32_t>(v); }, 0),
            P::Object("Style", [](TTestForm& f) { return &f.Style; }),
        },
        [](TComponent* owner) -> TComponent* { return new TTestForm(owner); },
        {
            {"Item1", &TTestItem::StaticClassInfo(),
             [](TObject& f, TComponent* c) { static_cast<TTestForm&>(f).Item1 = static_cast<TTestItem*>(c); }},
            {"Panel1", &TTestPanel::StaticClassInfo(),
             [](TObject& f, TComponent* c) { static_cast<TTestForm&>(f).Panel1 = static_cast<TTestPanel*>(c); }},
            {"Hidden1", &TTestHidden::StaticClassInfo(),
             [](TObject& f, TComponent* c) { static_cast<TTestForm&>(f).Hidden1 = static_cast<TTestHidden*>(c); }},
        },
        {
            {"ItemClick", [](TObject& f) { return TNotifyEvent(&static_cast<TTestForm&>(f), &TTestForm::ItemClick); }},
            {"OtherClick",
             [](TObject& f) { return TNotifyEvent(&static_cast<TTestForm&>(f), &TTestForm::OtherClick); }},
        },
    };
    return info;
}

void RegisterTestClasses() {
    RegisterClasses({&TTestItem::StaticClassInfo(), &TTestPanel::StaticClassInfo(), &TTestForm::StaticClassInfo()});
}

}  // namespace orbel_test
