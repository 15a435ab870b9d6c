// The program's side of accessibility: whether to start, loading the bridge module, the numbers
// that name forms and controls on the bus, and turning the controls' change hooks into events
// (each state that changed, in the order the changes happen). Sections: names - the host - the
// start
#include "platform/ui/Accessibility.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Modules.h"
#include "platform/core/ProgramObjects.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/accessibility/BridgeApi.h"
#include "platform/ui/AccessibilityHost.h"
#include "platform/ui/AccessibilityWatch.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

namespace plat::a11y {

namespace detail {
ChangeListener* gListener = nullptr;
}

// ---- Names ------------------------------------------------------------------------------------

std::string StripPrefix(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

// ---- The host ---------------------------------------------------------------------------------

Host::Host() = default;

Host::~Host() { Detach(); }

void Host::Attach(std::unique_ptr<Bridge> bridge) {
    Detach();
    FBridge = std::move(bridge);
    if (!FBridge) return;
    if (HasWindowSystem()) WS().AddSource(this);
}

void Host::Detach() {
    Unpublish();
    if (HasWindowSystem()) WS().RemoveSource(this);
    FBridge.reset();
    FKeys.clear();
}

// Forgets the published objects and stops reporting; the numbers given out are never given
// again. Keys still waiting for the screen reader go to the program.
void Host::Unpublish() {
    if (detail::gListener == this) detail::gListener = nullptr;
    if (FReporting && HasWindowSystem()) WS().OnKeyFilter = nullptr;
    FObjects.clear();
    FIds.clear();
    FForms.clear();
    FPending.clear();
    FReporting = false;
    for (HeldKey& key : FKeys)
        if (key.fate == KeyFate::Waiting) key.fate = KeyFate::Deliver;
}

void Host::Disconnected() { Unpublish(); }

void Host::Connected() {
    // The first snapshot: every shown form and its controls, with what they are now, so that
    // later changes are told as changes.
    FReporting = true;
    detail::gListener = this;
    Entry& app = FObjects[kApplication];
    app.control = nullptr;
    for (int i = 0; Application && i < Application->ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TCustomForm*>(Application->Components(i)); form && IsShownForm(form))
            FForms.push_back(form);
    app.children.clear();
    for (TCustomForm* form : FForms) app.children.push_back(Track(form, kApplication));
    if (HasWindowSystem()) WS().OnKeyFilter = [this](const Event& e) { return FilterKey(e); };
}

// The active window and the focus were most likely taken before the bridge started: the
// screen reader hears of them now, as if they had just changed.
void Host::Embedded() {
    if (!FBridge || !FReporting) return;
    for (TCustomForm* form : FForms) {
        const ObjectId id = IdOf(form);
        if (id == kNoObject || !(FObjects[id].states & asActive)) continue;
        FBridge->WindowActivated(id, true);
        TControl* focused = form->ActiveControl();
        if (const ObjectId fid = IdOf(focused); fid != kNoObject && (FObjects[fid].states & asFocused)) {
            FBridge->StateChanged(fid, asFocused, true);
            FBridge->Focused(fid);
        }
    }
}

bool Host::IsShownForm(const TControl* control) {
    auto* form = dynamic_cast<const TCustomForm*>(control);
    return form && !form->Parent() && form->Visible() && form->HandleAllocated() && !form->Has(csDestroying);
}

ObjectId Host::IdOf(const TControl* control) const {
    auto found = FIds.find(control);
    return found == FIds.end() ? kNoObject : found->second;
}

TControl* Host::ControlOf(ObjectId id) const {
    auto found = FObjects.find(id);
    return found == FObjects.end() ? nullptr : found->second.control;
}

std::vector<TControl*> Host::ChildControls(TControl* control) {
    std::vector<TControl*> out;
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win) return out;
    // Windowless controls first, then the windowed ones in tab order.
    for (int i = 0; i < win->ControlCount(); ++i)
        if (!dynamic_cast<TWinControl*>(win->Controls(i))) out.push_back(win->Controls(i));
    for (TWinControl* child : win->TabList()) out.push_back(child);
    std::erase_if(out, [](TControl* c) { return c->Has(csDestroying); });
    return out;
}

ObjectId Host::Track(TControl* control, ObjectId parent) {
    ObjectId id = IdOf(control);
    if (id == kNoObject) {
        id = FNextId++;
        FIds[control] = id;
    }
    Entry& entry = FObjects[id];
    entry.control = control;
    entry.parent = parent;
    entry.states = control->AccessibleStates();
    entry.name = control->AccessibleName();
    std::vector<ObjectId> children;
    for (TControl* child : ChildControls(control)) children.push_back(Track(child, id));
    FObjects[id].children = std::move(children);
    return id;
}

void Host::Forget(ObjectId id) {
    auto found = FObjects.find(id);
    if (found == FObjects.end()) return;
    const std::vector<ObjectId> children = found->second.children;
    FIds.erase(found->second.control);
    FObjects.erase(found);
    for (ObjectId child : children) Forget(child);
}

void Host::Changed(TControl* control, Change what) {
    if (!FBridge || !FReporting) return;
    if (what == Change::Destroyed) {
        std::erase(FForms, control);
        if (const ObjectId id = IdOf(control)) {
            // A form that goes while shown leaves the application's children.
            RefreshChildren(kApplication);
            Forget(id);
        }
        return;
    }
    if (control->Has(csDestroying)) return;
    // A form shown or hidden joins or leaves the application's children.
    if (!control->Parent() && dynamic_cast<TCustomForm*>(control)) {
        const bool shown = IsShownForm(control);
        const bool listed = std::find(FForms.begin(), FForms.end(), control) != FForms.end();
        if (shown != listed) {
            if (shown) FForms.push_back(static_cast<TCustomForm*>(control));
            else std::erase(FForms, control);
            RefreshChildren(kApplication);
        }
    }
    const ObjectId id = IdOf(control);
    if (id == kNoObject) return;
    switch (what) {
    case Change::States: RefreshStates(id); break;
    case Change::Name: {
        Entry& entry = FObjects[id];
        std::string name = control->AccessibleName();
        if (name != entry.name) {
            entry.name = name;
            FBridge->NameChanged(id, name);
        }
        break;
    }
    case Change::Children: RefreshChildren(id); break;
    case Change::Focus:
        RefreshStates(id);
        // A form that holds the focus itself (no control has it) is no focus a reader names.
        if (FObjects[id].states & asFocused) FBridge->Focused(id);
        break;
    case Change::Activation: {
        const bool wasActive = (FObjects[id].states & asActive) != 0;
        RefreshStates(id);
        const bool active = (FObjects[id].states & asActive) != 0;
        if (active != wasActive) FBridge->WindowActivated(id, active);
        break;
    }
    case Change::Destroyed: break;
    }
}

// Visibility and enabling reach the controls below: the whole subtree is looked at.
void Host::RefreshStates(ObjectId id) {
    auto found = FObjects.find(id);
    if (found == FObjects.end() || !found->second.control) return;
    const StateSet now = found->second.control->AccessibleStates();
    const StateSet before = found->second.states;
    found->second.states = now;
    for (State state : kAllStates)
        if ((before ^ now) & state) FBridge->StateChanged(id, state, (now & state) != 0);
    const std::vector<ObjectId> children = found->second.children;
    for (ObjectId child : children) RefreshStates(child);
}

void Host::RefreshChildren(ObjectId id) {
    auto found = FObjects.find(id);
    if (found == FObjects.end()) return;
    std::vector<TControl*> controls;
    if (id == kApplication) controls.assign(FForms.begin(), FForms.end());
    else controls = ChildControls(found->second.control);
    const std::vector<ObjectId> before = found->second.children;
    std::vector<ObjectId> now;
    for (TControl* c : controls) {
        const ObjectId known = IdOf(c);
        now.push_back(known != kNoObject && FObjects[known].parent == id ? known : Track(c, id));
    }
    FObjects[id].children = now;
    // Removals from the last, so that each index is right when it is told; then additions.
    for (size_t i = before.size(); i-- > 0;) {
        if (std::find(now.begin(), now.end(), before[i]) != now.end()) continue;
        FBridge->ChildrenChanged(id, false, static_cast<int32_t>(i), before[i]);
        Forget(before[i]);
    }
    for (size_t i = 0; i < now.size(); ++i)
        if (std::find(before.begin(), before.end(), now[i]) == before.end())
            FBridge->ChildrenChanged(id, true, static_cast<int32_t>(i), now[i]);
}

// ---- What the bridge asks

bool Host::Describe(ObjectId id, Description& out) {
    auto found = FObjects.find(id);
    if (found == FObjects.end()) return false;
    const Entry& entry = found->second;
    out = {};
    if (id == kApplication) {
        out.role = Role::Application;
        out.name = Application ? Application->Title : std::string();
        return true;
    }
    TControl* control = entry.control;
    out.role = control->AccessibleRole();
    out.name = control->AccessibleName();
    out.states = control->AccessibleStates();
    out.parent = entry.parent;
    if (auto parent = FObjects.find(entry.parent); parent != FObjects.end()) {
        const auto& siblings = parent->second.children;
        const auto at = std::find(siblings.begin(), siblings.end(), id);
        if (at != siblings.end()) out.indexInParent = static_cast<int32_t>(at - siblings.begin());
    }
    return true;
}

std::vector<ObjectId> Host::Children(ObjectId id) {
    auto found = FObjects.find(id);
    return found == FObjects.end() ? std::vector<ObjectId>{} : found->second.children;
}

bool Host::Extents(ObjectId id, Coords coords, Box& out) {
    TControl* control = ControlOf(id);
    if (!control) return false;
    const TPoint screen = control->ClientToScreen({0, 0});
    out.width = control->Width();
    out.height = control->Height();
    switch (coords) {
    case Coords::Screen: out.x = screen.X, out.y = screen.Y; break;
    case Coords::Window: {
        const TPoint o = control->OriginInForm();
        out.x = o.X, out.y = o.Y;
        break;
    }
    case Coords::Parent:
        if (control->Parent()) out.x = control->Left(), out.y = control->Top();
        else out.x = screen.X, out.y = screen.Y;  // a form's parent is the screen
        break;
    }
    return true;
}

std::vector<std::string> Host::Actions(ObjectId id) {
    TControl* control = ControlOf(id);
    return control ? control->AccessibleActions() : std::vector<std::string>{};
}

std::vector<Relation> Host::Relations(ObjectId id) {
    auto found = FObjects.find(id);
    if (found == FObjects.end() || !found->second.control) return {};
    TControl* control = found->second.control;
    if (control->AccessibleRole() != Role::RadioButton) return {};
    auto parent = FObjects.find(found->second.parent);
    if (parent == FObjects.end() || !parent->second.control) return {};
    std::vector<Relation> out;
    TControl* box = parent->second.control;
    if (box->AccessibleRole() == Role::Panel && !box->AccessibleName().empty())
        out.push_back({RelationKind::LabelledBy, {parent->first}});
    // The group: the radio buttons of one parent (the radio rule's siblings), as a person sees
    // them top to bottom, left to right, and then listed the other way round.
    std::vector<std::pair<TControl*, ObjectId>> group;
    for (ObjectId sibling : parent->second.children) {
        TControl* c = ControlOf(sibling);
        if (c && c->AccessibleRole() == Role::RadioButton) group.emplace_back(c, sibling);
    }
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) {
        if (a.first->Top() != b.first->Top()) return a.first->Top() > b.first->Top();
        return a.first->Left() > b.first->Left();
    });
    Relation members{RelationKind::MemberOf, {}};
    for (const auto& [c, sibling] : group) members.targets.push_back(sibling);
    out.push_back(std::move(members));
    return out;
}

