// The control's published members as a form description sees them: every member it publishes
// again from its bases reads, keeps and writes back its value and has its declared default; the
// order of publication; and a description written and read back gives the same controls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWriter.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

// A form with one published method, so that a description can bind events.
class TPropForm : public TForm {
public:
    ORBEL_PUBLISHED(TPropForm)
    using TForm::TForm;
    // The body stays empty because the tests look at the binding and never at a call: an event
    // line reads "OnEnter = Handler", and the check is that the event then points at the form.
    void Handler(TObject*) {}
};

}  // namespace

// The info is a function-local static, built on the first call and kept until the program ends, so
// the address handed to RegisterClasses and CreateComponentFromText below stays valid and is the
// same each time.
const plat::ClassInfo& TPropForm::StaticClassInfo() {
    using namespace plat::publish;
    // The text "Handler" is the name a description uses to bind an event. It must stay equal to
    // the value that the event rows below write, or those rows would name a method the form does
    // not publish.
    static const plat::ClassInfo info = plat::Creatable<TPropForm, TForm>(Method("Handler", &TPropForm::Handler));
    return info;
}

namespace {

// Copies the names in the order given, neither sorted nor filtered, so that comparing the result
// with a list checks order as well as presence.
std::vector<std::string> NamesOf(const std::vector<const plat::PropInfo*>& props) {
    std::vector<std::string> names;
    for (const plat::PropInfo* p : props) names.emplace_back(p->Name);
    return names;
}

TEST(OrbelPublished, PropertiesComeInTheOrderOfPublication) {
    const std::vector<std::string> expected{
        "Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "HelpType", "HelpKeyword", "HelpContext",
        // the control's own
        "Look", "NormalColors", "HoverColors", "DownColors", "DisabledColors", "Enabled", "Checked", "Radio",
        "Visible", "ShowRect", "ShowInnerRect", "Caption", "CaptionAlignment", "Font", "OnClick", "OnMouseEnter", "OnMouseLeave", "OnMouseDown",
        "OnMouseUp", "OnKeyDown", "OnKeyUp", "OnStopShadow", "OnChange",
        // published again from the bases
        "Align", "Anchors", "AutoSize", "BiDiMode", "Color", "Constraints", "UseDockManager", "DockSite", "DragCursor",
        "DragKind", "DragMode", "ParentBiDiMode", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
        "ShowHint", "TabOrder", "TabStop", "OnCanResize", "OnConstrainedResize", "OnContextPopup", "OnDockDrop",
        "OnDockOver", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
        "OnGetSiteInfo", "OnMouseMove", "OnResize", "OnStartDock", "OnStartDrag", "OnUnDock"};
    // The vectors must match element by element: a member added, dropped, renamed or moved in the
    // publication fails here, and the list above has to change with it.
    EXPECT_EQ(NamesOf(TOrbel::StaticClassInfo().AllProps()), expected);
}

// The demo's controls are written in the order the description relies on: geometry, styles,
// flags, caption, font, tab order.
TEST(OrbelPublished, TheWriterStoresTheDemoControlsInPublicationOrder) {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    app.app.CreateForm(form);
    const std::string text = WriteComponentText(form);
    const size_t at = text.find("object Orbel7: TOrbel");
    ASSERT_NE(at, std::string::npos) << text;
    std::vector<std::string> names;
    // Walks the lines after the object's header up to its "end". Orbel7 lies inside another object
    // of the form, so its "end" is indented by four spaces and its properties by six; the
    // comparison relies on that depth. From a line such as "      Left = 8" the name runs from the
    // first non-blank, at offset 6, to the next blank, giving "Left".
    for (size_t line = text.find('\n', at) + 1; text.compare(line, 7, "    end") != 0; line = text.find('\n', line) + 1) {
        const size_t start = text.find_first_not_of(' ', line);
        names.push_back(text.substr(start, text.find(' ', start) - start));
    }
    // Published members missing from this list, such as Enabled or ShowRect, have no line in the
    // text, so the list is a subset of the publication order. The style objects and the font do
    // not appear under their own names: their parts are written with dotted names at the place
    // where the object is published.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Left", "Top", "Width", "Height", "NormalColors.OuterColor", "NormalColors.InnerColor",
                         "NormalColors.Gradient.StoredString", "HoverColors.OuterColor", "HoverColors.InnerColor",
                         "HoverColors.Gradient.StoredString", "DownColors.OuterColor", "DownColors.InnerColor",
                         "DownColors.Gradient.StoredString", "DisabledColors.OuterColor", "DisabledColors.InnerColor",
                         "DisabledColors.Gradient.StoredString", "Checked", "Radio", "Caption", "Font.Charset",
                         "Font.Color", "Font.Height", "Font.Name", "Font.Style", "TabOrder", "TabStop"}))
        << text;
}

