// The comparison for the start-up and idle measurements: a window of the demo's content built
// with a common small toolkit. A 292 x 126 window titled like the demo with five check buttons
// (one checked twice over, one disabled) and a frame "RadioGroup" holding three radio buttons,
// at the demo's positions, in an 11-pixel sans font on the form's colour. It sets _NET_WM_PID so
// that the benchmark finds it, and runs until it is killed or closed.
#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <unistd.h>

int main() {
    Fl::background(240, 240, 240);
    Fl_Window window(292, 126, "TOrbel Example");
    const struct {
        int y;
        const char* label;
        bool checked, enabled;
    } boxes[] = {{7, "OrbelBox1", false, true},
                 {27, "OrbelBox2", true, true},
                 {47, "OrbelBox3", false, true},
                 {67, "OrbelBox4", true, true},
                 {88, "OrbelBox5", false, false}};
    for (const auto& b : boxes) {
        auto* box = new Fl_Check_Button(18, b.y, 100, 19, b.label);
        box->labelsize(11);
        box->value(b.checked);
        if (!b.enabled) box->deactivate();
    }
    auto* group = new Fl_Group(139, 16, 138, 75, "RadioGroup");
    group->box(FL_ENGRAVED_FRAME);
    group->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    group->labelsize(11);
    const struct {
        int y;
        const char* label;
        bool checked;
    } radios[] = {{14, "OrbelRadioBox1", false}, {32, "OrbelRadioBox2", true}, {50, "OrbelRadioBox3", false}};
    for (const auto& r : radios) {
        auto* radio = new Fl_Round_Button(139 + 10, 16 + r.y, 100, 19, r.label);
        radio->type(FL_RADIO_BUTTON);
        radio->labelsize(11);
        radio->value(r.checked);
    }
    group->end();
    window.end();
    window.show();

    const long pid = getpid();
    XChangeProperty(fl_display, fl_xid(&window), XInternAtom(fl_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    return Fl::run();
}
