// TComponent ownership, names, notifications and state; the published-property tables.
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

using namespace orbel_test;

namespace {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        FLive = LiveCount();
    }
    void TearDown() override { EXPECT_EQ(LiveCount(), FLive) << "test components left alive"; }

    // Items owned by `owner` with the given names, in that order.
    static std::vector<TTestItem*> MakeItems(TComponent* owner, std::initializer_list<const char*> names) {
        std::vector<TTestItem*> items;
        for (const char* n : names) {
            items.push_back(new TTestItem(owner));
            items.back()->SetName(n);
        }
        return items;
    }

private:
    int FLive = 0;
};

// Records what its owner and it hear.
class TListener : public TComponent {
public:
    explicit TListener(TComponent* AOwner) : TComponent(AOwner) { NotifyOfSiblings(); }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        Heard.push_back((Operation == TOperation::opInsert ? "insert " : "remove ") + AComponent->Name());
        TComponent::Notification(AComponent, Operation);
    }
    std::vector<std::string> Heard;
};

TEST_F(ComponentTest, OwnerFreesItsComponentsLastInsertedFirst) {
    auto* form = new TTestForm;
    MakeItems(form, {"A", "B", "C"});
    ASSERT_EQ(form->ComponentCount(), 3);
    Log().clear();
    delete form;
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"~C", "~B", "~A"}));
    for (const Call& c : Log()) EXPECT_TRUE(c.state & csDestroying) << c.what << " did not see csDestroying";
}

TEST_F(ComponentTest, FreeingAComponentTakesItOutOfItsOwner) {
    TTestForm form;
    auto items = MakeItems(&form, {"A", "B", "C"});
    delete items[1];
    ASSERT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(form.Components(0), items[0]);
    EXPECT_EQ(form.Components(1), items[2]);
    EXPECT_EQ(form.FindComponent("B"), nullptr);
}

TEST_F(ComponentTest, ComponentsOfComponentsAreFreedWithThem) {
    TTestForm form;
    auto outer = MakeItems(&form, {"Outer"});
    MakeItems(outer[0], {"Inner1", "Inner2"});
    Log().clear();
    delete outer[0];
    // A derived destructor body runs first; the owned components go when TComponent's part does.
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"~Outer", "~Inner2", "~Inner1"}));
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(ComponentTest, FindComponentIgnoresCase) {
    TTestForm form;
    auto items = MakeItems(&form, {"Orbel1", "Orbel2"});
    EXPECT_EQ(form.FindComponent("orbel2"), items[1]);
    EXPECT_EQ(form.FindComponent("ORBEL1"), items[0]);
    EXPECT_EQ(form.FindComponent("Orbel3"), nullptr);
    EXPECT_EQ(form.FindComponent(""), nullptr);
}

TEST_F(ComponentTest, NamesAreUniqueAmongTheOwnersComponents) {
    TTestForm form;
    auto items = MakeItems(&form, {"Orbel1", "Orbel2"});
    EXPECT_THROW(items[1]->SetName("ORBEL1"), EComponentError);
    EXPECT_EQ(items[1]->Name(), "Orbel2");
    items[0]->SetName("ORBEL1");  // the same component may change the case of its name
    EXPECT_EQ(items[0]->Name(), "ORBEL1");
    items[1]->SetName("");  // unnamed components never collide
    MakeItems(&form, {""});
    EXPECT_EQ(form.ComponentCount(), 3);
}

TEST_F(ComponentTest, NamesMustBeIdentifiers) {
    TTestItem item(nullptr);
    for (const char* bad : {"1abc", "a b", "a.b", "Ä", "a-b"}) {
        EXPECT_THROW(item.SetName(bad), EComponentError) << bad;
        EXPECT_EQ(item.Name(), "") << bad;
    }
    for (const char* good : {"_x", "Orbel1", "a_1"}) {
        item.SetName(good);
        EXPECT_EQ(item.Name(), good);
    }
}