// One row of the table that the next test runs through. The name may be dotted, as in
// "Constraints.MinWidth". The value is both put into the description and searched for in the
// output, so it must be spelled exactly as the writer spells it: a colour of 0x123456 is given as
// 1193046, not in hex.
struct Member {
    std::string name;   // the stored name
    std::string value;  // a value other than the default, as the writer writes it
    // Must answer false for a control fresh from its constructor and true for the one read from
    // the description; both are checked.
    std::function<bool(TOrbel&)> holds;  // the read side gives that value
};

TEST(OrbelPublished, EveryInheritedMemberHasItsDefaultAndIsReadKeptAndWrittenBack) {
    orbel_test::HeadlessApp app;
    // The description names its classes as text, so those it uses are registered before the first
    // read.
    RegisterClasses({&TOrbel::StaticClassInfo(), &TTimer::StaticClassInfo(), &TPropForm::StaticClassInfo()});
    const auto event = [](std::string name) {
        // The lambda copies the name, because it is called long after this function has returned.
        // It finds the event through its published entry instead of an accessor, so one function
        // serves all eighteen event names. An event counts as held when it is set and its data is
        // the control's owner, the form that publishes Handler.
        return Member{name, "Handler", [name](TOrbel& c) {
                          TNotifyEvent* e = TOrbel::StaticClassInfo().FindProp(name)->EventField(c);
                          return e && e->Data() == c.Owner() && *e;
                      }};
    };
    // Some rows also check a consequence of the value, and these depend on the geometry in the
    // description below. The control is read with Width 100 and Height 19, so MinWidth 130 must
    // widen it to 130 and MaxHeight 15 must lower it to 15. Setting BiDiMode, Color or ShowHint
    // must also turn off the matching Parent flag.
    std::vector<Member> members{
        {"Cursor", "crHandPoint", [](TOrbel& c) { return c.Cursor() == crHandPoint; }},
        {"Hint", "'A hint'", [](TOrbel& c) { return c.Hint() == "A hint"; }},
        {"HelpType", "htKeyword", [](TOrbel& c) { return c.HelpType() == htKeyword; }},
        {"HelpKeyword", "'topic'", [](TOrbel& c) { return c.HelpKeyword() == "topic"; }},
        {"HelpContext", "42", [](TOrbel& c) { return c.HelpContext() == 42; }},
        {"Align", "alTop", [](TOrbel& c) { return c.Align() == alTop; }},
        {"Anchors", "[akLeft, akTop, akRight]",
         [](TOrbel& c) { return c.Anchors() == ((1u << akLeft) | (1u << akTop) | (1u << akRight)); }},
        {"AutoSize", "True", [](TOrbel& c) { return c.AutoSize(); }},
        {"BiDiMode", "bdRightToLeft", [](TOrbel& c) { return c.BiDiMode() == bdRightToLeft && !c.ParentBiDiMode(); }},
        {"Color", "1193046", [](TOrbel& c) { return c.Color() == 0x123456 && !c.ParentColor(); }},
        {"Constraints.MinWidth", "130",
         [](TOrbel& c) { return c.Constraints()->MinWidth() == 130 && c.Width() == 130; }},
        {"Constraints.MaxHeight", "15", [](TOrbel& c) { return c.Constraints()->MaxHeight() == 15 && c.Height() == 15; }},
        {"UseDockManager", "True", [](TOrbel& c) { return c.UseDockManager(); }},
        {"DockSite", "True", [](TOrbel& c) { return c.DockSite(); }},
        {"DragCursor", "crNo", [](TOrbel& c) { return c.DragCursor() == crNo; }},
        {"DragKind", "dkDock", [](TOrbel& c) { return c.DragKind() == dkDock; }},
        {"DragMode", "dmAutomatic", [](TOrbel& c) { return c.DragMode() == dmAutomatic; }},
        {"ParentBiDiMode", "False", [](TOrbel& c) { return !c.ParentBiDiMode(); }},
        {"ParentColor", "False", [](TOrbel& c) { return !c.ParentColor(); }},
        {"ParentFont", "False", [](TOrbel& c) { return !c.ParentFont(); }},
        {"ParentShowHint", "False", [](TOrbel& c) { return !c.ParentShowHint(); }},
        {"PopupMenu", "Menu1", [](TOrbel& c) { return c.PopupMenu() && c.PopupMenu()->Name() == "Menu1"; }},
        {"ShowHint", "True", [](TOrbel& c) { return c.ShowHint() && !c.ParentShowHint(); }},
        // the control's own, opt-in
        {"CaptionAlignment", "taLeftJustify", [](TOrbel& c) { return c.CaptionAlignment() == taLeftJustify; }},
        {"CaptionAlignment", "taRightJustify", [](TOrbel& c) { return c.CaptionAlignment() == taRightJustify; }},
    };
    for (const char* name : {"OnCanResize", "OnConstrainedResize", "OnContextPopup", "OnDockDrop", "OnDockOver",
                             "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
                             "OnGetSiteInfo", "OnMouseMove", "OnResize", "OnStartDock", "OnStartDrag", "OnUnDock"})
        members.push_back(event(name));

    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        // The default: a control made in code holds it, and the writer leaves it out.
        auto* plain = new TPropForm(&app.app);
        plain->SetName("Plain");
        auto* fresh = new TOrbel(plain);
        // The name is what the search for "object C: TOrbel" finds in the written text.
        fresh->SetName("C");
        fresh->SetParent(plain);
        // A row holding the default would prove nothing, since a control that ignored the
        // description would pass it too.
        EXPECT_FALSE(m.holds(*fresh)) << "the test value is not the default";
        // The class info knows the outer member, not its parts: "Constraints.MinWidth" has its dot
        // at 11 and gives "Constraints". Without a dot, find returns npos and substr keeps the
        // whole name.
        const std::string root = m.name.substr(0, m.name.find('.'));
        const plat::PropInfo* prop = TOrbel::StaticClassInfo().FindProp(root);
        ASSERT_NE(prop, nullptr);
        // A value that follows the parent (Color, ShowHint, BiDiMode) is the parent's, not the default.
        const bool follows = prop->Stored && !prop->Stored(*fresh);
        // A member lacking an ordinal getter or a declared default skips this comparison; the
        // search of the written text below still covers it.
        if (prop->GetOrd && prop->Default && !follows) {
            EXPECT_EQ(prop->GetOrd(*fresh), *prop->Default) << "the declared default";
        }
        const std::string plainText = WriteComponentText(plain);
        // Cuts off the form's own properties, which come before the child and may have the same
        // names.
        const std::string control = plainText.substr(plainText.find("object C: TOrbel"));
        // The leading blank keeps a short name from matching the tail of a longer one: " Color = "
        // is not found in "Font.Color = " or "ParentColor = ".
        EXPECT_EQ(control.find(" " + m.name + " = "), std::string::npos) << plainText;

        // Read from a description, kept, and written back as it was given.
        const std::string text = "object F: TPropForm\n"
                                 "  ClientWidth = 300\n"
                                 "  ClientHeight = 200\n"
                                 "  object C: TOrbel\n"
                                 "    Left = 10\n"
                                 "    Top = 20\n"
                                 "    Width = 100\n"
                                 "    Height = 19\n"
                                 "    " + m.name + " = " + m.value + "\n"
                                 "  end\n"
                                 "  object Menu1: TTimer\n"
                                 "  end\n"
                                 "end\n";
        // C comes before Menu1 in the text, so the PopupMenu row also checks that a reference to
        // an object further down is resolved by the time the read is over.
        std::unique_ptr<TComponent> form(CreateComponentFromText(text, nullptr, &TPropForm::StaticClassInfo()));
        auto* c = dynamic_cast<TOrbel*>(form->FindComponent("C"));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(m.holds(*c)) << "read and kept";
        const std::string written = WriteComponentText(form.get());
        // The line break at the end makes the value match in full: 42 would not be found in a line
        // that says 420.
        EXPECT_NE(written.find("    " + m.name + " = " + m.value + "\n"), std::string::npos) << written;
        std::unique_ptr<TComponent> again(CreateComponentFromText(written, nullptr, &TPropForm::StaticClassInfo()));
        // The comparison is with the first written text, not with the hand-made description, which
        // need not have the lines or the order that the writer chooses.
        EXPECT_EQ(WriteComponentText(again.get()), written) << "and reads back the same";
        // Frees the control as well, since the form owns it, so the next row starts with a new
        // form.
        delete plain;
    }
}

