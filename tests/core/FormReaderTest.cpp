// Reading form descriptions: values of every kind, the order and state of the calls, class
// lookup, and errors that name line and property and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "TestClasses.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/Resources.h"

using namespace orbel;

using namespace orbel_test;

namespace {

// Feeds form descriptions to the reader as text or as a named resource, then checks the components
// that come out, the calls they logged on the way, or the error raised. The fixture registers the
// test classes, empties the shared call log and notes the number of live components before a test,
// and compares that number afterwards. Tests of order and state work from the log, whose entries
// hold the call, the component's state and its parent at that moment. One table of faulty
// descriptions drives two tests, one reading into an existing form and one creating the root.
const char kStoredForm[] = "object Stored1: TTestForm\n  Caption = 'From a resource'\nend\n";
// The length is the array size minus one, which drops the terminating zero so that the resource
// holds only the text. Being at namespace scope, the registration is in place before a test body
// runs.
const plat::ResourceRegistration kStoredFormRes(
    "TESTFORM", {reinterpret_cast<const unsigned char*>(kStoredForm), sizeof kStoredForm - 1});

class FormReaderTest : public ::testing::Test {
protected:
    // The log is shared between tests, so it must be emptied here or the fixed indexes and exact
    // lists used below would see earlier calls. The live count is the baseline that TearDown
    // compares with.
    void SetUp() override {
        RegisterTestClasses();
        Log().clear();
        FLive = LiveCount();
    }
    // Runs after the test body has returned, so forms held in its local variables are already
    // destroyed. A component still counted here was left without an owner to free it.
    void TearDown() override { EXPECT_EQ(LiveCount(), FLive) << "test components left alive"; }

    // Reads `body` as the contents of Form1 into a new TTestForm.
    std::unique_ptr<TTestForm> Read(const std::string& body) {
        // The unique_ptr holds the form before reading starts, so an exception from the reader
        // still frees it.
        auto form = std::make_unique<TTestForm>();
        ReadComponentText("object Form1: TTestForm\n" + body + "end\n", form.get());
        return form;
    }

