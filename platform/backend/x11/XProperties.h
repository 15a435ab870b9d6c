#pragma once
// Readers of window properties as the X server hands them over. Any client may set a property
// on the root window to anything, so a reply is checked for its type, format, count and range
// before a value is used. The functions are pure (no connection), so they are tested and fuzzed
// with made-up replies; they include no X header.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/Types.h"

namespace orbel {

namespace plat::x11 {

// One reply of XGetWindowProperty: the property's type (an atom), its format (8, 16 or 32) and
// its items. Xlib hands format-32 items as longs and format-16 items as shorts, whatever their
// size on the wire; `data` holds `count` such items.
struct PropertyReply {
    unsigned long type = 0;
    int format = 0;
    unsigned long count = 0;
    const void* data = nullptr;
};

// The items of a CARDINAL list (`cardinal` is that atom) as the unsigned 32-bit values the
// server holds: Xlib sign-extends them into longs, which is undone here. Empty when the reply is
// of another type or format.
std::vector<uint32_t> CardinalsOf(const PropertyReply& reply, unsigned long cardinal);

// The work area of the current desktop from _NET_WORKAREA (x, y, width, height per desktop) and
// _NET_CURRENT_DESKTOP (an index), cut to the screen; the screen when either says nothing usable:
// no entry for the desktop, an empty area, or one that lies off the screen.
TRect WorkAreaOf(std::span<const uint32_t> workAreas, std::span<const uint32_t> currentDesktop,
                 const TRect& screen);

// The text of an 8-bit STRING property (`string` is that atom), such as the resource database
// RESOURCE_MANAGER, up to its first NUL byte. None when the reply is of another type or format.
std::optional<std::string> TextOf(const PropertyReply& reply, unsigned long string);

// The resource database (RESOURCE_MANAGER) as far as it is read: the text of a reply of its
// first part, whole lines only when `more` says the server holds more of it, so that an entry
// cut at the end ("Xft.dpi: 19" of "192") is not taken for another value. Start-up and every
// later change read it the same way.
std::optional<std::string> ResourceDatabaseOf(const PropertyReply& reply, unsigned long string, bool more);

}  // namespace plat::x11

}  // namespace orbel
