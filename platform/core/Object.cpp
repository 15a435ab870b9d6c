/*
 * Turns an object's dynamic type into a readable class name, worked out once per type and then
 * served from a program-wide cache. ClassName and the sender-mismatch error both draw on it.
 */
#include "platform/core/Object.h"

#include "platform/core/Exceptions.h"
#include "platform/core/ProgramObjects.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

namespace orbel {

std::string_view TObject::ClassName() const {
    return typeid(*this) == typeid(TObject) ? StaticClassName() : plat::NativeClassName(typeid(*this));
}

namespace plat {

void RaiseSenderMismatch(std::string_view expected, const TObject& sender) {
    throw EInvalidCast("A handler for a " + std::string(expected) + " was called by a " +
                       std::string(sender.ClassName()));
}

namespace {

// The last name of a qualified C++ name, skipping what stands in <> and () ("a::b<c::d>::E"
// gives "E", "f()::G" gives "G").
std::string LastName(std::string_view full) {
    int depth = 0;
    size_t start = 0;
    std::string out;
    for (size_t i = 0; i < full.size(); ++i) {
        const char c = full[i];
        // Depth keeps a "::" inside brackets from moving start: in "a::b<c::d>::E" start goes to
        // 3, then to 12, past the inner one.
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
    }
    for (size_t i = start; i < full.size(); ++i) {
        const char c = full[i];
        // Drops the class's own template arguments, so "ns::TBox<int>" gives "TBox".
        if (c == '<' || c == '(') break;
        out += c;
    }
    // A last part that opens with a bracket leaves nothing, so the full name stands in.
    return out.empty() ? std::string(full) : out;
}

}  // namespace

std::string_view NativeClassName(const std::type_info& type) {
    struct Names {
        std::mutex lock;
        std::map<std::type_index, std::string> byType;
    };
    Names& known = ProgramObject<Names>();
    const std::lock_guard<std::mutex> guard(known.lock);
    auto& names = known.byType;
    auto it = names.find(type);
    if (it != names.end()) return it->second;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    const std::string name = status == 0 && demangled ? LastName(demangled.get()) : std::string(type.name());
    // The view outlives the lock because map nodes never move and no entry is erased or changed.
    return names.emplace(type, name).first->second;
}

}  // namespace plat

}  // namespace orbel
