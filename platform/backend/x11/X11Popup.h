#pragma once
// A layered popup: an override-redirect window above ordinary windows that never takes the focus
// or the pointer (empty input shape) and has no task-bar entry. Its image, position, size and
// opacity are set in one update; it is mapped by the first one.
//
// With a compositor the window has a 32-bit visual and its pixels carry the opacity
// (premultiplied); without one it is opaque and _NET_WM_WINDOW_OPACITY asks for the opacity.
// The image is the window's background pixmap, so the server repaints exposed parts itself.
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/x11/XConnection.h"

namespace plat::x11 {

// A pixel of an opaque image shown at opacity, premultiplied for a compositor.
inline constexpr Pixel PremultipliedAt(Pixel p, uint8_t opacity) {
    const auto scale = [opacity](uint8_t c) { return uint8_t(unsigned(c) * opacity / 255); };
    return MakePixel(scale(PixelR(p)), scale(PixelG(p)), scale(PixelB(p)), opacity);
}

class Popup {
public:
    Popup(XConnection& x, const PopupParams& params);
    ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    ::Window Handle() const { return FWindow; }
    // An empty screenRect hides the popup.
    void Update(const Surface& image, const TRect& screenRect, uint8_t opacity);

private:
    void SetDesktopProperties(const PopupParams& params);
    void PaintContent(const Surface& image, int32_t width, int32_t height, uint8_t opacity);
    void SetOpacityProperty(uint8_t opacity);

    XConnection& FX;
    PixelVisual FVisual;
    bool FTranslucent = false;     // pixels carry the opacity (a compositor blends them)
    ::Window FWindow = None;
    Pixmap FContent = None;        // the current image, the window's background
    int32_t FContentWidth = 0;
    int32_t FContentHeight = 0;
    bool FMapped = false;
    std::vector<Pixel> FPremultiplied;
};

}  // namespace plat::x11
