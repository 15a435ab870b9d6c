#pragma once
// The seam between the program and the accessibility bridge, a module of its own (loaded with
// dlopen only when assistive technology is in use, so that a program without it never maps the
// bus library). Both sides talk through the two abstract classes below and plain values; the
// module links none of the program's libraries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Accessibility.h"

namespace orbel {

namespace plat::a11y {

// Objects are named by numbers the program gives out; a number is never reused, so a client
// that asks about an object that is gone gets "no such object", never another one.
using ObjectId = uint64_t;
inline constexpr ObjectId kNoObject = 0;
inline constexpr ObjectId kApplication = 1;

// Extents are asked for relative to the screen, the top-level window or the parent.
enum class Coords : uint32_t { Screen = 0, Window = 1, Parent = 2 };

struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct Description {
    Role role = Role::Unknown;
    std::string name;
    StateSet states = 0;
    ObjectId parent = kNoObject;  // none for the application: its parent is the desktop
    int32_t indexInParent = -1;
};

struct PollFd {
    int fd = -1;
    short events = 0;
    short revents = 0;
};

// The program's side, asked by the bridge from inside its Dispatch.
class Program {
public:
    // False (empty) for objects that do not exist (any more).
    virtual bool Describe(ObjectId id, Description& out) = 0;
    virtual std::vector<ObjectId> Children(ObjectId id) = 0;
    virtual bool Extents(ObjectId id, Coords coords, Box& out) = 0;
    virtual std::vector<std::string> Actions(ObjectId id) = 0;
    // Both run once the bridge has returned to the loop (a handler may open a dialog or free the
    // control); they answer whether the object can do it.
    virtual bool DoAction(ObjectId id, int32_t index) = 0;
    virtual bool GrabFocus(ObjectId id) = 0;
    // The bridge has registered the application on the accessibility bus: from now on the
    // program reports its changes.
    virtual void Connected() = 0;
    // A line for the standard error.
    virtual void Report(const std::string& message) = 0;

protected:
    ~Program() = default;
};

// The bridge's side.
class Bridge {
public:
    virtual ~Bridge() = default;

    // Before the loop waits: the descriptors to watch and the latest time (monotonic
    // milliseconds) to wake up at. Nothing is added while there is nothing to wait for.
    virtual void Prepare(std::vector<PollFd>& fds, std::optional<int64_t>& deadline) = 0;
    // After the wait: reads and answers what arrived, writes what is queued.
    virtual void Dispatch() = 0;
    // False once its connections are gone: the program drops the bridge and goes on.
    virtual bool Alive() const = 0;

    // Events, in the order they happen.
    virtual void StateChanged(ObjectId id, State state, bool on) = 0;
    virtual void NameChanged(ObjectId id, const std::string& name) = 0;
    virtual void ChildrenChanged(ObjectId parent, bool added, int32_t index, ObjectId child) = 0;
    virtual void Focused(ObjectId id) = 0;
    virtual void WindowActivated(ObjectId id, bool active) = 0;
};

struct BridgeOptions {
    bool force = false;          // connect whatever the desktop's status says (ORBEL_ACCESSIBILITY=1)
    std::string busAddress;      // the accessibility bus, when it is known without a session bus
    std::string toolkitVersion;
};

inline constexpr int kBridgeApiVersion = 1;
inline constexpr const char* kCreateBridgeSymbol = "orbel_a11y_create_bridge";
inline constexpr const char* kBridgeModuleName = "orbel-atspi.so";
// The module's one exported function: a bridge, or none when it cannot run (wrong version,
// no bus reachable).
using CreateBridgeFn = Bridge* (*)(int apiVersion, Program* program, const BridgeOptions* options);

}  // namespace plat::a11y

}  // namespace orbel
