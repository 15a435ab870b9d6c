// Sections: connecting - the loop - authentication - messages
#include "platform/ui/AccessibilityWatch.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/ui/DBusWire.h"

namespace orbel {

namespace plat::a11y {

namespace {

constexpr const char* kStatusService = "org.a11y.Bus";
constexpr const char* kStatusPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kDaemon = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";
// Either property on means assistive technology is in use.
constexpr const char* kStatusProperties[] = {"IsEnabled", "ScreenReaderEnabled"};

// Bytes read in one Dispatch at most: a bus that floods the connection cannot hold the loop.
constexpr size_t kReadPerDispatch = 64 * 1024;

int ConnectUnix(const dbus::UnixAddress& address) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    if (address.path.size() >= sizeof sa.sun_path) return -1;
    const size_t offset = address.abstract ? 1 : 0;  // the abstract namespace starts with a NUL
    std::memcpy(sa.sun_path + offset, address.path.data(), address.path.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + address.path.size() + (offset ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A local socket connects at once or not at all; EINPROGRESS is finished by the first write.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), length) == 0 || errno == EINPROGRESS) return fd;
    close(fd);
    return -1;
}

}  // namespace

// ---- Connecting ---------------------------------------------------------------------------------

std::unique_ptr<StatusWatch> StatusWatch::Connect(std::string_view address, std::function<void()> onEnabled) {
    std::vector<dbus::UnixAddress> candidates;
    if (!address.empty()) {
        candidates = dbus::ParseAddress(address);
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        candidates.push_back({std::string(runtime) + "/bus", false});
    }
    for (const dbus::UnixAddress& candidate : candidates)
        if (const int fd = ConnectUnix(candidate); fd >= 0) return std::make_unique<StatusWatch>(fd, std::move(onEnabled));
    return nullptr;
}

StatusWatch::StatusWatch(int fd, std::function<void()> onEnabled) : FFd(fd), FOnEnabled(std::move(onEnabled)) {
    Queue(dbus::AuthExternal(uint32_t(getuid())));
    Write();
}

StatusWatch::~StatusWatch() {
    if (FFd >= 0) close(FFd);
}

void StatusWatch::Close(const char* why) {
    if (FFd < 0) return;
    if (why) WriteErrorLine(std::string("accessibility: ") + why + "; accessibility is not followed any more");
    close(FFd);
    FFd = -1;
    FOut = {};
    FIn = {};
    FAsked = {};
}

// ---- The loop -----------------------------------------------------------------------------------

// Nothing but the descriptor: no deadline, so an idle program is woken only by a message.
void StatusWatch::Prepare(std::vector<WaitFd>& fds, std::optional<TimeMs>&) {
    if (FFd >= 0) fds.push_back({FFd, short(POLLIN | (FOut.empty() ? 0 : POLLOUT)), 0});
}

void StatusWatch::Dispatch() {
    Write();
    Read();
    Write();
    if (!FEnabled || !FOnEnabled) return;
    // Taken out first and called last: the handler may free this watch.
    const std::function<void()> onEnabled = std::move(FOnEnabled);
    FOnEnabled = nullptr;
    onEnabled();
}

void StatusWatch::Write() {
    while (FFd >= 0 && !FOut.empty()) {
        const ssize_t sent = send(FFd, FOut.data(), FOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) Close(nullptr);
            return;
        }
        FOut.erase(0, size_t(sent));
    }
}

void StatusWatch::Read() {
    uint8_t chunk[4096];
    for (size_t total = 0; FFd >= 0 && total < kReadPerDispatch;) {
        const ssize_t got = recv(FFd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) return Close(nullptr);  // the bus went away: nothing more to learn from it
        total += size_t(got);
        FIn.insert(FIn.end(), chunk, chunk + got);
        if (FPhase == Phase::Authenticating && !Authenticate()) return;
        if (FPhase == Phase::Running && !TakeMessages()) return;
    }
}

// ---- Authentication -----------------------------------------------------------------------------

