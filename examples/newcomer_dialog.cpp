// A first dialog: three check boxes and a radio group of two that print their state when
// clicked. bench/newcomer_dialog_fltk.cpp is the same dialog written with FLTK 1.3.
#include <cstdio>

#include "Orbel/Orbel.h"

using namespace orbel;

void PrintState(TOrbel* Option) {
    std::printf("%s: %s\n", Option->Caption().c_str(), Option->Checked() ? "on" : "off");
}

int main() try {
    Application->Initialize();
    auto* form = Application->CreateForm<TForm>("Options", 240, 178);
    auto* toolbar = new TOrbel(form, 12, 10, 216, 19, "Show the toolbar");
    auto* updates = new TOrbel(form, 12, 34, 216, 19, "Check for updates");
    auto* autosave = new TOrbel(form, 12, 58, 216, 19, "Save automatically");
    auto* theme = new TGroupBox(form, 8, 86, 224, 80, "Theme");
    auto* light = new TOrbel(theme, 12, 24, 200, 19, "Light");
    auto* dark = new TOrbel(theme, 12, 48, 200, 19, "Dark");
    for (TOrbel* option : {toolbar, updates, autosave, light, dark}) option->OnClick = PrintState;
    for (TOrbel* radio : {light, dark}) radio->SetRadio(true);
    light->SetChecked(true);
    Application->Run();
} catch (const Exception& e) {
    std::fprintf(stderr, "newcomer-dialog: %s\n", e.Message().c_str());
    return 1;
}
