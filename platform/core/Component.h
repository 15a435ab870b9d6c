#pragma once
// TComponent: a named object that owns other components and frees them with itself, and carries
// the component state flags that tell whether it is being read from a form description.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Export.h"
#include "platform/core/Properties.h"

ORBEL_API_BEGIN
namespace orbel {

enum TComponentStateFlag : uint32_t {
    csLoading = 1u << 0,     // the form holding it is being read
    csReading = 1u << 1,     // its own stored values are being applied
    csDesigning = 1u << 2,
    csDestroying = 1u << 3,
};
using TComponentState = uint32_t;

// A component: it has a name and an owner, which frees it, and owns the components made with it
// as their owner.
class TComponent : public TPersistent {
public:
    ORBEL_PUBLISHED(TComponent)

    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& Value);
    int32_t Tag = 0;

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
    // The owned component of that name (case-insensitive), or none.
    TComponent* FindComponent(std::string_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Tells whether the component still exists: expired once it is destroyed. Code that calls
    // an event handler, which may free the component, checks it before going on.
    std::weak_ptr<void> Tracker() const { return FLife; }

    TComponentState ComponentState() const { return FComponentState; }
    bool Has(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
    void SetComponentState(TComponentStateFlag flag, bool on) {
        FComponentState = on ? (FComponentState | flag) : (FComponentState & ~uint32_t(flag));
    }

    // Called for every component once the whole form it belongs to has been read.
    virtual void Loaded() { SetComponentState(csLoading, false); }

    // The component that holds this one in a form description (a control's parent). The reader
    // hands it the enclosing object before the first value is applied; the writer nests the
    // component under what GetParentComponent returns. The base keeps none.
    virtual void SetParentComponent(TComponent* AParent) { (void)AParent; }
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // Frees every owned component, the last inserted first.
    void DestroyComponents();
    // Marks this component and everything it owns csDestroying. The destructor calls it; a
    // derived destructor may call it first so that its own teardown sees the flag.
    void Destroying();

    // Tells the component that another one it may refer to is going away (or arrived). The owner
    // hears of every insert and removal of its components; the base passes the news on to the
    // owned components that asked to hear of their siblings (NotifyOfSiblings).
    enum class TOperation { opInsert, opRemove };
    virtual void Notification(TComponent* AComponent, TOperation Operation);

protected:
    // From now on this component hears (Notification) of every component its owner gains or
    // loses, as the owner does. Only components that ask are told, so that a form of N components
    // is built and freed in time linear in N.
    void NotifyOfSiblings();

private:
    static std::string NameKey(std::string_view name);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FListeners;   // the owned components that hear of their siblings
    bool FHearsSiblings = false;
    // The owned components by name, upper-cased (names are ASCII identifiers).
    std::unordered_map<std::string, TComponent*> FByName;
    TComponentState FComponentState = 0;
    std::shared_ptr<void> FLife = std::make_shared<char>();
};

}  // namespace orbel
ORBEL_API_END
