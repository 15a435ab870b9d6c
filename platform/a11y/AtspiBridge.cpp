// The accessibility bridge: publishes the program's forms and controls on the desktop's
// accessibility bus (AT-SPI2 over D-Bus, spoken with sd-bus) for screen readers. Built as a
// module of its own, loaded by the program only when assistive technology is in use.
//
// The way in: on the session bus, org.a11y.Bus tells through its org.a11y.Status properties
// whether assistive technology is on (and signals when that changes), and GetAddress gives the
// accessibility bus. There the application registers by embedding its root object in the
// registry's root socket. Objects live under /org/a11y/atspi/accessible: "root" is the
// application, every other object is the number the program gave it.
//
// A key is passed to the registry's device event controller (NotifyListenersSync) before the
// program acts on it: a screen reader takes its own commands there.
//
// Sections: names and numbers - the bridge - connecting - the interfaces - events - keys - the entry
#include <poll.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/accessibility/BridgeApi.h"

namespace orbel {

namespace plat::a11y {

namespace {

// ---- Names and numbers ------------------------------------------------------------------------

constexpr const char* kPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kApplicationIface = "org.a11y.atspi.Application";
constexpr const char* kToolkit = "Orbel";
constexpr const char* kDeviceEventController = "/org/a11y/atspi/registry/deviceeventcontroller";
// How long a key waits for the screen reader's answer before the program acts on it anyway
// (the registry gives each of its listeners as long).
constexpr uint64_t kKeyTimeoutUsec = 3'000'000;

uint32_t AtspiRole(Role role) {
    switch (role) {
    case Role::Application: return 75;
    case Role::Frame: return 23;
    case Role::Panel: return 39;
    case Role::CheckBox: return 7;
    case Role::RadioButton: return 44;
    case Role::Filler: return 20;
    case Role::Unknown: break;
    }
    return 67;
}

const char* RoleName(Role role) {
    switch (role) {
    case Role::Application: return "application";
    case Role::Frame: return "frame";
    case Role::Panel: return "panel";
    case Role::CheckBox: return "check box";
    case Role::RadioButton: return "radio button";
    case Role::Filler: return "filler";
    case Role::Unknown: break;
    }
    return "unknown";
}

struct StateInfo {
    State state;
    uint32_t atspi;
    const char* name;
};
constexpr StateInfo kStates[] = {
    {asActive, 1, "active"},       {asCheckable, 41, "checkable"}, {asChecked, 4, "checked"},
    {asEnabled, 8, "enabled"},     {asSensitive, 24, "sensitive"}, {asFocusable, 11, "focusable"},
    {asFocused, 12, "focused"},    {asVisible, 30, "visible"},     {asShowing, 25, "showing"},
};

std::string PathOf(ObjectId id) {
    return id == kApplication ? std::string(kRootPath) : std::string(kPrefix) + "/" + std::to_string(id);
}

// The object a path names; none for paths that are not ours or numbers never given out.
ObjectId IdOfPath(const char* path) {
    const std::string_view p(path ? path : "");
    const std::string_view prefix(kPrefix);
    if (p.size() <= prefix.size() + 1 || p.substr(0, prefix.size()) != prefix || p[prefix.size()] != '/')
        return kNoObject;
    const std::string_view rest = p.substr(prefix.size() + 1);
    if (rest == "root") return kApplication;
    if (rest.empty() || rest[0] == '0') return kNoObject;
    ObjectId id = kNoObject;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (error != std::errc() || end != rest.data() + rest.size() || id == kApplication) return kNoObject;
    return id;
}


// ---- The bridge -------------------------------------------------------------------------------

// Everything in this file is the bridge's own: its members are open to the handlers below.
class AtspiBridge final : public Bridge {
public:
    AtspiBridge(Program& program, const BridgeOptions& options) : FProgram(program), FOptions(options) {}
    ~AtspiBridge() override {
        Close(FBus);
        Close(FSession);
    }
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    bool Start();

    void Prepare(std::vector<PollFd>& fds, std::optional<int64_t>& deadline) override;
    void Dispatch() override;
    bool Alive() const override { return FBus || FSession; }

