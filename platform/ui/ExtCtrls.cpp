#include "platform/ui/ExtCtrls.h"

#include "platform/ui/WindowSystem.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    if (plat::HasWindowSystem()) plat::WS().KillTimer(this);
}

void TTimer::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = Value;
    UpdateTimer();
}

// The timer runs while it is enabled, has an interval and a handler; every change restarts it.
void TTimer::UpdateTimer() {
    plat::WS().KillTimer(this);
    if (FEnabled && FInterval != 0 && FOnTimer) plat::WS().SetTimer(this, FInterval);
}

const plat::ClassInfo& TTimer::StaticClassInfo() {
    using P = plat::Props<TTimer>;
    static const plat::ClassInfo info{
        "TTimer",
        &TComponent::StaticClassInfo(),
        {
            P::Bool("Enabled", [](TTimer& t) { return t.Enabled(); }, [](TTimer& t, int64_t v) { t.SetEnabled(v != 0); },
                    true),
            P::Int("Interval", [](TTimer& t) { return t.Interval(); },
                   [](TTimer& t, int64_t v) { t.SetInterval(static_cast<uint32_t>(v)); }, 1000),
        },
        [](TComponent* owner) -> TComponent* { return new TTimer(owner); },
    };
    return info;
}
