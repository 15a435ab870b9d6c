// The demo program "TOrbel Example": one fixed-size window with eight TOrbel controls.
#include <cstdio>
#include <cstring>

#include "app/Unit1.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

int main(int argc, char** argv) {
    // Any argument ends the program before Application is touched: a help request prints to stdout
    // and returns 0, anything else gets the same text on stderr and returns 2.
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs("usage: orbel-demo\n"
                   "\n"
                   "Shows the window \"TOrbel Example\": eight TOrbel check boxes and radio buttons.\n"
                   "\n"
                   "Environment: ORBEL_BACKEND=wayland, x11 or headless chooses the window system (else\n"
                   "Wayland when WAYLAND_DISPLAY is set, else X11); ORBEL_HEADLESS=1 shows and paints the\n"
                   "window without a display and ends.\n",
                   help ? stdout : stderr);
        return help ? 0 : 2;
    }
    try {
        Application->Title = "orbel-demo";
        Application->Initialize();
        // MainIcon throws when its resource is missing; inside the try, that ends the start with
        // code 1 before the form is created.
        Application->Icon = MainIcon();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& e) {
        // Receives failures of the start as well as exceptions that leave Run.
        Application->ShowException(e);
        return 1;
    } catch (...) {
        // Anything else is shown as the library's exception with an empty message.
        Application->ShowException(Exception(""));
        return 1;
    }
    return 0;
}