    void StateChanged(ObjectId id, State state, bool on) override;
    void NameChanged(ObjectId id, const std::string& name) override;
    void ChildrenChanged(ObjectId parent, bool added, int32_t index, ObjectId child) override;
    void Focused(ObjectId id) override;
    void WindowActivated(ObjectId id, bool active) override;
    bool Key(const KeyEvent& key, uint64_t token) override;
    static int OnKeyAnswer(sd_bus_message* m, void* self, sd_bus_error* error);

    static void Close(sd_bus*& bus) {
        if (bus) sd_bus_close_unref(bus);
        bus = nullptr;
    }
    // Runs what a connection has read; a connection that fails is closed.
    void Process(sd_bus*& bus);
    void Watch(sd_bus* bus, std::vector<PollFd>& fds, std::optional<int64_t>& deadline);
    void Lost();

    // Connecting.
    void AskStatus();
    void AskAddress();
    void ConnectTo(const std::string& address);
    static int OnStatus(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnStatusChanged(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnAddress(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnBusReady(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnEmbedded(sd_bus_message* m, void* self, sd_bus_error* error);
    bool ReadStatus(sd_bus_message* m);

    // The interfaces (the handlers below are free functions of this file).
    bool RegisterObjects();
    int AppendRef(sd_bus_message* m, ObjectId id);

    // Events.
    bool Publishing() const { return FBus && FConnected; }
    void Emit(ObjectId id, const char* interface, const char* member, const char* detail, int32_t detail1,
              int32_t detail2, char anyType, const void* anyValue, ObjectId anyRef = kNoObject);

    Program& FProgram;
    BridgeOptions FOptions;
    sd_bus* FSession = nullptr;   // where the desktop's status is read
    sd_bus* FBus = nullptr;       // the accessibility bus
    bool FAsked = false;          // the address was asked for (or is being connected to)
    bool FConnected = false;      // the objects are published
    std::string FUniqueName;
    std::string FDesktopName = kRegistry;
    std::string FDesktopPath = kRootPath;
    int32_t FAppId = 0;
    std::unordered_map<uint64_t, uint64_t> FKeyCalls;  // the call's cookie: the program's token
};

AtspiBridge& Self(void* self) { return *static_cast<AtspiBridge*>(self); }

void AtspiBridge::Process(sd_bus*& bus) {
    if (!bus) return;
    int r = 0;
    while ((r = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (r < 0) {
        const bool accessibilityBus = bus == FBus;
        if (accessibilityBus) FProgram.Report(std::string("accessibility: the accessibility bus failed: ") + std::strerror(-r));
        Close(bus);
        if (accessibilityBus) Lost();
    }
}

// The accessibility bus is gone (its daemon ended): the dead connection is forgotten, and the
// desktop's status is followed again, so that the application comes back with the bus.
void AtspiBridge::Lost() {
    const bool wasConnected = FConnected;
    FConnected = false;
    FAsked = false;
    FKeyCalls.clear();
    FUniqueName.clear();
    FDesktopName = kRegistry;
    FDesktopPath = kRootPath;
    if (wasConnected) FProgram.Disconnected();
    if (FSession) AskStatus();
}

void AtspiBridge::Watch(sd_bus* bus, std::vector<PollFd>& fds, std::optional<int64_t>& deadline) {
    if (!bus) return;
    const int fd = sd_bus_get_fd(bus);
    const int events = sd_bus_get_events(bus);
    if (fd >= 0 && events >= 0) fds.push_back({fd, static_cast<short>(events), 0});
    uint64_t usec = 0;
    if (sd_bus_get_timeout(bus, &usec) >= 0 && usec != UINT64_MAX) {
        const auto ms = static_cast<int64_t>((usec + 999) / 1000);
        if (!deadline || ms < *deadline) deadline = ms;
    }
}

// Messages already read are handled before the wait: the descriptor would not wake it for them.
void AtspiBridge::Prepare(std::vector<PollFd>& fds, std::optional<int64_t>& deadline) {
    Process(FSession);
    Process(FBus);
    Watch(FSession, fds, deadline);
    Watch(FBus, fds, deadline);
}

void AtspiBridge::Dispatch() {
    Process(FSession);
    Process(FBus);
}

// ---- Connecting -------------------------------------------------------------------------------

bool AtspiBridge::Start() {
    if (sd_bus_open_user(&FSession) < 0) {
        FSession = nullptr;
        if (FOptions.busAddress.empty()) return false;
        ConnectTo(FOptions.busAddress);
        return FBus != nullptr;
    }
    // The status may turn on later: its change signal is followed from the start.
    sd_bus_match_signal_async(FSession, nullptr, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                              "PropertiesChanged", OnStatusChanged, nullptr, this);
    if (FOptions.force) AskAddress();
    else AskStatus();
    return true;
}

// Asked without starting the service: when nothing runs it, nobody has turned accessibility on.
void AtspiBridge::AskStatus() {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(FSession, &m, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.freedesktop.DBus.Properties", "GetAll") < 0)
        return;
    sd_bus_message_set_auto_start(m, 0);
    if (sd_bus_message_append(m, "s", "org.a11y.Status") >= 0) sd_bus_call_async(FSession, nullptr, m, OnStatus, this, 0);
    sd_bus_message_unref(m);
}

// True when the a{sv} of org.a11y.Status says assistive technology is on.
bool AtspiBridge::ReadStatus(sd_bus_message* m) {
    bool on = false;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return false;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return on;
        const std::string_view key(name ? name : "");
        if ((key == "IsEnabled" || key == "ScreenReaderEnabled") && sd_bus_message_enter_container(m, 'v', "b") > 0) {
            int value = 0;
            if (sd_bus_message_read(m, "b", &value) >= 0 && value) on = true;
            sd_bus_message_exit_container(m);
        } else {
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return on;
}

int AtspiBridge::OnStatus(sd_bus_message* m, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    if (!sd_bus_message_is_method_error(m, nullptr) && b.ReadStatus(m)) b.AskAddress();
    return 0;
}

int AtspiBridge::OnStatusChanged(sd_bus_message* m, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::string_view(interface ? interface : "") != "org.a11y.Status")
        return 0;
    if (b.ReadStatus(m)) b.AskAddress();
    return 0;
}

void AtspiBridge::AskAddress() {
    if (FAsked || !FSession) return;
    FAsked = true;
    sd_bus_call_method_async(FSession, nullptr, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                             OnAddress, this, "");
}

int AtspiBridge::OnAddress(sd_bus_message* m, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    const char* address = nullptr;
    if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "s", &address) < 0 || !address ||
        !*address) {
        // The desktop published none on the session bus; the display may have one.
        if (!b.FOptions.busAddress.empty()) b.ConnectTo(b.FOptions.busAddress);
        else b.FAsked = false;
        return 0;
    }
    b.ConnectTo(address);
    return 0;
}

void AtspiBridge::ConnectTo(const std::string& address) {
    FAsked = true;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        FProgram.Report("accessibility: cannot connect to the accessibility bus " + address);
        sd_bus_unref(bus);
        FAsked = false;  // a later change of the status tries again
        return;
    }
    FBus = bus;
    if (!RegisterObjects()) {
        FProgram.Report("accessibility: cannot publish the application's objects");
        Close(FBus);
        FAsked = false;
        return;
    }
    // The first reply comes once the connection has its name: then the registry is told.
    sd_bus_call_method_async(FBus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetId", OnBusReady, this, "");
}

int AtspiBridge::OnBusReady(sd_bus_message*, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    const char* name = nullptr;
    if (!b.FBus || sd_bus_get_unique_name(b.FBus, &name) < 0 || !name) return 0;
    b.FUniqueName = name;
    // The registry asks about the application as soon as it is embedded: the program's objects
    // are there first.
    b.FConnected = true;
    b.FProgram.Connected();
    sd_bus_call_method_async(b.FBus, nullptr, kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed", OnEmbedded,
                             self, "(so)", name, kRootPath);
    return 0;
}

int AtspiBridge::OnEmbedded(sd_bus_message* m, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    if (sd_bus_message_is_method_error(m, nullptr)) {
        const sd_bus_error* error = sd_bus_message_get_error(m);
        b.FProgram.Report(std::string("accessibility: the registry refused the application: ") +
                          (error && error->message ? error->message : "no reason given"));
        return 0;
    }
    const char* name = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_read(m, "(so)", &name, &path) >= 0 && name && path) {
        b.FDesktopName = name;
        b.FDesktopPath = path;
    }
    b.FProgram.Embedded();
    return 0;
}

// ---- The interfaces ---------------------------------------------------------------------------
//
// One table per interface, registered for every path under the prefix; Find says which objects
// have which interface (the application has no Component, only controls with actions an Action).
// The handlers get the bridge as their user data; those about one object are wrapped in
// OnObject or PropertyOf, which find the object from the path and answer for one that is gone.

int Gone(sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "The object no longer exists");
}

// The object a call or property is about, with what the program says of it now.
struct Target {
    AtspiBridge& bridge;
    ObjectId id = kNoObject;
    Description d;
};

// The target of a path; nothing when the path names no object of the program's (any more).
std::optional<Target> TargetOf(void* self, const char* path) {
    Target t{Self(self), IdOfPath(path), {}};
    if (t.id == kNoObject || !t.bridge.FProgram.Describe(t.id, t.d)) return std::nullopt;
    return t;
}

// The sd-bus handler of a method about one object: the method runs for an object that exists,
// a call about one that is gone is answered with an error.
template <int (*Method)(sd_bus_message*, const Target&, sd_bus_error*)>
int OnObject(sd_bus_message* m, void* self, sd_bus_error* error) {
    const std::optional<Target> t = TargetOf(self, sd_bus_message_get_path(m));
    return t ? Method(m, *t, error) : Gone(error);
}

// The same for a property's getter.
template <int (*Getter)(sd_bus_message* reply, const Target&)>
int PropertyOf(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* self,
               sd_bus_error* error) {
    const std::optional<Target> t = TargetOf(self, path);
    return t ? Getter(reply, *t) : Gone(error);
}

int Find(sd_bus*, const char* path, const char* interface, void* self, void** found, sd_bus_error*) {
    const std::optional<Target> t = TargetOf(self, path);
    if (!t) return 0;
    const std::string_view iface(interface ? interface : "");
    if (iface == kComponent && t->id == kApplication) return 0;
    if (iface == kApplicationIface && t->id != kApplication) return 0;
    if (iface == kAction && t->bridge.FProgram.Actions(t->id).empty()) return 0;
    *found = self;
    return 1;
}

int AtspiBridge::AppendRef(sd_bus_message* m, ObjectId id) {
    if (id == kNoObject) return sd_bus_message_append(m, "(so)", FUniqueName.c_str(), kNullPath);
    return sd_bus_message_append(m, "(so)", FUniqueName.c_str(), PathOf(id).c_str());
}

// Replies with one reference.
int ReplyRef(sd_bus_message* call, AtspiBridge& b, ObjectId id) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) r = b.AppendRef(reply, id);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

// -- Accessible

int PropName(sd_bus_message* reply, const Target& t) {
    return sd_bus_message_append(reply, "s", t.d.name.c_str());
}

int PropEmpty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "");
}

int PropParent(sd_bus_message* reply, const Target& t) {
    AtspiBridge& b = t.bridge;
    if (t.id == kApplication) return sd_bus_message_append(reply, "(so)", b.FDesktopName.c_str(), b.FDesktopPath.c_str());
    return b.AppendRef(reply, t.d.parent);
}

int PropChildCount(sd_bus_message* reply, const Target& t) {
    return sd_bus_message_append(reply, "i", static_cast<int32_t>(t.bridge.FProgram.Children(t.id).size()));
}

const char* Locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

int PropLocale(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", Locale());
}

int GetChildAtIndex(sd_bus_message* m, const Target& t, sd_bus_error*) {
    int32_t index = -1;
    const int r = sd_bus_message_read(m, "i", &index);
    if (r < 0) return r;
    const std::vector<ObjectId> children = t.bridge.FProgram.Children(t.id);
    return ReplyRef(m, t.bridge, index >= 0 && static_cast<size_t>(index) < children.size() ? children[size_t(index)] : kNoObject);
}

int GetChildren(sd_bus_message* m, const Target& t, sd_bus_error*) {
    AtspiBridge& b = t.bridge;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
    for (ObjectId child : b.FProgram.Children(t.id))
        if (r >= 0) r = b.AppendRef(reply, child);
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int GetIndexInParent(sd_bus_message* m, const Target& t, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "i", t.d.indexInParent);
}

uint32_t AtspiRelation(RelationKind kind) {
    switch (kind) {
    case RelationKind::LabelledBy: return 2;
    case RelationKind::MemberOf: return 5;
    }
    return 0;
}

int GetRelationSet(sd_bus_message* m, const Target& t, sd_bus_error*) {
    AtspiBridge& b = t.bridge;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
    for (const Relation& relation : b.FProgram.Relations(t.id)) {
        if (r >= 0) r = sd_bus_message_open_container(reply, 'r', "ua(so)");
        if (r >= 0) r = sd_bus_message_append(reply, "u", AtspiRelation(relation.kind));
        if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
        for (ObjectId target : relation.targets)
            if (r >= 0) r = b.AppendRef(reply, target);
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int GetRole(sd_bus_message* m, const Target& t, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "u", AtspiRole(t.d.role));
}

int GetRoleName(sd_bus_message* m, const Target& t, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", RoleName(t.d.role));
}

int GetState(sd_bus_message* m, const Target& t, sd_bus_error*) {
    uint32_t words[2] = {0, 0};
    for (const StateInfo& s : kStates)
        if (t.d.states & s.state) words[s.atspi / 32] |= 1u << (s.atspi % 32);
    return sd_bus_reply_method_return(m, "au", 2, words[0], words[1]);
}

int GetAttributes(sd_bus_message* m, const Target&, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a{ss}", 1, "toolkit", kToolkit);
}

int GetApplication(sd_bus_message* m, const Target& t, sd_bus_error*) {
    return ReplyRef(m, t.bridge, kApplication);
}

int GetInterfaces(sd_bus_message* m, const Target& t, sd_bus_error*) {
    if (t.id == kApplication) return sd_bus_reply_method_return(m, "as", 2, kAccessible, kApplicationIface);
    if (!t.bridge.FProgram.Actions(t.id).empty())
        return sd_bus_reply_method_return(m, "as", 3, kAccessible, kComponent, kAction);
    return sd_bus_reply_method_return(m, "as", 2, kAccessible, kComponent);
}

// -- Component

// Reads the coordinate type that ends a call's arguments.
bool ReadCoords(uint32_t value, Coords& out) {
    if (value > 2) return false;
    out = static_cast<Coords>(value);
    return true;
}

int Contains(sd_bus_message* m, const Target& t, sd_bus_error*) {
    int32_t x = 0, y = 0;
    uint32_t type = 0;
    Coords coords{};
    int r = sd_bus_message_read(m, "iiu", &x, &y, &type);
    if (r < 0) return r;
    Box box;
    const bool inside = ReadCoords(type, coords) && t.bridge.FProgram.Extents(t.id, coords, box) && box.Contains(x, y);
    return sd_bus_reply_method_return(m, "b", inside);
}

// The child at a point, in the coordinates given (relative to the parent: to this object).
int GetAccessibleAtPoint(sd_bus_message* m, const Target& t, sd_bus_error*) {
    int32_t x = 0, y = 0;
    uint32_t type = 0;
    Coords coords{};
    int r = sd_bus_message_read(m, "iiu", &x, &y, &type);
    if (r < 0) return r;
    const ObjectId hit = ReadCoords(type, coords) ? ChildAtPoint(t.bridge.FProgram, t.id, x, y, coords) : kNoObject;
    return ReplyRef(m, t.bridge, hit);
}

int GetExtents(sd_bus_message* m, const Target& t, sd_bus_error* error) {
    uint32_t type = 0;
    Coords coords{};
    int r = sd_bus_message_read(m, "u", &type);
    if (r < 0) return r;
    if (!ReadCoords(type, coords)) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Unknown coordinate type");
    Box box;
    if (!t.bridge.FProgram.Extents(t.id, coords, box)) return Gone(error);
    return sd_bus_reply_method_return(m, "(iiii)", box.x, box.y, box.width, box.height);
}

int GetPosition(sd_bus_message* m, const Target& t, sd_bus_error* error) {
    uint32_t type = 0;
    Coords coords{};
    int r = sd_bus_message_read(m, "u", &type);
    if (r < 0) return r;
    if (!ReadCoords(type, coords)) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Unknown coordinate type");
    Box box;
    if (!t.bridge.FProgram.Extents(t.id, coords, box)) return Gone(error);
    return sd_bus_reply_method_return(m, "ii", box.x, box.y);
}

int GetSize(sd_bus_message* m, const Target& t, sd_bus_error* error) {
    Box box;
    if (!t.bridge.FProgram.Extents(t.id, Coords::Window, box)) return Gone(error);
    return sd_bus_reply_method_return(m, "ii", box.width, box.height);
}

int GetLayer(sd_bus_message* m, const Target& t, sd_bus_error*) {
    // Frames are windows (7), everything inside them widgets (3).
    return sd_bus_reply_method_return(m, "u", t.d.role == Role::Frame ? 7u : 3u);
}

int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "n", int16_t(-1)); }

int GrabFocus(sd_bus_message* m, const Target& t, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "b", t.bridge.FProgram.GrabFocus(t.id));
}

int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

// Moving, sizing and scrolling are the program's to decide, not a client's.
int Refuse(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

// -- Action

int PropNActions(sd_bus_message* reply, const Target& t) {
    return sd_bus_message_append(reply, "i", static_cast<int32_t>(t.bridge.FProgram.Actions(t.id).size()));
}

// The action's name by index; empty for an index it does not have.
int GetActionName(sd_bus_message* m, const Target& t, sd_bus_error*) {
    int32_t index = -1;
    int r = sd_bus_message_read(m, "i", &index);
    if (r < 0) return r;
    const std::vector<std::string> actions = t.bridge.FProgram.Actions(t.id);
    const bool valid = index >= 0 && static_cast<size_t>(index) < actions.size();
    return sd_bus_reply_method_return(m, "s", valid ? actions[size_t(index)].c_str() : "");
}

int GetActionEmpty(sd_bus_message* m, const Target&, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", "");
}

int GetActions(sd_bus_message* m, const Target& t, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(sss)");
    for (const std::string& action : t.bridge.FProgram.Actions(t.id))
        if (r >= 0) r = sd_bus_message_append(reply, "(sss)", action.c_str(), "", "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int DoAction(sd_bus_message* m, const Target& t, sd_bus_error*) {
    int32_t index = -1;
    int r = sd_bus_message_read(m, "i", &index);
    if (r < 0) return r;
    return sd_bus_reply_method_return(m, "b", t.bridge.FProgram.DoAction(t.id, index));
}

// -- Application

int PropToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", kToolkit);
}

int PropVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", Self(self).FOptions.toolkitVersion.c_str());
}

int PropAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "2.1");
}

