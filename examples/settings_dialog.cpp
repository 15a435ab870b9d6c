// A settings dialog built in code: three check boxes, a radio group of three in a group box,
// and one check box with its own colour style set from a gradient text. Clicks are printed.
#include <iostream>

#include "Orbel/Orbel.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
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
        // Its own look: a green outer frame and a vertical four-stop gradient from the stored text
        // (orientation, count, then position in thousandths and colour as $00BBGGRR per stop).
        TOrbel* autosave = AddOrbel(this, 54, "Save automatically");
        autosave->NormalColors()->SetOuterColor(RGB(40, 120, 60));
        autosave->NormalColors()->Gradient()->SetStoredString(
            "V\u2022" "4\u2022" "0\u2022" "15138790\u2022" "500\u2022" "12316346\u2022" "501\u2022" "9358452\u2022"
            "1000\u2022" "13762512\u2022");

        // Radio buttons with the same parent form one group: checking one clears the others.
        auto* group = new TGroupBox(this);
        group->SetParent(this);
        group->SetBounds(8, 84, 244, 110);
        group->SetText("Theme");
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
        auto* option = new TOrbel(this);  // owned by the form, shown on its parent
        option->SetParent(parent);
        option->SetBounds(12, top, 220, 19);
        option->SetCaption(caption);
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
