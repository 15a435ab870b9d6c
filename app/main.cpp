// The demo program "TOrbel Example": one fixed-size window with eight TOrbel controls.
#include "app/Unit1.h"
#include "platform/core/Exceptions.h"

int main() {
    try {
        Application->Title = "orbel-demo";
        Application->Initialize();
        Application->Icon = MainIcon();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
        return 1;
    } catch (...) {
        // Anything else is shown as the library's exception with an empty message.
        Application->ShowException(Exception(""));
        return 1;
    }
    return 0;
}
