/*
 * Each setter stores its value and passes through UpdateTimer, which alone starts the window
 * system's timer, whose callback leads back to the handler.
 */
#include "platform/ui/ExtCtrls.h"

#include <utility>

#include "platform/ui/WindowSystem.h"

namespace orbel {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    // The callback holds a bare this, so a running timer must be cancelled before the object goes.
    if (FTimerId && plat::HasWindowSystem()) plat::WS().KillTimer(FTimerId);
}

void TTimer::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
    // An equal value is not filtered out: setting 1000 over 1000 still replaces the running timer.
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = Value;
    UpdateTimer();
}

// The timer runs while it is enabled, has an interval and a handler; every change restarts it.
void TTimer::UpdateTimer() {
    plat::WindowSystem& ws = plat::WS();
    // The id is zeroed even when no restart follows, so the destructor won't kill it again.
    if (FTimerId) ws.KillTimer(std::exchange(FTimerId, 0));
    // Timer() calls FOnTimer unchecked, relying on this test.
    if (FEnabled && FInterval != 0 && FOnTimer) FTimerId = ws.SetTimer(FInterval, [this] { Timer(); });
}

const plat::ClassInfo& TTimer::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TTimer, TComponent>(
        Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
        Int("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000));
    return info;
}

}  // namespace orbel
