// Fuzz target for the message bus reader the accessibility watch uses: the bytes are what a
// hostile session bus could send after authentication, read message by message as the watch
// reads them, and each message's body read as every body the watch understands. Nothing may be
// read outside the bytes, no message may be longer than the limit, and reading must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/ui/DBusWire.h"

using namespace orbel::plat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLimit = 64 * 1024;
    std::span<const uint8_t> rest(data, size);
    while (!rest.empty()) {
        dbus::Message m;
        size_t length = 0;
        const dbus::ReadStatus status = dbus::ReadMessage(rest, kLimit, m, length);
        if (status != dbus::ReadStatus::Done) break;
        if (length == 0 || length > rest.size() || length > kLimit) std::abort();
        (void)dbus::ReadVariantBoolean(m);
        (void)dbus::ReadPropertiesChanged(m);
        (void)dbus::ReadStrings(m, 3);
        rest = rest.subspan(length);
    }
    // The same bytes as a bus address.
    (void)dbus::ParseAddress(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
