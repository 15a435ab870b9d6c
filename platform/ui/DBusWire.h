#pragma once
// The little of the message bus's wire format that watching the desktop's accessibility status
// takes: the session bus's address, method calls with string arguments, and reading messages
// (header fields, and a body's booleans, strings and variants). Everything read comes from
// another process: sizes, offsets, nesting and types are checked before use, and a message is
// never read beyond the bytes given or a size limit. Plain C++, no bus library.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbel {

namespace plat::dbus {

// A unix socket a bus listens on: a path, or a name in the abstract namespace.
struct UnixAddress {
    std::string path;
    bool abstract = false;
    bool operator==(const UnixAddress&) const = default;
};

// The unix entries of a bus address ("unix:path=/run/user/1000/bus;unix:abstract=..."), with
// %-escapes undone, in the order given; entries of other transports or that are malformed are
// left out, and so are paths longer than a socket address holds.
std::vector<UnixAddress> ParseAddress(std::string_view address);

// The first line of the EXTERNAL authentication for a user id (the NUL byte that opens the
// conversation included).
std::string AuthExternal(uint32_t uid);

enum class MessageType : uint8_t { Invalid = 0, MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };
inline constexpr uint8_t kNoReplyExpected = 0x1;
inline constexpr uint8_t kNoAutoStart = 0x2;

// A method call in little-endian order whose arguments are all strings (signature "s...").
std::string MethodCall(uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member,
                       std::initializer_list<std::string_view> args = {}, uint8_t flags = 0);

// One message as read: the header's fields and the body's bytes (a view into the bytes given).
struct Message {
    MessageType type = MessageType::Invalid;
    bool bigEndian = false;
    uint32_t serial = 0;
    uint32_t replySerial = 0;  // 0: none
    std::string path, interface, member, errorName, sender, signature;
    std::span<const uint8_t> body;
};

enum class ReadStatus { Incomplete, Done, Invalid };
// Reads the message that starts at data[0]. Done: `out` holds it and `size` is its whole length.
// Incomplete: more bytes are needed (`size`, when known from the fixed header, is the length it
// will have). Invalid: malformed, or longer than limit bytes.
ReadStatus ReadMessage(std::span<const uint8_t> data, size_t limit, Message& out, size_t& size);

// Bodies of the few messages the watcher reads. Each gives nothing when the signature is not
// the one expected or the bytes do not hold it.
// The first `count` values of a body that begins with that many strings ("s" or "o").
std::optional<std::vector<std::string>> ReadStrings(const Message& m, size_t count);
// The body of a property's Get reply, one variant: its value when it holds a boolean.
std::optional<bool> ReadVariantBoolean(const Message& m);
// org.freedesktop.DBus.Properties.PropertiesChanged ("sa{sv}as"): the interface and the changed
// properties that are booleans (values of other types are skipped).
struct ChangedProperties {
    std::string interface;
    std::vector<std::pair<std::string, bool>> booleans;
};
std::optional<ChangedProperties> ReadPropertiesChanged(const Message& m);

}  // namespace plat::dbus

}  // namespace orbel
