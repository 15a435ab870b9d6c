// Sections: addresses and authentication - writing - the cursor - reading messages - bodies
#include "platform/ui/DBusWire.h"

#include <sys/un.h>

#include <bit>
#include <cstring>

namespace orbel {

namespace plat::dbus {

namespace {

// Values nest at most this deep (arrays, structs and variants together), as the bus itself
// allows; it bounds the recursion hostile bytes can cause.
constexpr int kMaxDepth = 64;
// One byte of sun_path stays spare, for the NUL that ends a path or the NUL that begins an
// abstract name.
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// Gives -1 for anything that is not a hex digit, which Unescape tests by sign before it combines
// the two halves.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes %XX escapes; nothing for a broken escape.
std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Both digits must be there: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41"
        // passes.
        if (i + 2 >= value.size()) return std::nullopt;
        const int hi = HexValue(value[i + 1]), lo = HexValue(value[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "%2f" gives 2 * 16 + 15 = 47, a slash. The loop's own ++i steps over the third
        // character, so i moves by two here.
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace

// ---- Addresses and authentication ---------------------------------------------------------------

std::vector<UnixAddress> ParseAddress(std::string_view address) {
    std::vector<UnixAddress> out;
    while (!address.empty()) {
        const size_t semicolon = address.find(';');
        std::string_view entry = address.substr(0, semicolon);
        // The npos test matters: npos + 1 wraps to 0, so substr would hand back the whole address
        // again and the loop would not end.
        address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
        if (entry.substr(0, 5) != "unix:") continue;
        entry.remove_prefix(5);
        std::optional<UnixAddress> found;
        bool broken = false;
        while (!entry.empty()) {
            const size_t comma = entry.find(',');
            const std::string_view pair = entry.substr(0, comma);
            entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
            const size_t equals = pair.find('=');
            // A pair without '=' spoils the whole entry, even when a good path came before it. The
            // break leaves only this entry's loop; the next entry is still read.
            if (equals == std::string_view::npos) {
                broken = true;
                break;
            }
            const std::string_view key = pair.substr(0, equals);
            if (key != "path" && key != "abstract") continue;  // guid and others say nothing of the socket
            std::optional<std::string> value = Unescape(pair.substr(equals + 1));
            // The length is checked after unescaping, since an escape of three characters becomes
            // one byte of the path. A second path or abstract key also spoils the entry, as it
            // would leave two sockets to choose from.
            if (!value || value->empty() || value->size() > kMaxSocketPath || value->find('\0') != std::string::npos ||
                found) {
                broken = true;
                break;
            }
            found = UnixAddress{std::move(*value), key == "abstract"};
        }
        // An entry may have no broken pair and still name no socket, for example when it holds
        // only a guid; it adds nothing.
        if (found && !broken) out.push_back(std::move(*found));
    }
    return out;
}

std::string AuthExternal(uint32_t uid) {
    static constexpr char kHex[] = "0123456789abcdef";
    // The length is given because the text starts with a NUL: built from the pointer alone, the
    // string would be empty. The count is 1 + "AUTH " (5) + "EXTERNAL " (9) = 15.
    std::string line("\0AUTH EXTERNAL ", 15);
    // The id goes out as the hex of its decimal digits' characters, not of the number: 1000
    // becomes "1000" and then 31303030.
    for (const char c : std::to_string(uid)) {
        line += kHex[uint8_t(c) >> 4];
        line += kHex[uint8_t(c) & 15];
    }
    return line + "\r\n";
}

// ---- Writing ------------------------------------------------------------------------------------

namespace {

// Little-endian values appended with the alignment the format asks for; offsets count from the
// message's first byte (the body starts on an 8-byte boundary, so that holds for it too).
struct Writer {
    std::string bytes;
    // Pads with zeros to the next multiple of n, which must not be 0: with 13 bytes written,
    // Align(8) adds 3. The cursor refuses padding that is not zero.
    void Align(size_t n) {
        while (bytes.size() % n) bytes += '\0';
    }
    void Byte(uint8_t v) { bytes += char(v); }
    void U32(uint32_t v) {
        Align(4);
        for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i) & 0xFF);
    }
    // Overwrites four bytes already written, without aligning or growing, so a placeholder from
    // U32 must stand at that offset.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i) & 0xFF);
    }
    // The length leaves out the closing NUL: "abc" is 03 00 00 00, the three letters, then 00.
    void String(std::string_view s) {
        U32(uint32_t(s.size()));
        bytes += s;
        bytes += '\0';
    }
    // Unlike String, the length is a single byte, so nothing is aligned and s must not be longer
    // than 255 characters.
    void Signature(std::string_view s) {
        Byte(uint8_t(s.size()));
        bytes += s;
        bytes += '\0';
    }
    // A header field is a struct of a code and a variant, hence the 8-byte start. The code and the
    // one-letter signature take 1 + 3 = 4 bytes, so a string's length follows with no padding.
    void Field(uint8_t code, char type, std::string_view value) {
        Align(8);
        Byte(code);
        Signature(std::string_view(&type, 1));
        if (type == 'g') Signature(value);
        else String(value);
    }
};

}  // namespace

// Written in one pass: 16 fixed bytes, the header fields, padding to 8, then the body. The two
// lengths are known only afterwards, so they start as 0 and are patched at offsets 4 and 12.
std::string MethodCall(uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member,
                       std::initializer_list<std::string_view> args, uint8_t flags) {
    Writer w;
    w.Byte('l');
    w.Byte(uint8_t(MessageType::MethodCall));
    w.Byte(flags);
    w.Byte(1);  // the protocol's version
    w.U32(0);   // the body's length, set below
    w.U32(serial);
    w.U32(0);   // the header fields' length, set below
    const size_t fieldsStart = w.bytes.size();
    w.Field(1, 'o', path);
    w.Field(6, 's', destination);
    w.Field(2, 's', interface);
    w.Field(3, 's', member);
    // One 's' for each argument, so two give "ss". Without arguments there is no body and the
    // field is left out.
    if (args.size() > 0) w.Field(8, 'g', std::string(args.size(), 's'));
    // Must come before the Align below: the padding between fields and body counts in neither
    // length, and ReadMessage works it out again by rounding up.
    w.PatchU32(12, uint32_t(w.bytes.size() - fieldsStart));
    w.Align(8);
    const size_t bodyStart = w.bytes.size();
    for (std::string_view arg : args) w.String(arg);
    w.PatchU32(4, uint32_t(w.bytes.size() - bodyStart));
    return w.bytes;
}

// ---- The cursor ---------------------------------------------------------------------------------

namespace {

// 0 means the character starts no type, closing brackets included; IsBasic relies on that. 'g' and
// 'v' need no alignment because their values begin with a length of one byte.
size_t AlignmentOf(char type) {
    switch (type) {
    case 'y': case 'g': case 'v': return 1;
    case 'n': case 'q': return 2;
    case 'b': case 'i': case 'u': case 'h': case 's': case 'o': case 'a': return 4;
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: return 0;
    }
}

// The types that hold no other value; only these may be the key of a dict entry.
bool IsBasic(char type) { return type != 'a' && type != 'v' && type != '(' && type != '{' && AlignmentOf(type) != 0; }

// Moves i past one complete type of sig; false when there is none there.
bool SkipType(std::string_view sig, size_t& i, int depth) {
    // i may already have moved when this gives false, so callers give up rather than try again
    // from there.
    if (depth > kMaxDepth || i >= sig.size()) return false;
    const char c = sig[i++];
    switch (c) {
    case 'a':
        // A dict entry is accepted only here, right after 'a'; a '{' anywhere else falls to the
        // default case and fails. In "a{sv}" the key 's' must be basic, then 'v' may be any one
        // complete type.
        if (i < sig.size() && sig[i] == '{') {
            ++i;
            if (i >= sig.size() || !IsBasic(sig[i])) return false;
            ++i;
            if (!SkipType(sig, i, depth + 1)) return false;
            return i < sig.size() && sig[i++] == '}';
        }
        return SkipType(sig, i, depth + 1);
    case '(': {
        int members = 0;
        while (i < sig.size() && sig[i] != ')') {
            if (!SkipType(sig, i, depth + 1)) return false;
            ++members;
        }
        // "()" is refused: a struct needs at least one member. The bound is tested before
        // sig[i++], since the loop also stops at the end of sig.
        return members > 0 && i < sig.size() && sig[i++] == ')';
    }
    default: return IsBasic(c) || c == 'v';
    }
}

// Reads values of a message (or its body) with their alignment counted from the first byte.
class Cursor {
public:
    // Keeps a view and copies nothing, so the bytes must outlive the cursor and the string views
    // it gives out.
    Cursor(std::span<const uint8_t> data, bool big) : FData(data), FBig(big) {}

