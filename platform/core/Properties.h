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
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Export.h"
#include "platform/core/Object.h"

ORBEL_API_BEGIN
namespace orbel {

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
    Component,  // a reference to another component of the form, by its name
};

// A named constant of an enumeration or a set, as a description writes it.
struct Ident {
    std::string_view Name;
    int64_t Value;
};

// A published property: its name, kind, declared default, and how it is read and written.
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
    std::function<TComponent*(TObject&)> GetRef;          // Component: the component referred to
    std::function<void(TObject&, TComponent*)> SetRef;
    // Whether the writer stores the value at all (a value that follows the parent is not);
    // unset: stored when it differs from the default.
    std::function<bool(TObject&)> Stored;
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

// A class's published-property table: its name, its base's table, its properties, fields and
// methods, and how a description creates it.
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

// ---- One-line declarations -----------------------------------------------------------------
//
// Each entry of a table is one line that the compiler checks: the class is worked out from the
// member pointers and the value's type from the reader (a getter or a data member) and the writer
// (a setter or the same data member), so nothing is written twice:
//
//   Boolean("Checked", &TOrbel::Checked, &TOrbel::SetChecked, false)
//   Enum("BorderStyle", kBorderStyleIdents, &TCustomForm::BorderStyle, bsSizeable)
//   Field("Orbel1", &TForm1::Orbel1)
//
// (in namespace plat::publish, which a table's function opens with a using-directive), and the
// class header takes its name, parent and factory from the class:
//
//   static const plat::ClassInfo info = plat::Creatable<TForm1, TForm>(Field(...), ...);

namespace detail {

// The class a member pointer (data or function) belongs to.
template <class M>
struct MemberClass;
template <class C, class T>
struct MemberClass<T C::*> {
    using Type = C;
};
template <class M>
using ClassOf = typename MemberClass<M>::Type;

// The type a writer takes: a setter's parameter or a data member's type.
template <class M>
struct WriterArg;
template <class C, class A>
struct WriterArg<void (C::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};
template <class C, class A>
struct WriterArg<void (C::*)(A) noexcept> {
    using Type = std::remove_cvref_t<A>;
};
template <class M>
    requires std::is_member_object_pointer_v<M>
struct WriterArg<M> {
    using Type = std::remove_cvref_t<decltype(std::declval<ClassOf<M>&>().*std::declval<M>())>;
};

template <class Get>
decltype(auto) Read(Get get, TObject& o) {
    return std::invoke(get, static_cast<ClassOf<Get>&>(o));
}

template <class SetFn, class V>
void Write(SetFn set, TObject& o, V&& v) {
    auto& obj = static_cast<ClassOf<SetFn>&>(o);
    if constexpr (std::is_member_object_pointer_v<SetFn>) obj.*set = std::forward<V>(v);
    else (obj.*set)(std::forward<V>(v));
}

template <class Get, class SetFn>
PropInfo Ordinal(std::string_view name, PropKind kind, Get get, SetFn set, std::optional<int64_t> def,
                 std::span<const Ident> idents) {
    using V = typename WriterArg<SetFn>::Type;
    static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "an ordinal property reads and writes an integer or enum");
    PropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Default = def;
    p.Idents = idents;
    p.GetOrd = [get](TObject& o) { return static_cast<int64_t>(Read(get, o)); };
    if constexpr (std::is_same_v<V, bool>) p.SetOrd = [set](TObject& o, int64_t v) { Write(set, o, v != 0); };
    else p.SetOrd = [set](TObject& o, int64_t v) { Write(set, o, static_cast<V>(v)); };
    return p;
}

inline std::optional<int64_t> BoolDefault(std::optional<bool> def) {
    if (!def) return std::nullopt;
    return *def ? 1 : 0;
}

}  // namespace detail

namespace publish {

// A reader is a const getter or a data member; a writer is a setter or a data member.
template <class M>
concept Reader = std::is_member_pointer_v<M>;
template <class M>
concept Writer = std::is_member_pointer_v<M>;
template <class M>
concept DataMember = std::is_member_object_pointer_v<M>;

template <Reader Get, Writer SetFn>
PropInfo Int(std::string_view name, Get get, SetFn set, std::optional<int64_t> def = std::nullopt,
             std::span<const Ident> idents = {}) {
    return detail::Ordinal(name, PropKind::Integer, get, set, def, idents);
}
template <DataMember F>
PropInfo Int(std::string_view name, F field, std::optional<int64_t> def = std::nullopt,
             std::span<const Ident> idents = {}) {
    return detail::Ordinal(name, PropKind::Integer, field, field, def, idents);
}

template <Reader Get, Writer SetFn>
PropInfo Boolean(std::string_view name, Get get, SetFn set, std::optional<bool> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Boolean, get, set, detail::BoolDefault(def), {});
}
template <DataMember F>
PropInfo Boolean(std::string_view name, F field, std::optional<bool> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Boolean, field, field, detail::BoolDefault(def), {});
}

template <Reader Get, Writer SetFn>
PropInfo Enum(std::string_view name, std::span<const Ident> idents, Get get, SetFn set,
              std::optional<int64_t> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Enum, get, set, def, idents);
}
template <DataMember F>
PropInfo Enum(std::string_view name, std::span<const Ident> idents, F field, std::optional<int64_t> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Enum, field, field, def, idents);
}

