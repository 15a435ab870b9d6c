/*
 * Gives the controls a Win32-style set of free functions over the program's one window system,
 * WS(). An HWND is a plain pointer to a window record, so several calls first check it against the
 * set of live windows and return false for one that is gone. Beyond those checks the functions
 * translate arguments and results, while the window state itself stays in the window system.
 */
#include "platform/ui/Windows.h"

#include <algorithm>

#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

using plat::WS;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || (wc->cbSize != sizeof(WNDCLASSEXA) && wc->cbSize != kWndClassExSize32)) return 0;
    static ATOM next = 0xC000;
    // The atom advances only when registration succeeds, so a refused class uses up no number. It
    // is not stored, and windows are created by class name.
    return WS().RegisterWindowClass(*wc) ? next++ : 0;
}

HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, void*, void*, void*) {
    if (!className) return nullptr;
    // Position and size become edges: x 10 and width 300 give left 10, right 310.
    return WS().CreateClassWindow(exStyle, className, windowName ? windowName : "", style,
                                  {x, y, x + width, y + height}, parent);
}

bool ShowWindow(HWND window, int cmdShow) {
    if (!WS().IsWindow(window)) return false;
    // Read before the change, because the result is the window's earlier state.
    const bool wasVisible = WS().IsVisible(window);
    WS().SetVisible(window, cmdShow != SW_HIDE);
    return wasVisible;
}

bool UpdateLayeredWindow(HWND window, HDC, const TPoint* position, const TSize* size, HDC source,
                         const TPoint* sourcePos, uint32_t, const BLENDFUNCTION* blend, uint32_t flags) {
    if (!WS().IsLayered(window) || !source) return false;
    const TRect bounds = WS().BoundsOf(window);
    const TSize sz = size ? *size : TSize{bounds.Width(), bounds.Height()};
    const TPoint at = position ? *position : TPoint{bounds.Left, bounds.Top};
    const TPoint from = sourcePos ? *sourcePos : TPoint{};
    const plat::Surface& src = source->Surface();
    // The row copy below does no bounds checks, so the source rectangle must fit here. With a
    // source 64 wide, from.X 40 and cx 32 reach 72, and the call fails.
    if (sz.cx <= 0 || sz.cy <= 0 || from.X < 0 || from.Y < 0 || from.X + sz.cx > src.Width() ||
        from.Y + sz.cy > src.Height())
        return false;
    plat::Surface image(sz.cx, sz.cy);
    for (int32_t y = 0; y < sz.cy; ++y) std::copy_n(src.Row(from.Y + y) + from.X, sz.cx, image.Row(y));
    // Without ULW_ALPHA the blend's constant alpha is ignored and the image is shown at 255.
    const uint8_t opacity = blend && (flags & ULW_ALPHA) ? blend->SourceConstantAlpha : 255;
    WS().UpdateLayered(window, image, {at.X, at.Y, at.X + sz.cx, at.Y + sz.cy}, opacity);
    return true;
}

bool DestroyWindow(HWND window) {
    if (!WS().IsWindow(window)) return false;
    WS().Destroy(window);
    return true;
}

LRESULT DefWindowProcA(HWND window, uint32_t msg, WPARAM wParam, LPARAM) {
    // Creation goes on; an activated window gets back the focus it had; everything else needs
    // nothing.
    (void)wParam;
    if (msg == WL_PLACEFOCUS && IsWindow(window)) WS().RestoreFocus(window);
    return msg == WM_NCCREATE ? 1 : 0;
}

LRESULT SendMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
    return WS().Send(window, msg, wParam, lParam);
}

// WS() makes a window system on first use; asking HasWindowSystem first keeps a mere query from
// creating one.
bool IsWindow(HWND window) { return plat::HasWindowSystem() && WS().IsWindow(window); }

bool IsWindowVisible(HWND window) { return IsWindow(window) && WS().IsShowing(window); }

bool _TrackMouseEvent(TRACKMOUSEEVENT* request) {
    if (!request || (request->cbSize != sizeof(TRACKMOUSEEVENT) && request->cbSize != kTrackMouseEventSize32) ||
        !WS().IsWindow(request->hwndTrack))
        return false;
    // Flags other than TME_LEAVE have no effect, yet the call still returns true.
    if (request->dwFlags & TME_LEAVE) WS().TrackLeave(request->hwndTrack);
    return true;
}

HWND GetFocus() { return plat::HasWindowSystem() ? WS().Focus() : nullptr; }
HWND SetFocus(HWND window) { return WS().SetFocus(window); }
HWND GetCapture() { return plat::HasWindowSystem() ? WS().Capture() : nullptr; }
HWND SetCapture(HWND window) { return WS().SetCapture(window); }
bool ReleaseCapture() {
    WS().ReleaseCapture();
    return true;
}
TPoint ClientToScreen(HWND window, TPoint p) { return WS().ClientToScreen(window, p); }

}  // namespace orbel