    size_t At() const { return FAt; }
    size_t Size() const { return FData.size(); }

    bool Align(size_t n) {
        // At offset 13 with n = 8 this is (8 - 5) % 8 = 3; the outer % n turns a full step of 8
        // into 0 when the offset is aligned already.
        const size_t pad = (n - FAt % n) % n;
        if (pad > FData.size() - FAt) return false;
        for (size_t i = 0; i < pad; ++i)
            if (FData[FAt + i] != 0) return false;  // padding is zero
        FAt += pad;
        return true;
    }
    bool Bytes(size_t n) {
        // Compared with what is left rather than as FAt + n, which could wrap for a huge n. The
        // subtraction cannot wrap, as FAt never passes the size.
        if (n > FData.size() - FAt) return false;
        FAt += n;
        return true;
    }
    std::optional<uint8_t> Byte() {
        if (FAt >= FData.size()) return std::nullopt;
        return FData[FAt++];
    }
    std::optional<uint32_t> U32() {
        if (!Align(4) || FData.size() - FAt < 4) return std::nullopt;
        uint32_t v = 0;
        // Copied rather than read through a pointer: the offset is aligned within the message, but
        // the buffer itself may start at any address.
        std::memcpy(&v, FData.data() + FAt, 4);
        FAt += 4;
        // Swaps only when the machine's byte order and the message's differ.
        if ((std::endian::native == std::endian::big) != FBig) v = __builtin_bswap32(v);
        return v;
    }
    std::optional<bool> Boolean() {
        const std::optional<uint32_t> v = U32();
        if (!v || *v > 1) return std::nullopt;
        return *v == 1;
    }
    // A string's bytes (length, bytes, a NUL that ends them and no other inside).
    std::optional<std::string_view> String() {
        const std::optional<uint32_t> length = U32();
        return length ? Text(*length) : std::nullopt;
    }
    std::optional<std::string_view> Signature() {
        const std::optional<uint8_t> length = Byte();
        return length ? Text(*length) : std::nullopt;
    }
    // A signature that is exactly one complete type (a variant's).
    std::optional<std::string_view> SingleType(int depth) {
        const std::optional<std::string_view> sig = Signature();
        size_t i = 0;
        // The size test refuses "ss", which holds two types; SkipType itself refuses an empty
        // signature.
        if (!sig || !SkipType(*sig, i, depth) || i != sig->size()) return std::nullopt;
        return sig;
    }

