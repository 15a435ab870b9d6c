/*
 * Keeps two views of the same class descriptions: a map for lookup by name and an ordered list of
 * pages for the palette. Both hold plain pointers, so a ClassInfo must outlive its registration.
 * Putting classes on a page registers them by name first, and unregistering clears both views.
 */
#include "platform/core/ClassRegistry.h"

#include <algorithm>
#include <map>

#include "platform/core/Exceptions.h"
#include "platform/core/ProgramObjects.h"

namespace orbel {

namespace {

struct Page {
    std::string name;
    std::vector<const plat::ClassInfo*> classes;
};

struct Registry {
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, const plat::ClassInfo*, std::less<>> classes;
    std::vector<Page> pages;
};

Registry& TheRegistry() { return plat::ProgramObject<Registry>(); }

}  // namespace

void RegisterClass(const plat::ClassInfo& info) {
    auto& classes = TheRegistry().classes;
    auto it = classes.find(info.Name);
    if (it != classes.end()) {
        // Identity is the address of the description, not its contents.
        if (it->second == &info) return;
        throw EComponentError(Format("A class named %s already exists", {info.Name}));
    }
    classes.emplace(std::string(info.Name), &info);
}

// Not all or nothing: classes ahead of a null or clashing entry stay registered when this throws.
void RegisterClasses(std::initializer_list<const plat::ClassInfo*> classes) {
    for (const plat::ClassInfo* info : classes) {
        if (!info) throw EComponentError("Cannot register a nil class");
        RegisterClass(*info);
    }
}

void UnregisterClass(const plat::ClassInfo& info) {
    Registry& r = TheRegistry();
    auto it = r.classes.find(info.Name);
    // The address check keeps a different class that holds the same name registered. A page
    // emptied below remains in the list of pages.
    if (it != r.classes.end() && it->second == &info) r.classes.erase(it);
    for (Page& page : r.pages) std::erase(page.classes, &info);
}

const plat::ClassInfo* FindClass(std::string_view name) {
    auto& classes = TheRegistry().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

void RegisterComponents(std::string_view page, std::initializer_list<const plat::ClassInfo*> classes) {
    // Done before the page is looked up, so a name clash throws without creating or changing a
    // page.
    RegisterClasses(classes);
    auto& pages = TheRegistry().pages;
    auto it = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.name == page; });
    if (it == pages.end()) it = pages.insert(pages.end(), Page{std::string(page), {}});
    // A class already on the page keeps its position and is not listed twice.
    for (const plat::ClassInfo* info : classes)
        if (std::find(it->classes.begin(), it->classes.end(), info) == it->classes.end())
            it->classes.push_back(info);
}

std::vector<const plat::ClassInfo*> PaletteComponents(std::string_view page) {
    for (const Page& p : TheRegistry().pages)
        if (p.name == page) return p.classes;
    return {};
}

std::vector<std::string> PalettePages() {
    std::vector<std::string> names;
    for (const Page& p : TheRegistry().pages) names.push_back(p.name);
    return names;
}

}  // namespace orbel
