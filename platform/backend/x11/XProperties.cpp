#include "platform/backend/x11/XProperties.h"

#include <algorithm>

namespace orbel {

namespace plat::x11 {

std::vector<uint32_t> CardinalsOf(const PropertyReply& reply, unsigned long cardinal) {
    std::vector<uint32_t> values;
    if (reply.type != cardinal || reply.format != 32 || !reply.data) return values;
    const auto* items = static_cast<const long*>(reply.data);
    values.reserve(reply.count);
    for (unsigned long i = 0; i < reply.count; ++i) values.push_back(static_cast<uint32_t>(items[i]));
    return values;
}

std::optional<std::string> TextOf(const PropertyReply& reply, unsigned long string) {
    if (reply.type != string || reply.format != 8 || (!reply.data && reply.count > 0)) return std::nullopt;
    const auto* bytes = static_cast<const char*>(reply.data);
    std::string text(bytes, bytes + reply.count);
    if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

std::optional<std::string> ResourceDatabaseOf(const PropertyReply& reply, unsigned long string, bool more) {
    std::optional<std::string> text = TextOf(reply, string);
    // A NUL ends the text before the cut: what follows it is never read.
    if (text && more && text->size() == reply.count) text->resize(text->rfind('\n') + 1);
    return text;
}

TRect WorkAreaOf(std::span<const uint32_t> workAreas, std::span<const uint32_t> currentDesktop,
                 const TRect& screen) {
    // Without _NET_CURRENT_DESKTOP the first desktop's area is taken.
    const uint64_t desktop = currentDesktop.empty() ? 0 : currentDesktop[0];
    if (desktop >= workAreas.size() / 4) return screen;
    const auto* a = &workAreas[size_t(desktop) * 4];
    // X coordinates and sizes fit in 16 bits; anything wider cannot lie on the screen. In 64 bits
    // the sums cannot wrap.
    const int64_t left = a[0], top = a[1], width = a[2], height = a[3];
    if (left > INT16_MAX || top > INT16_MAX || width > UINT16_MAX || height > UINT16_MAX) return screen;
    const TRect area{int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
    const TRect onScreen = area.Intersect(screen);
    return onScreen.IsEmpty() ? screen : onScreen;
}

}  // namespace plat::x11

}  // namespace orbel
