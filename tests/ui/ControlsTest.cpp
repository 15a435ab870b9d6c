// The control layer that TOrbel builds on: windows made on demand with their parents, WM_CREATE
// on every creation, the child lists, the inherited colour, visibility, tab order and the font's
// copy operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

// A windowed control that logs every WM_CREATE its message map receives, with what its
// parent's window looked like at that moment.
class TProbeControl : public TCustomControl {
public:
    explicit TProbeControl(TComponent* AOwner, std::vector<std::string>* log = nullptr)
        : TCustomControl(AOwner), FLog(log) {}

    int creates = 0;
    bool parentHadWindow = false;

    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_CREATE) {
            ++creates;
            parentHadWindow = Parent() && Parent()->HandleAllocated();
            if (FLog) FLog->push_back(Name());
        }
        TCustomControl::Dispatch(Message);
    }

private:
    std::vector<std::string>* FLog;
};

class UiControls : public ::testing::Test {
protected:
    UiControls() {
        form = new TForm(&app.app);
        form->SetName("Form");
        form->SetBounds(0, 0, 200, 120);
    }
    template <class T>
    T* Make(const std::string& name, TWinControl* parent) {
        auto* c = new T(form);
        c->SetName(name);
        if (parent) c->SetParent(parent);
        return c;
    }
    TProbeControl* Probe(const std::string& name, TWinControl* parent, std::vector<std::string>* log) {
        auto* c = new TProbeControl(form, log);
        c->SetName(name);
        c->SetParent(parent);
        return c;
    }
    orbel_test::HeadlessApp app;
    TForm* form;
};

// ---- windows on demand ----------------------------------------------------------------------

TEST_F(UiControls, AskingForAWindowCreatesTheParentsWindowsFirst) {
    std::vector<std::string> log;
    auto* box = Probe("Box", form, &log);
    auto* leaf = Probe("Leaf", box, &log);
    leaf->SetBounds(3, 4, 20, 10);
    ASSERT_FALSE(form->HandleAllocated());
    ASSERT_FALSE(box->HandleAllocated());

    HWND h = leaf->Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_TRUE(box->HandleAllocated());
    EXPECT_EQ(h->parent, box->Handle());
    EXPECT_EQ(box->Handle()->parent, form->Handle());
    EXPECT_EQ(h->bounds, (TRect{3, 4, 23, 14}));
    // Parents first; each heard of its window once, through its message map.
    EXPECT_EQ(log, (std::vector<std::string>{"Box", "Leaf"}));
    EXPECT_TRUE(box->parentHadWindow);
    EXPECT_TRUE(leaf->parentHadWindow);
    // Asking again creates nothing.
    EXPECT_EQ(leaf->Handle(), h);
    EXPECT_EQ(leaf->creates, 1);
}

TEST_F(UiControls, EveryCreationAndRecreationSendsWmCreate) {
    std::vector<std::string> log;
    auto* box = Probe("Box", form, &log);
    auto* leaf = Probe("Leaf", box, &log);
    auto* idle = Probe("Idle", box, &log);  // never asked for its window

    // Re-creating a control that has no window does nothing.
    box->RecreateWnd();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(box->HandleAllocated());

    leaf->HandleNeeded();
    log.clear();
    // The container's re-creation re-creates the windows of its children that had one.
    box->RecreateWnd();
    EXPECT_EQ(log, (std::vector<std::string>{"Box", "Leaf"}));
    EXPECT_TRUE(leaf->HandleAllocated());
    EXPECT_FALSE(idle->HandleAllocated());
    EXPECT_TRUE(plat::WS().IsWindow(leaf->Handle()));
    EXPECT_EQ(leaf->Handle()->parent, box->Handle());

    log.clear();
    leaf->RecreateWnd();
    EXPECT_EQ(log, (std::vector<std::string>{"Leaf"}));

    log.clear();
    leaf->DestroyHandle();
    EXPECT_FALSE(leaf->HandleAllocated());
    leaf->HandleNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"Leaf"}));
    EXPECT_EQ(box->creates, 2);
    EXPECT_EQ(leaf->creates, 4);
}