bool Host::DoAction(ObjectId id, int32_t index) {
    TControl* control = ControlOf(id);
    if (!control || index < 0 || static_cast<size_t>(index) >= control->AccessibleActions().size()) return false;
    FPending.push_back({id, index});
    return true;
}

bool Host::GrabFocus(ObjectId id) {
    auto* control = dynamic_cast<TWinControl*>(ControlOf(id));
    if (!control || !(control->AccessibleStates() & asFocusable)) return false;
    FPending.push_back({id, -1});
    return true;
}

void Host::Report(const std::string& message) { WriteErrorLine(message); }

// ---- Keys
//
// While the application is published, every key goes to the screen reader first (through the
// registry) and reaches the program only if the reader did not take it: its own commands (where
// am I, the window title) must not act on the focused control. Keys keep their order: one that
// comes while another waits waits behind it. The bridge answers each within a bounded time.

bool Host::FilterKey(const Event& e) {
    if (!FBridge || !FReporting) return false;
    bool sent = false;
    const uint64_t token = FNextToken++;
    // A key with nothing the window system calls it by (the headless backend's) means nothing
    // to a screen reader.
    if (e.native.sym != 0 || e.native.code != 0) {
        KeyEvent key;
        key.pressed = e.type == Event::Type::KeyDown;
        key.keysym = e.native.sym;
        key.keycode = e.native.code;
        key.modifiers = e.native.state;
        key.time = static_cast<int32_t>(e.native.time);
        key.text.assign(e.native.text, strnlen(e.native.text, sizeof e.native.text));
        sent = FBridge->Key(key, token);
    }
    if (!sent && FKeys.empty()) return false;
    FKeys.push_back({token, e, sent ? KeyFate::Waiting : KeyFate::Deliver});
    return true;
}