TEST_F(ComponentTest, InsertComponentMovesItFromItsFormerOwner) {
    TTestForm first, second;
    auto items = MakeItems(&first, {"A"});
    second.InsertComponent(items[0]);
    EXPECT_EQ(items[0]->Owner(), &second);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.FindComponent("A"), items[0]);

    // A name taken in the new owner keeps the component where it was.
    auto clash = MakeItems(&first, {"a"});
    EXPECT_THROW(second.InsertComponent(clash[0]), EComponentError);
    EXPECT_EQ(clash[0]->Owner(), &first);
}

TEST_F(ComponentTest, OwnerAndSiblingsHearOfInsertsAndRemovals) {
    TListener owner(nullptr);
    auto* sibling = new TListener(&owner);
    sibling->SetName("Sibling");
    auto items = MakeItems(&owner, {"A"});
    delete items[0];
    // Insert is announced inside the constructor, before the name is given.
    EXPECT_EQ(owner.Heard, (std::vector<std::string>{"insert ", "insert ", "remove A"}));
    EXPECT_EQ(sibling->Heard, (std::vector<std::string>{"insert ", "remove A"}));
}

// Only components that ask hear of their siblings; the owner always hears of its own.
TEST_F(ComponentTest, ComponentsThatDoNotAskHearNothingOfTheirSiblings) {
    class TQuiet : public TComponent {
    public:
        using TComponent::TComponent;
        void Notification(TComponent* AComponent, TOperation Operation) override {
            ++Heard;
            TComponent::Notification(AComponent, Operation);
        }
        int Heard = 0;
    };
    TListener owner(nullptr);
    auto* quiet = new TQuiet(&owner);
    auto* listener = new TListener(&owner);
    auto items = MakeItems(&owner, {"A", "B"});
    delete items[0];
    EXPECT_EQ(quiet->Heard, 0);
    EXPECT_EQ(listener->Heard, (std::vector<std::string>{"insert ", "insert ", "remove A"}));
    EXPECT_EQ(owner.Heard.size(), 5u);
    // A listener that moves to another owner hears of its new siblings only.
    TListener other(nullptr);
    other.InsertComponent(listener);
    listener->Heard.clear();
    delete items[1];
    MakeItems(&other, {"C"});
    EXPECT_EQ(listener->Heard, (std::vector<std::string>{"insert "}));
}

// Names are found in any case however many components there are; a renamed component is found
// by its new name only.
TEST_F(ComponentTest, FindComponentFollowsRenames) {
    TTestForm form;
    auto items = MakeItems(&form, {"Alpha", "Beta"});
    items[0]->SetName("Gamma");
    EXPECT_EQ(form.FindComponent("alpha"), nullptr);
    EXPECT_EQ(form.FindComponent("GAMMA"), items[0]);
    items[0]->SetName("gamma");
    EXPECT_EQ(form.FindComponent("Gamma"), items[0]);
    items[0]->SetName("");
    EXPECT_EQ(form.FindComponent("gamma"), nullptr);
    EXPECT_THROW(items[0]->SetName("BETA"), EComponentError);
    items[0]->SetName("Alpha");
    EXPECT_EQ(form.FindComponent("alpha"), items[0]);
    delete items[1];
    EXPECT_EQ(form.FindComponent("Beta"), nullptr);
    MakeItems(&form, {"Beta"});
    EXPECT_NE(form.FindComponent("beta"), nullptr);
}

TEST_F(ComponentTest, ComponentsForgetAParentThatGoesAway) {
    TTestForm form;
    auto items = MakeItems(&form, {"Parent", "Child"});
    items[1]->SetParentComponent(items[0]);
    delete items[0];
    EXPECT_EQ(items[1]->GetParentComponent(), nullptr);
}

TEST_F(ComponentTest, LoadedClearsLoading) {
    TTestItem item(nullptr);
    item.SetComponentState(csLoading, true);
    item.SetComponentState(csReading, true);
    item.SetComponentState(csReading, false);
    EXPECT_EQ(item.ComponentState(), csLoading);
    item.Loaded();
    EXPECT_EQ(item.ComponentState(), 0u);
}

