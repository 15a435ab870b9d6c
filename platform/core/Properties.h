#pragma once
// Published-property tables: each class describes its published properties (name, kind,
// declared default, read side, write side) in the order of publication, extending its base
// class's table. The form reader sets properties through them, the writer stores the values that
// differ from their defaults, and the class registry creates classes by name through them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

class TComponent;

namespace plat {

enum class PropKind {
    Integer,  // 32-bit value; may accept named constants (colours, character sets)
    Boolean,  // False / True
    String,   // quoted text
    Enum,     // one identifier out of Idents (ordinal = its Value, normally the index)
    Set,      // [a, b]: bit Idents[i].Value set for each element named
    Object,   // a persistent member object, set through dotted paths (Font.Height)
    Event,    // a notify event, bound to a published method of the form
};

struct Ident {
    std::string_view Name;
    int64_t Value;
};

struct PropInfo {
    std::string_view Name;
    PropKind Kind = PropKind::Integer;
    // Ordinal kinds: the declared default; a value equal to it is not stored. None: always stored.
    std::optional<int64_t> Default;
    // Enum: element names with their ordinal; Set: element names with their bit number (0..63);
    // Integer: named constants it also accepts. Names match without regard to case.
    std::span<const Ident> Idents;

    std::function<int64_t(TObject&)> GetOrd;
    std::function<void(TObject&, int64_t)> SetOrd;
    std::function<std::string(TObject&)> GetStr;
    std::function<void(TObject&, const std::string&)> SetStr;
    std::function<TObject*(TObject&)> GetObj;  // Object: the member object reached by the read side
    std::function<TNotifyEvent*(TObject&)> EventField;  // Event: the event to bind
};

// A published field of a form: a reference to one of its components, set when the reader
// creates the component of that name. The field's class tells the reader which classes a form
// description may name.
struct FieldInfo {
    std::string_view Name;
    const struct ClassInfo* Class = nullptr;
    std::function<void(TObject&, TComponent*)> Set{};
};

// A published method of a form, bindable to an event by its name.
struct MethodInfo {
    std::string_view Name;
    std::function<TNotifyEvent(TObject&)> Bind{};
};

struct ClassInfo {
    std::string_view Name;
    const ClassInfo* Parent = nullptr;
    std::vector<PropInfo> Props{};                       // this class's own, in publication order
    std::function<TComponent*(TComponent* owner)> Create{};  // the virtual constructor (components)
    std::vector<FieldInfo> Fields{};
    std::vector<MethodInfo> Methods{};

    // Looks the property up in this class and then its bases. Names of properties, fields and
    // methods match without regard to case, as names in a form description do.
    const PropInfo* FindProp(std::string_view name) const;
    // Every published property, the base class's first.
    std::vector<const PropInfo*> AllProps() const;
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    bool InheritsFrom(const ClassInfo& base) const;
};

// True when the two names are equal without regard to (ASCII) case.
bool SameText(std::string_view a, std::string_view b);

// Typed helpers that make tables short: the lambdas see the object as its own class.
template <class C>
struct Props {
    template <class Get, class SetFn>
    static PropInfo Ordinal(std::string_view name, PropKind kind, Get get, SetFn set,
                            std::optional<int64_t> def = std::nullopt, std::span<const Ident> idents = {}) {
        PropInfo p;
        p.Name = name;
        p.Kind = kind;
        p.Default = def;
        p.Idents = idents;
        p.GetOrd = [get](TObject& o) { return static_cast<int64_t>(get(static_cast<C&>(o))); };
        p.SetOrd = [set](TObject& o, int64_t v) { set(static_cast<C&>(o), v); };
        return p;
    }
    template <class Get, class SetFn>
    static PropInfo Int(std::string_view name, Get get, SetFn set, std::optional<int64_t> def = std::nullopt,
                        std::span<const Ident> idents = {}) {
        return Ordinal(name, PropKind::Integer, get, set, def, idents);
    }
    template <class Get, class SetFn>
    static PropInfo Bool(std::string_view name, Get get, SetFn set, std::optional<bool> def = std::nullopt) {
        std::optional<int64_t> d;
        if (def) d = *def ? 1 : 0;
        return Ordinal(name, PropKind::Boolean, get, set, d);
    }
    template <class Get, class SetFn>
    static PropInfo Enum(std::string_view name, std::span<const Ident> idents, Get get, SetFn set,
                         std::optional<int64_t> def = std::nullopt) {
        return Ordinal(name, PropKind::Enum, get, set, def, idents);
    }
    template <class Get, class SetFn>
    static PropInfo Set(std::string_view name, std::span<const Ident> idents, Get get, SetFn set,
                        std::optional<int64_t> def = std::nullopt) {
        return Ordinal(name, PropKind::Set, get, set, def, idents);
    }
    template <class Get, class SetFn>
    static PropInfo String(std::string_view name, Get get, SetFn set) {
        PropInfo p;
        p.Name = name;
        p.Kind = PropKind::String;
        p.GetStr = [get](TObject& o) { return std::string(get(static_cast<C&>(o))); };
        p.SetStr = [set](TObject& o, const std::string& v) { set(static_cast<C&>(o), v); };
        return p;
    }
    template <class Get>
    static PropInfo Object(std::string_view name, Get get) {
        PropInfo p;
        p.Name = name;
        p.Kind = PropKind::Object;
        p.GetObj = [get](TObject& o) -> TObject* { return get(static_cast<C&>(o)); };
        return p;
    }
    static PropInfo Event(std::string_view name, TNotifyEvent C::*field) {
        PropInfo p;
        p.Name = name;
        p.Kind = PropKind::Event;
        p.EventField = [field](TObject& o) { return &(static_cast<C&>(o).*field); };
        return p;
    }
};

}  // namespace plat

// Declares a class's published-property table. The table itself is defined in the class's .cpp
// as `const plat::ClassInfo& Class::StaticClassInfo()`.
#define ORBEL_PUBLISHED(Name)                                                   \
    ORBEL_CLASS_NAME(Name)                                                      \
    static const plat::ClassInfo& StaticClassInfo();                            \
    const plat::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