int PropId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self, sd_bus_error*) {
    return sd_bus_message_append(reply, "i", Self(self).FAppId);
}

// The registry numbers the applications it knows.
int SetPropId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* self, sd_bus_error*) {
    return sd_bus_message_read(value, "i", &Self(self).FAppId);
}

int GetLocale(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "s", Locale()); }

// Everything goes over the bus: no connection of its own for each client.
int GetApplicationBusAddress(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", "");
}

constexpr uint64_t kOpen = SD_BUS_VTABLE_UNPRIVILEGED;

const sd_bus_vtable kAccessibleTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", PropertyOf<PropName>, 0, 0),
    SD_BUS_PROPERTY("Description", "s", PropEmpty, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", PropertyOf<PropParent>, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", PropertyOf<PropChildCount>, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", PropLocale, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", PropEmpty, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", OnObject<GetChildAtIndex>, kOpen),
    SD_BUS_METHOD("GetChildren", "", "a(so)", OnObject<GetChildren>, kOpen),
    SD_BUS_METHOD("GetIndexInParent", "", "i", OnObject<GetIndexInParent>, kOpen),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", OnObject<GetRelationSet>, kOpen),
    SD_BUS_METHOD("GetRole", "", "u", OnObject<GetRole>, kOpen),
    SD_BUS_METHOD("GetRoleName", "", "s", OnObject<GetRoleName>, kOpen),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", OnObject<GetRoleName>, kOpen),
    SD_BUS_METHOD("GetState", "", "au", OnObject<GetState>, kOpen),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", OnObject<GetAttributes>, kOpen),
    SD_BUS_METHOD("GetApplication", "", "(so)", OnObject<GetApplication>, kOpen),
    SD_BUS_METHOD("GetInterfaces", "", "as", OnObject<GetInterfaces>, kOpen),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kComponentTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", OnObject<Contains>, kOpen),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", OnObject<GetAccessibleAtPoint>, kOpen),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", OnObject<GetExtents>, kOpen),
    SD_BUS_METHOD("GetPosition", "u", "ii", OnObject<GetPosition>, kOpen),
    SD_BUS_METHOD("GetSize", "", "ii", OnObject<GetSize>, kOpen),
    SD_BUS_METHOD("GetLayer", "", "u", OnObject<GetLayer>, kOpen),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, kOpen),
    SD_BUS_METHOD("GrabFocus", "", "b", OnObject<GrabFocus>, kOpen),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, kOpen),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", Refuse, kOpen),
    SD_BUS_METHOD("SetPosition", "iiu", "b", Refuse, kOpen),
    SD_BUS_METHOD("SetSize", "ii", "b", Refuse, kOpen),
    SD_BUS_METHOD("ScrollTo", "u", "b", Refuse, kOpen),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", Refuse, kOpen),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kActionTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", PropertyOf<PropNActions>, 0, 0),
    SD_BUS_METHOD("GetDescription", "i", "s", OnObject<GetActionEmpty>, kOpen),
    SD_BUS_METHOD("GetName", "i", "s", OnObject<GetActionName>, kOpen),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", OnObject<GetActionName>, kOpen),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", OnObject<GetActionEmpty>, kOpen),
    SD_BUS_METHOD("GetActions", "", "a(sss)", OnObject<GetActions>, kOpen),
    SD_BUS_METHOD("DoAction", "i", "b", OnObject<DoAction>, kOpen),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kApplicationTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", PropToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", PropVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", PropAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", PropId, SetPropId, 0, kOpen),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, kOpen),
    SD_BUS_METHOD("GetApplicationBusAddress", "", "s", GetApplicationBusAddress, kOpen),
    SD_BUS_VTABLE_END,
};