// Controls placed on a form in code get their windows when the form shows, except hidden ones,
// which get theirs when they show.
TEST_F(UiControls, ShowingAFormMakesTheWindowsOfItsVisibleControls) {
    std::vector<std::string> log;
    const auto make = [&](const char* name, TWinControl* parent) {
        auto* c = new TProbeControl(form, &log);
        c->SetName(name);
        c->SetParent(parent);
        return c;
    };
    TProbeControl* box = make("Box", form);
    TProbeControl* leaf = make("Leaf", box);
    TProbeControl* hidden = make("Hidden", form);
    hidden->Hide();
    TProbeControl* inHidden = make("InHidden", hidden);
    form->HandleNeeded();
    EXPECT_TRUE(log.empty()) << "a window of its own only, before it shows";

    app.Show(form);
    EXPECT_EQ(log, (std::vector<std::string>{"Box", "Leaf"}));
    EXPECT_TRUE(IsWindowVisible(leaf->Handle()));
    EXPECT_FALSE(hidden->HandleAllocated());
    EXPECT_FALSE(inHidden->HandleAllocated());

    hidden->Show();
    EXPECT_EQ(log, (std::vector<std::string>{"Box", "Leaf", "Hidden", "InHidden"}));
    EXPECT_TRUE(IsWindowVisible(inHidden->Handle()));

    // A container placed on the shown form brings its children's windows with it.
    auto* late = new TProbeControl(form, &log);
    late->SetName("Late");
    TProbeControl* lateLeaf = make("LateLeaf", late);
    late->SetParent(form);
    EXPECT_TRUE(lateLeaf->HandleAllocated());
    EXPECT_EQ(box->creates + leaf->creates + hidden->creates + inHidden->creates, 4);
}

// The error names the control that has no parent, which need not be the one asked.
TEST_F(UiControls, AWindowWithoutParentFailsNamingTheControl) {
    struct Case {
        const char* asked;
        const char* missingParent;
    };
    for (const Case& c : {Case{"Lonely", "Lonely"}, Case{"Inner", "Outer"}, Case{"", ""}}) {
        SCOPED_TRACE(c.asked);
        auto* outer = new TProbeControl(form);
        outer->SetName(c.missingParent);
        TProbeControl* asked = outer;
        if (std::string(c.asked) != c.missingParent) {
            asked = new TProbeControl(form);
            asked->SetName(c.asked);
            asked->SetParent(outer);
        }
        try {
            asked->HandleNeeded();
            ADD_FAILURE() << "no error";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Control '" + std::string(c.missingParent) + "' has no parent window");
        }
        EXPECT_FALSE(asked->HandleAllocated());
        EXPECT_FALSE(outer->HandleAllocated());
        EXPECT_EQ(asked->creates, 0);
        delete outer;  // frees `asked` with it
    }
}

// ---- children -------------------------------------------------------------------------------

TEST_F(UiControls, ChildrenListWindowlessFirstThenWindowedInInsertionOrder) {
    auto* winA = Make<TProbeControl>("WinA", nullptr);
    auto* plainA = Make<TControl>("PlainA", nullptr);
    auto* winB = Make<TProbeControl>("WinB", nullptr);
    auto* plainB = Make<TControl>("PlainB", nullptr);
    for (TControl* c : std::initializer_list<TControl*>{winA, plainA, winB, plainB}) c->SetParent(form);

    const auto names = [this] {
        std::vector<std::string> out;
        for (int i = 0; i < form->ControlCount(); ++i) out.push_back(form->Controls(i)->Name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"PlainA", "PlainB", "WinA", "WinB"}));
    EXPECT_THROW(form->Controls(4), ERangeError);
    EXPECT_THROW(form->Controls(-1), ERangeError);

    plainA->SetParent(nullptr);
    winA->SetParent(nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"PlainB", "WinB"}));
    EXPECT_EQ(plainA->Parent(), nullptr);
    winA->SetParent(form);
    plainA->SetParent(form);
    EXPECT_EQ(names(), (std::vector<std::string>{"PlainB", "PlainA", "WinB", "WinA"}));
}

// ---- colour ---------------------------------------------------------------------------------

TEST_F(UiControls, ParentColorFollowsTheParentUntilAColourIsSet) {
    auto* box = Make<TProbeControl>("Box", form);
    auto* leaf = Make<TProbeControl>("Leaf", box);
    auto* orphan = Make<TProbeControl>("Orphan", nullptr);

    EXPECT_TRUE(leaf->ParentColor());
    EXPECT_EQ(orphan->Color(), clWindow);  // no parent: its own, the declared default
    EXPECT_EQ(leaf->Color(), clBtnFace);   // the form's, through the box
    form->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(box->Color(), RGB(1, 2, 3));
    EXPECT_EQ(leaf->Color(), RGB(1, 2, 3));

    box->SetColor(RGB(9, 9, 9));
    EXPECT_FALSE(box->ParentColor());
    EXPECT_EQ(leaf->Color(), RGB(9, 9, 9));
    form->SetColor(RGB(4, 5, 6));
    EXPECT_EQ(box->Color(), RGB(9, 9, 9));

    box->SetParentColor(true);
    EXPECT_EQ(leaf->Color(), RGB(4, 5, 6));
    leaf->SetParent(orphan);
    EXPECT_EQ(leaf->Color(), clWindow);
}

// ---- visibility -----------------------------------------------------------------------------

