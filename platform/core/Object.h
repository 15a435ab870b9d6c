#pragma once
// The root classes: TObject with its virtual class name and message dispatch, TPersistent, and the
// notify event, a handler that receives its sender only.
#include <cstdint>
#include <functional>
#include <memory>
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

namespace plat {

// Raises EInvalidCast: a handler that takes senders of class `expected` was called by another.
[[noreturn]] void RaiseSenderMismatch(std::string_view expected, const TObject& sender);

// The one parameter of a callable, where it can be told: a function pointer, or a class with one
// call operator that is not a template.
template <class M>
struct CallParameter {};
template <class C, class R, class A>
struct CallParameter<R (C::*)(A)> {
    using Type = A;
};
template <class C, class R, class A>
struct CallParameter<R (C::*)(A) const> {
    using Type = A;
};
template <class C, class R, class A>
struct CallParameter<R (C::*)(A) noexcept> {
    using Type = A;
};
template <class C, class R, class A>
struct CallParameter<R (C::*)(A) const noexcept> {
    using Type = A;
};
template <class F, class = void>
struct OneParameter {};
template <class R, class A>
struct OneParameter<R (*)(A)> {
    using Type = A;
};
template <class R, class A>
struct OneParameter<R (*)(A) noexcept> {
    using Type = A;
};
template <class F>
struct OneParameter<F, std::void_t<decltype(&F::operator())>> : CallParameter<decltype(&F::operator())> {};

// Whether a callable takes a pointer to one class derived from TObject, and which.
template <class F, class = void>
struct TypedSender {
    static constexpr bool value = false;
};
template <class F>
struct TypedSender<F, std::void_t<typename OneParameter<F>::Type>> {
    using Parameter = typename OneParameter<F>::Type;
    using Class = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
    static constexpr bool value =
        std::is_pointer_v<Parameter> && std::is_base_of_v<TObject, Class> && !std::is_same_v<Class, TObject>;
};

}  // namespace plat

// An event handler that receives its sender: a bound method (an object and one of its members),
// or any callable taking the sender (a lambda with or without captures, a free function, a
// function object). A callable may take the sender as its own class (TOrbel* rather than
// TObject*); a sender of another class then raises EInvalidCast. Copies are cheap and safe to call
// even when the call frees the object that held the event: a callable is shared by the copies
// and kept alive until its call returns.
//
//   Orbel1->OnClick = TNotifyEvent(this, &TForm1::Orbel1Click);  // a bound method
//   Orbel1->OnClick = [&](TObject* Sender) { ... };             // a callable
//   Orbel1->OnClick = [](TOrbel* Option) { ... };               // one that takes its class
//
// Only bound methods of the form can be written back into a form description (by the method's
// published name); a callable is a binding made in code and is not stored.
class TNotifyEvent {
public:
    TNotifyEvent() = default;
    TNotifyEvent(std::nullptr_t) {}

    template <class C>
    TNotifyEvent(C* object, void (C::*method)(TObject* Sender))
        : FData(object), FCode(static_cast<Method>(method)) {}

    // Any callable with the sender as its one argument; an empty one (a null function pointer, an
    // empty std::function) leaves the event unset.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, TNotifyEvent> &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::is_invocable_v<F&, TObject*>)
    TNotifyEvent(F&& handler) {
        Handler call(std::forward<F>(handler));
        if (call) FCall = std::make_shared<const Handler>(std::move(call));
    }

    // A callable taking a pointer to a class derived from TObject: it gets the sender as that
    // class, or EInvalidCast is raised for a sender of another class.
    template <class F>
        requires(!std::is_invocable_v<F&, TObject*> && plat::TypedSender<std::decay_t<F>>::value)
    TNotifyEvent(F&& handler)
        : TNotifyEvent([call = std::decay_t<F>(std::forward<F>(handler))](TObject* Sender) mutable {
              using Class = typename plat::TypedSender<std::decay_t<F>>::Class;
              auto* typed = dynamic_cast<Class*>(Sender);
              if (Sender && !typed) plat::RaiseSenderMismatch(plat::NativeClassName(typeid(Class)), *Sender);
              call(typed);
          }) {}

    explicit operator bool() const { return FCall != nullptr || (FData != nullptr && FCode != nullptr); }
    // The same bound method of the same object, or a copy of the same callable.
    bool operator==(const TNotifyEvent&) const = default;

    // Calls the handler; an unset event is skipped.
    void operator()(TObject* Sender) const {
        if (FCall) {
            const std::shared_ptr<const Handler> keep = FCall;  // the call may free this event
            (*keep)(Sender);
        } else if (FData && FCode) {
            (FData->*FCode)(Sender);
        }
    }

    // The object of a bound method; none for a callable.
    TObject* Data() const { return FData; }

private:
    using Method = void (TObject::*)(TObject*);
    using Handler = std::function<void(TObject*)>;
    TObject* FData = nullptr;
    Method FCode = nullptr;
    std::shared_ptr<const Handler> FCall;
};

}  // namespace orbel
ORBEL_API_END
