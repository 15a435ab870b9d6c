#pragma once
// Turns X events of a top-level window into the layer's Events: pointer, keys, focus, exposure
// and the close request. Times are the backend's monotonic clock, taken when an event is read,
// because X server times are on another clock.
#include <set>

#include "platform/backend/Backend.h"
#include "platform/backend/x11/XConnection.h"

namespace orbel {

namespace plat::x11 {

// The virtual key of a keysym, 0 for keys the layer has no code for.
uint16_t VirtualKeyOf(KeySym sym);
// The printable character a keysym types, 0 for none.
uint32_t CodePointOf(KeySym sym);
// Modifier and button bits of an X state mask (the state before the event).
uint32_t ShiftStateOf(unsigned state);

class InputTranslator {
public:
    explicit InputTranslator(XConnection& x) : FX(x) {}

    // Translates event, which belongs to the top-level window, into out; false when the event
    // means nothing to the layer.
    bool Translate(const XEvent& event, WindowId window, TimeMs now, Event& out);
    // The server time of the latest user input, for requests that want a timestamp.
    Time LastInputTime() const { return FLastInputTime; }

private:
    bool Button(const XButtonEvent& button, Event& out);
    bool Key(const XKeyEvent& key, Event& out);
    NativeKey NativeKeyOf(const XKeyEvent& key) const;
    bool Focus(const XFocusChangeEvent& focus, Event& out);
    bool WmProtocol(const XClientMessageEvent& message, Event& out) const;

    XConnection& FX;
    std::set<unsigned> FKeysDown;  // keycodes pressed and not yet released
    Time FLastInputTime = CurrentTime;
};

}  // namespace plat::x11

}  // namespace orbel
