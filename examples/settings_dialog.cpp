// A settings dialog built in code: three check boxes, a radio group of three in a group box,
// and one check box with its own normal style built from typed gradient stops. Clicks are
// printed.
#include <iostream>

#include "Orbel/Orbel.h"
#include "Orbel/Using.h"  // the library's names without orbel::

class TSettingsForm : public TForm {
public:
    explicit TSettingsForm(TComponent* Owner) : TForm(Owner) {
        SetText("Settings");
        SetBounds(0, 0, 260, 210);
        Position = poScreenCenter;
        BorderStyle = bsDialog;

        AddOrbel(this, 10, "Show the toolbar")->SetChecked(true);
        AddOrbel(this, 32, "Check for updates");
        // The demo's look with a green normal style: a green outer frame and a vertical glass
        // gradient, stops at thousandths of the box's height.
        TOrbel* autosave = AddOrbel(this, 54, "Save automatically");
        autosave->NormalColors()->SetOuterColor(RGB(40, 120, 60));
        autosave->NormalColors()->Gradient()->SetStops(
            TGradientOrientation::Vertical,
            {{0, RGB(230, 255, 230)}, {500, RGB(186, 238, 187)}, {501, RGB(116, 204, 142)}, {1000, RGB(208, 255, 209)}});

        // Radio buttons with the same parent form one group: checking one clears the others.
        auto* group = new TGroupBox(this, 8, 84, 244, 110, "Theme");
        AddOrbel(group, 24, "Light", true)->SetChecked(true);
        AddOrbel(group, 50, "Dark", true);
        AddOrbel(group, 76, "Follow the desktop", true);
    }

    void OptionClick(TObject* Sender) {
        auto* option = static_cast<TOrbel*>(Sender);
        std::cout << option->Caption() << ": " << (option->Checked() ? "on" : "off") << std::endl;
    }

private:
    TOrbel* AddOrbel(TWinControl* parent, int top, const char* caption, bool radio = false) {
        auto* option = new TOrbel(parent, 12, top, 220, 19, caption);  // the demo's look
        option->SetRadio(radio);
        option->OnClick = TNotifyEvent(this, &TSettingsForm::OptionClick);
        return option;
    }
};

int main() {
    try {
        Application->Title = "settings-dialog";
        Application->Initialize();  // X11, or no display at all with ORBEL_HEADLESS=1
        TSettingsForm* form = nullptr;
        Application->CreateForm(form);
        Application->Run();
    } catch (const Exception& e) {
        std::cerr << "settings-dialog: " << e.Message() << std::endl;
        return 1;
    }
    return 0;
}
