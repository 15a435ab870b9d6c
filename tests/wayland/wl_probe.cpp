// orbel-wl-probe: the Wayland backend on its own, for the tests to look at from outside. It shows
// a fixed-size window whose left half is black and right half white, a shadow popup of pure red
// at opacity 128 that spans both halves and reaches beyond the window's right edge, and a green
// hint; then it prints every event it gets, one line each, until it is asked to close:
//
//   ready W H                  the window has the focus and both popups are up (device pixels)
//   motion X Y | down X Y B SHIFT | up X Y B SHIFT | leave
//   key down|up VK SHIFT REPEAT SYM 'TEXT'
//   focus in|out | scale S | close
//
// Everything lies at the layer's scale (ORBEL_SCALE or the compositor's), in device pixels.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/backend/Backend.h"

using namespace orbel;
using namespace orbel::plat;

namespace {

constexpr int32_t kWidth = 200, kHeight = 100;   // at scale 1
constexpr TRect kShadow{80, 30, 240, 70};         // over black, over white, beyond the edge
constexpr TRect kHint{20, 60, 80, 80};

int32_t Scaled(int32_t v, double scale) { return int32_t(std::lround(v * scale)); }
TRect Scaled(const TRect& r, double scale) {
    return {Scaled(r.Left, scale), Scaled(r.Top, scale), Scaled(r.Right, scale), Scaled(r.Bottom, scale)};
}

const char* ButtonName(MouseButton b) {
    return b == MouseButton::Left ? "left" : b == MouseButton::Right ? "right" : "middle";
}

}  // namespace

int main() {
    std::string why;
    std::unique_ptr<Backend> backend = CreateWaylandBackend(&why);
    if (!backend) {
        std::fprintf(stderr, "orbel-wl-probe: %s\n", why.c_str());
        return 2;
    }
    const double scale = backend->ScreenScale();
    const int32_t width = Scaled(kWidth, scale), height = Scaled(kHeight, scale);
    WindowParams params;
    params.title = "Wayland probe";
    params.className = "orbel-wl-probe";
    params.clientWidth = width;
    params.clientHeight = height;
    params.fixedSize = true;
    const WindowId window = backend->CreateWindow(params);
    Surface picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) picture.Set(x, y, x < width / 2 ? MakePixel(0, 0, 0) : MakePixel(255, 255, 255));
    backend->Present(window, picture, picture.Bounds());
    backend->ShowWindow(window, true);
    // The popups hang from a window the compositor has mapped and focused.
    for (bool focused = false; !focused;) {
        Event e;
        while (backend->NextEvent(e)) focused = focused || e.type == Event::Type::FocusGained;
        if (!focused) backend->Wait(std::nullopt);
    }

    const TRect shadowRect = Scaled(kShadow, scale), hintRect = Scaled(kHint, scale);
    const Surface red(shadowRect.Width(), shadowRect.Height(), MakePixel(255, 0, 0));
    const Surface green(hintRect.Width(), hintRect.Height(), MakePixel(0, 255, 0));
    const WindowId shadow = backend->CreatePopup({"ShadowClass", "Shadow", PopupRole::Layered});
    const WindowId hint = backend->CreatePopup({"HintClass", "Hint", PopupRole::Hint});
    backend->UpdatePopup(shadow, red, shadowRect, 128);
    backend->UpdatePopup(hint, green, hintRect, 255);
    backend->Flush();
    std::printf("ready %d %d\n", width, height);
    std::fflush(stdout);

    for (;;) {
        Event e;
        while (backend->NextEvent(e)) {
            switch (e.type) {
            case Event::Type::Motion: std::printf("motion %d %d\n", e.x, e.y); break;
            case Event::Type::PointerLeave: std::printf("leave\n"); break;
            case Event::Type::ButtonDown:
            case Event::Type::ButtonUp:
                std::printf("%s %d %d %s %u\n", e.type == Event::Type::ButtonDown ? "down" : "up", e.x, e.y,
                            ButtonName(e.button), e.shift);
                break;
            case Event::Type::KeyDown:
            case Event::Type::KeyUp:
                std::printf("key %s %u %u %d %u '%s'\n", e.type == Event::Type::KeyDown ? "down" : "up", e.key, e.shift,
                            e.repeat ? 1 : 0, e.native.sym, e.native.text);
                break;
            case Event::Type::FocusGained: std::printf("focus in\n"); break;
            case Event::Type::FocusLost: std::printf("focus out\n"); break;
            case Event::Type::ScaleChanged: std::printf("scale %g\n", backend->ScreenScale()); break;
            case Event::Type::CloseRequest:
                std::printf("close\n");
                std::fflush(stdout);
                backend->DestroyWindow(shadow);
                backend->DestroyWindow(hint);
                backend->DestroyWindow(window);
                return 0;
            default: break;
            }
            std::fflush(stdout);
        }
        backend->Flush();
        backend->Wait(std::nullopt);
    }
}
