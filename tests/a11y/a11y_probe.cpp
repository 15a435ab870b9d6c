// The demo's form with hooks that change it while a screen-reader client watches: a click on
// OrbelBox3 switches OrbelBox1's Enabled, a click on OrbelBox4 renames OrbelBox2 and adds a radio
// button to the group, a click on OrbelBox1 removes that radio button again.
#include "app/Unit1.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

namespace {

class Changer : public TObject {
public:
    void ToggleEnabled(TObject*) { Form1->Orbel1->SetEnabled(!Form1->Orbel1->Enabled()); }
    void RenameAndAdd(TObject*) {
        Form1->Orbel2->SetCaption("Re&named && more");
        if (FAdded) return;
        FAdded = new TOrbel(Form1);
        FAdded->SetName("Added");
        FAdded->SetBounds(10, 0, 100, 14);
        FAdded->SetParent(Form1->GroupBox1);
        FAdded->SetRadio(true);
        FAdded->SetCaption("&Added");
    }
    void Remove(TObject*) {
        delete FAdded;
        FAdded = nullptr;
    }

private:
    TOrbel* FAdded = nullptr;
};

}  // namespace

int main() {
    Changer changer;
    try {
        Application->Title = "orbel-a11y-probe";
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Orbel3->OnClick = TNotifyEvent(&changer, &Changer::ToggleEnabled);
        Form1->Orbel4->OnClick = TNotifyEvent(&changer, &Changer::RenameAndAdd);
        Form1->Orbel1->OnClick = TNotifyEvent(&changer, &Changer::Remove);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
        return 1;
    }
    return 0;
}