    // Moves past one value of the complete type at sig[i] (and i past its type).
    bool Skip(std::string_view sig, size_t& i, int depth) {
        if (depth > kMaxDepth || i >= sig.size()) return false;
        const char c = sig[i];
        const size_t typeStart = i;
        // The whole type is checked before any of its value is read, so the array and struct cases
        // below can rely on matching brackets. It also leaves i after the type, even when an array
        // turns out to be empty.
        if (!SkipType(sig, i, depth)) return false;
        switch (c) {
        case 'y': return Bytes(1);
        case 'b': return Boolean().has_value();
        case 'n': case 'q': return Align(2) && Bytes(2);
        case 'i': case 'u': case 'h': return U32().has_value();
        case 'x': case 't': case 'd': return Align(8) && Bytes(8);
        case 's': case 'o': return String().has_value();
        case 'g': return Signature().has_value();
        case 'v': {
            // The inner type comes from the message's bytes, so the check of sig has not seen it.
            // Passing depth + 1 is what stops variants nested in variants without end.
            const std::optional<std::string_view> inner = SingleType(depth + 1);
            size_t k = 0;
            return inner && Skip(*inner, k, depth + 1);
        }
        case 'a': {
            const std::optional<uint32_t> length = U32();
            // The element's type is what follows the 'a': for "a{sv}" it is "{sv}".
            const std::string_view element = sig.substr(typeStart + 1, i - typeStart - 1);
            // The padding before the first element is there even for an empty array and is not
            // part of the length, so the cursor aligns first and then compares the length with
            // what remains.
            if (!length || !Align(AlignmentOf(element[0])) || *length > FData.size() - FAt) return false;
            const size_t end = FAt + *length;
            while (FAt < end) {
                size_t k = 0;
                const size_t before = FAt;
                if (element[0] == '{') {
                    // A dict entry: aligned like a struct, its two members in order.
                    if (!Align(8)) return false;
                    k = 1;
                    if (!Skip(element, k, depth + 1) || !Skip(element, k, depth + 1)) return false;
                } else if (!Skip(element, k, depth + 1)) {
                    return false;
                }
                // The loop ends only when FAt reaches end, so an element that took no bytes would
                // repeat forever.
                if (FAt == before) return false;
            }
            // An element may run past the array's length. With "au" and a length of 5, the second
            // value ends at 8, not 5, and the array is refused.
            return FAt == end;
        }
        case '(': {
            if (!Align(8)) return false;
            size_t k = typeStart + 1;
            // Skip moves k past a nested struct together with its bracket, so the ')' found here
            // is this struct's own.
            while (sig[k] != ')')
                if (!Skip(sig, k, depth + 1)) return false;
            return true;
        }
        default: return false;
        }
    }

private:
    std::optional<std::string_view> Text(size_t length) {
        // With 4 bytes left, a length of 3 fits with its NUL and a length of 4 does not. This also
        // keeps start[length] below within the data.
        if (length >= FData.size() - FAt) return std::nullopt;  // the NUL must fit too
        const auto* start = reinterpret_cast<const char*>(FData.data() + FAt);
        const std::string_view text(start, length);
        if (start[length] != '\0' || text.find('\0') != std::string_view::npos) return std::nullopt;
        FAt += length + 1;
        return text;
    }

