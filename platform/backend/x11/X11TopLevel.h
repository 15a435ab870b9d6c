#pragma once
// A top-level window: created hidden with every property the desktop reads (title, class, fixed
// size, buttons, icon, close protocol), then shown, retitled and presented into.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/x11/XConnection.h"

namespace orbel {

namespace plat::x11 {

class TopLevel {
public:
    // The events the layer needs of a top-level window.
    static constexpr long EventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                      PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                                      KeyPressMask | KeyReleaseMask | FocusChangeMask |
                                      StructureNotifyMask | PropertyChangeMask;

    TopLevel(XConnection& x, const WindowParams& params);
    ~TopLevel();
    TopLevel(const TopLevel&) = delete;
    TopLevel& operator=(const TopLevel&) = delete;

    ::Window Handle() const { return FWindow; }
    // Showing a window that is to be centred for the first time places its whole frame in the
    // middle of desktop.
    void Show(bool show, const TRect& desktop);
    void SetTitle(std::string_view title);
    // Presented while the window is not shown, the buffer becomes its background, which the
    // server paints as the window is mapped; the first present after the map lets it go.
    void Present(const Surface& buffer, const TRect& area);
    // A new client size; a fixed-size window's minimum and maximum move with it.
    void Resize(int32_t clientWidth, int32_t clientHeight);
    TPoint ClientOrigin() const;
    bool Viewable() const;
    // A configure event's client size: true when it is a size the layer did not ask for (the
    // window manager or the user resized the window). The sizes asked for are confirmed in the
    // order they were asked; a confirmation skips those asked before it, and a size nobody asked
    // for ends the wait for all of them.
    bool Configured(int32_t width, int32_t height);

private:
    void SetClassAndProcess(std::string_view className);
    void SetSizeHints(const WindowParams& params);
    void SetMotifHints(const WindowParams& params);
    void SetIcon(const Surface& icon);
    // True when the frame was placed.
    bool CenterFrame(const TRect& desktop);

public:
    // The window manager has mapped the window, or has set its frame extents. A centring still
    // pending (the manager did not answer the request before the map) is done once both have
    // happened, in whichever order they come.
    void Mapped();
    void FrameExtentsSet();

private:
    void CenterWhenFramed();

    std::optional<TRect> FCenterLater;
    bool FMapped = false;
    bool FShown = false;                 // asked to be mapped (and not withdrawn since)
    ::Pixmap FFirstFrame = None;         // the picture to appear with, while not shown
    int32_t FFirstFrameWidth = 0, FFirstFrameHeight = 0;

    XConnection& FX;
    ::Window FWindow = None;
    bool FCenterPending = false;
    int32_t FClientWidth = 0, FClientHeight = 0;  // asked for last, or reported last
    struct Size {
        int32_t width, height;
    };
    std::vector<Size> FAsked;                     // asked for and not yet confirmed
    bool FFixedSize = false;
    // WM_NORMAL_HINTS as last set: changed here and written whole, never read back (a round
    // trip each time).
    XSizeHints FHints{};
};

}  // namespace plat::x11

}  // namespace orbel
