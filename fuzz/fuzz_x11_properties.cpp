// Fuzz target for the X11 backend's property readers: the bytes make up replies as a hostile
// client could leave them on the root window (any type, format, count and values), which are
// read as _NET_WORKAREA and _NET_CURRENT_DESKTOP, and the rest as the resource database whose
// Xft.dpi sets the scale. The work area must lie on the screen, a scale must be a quarter within
// range, and nothing may be read outside the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/ScreenScale.h"
#include "platform/backend/x11/XProperties.h"

using namespace orbel;

namespace {

constexpr unsigned long kCardinal = 6;  // XA_CARDINAL
constexpr unsigned long kString = 31;   // XA_STRING

// Takes the next n bytes (fewer at the end), as a reader of a reply would.
struct Input {
    const uint8_t* data;
    size_t size;
    uint32_t Take(size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n && size > 0; ++i, ++data, --size) v = (v << 8) | *data;
        return v;
    }
};

// A reply as Xlib hands it over: format-32 items as sign-extended longs, format-16 as shorts,
// format 8 as bytes, each in a block that holds exactly `count` items.
struct Reply {
    std::vector<long> longs;
    std::vector<short> shorts;
    std::vector<char> bytes;
    plat::x11::PropertyReply reply;
};

void MakeReply(Input& in, Reply& r) {
    const uint32_t head = in.Take(1);
    static constexpr int kFormats[] = {32, 16, 8, 0, 24, 32, 32, 32};
    r.reply.format = kFormats[head & 7];
    r.reply.type = (head & 8) ? in.Take(1) : kCardinal;
    const size_t count = in.Take(1) % 16;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t value = in.Take(4);
        r.longs.push_back(long(int32_t(value)));  // Xlib sign-extends
        r.shorts.push_back(short(value));
        r.bytes.push_back(char(value));
    }
    r.reply.count = count;
    r.reply.data = r.reply.format == 32 ? static_cast<const void*>(r.longs.data())
                   : r.reply.format == 16 ? static_cast<const void*>(r.shorts.data())
                                          : static_cast<const void*>(r.bytes.data());
    if (head & 16) r.reply.data = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const TRect screen{0, 0, int32_t(in.Take(2) % 8192) + 1, int32_t(in.Take(2) % 8192) + 1};
    Reply areas, current;
    MakeReply(in, areas);
    MakeReply(in, current);
    const std::vector<uint32_t> areaValues = plat::x11::CardinalsOf(areas.reply, kCardinal);
    const std::vector<uint32_t> desktopValues = plat::x11::CardinalsOf(current.reply, kCardinal);
    if (!areaValues.empty() && (areas.reply.type != kCardinal || areas.reply.format != 32)) std::abort();
    if (areaValues.size() > areas.reply.count) std::abort();
    const TRect area = plat::x11::WorkAreaOf(areaValues, desktopValues, screen);
    if (area.IsEmpty() || area.Intersect(screen) != area) std::abort();

    // The rest is the resource database (RESOURCE_MANAGER): its Xft.dpi, if it gives a scale at
    // all, gives one in quarters within the allowed range.
    const plat::x11::PropertyReply resources{kString, 8, in.size, in.data};
    const std::optional<std::string> whole = plat::x11::TextOf(resources, kString);
    if (!whole || whole->size() > in.size) std::abort();
    // Read as the first part of a larger database: a prefix of the whole text, in whole lines
    // unless a NUL ended it first.
    const bool more = in.size > 0 && (in.data[0] & 1);
    const std::optional<std::string> text = plat::x11::ResourceDatabaseOf(resources, kString, more);
    if (!text || whole->compare(0, text->size(), *text) != 0) std::abort();
    if (more && whole->size() == in.size && !text->empty() && text->back() != '\n') std::abort();
    if (const auto dpi = plat::FindResource(*text, "Xft.dpi")) {
        if (const auto scale = plat::ParseDpiScale(*dpi)) {
            if (*scale < plat::MinScale || *scale > plat::MaxScale || *scale * 4 != double(int(*scale * 4))) std::abort();
        }
    }
    return 0;
}
