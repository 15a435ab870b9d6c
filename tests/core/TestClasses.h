#pragma once
// Small published classes for the component and form-reader tests. Every setter, the parent
// hand-over and Loaded append a record (what, the component state at that moment, the parent)
// to one log, so tests can check the order of calls and the state each one saw. Instances are
// counted, so tests can check that nothing is left behind.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

using namespace orbel;

namespace orbel_test {

struct Call {
    std::string what;        // "Item1.Caption", "Item1.SetParent", "Item1.Loaded", "~Item1"
    TComponentState state;   // of the component the call was made on
    std::string parent;      // the parent component's name at that moment
    TComponentState parentState = 0;
};

std::vector<Call>& Log();
// The names of the logged calls, in order.
std::vector<std::string> LoggedNames();
// Test components alive right now.
int& LiveCount();

struct Counted {
    Counted() { ++LiveCount(); }
    ~Counted() { --LiveCount(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// A member object two levels deep: Style.Inner.Value.
class TTestInner : public TPersistent {
public:
    ORBEL_PUBLISHED(TTestInner)
    int32_t Value = 0;
};

class TTestStyle : public TPersistent {
public:
    ORBEL_PUBLISHED(TTestStyle)
    int32_t Color = 0;
    std::string Text;
    TTestInner Inner;
};

enum TTestKind { tkNone, tkSmall, tkLarge };
enum TTestOption { opA, opB, opC };

// A child with a property of every kind.
class TTestItem : public TComponent {
public:
    ORBEL_PUBLISHED(TTestItem)
    explicit TTestItem(TComponent* AOwner) : TComponent(AOwner) { NotifyOfSiblings(); }
    ~TTestItem() override;

    void SetParentComponent(TComponent* AParent) override;
    TComponent* GetParentComponent() const override { return FParent; }
    void Loaded() override;
    // Forgets the parent when it goes away.
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Records a call made on this component.
    void Record(const std::string& what);

    // The writers record themselves before they store the value; reading Style records too.
    void SetCount(int32_t v);
    void SetEnabled(bool v);
    void SetCaption(const std::string& v);
    void SetKind(int32_t v);
    void SetOptions(int64_t v);
    void SetColor(int32_t v);
    void SetStrict(const std::string& v);  // rejects text beginning with "bad"
    TTestStyle* ReadStyle();

    int32_t Count = 0;         // Integer, default 0, also cnOne / cnMany
    bool Enabled = true;       // Boolean, default True
    std::string Caption;       // String
    int32_t Kind = tkNone;     // Enum, default tkNone
    int64_t Options = 1 << opA;  // Set, default [opA]
    int32_t Color = 0;         // Integer without a default: always stored
    std::string Strict;        // String whose setter rejects text beginning with "bad"
    TTestStyle Style;          // Object
    TNotifyEvent OnClick;      // Event
    TComponent* FParent = nullptr;

private:
    Counted FCounted;
};

// A container: other items may be nested in it.
class TTestPanel : public TTestItem {
public:
    ORBEL_PUBLISHED(TTestPanel)
    using TTestItem::TTestItem;
};

// Known to the reader only through a published field of TTestForm (never registered).
class TTestHidden : public TTestItem {
public:
    ORBEL_PUBLISHED(TTestHidden)
    using TTestItem::TTestItem;
};

// A form-like root with published fields and methods.
class TTestForm : public TComponent {
public:
    ORBEL_PUBLISHED(TTestForm)
    explicit TTestForm(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TTestForm() override;
    void Loaded() override;

    void ItemClick(TObject* Sender) { Clicks.push_back("ItemClick:" + SenderName(Sender)); }
    void OtherClick(TObject* Sender) { Clicks.push_back("OtherClick:" + SenderName(Sender)); }
    static std::string SenderName(TObject* Sender);

    // Logs itself before it stores the value.
    void SetCaption(const std::string& v);

    std::string Caption;
    int32_t Width = 0;
    TTestStyle Style;
    TTestItem* Item1 = nullptr;
    TTestPanel* Panel1 = nullptr;
    TTestHidden* Hidden1 = nullptr;
    std::vector<std::string> Clicks;

private:
    Counted FCounted;
};

// Registers TTestItem, TTestPanel and TTestForm (not TTestHidden).
void RegisterTestClasses();

}  // namespace orbel_test