// ---- Published-property tables ----

std::vector<std::string> NamesOf(const std::vector<const plat::PropInfo*>& props) {
    std::vector<std::string> names;
    for (const plat::PropInfo* p : props) names.emplace_back(p->Name);
    return names;
}

TEST(PropertiesTest, AllPropsListsTheBaseClassFirstInPublicationOrder) {
    EXPECT_EQ(NamesOf(TTestPanel::StaticClassInfo().AllProps()),
              (std::vector<std::string>{"Name", "Tag", "Count", "Enabled", "Caption", "Kind", "Options", "Color",
                                        "Strict", "Style", "OnClick"}));
    EXPECT_TRUE(TPersistent::StaticClassInfo().AllProps().empty());
}

// A class that publishes a base property again puts it where its own table has it: after the
// base's properties, once, with the new declaration.
TEST(PropertiesTest, ARedeclaredPropertyTakesThePlaceOfItsNewDeclaration) {
    plat::PropInfo count = *TTestItem::StaticClassInfo().FindProp("Count");
    count.Default = 5;
    plat::PropInfo extra = count;
    extra.Name = "Extra";
    const plat::ClassInfo derived{"TDerived", &TTestItem::StaticClassInfo(), {count, extra}};
    auto all = derived.AllProps();
    ASSERT_EQ(all.size(), TTestItem::StaticClassInfo().AllProps().size() + 1);
    EXPECT_EQ(NamesOf(all), (std::vector<std::string>{"Name", "Tag", "Enabled", "Caption", "Kind", "Options", "Color",
                                                       "Strict", "Style", "OnClick", "Count", "Extra"}));
    EXPECT_EQ(all[all.size() - 2], &derived.Props[0]);
    EXPECT_EQ(derived.FindProp("count"), &derived.Props[0]);
}

TEST(PropertiesTest, LookupsIgnoreCaseAndSearchTheBases) {
    const plat::ClassInfo& form = TTestForm::StaticClassInfo();
    EXPECT_EQ(form.FindProp("tag"), TComponent::StaticClassInfo().FindProp("Tag"));
    EXPECT_EQ(form.FindProp("Nothing"), nullptr);
    ASSERT_NE(form.FindField("ITEM1"), nullptr);
    EXPECT_EQ(form.FindField("item1")->Class, &TTestItem::StaticClassInfo());
    ASSERT_NE(form.FindMethod("itemclick"), nullptr);
    EXPECT_EQ(form.FindMethod("itemclick")->Name, "ItemClick");
    EXPECT_EQ(form.FindMethod("Missing"), nullptr);

    EXPECT_TRUE(TTestPanel::StaticClassInfo().InheritsFrom(TComponent::StaticClassInfo()));
    EXPECT_TRUE(TTestPanel::StaticClassInfo().InheritsFrom(TTestPanel::StaticClassInfo()));
    EXPECT_FALSE(TTestItem::StaticClassInfo().InheritsFrom(TTestPanel::StaticClassInfo()));
}

TEST(PropertiesTest, SameTextComparesAsciiWithoutCase) {
    EXPECT_TRUE(plat::SameText("clBtnFace", "CLBTNFACE"));
    EXPECT_FALSE(plat::SameText("abc", "abd"));
    EXPECT_FALSE(plat::SameText("abc", "ab"));
    EXPECT_FALSE(plat::SameText("[", "{"));  // differ by the case bit, but are not letters
}

}  // namespace

// ---- Notify events ---------------------------------------------------------------------------

namespace orbel_events {

std::vector<std::string> gHeard;
void FreeHandler(TObject* Sender) { gHeard.push_back("free:" + std::string(Sender->ClassName())); }

struct TTarget : TObject {
    void Handler(TObject*) { gHeard.push_back("method"); }
};

}  // namespace orbel_events