    std::span<const uint8_t> FData;
    bool FBig;
    // Never greater than FData.size(): each method checks what is left before it advances, and the
    // subtractions above depend on it.
    size_t FAt = 0;
};

}  // namespace

// ---- Reading messages ---------------------------------------------------------------------------

ReadStatus ReadMessage(std::span<const uint8_t> data, size_t limit, Message& out, size_t& size) {
    // Stays 0 until the fixed header has been read and accepted, so Incomplete with size 0 means
    // the length is not known yet.
    size = 0;
    constexpr size_t kFixed = 16;
    if (data.size() < kFixed) return ReadStatus::Incomplete;
    const bool big = data[0] == 'B';
    if ((data[0] != 'l' && !big) || data[3] != 1) return ReadStatus::Invalid;
    // Exactly 16 bytes: 4 skipped and three numbers of 4. These reads cannot fail, which is why
    // their results are used unchecked.
    Cursor fixed(data.first(kFixed), big);
    fixed.Bytes(4);
    const uint32_t bodyLength = *fixed.U32();
    const uint32_t serial = *fixed.U32();
    const uint32_t fieldsLength = *fixed.U32();
    // 64-bit, so lengths near the top of 32 bits cannot wrap round the limit check. Fields of 20
    // bytes end at 36, and (36 + 7) / 8 * 8 puts the body at 40.
    const uint64_t headerEnd = (kFixed + uint64_t(fieldsLength) + 7) / 8 * 8;
    const uint64_t total = headerEnd + bodyLength;
    // Tested before Incomplete is returned, so a caller is not asked to gather more bytes than
    // limit.
    if (total > limit || serial == 0) return ReadStatus::Invalid;
    size = size_t(total);
    if (data.size() < total) return ReadStatus::Incomplete;

    // Filled on the side and moved to out only at the end, so out is untouched unless the result
    // is Done.
    Message m;
    m.type = MessageType(data[1]);
    m.bigEndian = big;
    m.serial = serial;
    // Starts at the message's first byte, not at the fields, because alignment counts from there;
    // it ends before the padding that precedes the body.
    Cursor c(data.first(kFixed + fieldsLength), big);
    c.Bytes(kFixed);
    while (c.At() < c.Size()) {
        if (!c.Align(8)) return ReadStatus::Invalid;
        const std::optional<uint8_t> code = c.Byte();
        const std::optional<std::string_view> type = c.SingleType(1);
        if (!code || !type) return ReadStatus::Invalid;
        std::string* text = nullptr;
        char want = 's';
        switch (*code) {
        case 1: text = &m.path, want = 'o'; break;
        case 2: text = &m.interface; break;
        case 3: text = &m.member; break;
        case 4: text = &m.errorName; break;
        case 7: text = &m.sender; break;
        case 8: text = &m.signature, want = 'g'; break;
        case 5: {
            const std::optional<uint32_t> reply = *type == "u" ? c.U32() : std::nullopt;
            if (!reply || *reply == 0) return ReadStatus::Invalid;
            m.replySerial = *reply;
            // Continues the loop over fields, not the switch: the number is already stored and
            // there is no text to read.
            continue;
        }
        default: break;
        }
        if (text) {
            // A known field must have its expected type, or the read below would take the wrong
            // layout from the bytes.
            if (*type != std::string_view(&want, 1)) return ReadStatus::Invalid;
            const std::optional<std::string_view> value = want == 'g' ? c.Signature() : c.String();
            if (!value) return ReadStatus::Invalid;
            *text = *value;
        } else {
            // Fields we do not use (destination, descriptors, ones added later) are skipped.
            size_t i = 0;
            if (!c.Skip(*type, i, 1)) return ReadStatus::Invalid;
        }
    }
    // An absent field is an empty string or a 0 here, so one that is present but empty counts as
    // missing too.
    const bool required = [&] {
        switch (m.type) {
        case MessageType::MethodCall: return !m.path.empty() && !m.member.empty();
        case MessageType::MethodReturn: return m.replySerial != 0;
        case MessageType::Error: return m.replySerial != 0 && !m.errorName.empty();
        case MessageType::Signal: return !m.path.empty() && !m.interface.empty() && !m.member.empty();
        case MessageType::Invalid: break;
        }
        return true;  // a type added later: read, and left alone by the caller
    }();
    if (!required || (bodyLength > 0 && m.signature.empty())) return ReadStatus::Invalid;
    // The text fields are copies but the body is a view, so the caller's buffer must stay in place
    // while the body is read.
    m.body = data.subspan(size_t(headerEnd), bodyLength);
    out = std::move(m);
    return ReadStatus::Done;
}

// ---- Bodies -------------------------------------------------------------------------------------

std::optional<std::vector<std::string>> ReadStrings(const Message& m, size_t count) {
    if (m.signature.size() < count) return std::nullopt;
    // A body starts on an 8-byte boundary of its message, so offsets counted from its own first
    // byte give the same alignment.
    Cursor c(m.body, m.bigEndian);
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) {
        // Testing one character per value works because 's' and 'o' are whole types; types after
        // the first count are not looked at.
        if (m.signature[i] != 's' && m.signature[i] != 'o') return std::nullopt;
        const std::optional<std::string_view> s = c.String();
        if (!s) return std::nullopt;
        out.emplace_back(*s);
    }
    return out;
}

std::optional<bool> ReadVariantBoolean(const Message& m) {
    if (m.signature != "v") return std::nullopt;
    Cursor c(m.body, m.bigEndian);
    const std::optional<std::string_view> type = c.SingleType(1);
    if (!type || *type != "b") return std::nullopt;
    return c.Boolean();
}

std::optional<ChangedProperties> ReadPropertiesChanged(const Message& m) {
    if (m.signature != "sa{sv}as") return std::nullopt;
    Cursor c(m.body, m.bigEndian);
    ChangedProperties out;
    const std::optional<std::string_view> interface = c.String();
    const std::optional<uint32_t> length = c.U32();
    // As in Cursor::Skip, the padding before the first entry is not part of the length, so Align
    // comes before the comparison.
    if (!interface || !length || !c.Align(8) || *length > c.Size() - c.At()) return std::nullopt;
    out.interface = *interface;
    const size_t end = c.At() + *length;
    while (c.At() < end) {
        const std::optional<std::string_view> name = c.Align(8) ? c.String() : std::nullopt;
        const std::optional<std::string_view> type = name ? c.SingleType(1) : std::nullopt;
        // Covers a failed name as well, since type is left empty when there is no name.
        if (!type) return std::nullopt;
        if (*type == "b") {
            const std::optional<bool> value = c.Boolean();
            if (!value) return std::nullopt;
            out.booleans.emplace_back(std::string(*name), *value);
        } else {
            size_t i = 0;
            if (!c.Skip(*type, i, 2)) return std::nullopt;
        }
    }
    // The last entry must end exactly where the array does; one that ran over would have taken
    // bytes of the list that follows.
    if (c.At() != end) return std::nullopt;
    // The names of properties that changed without their value: read for the check only.
    size_t i = 0;
    if (!c.Skip("as", i, 1)) return std::nullopt;
    return out;
}

}  // namespace plat::dbus

}  // namespace orbel
