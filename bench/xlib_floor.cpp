// The floor for the start-up and idle measurements: the least an Xlib program does to show a
// window of the demo's size. It opens a 292 x 126 window with the same attributes as the
// layer's top-level windows (no background, north-west bit gravity), and on each Expose puts a
// client-side image filled with the form's colour, as the layer presents its back buffer.
// It runs until it is killed or asked to close.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 292;
constexpr int kHeight = 126;
constexpr uint32_t kFill = 0xF0F0F0;  // the form's button-face colour

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    attributes.bit_gravity = NorthWestGravity;
    const Window window = XCreateWindow(display, root, (DisplayWidth(display, screen) - kWidth) / 2,
                                        (DisplayHeight(display, screen) - kHeight) / 2, kWidth, kHeight, 0, 24,
                                        InputOutput, DefaultVisual(display, screen),
                                        CWBackPixmap | CWEventMask | CWBitGravity, &attributes);
    XStoreName(display, window, "Xlib floor");
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);

    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, kFill);
    XImage image{};
    image.width = kWidth;
    image.height = kHeight;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(pixels.data());
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = kWidth * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    XInitImage(&image);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose) {
            const XExposeEvent& e = event.xexpose;
            XPutImage(display, window, gc, &image, e.x, e.y, e.x, e.y, unsigned(e.width), unsigned(e.height));
            XFlush(display);
        } else if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow) {
            break;
        }
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