// The server's answer to AUTH EXTERNAL: "OK <guid>" lets the conversation begin; anything else
// (REJECTED, ERROR) ends it. Then the calls: Hello first, as the bus wants.
bool StatusWatch::Authenticate() {
    static constexpr char kLineEnd[] = {'\r', '\n'};
    const auto end = std::search(FIn.begin(), FIn.end(), std::begin(kLineEnd), std::end(kLineEnd));
    if (end == FIn.end()) {
        if (FIn.size() > kMaxAuthLine) Close("the session bus sent an overlong line");
        return false;
    }
    const std::string line(FIn.begin(), end);
    FIn.erase(FIn.begin(), end + 2);
    if (line.rfind("OK ", 0) != 0) {
        Close("the session bus refused the connection");
        return false;
    }
    FPhase = Phase::Running;
    Queue("BEGIN\r\n");
    Queue(dbus::MethodCall(++FSerial, kDaemon, kDaemonPath, kDaemon, "Hello"));
    const std::string statusRule = std::string("type='signal',sender='") + kStatusService + "',interface='" +
                                   kProperties + "',member='PropertiesChanged',path='" + kStatusPath + "',arg0='" +
                                   kStatusInterface + "'";
    const std::string ownerRule = std::string("type='signal',sender='") + kDaemon + "',interface='" + kDaemon +
                                  "',member='NameOwnerChanged',path='" + kDaemonPath + "',arg0='" + kStatusService + "'";
    for (const std::string& rule : {statusRule, ownerRule})
        Queue(dbus::MethodCall(++FSerial, kDaemon, kDaemonPath, kDaemon, "AddMatch", {rule}, dbus::kNoReplyExpected));
    AskStatus();
    return true;
}

// Asked without starting the service: when nothing runs it, nobody has turned accessibility on.
void StatusWatch::AskStatus() {
    for (const char* property : kStatusProperties) {
        FAsked.push_back(++FSerial);
        Queue(dbus::MethodCall(FSerial, kStatusService, kStatusPath, kProperties, "Get", {kStatusInterface, property},
                               dbus::kNoAutoStart));
    }
}

// ---- Messages -----------------------------------------------------------------------------------

bool StatusWatch::TakeMessages() {
    size_t at = 0;
    while (FFd >= 0) {
        dbus::Message m;
        size_t size = 0;
        const dbus::ReadStatus status =
            dbus::ReadMessage(std::span<const uint8_t>(FIn).subspan(at), kMaxMessage, m, size);
        if (status == dbus::ReadStatus::Incomplete) break;
        if (status == dbus::ReadStatus::Invalid) {
            Close("the session bus sent a malformed or oversized message");
            return false;
        }
        at += size;
        Handle(m);
    }
    if (FFd >= 0) FIn.erase(FIn.begin(), FIn.begin() + std::ptrdiff_t(at));
    return FFd >= 0;
}

void StatusWatch::Handle(const dbus::Message& m) {
    using dbus::MessageType;
    if (m.type == MessageType::MethodReturn || m.type == MessageType::Error) {
        const auto asked = std::find(FAsked.begin(), FAsked.end(), m.replySerial);
        if (asked == FAsked.end()) return;
        FAsked.erase(asked);
        // An error (the service is not running) means off.
        if (m.type == MessageType::MethodReturn && dbus::ReadVariantBoolean(m).value_or(false)) Enabled();
        return;
    }
    if (m.type != MessageType::Signal) return;
    if (m.member == "PropertiesChanged" && m.interface == kProperties && m.path == kStatusPath) {
        const std::optional<dbus::ChangedProperties> changed = dbus::ReadPropertiesChanged(m);
        if (!changed || changed->interface != kStatusInterface) return;
        for (const auto& [name, on] : changed->booleans)
            if (on && std::find(std::begin(kStatusProperties), std::end(kStatusProperties), name) !=
                          std::end(kStatusProperties))
                return Enabled();
    } else if (m.member == "NameOwnerChanged" && m.interface == kDaemon && m.sender == kDaemon) {
        // The service started (perhaps with accessibility already on in the desktop's settings).
        const auto names = dbus::ReadStrings(m, 3);
        // Questions still open are not asked again: a bus that repeats the signal queues nothing.
        if (names && (*names)[0] == kStatusService && !(*names)[2].empty() && FAsked.empty()) AskStatus();
    }
}

void StatusWatch::Enabled() {
    FEnabled = true;
    Close(nullptr);
}

}  // namespace plat::a11y

}  // namespace orbel
