#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Exceptions.h"

namespace {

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
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (Has(csDestroying)) return;
    SetComponentState(csDestroying, true);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        last->Destroying();
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this) return;
    if (component == this) throw EComponentError("A component cannot own itself");
    if (!component->FName.empty() && FindComponent(component->FName))
        throw EComponentError(Format("A component named %s already exists", {component->FName}));
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this) return;
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
    FComponents.erase(std::next(it).base());
    component->FOwner = nullptr;
    Notification(component, TOperation::opRemove);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A handler may free components of this list; the index is clamped after each call.
    size_t i = FComponents.size();
    while (i > 0) {
        i = std::min(i, FComponents.size());
        if (i == 0) break;
        TComponent* c = FComponents[--i];
        if (c != AComponent) c->Notification(AComponent, Operation);
    }
}

// ---- Names ----

void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (!Value.empty() && !IsValidIdent(Value))
        throw EComponentError(Format("'%s' is not a valid component name", {Value}));
    if (FOwner && !Value.empty()) {
        TComponent* other = FOwner->FindComponent(Value);
        if (other && other != this)
            throw EComponentError(Format("A component named %s already exists", {Value}));
    }
    FName = Value;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (plat::SameText(c->FName, name)) return c;
    return nullptr;
}
