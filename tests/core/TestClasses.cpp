/*
 * Backs a set of published test classes with a shared call log and a count of live instances.
 * Class descriptions, built on first use, tie property names to fields, setters and methods. The
 * logging setters append an entry before they store the value, so a rejected or failing write
 * still shows up in the log. The log and the count last for the whole process, so entries from one
 * test remain until something clears them. RegisterTestClasses hands three of the descriptions to
 * the class registry.
 */
#include "TestClasses.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

namespace orbel_test {

std::vector<Call>& Log() {
    // Built on the first call, so it can be used from any static initialiser. Callers get the log
    // itself, not a copy, and can clear it between tests.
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
// The values are element positions, not masks: opC is 2 and its bit in Options is 1 << 2 = 4, just
// as the default in the class description is written 1 << opA.
const plat::Ident kOptionIdents[] = {{"opA", opA}, {"opB", opB}, {"opC", opC}};

std::string NameOf(const TComponent* c) { return c ? c->Name() : std::string("(none)"); }

}  // namespace

// ---- TTestInner, TTestStyle ----

const plat::ClassInfo& TTestInner::StaticClassInfo() {
    using namespace plat::publish;
    // Value is bound straight to the field, with no setter in between, so writing it leaves no log
    // entry of its own.
    static const plat::ClassInfo info = plat::Published<TTestInner, TPersistent>(Int("Value", &TTestInner::Value, 0));
    return info;
}

const plat::ClassInfo& TTestStyle::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Published<TTestStyle, TPersistent>(
        Int("Color", &TTestStyle::Color, 0),
        String("Text", &TTestStyle::Text),
        Object("Inner", &TTestStyle::Inner));
    return info;
}

// ---- TTestItem ----

TTestItem::~TTestItem() { Log().push_back({"~" + Name(), ComponentState(), ""}); }

void TTestItem::Record(const std::string& what) {
    // The names and states are copied into the entry at once, so it stays readable after the
    // component or its parent is gone. Without a parent the entry holds "(none)" and state 0.
    Log().push_back({what, ComponentState(), NameOf(FParent), FParent ? FParent->ComponentState() : 0});
}

void TTestItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // FParent is a plain pointer that Record follows. Kept after the parent's removal, it would
    // make the next logged call read a destroyed object.
    if (Operation == TOperation::opRemove && AComponent == FParent) FParent = nullptr;
}

void TTestItem::SetParentComponent(TComponent* AParent) {
    // Stored before recording, so the entry names the new parent rather than the previous one.
    FParent = AParent;
    Record(Name() + ".SetParent");
}

void TTestItem::Loaded() {
    // Recorded ahead of the inherited call, so the entry shows the state before the base class
    // does its part.
    Record(Name() + ".Loaded");
    TComponent::Loaded();
}

void TTestItem::SetCount(int32_t v) {
    Record(Name() + ".Count");
    Count = v;
}

void TTestItem::SetEnabled(bool v) {
    Record(Name() + ".Enabled");
    Enabled = v;
}

void TTestItem::SetCaption(const std::string& v) {
    Record(Name() + ".Caption");
    Caption = v;
}

void TTestItem::SetKind(int32_t v) {
    Record(Name() + ".Kind");
    Kind = v;
}

void TTestItem::SetOptions(int64_t v) {
    Record(Name() + ".Options");
    Options = v;
}

void TTestItem::SetColor(int32_t v) {
    Record(Name() + ".Color");
    Color = v;
}

void TTestItem::SetStrict(const std::string& v) {
    Record(Name() + ".Strict");
    // Rejects by prefix: "bad" and "badly" throw, "a bad one" passes. The call is already logged
    // by then, while Strict keeps its old value.
    if (v.rfind("bad", 0) == 0) throw EConvertError("'" + v + "' is not a valid strict text");
    Strict = v;
}

TTestStyle* TTestItem::ReadStyle() {
    Record(Name() + ".Style read");
    return &Style;
}

namespace {

plat::PropInfo StyleProp() {
    plat::PropInfo p = plat::publish::Object("Style", &TTestItem::ReadStyle);
    // A write side that dotted values must never use: they go through the read side.
    p.SetOrd = [](TObject& o, int64_t) { static_cast<TTestItem&>(o).Record("Style written"); };
    return p;
}

}  // namespace

const plat::ClassInfo& TTestItem::StaticClassInfo() {
    using namespace plat::publish;
    // The defaults given here repeat the member initialisers in the class (0, true, tkNone, 1 <<
    // opA). Change both together, or a fresh object no longer matches its published defaults.
    static const plat::ClassInfo info = plat::Creatable<TTestItem, TComponent>(
        Int("Count", &TTestItem::Count, &TTestItem::SetCount, 0, kCountIdents),
        Boolean("Enabled", &TTestItem::Enabled, &TTestItem::SetEnabled, true),
        String("Caption", &TTestItem::Caption, &TTestItem::SetCaption),
        Enum("Kind", kKindIdents, &TTestItem::Kind, &TTestItem::SetKind, tkNone),
        Set("Options", kOptionIdents, &TTestItem::Options, &TTestItem::SetOptions, 1 << opA),
        Int("Color", &TTestItem::Color, &TTestItem::SetColor),
        String("Strict", &TTestItem::Strict, &TTestItem::SetStrict),
        StyleProp(),
        Event("OnClick", &TTestItem::OnClick));
    return info;
}

const plat::ClassInfo& TTestPanel::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TTestPanel, TTestItem>();
    return info;
}

const plat::ClassInfo& TTestHidden::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TTestHidden, TTestItem>();
    return info;
}

// ---- TTestForm ----

TTestForm::~TTestForm() {
    // Children are freed here, while the form's own members still exist. Left to the base
    // destructor, this would happen after Style, Clicks and the other members had been destroyed.
    Destroying();
    DestroyComponents();
}

void TTestForm::Loaded() {
    Log().push_back({Name() + ".Loaded", ComponentState(), "(none)", 0});
    TComponent::Loaded();
}

std::string TTestForm::SenderName(TObject* Sender) {
    // A null sender and an object that is not a component both end up as "?".
    auto* c = dynamic_cast<TComponent*>(Sender);
    return c ? c->Name() : "?";
}

void TTestForm::SetCaption(const std::string& v) {
    Log().push_back({Name() + ".Caption", ComponentState(), "(none)", 0});
    Caption = v;
}

const plat::ClassInfo& TTestForm::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TTestForm, TComponent>(
        String("Caption", &TTestForm::Caption, &TTestForm::SetCaption),
        Int("Width", &TTestForm::Width, 0),
        Object("Style", &TTestForm::Style),
        Field("Item1", &TTestForm::Item1),
        Field("Panel1", &TTestForm::Panel1),
        Field("Hidden1", &TTestForm::Hidden1),
        Method("ItemClick", &TTestForm::ItemClick),
        Method("OtherClick", &TTestForm::OtherClick));
    return info;
}

void RegisterTestClasses() {
    RegisterClasses({&TTestItem::StaticClassInfo(), &TTestPanel::StaticClassInfo(), &TTestForm::StaticClassInfo()});
}

}  // namespace orbel_test
