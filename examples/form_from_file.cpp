// Reads its form from a description file at run time and connects the controls' events by
// name. Usage: form-from-file FILE (for example examples/settings.dfm).
#include <iostream>

#include "Orbel/Orbel.h"
#include "platform/core/ClassRegistry.h"
#include "Orbel/Using.h"  // the library's names without orbel::

// Connects every TOrbel the form owns to a handler that prints its state; the form itself is a
// plain TForm from the file.
void ConnectAll(TCustomForm* form) {
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* option = dynamic_cast<TOrbel*>(form->Components(i)))
            option->OnClick = [option](TObject*) {
                std::cout << option->Name() << " (" << option->Caption() << "): "
                          << (option->Checked() ? "on" : "off") << std::endl;
            };
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: form-from-file FILE\n";
        return 2;
    }
    try {
        Application->Title = "form-from-file";
        Application->Initialize();
        // The classes the description may name, in one call.
        RegisterClasses<TForm, TGroupBox, TOrbel>();
        // Errors name the file, the line and the property: "FILE: Line 7: Form.Orbel1.Foo: ...".
        TCustomForm* form = Application->CreateFormFromFile(argv[1]);
        ConnectAll(form);
        std::cout << "read " << form->Name() << " with " << form->ComponentCount() << " components" << std::endl;
        Application->Run();
    } catch (const Exception& e) {
        std::cerr << "form-from-file: " << e.Message() << std::endl;
        return 1;
    }
    return 0;
}