    // The index of the first logged call named `what`, or -1.
    static long IndexOf(const std::string& what) {
        auto names = LoggedNames();
        auto it = std::find(names.begin(), names.end(), what);
        // The -1 has to be ruled out before the result is cast to size_t for indexing the log,
        // where it would become a huge index.
        return it == names.end() ? -1 : it - names.begin();
    }

private:
    // Live components counted at the end of SetUp, before the test body creates its own.
    int FLive = 0;
};

// ---- Values ----

struct OrdinalCase {
    // One property line, placed as it stands inside Item1, without indentation or newline.
    const char* line;
    // Returning int64_t lets one table cover integers, booleans, enumerations, sets and nested
    // properties.
    std::function<int64_t(const TTestItem&)> get;
    int64_t expected;
};

TEST_F(FormReaderTest, ReadsOrdinalValues) {
    auto count = [](const TTestItem& i) -> int64_t { return i.Count; };
    auto color = [](const TTestItem& i) -> int64_t { return i.Color; };
    // The limits of the 32-bit range are accepted for Count, while the error table holds the
    // values one past them. Color takes $FF000000, which is 4278190080 unsigned, and keeps its
    // bits as -16777216. CNONE and style.inner.VALUE show that letter case does not matter in
    // constant and property names. A set becomes a mask with bit 1 << ordinal per element, so
    // [opC,opC] sets the same bit once and [] gives 0.
    const OrdinalCase cases[] = {
        {"Count = 42", count, 42},
        {"Count = -7", count, -7},
        {"Count = +7", count, 7},
        {"Count = 2147483647", count, INT32_MAX},
        {"Count = -2147483648", count, INT32_MIN},
        {"Count = $7F", count, 127},
        {"Color = $FF000000", color, static_cast<int32_t>(0xFF000000u)},
        {"Count = cnMany", count, 100},
        {"Count = CNONE", count, 1},
        {"Enabled = False", [](const TTestItem& i) -> int64_t { return i.Enabled; }, 0},
        {"Enabled = true", [](const TTestItem& i) -> int64_t { return i.Enabled; }, 1},
        {"Kind = tkLarge", [](const TTestItem& i) -> int64_t { return i.Kind; }, tkLarge},
        {"Options = [opB, opC]", [](const TTestItem& i) { return i.Options; }, (1 << opB) | (1 << opC)},
        {"Options = [opC,opC]", [](const TTestItem& i) { return i.Options; }, 1 << opC},
        {"Options = []", [](const TTestItem& i) { return i.Options; }, 0},
        {"Style.Color = 5", [](const TTestItem& i) -> int64_t { return i.Style.Color; }, 5},
        {"style.inner.VALUE = -3", [](const TTestItem& i) -> int64_t { return i.Style.Inner.Value; }, -3},
        {"Tag = 9", [](const TTestItem& i) -> int64_t { return i.Tag; }, 9},
    };
    for (const OrdinalCase& c : cases) {
        auto form = Read(std::string("object Item1: TTestItem\n") + c.line + "\nend\n");
        // Item1 is a field of the form that the reader fills in by name. The fatal assertion ends
        // the test here, before the getter would dereference a null pointer.
        ASSERT_NE(form->Item1, nullptr) << c.line;
        EXPECT_EQ(c.get(*form->Item1), c.expected) << c.line;
    }
}

TEST_F(FormReaderTest, ReadsStrings) {
    // Quoted runs and # codes that touch form one string: #65#$42'C' is decimal 65, hexadecimal 42
    // and a literal, giving ABC. Codes are Unicode code points stored as UTF-8, so #$2022 becomes
    // three bytes and #128512 four. A plus sign continues the string on the next line. The C++
    // literals are split before "4" because a hex escape takes in every hex digit after it, and
    // \xA24 would be one oversized escape.
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"'TOrbel Example'", "TOrbel Example"},
        {"''", ""},
        {"'it''s'", "it's"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"#65#$42'C'", "ABC"},
        {"'first' +\n      'second'", "firstsecond"},
        {"#$2022", "\xE2\x80\xA2"},
        {"'V\xE2\x80\xA2" "4\xE2\x80\xA2'", "V\xE2\x80\xA2" "4\xE2\x80\xA2"},
        {"#128512", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        auto form = Read(std::string("object Item1: TTestItem\nCaption = ") + c.value + "\nend\n");
        EXPECT_EQ(form->Item1->Caption, c.expected) << c.value;
    }
}

TEST_F(FormReaderTest, BindsEventsToPublishedMethodsOfTheRoot) {
    // The first handler is written in lower case and still has to find ItemClick, so method names
    // are matched without regard to case.
    auto form = Read("object Item1: TTestItem\n OnClick = itemclick\n end\n"
                     "object Item2: TTestItem\n OnClick = OtherClick\n end\n");
    auto* item2 = static_cast<TTestItem*>(form->FindComponent("Item2"));
    // Calling the events is what shows the binding: the form's handlers append their own name and
    // the sender's name to Clicks. An event tied to the wrong method or given the wrong sender
    // would change that list.
    form->Item1->OnClick(form->Item1);
    item2->OnClick(item2);
    EXPECT_EQ(form->Clicks, (std::vector<std::string>{"ItemClick:Item1", "OtherClick:Item2"}));
}

TEST_F(FormReaderTest, ReadsTheRootsOwnValuesAndName) {
    TTestForm form;
    // The root exists before the reading and has not been named by the test, so the name Main can
    // only come from the description.
    ReadComponentText("object Main: TTestForm\n  Caption = 'Main form'\n  Width = 292\n"
                      "  Style.Text = 'styled'\nend\n",
                      &form);
    EXPECT_EQ(form.Name(), "Main");
    EXPECT_EQ(form.Caption, "Main form");
    EXPECT_EQ(form.Width, 292);
    EXPECT_EQ(form.Style.Text, "styled");
}

