#pragma once
// Shared pieces of the control's behaviour tests: a form on the headless backend holding TOrbel
// controls painted in plain colours that tell the four looks apart at a glance, a recorder that
// writes the controls' events into a log, and an instrumented control that also logs its
// repaints.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/StdCtrls.h"
#include "support/HeadlessApp.h"

using namespace orbel;

// Test output names the states.
inline void PrintTo(CheckState s, std::ostream* os) {
    static const char* const names[] = {"stNormal", "stHover", "stDown", "stDisabled", "stFocused"};
    *os << (s < std::size(names) ? names[s] : "?");
}

namespace orbel_test {

using Log = std::vector<std::string>;

// A TOrbel that counts and logs its repaints. It stands in for a plain TOrbel and says so with
// the class name it declares, so that the radio-group rule treats it as one.
class ProbeOrbel : public TOrbel {
public:
    ORBEL_CLASS_NAME(TOrbel)
    ProbeOrbel(TComponent* owner, Log* log, std::string tag) : TOrbel(owner), Tag(std::move(tag)), FLog(log) {}
    void Paint() override {
        ++Paints;
        if (FLog) FLog->push_back(Tag + ".Paint");
        TOrbel::Paint();
    }
    std::string Tag;
    int Paints = 0;

private:
    Log* FLog;
};

// What a control looked like when an event fired.
struct Snapshot {
    CheckState state;
    bool checked;
    bool fading;     // hover timer on
    bool shadowing;  // shadow timer on
    plat::WindowId shadow;  // the popup's window on the backend, 0 for none
};

// The backend's window of a control's popup (0 for none). Window records are reused once freed,
// so tests tell popups apart by this id rather than by their handle.
inline plat::WindowId PopupId(const TOrbel* c) { return c->ShadowWnd() ? c->ShadowWnd()->native : 0; }

inline Snapshot Snap(const TOrbel* c) {
    return {c->State(), c->Checked(), c->HoverTimer()->Enabled(), c->ShadowTimer()->Enabled(), PopupId(c)};
}

// Binds every event of the watched controls and logs "tag.Event". Hook, when set, runs after the
// entry is written; it may throw or free the sender.
class Recorder : public TObject {
public:
    explicit Recorder(Log& log) : FLog(log) {}

    void Watch(TOrbel* c, const std::string& tag) {
        FTags[c] = tag;
        c->OnClick = TNotifyEvent(this, &Recorder::Click);
        c->OnChange = TNotifyEvent(this, &Recorder::Change);
        c->OnMouseEnter = TNotifyEvent(this, &Recorder::MouseEnter);
        c->OnMouseLeave = TNotifyEvent(this, &Recorder::MouseLeave);
        c->OnMouseDown = TNotifyEvent(this, &Recorder::MouseDown);
        c->OnMouseUp = TNotifyEvent(this, &Recorder::MouseUp);
        c->OnKeyDown = TNotifyEvent(this, &Recorder::KeyDown);
        c->OnKeyUp = TNotifyEvent(this, &Recorder::KeyUp);
        c->OnStopShadow = TNotifyEvent(this, &Recorder::StopShadow);
        c->TControl::OnDblClick = TNotifyEvent(this, &Recorder::DblClick);
    }

    std::function<void(TObject* sender, std::string_view event)> Hook;
    // The watched control's look at each logged event, in log order (paints excluded).
    std::vector<std::pair<std::string, Snapshot>> Snapshots;

private:
    void Note(TObject* sender, std::string_view event) {
        const std::string entry = FTags[sender] + "." + std::string(event);
        FLog.push_back(entry);
        Snapshots.emplace_back(entry, Snap(static_cast<TOrbel*>(sender)));
        if (Hook) Hook(sender, event);
    }
    void Click(TObject* s) { Note(s, "OnClick"); }
    void Change(TObject* s) { Note(s, "OnChange"); }
    void MouseEnter(TObject* s) { Note(s, "OnMouseEnter"); }
    void MouseLeave(TObject* s) { Note(s, "OnMouseLeave"); }
    void MouseDown(TObject* s) { Note(s, "OnMouseDown"); }
    void MouseUp(TObject* s) { Note(s, "OnMouseUp"); }
    void KeyDown(TObject* s) { Note(s, "OnKeyDown"); }
    void KeyUp(TObject* s) { Note(s, "OnKeyUp"); }
    void StopShadow(TObject* s) { Note(s, "OnStopShadow"); }
    void DblClick(TObject* s) { Note(s, "OnDblClick"); }

