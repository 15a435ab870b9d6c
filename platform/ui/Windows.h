#pragma once
// The window-system calls the control makes by name: window classes, plain and layered windows,
// focus, capture and leave tracking. Windows of controls are made by TWinControl; these calls
// serve the windows that code creates directly (the shadow popup).
#include <cstdint>

#include "platform/core/Export.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Types.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {
struct WindowRecord;
}
using HWND = plat::WindowRecord*;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

namespace plat {
// The object that owns a window and takes its messages (a control of the class library). A
// window that code creates by class takes them through its class's WNDPROC instead.
class WindowOwner {
public:
    virtual LRESULT HandleWindowMessage(uint32_t msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~WindowOwner() = default;
};
}  // namespace plat

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// A window class: its name and its window procedure, registered with RegisterClassExA.
struct WNDCLASSEXA {
    uint32_t cbSize = 0;
    uint32_t style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int32_t cbClsExtra = 0;
    int32_t cbWndExtra = 0;
    void* hInstance = nullptr;
    void* hIcon = nullptr;
    void* hCursor = nullptr;
    void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    void* hIconSm = nullptr;
};

// What TrackMouseEvent is asked to report for a window.
struct TRACKMOUSEEVENT {
    uint32_t cbSize = 0;
    uint32_t dwFlags = 0;
    HWND hwndTrack = nullptr;
    uint32_t dwHoverTime = 0;
};

// The size fields of the two records accept this build's sizeof and the sizes the records have
// on 32-bit builds, which callers written against those pass.
inline constexpr uint32_t kWndClassExSize32 = 48;
inline constexpr uint32_t kTrackMouseEventSize32 = 16;

inline constexpr uint32_t CS_VREDRAW = 0x1;
inline constexpr uint32_t CS_HREDRAW = 0x2;
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr uint32_t WS_EX_TOPMOST = 0x8;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x20;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x80;
inline constexpr uint32_t WS_EX_LAYERED = 0x80000;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr uint32_t ULW_ALPHA = 0x2;
inline constexpr uint32_t TME_LEAVE = 0x2;

// Registers a window class. A class of the same name registered before makes this fail (0)
// and changes nothing.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Creates a window of a registered class; none (nullptr) when the class is unknown. A popup
// without a parent is a top-level window; WS_EX_LAYERED makes it a layered window whose content
// is only ever set by UpdateLayeredWindow.
HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, void* menu, void* instance, void* param);
bool ShowWindow(HWND window, int cmdShow);
// Sets a layered window's position, size and content (from source at sourcePos) with one
// opacity for the whole window.
bool UpdateLayeredWindow(HWND window, HDC screenDC, const TPoint* position, const TSize* size, HDC source,
                         const TPoint* sourcePos, uint32_t colorKey, const BLENDFUNCTION* blend, uint32_t flags);
bool DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
bool IsWindow(HWND window);
bool IsWindowVisible(HWND window);
// Asks for a WM_MOUSELEAVE when the pointer leaves the window.
bool _TrackMouseEvent(TRACKMOUSEEVENT* request);

HWND GetFocus();
HWND SetFocus(HWND window);
HWND GetCapture();
HWND SetCapture(HWND window);
bool ReleaseCapture();
TPoint ClientToScreen(HWND window, TPoint p);

}  // namespace orbel
ORBEL_API_END
