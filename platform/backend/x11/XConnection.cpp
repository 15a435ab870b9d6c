/*
 * Opening runs in a fixed order: connect, install the error handler and intern the atoms in the
 * constructor, then choose visuals; a connection reaches the caller only if the last step finds
 * one for opaque drawing. After that the object serves drawing, screen capture and property
 * traffic over the one Display. Pixel output passes through PutPixels to a graphics context cached
 * by depth. Property replies are fetched and freed here, while the functions of XProperties.h
 * check and copy them in between.
 */
#include "platform/backend/x11/XConnection.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace orbel {

namespace plat::x11 {

namespace {

// Errors are expected and harmless here (a request on a window another client or the user has
// just destroyed); Xlib's default handler would end the program. ORBEL_X11_DEBUG prints them.
int ReportXError(Display* display, XErrorEvent* error) {
    // Xlib ignores the value an error handler returns, so returning at all is what keeps the
    // program running. The handler must not send requests to the display; XGetErrorText only looks
    // up text.
    if (std::getenv("ORBEL_X11_DEBUG")) {
        char text[128];
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X error: %s (request %u.%u, resource 0x%lx)\n", text,
                     unsigned(error->request_code), unsigned(error->minor_code), error->resourceid);
    }
    return 0;
}

// The masks must match exactly, because pixels are sent without conversion. A TrueColor visual
// with red in the low byte (red_mask 0x0000FF) is refused, as is a 16-bit one.
bool HasPixelLayout(const Visual* visual) {
    return visual->c_class == TrueColor && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

std::optional<Visual*> MatchVisual(Display* display, int screen, int depth) {
    XVisualInfo info;
    if (!XMatchVisualInfo(display, screen, depth, TrueColor, &info) || !HasPixelLayout(info.visual))
        return std::nullopt;
    return info.visual;
}

}  // namespace

std::unique_ptr<XConnection> XConnection::Open(std::string* why) {
    // Returns a null pointer constant, which converts to the empty unique_ptr that Open returns,
    // so a failure is reported and returned in one expression.
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return fail("DISPLAY is not set");
    Display* display = XOpenDisplay(name);
    if (!display) return fail(std::string("the display ") + name + " cannot be opened (no X server there, or access refused)");
    // From here the object owns the display, so a failure below closes it through the destructor.
    // The message for that failure still reads the display, which works because its text is built
    // before the connection goes out of scope.
    std::unique_ptr<XConnection> connection(new XConnection(display));
    if (!connection->FindVisuals())
        return fail(std::string("the display ") + name + " has no 24-bit TrueColor visual (its default depth is " +
                    std::to_string(DefaultDepth(display, DefaultScreen(display))) + " bits)");
    return connection;
}

XConnection::XConnection(Display* display)
    : FDisplay(display), FScreen(DefaultScreen(display)), FRoot(RootWindow(display, FScreen)) {
    // The handler is process-wide, not per display. The earlier one is kept so that the destructor
    // can put it back, and this one is in place before the first request that the constructor
    // sends.
    FPreviousErrorHandler = XSetErrorHandler(ReportXError);
    InternAtoms();
}

bool XConnection::InputShapes() {
    if (!FInputShapes) {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        // The version is asked only if the extension exists. Version 1.0 fails the test, 1.1
        // passes on the minor number and 2.0 on the major. The answer, yes or no, is stored, so
        // later calls make no round trip.
        FInputShapes = XShapeQueryExtension(FDisplay, &eventBase, &errorBase) &&
                       XShapeQueryVersion(FDisplay, &major, &minor) && (major > 1 || minor >= 1);
    }
    return *FInputShapes;
}

// Server resources go first, while the display is still open. The default colormap belongs to the
// screen and is not freed, and None means that FindVisuals found no opaque visual. The old error
// handler returns only after XCloseDisplay, which does a final sync and can still deliver errors
// from earlier requests.
XConnection::~XConnection() {
    for (const auto& [depth, gc] : FGcs) XFreeGC(FDisplay, gc);
    if (FOpaque.colormap != None && FOpaque.colormap != DefaultColormap(FDisplay, FScreen))
        XFreeColormap(FDisplay, FOpaque.colormap);
    if (FArgb) XFreeColormap(FDisplay, FArgb->colormap);
    XCloseDisplay(FDisplay);
    XSetErrorHandler(FPreviousErrorHandler);
}

void XConnection::InternAtoms() {
    // Two atom names depend on the screen number: screen 0 gives _NET_WM_CM_S0 and WM_S0. These
    // strings must outlive the table below, which holds only pointers to their characters.
    const std::string screen = std::to_string(FScreen);
    const std::string cmOwner = "_NET_WM_CM_S" + screen;
    const std::string wmOwner = "WM_S" + screen;
    const struct {
        const char* name;
        Atom Atoms::*member;
    } table[] = {
        {"WM_PROTOCOLS", &Atoms::WmProtocols},
        {"WM_DELETE_WINDOW", &Atoms::WmDeleteWindow},
        {"UTF8_STRING", &Atoms::Utf8String},
        {"_NET_WM_NAME", &Atoms::NetWmName},
        {"_NET_WM_ICON_NAME", &Atoms::NetWmIconName},
        {"_NET_WM_ICON", &Atoms::NetWmIcon},
        {"_NET_WM_PID", &Atoms::NetWmPid},
        {"_NET_WM_WINDOW_TYPE", &Atoms::NetWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::NetWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", &Atoms::NetWmWindowTypeTooltip},
        {"_NET_WM_STATE", &Atoms::NetWmState},
        {"_NET_WM_STATE_ABOVE", &Atoms::NetWmStateAbove},
        {"_NET_WM_STATE_SKIP_TASKBAR", &Atoms::NetWmStateSkipTaskbar},
        {"_NET_WM_STATE_SKIP_PAGER", &Atoms::NetWmStateSkipPager},
        {"_NET_WM_WINDOW_OPACITY", &Atoms::NetWmWindowOpacity},
        {"_NET_ACTIVE_WINDOW", &Atoms::NetActiveWindow},
        {"_NET_WORKAREA", &Atoms::NetWorkarea},
        {"_NET_CURRENT_DESKTOP", &Atoms::NetCurrentDesktop},
        {cmOwner.c_str(), &Atoms::NetWmCmOwner},
        {wmOwner.c_str(), &Atoms::WmOwner},
        {"_MOTIF_WM_HINTS", &Atoms::MotifWmHints},
        {"_NET_FRAME_EXTENTS", &Atoms::NetFrameExtents},
        {"_NET_REQUEST_FRAME_EXTENTS", &Atoms::NetRequestFrameExtents},
    };
    // The count comes from the table, so a new atom needs just a member in Atoms and a row above.
    // Names and results share an index, which is how the last loop finds the member for a value.
    constexpr int count = int(std::size(table));
    char* names[count];
    Atom atoms[count];
    for (int i = 0; i < count; ++i) names[i] = const_cast<char*>(table[i].name);
    // False makes the server create names it does not know yet, so an atom is usable even if no
    // other client has mentioned it.
    XInternAtoms(FDisplay, names, count, False, atoms);
    for (int i = 0; i < count; ++i) FAtoms.*(table[i].member) = atoms[i];
}

// Pixels are 0xAARRGGBB words; the backend draws them straight when the visual has that layout.
bool XConnection::FindVisuals() {
    // The default visual is preferred because it can share the screen's own colormap. Any other
    // visual needs a colormap created for it, since a window cannot use one made for a different
    // visual.
    Visual* defaultVisual = DefaultVisual(FDisplay, FScreen);
    if (DefaultDepth(FDisplay, FScreen) == 24 && HasPixelLayout(defaultVisual)) {
        FOpaque = {defaultVisual, 24, DefaultColormap(FDisplay, FScreen)};
    } else if (auto visual = MatchVisual(FDisplay, FScreen, 24)) {
        FOpaque = {*visual, 24, XCreateColormap(FDisplay, FRoot, *visual, AllocNone)};
    } else {
        return false;
    }
    // The alpha visual is optional: without it FArgb stays empty and opening still succeeds.
    if (auto visual = MatchVisual(FDisplay, FScreen, 32))
        FArgb = PixelVisual{*visual, 32, XCreateColormap(FDisplay, FRoot, *visual, AllocNone)};
    return true;
}

bool XConnection::SelectionOwned(Atom selection) const {
    // Asks the server on every call, at the cost of a round trip, so a compositor or window
    // manager that starts or quits later is noticed.
    return XGetSelectionOwner(FDisplay, selection) != None;
}

// The drawable serves only to create the context. X lets a context be used with any drawable of
// the same depth and root, so depth is a sufficient key; the caller must pass the drawable's real
// depth.
GC XConnection::GcFor(Drawable drawable, int depth) {
    if (auto found = FGcs.find(depth); found != FGcs.end()) return found->second;
    XGCValues values{};
    // With this left on, copies made through the context would queue GraphicsExpose or NoExpose
    // events.
    values.graphics_exposures = False;
    GC gc = XCreateGC(FDisplay, drawable, GCGraphicsExposures, &values);
    FGcs.emplace(depth, gc);
    return gc;
}

void XConnection::PutPixels(Drawable drawable, int depth, std::span<const Pixel> pixels,
                            int32_t width, int32_t height, const TRect& area, int32_t dx,
                            int32_t dy) {
    // Clipping moves the source and the target together, so the remaining pixels keep their place:
    // an area from -5 to 10 across becomes 0 to 10 and lands at dx. A span shorter than width x
    // height is refused, since Xlib would read past its end; 100 x 50 needs 5000 pixels.
    const TRect part = area.Intersect({0, 0, width, height});
    if (part.IsEmpty() || pixels.size() < size_t(width) * size_t(height)) return;
    // An image header over the caller's memory: Xlib reads the rows from there, nothing is copied.
    XImage image{};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    // The cast only satisfies the field's type; XPutImage reads the data. The header must not go
    // to XDestroyImage, which would free the caller's memory.
    image.data = reinterpret_cast<char*>(const_cast<Pixel*>(pixels.data()));
    // Declares the words to be in the host's byte order; Xlib swaps them if the server's order
    // differs.
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = width * int(sizeof(Pixel));
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    // Checks the header and fills in the image's function pointers, so it has to follow the field
    // assignments.
    if (!XInitImage(&image)) return;
    XPutImage(FDisplay, drawable, GcFor(drawable, depth), &image, part.Left, part.Top,
              part.Left + dx, part.Top + dy, unsigned(part.Width()), unsigned(part.Height()));
}

Surface XConnection::GetScreenPixels(const TRect& area) {
    Surface out(area.Width(), area.Height());
    const TRect screen{0, 0, DisplayWidth(FDisplay, FScreen), DisplayHeight(FDisplay, FScreen)};
    const TRect part = area.Intersect(screen);
    if (part.IsEmpty()) return out;
    XImage* image = XGetImage(FDisplay, FRoot, part.Left, part.Top, unsigned(part.Width()), unsigned(part.Height()),
                              AllPlanes, ZPixmap);
    if (!image) return out;
    const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
    // Scales a channel of any width to 0..255. With a 16-bit visual's green mask 0x07E0 the shift
    // is 5 and the maximum 63, so a raw 32 becomes 32 * 255 / 63 = 129; an 8-bit channel comes out
    // unchanged. A zero mask returns early because its shift would be the full word width, which
    // is undefined.
    auto channel = [](unsigned long v, unsigned long mask) -> uint8_t {
        if (!mask) return 0;
        const int shift = std::countr_zero(mask);
        const unsigned long max = mask >> shift;
        return uint8_t(((v & mask) >> shift) * 255 / (max ? max : 1));
    };
    for (int32_t y = 0; y < part.Height(); ++y)
        for (int32_t x = 0; x < part.Width(); ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            // Shifts clipped pixels back to their place in the requested area: if area.Left is
            // -10, the part starts at 0 and its first column is written to column 10.
            out.Set(part.Left - area.Left + x, part.Top - area.Top + y,
                    MakePixel(channel(v, rm), channel(v, gm), channel(v, bm), 255));
        }
    XDestroyImage(image);
    return out;
}

void XConnection::SetCardinals(::Window w, Atom property, std::span<const long> values) {
    // The span must hold real longs, 8 bytes apiece on 64-bit Linux, which Xlib narrows for the
    // wire. An empty span leaves the property present with no items; it does not delete it.
    XChangeProperty(FDisplay, w, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

void XConnection::SetAtoms(::Window w, Atom property, std::span<const Atom> values) {
    XChangeProperty(FDisplay, w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

void XConnection::SetUtf8(::Window w, Atom property, std::string_view text) {
    XChangeProperty(FDisplay, w, property, FAtoms.Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

// STRING (ISO 8859-1) when the title fits, else UTF8_STRING, which Xlib's text property
// functions and window managers read as well.
void XConnection::SetWmName(::Window w, std::string_view utf8) {
    // The converted string has to stay alive until the request is made, because text may point
    // into it. The same test picks both the bytes and the type, so they cannot disagree.
    const std::optional<std::string> latin1 = utf8::ToLatin1(utf8);
    const std::string_view text = latin1 ? std::string_view(*latin1) : utf8;
    XChangeProperty(FDisplay, w, XA_WM_NAME, latin1 ? XA_STRING : FAtoms.Utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    int(text.size()));
}

std::vector<uint32_t> XConnection::GetCardinals(::Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<uint32_t> values;
    // Reads at most 65536 values and leaves the property in place. If the type differs, Xlib still
    // reports Success but delivers no items, so CardinalsOf checks the type again.
    if (XGetWindowProperty(FDisplay, w, property, 0, 1 << 16, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success)
        values = CardinalsOf({type, format, count, data}, XA_CARDINAL);
    if (data) XFree(data);
    return values;
}

// Only the first part of a database larger than this is read: the scale looks at one short entry.
constexpr long kMaxResourceWords = 1 << 18;  // 1 MiB

std::optional<std::string> XConnection::ResourceDatabase() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    // The length counts 4-byte units, so 1 << 18 of them make 1 MiB. A nonzero remainder means the
    // text was cut, and ResourceDatabaseOf then drops the incomplete last line.
    if (XGetWindowProperty(FDisplay, FRoot, XA_RESOURCE_MANAGER, 0, kMaxResourceWords, False, XA_STRING, &type,
                           &format, &count, &remaining, &data) == Success)
        text = ResourceDatabaseOf({type, format, count, data}, XA_STRING, remaining > 0);
    if (data) XFree(data);
    // The flag lasts as long as the connection, so rereading an oversized database does not repeat
    // the message.
    if (text && remaining > 0 && !FResourcesCutReported) {
        FResourcesCutReported = true;
        WriteErrorLine("orbel: the X resource database is larger than 1 MiB; only its first MiB is read");
    }
    return text;
}

}  // namespace plat::x11

}  // namespace orbel
