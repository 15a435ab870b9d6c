/*
 * Keeps a process-wide list of named byte spans; registrations append to it and lookups scan it in
 * that order, so the first of two equal names wins.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace orbel {

namespace plat {
namespace {

// The name is a copy, but data only views its bytes, which must outlive the table.
struct Entry {
    std::string name;
    ResourceData data;
};

// Built on first call, so registrations during static initialisation find a constructed vector.
std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

ResourceRegistration::ResourceRegistration(std::string_view name, ResourceData data) {
    Table().push_back({std::string(name), data});
}

ResourceData FindResource(std::string_view name) {
    for (const Entry& e : Table())
        if (SameName(e.name, name)) return e.data;
    return {};
}

}  // namespace plat

}  // namespace orbel