// One event type takes a bound method, a free function and a lambda with captures; each is called
// with the sender, an unset or emptied one is skipped, and a copy compares equal to its original.
TEST(NotifyEvent, TakesBoundMethodsFreeFunctionsAndLambdas) {
    using namespace orbel_events;
    gHeard.clear();
    TTarget target;
    TPersistent sender;
    int calls = 0;
    const TNotifyEvent events[] = {
        TNotifyEvent(&target, &TTarget::Handler),
        FreeHandler,
        [&calls](TObject* s) { gHeard.push_back("lambda:" + std::to_string(++calls) + std::string(s->ClassName())); },
    };
    for (const TNotifyEvent& e : events) {
        EXPECT_TRUE(e);
        const TNotifyEvent copy = e;
        EXPECT_EQ(copy, e);
        copy(&sender);
    }
    EXPECT_EQ(gHeard, (std::vector<std::string>{"method", "free:TPersistent", "lambda:1TPersistent"}));
    // Distinct handlers differ, even two lambdas that do the same.
    EXPECT_NE(events[0], events[1]);
    EXPECT_NE(events[2], TNotifyEvent([&calls](TObject*) { ++calls; }));
    EXPECT_EQ(events[0], TNotifyEvent(&target, &TTarget::Handler));

    void (*none)(TObject*) = nullptr;
    for (const TNotifyEvent& unset : {TNotifyEvent(), TNotifyEvent(nullptr), TNotifyEvent(none),
                                      TNotifyEvent(std::function<void(TObject*)>())}) {
        EXPECT_FALSE(unset);
        unset(&sender);  // skipped
    }
    EXPECT_EQ(gHeard.size(), 3u);
}

// A handler that frees the object holding its event still has its captures until it returns:
// the closure goes only after the call.
TEST(NotifyEvent, ALambdaOutlivesTheEventItWasHeldInUntilItReturns) {
    using orbel_events::gHeard;
    gHeard.clear();
    // Says when the one closure that holds it goes; copies left behind by moves say nothing.
    struct Guard {
        bool armed = true;
        Guard() = default;
        Guard(const Guard& o) : armed(o.armed) {}
        Guard(Guard&& o) noexcept : armed(std::exchange(o.armed, false)) {}
        ~Guard() {
            if (armed) gHeard.push_back("closure freed");
        }
    };
    struct THolder : TObject {
        TNotifyEvent OnFire;
    };
    auto* holder = new THolder;
    holder->OnFire = [holder, guard = Guard()](TObject*) {
        delete holder;
        gHeard.push_back("handler returns");
    };
    gHeard.clear();  // the assignment's temporaries
    holder->OnFire(holder);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"handler returns", "closure freed"}));
}

namespace orbel_events {
void CountItem(TTestItem* Item) { ++Item->Count; }
}  // namespace orbel_events

// A handler may take the sender as its own class: a lambda or a free function. It gets the sender
// cast, and a sender of another class is refused by name before the handler runs.
TEST(NotifyEvent, AHandlerMayTakeTheSenderAsItsOwnClass) {
    TTestItem item(nullptr);
    TTestPanel panel(nullptr);  // a TTestItem too
    TPersistent other;
    int calls = 0;
    const TNotifyEvent events[] = {
        [&calls](TTestItem* Item) {
            ++calls;
            ++Item->Count;
        },
        orbel_events::CountItem,
        std::function<void(const TTestItem*)>([&calls](const TTestItem*) { ++calls; }),
    };
    for (const TNotifyEvent& e : events) {
        EXPECT_TRUE(e);
        e(&item);
        e(&panel);
        try {
            e(&other);
            ADD_FAILURE() << "a TPersistent reached a handler for a TTestItem";
        } catch (const EInvalidCast& error) {
            EXPECT_EQ(error.Message(), "A handler for a TTestItem was called by a TPersistent");
        }
    }
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(item.Count + panel.Count, 4);
}
