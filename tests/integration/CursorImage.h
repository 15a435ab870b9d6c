#pragma once
// The pointer's image as the X server shows it (XFixes), and the image of a glyph of the server's
// cursor font for comparison: tests see the real cursor over a window, not what was asked for.
// Include after the X headers.
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/XTest.h>
#include <X11/cursorfont.h>

#include <vector>

namespace orbel_test {

struct CursorImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<unsigned long> pixels;  // ARGB
    bool operator==(const CursorImage&) const = default;
};

inline bool HasXFixes(Display* dpy) {
    int event = 0, error = 0;
    return XFixesQueryExtension(dpy, &event, &error);
}

inline CursorImage CurrentCursor(Display* dpy) {
    CursorImage image;
    XFixesCursorImage* raw = XFixesGetCursorImage(dpy);
    if (!raw) return image;
    image = {raw->width, raw->height, raw->xhot, raw->yhot, {}};
    image.pixels.assign(raw->pixels, raw->pixels + size_t(raw->width) * raw->height);
    XFree(raw);
    return image;
}

// Shows glyph in a small window of the caller's at (x, y), puts the pointer on it and reads the
// image; the window is gone afterwards.
inline CursorImage FontCursorImage(Display* dpy, unsigned glyph, int x, int y) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = XCreateFontCursor(dpy, glyph);
    const Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, 20, 20, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, CWOverrideRedirect | CWCursor, &attributes);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    XTestFakeMotionEvent(dpy, -1, x + 10, y + 10, CurrentTime);
    XSync(dpy, False);
    const CursorImage image = CurrentCursor(dpy);
    XDestroyWindow(dpy, w);
    XFreeCursor(dpy, attributes.cursor);
    XSync(dpy, False);
    return image;
}

}  // namespace orbel_test
