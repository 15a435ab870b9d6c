#pragma once
// Message numbers and the message records that carry them to Dispatch.
#include <cstdint>

#include "platform/core/Export.h"
#include "platform/core/Object.h"

ORBEL_API_BEGIN
namespace orbel {

enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,

    // The window layer's own: a key message goes first to its top-level window as
    // WL_PREVIEW + the message (WL_PREVIEW + WM_KEYDOWN, ...), with the same parameters. The
    // result says what happens next (WL_KEY_DELIVER, WL_KEY_KEPT or WL_KEY_AFTER); with
    // WL_KEY_AFTER the top-level window hears it again as WL_KEYDONE + the message once the
    // focused window has had it.
    WL_PREVIEW = 0xA000,
    WL_KEYDONE = 0xA800,
    // The user activated the top-level window and the focus is not in it: the window's owner
    // places the focus; DefWindowProcA gives back the focus the window had.
    WL_PLACEFOCUS = 0xA400,
    // The program's scale changed (the user's zoom or the screen's): sent to the owner of each
    // top-level window, which lays out and repaints at WS().Scale().
    WL_SCALECHANGED = 0xA401,

    // The class library's own messages.
    CM_BASE = 0xB000,
    CM_MOUSEENTER = 0xB013,  // the pointer entered the control
    CM_MOUSELEAVE = 0xB014,  // ... and left it
};

// The results of WL_PREVIEW.
enum : intptr_t { WL_KEY_DELIVER = 0, WL_KEY_KEPT = 1, WL_KEY_AFTER = 2 };

// WM_ACTIVATE's WParam.
enum : uintptr_t { WA_INACTIVE = 0, WA_ACTIVE = 1 };

// Mouse messages carry the shift state in WParam and the client position in LParam.
inline intptr_t MakeLParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
}
inline int32_t LParamX(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
inline int32_t LParamY(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

}  // namespace orbel
ORBEL_API_END
