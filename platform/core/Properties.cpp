#include "platform/core/Properties.h"

#include <algorithm>

namespace orbel {

namespace plat {

bool SameText(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

namespace {

// The first entry named `name` in the tables of `info` and then of its bases.
template <class Entry, class Member>
const Entry* FindInChain(const ClassInfo* info, Member member, std::string_view name) {
    for (; info; info = info->Parent)
        for (const Entry& e : info->*member)
            if (SameText(e.Name, name)) return &e;
    return nullptr;
}

}  // namespace

const PropInfo* ClassInfo::FindProp(std::string_view name) const {
    return FindInChain<PropInfo>(this, &ClassInfo::Props, name);
}

std::vector<const PropInfo*> ClassInfo::AllProps() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* info = this; info; info = info->Parent) chain.push_back(info);
    // A property a derived class declares again takes the place of its new declaration: the
    // derived class publishes it anew, and the order of its table is the stored order.
    std::vector<const PropInfo*> all;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const PropInfo& p : (*it)->Props) {
            std::erase_if(all, [&p](const PropInfo* q) { return SameText(q->Name, p.Name); });
            all.push_back(&p);
        }
    return all;
}

const FieldInfo* ClassInfo::FindField(std::string_view name) const {
    return FindInChain<FieldInfo>(this, &ClassInfo::Fields, name);
}

const MethodInfo* ClassInfo::FindMethod(std::string_view name) const {
    return FindInChain<MethodInfo>(this, &ClassInfo::Methods, name);
}

bool ClassInfo::InheritsFrom(const ClassInfo& base) const {
    for (const ClassInfo* info = this; info; info = info->Parent)
        if (info == &base) return true;
    return false;
}

}  // namespace plat

}  // namespace orbel