// ---- Order and state ----

TEST_F(FormReaderTest, AppliesValuesOneAtATimeInStoredOrderAfterRegistration) {
    // Caption is given twice on purpose. Both assignments must reach the setter in the order of
    // the text, so the log shows Caption twice and the last value, 'two', stays.
    auto form = Read("object Item1: TTestItem\n  Caption = 'one'\n  Count = 3\n  Enabled = False\n"
                     "  Caption = 'two'\nend\n");
    // SetParent comes before the first value, so setters can already rely on a parent. The Loaded
    // calls wait until the whole text is read and begin with the root.
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"Item1.SetParent", "Item1.Caption", "Item1.Count",
                                                       "Item1.Enabled", "Item1.Caption", "Form1.Loaded",
                                                       "Item1.Loaded"}));
    EXPECT_EQ(form->Item1->Caption, "two");
    EXPECT_EQ(form->Item1->Owner(), form.get());
    // By the first value the component has its name (in the log), owner and parent.
    EXPECT_EQ(Log()[1].parent, "Form1");
}

TEST_F(FormReaderTest, ReadingIsSetDuringOwnValuesAndClearedBeforeChildren) {
    auto form = Read("Caption = 'root'\n"
                     "object Panel1: TTestPanel\n  Caption = 'panel'\n"
                     "  object Item2: TTestItem\n    Caption = 'child'\n  end\n"
                     "  Count = 1\n"  // values after a child object still belong to Panel1
                     "end\n");
    // Loaded entries match neither branch and are passed over. The comparisons are for equality,
    // so an additional state flag would fail them as well as a missing one.
    for (const Call& c : Log()) {
        bool ownValue = c.what.find(".Caption") != std::string::npos || c.what.find(".Count") != std::string::npos;
        // rfind with position 0 can match only at the start, which makes it a test for the prefix
        // "Form1".
        if (c.what.rfind("Form1", 0) == 0 && ownValue) {
            EXPECT_EQ(c.state, csLoading) << c.what;  // the root is loading, not reading
        } else if (ownValue || c.what.find(".SetParent") != std::string::npos) {
            EXPECT_EQ(c.state, csLoading | csReading) << c.what;
        }
    }
    // Item2 is read after Panel1's own values, Count included, with Panel1 no longer reading.
    long item2 = IndexOf("Item2.SetParent");
    ASSERT_GE(item2, 0);
    // Count stands after Item2 in the text but is applied before Item2 is given its parent. The
    // reader therefore has to finish an object's own values before it goes into the child objects.
    EXPECT_LT(IndexOf("Panel1.Count"), item2);
    EXPECT_EQ(Log()[static_cast<size_t>(item2)].parent, "Panel1");
    // This is the state of Panel1 at the moment Item2 was attached to it: csReading is gone again,
    // but csLoading stays until the whole form is done.
    EXPECT_EQ(Log()[static_cast<size_t>(item2)].parentState, csLoading);
    // Parent and owner are different relations: Item2 sits inside Panel1, yet the form owns both
    // and will free both.
    EXPECT_EQ(static_cast<TTestItem*>(form->FindComponent("Item2"))->GetParentComponent(), form->Panel1);
    EXPECT_EQ(form->Panel1->Owner(), form.get());
    EXPECT_EQ(form->FindComponent("Item2")->Owner(), form.get());  // the root owns every component
}

