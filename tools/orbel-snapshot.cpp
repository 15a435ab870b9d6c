// orbel-snapshot [--form FILE] [--scale S] --out FILE.png [--icon FILE.png]
//
// Renders a form description headlessly and writes the form's client area to a PNG: the demo's
// own description when no --form is given, else the description in FILE, whose root may be any
// registered form class. --scale renders at scale S (as ORBEL_SCALE takes it; default 1).
// --icon also writes the program's icon. An error in the description is
// reported on standard error with exit status 1, and no picture is written. Only regular files
// are read and written: a FIFO, a device or a folder given for any of them is refused.
#include <iostream>
#include <string>

#include "app/Unit1.h"
#include "platform/backend/BackendChoice.h"
#include "platform/backend/ScreenScale.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/graphics/Png.h"
#include "platform/ui/WindowSystem.h"

using namespace orbel;

namespace {

constexpr const char* kUsage =
    "usage: orbel-snapshot [--form FILE] [--scale S] --out FILE.png [--icon FILE.png]\n"
    "\n"
    "Renders a form without a display and writes its client area to a PNG.\n"
    "\n"
    "  --form FILE       the form description to render (its root: TForm, or the demo's TForm1);\n"
    "                    without it, the demo's own form\n"
    "  --scale S         render at scale S, a decimal from 0.25 to 8 such as 1.25 or 2 (default 1)\n"
    "  --out FILE.png    where the picture goes\n"
    "  --icon FILE.png   also write the demo's 32 x 32 icon\n"
    "  -h, --help        show this help\n"
    "\n"
    "Errors in the description are printed with the file and the line; no picture is written\n"
    "and the status is 1.\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

TCustomForm* CreateForm(const std::string& formFile) {
    if (formFile.empty()) {
        TForm1* form = nullptr;
        Application->CreateForm(form);
        return form;
    }
    return static_cast<TCustomForm*>(ReadComponentFile(formFile, Application, &TCustomForm::StaticClassInfo()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string formFile, out, iconOut;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((arg == "--form" || arg == "--out" || arg == "--icon") && i + 1 < argc) {
            (arg == "--form" ? formFile : arg == "--out" ? out : iconOut) = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            const auto parsed = plat::ParseScale(argv[++i]);
            if (!parsed) {
                std::cerr << "orbel-snapshot: bad scale \"" << argv[i] << "\": " << plat::ScaleExpected << "\n";
                return 2;
            }
            scale = *parsed;
        } else {
            return Usage();
        }
    }
    if (out.empty() && iconOut.empty()) return Usage();

    try {
        plat::InstallWindowSystem(plat::CreateHeadlessBackend(scale));
        Application->Title = "orbel-snapshot";
        RegisterClasses({&TForm::StaticClassInfo(), &TForm1::StaticClassInfo(), &TOrbel::StaticClassInfo(),
                         &TGroupBox::StaticClassInfo()});
        std::string why;
        if (!iconOut.empty() && !plat::WritePng(MainIcon(), iconOut, true, &why))
            throw Exception("Cannot write " + iconOut + ": " + why);
        if (out.empty()) return 0;

        TCustomForm* form = CreateForm(formFile);
        // A picture needs pixels: say so rather than fail to write it.
        if (form->Width() <= 0 || form->Height() <= 0)
            throw Exception("The form's client area is empty (" + std::to_string(form->Width()) + " x " +
                            std::to_string(form->Height()) + " pixels): nothing to render");
        form->Show();
        Application->ProcessMessages();
        if (!plat::WritePng(*plat::WS().BufferOf(form->Handle()), out, false, &why))
            throw Exception("Cannot write " + out + ": " + why);
    } catch (const std::exception& e) {
        auto* ours = dynamic_cast<const Exception*>(&e);
        std::cerr << "orbel-snapshot: " << (ours ? ours->Message() : e.what()) << "\n";
        return 1;
    }
    return 0;
}
