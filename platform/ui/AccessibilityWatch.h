#pragma once
// Waits for the desktop to turn assistive technology on, at next to no cost until it does: one
// non-blocking connection to the session bus, spoken by hand (no bus library, no thread, no
// timer), whose descriptor sits in the loop's wait. It asks org.a11y.Bus for its org.a11y.Status
// properties IsEnabled and ScreenReaderEnabled (without starting the service), follows their
// PropertiesChanged signal, and asks again when the service appears. The moment either is on,
// it closes and says so once; the accessibility module is loaded only then.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WindowSystem.h"

namespace orbel {

namespace plat::dbus {
struct Message;
}

namespace plat::a11y {

class StatusWatch final : public LoopSource {
public:
    // Connects to the session bus at address (DBUS_SESSION_BUS_ADDRESS's form; empty: the
    // user's runtime folder's "bus"); none when no socket there takes the connection.
    // onEnabled runs once, last in a Dispatch, when accessibility is on; the watch is closed by
    // then, and the handler may free it.
    static std::unique_ptr<StatusWatch> Connect(std::string_view address, std::function<void()> onEnabled);
    // Over a connected stream socket (tests hand it one end of a socket pair); takes it over.
    StatusWatch(int fd, std::function<void()> onEnabled);
    ~StatusWatch() override;
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

    void Prepare(std::vector<WaitFd>& fds, std::optional<TimeMs>& deadline) override;
    void Dispatch() override;
    // Until it has seen accessibility on, or the connection failed or ended.
    bool Watching() const { return FFd >= 0; }

    // The longest message or authentication line taken from the bus; a longer one ends the watch.
    static constexpr size_t kMaxMessage = 64 * 1024;
    static constexpr size_t kMaxAuthLine = 512;

private:
    enum class Phase { Authenticating, Running };
    void Write();
    void Read();
    bool Authenticate();
    bool TakeMessages();
    void Handle(const dbus::Message& m);
    void AskStatus();
    void Queue(std::string bytes) { FOut += bytes; }
    void Enabled();
    void Close(const char* why);

    int FFd = -1;
    Phase FPhase = Phase::Authenticating;
    std::string FOut;               // queued, not yet written
    std::vector<uint8_t> FIn;       // read, not yet taken
    uint32_t FSerial = 0;
    std::vector<uint32_t> FAsked;   // serials of status questions not yet answered
    std::function<void()> FOnEnabled;
    bool FEnabled = false;          // seen on: onEnabled runs at the end of this Dispatch
};

}  // namespace plat::a11y

}  // namespace orbel