TEST_F(FormReaderTest, LoadedIsCalledOnceForEachComponentAfterTheWholeForm) {
    auto form = Read("object Panel1: TTestPanel\n  object Item1: TTestItem\n    Count = 1\n  end\nend\n"
                     "object Item2: TTestItem\n  Count = 2\nend\n");
    auto names = LoggedNames();
    long firstLoaded = IndexOf("Form1.Loaded");
    ASSERT_GE(firstLoaded, 0);
    // Comparing the tail of the log from the first Loaded to its end shows that no assignment
    // follows and that no component is called twice. The order is that of the text, with a parent
    // before its children: Panel1, Item1, then Item2.
    EXPECT_EQ(std::vector<std::string>(names.begin() + firstLoaded, names.end()),
              (std::vector<std::string>{"Form1.Loaded", "Panel1.Loaded", "Item1.Loaded", "Item2.Loaded"}));
    // The components are still marked as loading while Loaded runs, so code in Loaded can tell
    // that the form is only now being completed.
    for (long i = firstLoaded; i < static_cast<long>(names.size()); ++i)
        EXPECT_TRUE(Log()[static_cast<size_t>(i)].state & csLoading) << names[static_cast<size_t>(i)];
    // Once the read has returned, no state flag may remain on the root or on a component it owns.
    EXPECT_EQ(form->ComponentState(), 0u);
    for (int i = 0; i < form->ComponentCount(); ++i) EXPECT_EQ(form->Components(i)->ComponentState(), 0u);
}

TEST_F(FormReaderTest, DottedValuesGoThroughTheReadSide) {
    auto form = Read("object Item1: TTestItem\n  Style.Inner.Value = 7\n  Style.Color = 3\nend\n");
    TTestItem* item = form->Item1;
    EXPECT_EQ(item->Style.Inner.Value, 7);
    EXPECT_EQ(item->Style.Color, 3);
    auto names = LoggedNames();
    // Each of the two dotted lines fetches Style once through its getter and then assigns inside
    // the object it got. The further step through Inner adds no read of Style, hence 2. The setter
    // of Style is not called, so the object is changed in place and not replaced.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Item1.Style read"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Style written"), 0);
}

// ---- Class lookup ----

TEST_F(FormReaderTest, FindsClassesThroughTheRootsFieldsThenTheRegistry) {
    // A precondition for the rest: with TTestHidden absent from the registry, the reader can know
    // that class only through the fields of the root.
    ASSERT_EQ(FindClass("TTestHidden"), nullptr);
    auto form = Read("object Hidden1: TTestHidden\nend\n"
                     "object Another: TTestHidden\nend\n"  // a field's class, under another name
                     "object Item9: TTestItem\nend\n"      // registered, no field of that name
                     "object Item1: TTestPanel\nend\n");   // a field may hold a derived class
    EXPECT_EQ(form->Hidden1, form->FindComponent("Hidden1"));
    EXPECT_EQ(form->FindComponent("Another")->ClassName(), "TTestHidden");
    EXPECT_EQ(form->FindComponent("Item9")->ClassName(), "TTestItem");
    // The field is declared for TTestItem and here receives a TTestPanel. The opposite case, a
    // TTestItem for the field Panel1, is refused in the error table.
    EXPECT_EQ(form->Item1->ClassName(), "TTestPanel");
}

TEST_F(FormReaderTest, CreateComponentFromTextMakesTheRootByItsClassName) {
    TTestForm owner;
    // No root is passed in, so the class named in the text decides what is created. The result
    // belongs to the owner given, which is why the test does not delete it.
    TComponent* root = CreateComponentFromText(
        "object Made1: TTestForm\n  Caption = 'made'\n  object Item1: TTestItem\n  end\nend\n", &owner);
    // The cast gives null if the root were of another class, and the assertion after it stops the
    // test before the pointer is used.
    auto* made = dynamic_cast<TTestForm*>(root);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(made->Name(), "Made1");
    EXPECT_EQ(made->Caption, "made");
    ASSERT_NE(made->Item1, nullptr);
    EXPECT_EQ(made->ComponentState(), 0u);
    EXPECT_EQ(owner.FindComponent("Made1"), made);
}

