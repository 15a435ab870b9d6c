#pragma once
// TTimer: calls OnTimer every Interval milliseconds while Enabled, from the message loop.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

// Fires OnTimer every Interval milliseconds while Enabled, on the message loop.
class TTimer : public TComponent {
public:
    ORBEL_PUBLISHED(TTimer)

    // A new timer is enabled, has an interval of 1000 ms and no handler; a timer without a
    // handler does not tick.
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

    // Called by the loop when the timer is due.
    void Timer() { FOnTimer(this); }

private:
    void UpdateTimer();
    uint64_t FTimerId = 0;  // the window system's timer while it runs
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
};

}  // namespace orbel
ORBEL_API_END