void Host::KeyAnswered(uint64_t token, bool consumed) {
    for (HeldKey& key : FKeys)
        if (key.token == token && key.fate == KeyFate::Waiting) key.fate = consumed ? KeyFate::Drop : KeyFate::Deliver;
}

// Delivers the answered keys at the front of the queue (all of them: the waiting ones too).
// Each leaves the queue before it is delivered: its handler may run a loop that delivers more.
void Host::DeliverKeys(bool all) {
    while (!FKeys.empty() && (all || FKeys.front().fate != KeyFate::Waiting)) {
        const HeldKey key = FKeys.front();
        FKeys.pop_front();
        if (key.fate == KeyFate::Drop || !HasWindowSystem()) continue;
        try {
            WS().DeliverKey(key.event);
        } catch (const std::exception& e) {
            if (Application) Application->HandleException(e);
        }
    }
}

// ---- The loop

void Host::Prepare(std::vector<WaitFd>& fds, std::optional<TimeMs>& deadline) {
    if (!FBridge) return;
    FFds.clear();
    std::optional<int64_t> due;
    FBridge->Prepare(FFds, due);
    for (const PollFd& fd : FFds) fds.push_back({fd.fd, fd.events, 0});
    deadline = due;
    if (!FPending.empty() || KeysReady() || !FBridge->Alive()) deadline = WS().Now();
}

