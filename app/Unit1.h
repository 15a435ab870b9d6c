#pragma once
// The demo's main form: five check boxes and a group box with three radio buttons, all made from
// the form's stored description (Unit1.dfm).
#include "Orbel/Orbel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

using namespace orbel;

class TForm1 : public TForm {
public:
    ORBEL_PUBLISHED(TForm1)

    // Reads the stored description TFORM1, which creates and fills in the nine components.
    explicit TForm1(TComponent* Owner);

    TOrbel* Orbel1 = nullptr;
    TOrbel* Orbel2 = nullptr;
    TOrbel* Orbel3 = nullptr;
    TOrbel* Orbel4 = nullptr;
    TOrbel* Orbel5 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TOrbel* Orbel6 = nullptr;
    TOrbel* Orbel7 = nullptr;
    TOrbel* Orbel8 = nullptr;
};

extern TForm1* Form1;

// The program's icon, read from its resource MAINICON: 32 x 32 straight ARGB.
plat::Surface MainIcon();