// Writing a form and reading the text back gives a form that writes the same text, and whose
// controls hold the same values: nothing is stored that would read back as something else.
TEST(OrbelPublished, ADescriptionWrittenAndReadBackGivesTheSameControls) {
    orbel_test::HeadlessApp app;
    TForm1* form = nullptr;
    app.app.CreateForm(form);
    // These changes give two controls values of their own, while the others keep what the form
    // gave them, so the comparison below sees both stored and followed values.
    form->Orbel3->SetCursor(crHandPoint);
    form->Orbel3->SetHint("Third");
    form->Orbel3->SetShowHint(true);
    form->Orbel4->SetColor(clYellow);
    RegisterClasses({&TForm1::StaticClassInfo(), &TOrbel::StaticClassInfo(), &TGroupBox::StaticClassInfo()});
    const std::string text = WriteComponentText(form);
    // The four blanks matter: the form's own colour is indented by two and would not match, while
    // a line of a control at either depth would.
    EXPECT_EQ(text.find("    Color = clBtnFace"), std::string::npos) << "a colour taken from the parent is not stored";

    std::unique_ptr<TComponent> copy(CreateComponentFromText(text, nullptr, &TForm1::StaticClassInfo()));
    auto* again = dynamic_cast<TForm1*>(copy.get());
    ASSERT_NE(again, nullptr);
    // Equal text alone does not show that members left out of it agree, such as a colour taken
    // from the parent. The loop below therefore compares the live values.
    EXPECT_EQ(WriteComponentText(again), text);
    // Pointers to members pick the same control from both forms. The copy's fields must have been
    // filled while it was read, as they are used here without a null check.
    for (TOrbel* TForm1::*field : {&TForm1::Orbel1, &TForm1::Orbel2, &TForm1::Orbel3, &TForm1::Orbel4,
                                   &TForm1::Orbel5, &TForm1::Orbel6, &TForm1::Orbel7, &TForm1::Orbel8}) {
        const TOrbel* a = form->*field;
        const TOrbel* b = again->*field;
        SCOPED_TRACE(a->Name());
        EXPECT_EQ(b->ParentColor(), a->ParentColor());
        EXPECT_EQ(b->Color(), a->Color());
        EXPECT_EQ(b->Checked(), a->Checked());
        EXPECT_EQ(b->Radio(), a->Radio());
        EXPECT_EQ(b->Enabled(), a->Enabled());
        EXPECT_EQ(b->TabStop(), a->TabStop());
        EXPECT_EQ(b->Cursor(), a->Cursor());
        EXPECT_EQ(b->ShowHint(), a->ShowHint());
        EXPECT_EQ(b->BoundsRect(), a->BoundsRect());
    }
}

}  // namespace
