#pragma once
// The seam between the program and the accessibility bridge, a module of its own (loaded with
// dlopen only when assistive technology is in use, so that a program without it never maps the
// bus library). Both sides talk through the two abstract classes below and plain values; the
// module links none of the program's libraries and includes nothing of the control layer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility/Accessible.h"

namespace orbel {

namespace plat::a11y {

// Objects are named by numbers the program gives out; a number is never reused, so a client
// that asks about an object that is gone gets "no such object", never another one.
using ObjectId = uint64_t;
inline constexpr ObjectId kNoObject = 0;
inline constexpr ObjectId kApplication = 1;

// Extents are asked for relative to the screen, the top-level window or the parent.
enum class Coords : uint32_t { Screen = 0, Window = 1, Parent = 2 };

// Points and sums of coordinates are taken in 64 bits: a client may ask about any point.
struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int64_t px, int64_t py) const {
        return px >= x && py >= y && px < int64_t{x} + width && py < int64_t{y} + height;
    }
};

struct Description {
    Role role = Role::Unknown;
    std::string name;
    StateSet states = 0;
    ObjectId parent = kNoObject;  // none for the application: its parent is the desktop
    int32_t indexInParent = -1;
};

struct Relation {
    RelationKind kind = RelationKind::LabelledBy;
    std::vector<ObjectId> targets;
};

// A key as the window system delivered it, for the screen reader to see before the program
// does (X11's terms: keysym, keycode, modifier mask before the event, server time).
struct KeyEvent {
    bool pressed = true;
    uint32_t keysym = 0;
    uint32_t keycode = 0;
    uint32_t modifiers = 0;
    int32_t time = 0;
    std::string text;  // what it types, empty for keys that type nothing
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
    virtual std::vector<Relation> Relations(ObjectId id) = 0;
    // Both run once the bridge has returned to the loop (a handler may open a dialog or free the
    // control); they answer whether the object can do it.
    virtual bool DoAction(ObjectId id, int32_t index) = 0;
    virtual bool GrabFocus(ObjectId id) = 0;
    // The bridge has registered the application on the accessibility bus: from now on the
    // program reports its changes.
    virtual void Connected() = 0;
    // The registry has taken the application in: the program tells what is active and focused
    // now, as if it had just become so (it may have before the bridge started).
    virtual void Embedded() = 0;
    // The accessibility bus is gone; the bridge follows the desktop's status and calls Connected
    // again when it is back. Nothing is published until then.
    virtual void Disconnected() = 0;
    // The answer for a key given to Bridge::Key: whether a listener (the screen reader) took it.
    // It comes from inside Dispatch; the program acts on the key once the bridge has returned.
    virtual void KeyAnswered(uint64_t token, bool consumed) = 0;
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

    // Passes a key to the listeners on the bus before the program acts on it. True: it was
    // sent, and Program::KeyAnswered(token, ...) follows, within a bounded time; false: nothing
    // listens now and the program acts on the key at once.
    virtual bool Key(const KeyEvent& key, uint64_t token) = 0;
};

struct BridgeOptions {
    bool force = false;          // connect whatever the desktop's status says (ORBEL_ACCESSIBILITY=1)
    std::string busAddress;      // the accessibility bus, when it is known without a session bus
    std::string toolkitVersion;
};

inline constexpr int kBridgeApiVersion = 2;
inline constexpr const char* kCreateBridgeSymbol = "orbel_a11y_create_bridge";
inline constexpr const char* kBridgeModuleName = "orbel-atspi.so";
// The showing child of parent at a point given in coords (with Coords::Parent, relative to
// parent itself); the last child lies on top. None when no child is there.
inline ObjectId ChildAtPoint(Program& program, ObjectId parent, int32_t x, int32_t y, Coords coords) {
    int64_t px = x, py = y;
    // A parent with a place in a window: its children are looked for in window coordinates.
    // The application has none; its children, the forms, lie relative to the screen.
    if (Box origin; coords == Coords::Parent && program.Extents(parent, Coords::Window, origin)) {
        coords = Coords::Window;
        px += origin.x;
        py += origin.y;
    }
    const std::vector<ObjectId> children = program.Children(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Box box;
        Description d;
        if (program.Describe(*it, d) && (d.states & asShowing) && program.Extents(*it, coords, box) &&
            box.Contains(px, py))
            return *it;
    }
    return kNoObject;
}

// The module's one exported function: a bridge, or none when it cannot run (wrong version,
// no bus reachable).
using CreateBridgeFn = Bridge* (*)(int apiVersion, Program* program, const BridgeOptions* options);

}  // namespace plat::a11y

}  // namespace orbel
