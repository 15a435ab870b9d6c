/*
 * Plays the window system in memory. Calls from the layer change records kept in maps, while input
 * and some calls put events into one queue, which NextEvent empties in order. Windows and popups
 * draw their ids from one counter, so an id names one or the other. Destroyed ones are flagged
 * rather than erased, so that their records can still be read. Events and popup frames carry the
 * virtual time, which moves through SetTime, Advance and Wait.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

namespace orbel {

namespace plat {

HeadlessBackend::HeadlessBackend(double scale) : FScale(scale) {}
HeadlessBackend::~HeadlessBackend() = default;

// Destroyed windows are found too, so check the flag. Entries are never erased, so the pointer
// holds as long as the backend.
const HeadlessBackend::Window* HeadlessBackend::FindWindow(WindowId id) const {
    auto it = FWindows.find(id);
    return it == FWindows.end() ? nullptr : &it->second;
}

const HeadlessBackend::Popup* HeadlessBackend::FindPopup(WindowId id) const {
    auto it = FPopups.find(id);
    return it == FPopups.end() ? nullptr : &it->second;
}

int HeadlessBackend::LivePopups() const {
    return static_cast<int>(std::count_if(FPopups.begin(), FPopups.end(), [](auto& p) { return !p.second.destroyed; }));
}

int HeadlessBackend::LiveWindows() const {
    return static_cast<int>(std::count_if(FWindows.begin(), FWindows.end(), [](auto& w) { return !w.second.destroyed; }));
}

void HeadlessBackend::Inject(Event e) {
    // Replaces whatever time the caller had set.
    e.time = FNow;
    FQueue.push_back(e);
}

WindowId HeadlessBackend::CreateWindow(const WindowParams& params) {
    // The screen first: a size it refuses leaves no window behind.
    Surface screen(params.clientWidth, params.clientHeight);
    // Ids start at 1, which leaves 0 free to mean no window, as in FActive.
    const WindowId id = FNextId++;
    Window& w = FWindows[id];
    w.params = params;
    w.screen = std::move(screen);
    return id;
}

void HeadlessBackend::ShowWindow(WindowId window, bool show) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || it->second.destroyed) return;
    it->second.shown = show;
    // Showing a window that is already shown queues another full exposure; hiding queues nothing.
    if (show) {
        // A window that appears is exposed as a whole.
        Event e;
        e.type = Event::Type::Exposed;
        e.window = window;
        e.area = it->second.screen.Bounds();
        Inject(e);
    }
}

void HeadlessBackend::DestroyWindow(WindowId window) {
    // The id does not tell its kind, so both maps are searched. Events already queued for the
    // window stay queued, and losing the active window this way queues no FocusLost.
    if (auto it = FWindows.find(window); it != FWindows.end()) it->second.destroyed = true;
    if (auto it = FPopups.find(window); it != FPopups.end()) it->second.destroyed = true;
    if (FActive == window) FActive = 0;
}

void HeadlessBackend::SetTitle(WindowId window, std::string_view title) {
    if (auto it = FWindows.find(window); it != FWindows.end()) it->second.params.title = std::string(title);
}

void HeadlessBackend::Present(WindowId window, const Surface& buffer, const TRect& area) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || it->second.destroyed) return;
    Surface& screen = it->second.screen;
    // The screen takes its size from the buffer, not from params: ResizeWindow and ResizeByUser
    // change params alone, so the two can differ until the next Present.
    if (screen.Width() != buffer.Width() || screen.Height() != buffer.Height())
        screen.Resize(buffer.Width(), buffer.Height());
    const TRect r = area.Intersect(buffer.Bounds());
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        std::memcpy(screen.Row(y) + r.Left, buffer.Row(y) + r.Left, size_t(r.Width()) * sizeof(Pixel));
    // Counts the call even when clipping left nothing to copy.
    ++it->second.presents;
}

TPoint HeadlessBackend::ClientOrigin(WindowId window) {
    if (auto it = FWindows.find(window); it != FWindows.end()) return it->second.params.position;
    // A popup has no position before its first UpdatePopup; until then the answer is (0, 0).
    if (auto it = FPopupRects.find(window); it != FPopupRects.end()) return {it->second.Left, it->second.Top};
    return {};
}

void HeadlessBackend::ResizeWindow(WindowId window, int32_t clientWidth, int32_t clientHeight) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || it->second.destroyed) return;
    it->second.params.clientWidth = clientWidth;
    it->second.params.clientHeight = clientHeight;
    // The request is recorded without a Resized event; ResizeByUser is the call that queues one.
    ++it->second.resizeRequests;
}

void HeadlessBackend::ResizeByUser(WindowId window, int32_t clientWidth, int32_t clientHeight) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || it->second.destroyed) return;
    it->second.params.clientWidth = clientWidth;
    it->second.params.clientHeight = clientHeight;
    Event e;
    e.type = Event::Type::Resized;
    e.window = window;
    e.area = {0, 0, clientWidth, clientHeight};
    Inject(e);
}

void HeadlessBackend::SetPointerShape(WindowId window, PointerShape shape) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || it->second.destroyed) return;
    it->second.pointer = shape;
    ++it->second.pointerChanges;
}

void HeadlessBackend::ChangeScreenScale(double scale) {
    // Set before the event is queued, so whoever reads ScaleChanged already gets the new value
    // from ScreenScale.
    FScale = scale;
    Event out;
    out.type = Event::Type::ScaleChanged;
    Inject(out);
}

void HeadlessBackend::Activate(WindowId window) {
    // Activating the active window again queues nothing. Otherwise the old window's FocusLost
    // comes before the new one's FocusGained.
    if (FActive == window) return;
    if (FActive) {
        Event out;
        out.type = Event::Type::FocusLost;
        out.window = FActive;
        Inject(out);
    }
    FActive = window;
    Event in;
    in.type = Event::Type::FocusGained;
    in.window = window;
    Inject(in);
}

WindowId HeadlessBackend::CreatePopup(const PopupParams& params) {
    const WindowId id = FNextId++;
    FPopups[id].params = params;
    return id;
}

void HeadlessBackend::UpdatePopup(WindowId popup, const Surface& image, const TRect& screenRect, uint8_t opacity,
                                  std::span<const OwnPixels>) {
    auto it = FPopups.find(popup);
    if (it == FPopups.end() || it->second.destroyed) return;
    // The count and the rectangle are updated before KeepFrames is looked at, so ClientOrigin
    // works for popups even when frames are not kept.
    ++FramesSet;
    FPopupRects[popup] = screenRect;
    if (!KeepFrames) return;
    PopupFrame frame{popup, screenRect, opacity, image, FNow};
    // The copy must come before the move below, which empties the local frame. ClearFrames clears
    // the common list and leaves the popup's own.
    it->second.frames.push_back(frame);
    FAllFrames.push_back(std::move(frame));
}

bool HeadlessBackend::NextEvent(Event& out) {
    if (FQueue.empty()) return false;
    out = FQueue.front();
    FQueue.pop_front();
    return true;
}

void HeadlessBackend::Wait(std::optional<TimeMs> deadline) {
    // The clock jumps only with an empty queue, so waiting events are handled at the present time.
    // At 200 with a deadline of 500 it moves to 500; a past deadline never turns it back, and
    // without one it stands still.
    if (FQueue.empty() && deadline && *deadline > FNow) FNow = *deadline;
}

}  // namespace plat

}  // namespace orbel
