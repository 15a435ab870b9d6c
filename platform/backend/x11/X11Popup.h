#pragma once
// A layered popup: an override-redirect window above ordinary windows that never takes the focus
// or the pointer (empty input shape) and has no task-bar entry. Its image, position, size and
// opacity are set in one update; it is mapped by the first one.
//
// With a compositor the window has a 32-bit visual and its pixels carry the opacity
// (premultiplied). Without one the window is opaque: each frame is blended at its opacity over
// what lies beneath: the program's own windows as they are now, elsewhere what the screen showed
// before the popup covered it (captured part by part as the popup grows, before it is shown
// there), so a fading frame fades and a frame of opacity 0 shows only what lies beneath.
// The image is the window's background pixmap, so the server repaints exposed parts itself.
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/x11/XConnection.h"

namespace orbel {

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
    // An empty screenRect hides the popup. Where it lies over one of `beneath`, an opaque popup
    // blends over those pixels instead of the screen it captured.
    void Update(const Surface& image, const TRect& screenRect, uint8_t opacity, std::span<const OwnPixels> beneath = {});

private:
    void SetDesktopProperties(const PopupParams& params);
    void PaintContent(const Surface& image, int32_t width, int32_t height, uint8_t opacity);
    void SetOpacityProperty(uint8_t opacity);
    // Extends the captured backdrop to cover area (screen coordinates); parts captured before are
    // kept, as the popup may cover them now.
    void CaptureBackdrop(const TRect& area);

    // The largest backdrop kept; a larger popup is shown without blending.
    static constexpr int32_t kMaxBackdrop = 1024;

    XConnection& FX;
    PixelVisual FVisual;
    bool FTranslucent = false;     // pixels carry the opacity (a compositor blends them)
    ::Window FWindow = None;
    Pixmap FContent = None;        // the current image, the window's background
    int32_t FContentWidth = 0;
    int32_t FContentHeight = 0;
    bool FMapped = false;
    std::vector<Pixel> FPremultiplied;
    Surface FBackdrop{0, 0};
    TRect FBackdropRect;           // screen area FBackdrop holds
    Surface FBlended{0, 0};
};

}  // namespace plat::x11

}  // namespace orbel
