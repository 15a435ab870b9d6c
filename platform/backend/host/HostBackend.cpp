/*
 * Joins the window layer to widgets of another toolkit. Present copies the layer's drawing into a
 * pixel store for each window and tells the attached view which part changed; input comes back
 * through Post into a queue that NextEvent empties. A window can exist without a view, and Attach
 * makes up for missed changes by reporting the whole area. Views are borrowed pointers, while
 * popups are owned here and made by the toolkit. Both kinds share one id counter.
 */
#include "platform/backend/host/HostBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace orbel {

namespace plat {

HostTime HostToolkit::Now() {
    using namespace std::chrono;
    // The steady clock does not follow changes of the system time. Its start is arbitrary, so only
    // differences between times mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

HostBackend::HostBackend(std::unique_ptr<HostToolkit> toolkit) : FToolkit(std::move(toolkit)) {}

// Views belong to the glue: they hear that their window is gone, the popups go with the backend.
HostBackend::~HostBackend() {
    // WindowGone must not call DestroyWindow, as erasing an entry would break this loop. The
    // popups are destroyed before the toolkit that made them, because FToolkit is declared first.
    for (auto& [id, window] : FWindows)
        if (window.view) window.view->WindowGone();
}

void HostBackend::Attach(WindowId window, HostView* view) {
    auto it = FWindows.find(window);
    if (it == FWindows.end()) return;
    // A view that dies before its window must be detached with null, or later calls would reach a
    // dead object. The view replaced here is not told.
    it->second.view = view;
    if (view) view->Changed(it->second.pixels.Bounds());
}

const Surface* HostBackend::Pixels(WindowId window) const {
    auto it = FWindows.find(window);
    // The pointer holds until the window is destroyed; adding other windows does not move map
    // entries.
    return it == FWindows.end() ? nullptr : &it->second.pixels;
}

void HostBackend::Post(WindowId window, const HostInput& input) {
    // Input that arrives after DestroyWindow is dropped here.
    if (!FWindows.count(window)) return;
    using K = HostInput::Kind;
    using T = Event::Type;
    // Indexed by HostInput::Kind, so the order must match that enum. The assertion below checks
    // only the count: a new kind after Close, or a reordering, would pass it unnoticed.
    static constexpr T types[] = {T::Motion,  T::PointerLeave, T::ButtonDown, T::ButtonUp,    T::KeyDown,
                                  T::KeyUp,   T::FocusGained,  T::FocusLost,  T::CloseRequest};
    static_assert(std::size(types) == size_t(K::Close) + 1);
    Event e;
    e.type = types[size_t(input.kind)];
    e.window = window;
    e.x = input.x;
    e.y = input.y;
    e.button = input.button;
    e.key = input.key;
    e.repeat = input.repeat;
    e.shift = input.shift;
    e.time = Now();
    static_assert(sizeof e.native.text == sizeof input.text);
    std::memcpy(e.native.text, input.text, sizeof e.native.text);
    // Ends the text even when the host filled the whole array.
    e.native.text[sizeof e.native.text - 1] = 0;
    FQueue.push_back(e);
}

WindowId HostBackend::CreateWindow(const WindowParams& params) {
    const WindowId id = FNextId++;
    // Sized at once, so a view attached before the first Present is told the right area.
    FWindows[id].pixels.Resize(params.clientWidth, params.clientHeight);
    return id;
}

void HostBackend::ShowWindow(WindowId window, bool show) {
    if (auto it = FWindows.find(window); it != FWindows.end()) it->second.shown = show;
}

void HostBackend::DestroyWindow(WindowId window) {
    if (auto it = FWindows.find(window); it != FWindows.end()) {
        // The view is told while the entry still exists, so Pixels still answers during the call.
        if (it->second.view) it->second.view->WindowGone();
        FWindows.erase(it);
        return;
    }
    FPopups.erase(window);
}

void HostBackend::SetTitle(WindowId, std::string_view) {}

// The buffer is the window's whole back buffer: a new size takes all of it, else only the area.
void HostBackend::Present(WindowId window, const Surface& buffer, const TRect& area) {
    auto it = FWindows.find(window);
    if (it == FWindows.end()) return;
    Surface& pixels = it->second.pixels;
    TRect copy = area.Intersect(buffer.Bounds());
    if (pixels.Width() != buffer.Width() || pixels.Height() != buffer.Height()) {
        // The old pixels do not fit the new size, so everything is taken and reported, however
        // small the given area was.
        pixels = buffer;
        copy = buffer.Bounds();
    } else if (!copy.IsEmpty()) {
        for (int32_t y = copy.Top; y < copy.Bottom; ++y)
            std::copy_n(buffer.Row(y) + copy.Left, copy.Width(), pixels.Row(y) + copy.Left);
    }
    // Comes after the copy, since the view may paint from Pixels straight away. An empty area is
    // not reported.
    if (it->second.view && !copy.IsEmpty()) it->second.view->Changed(copy);
}

TPoint HostBackend::ClientOrigin(WindowId window) {
    auto it = FWindows.find(window);
    if (it == FWindows.end() || !it->second.view) return {};
    return it->second.view->ClientOrigin();
}

// The host decides about activation and size: its widgets are laid out by the host.
void HostBackend::Activate(WindowId) {}
void HostBackend::ResizeWindow(WindowId, int32_t, int32_t) {}

void HostBackend::SetPointerShape(WindowId window, PointerShape shape) {
    auto it = FWindows.find(window);
    if (it != FWindows.end() && it->second.view) it->second.view->SetPointerShape(shape);
}

WindowId HostBackend::CreatePopup(const PopupParams& params) {
    std::unique_ptr<HostPopup> popup = FToolkit->CreatePopup(params.className, params.title);
    // 0 is never a valid id, so a later UpdatePopup or DestroyPopup-style call with it finds
    // nothing and does nothing.
    if (!popup) return 0;
    const WindowId id = FNextId++;
    FPopups[id] = std::move(popup);
    return id;
}

void HostBackend::UpdatePopup(WindowId popup, const Surface& image, const TRect& screenRect, uint8_t opacity,
                              std::span<const OwnPixels>) {
    if (auto it = FPopups.find(popup); it != FPopups.end()) it->second->Update(image, screenRect, opacity);
}

bool HostBackend::NextEvent(Event& out) {
    if (FQueue.empty()) return false;
    out = FQueue.front();
    FQueue.pop_front();
    return true;
}

// Only a modal loop of the layer waits; the host's loop runs meanwhile and may post input.
void HostBackend::Wait(std::optional<TimeMs> deadline) {
    // Returns at once when input is queued, so that it is handled before the toolkit blocks.
    if (FQueue.empty()) FToolkit->Wait(deadline);
}

}  // namespace plat

}  // namespace orbel