void Host::Dispatch() {
    if (!FBridge) return;
    FBridge->Dispatch();
    RunPending();
    if (FBridge && !FBridge->Alive()) {
        // The bus went away: the program goes on without it.
        Report("accessibility: the bus connection ended");
        Unpublish();
        DeliverKeys(true);
        Detach();
    }
}

// Actions asked for over the bus run here, outside the bridge: a handler may free the control,
// show a message box or raise.
void Host::RunPending() {
    const std::vector<Pending> pending = std::move(FPending);
    FPending.clear();
    for (const Pending& p : pending) {
        TControl* control = ControlOf(p.id);
        if (!control) continue;
        try {
            if (p.action >= 0) control->DoAccessibleAction(p.action);
            else if (auto* win = dynamic_cast<TWinControl*>(control); win && win->CanFocus()) win->SetFocus();
        } catch (const std::exception& e) {
            if (Application) Application->HandleException(e);
        }
    }
    DeliverKeys(false);
}

// ---- The start --------------------------------------------------------------------------------

namespace {

std::unique_ptr<Host>& TheHost() { return ProgramObject<std::unique_ptr<Host>>(); }
std::unique_ptr<StatusWatch>& TheWatch() { return ProgramObject<std::unique_ptr<StatusWatch>>(); }

bool FileExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// A session bus is there to ask: its address is set, or the user's runtime folder holds one.
bool SessionBusReachable() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && FileExists(std::string(runtime) + "/bus");
}

