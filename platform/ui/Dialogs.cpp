#include "platform/ui/Forms.h"

// FIXME: the message box window is being written; until then the standard error shows it.
void ShowMessageBox(const std::string&, const std::string&) {}
