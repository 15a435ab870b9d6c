// orbel-snapshot [--form FILE] --out FILE.png [--icon FILE.png]
//
// Renders a form description headlessly and writes the form's client area to a PNG: the demo's
// own description when no --form is given, else the description in FILE, whose root may be any
// registered form class. --icon also writes the program's icon. An error in the description is
// reported on standard error with exit status 1, and no picture is written.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/Unit1.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/graphics/Png.h"
#include "platform/ui/WindowSystem.h"

namespace {

int Usage() {
    std::cerr << "usage: orbel-snapshot [--form FILE] --out FILE.png [--icon FILE.png]\n";
    return 2;
}

TCustomForm* CreateForm(const std::string& formFile) {
    if (formFile.empty()) {
        TForm1* form = nullptr;
        Application->CreateForm(form);
        return form;
    }
    std::ifstream in(formFile, std::ios::binary);
    if (!in) throw Exception("Cannot read " + formFile);
    std::stringstream text;
    text << in.rdbuf();
    TComponent* root = CreateComponentFromText(text.str(), Application);
    auto* form = dynamic_cast<TCustomForm*>(root);
    if (!form) {
        delete root;
        throw Exception("The description's root is not a form");
    }
    return form;
}

}  // namespace

int main(int argc, char** argv) {
    std::string formFile, out, iconOut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--form" || arg == "--out" || arg == "--icon") && i + 1 < argc) {
            (arg == "--form" ? formFile : arg == "--out" ? out : iconOut) = argv[++i];
        } else {
            return Usage();
        }
    }
    if (out.empty() && iconOut.empty()) return Usage();

    try {
        plat::InstallWindowSystem(std::make_unique<plat::HeadlessBackend>());
        Application->Title = "orbel-snapshot";
        RegisterClasses({&TForm::StaticClassInfo(), &TForm1::StaticClassInfo(), &TOrbel::StaticClassInfo(),
                         &TGroupBox::StaticClassInfo()});
        if (!iconOut.empty() && !plat::WritePng(MainIcon(), iconOut, true)) throw Exception("Cannot write " + iconOut);
        if (out.empty()) return 0;

        TCustomForm* form = CreateForm(formFile);
        form->Show();
        Application->ProcessMessages();
        if (!plat::WritePng(*plat::WS().BufferOf(form->Handle()), out)) throw Exception("Cannot write " + out);
    } catch (const std::exception& e) {
        auto* ours = dynamic_cast<const Exception*>(&e);
        std::cerr << "orbel-snapshot: " << (ours ? ours->Message() : e.what()) << "\n";
        return 1;
    }
    return 0;
}