TEST_F(UiControls, ShowAndHideReachTheWindow) {
    auto* box = Make<TProbeControl>("Box", form);
    auto* leaf = Make<TProbeControl>("Leaf", box);
    form->Show();
    HWND h = leaf->Handle();
    EXPECT_TRUE(leaf->Visible());
    EXPECT_TRUE(IsWindowVisible(h));

    leaf->Hide();
    EXPECT_FALSE(leaf->Visible());
    EXPECT_FALSE(leaf->Showing());
    EXPECT_FALSE(IsWindowVisible(h));
    leaf->Show();
    EXPECT_TRUE(leaf->Visible());
    EXPECT_TRUE(IsWindowVisible(h));

    // A hidden parent hides what it holds without changing the child's own flag.
    box->SetVisible(false);
    EXPECT_TRUE(leaf->Visible());
    EXPECT_FALSE(leaf->Showing());
    EXPECT_FALSE(IsWindowVisible(h));
    box->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(h));
}

// ---- tab order ------------------------------------------------------------------------------

TEST_F(UiControls, TabOrderFollowsInsertionAndMovesOnRequest) {
    auto* a = Make<TProbeControl>("A", form);
    Make<TControl>("Plain", form);  // windowless controls have no tab order
    auto* b = Make<TProbeControl>("B", form);
    auto* c = Make<TProbeControl>("C", form);
    const auto order = [this] {
        std::string s;
        for (TWinControl* w : form->TabList()) s += w->Name();
        return s;
    };
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(a->TabOrder(), 0);
    EXPECT_EQ(c->TabOrder(), 2);

    struct Step {
        TWinControl* control;
        int value;
        const char* expected;
    };
    const Step steps[] = {
        {c, 0, "CAB"},    // to the front, the others move back
        {c, 1, "ACB"},
        {a, 99, "CBA"},   // beyond the last: last
        {a, -5, "ACB"},   // below the first: first
        {b, 1, "ABC"},
        {b, 1, "ABC"},    // where it is already
    };
    for (const Step& s : steps) {
        s.control->SetTabOrder(s.value);
        EXPECT_EQ(order(), s.expected) << s.control->Name() << " := " << s.value;
    }
    EXPECT_EQ(b->TabOrder(), 1);

    auto* orphan = Make<TProbeControl>("Orphan", nullptr);
    EXPECT_EQ(orphan->TabOrder(), -1);
    b->SetParent(nullptr);
    EXPECT_EQ(order(), "AC");
    EXPECT_EQ(c->TabOrder(), 1);
}

// A form's active control that leaves the form (alone, or inside a control that leaves) and is
// freed elsewhere is not told when the form's focus moves on: the form forgot it as it left.
TEST_F(UiControls, AControlLeavingTheFormStopsBeingItsActiveControl) {
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside a panel that leaves" : "alone");
        auto* panel = Make<TProbeControl>("Panel", form);
        auto* moved = Make<TProbeControl>("Moved", inside ? static_cast<TWinControl*>(panel) : form);
        auto* stays = Make<TProbeControl>("Stays", form);
        int exits = 0;
        stays->OnExit = [&](TObject*) { ++exits; };
        form->SetFocusedControl(moved);
        ASSERT_EQ(form->ActiveControl(), moved);

        auto* other = new TForm(&app.app);
        (inside ? static_cast<TControl*>(panel) : moved)->SetParent(other);
        EXPECT_EQ(form->ActiveControl(), nullptr);
        delete other;  // frees what moved with it
        form->SetFocusedControl(stays);  // told nothing to the freed control
        EXPECT_EQ(form->ActiveControl(), stays);
        form->SetFocusedControl(nullptr);
        EXPECT_EQ(exits, 1);
        if (!inside) delete panel;
        delete stays;
    }
}

// ---- font -----------------------------------------------------------------------------------

TEST(UiFont, AssignCopiesEveryAttribute) {
    TFont source;
    source.SetName("Segoe UI");
    source.SetHeight(-11);
    source.SetColor(RGB(38, 49, 62));
    source.SetStyle(fsBold | fsUnderline);
    source.SetCharset(RUSSIAN_CHARSET);
    TFont target;
    target.Assign(&source);
    EXPECT_EQ(target.Name(), "Segoe UI");
    EXPECT_EQ(target.Height(), -11);
    EXPECT_EQ(target.Color(), RGB(38, 49, 62));
    EXPECT_EQ(target.Style(), fsBold | fsUnderline);
    EXPECT_EQ(target.Charset(), RUSSIAN_CHARSET);
    // A copy, not a link.
    source.SetName("Other");
    EXPECT_EQ(target.Name(), "Segoe UI");
}

TEST(UiFont, AssigningNoFontRaisesAndChangesNothing) {
    TFont font;
    font.SetName("Kept");
    font.SetHeight(-20);
    try {
        font.Assign(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TFont");
    }
    EXPECT_EQ(font.Name(), "Kept");
    EXPECT_EQ(font.Height(), -20);
}

}  // namespace

