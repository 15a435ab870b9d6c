#include "platform/backend/x11/X11Popup.h"

#include <algorithm>

namespace plat::x11 {

Popup::Popup(XConnection& x, const PopupParams& params) : FX(x) {
    FTranslucent = FX.Argb().has_value() && FX.CompositorRunning();
    FVisual = FTranslucent ? *FX.Argb() : FX.Opaque();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = FVisual.colormap;
    FWindow = XCreateWindow(FX.Dpy(), FX.Root(), 0, 0, 1, 1, 0, FVisual.depth, InputOutput,
                            FVisual.visual,
                            CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap,
                            &attributes);
    SetDesktopProperties(params);
    // No input region: clicks and motion go to whatever lies below.
    if (FX.InputShapes())
        XShapeCombineRectangles(FX.Dpy(), FWindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

Popup::~Popup() {
    XUnmapWindow(FX.Dpy(), FWindow);
    XDestroyWindow(FX.Dpy(), FWindow);
    if (FContent != None) XFreePixmap(FX.Dpy(), FContent);
}

// Override-redirect windows are not managed, but compositors and desktop tools read these.
void Popup::SetDesktopProperties(const PopupParams& params) {
    std::string name = params.className;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(FX.Dpy(), FWindow, &hint);
    FX.SetWmName(FWindow, params.title);
    FX.SetUtf8(FWindow, FX.XAtoms().NetWmName, params.title);

    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(FX.Dpy(), FWindow, &hints);

    const Atoms& a = FX.XAtoms();
    const Atom type = a.NetWmWindowTypeTooltip;
    FX.SetAtoms(FWindow, a.NetWmWindowType, {&type, 1});
    const Atom state[] = {a.NetWmStateAbove, a.NetWmStateSkipTaskbar, a.NetWmStateSkipPager};
    FX.SetAtoms(FWindow, a.NetWmState, state);
}

void Popup::Update(const Surface& image, const TRect& screenRect, uint8_t opacity) {
    Display* dpy = FX.Dpy();
    if (screenRect.IsEmpty()) {
        if (FMapped) XUnmapWindow(dpy, FWindow);
        FMapped = false;
        return;
    }
    PaintContent(image, screenRect.Width(), screenRect.Height(), opacity);
    if (!FTranslucent) SetOpacityProperty(opacity);
    XSetWindowBackgroundPixmap(dpy, FWindow, FContent);
    XMoveResizeWindow(dpy, FWindow, screenRect.Left, screenRect.Top, unsigned(screenRect.Width()),
                      unsigned(screenRect.Height()));
    // Raised on every update: windows mapped since must not cover it.
    if (FMapped) {
        XRaiseWindow(dpy, FWindow);
        XClearWindow(dpy, FWindow);
    } else {
        XMapRaised(dpy, FWindow);
        FMapped = true;
    }
}

// Puts the image into the content pixmap (made anew only when the size changes); what the image
// does not cover is transparent black.
void Popup::PaintContent(const Surface& image, int32_t width, int32_t height, uint8_t opacity) {
    Display* dpy = FX.Dpy();
    if (FContent == None || FContentWidth != width || FContentHeight != height) {
        if (FContent != None) XFreePixmap(dpy, FContent);
        FContent = XCreatePixmap(dpy, FWindow, unsigned(width), unsigned(height), unsigned(FVisual.depth));
        FContentWidth = width;
        FContentHeight = height;
    }
    GC gc = FX.GcFor(FContent, FVisual.depth);
    if (image.Width() < width || image.Height() < height) {
        XSetForeground(dpy, gc, 0);
        XFillRectangle(dpy, FContent, gc, 0, 0, unsigned(width), unsigned(height));
    }
    const TRect area{0, 0, std::min(width, image.Width()), std::min(height, image.Height())};
    if (!FTranslucent) {
        FX.PutPixels(FContent, FVisual.depth, image.Pixels(), image.Width(), image.Height(), area);
        return;
    }
    FPremultiplied.resize(image.Pixels().size());
    std::transform(image.Pixels().begin(), image.Pixels().end(), FPremultiplied.begin(),
                   [opacity](Pixel p) { return PremultipliedAt(p, opacity); });
    FX.PutPixels(FContent, FVisual.depth, FPremultiplied, image.Width(), image.Height(), area);
}

// _NET_WM_WINDOW_OPACITY runs from 0 to 0xFFFFFFFF; 0xFFFFFFFF / 255 is exactly 0x01010101.
void Popup::SetOpacityProperty(uint8_t opacity) {
    const long value = long(opacity) * 0x01010101L;
    FX.SetCardinals(FWindow, FX.XAtoms().NetWmWindowOpacity, {&value, 1});
}

}  // namespace plat::x11