// A tool showing a description without its program: an unregistered root class is read as the
// stand-in class given and events bound to methods it lacks stay unset; the exact reading of the
// same text still refuses both, and the preview still refuses what no program could read.
TEST_F(FormReaderTest, APreviewReadsAProgramsOwnFormWithoutItsClassAndMethods) {
    // The same text serves both modes: it is read here as a preview and refused further down in
    // exact mode. It has a root class that is not registered and one handler that TTestForm lacks.
    const std::string programs =
        "object Form1: TMyProgramForm\n  Caption = 'mine'\n"
        "  object Item1: TTestItem\n    OnClick = ItemClick\n  end\n"
        "  object Item2: TTestItem\n    OnClick = MyOwnHandler\n  end\nend\n";
    // With a null owner nobody else frees the root, so the test takes it into a unique_ptr.
    std::unique_ptr<TComponent> root(
        CreateComponentFromText(programs, nullptr, &TTestForm::StaticClassInfo(), ReadMode::Preview));
    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption, "mine");
    ASSERT_NE(form->Item1, nullptr);
    form->Item1->OnClick(form->Item1);  // a method the stand-in has is bound as usual
    EXPECT_EQ(form->Clicks, (std::vector<std::string>{"ItemClick:Item1"}));
    auto* item2 = static_cast<TTestItem*>(form->FindComponent("Item2"));
    ASSERT_NE(item2, nullptr);
    // An event without a handler converts to false. MyOwnHandler could not be resolved, and the
    // preview leaves the event empty where exact reading raises an error.
    EXPECT_FALSE(item2->OnClick);

    const struct {
        std::string text;
        ReadMode mode;
        const char* says;
    } refused[] = {
        {programs, ReadMode::Exact, "class TMyProgramForm not found"},
        {"object Form1: TTestForm\n  object Item2: TTestItem\n    OnClick = MyOwnHandler\n  end\nend\n",
         ReadMode::Exact, "has no published method 'MyOwnHandler'"},
        {"object Form1: TMyProgramForm\n  object Button1: TMyButton\n  end\nend\n", ReadMode::Preview,
         "class TMyButton not found"},
        {"object Form1: TMyProgramForm\n  Colour = 1\nend\n", ReadMode::Preview, "has no property 'Colour'"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.says);
        try {
            // The delete matters only if the read wrongly succeeds: the root has no owner, and
            // leaving it alive would add a second failure in TearDown.
            delete CreateComponentFromText(c.text, nullptr, &TTestForm::StaticClassInfo(), c.mode);
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
}

TEST_F(FormReaderTest, ReadsFromANamedResource) {
    TTestForm form;
    // The resource was registered as TESTFORM, so this also shows that resource names are found
    // regardless of case.
    ReadComponentRes("testform", &form);
    EXPECT_EQ(form.Caption, "From a resource");
    EXPECT_THROW(ReadComponentRes("NoSuchForm", &form), EResNotFound);
}

TEST_F(FormReaderTest, NestingUpToTheLimitIsRead) {
    std::string text = "object Form1: TTestForm\n";
    // The root counts as the first level, so P1 to P63 inside it make exactly 64 levels, closed by
    // 64 "end" lines.
    for (int i = 1; i < 64; ++i) text += "object P" + std::to_string(i) + ": TTestPanel\n";
    for (int i = 0; i < 64; ++i) text += "end\n";
    TTestForm form;
    ReadComponentText(text, &form);
    // The form owns the 63 panels however deep they are, while the parent of P63 is P62, one level
    // up.
    EXPECT_EQ(form.ComponentCount(), 63);
    EXPECT_EQ(static_cast<TTestItem*>(form.FindComponent("P63"))->GetParentComponent(), form.FindComponent("P62"));
}

// ---- Errors ----

struct ErrorCase {
    const char* text;     // the whole description; Item0 is read before the fault
    int line;             // the line the message must name
    const char* context;  // the property or object it must name
    const char* why;      // part of the reason
};

const ErrorCase kErrorCases[] = {
    // unknown names
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TNoSuchClass\nend\nend\n", 4,
     "object 'Item1'", "class TNoSuchClass not found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Colour = 1\nend\nend\n", 5,
     "property 'Item1.Colour'", "no property 'Colour'"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Style.Nope = 1\nend\nend\n",
     5, "property 'Item1.Style.Nope'", "no property 'Nope'"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = cnFew\nend\nend\n", 5,
     "property 'Item1.Count'", "'cnFew' is not a known constant"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Kind = tkHuge\nend\nend\n", 5,
     "property 'Item1.Kind'", "not one of tkNone, tkSmall, tkLarge"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Options = [opA, opZ]\nend\nend\n",
     5, "property 'Item1.Options'", "'opZ' is not one of"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n OnClick = NoMethod\nend\nend\n",
     5, "property 'Item1.OnClick'", "no published method 'NoMethod'"},
    // values of the wrong kind
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 'ten'\nend\nend\n", 5,
     "property 'Item1.Count'", "an integer expected but a string found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = Hello\nend\nend\n", 5,
     "property 'Item1.Caption'", "a string expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Enabled = 1\nend\nend\n", 5,
     "property 'Item1.Enabled'", "True or False expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Kind = 2\nend\nend\n", 5,
     "property 'Item1.Kind'", "an identifier expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Options = opA\nend\nend\n", 5,
     "property 'Item1.Options'", "a set expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Style = 1\nend\nend\n", 5,
     "property 'Item1.Style'", "object property takes no value"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption.Length = 1\nend\nend\n",
     5, "property 'Item1.Caption.Length'", "'Caption' is not an object property"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Panel1: TTestItem\nend\nend\n", 4,
     "object 'Panel1'", "does not fit the field Panel1 of class TTestPanel"},
    // integers out of range
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 2147483648\nend\nend\n",
     5, "property 'Item1.Count'", "out of the 32-bit range"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = -2147483649\nend\nend\n",
     5, "property 'Item1.Count'", "out of the 32-bit range"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = $100000000\nend\nend\n",
     5, "property 'Item1.Count'", "out of the 32-bit range"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 99999999999999999999999\nend\nend\n",
     5, "property 'Item1.Count'", "out of the 32-bit range"},
    // unterminated and malformed text
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = 'open\nend\nend\n", 5,
     "property 'Item1.Caption'", "unterminated string"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Options = [opA,\nend\nend\n", 6,
     "property 'Item1.Options'", "set element expected but 'end' found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Options = [opA\n", 6,
     "property 'Item1.Options'", "',' or ']' expected but end of text found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 1\n", 6,
     "object 'Item1'", "'end' of the object begun on line 4 expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 1\nend\n", 7,
     "object 'Form1'", "'end' of the object begun on line 1 expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 1;\nend\nend\n", 5,
     "object 'Item1'", "unexpected character ';'"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count 1\nend\nend\n", 5,
     "property 'Item1.Count'", "'=' expected but '1' found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Count = 1.5\nend\nend\n", 5,
     "property 'Item1.Count'", "floating-point"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = 'a' +\nend\nend\n",
     6, "property 'Item1.Caption'", "string expected but 'end' found"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = #\nend\nend\n", 5,
     "property 'Item1.Caption'", "character code expected"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = #55296\nend\nend\n", 5,
     "property 'Item1.Caption'", "invalid character code"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Caption = 'a\xE2\x80'\nend\nend\n",
     5, "property 'Item1.Caption'", "not valid UTF-8"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n \xE2\x80\xA2 = 1\nend\nend\n", 5,
     "object 'Item1'", "unexpected byte $E2"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nend\nend\n", 5, "", "end of text after the last 'end' expected"},
    {"", 1, "", "'object' expected but end of text found"},
    {"object Form1 TTestForm\nend\n", 2, "property 'Form1.TTestForm'", "'=' expected but 'end' found"},
    {"object Form1: TOtherForm\nend\n", 1, "object 'Form1'", "the description is of class TOtherForm"},
    // a setter's own error, and names the reader cannot give
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item1: TTestItem\n Strict = 'bad text'\nend\nend\n",
     5, "property 'Item1.Strict'", "EConvertError: 'bad text' is not a valid strict text"},
    {"object Form1: TTestForm\nobject Item0: TTestItem\nend\nobject Item0: TTestItem\nend\nend\n", 4,
     "object 'Item0'", "EComponentError: A component named Item0 already exists"},
};