// The module named by ORBEL_ACCESSIBILITY_MODULE, else the one beside the program or library.
std::string FindBridgeModule() {
    if (const char* path = std::getenv("ORBEL_ACCESSIBILITY_MODULE"); path && *path) return path;
    return FindModule(kBridgeModuleName);
}

std::unique_ptr<Bridge> LoadBridge(Program& program, const BridgeOptions& options, bool loud) {
    const std::string path = FindBridgeModule();
    if (path.empty()) {
        if (loud) WriteErrorLine(std::string("accessibility: the bridge module ") + kBridgeModuleName + " is not installed");
        return nullptr;
    }
    std::string why;
    auto create = reinterpret_cast<CreateBridgeFn>(ModuleSymbol(path, kCreateBridgeSymbol, &why));
    if (!create) {
        if (loud) WriteErrorLine("accessibility: " + why);
        return nullptr;
    }
    return std::unique_ptr<Bridge>(create(kBridgeApiVersion, &program, &options));
}

// The bridge, loaded now; loud: say why it cannot run.
void StartBridge(const BridgeOptions& options, bool loud) {
    auto host = std::make_unique<Host>();
    std::unique_ptr<Bridge> bridge = LoadBridge(*host, options, loud);
    if (!bridge) {
        if (options.force) WriteErrorLine("accessibility: no accessibility bus is reachable");
        return;
    }
    host->Attach(std::move(bridge));
    TheHost() = std::move(host);
}

}  // namespace

void StartWhenWanted() {
    if (TheHost() || TheWatch() || !HasWindowSystem() || !WS().Interactive()) return;
    const char* wanted = std::getenv("ORBEL_ACCESSIBILITY");
    if (wanted && std::string_view(wanted) == "0") return;
    BridgeOptions options;
    options.force = wanted && std::string_view(wanted) == "1";
    options.toolkitVersion = ORBEL_VERSION_STRING;
    // Without a session bus the desktop may have published the accessibility bus on the display;
    // with neither, nothing uses assistive technology and nothing is loaded.
    if (!SessionBusReachable()) {
        options.busAddress = WS().AccessibilityBusAddress();
        if (options.busAddress.empty() && !options.force) return;
    } else if (options.force) {
        options.busAddress = WS().AccessibilityBusAddress();
    } else {
        // With a session bus, a watch of our own waits for the desktop to turn accessibility on
        // and the module is loaded only then.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        TheWatch() = StatusWatch::Connect(address ? address : "", [options] { StartBridge(options, true); });
        if (TheWatch()) WS().AddSource(TheWatch().get());
        return;
    }
    StartBridge(options, options.force);
}

void Stop() {
    TheHost().reset();
    if (TheWatch() && HasWindowSystem()) WS().RemoveSource(TheWatch().get());
    TheWatch().reset();
}

bool Running() { return TheHost() && TheHost()->Attached(); }

}  // namespace plat::a11y

}  // namespace orbel
