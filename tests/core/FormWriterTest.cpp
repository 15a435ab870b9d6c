// Writing form descriptions: what is stored, how it is nested and quoted, and that reading the
// text back gives the same values.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "TestClasses.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWriter.h"

using namespace orbel;

using namespace orbel_test;

namespace {

// Builds forms in code, writes them as text and checks that text directly or by reading it into a
// second form. A helper creates components that the form owns, with a name and a parent, because
// the writer nests objects by parent and not by owner. The fixture registers the classes the
// reader has to find and checks that no component outlives a test.
class FormWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        FLive = LiveCount();
    }
    void TearDown() override { EXPECT_EQ(LiveCount(), FLive) << "test components left alive"; }

    // A component of the form; its parent is the form unless given (as the reader would set it).
    template <class C = TTestItem>
    static C* Add(TComponent& form, const char* name, TComponent* parent = nullptr) {
        // The form becomes the owner and frees the component, so the pointer returned must not be
        // deleted by the test.
        auto* c = new C(&form);
        c->SetName(name);
        c->SetParentComponent(parent ? parent : &form);
        return c;
    }

private:
    int FLive = 0;
};

TEST_F(FormWriterTest, WritesValuesThatDifferFromTheirDefaultsNestedByParent) {
    TTestForm form;
    form.SetName("Form1");
    form.Caption = "Demo";
    auto* item1 = Add(form, "Item1");
    item1->Count = 5;
    item1->Caption = "x";
    item1->Style.Color = 3;
    item1->OnClick = TNotifyEvent(&form, &TTestForm::ItemClick);
    auto* panel = Add<TTestPanel>(form, "Panel1");
    panel->Enabled = false;
    auto* item2 = Add(form, "Item2", panel);
    item2->Tag = 7;
    // An empty set has to be written as [] here, which shows that the default of Options is not
    // empty; leaving the line out would bring the default back on reading.
    item2->Options = 0;

    // An object's own values come before its child objects. Item2 appears inside Panel1, its
    // parent, although the form owns it.
    EXPECT_EQ(WriteComponentText(&form),
              "object Form1: TTestForm\n"
              "  Caption = 'Demo'\n"
              "  object Item1: TTestItem\n"
              "    Count = 5\n"
              "    Caption = 'x'\n"
              "    Color = 0\n"  // no declared default: always stored
              "    Style.Color = 3\n"
              "    OnClick = ItemClick\n"
              "  end\n"
              "  object Panel1: TTestPanel\n"
              "    Enabled = False\n"
              "    Color = 0\n"
              "    object Item2: TTestItem\n"
              "      Tag = 7\n"
              "      Options = []\n"
              "      Color = 0\n"
              "    end\n"
              "  end\n"
              "end\n");
}

TEST_F(FormWriterTest, QuotesStringsSoTheyReadBack) {
    // Control characters are written as decimal codes outside the quotes, so \x7F becomes #127,
    // while other text stays quoted, including UTF-8 bytes and a literal #$. A quote inside a
    // string is doubled.
    const struct {
        std::string value;
        const char* written;
    } cases[] = {
        {"it's", "'it''s'"},
        {"a\r\nb", "'a'#13#10'b'"},
        {"\t", "#9"},
        {"\tx\x7F", "#9'x'#127"},
        {"V\xE2\x80\xA2" "4", "'V\xE2\x80\xA2" "4'"},
        {"#$", "'#$'"},
    };
    for (const auto& c : cases) {
        TTestForm form;
        form.Caption = c.value;
        std::string text = WriteComponentText(&form);
        // The newline is part of the search, so the written value has to end there and a longer
        // one does not match.
        EXPECT_NE(text.find(std::string("Caption = ") + c.written + "\n"), std::string::npos) << text;
        TTestForm back;
        ReadComponentText(text, &back);
        EXPECT_EQ(back.Caption, c.value);
    }
}

// Every stored value of an item, for comparing a form with its copy.
auto ValuesOf(const TTestItem& i) {
    // Parents are compared by name because the copy has its own objects at other addresses. A
    // component without a parent gives "-".
    const auto* parent = i.GetParentComponent();
    return std::make_tuple(i.ClassName(), i.Name(), i.Tag, i.Count, i.Enabled, i.Caption, i.Kind, i.Options, i.Color,
                           i.Strict, i.Style.Color, i.Style.Text, i.Style.Inner.Value,
                           parent ? parent->Name() : std::string("-"));
}