TEST_F(FormReaderTest, ErrorsNameLineAndPropertyAndLeaveNothingBehind) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        TTestForm form;
        // Counted after the form is built, so the form itself is included and only components made
        // by the failed read could raise the number.
        int liveWithForm = LiveCount();
        // Stays empty if nothing is thrown, and the prefix check then fails, so a description that
        // is wrongly accepted does not pass unnoticed.
        std::string message;
        try {
            ReadComponentText(c.text, &form);
        } catch (const EReadError& e) {
            message = e.Message();
        }
        std::string prefix = "Line " + std::to_string(c.line) + ": " + c.context;
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // Item0 was already complete in many of these cases and still has to go: a failed read
        // removes what it added, sets the form's fields back to null and clears the loading state.
        EXPECT_EQ(LiveCount(), liveWithForm);
        EXPECT_EQ(form.ComponentCount(), 0);
        EXPECT_EQ(form.Item1, nullptr);
        EXPECT_EQ(form.Panel1, nullptr);
        EXPECT_FALSE(form.Has(csLoading));
    }
}

TEST_F(FormReaderTest, CreateComponentFromTextFreesTheRootOnError) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        TTestForm owner;
        // Only the exception type is checked, because the table's messages describe reading into a
        // form that already exists. An empty owner afterwards shows that the half-read root was
        // freed and taken off its list.
        EXPECT_THROW(CreateComponentFromText(c.text, &owner), EReadError);
        EXPECT_EQ(owner.ComponentCount(), 0);
    }
    try {
        CreateComponentFromText("object Form1: TUnregistered\nend\n", nullptr);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // Compared as a whole, which fixes the full layout of a message: line, object, then
        // reason.
        EXPECT_EQ(e.Message(), "Line 1: object 'Form1': class TUnregistered not found");
    }
}

