// The first dialog of examples/newcomer_dialog.cpp written with FLTK 1.3, for comparison: three
// check boxes and a radio group of two that print their state when clicked.
#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <cstdio>
#include <initializer_list>

void PrintState(Fl_Widget* widget, void*) {
    std::printf("%s: %s\n", widget->label(), static_cast<Fl_Button*>(widget)->value() ? "on" : "off");
}

int main(int argc, char** argv) {
    Fl::scheme("gtk+");
    Fl_Window window(240, 178, "Options");
    Fl_Button* toolbar = new Fl_Check_Button(12, 10, 216, 22, "Show the toolbar");
    Fl_Button* updates = new Fl_Check_Button(12, 34, 216, 22, "Check for updates");
    Fl_Button* autosave = new Fl_Check_Button(12, 58, 216, 22, "Save automatically");
    Fl_Group theme(8, 86, 224, 80, "Theme");
    theme.box(FL_ENGRAVED_FRAME);
    theme.align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    Fl_Button* light = new Fl_Round_Button(20, 110, 200, 22, "Light");
    Fl_Button* dark = new Fl_Round_Button(20, 134, 200, 22, "Dark");
    theme.end();
    window.end();
    for (Fl_Button* option : {toolbar, updates, autosave, light, dark}) option->callback(PrintState);
    for (Fl_Button* radio : {light, dark}) radio->type(FL_RADIO_BUTTON);
    light->setonly();
    window.show(argc, argv);
    return Fl::run();
}