TEST_F(FormWriterTest, ReadingTheWrittenTextGivesTheSameValues) {
    TTestForm form;
    form.SetName("Form1");
    form.Caption = "Line one\r\nline 'two'";
    form.Width = -292;
    form.Style.Inner.Value = 4;
    auto* item1 = Add(form, "Item1");
    item1->Count = INT32_MIN;
    item1->Enabled = false;
    item1->Caption = "\xE2\x80\xA2 bullet \xE2\x80\xA2";
    item1->Kind = tkLarge;
    item1->Options = (1 << opB) | (1 << opC);
    // The top bit is set, so the value is negative as a 32-bit integer, -2147483643, and must keep
    // its bits through the text.
    item1->Color = static_cast<int32_t>(0x80000005u);
    item1->Strict = "fine";
    item1->Style.Text = "\xE2\x82\xAC";
    item1->Style.Inner.Value = -1;
    item1->Tag = INT32_MAX;
    item1->OnClick = TNotifyEvent(&form, &TTestForm::OtherClick);
    auto* panel = Add<TTestPanel>(form, "Panel1");
    auto* item3 = Add(form, "Item3", panel);
    item3->Count = 100;  // has a name: cnMany
    Add<TTestHidden>(form, "Hidden1", item3);
    // A component without a name is still written and read back, and it counts in the comparison
    // of ComponentCount below.
    Add(form, "");  // unnamed

    const std::string text = WriteComponentText(&form);
    EXPECT_NE(text.find("Count = cnMany"), std::string::npos) << text;

    TTestForm back;
    ReadComponentText(text, &back);
    EXPECT_EQ(back.Name(), "Form1");
    EXPECT_EQ(back.Caption, form.Caption);
    EXPECT_EQ(back.Width, form.Width);
    EXPECT_EQ(back.Style.Inner.Value, 4);
    ASSERT_EQ(back.ComponentCount(), form.ComponentCount());
    // Components are matched by index, which works because they were added above in the order the
    // text lists them, a parent before its children. Adding one out of that order would compare
    // the wrong pairs.
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_EQ(ValuesOf(*static_cast<TTestItem*>(back.Components(i))),
                  ValuesOf(*static_cast<TTestItem*>(form.Components(i))))
            << "component " << i;
    ASSERT_NE(back.Item1, nullptr);
    // ValuesOf leaves events out, so the binding is checked by calling it and looking at which
    // handler of the copy ran.
    back.Item1->OnClick(back.Item1);
    EXPECT_EQ(back.Clicks, (std::vector<std::string>{"OtherClick:Item1"}));
    // Writing the copy must give the identical text, which also covers order, nesting and the
    // choice of what is stored.
    EXPECT_EQ(WriteComponentText(&back), text);
}

TEST_F(FormWriterTest, EventsBoundOutsideTheRootAreNotStored) {
    TTestForm form, other;
    auto* item = Add(form, "Item1");
    // The handler belongs to another form of the same class. Stored as a bare name, it would be
    // bound to the root on reading, which is a different object.
    item->OnClick = TNotifyEvent(&other, &TTestForm::ItemClick);
    EXPECT_EQ(WriteComponentText(&form).find("OnClick"), std::string::npos);
}

// A callable is a binding made in code: it has no name a description could hold.
TEST_F(FormWriterTest, EventsBoundToCallablesAreNotStoredButMethodsBesideThemAre) {
    TTestForm form;
    form.SetName("Form1");
    Add(form, "Item1")->OnClick = [](TObject*) {};
    Add(form, "Item2")->OnClick = TNotifyEvent(&form, &TTestForm::ItemClick);
    const std::string text = WriteComponentText(&form);
    // The first and last match coincide when there is at most one, and the next check rules out
    // that there is none. Together they show that only the event of Item2 was written.
    EXPECT_EQ(text.find("OnClick"), text.rfind("OnClick")) << text;
    EXPECT_NE(text.find("OnClick = ItemClick"), std::string::npos) << text;
}

TEST_F(FormWriterTest, AnOrdinalWithoutANameCannotBeWritten) {
    TTestForm form;
    // No identifier belongs to the value 7, and the reader accepts only identifiers for Kind, so
    // the writer throws instead of writing a number.
    Add(form, "Item1")->Kind = 7;
    EXPECT_THROW(WriteComponentText(&form), EComponentError);
    form.Item1 = nullptr;
    // Kind is made valid again so that the second exception can come only from Options.
    static_cast<TTestItem*>(form.Components(0))->Kind = tkNone;
    // Bit 40 matches no element name. The shift is done on an int64_t because shifting a 32-bit
    // int by 40 is undefined.
    static_cast<TTestItem*>(form.Components(0))->Options = int64_t{1} << 40;
    EXPECT_THROW(WriteComponentText(&form), EComponentError);
}

}  // namespace