template <Reader Get, Writer SetFn>
PropInfo Set(std::string_view name, std::span<const Ident> idents, Get get, SetFn set,
             std::optional<int64_t> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Set, get, set, def, idents);
}
template <DataMember F>
PropInfo Set(std::string_view name, std::span<const Ident> idents, F field, std::optional<int64_t> def = std::nullopt) {
    return detail::Ordinal(name, PropKind::Set, field, field, def, idents);
}

template <Reader Get, Writer SetFn>
PropInfo String(std::string_view name, Get get, SetFn set) {
    PropInfo p;
    p.Name = name;
    p.Kind = PropKind::String;
    p.GetStr = [get](TObject& o) { return std::string(detail::Read(get, o)); };
    p.SetStr = [set](TObject& o, const std::string& v) { detail::Write(set, o, v); };
    return p;
}
template <DataMember F>
PropInfo String(std::string_view name, F field) {
    return String(name, field, field);
}

// A persistent member object (a font, a style), reached through its reader: a getter returning a
// pointer or a data member holding the object.
template <Reader Get>
PropInfo Object(std::string_view name, Get get) {
    PropInfo p;
    p.Name = name;
    p.Kind = PropKind::Object;
    p.GetObj = [get](TObject& o) -> TObject* {
        decltype(auto) member = detail::Read(get, o);
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(member)>>) return member;
        else return &member;  // a member object held by value
    };
    return p;
}

// A reference to another component of the form, written and read by that component's name.
template <Reader Get, Writer SetFn>
PropInfo Component(std::string_view name, Get get, SetFn set) {
    PropInfo p;
    p.Name = name;
    p.Kind = PropKind::Component;
    p.GetRef = [get](TObject& o) -> TComponent* { return detail::Read(get, o); };
    p.SetRef = [set](TObject& o, TComponent* c) { detail::Write(set, o, c); };
    return p;
}

// The property, stored only while the object's predicate holds.
template <class C>
PropInfo StoredIf(PropInfo p, bool (C::*stored)() const) {
    p.Stored = [stored](TObject& o) { return (static_cast<C&>(o).*stored)(); };
    return p;
}

template <class C>
PropInfo Event(std::string_view name, TNotifyEvent C::*field) {
    PropInfo p;
    p.Name = name;
    p.Kind = PropKind::Event;
    p.EventField = [field](TObject& o) { return &(static_cast<C&>(o).*field); };
    return p;
}

// A published reference of a form to one of its components: the member's type names the class
// the description may give it.
template <class C, class T>
FieldInfo Field(std::string_view name, T* C::*member) {
    return FieldInfo{name, &T::StaticClassInfo(),
                     [member](TObject& form, TComponent* c) { static_cast<C&>(form).*member = dynamic_cast<T*>(c); }};
}

// A published method of a form, bindable to an event.
template <class C>
MethodInfo Method(std::string_view name, void (C::*method)(TObject*)) {
    return MethodInfo{name, [method](TObject& form) { return TNotifyEvent(&static_cast<C&>(form), method); }};
}

}  // namespace publish

namespace detail {

// By reference: a table's entries are built once, in the caller's frame; a copy of each in this
// frame as well would double a large table's stack (every page of which is touched).
inline void Add(ClassInfo& info, PropInfo&& p) { info.Props.push_back(std::move(p)); }
inline void Add(ClassInfo& info, const PropInfo& p) { info.Props.push_back(p); }
inline void Add(ClassInfo& info, FieldInfo&& f) { info.Fields.push_back(std::move(f)); }
inline void Add(ClassInfo& info, const FieldInfo& f) { info.Fields.push_back(f); }
inline void Add(ClassInfo& info, MethodInfo&& m) { info.Methods.push_back(std::move(m)); }
inline void Add(ClassInfo& info, const MethodInfo& m) { info.Methods.push_back(m); }

template <class C, class Base, class... Entries>
ClassInfo Header(Entries&&... entries) {
    // The class must declare its own name, or it would be published under its base's.
    static_assert(std::is_same_v<decltype(&C::ClassName), std::string_view (C::*)() const>,
                  "the class declares its name with ORBEL_PUBLISHED");
    ClassInfo info;
    info.Name = C::StaticClassName();
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, C>, "the parent table is the base class's");
        info.Parent = &Base::StaticClassInfo();
    }
    (Add(info, std::forward<Entries>(entries)), ...);
    return info;
}

}  // namespace detail

// The table of a class a description never creates by itself (an abstract base, a persistent
// member object): its name, its parent's table and its own entries in publication order.
template <class C, class Base, class... Entries>
ClassInfo Published(Entries&&... entries) {
    return detail::Header<C, Base>(std::forward<Entries>(entries)...);
}

// The same for a component class a description may create by name, with its virtual
// constructor.
template <class C, class Base, class... Entries>
ClassInfo Creatable(Entries&&... entries) {
    ClassInfo info = detail::Header<C, Base>(std::forward<Entries>(entries)...);
    info.Create = [](TComponent* owner) -> TComponent* { return new C(owner); };
    return info;
}

}  // namespace plat

// Declares a class's name and its published-property table. The table itself is defined in the
// class's .cpp as `const plat::ClassInfo& Class::StaticClassInfo()`, built by plat::Published or
// plat::Creatable.
#define ORBEL_PUBLISHED(Name)                                                   \
    ORBEL_CLASS_NAME(Name)                                                      \
    static const ::orbel::plat::ClassInfo& StaticClassInfo();                   \
    const ::orbel::plat::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

}  // namespace orbel
ORBEL_API_END
