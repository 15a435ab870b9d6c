#pragma once
// The demo's main form: five check boxes and a group box with three radio buttons, all made from
// the form's stored description (Unit1.dfm).
#include "Orbel/Orbel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The demo's own names stay outside the library's namespace.
class TForm1 : public orbel::TForm {
public:
    ORBEL_PUBLISHED(TForm1)

    // Reads the stored description TFORM1, which creates and fills in the nine components.
    explicit TForm1(orbel::TComponent* Owner);

    orbel::TOrbel* Orbel1 = nullptr;
    orbel::TOrbel* Orbel2 = nullptr;
    orbel::TOrbel* Orbel3 = nullptr;
    orbel::TOrbel* Orbel4 = nullptr;
    orbel::TOrbel* Orbel5 = nullptr;
    orbel::TGroupBox* GroupBox1 = nullptr;
    orbel::TOrbel* Orbel6 = nullptr;
    orbel::TOrbel* Orbel7 = nullptr;
    orbel::TOrbel* Orbel8 = nullptr;
};

extern TForm1* Form1;

// The program's icon, read from its resource MAINICON: 32 x 32 straight ARGB.
orbel::plat::Surface MainIcon();