// The client library asks every application for its cache of objects; ours keeps none, so
// clients ask for what they need.
int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
}

const sd_bus_vtable kCacheTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, kOpen),
    SD_BUS_VTABLE_END,
};

bool AtspiBridge::RegisterObjects() {
    if (sd_bus_add_object_vtable(FBus, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", kCacheTable, this) < 0)
        return false;
    struct Table {
        const char* interface;
        const sd_bus_vtable* vtable;
    };
    for (const Table& t : {Table{kAccessible, kAccessibleTable}, Table{kComponent, kComponentTable},
                           Table{kAction, kActionTable}, Table{kApplicationIface, kApplicationTable}})
        if (sd_bus_add_fallback_vtable(FBus, nullptr, kPrefix, t.interface, t.vtable, Find, this) < 0) return false;
    return true;
}

// ---- Events -----------------------------------------------------------------------------------
//
// Signals of the interfaces org.a11y.atspi.Event.*: a detail, two numbers, one value of any
// type and an empty set of properties.

void AtspiBridge::Emit(ObjectId id, const char* interface, const char* member, const char* detail, int32_t detail1,
                       int32_t detail2, char anyType, const void* anyValue, ObjectId anyRef) {
    if (!Publishing()) return;
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_signal(FBus, &m, PathOf(id).c_str(), interface, member);
    if (r >= 0) r = sd_bus_message_append(m, "sii", detail, detail1, detail2);
    if (r >= 0) {
        if (anyType == 'r') {
            r = sd_bus_message_open_container(m, 'v', "(so)");
            if (r >= 0) r = AppendRef(m, anyRef);
        } else {
            const char type[2] = {anyType, 0};
            r = sd_bus_message_open_container(m, 'v', type);
            if (r >= 0) r = sd_bus_message_append_basic(m, anyType, anyValue);
        }
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r >= 0) r = sd_bus_message_append(m, "a{sv}", 0);
    if (r >= 0) sd_bus_send(FBus, m, nullptr);
    sd_bus_message_unref(m);
}

void AtspiBridge::StateChanged(ObjectId id, State state, bool on) {
    const int32_t zero = 0;
    for (const StateInfo& s : kStates)
        if (s.state == state)
            Emit(id, "org.a11y.atspi.Event.Object", "StateChanged", s.name, on ? 1 : 0, 0, 'i', &zero);
}

void AtspiBridge::NameChanged(ObjectId id, const std::string& name) {
    Emit(id, "org.a11y.atspi.Event.Object", "PropertyChange", "accessible-name", 0, 0, 's', name.c_str());
}

void AtspiBridge::ChildrenChanged(ObjectId parent, bool added, int32_t index, ObjectId child) {
    Emit(parent, "org.a11y.atspi.Event.Object", "ChildrenChanged", added ? "add" : "remove", index, 0, 'r', nullptr,
         child);
}

void AtspiBridge::Focused(ObjectId id) {
    const int32_t zero = 0;
    Emit(id, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, 'i', &zero);
}

void AtspiBridge::WindowActivated(ObjectId id, bool active) {
    Emit(id, "org.a11y.atspi.Event.Window", active ? "Activate" : "Deactivate", "", 0, 0, 's', "");
}

// ---- Keys -------------------------------------------------------------------------------------
//
// The registry passes the key to its listeners and answers whether one of them consumed it.
// The call is asynchronous: the screen reader asks the program about its objects while it
// decides, and the loop goes on answering. The answer, an error or the timeout reach the
// program through KeyAnswered.

bool AtspiBridge::Key(const KeyEvent& key, uint64_t token) {
    if (!Publishing()) return false;
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(FBus, &m, kRegistry, kDeviceEventController,
                                           "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
    // The device event: type (0 pressed, 1 released), keysym, keycode, modifiers, time, text,
    // whether it is text. The registry reads the keycode and the modifiers as signed numbers
    // (it refuses them unsigned, whatever its introspection data says). Num Lock (X's Mod2) is
    // also told by its own bit, where screen readers look for it.
    constexpr uint32_t kMod2 = 1u << 4, kNumLock = 1u << 14;
    const uint32_t modifiers = (key.modifiers & 0xFFu) | ((key.modifiers & kMod2) ? kNumLock : 0u);
    if (r >= 0)
        r = sd_bus_message_append(m, "(uiiiisb)", key.pressed ? 0u : 1u, static_cast<int32_t>(key.keysym),
                                  static_cast<int32_t>(key.keycode), static_cast<int32_t>(modifiers), key.time,
                                  key.text.c_str(), !key.text.empty());
    if (r >= 0) r = sd_bus_call_async(FBus, nullptr, m, OnKeyAnswer, this, kKeyTimeoutUsec);
    uint64_t cookie = 0;
    if (r >= 0) r = sd_bus_message_get_cookie(m, &cookie);
    sd_bus_message_unref(m);
    if (r < 0) return false;
    FKeyCalls[cookie] = token;
    return true;
}

int AtspiBridge::OnKeyAnswer(sd_bus_message* m, void* self, sd_bus_error*) {
    AtspiBridge& b = Self(self);
    uint64_t cookie = 0;
    if (sd_bus_message_get_reply_cookie(m, &cookie) < 0) return 0;
    const auto call = b.FKeyCalls.find(cookie);
    if (call == b.FKeyCalls.end()) return 0;
    const uint64_t token = call->second;
    b.FKeyCalls.erase(call);
    int consumed = 0;
    if (!sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "b", &consumed) < 0) consumed = 0;
    b.FProgram.KeyAnswered(token, consumed != 0);
    return 0;
}

}  // namespace

// ---- The entry --------------------------------------------------------------------------------

extern "C" __attribute__((visibility("default"))) Bridge* orbel_a11y_create_bridge(int apiVersion, Program* program,
                                                                                    const BridgeOptions* options) {
    if (apiVersion != kBridgeApiVersion || !program || !options) return nullptr;
    auto bridge = std::make_unique<AtspiBridge>(*program, *options);
    if (!bridge->Start()) return nullptr;
    return bridge.release();
}

}  // namespace plat::a11y

}  // namespace orbel
