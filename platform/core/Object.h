#pragma once
// The root classes: TObject with its virtual class name and message dispatch, TPersistent, and the
// notify event, a bound method that receives its sender only.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

// A message sent to an object's Dispatch: its number, two parameters and the result.
struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// The root of every class of the library: its class name and message dispatch.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static constexpr std::string_view StaticClassName() { return "TObject"; }
    // The name of the object's own class, also for a class derived in code that declares no
    // name of its own (see ORBEL_CLASS_NAME).
    virtual std::string_view ClassName() const;

    // Hands a message to the handler this class (or a base) has for its number; unhandled
    // messages go to DefaultHandler.
    virtual void Dispatch(TMessage& Message) { DefaultHandler(Message); }
    virtual void DefaultHandler(TMessage&) {}
};

namespace plat {
// The name of a C++ class as a class name: without namespaces, enclosing functions or template
// arguments ("ns::(anonymous namespace)::TMine" gives "TMine"). Kept for the program's life.
std::string_view NativeClassName(const std::type_info& type);
}  // namespace plat

// Declares the class name of a class; every class of the library and the control uses it. An
// object of a class derived from it that declares no name of its own reports its own C++ class
// name, never this one: a derived class always has another name.
#define ORBEL_CLASS_NAME(Name)                                                                        \
    static constexpr std::string_view StaticClassName() { return #Name; }                            \
    std::string_view ClassName() const override {                                                    \
        using Self = std::remove_cvref_t<decltype(*this)>;                                           \
        return typeid(*this) == typeid(Self) ? StaticClassName()                                     \
                                              : ::orbel::plat::NativeClassName(typeid(*this));        \
    }

namespace plat {
struct ClassInfo;
}

// The base of everything a form description can hold: it has a published-property table.
class TPersistent : public TObject {
public:
    ORBEL_CLASS_NAME(TPersistent)
    static const plat::ClassInfo& StaticClassInfo();
    virtual const plat::ClassInfo& GetClassInfo() const { return StaticClassInfo(); }
};

// A bound method: an object and one of its members taking the sender. Copies are cheap and safe
// to call even when the call frees the object that held the event.
class TNotifyEvent {
public:
    TNotifyEvent() = default;
    TNotifyEvent(std::nullptr_t) {}

    template <class C>
    TNotifyEvent(C* object, void (C::*method)(TObject* Sender))
        : FData(object), FCode(static_cast<Method>(method)) {}

    explicit operator bool() const { return FData != nullptr && FCode != nullptr; }
    bool operator==(const TNotifyEvent&) const = default;

    // Calls the method; an unset event is skipped.
    void operator()(TObject* Sender) const {
        if (*this) (FData->*FCode)(Sender);
    }

    TObject* Data() const { return FData; }

private:
    using Method = void (TObject::*)(TObject*);
    TObject* FData = nullptr;
    Method FCode = nullptr;
};

}  // namespace orbel
ORBEL_API_END
