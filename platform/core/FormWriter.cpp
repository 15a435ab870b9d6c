// The form-description writer: the root, then the components it owns nested by their parent
// components, each with the published values that differ from their declared defaults.
#include "platform/core/FormWriter.h"

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/Properties.h"

namespace orbel {

namespace {

// Member objects reached through Object properties (A.B.C...); deeper chains are refused, as a
// member that leads back to its holder would otherwise never end.
constexpr int kMaxMemberDepth = 16;

// 'text' with '' for a quote; control characters go outside the quotes as #code.
std::string QuoteString(std::string_view s) {
    std::string out;
    bool open = false;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            if (open) out += '\'';
            open = false;
            out += '#';
            out += std::to_string(b);
            continue;
        }
        if (!open) out += '\'';
        open = true;
        out += c;
        if (c == '\'') out += '\'';
    }
    if (open) out += '\'';
    return out.empty() ? "''" : out;
}

class Writer {
public:
    explicit Writer(TComponent& root)
        : FRoot(root), FRootInfo(root.GetClassInfo()), FNameProp(TComponent::StaticClassInfo().FindProp("Name")) {}

    std::string Write() {
        WriteObject(FRoot, 0);
        if (FWritten != static_cast<size_t>(FRoot.ComponentCount()))
            throw EComponentError("Cannot write " + FRoot.Name() + ": the parents of its components form a cycle");
        return std::move(FOut);
    }

private:
    void Line(int indent, std::string_view text) {
        FOut.append(static_cast<size_t>(indent) * 2, ' ').append(text).append("\n");
    }

    void WriteObject(TComponent& c, int indent) {
        std::string header = "object ";
        if (!c.Name().empty()) header += c.Name() + ": ";
        header += c.ClassName();
        Line(indent, header);
        WriteProps(c, c.Name().empty() ? std::string(c.ClassName()) : c.Name(), "", indent + 1, 0);
        for (TComponent* child : ChildrenOf(c)) {
            ++FWritten;
            WriteObject(*child, indent + 1);
        }
        Line(indent, "end");
    }

    // The root's components that are written inside `c`: those whose parent component it is;
    // for the root also those whose parent is none of the root's components.
    std::vector<TComponent*> ChildrenOf(TComponent& c) const {
        std::vector<TComponent*> children;
        for (int i = 0; i < FRoot.ComponentCount(); ++i) {
            TComponent* k = FRoot.Components(i);
            TComponent* parent = k->GetParentComponent();
            bool underRoot = !parent || parent == &FRoot || parent->Owner() != &FRoot;
            if (&c == &FRoot ? underRoot : parent == &c) children.push_back(k);
        }
        return children;
    }

    void WriteProps(TObject& obj, const std::string& label, const std::string& prefix, int indent, int depth) {
        auto* holder = dynamic_cast<TPersistent*>(&obj);
        if (!holder) return;
        for (const plat::PropInfo* p : holder->GetClassInfo().AllProps()) {
            if (p == FNameProp) continue;  // the object's header holds its name
            if (p->Stored && !p->Stored(obj)) continue;  // it follows another value, which is stored
            const std::string name = prefix + std::string(p->Name);
            switch (p->Kind) {
                case plat::PropKind::Integer:
                case plat::PropKind::Boolean:
                case plat::PropKind::Enum:
                case plat::PropKind::Set: {
                    if (!p->GetOrd || !p->SetOrd) break;
                    int64_t v = p->GetOrd(obj);
                    if (p->Default && *p->Default == v) break;
                    Line(indent, name + " = " + Ordinal(*p, v, label + "." + name));
                    break;
                }
                case plat::PropKind::String: {
                    if (!p->GetStr || !p->SetStr) break;
                    std::string s = p->GetStr(obj);
                    if (!s.empty()) Line(indent, name + " = " + QuoteString(s));
                    break;
                }
                case plat::PropKind::Object: {
                    TObject* member = p->GetObj ? p->GetObj(obj) : nullptr;
                    if (!member) break;
                    if (depth >= kMaxMemberDepth)
                        throw EComponentError("Cannot write " + label + "." + name + ": objects nested too deeply");
                    WriteProps(*member, label, name + ".", indent, depth + 1);
                    break;
                }
                case plat::PropKind::Component: {
                    // Only a component of the root can be named so that reading finds it again.
                    TComponent* ref = p->GetRef ? p->GetRef(obj) : nullptr;
                    if (ref && !ref->Name().empty() && (ref == &FRoot || ref->Owner() == &FRoot))
                        Line(indent, name + " = " + ref->Name());
                    break;
                }
                case plat::PropKind::Event: {
                    TNotifyEvent* e = p->EventField ? p->EventField(obj) : nullptr;
                    if (!e || !*e) break;
                    if (const plat::MethodInfo* m = MethodOf(*e)) Line(indent, name + " = " + std::string(m->Name));
                    break;
                }
            }
        }
    }

    // The published method of the root an event is bound to; only such a method can be named in
    // the text, other bindings are not stored.
    const plat::MethodInfo* MethodOf(const TNotifyEvent& e) const {
        for (const plat::ClassInfo* info = &FRootInfo; info; info = info->Parent)
            for (const plat::MethodInfo& m : info->Methods)
                if (m.Bind && m.Bind(FRoot) == e) return &m;
        return nullptr;
    }

    static std::string Ordinal(const plat::PropInfo& p, int64_t v, const std::string& what) {
        auto nameOf = [&](int64_t value) -> const plat::Ident* {
            for (const plat::Ident& i : p.Idents)
                if (i.Value == value) return &i;
            return nullptr;
        };
        auto unnamed = [&](int64_t value) {
            return EComponentError("Cannot write " + what + ": " + std::to_string(value) + " has no name");
        };
        switch (p.Kind) {
            case plat::PropKind::Boolean: return v ? "True" : "False";
            case plat::PropKind::Enum:
                if (const plat::Ident* i = nameOf(v)) return std::string(i->Name);
                throw unnamed(v);
            case plat::PropKind::Set: {
                std::string out;
                auto bits = static_cast<uint64_t>(v);
                for (int bit = 0; bit < 64; ++bit) {
                    if (!(bits >> bit & 1)) continue;
                    const plat::Ident* i = nameOf(bit);
                    if (!i) throw unnamed(bit);
                    out += (out.empty() ? "" : ", ") + std::string(i->Name);
                }
                return "[" + out + "]";
            }
            default:
                if (const plat::Ident* i = nameOf(v)) return std::string(i->Name);
                return std::to_string(v);
        }
    }

    TComponent& FRoot;
    const plat::ClassInfo& FRootInfo;
    const plat::PropInfo* FNameProp;
    std::string FOut;
    size_t FWritten = 0;
};

}  // namespace

std::string WriteComponentText(TComponent* root) {
    if (!root) throw EComponentError("Cannot write a nil component");
    return Writer(*root).Write();
}

}  // namespace orbel
