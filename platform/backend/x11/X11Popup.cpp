#include "platform/backend/x11/X11Popup.h"

#include <algorithm>

namespace orbel {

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
    const std::string title = WindowTitle(params.title);
    FX.SetWmName(FWindow, title);
    FX.SetUtf8(FWindow, FX.XAtoms().NetWmName, title);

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

void Popup::Update(const Surface& image, const TRect& screenRect, uint8_t opacity, std::span<const OwnPixels> beneath) {
    Display* dpy = FX.Dpy();
    if (screenRect.IsEmpty()) {
        if (FMapped) XUnmapWindow(dpy, FWindow);
        FMapped = false;
        return;
    }
    if (!FTranslucent && screenRect.Width() <= kMaxBackdrop && screenRect.Height() <= kMaxBackdrop) {
        CaptureBackdrop(screenRect);
        // Opaque window, blended pixels: image x k + beneath x (255 - k), per channel.
        const int32_t w = screenRect.Width(), h = screenRect.Height();
        FBlended = Surface(w, h);
        const auto mix = [opacity](uint8_t a, uint8_t b) {
            return uint8_t((unsigned(a) * opacity + unsigned(b) * (255u - opacity)) / 255u);
        };
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                Pixel below = FBackdrop.At(screenRect.Left - FBackdropRect.Left + x, screenRect.Top - FBackdropRect.Top + y);
                for (const OwnPixels& own : beneath) {
                    const TPoint at{screenRect.Left + x - own.origin.X, screenRect.Top + y - own.origin.Y};
                    if (own.buffer && own.buffer->Bounds().Contains(at)) below = own.buffer->At(at.X, at.Y);
                }
                const Pixel over = x < image.Width() && y < image.Height() ? image.At(x, y) : MakePixel(0, 0, 0, 255);
                FBlended.Set(x, y, MakePixel(mix(PixelR(over), PixelR(below)), mix(PixelG(over), PixelG(below)),
                                             mix(PixelB(over), PixelB(below)), 255));
            }
        PaintContent(FBlended, w, h, 255);
    } else {
        PaintContent(image, screenRect.Width(), screenRect.Height(), opacity);
        if (!FTranslucent) SetOpacityProperty(opacity);
    }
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

// Only the parts not captured yet are read from the screen. They lie outside the popup's current
// place (which was captured before the popup went there), so the screen shows what is beneath.
void Popup::CaptureBackdrop(const TRect& area) {
    if (!FBackdropRect.IsEmpty() && FBackdropRect.Intersect(area) == area) return;
    const TRect grown = FBackdropRect.IsEmpty() ? area : FBackdropRect.Union(area);
    if (grown.Width() > kMaxBackdrop || grown.Height() > kMaxBackdrop) {
        // Moved far (its window was dragged): start afresh where it is now.
        FBackdrop = FX.GetScreenPixels(area);
        FBackdropRect = area;
        return;
    }
    Surface next = FX.GetScreenPixels(grown);
    for (int32_t y = FBackdropRect.Top; y < FBackdropRect.Bottom; ++y)
        for (int32_t x = FBackdropRect.Left; x < FBackdropRect.Right; ++x)
            next.Set(x - grown.Left, y - grown.Top, FBackdrop.At(x - FBackdropRect.Left, y - FBackdropRect.Top));
    FBackdrop = std::move(next);
    FBackdropRect = grown;
}

// _NET_WM_WINDOW_OPACITY runs from 0 to 0xFFFFFFFF; 0xFFFFFFFF / 255 is exactly 0x01010101.
void Popup::SetOpacityProperty(uint8_t opacity) {
    const long value = long(opacity) * 0x01010101L;
    FX.SetCardinals(FWindow, FX.XAtoms().NetWmWindowOpacity, {&value, 1});
}

}  // namespace plat::x11

}  // namespace orbel