    Log& FLog;
    std::map<TObject*, std::string> FTags;
};

// ---- looks

// One look of the box: outer frame, inner frame, and a one-colour gradient.
struct Look {
    TColor outer, inner, fill;
};
inline constexpr Look kNormalLook{RGB(0, 0, 200), RGB(0, 0, 100), RGB(200, 200, 255)};
inline constexpr Look kHoverLook{RGB(0, 150, 0), RGB(0, 80, 0), RGB(200, 255, 200)};
inline constexpr Look kDownLook{RGB(150, 0, 0), RGB(80, 0, 0), RGB(255, 200, 200)};
inline constexpr Look kDisabledLook{RGB(100, 100, 100), RGB(60, 60, 60), RGB(220, 220, 220)};

inline plat::Pixel Rgb(TColor c) { return plat::ColorToPixel(static_cast<uint32_t>(ColorToRGB(c))); }
inline plat::Pixel Opaque(plat::Pixel p) { return p & 0xFFFFFFu; }

inline std::string GradientText(TColor c) {
    const std::string v = std::to_string(c);
    return "V\xE2\x80\xA2" "2\xE2\x80\xA2" "0\xE2\x80\xA2" + v + "\xE2\x80\xA2" "1000\xE2\x80\xA2" + v + "\xE2\x80\xA2";
}

inline void SetLook(TColorsStyle* style, const Look& look) {
    style->SetOuterColor(look.outer);
    style->SetInnerColor(look.inner);
    style->Gradient()->SetStoredString(GradientText(look.fill));
}

// Which look a box shows, by its left frame pixels and the first pixel of its fill (which no
// glyph covers); Mixed while a fade is half-way.
enum class Shown { Normal, Hover, Down, Disabled, Mixed };

inline std::string Name(Shown s) {
    switch (s) {
    case Shown::Normal: return "normal";
    case Shown::Hover: return "hover";
    case Shown::Down: return "down";
    case Shown::Disabled: return "disabled";
    case Shown::Mixed: return "mixed";
    }
    return "?";
}

inline Shown LookFor(CheckState s) {
    switch (s) {
    case stNormal: return Shown::Normal;
    case stHover:
    case stFocused: return Shown::Hover;
    case stDown: return Shown::Down;
    case stDisabled: return Shown::Disabled;
    }
    return Shown::Mixed;
}

// ---- the form

// A form at (100, 50) on the screen with a few controls. Controls are added with Add (before or
// after Show); their events go to `log` through `rec`.
class ControlForm {
public:
    ControlForm() {
        form = new TForm(&app.app);
        form->SetBounds(100, 50, 300, 140);
    }

    ProbeOrbel* Add(TWinControl* parent, const std::string& tag, int left, int top, bool radio = false) {
        auto* c = new ProbeOrbel(form, &log, tag);
        c->SetName(tag);
        c->SetParent(parent);
        c->SetBounds(left, top, 100, 19);
        SetLook(c->NormalColors(), kNormalLook);
        SetLook(c->HoverColors(), kHoverLook);
        SetLook(c->DownColors(), kDownLook);
        SetLook(c->DisabledColors(), kDisabledLook);
        c->SetCaption(tag);
        if (radio) c->SetRadio(true);
        rec.Watch(c, tag);
        return c;
    }
    TGroupBox* AddGroup(const std::string& name, int left, int top, int width, int height) {
        auto* g = new TGroupBox(form);
        g->SetName(name);
        g->SetParent(form);
        g->SetBounds(left, top, width, height);
        return g;
    }

    // Shows the form, puts the pointer on an empty spot and forgets what happened so far.
    void Show() {
        app.Show(form);
        Away();
        Clear();
    }
    void Clear() {
        log.clear();
        rec.Snapshots.clear();
        app.Errors.clear();
    }

    // The events logged so far, paints left out, optionally of one control only.
    std::vector<std::string> Events(const std::string& tag = "") const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.find(".Paint") == std::string::npos && (tag.empty() || e.rfind(tag + ".", 0) == 0)) out.push_back(e);
        return out;
    }

    // ---- input
    void Away() { app.MoveTo(form, 290, 130); }  // a spot of the form that no control covers
    void Over(const TControl* c) { app.MoveTo(c, 5, 9); }
    void Press(const TControl* c, TMouseButton b = mbLeft) { app.Button(c, 5, 9, true, b); }
    void Release(const TControl* c, TMouseButton b = mbLeft) { app.Button(c, 5, 9, false, b); }
    void Click(const TControl* c, TMouseButton b = mbLeft) { app.Click(c, 5, 9, b); }
    void KeyDown(uint16_t vk, bool repeat = false) { app.Key(form, vk, true, 0, repeat); }
    void KeyUp(uint16_t vk) { app.Key(form, vk, false); }
    void Tap(uint16_t vk, uint32_t shift = 0) { app.Tap(form, vk, shift); }
    // Lets every animation run out, and more than a double-click time pass.
    void Settle() { app.RunFor(600); }

    // ---- what the screen shows
    const plat::Surface& Screen() const { return app.Screen(form); }
    static int BoxTop(const TControl* c) { return (c->Height() - 14) / 2; }
    // A pixel of the control, in its own coordinates, as presented.
    plat::Pixel At(const TControl* c, int x, int y) const {
        const TPoint o = c->OriginInForm();
        return Opaque(Screen().At(o.X + x, o.Y + y));
    }
    Shown BoxLook(const TControl* c) const {
        const int top = BoxTop(c);
        const plat::Pixel outer = At(c, 0, top + 7), inner = At(c, 1, top + 7), fill = At(c, 2, top + 2);
        for (auto [look, shown] : {std::pair{kNormalLook, Shown::Normal}, std::pair{kHoverLook, Shown::Hover},
                                   std::pair{kDownLook, Shown::Down}, std::pair{kDisabledLook, Shown::Disabled}})
            if (outer == Rgb(look.outer) && inner == Rgb(look.inner) && fill == Rgb(look.fill)) return shown;
        return Shown::Mixed;
    }
    // The 14 x 14 box as presented, row by row.
    std::vector<plat::Pixel> Box(const TControl* c) const {
        std::vector<plat::Pixel> out;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) out.push_back(At(c, x, BoxTop(c) + y));
        return out;
    }
    // Every pixel of the control outside its box, as presented.
    std::vector<plat::Pixel> AroundBox(const TControl* c) const {
        std::vector<plat::Pixel> out;
        const int top = BoxTop(c);
        for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < c->Width(); ++x)
                if (x >= 14 || y < top || y >= top + 14) out.push_back(At(c, x, y));
        return out;
    }

    // The log and the recorder outlive the application, whose teardown frees the controls.
    Log log;
    Recorder rec{log};
    orbel_test::HeadlessApp app;
    TForm* form;
};

using Events = std::vector<std::string>;

}  // namespace orbel_test
