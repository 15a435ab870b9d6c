#pragma once
// The program's side of the accessibility bridge (see Accessibility.h and
// platform/accessibility/BridgeApi.h): it names forms and controls by numbers, answers the bridge's
// questions from the controls' own description, turns their change hooks into events, passes
// keys to the screen reader before the program acts on them, and runs the bridge's connections
// in the loop. Tests attach a recording bridge of their own.
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/accessibility/BridgeApi.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/WindowSystem.h"

namespace orbel {

class TCustomForm;

namespace plat::a11y {

class Host final : public Program, public ChangeListener, public LoopSource {
public:
    Host();
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Takes the bridge and joins the loop; the bridge calls Connected once it is registered.
    void Attach(std::unique_ptr<Bridge> bridge);
    void Detach();
    bool Attached() const { return FBridge != nullptr; }
    // The number of a control, none when it is not on a shown form.
    ObjectId IdOf(const TControl* control) const;

    // ---- Program
    bool Describe(ObjectId id, Description& out) override;
    std::vector<ObjectId> Children(ObjectId id) override;
    bool Extents(ObjectId id, Coords coords, Box& out) override;
    std::vector<std::string> Actions(ObjectId id) override;
    // A radio button is labelled by its group box and a member of its group: the radio buttons
    // beside it, listed from the bottom up (how screen readers count "2 of 3").
    std::vector<Relation> Relations(ObjectId id) override;
    bool DoAction(ObjectId id, int32_t index) override;
    bool GrabFocus(ObjectId id) override;
    void Connected() override;
    void Embedded() override;
    void Disconnected() override;
    void KeyAnswered(uint64_t token, bool consumed) override;
    void Report(const std::string& message) override;

    // ---- ChangeListener
    void Changed(TControl* control, Change what) override;

    // ---- LoopSource
    void Prepare(std::vector<WaitFd>& fds, std::optional<TimeMs>& deadline) override;
    void Dispatch() override;
    // Runs the actions and focus requests that came over the bus, and delivers the keys the
    // screen reader has answered for (in the order they came).
    void RunPending();
    // The window system's key filter while the application is published: holds a key until
    // the screen reader has seen it.
    bool FilterKey(const Event& e);

private:
    struct Entry {
        TControl* control = nullptr;  // none for the application
        ObjectId parent = kNoObject;
        StateSet states = 0;          // as last told
        std::string name;             // as last told
        std::vector<ObjectId> children;
    };
    struct Pending {
        ObjectId id;
        int32_t action;  // -1: grab the focus
    };
    enum class KeyFate : uint8_t { Waiting, Deliver, Drop };
    struct HeldKey {
        uint64_t token;
        Event event;
        KeyFate fate;
    };
    static bool IsShownForm(const TControl* control);
    static std::vector<TControl*> ChildControls(TControl* control);
    TControl* ControlOf(ObjectId id) const;
    ObjectId Track(TControl* control, ObjectId parent);
    void Forget(ObjectId id);
    void RefreshStates(ObjectId id);
    void RefreshChildren(ObjectId id);
    void Unpublish();
    bool KeysReady() const { return !FKeys.empty() && FKeys.front().fate != KeyFate::Waiting; }
    void DeliverKeys(bool all);

    std::unique_ptr<Bridge> FBridge;
    bool FReporting = false;
    ObjectId FNextId = kApplication + 1;
    std::unordered_map<ObjectId, Entry> FObjects;
    std::unordered_map<const TControl*, ObjectId> FIds;
    std::vector<TCustomForm*> FForms;  // the shown forms, in the order they were shown
    std::vector<Pending> FPending;
    std::deque<HeldKey> FKeys;
    uint64_t FNextToken = 1;
    std::vector<PollFd> FFds;
};

}  // namespace plat::a11y

}  // namespace orbel