TEST_F(FormReaderTest, ObjectsNestedTooDeeplyAreRefused) {
    std::string text = "object Form1: TTestForm\n";
    // One level more than the limit test: the root and 64 panels make 65 levels.
    for (int i = 1; i <= 64; ++i) text += "object P" + std::to_string(i) + ": TTestPanel\n";
    for (int i = 0; i <= 64; ++i) text += "end\n";
    TTestForm form;
    try {
        ReadComponentText(text, &form);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message().rfind("Line 65: object 'P63': objects nested more than 64 deep", 0), 0u)
            << e.Message();
    }
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(FormReaderTest, ReadsNoFurtherThanTheTextItIsGiven) {
    const std::string buffer = "object Form1: TTestForm\n Caption = 'abc' \nend\n";
    TTestForm form;
    // The text "abc" starts at offset 36, so the view covers 39 bytes and stops just before the
    // closing quote. The buffer goes on with that quote and the rest of a valid form, so a reader
    // running past the view would succeed instead of throwing.
    std::string_view cut(buffer.data(), buffer.find("abc") + 3);  // ends inside the string
    EXPECT_THROW(ReadComponentText(cut, &form), EReadError);
    std::string_view whole(buffer.data(), buffer.size() - 1);  // without the last newline
    // Reads into the same form again, so the failed attempt must have left it usable. The last
    // token "end" now touches the end of the view with no newline after it.
    ReadComponentText(whole, &form);
    EXPECT_EQ(form.Caption, "abc");
}

}  // namespace