// ---- record sizes -------------------------------------------------------------------------------

// Both records take this build's size and the size they have in 32-bit programs; anything else
// is refused and changes nothing.
TEST_F(UiControls, RecordSizesOfThisBuildAndOf32BitProgramsAreAccepted) {
    auto* probe = Probe("Probe", form, nullptr);
    probe->SetBounds(10, 10, 30, 20);
    app.Show(form);
    struct Case {
        uint32_t size;
        bool accepted;
    };
    const Case trackCases[] = {{sizeof(TRACKMOUSEEVENT), true}, {16, true}, {0, false}, {20, false}, {48, false}};
    for (const Case& c : trackCases) {
        SCOPED_TRACE("TRACKMOUSEEVENT size " + std::to_string(c.size));
        app.MoveTo(probe, 5, 5);
        TRACKMOUSEEVENT track{c.size, TME_LEAVE, probe->Handle(), 0};
        EXPECT_EQ(_TrackMouseEvent(&track), c.accepted);
        EXPECT_EQ(probe->Handle()->trackLeave, c.accepted) << "a leave is asked for only when accepted";
        probe->Handle()->trackLeave = false;
    }
    const Case classCases[] = {{sizeof(WNDCLASSEXA), true}, {48, true}, {0, false}, {16, false}, {40, false}};
    int n = 0;
    for (const Case& c : classCases) {
        SCOPED_TRACE("WNDCLASSEXA size " + std::to_string(c.size));
        const std::string name = "SizeCase" + std::to_string(n++);
        WNDCLASSEXA wc;
        wc.cbSize = c.size;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name.c_str();
        EXPECT_EQ(RegisterClassExA(&wc) != 0, c.accepted);
        EXPECT_EQ(plat::WS().FindWindowClass(name) != nullptr, c.accepted);
    }
}

// ---- layout ---------------------------------------------------------------------------------------

// When the parent's size changes, anchored children keep their distances to the anchored edges,
// aligned ones fill their bands, size limits hold, and children with the default rules stay.
TEST_F(UiControls, ResizingTheParentLaysOutAnchoredAlignedAndLimitedChildren) {
    form->SetBounds(0, 0, 200, 120);
    const TAnchors right = (1u << akTop) | (1u << akRight);
    const TAnchors both = (1u << akLeft) | (1u << akTop) | (1u << akRight) | (1u << akBottom);
    struct Case {
        std::string name;
        TAlign align;
        TAnchors anchors;
        TRect start;
        TRect afterGrow;  // the form grown to 260 x 150
    };
    const Case cases[] = {
        {"Plain", alNone, kDefaultAnchors, {10, 40, 40, 60}, {10, 40, 40, 60}},
        {"Right", alNone, right, {150, 40, 190, 60}, {210, 40, 250, 60}},
        {"Stretch", alNone, both, {50, 40, 140, 100}, {50, 40, 200, 130}},
        {"Top", alTop, kDefaultAnchors, {0, 0, 30, 12}, {0, 0, 260, 12}},
        {"Bottom", alBottom, kDefaultAnchors, {0, 0, 30, 10}, {0, 140, 260, 150}},
    };
    std::vector<TProbeControl*> controls;
    for (const Case& c : cases) {
        TProbeControl* p = Probe(c.name, form, nullptr);
        p->SetBounds(c.start.Left, c.start.Top, c.start.Width(), c.start.Height());
        p->SetAnchors(c.anchors);
        p->SetAlign(c.align);
        controls.push_back(p);
    }
    EXPECT_EQ(controls[3]->BoundsRect(), (TRect{0, 0, 200, 12})) << "aligned at once";
    EXPECT_EQ(controls[4]->BoundsRect(), (TRect{0, 110, 200, 120}));
    app.Show(form);

    form->SetBounds(0, 0, 260, 150);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(controls[i]->BoundsRect(), cases[i].afterGrow);
    }
    form->SetBounds(0, 0, 200, 120);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name + " back");
        EXPECT_EQ(controls[i]->BoundsRect(), cases[i].start);
    }

    // Size limits: a stretched control stops at its maximum and never goes below its minimum.
    TProbeControl* limited = controls[2];
    limited->Constraints()->SetMaxWidth(100);
    EXPECT_EQ(limited->Width(), 90) << "within the limit already";
    limited->Constraints()->SetMinHeight(70);
    EXPECT_EQ(limited->Height(), 70) << "grown to the minimum at once";
    form->SetBounds(0, 0, 300, 120);
    EXPECT_EQ(limited->Width(), 100);
    limited->SetBounds(0, 0, 5, 5);
    EXPECT_EQ(limited->BoundsRect(), (TRect{0, 0, 5, 70}));
}
