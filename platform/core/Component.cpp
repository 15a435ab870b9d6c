/*
 * Builds the ownership tree: an owner deletes its components, finds them by name and tells
 * interested ones when a sibling comes or goes. Three collections in the owner must agree:
 * FComponents lists the owned, FListeners the subset that asked to hear of siblings, and FByName
 * indexes those with a name. InsertComponent and RemoveComponent update them together with FOwner
 * and notify afterwards.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace orbel {

namespace {

// A name as messages give it: a hostile one is cut short.
std::string NameText(std::string_view name) {
    constexpr size_t kMax = 64;
    // A name of 65 bytes gives its first 64 and three dots, 67 in total.
    return name.size() > kMax ? std::string(name.substr(0, kMax)) + "..." : std::string(name);
}

// Tests ASCII ranges directly, so the locale has no influence. "Button1" passes; "1Button" and the
// empty string do not.
bool IsValidIdent(std::string_view s) {
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (s.empty() || !alpha(s.front())) return false;
    return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || digit(c); });
}

}  // namespace

// ---- TPersistent / TComponent published tables ----

const plat::ClassInfo& TPersistent::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Published<TPersistent, void>();
    return info;
}

const plat::ClassInfo& TComponent::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TComponent, TPersistent>(
        String("Name", &TComponent::Name, &TComponent::SetName),
        Int("Tag", &TComponent::Tag, 0));
    return info;
}

// ---- Lifetime and ownership ----

TComponent::TComponent(TComponent* AOwner) {
    // Listeners are notified from here, before any derived constructor has run, so they can rely
    // only on the TComponent part of the newcomer.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    // Stops a second walk through a subtree that is already marked.
    if (Has(csDestroying)) return;
    SetComponentState(csDestroying, true);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        // Covers a component inserted after the owner was marked. Removing it before the delete
        // lets siblings hear of it while it is still whole, and its destructor then finds no owner
        // and does not notify again.
        last->Destroying();
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this) return;
    if (component == this) throw EComponentError("A component cannot own itself");
    // The checks come before any change, so a name clash leaves the component with its old owner.
    if (!component->FName.empty() && FindComponent(component->FName))
        throw EComponentError(Format("A component named %s already exists", {NameText(component->FName)}));
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    if (component->FHearsSiblings) FListeners.push_back(component);
    if (!component->FName.empty()) FByName.emplace(NameKey(component->FName), component);
    component->FOwner = this;
    Notification(component, TOperation::opInsert);
}

// Components usually go last first (DestroyComponents), so the lists are searched from the end.
void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this) return;
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
    // A reverse iterator's base lies one past its element, hence the step: for the last of three,
    // base() is the end and next(it).base() is index 2.
    FComponents.erase(std::next(it).base());
    if (component->FHearsSiblings) {
        auto listener = std::find(FListeners.rbegin(), FListeners.rend(), component);
        if (listener != FListeners.rend()) FListeners.erase(std::next(listener).base());
    }
    if (!component->FName.empty()) FByName.erase(NameKey(component->FName));
    component->FOwner = nullptr;
    Notification(component, TOperation::opRemove);
}

void TComponent::NotifyOfSiblings() {
    if (FHearsSiblings) return;
    FHearsSiblings = true;
    // Without an owner only the flag is set, and InsertComponent adds the listener later.
    if (FOwner) FOwner->FListeners.push_back(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A handler may free components of this list; the index is clamped after each call.
    size_t i = FListeners.size();
    while (i > 0) {
        // With five listeners, the first call goes to index 4. If its handler leaves only two, i
        // drops from 4 to 2 and index 1 is next.
        i = std::min(i, FListeners.size());
        if (i == 0) break;
        TComponent* c = FListeners[--i];
        if (c != AComponent) c->Notification(AComponent, Operation);
    }
}

// ---- Names ----

void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (!Value.empty() && !IsValidIdent(Value))
        throw EComponentError(Format("'%s' is not a valid component name", {NameText(Value)}));
    if (FOwner && !Value.empty()) {
        // Changing only the case, "ok1" to "OK1", finds this component itself and is allowed.
        TComponent* other = FOwner->FindComponent(Value);
        if (other && other != this)
            throw EComponentError(Format("A component named %s already exists", {NameText(Value)}));
    }
    if (FOwner) {
        // The index entry is removed under the old name, so FName must not change until
        // afterwards. An empty name leaves the component unindexed, and several such may share an
        // owner.
        if (!FName.empty()) FOwner->FByName.erase(NameKey(FName));
        if (!Value.empty()) FOwner->FByName.insert_or_assign(NameKey(Value), this);
    }
    FName = Value;
}

// Folds ASCII letters only: "btnOk" and "BTNOK" share the key "BTNOK". Inserting, erasing and
// finding must all use this key.
std::string TComponent::NameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return key;
}

// Searches direct components only, not those that they own.
TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto found = FByName.find(NameKey(name));
    return found == FByName.end() ? nullptr : found->second;
}

}  // namespace orbel
