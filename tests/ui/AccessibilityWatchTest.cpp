// The accessibility status watch against a bus played by the test over a socket pair: what it
// asks and in which order, which answers turn it on, and what hostile bytes do to it. And the
// wire format's reader on its own: addresses, cut and malformed messages.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/AccessibilityWatch.h"
#include "platform/ui/DBusWire.h"

using namespace orbel;
using namespace orbel::plat;

namespace {

// ---- Messages as a bus writes them (little-endian)

struct Writer {
    // Everything written so far. Alignment is counted from the start of this string, so a body
    // built in a Writer of its own stays aligned only if it is placed at a multiple of 8.
    std::string b;
    void Align(size_t n) {
        while (b.size() % n) b += '\0';
    }
    // Pads to a multiple of 4 first, then writes the low byte first: 300 becomes 2C 01 00 00.
    void U32(uint32_t v) {
        Align(4);
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
    }
    // The length leaves out the closing NUL, which is still written.
    void Str(const std::string& s) {
        U32(uint32_t(s.size()));
        b += s;
        b += '\0';
    }
    // Unlike Str, the length is a single byte and nothing is aligned, so a signature can start at
    // any offset.
    void Sig(const std::string& s) {
        b += char(s.size());
        b += s;
        b += '\0';
    }
    // A variant is its value's signature and then the value. From offset 0 that is 01 'b' 00, one
    // byte of padding and four bytes of boolean: 8 in all.
    void VariantBool(bool v) {
        Sig("b");
        U32(v);
    }
};

// One header field for Build. Only type 'u' takes its value from number; the other types take it
// from text.
struct Field {
    uint8_t code;
    char type;  // 's', 'o', 'g' or 'u'; 'v': text is the variant's bytes after its signature
    std::string text;
    uint32_t number = 0;
};

// Puts the header together and appends a finished body. Nothing here compares the body with the
// signature in field 8, so the caller must keep the two in step.
std::string Build(dbus::MessageType type, uint32_t serial, const std::vector<Field>& fields, const std::string& body) {
    Writer w;
    // The byte order mark, the message type, no flags, and protocol version 1.
    w.b = std::string{'l', char(type), 0, 1};
    w.U32(uint32_t(body.size()));
    w.U32(serial);
    // Holds the place of the field array's length, at offset 12, until the fields are written.
    w.U32(0);
    const size_t start = w.b.size();
    for (const Field& f : fields) {
        // Each field starts at a multiple of 8. The padding between fields counts in the array's
        // length.
        w.Align(8);
        w.b += char(f.code);
        w.Sig(std::string(1, f.type));
        if (f.type == 'u') w.U32(f.number);
        else if (f.type == 'v') w.b += f.text;
        else if (f.type == 'g') w.Sig(f.text);
        else w.Str(f.text);
    }
    // Taken before the final padding, which the length must not include. In a Reply the fields end
    // at 31, so the length is 15 and the body starts at 32.
    const auto length = uint32_t(w.b.size() - start);
    std::memcpy(w.b.data() + 12, &length, 4);
    // The body starts at a multiple of 8 even when it is empty, which also keeps the offsets its
    // own Writer aligned to.
    w.Align(8);
    return w.b + body;
}

// Answers a Get: the reply serial in field 5 ties it to the question, and the body is one variant,
// as the signature "v" says.
std::string Reply(uint32_t replyTo, bool on) {
    Writer body;
    body.VariantBool(on);
    return Build(dbus::MessageType::MethodReturn, 100 + replyTo, {{5, 'u', "", replyTo}, {8, 'g', "v"}}, body.b);
}

// The bus's answer when the service asked is not there. It has no body and so no signature field.
std::string ErrorReply(uint32_t replyTo) {
    return Build(dbus::MessageType::Error, 200 + replyTo,
                 {{4, 's', "org.freedesktop.DBus.Error.ServiceUnknown"}, {5, 'u', "", replyTo}}, "");
}

// PropertiesChanged of `interface` with a string property first (skipped), then the booleans.
std::string StatusChanged(const std::string& interface, const std::vector<std::pair<std::string, bool>>& booleans) {
    Writer body;
    body.Str(interface);
    body.U32(0);
    body.Align(8);
    const size_t start = body.b.size();
    body.Align(8);
    body.Str("Note");
    body.Sig("s");
    body.Str("a string property");
    for (const auto& [name, value] : booleans) {
        // Every dictionary entry starts at a multiple of 8, wherever the value before it ended.
        body.Align(8);
        body.Str(name);
        body.VariantBool(value);
    }
    const auto length = uint32_t(body.b.size() - start);
    std::memcpy(body.b.data() + start - 4, &length, 4);
    body.U32(0);  // no invalidated properties
    return Build(dbus::MessageType::Signal, 300,
                 {{1, 'o', "/org/a11y/bus"}, {2, 's', "org.freedesktop.DBus.Properties"}, {3, 's', "PropertiesChanged"},
                  {7, 's', ":1.7"}, {8, 'g', "sa{sv}as"}},
                 body.b);
}

// The three strings are the name, its old owner and its new owner, in that order.
std::string OwnerChanged(const std::string& name, const std::string& owner) {
    Writer body;
    body.Str(name);
    body.Str("");
    body.Str(owner);
    return Build(dbus::MessageType::Signal, 400,
                 {{1, 'o', "/org/freedesktop/DBus"}, {2, 's', "org.freedesktop.DBus"}, {3, 's', "NameOwnerChanged"},
                  {7, 's', "org.freedesktop.DBus"}, {8, 'g', "sss"}},
                 body.b);
}

// ---- The bus's end of the connection

class WatchTest : public testing::Test {
protected:
    // The watch gets one end of the pair and the test plays the bus on the other. Both ends are
    // non-blocking, so a read with nothing to take returns at once and the test stays on one
    // thread.
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        bus = fds[1];
        watch = std::make_unique<a11y::StatusWatch>(fds[0], [this] { ++enabled; });
    }
    // Closes only the bus's end, unless a test has closed it already. The watch goes before the
    // count is cleared, since its callback writes to that count.
    void TearDown() override {
        if (bus >= 0) close(bus);
        bus = -1;
        watch.reset();
        enabled = 0;
    }
    // A new watch and bus for the next case of a table.
    void Reset() {
        TearDown();
        SetUp();
    }

    // Reads until the socket is empty or closed, so the result is everything written since the
    // last read.
    std::string TakeWritten() {
        std::string out;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = recv(bus, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) out.append(chunk, size_t(got));
        return out;
    }
    // Runs the watch in the same call, so its reactions can be checked as soon as this returns. If
    // the watch has closed its end, MSG_NOSIGNAL turns the write into a failed assertion instead
    // of a signal that kills the test program.
    void Send(const std::string& bytes) {
        ASSERT_EQ(send(bus, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        watch->Dispatch();
    }
    // The messages the watch wrote since the last look.
    std::vector<dbus::Message> Calls() {
        // Kept in the fixture because the bodies of the returned messages are spans into these
        // bytes. The next call replaces them, so use the messages before that.
        written = TakeWritten();
        std::vector<dbus::Message> calls;
        std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(written.data()), written.size());
        for (;;) {
            dbus::Message m;
            size_t size = 0;
            // Both a cut and a malformed message end the loop; the check for leftover bytes below
            // then reports either one.
            if (dbus::ReadMessage(rest, 1 << 20, m, size) != dbus::ReadStatus::Done) break;
            calls.push_back(m);
            rest = rest.subspan(size);
        }
        EXPECT_TRUE(rest.empty()) << "bytes left that are no whole message";
        return calls;
    }
    // Authenticates and returns the serials of the two status questions.
    std::vector<uint32_t> Begin() {
        // Nothing has been dispatched yet, so the watch must have sent its authentication when it
        // was constructed.
        const std::string auth = TakeWritten();
        EXPECT_EQ(auth, dbus::AuthExternal(uint32_t(getuid())));
        Send("OK 0123456789abcdef0123456789abcdef\r\n");
        // Must come before Calls: BEGIN is plain text in front of the first message, and the
        // message reader would stop at it.
        EXPECT_EQ(TakeBegin(), "BEGIN\r\n");
        const std::vector<dbus::Message> calls = Calls();
        std::vector<std::string> members;
        std::vector<uint32_t> asked;
        for (const dbus::Message& m : calls) {
            members.push_back(m.member);
            // The serials keep the order of the questions: IsEnabled first, then
            // ScreenReaderEnabled.
            if (m.member == "Get") asked.push_back(m.serial);
        }
        EXPECT_EQ(members, (std::vector<std::string>{"Hello", "AddMatch", "AddMatch", "Get", "Get"}));
        return asked;
    }
    // Takes at most 7 bytes, the length of "BEGIN\r\n", and leaves the messages behind it in the
    // socket for Calls.
    std::string TakeBegin() {
        char begin[7] = {};
        const ssize_t got = recv(bus, begin, sizeof begin, MSG_DONTWAIT);
        return got > 0 ? std::string(begin, size_t(got)) : std::string();
    }
    // Tells whether the watch still puts a descriptor in the wait, and checks on the way that it
    // sets no deadline.
    bool Polled() {
        std::vector<WaitFd> fds;
        std::optional<TimeMs> deadline;
        watch->Prepare(fds, deadline);
        EXPECT_FALSE(deadline) << "the watch never asks to be woken by time";
        return !fds.empty();
    }

    // The test's end of the pair, or -1 once closed.
    int bus = -1;
    int enabled = 0;
    std::string written;
    std::unique_ptr<a11y::StatusWatch> watch;
};

TEST_F(WatchTest, AsksWithoutStartingTheServiceAndFollowsTheStatus) {
    const std::vector<uint32_t> asked = Begin();
    ASSERT_EQ(asked.size(), 2u);
    // Both off: it keeps watching, with only its descriptor in the wait.
    Send(Reply(asked[0], false) + Reply(asked[1], false));
    EXPECT_EQ(enabled, 0);
    EXPECT_TRUE(watch->Watching());
    EXPECT_TRUE(Polled());
    // Another interface's change, and a change of the status to off, are not a start.
    Send(StatusChanged("org.example.Other", {{"IsEnabled", true}}));
    Send(StatusChanged("org.a11y.Status", {{"IsEnabled", false}}));
    EXPECT_EQ(enabled, 0);
    // Turned on: said once, and the watch is closed.
    Send(StatusChanged("org.a11y.Status", {{"ScreenReaderEnabled", false}, {"IsEnabled", true}}));
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(watch->Watching());
    EXPECT_FALSE(Polled());
    // Dispatching a closed watch must do nothing, and above all not report a second time.
    watch->Dispatch();
    EXPECT_EQ(enabled, 1);
}

TEST_F(WatchTest, TheQuestionsAreGetsOfTheStatusThatStartNothing) {
    // Drops the authentication line, which Begin checks in the other tests.
    TakeWritten();
    Send("OK 0123456789abcdef0123456789abcdef\r\n");
    TakeBegin();
    const std::vector<dbus::Message> calls = Calls();
    // Hello, two AddMatch and two Get; the indexes below rely on this order.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].path, "/org/freedesktop/DBus");
    EXPECT_EQ(calls[1].signature, "s");
    // If the strings can't be read, the fallback is one empty string, so the search fails the test
    // instead of reading past the end.
    EXPECT_NE(dbus::ReadStrings(calls[1], 1).value_or(std::vector<std::string>{""})[0].find(
                  "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'"),
              std::string::npos);
    std::vector<std::string> properties;
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_EQ(calls[i].interface, "org.freedesktop.DBus.Properties");
        EXPECT_EQ(calls[i].path, "/org/a11y/bus");
        const auto args = dbus::ReadStrings(calls[i], 2);
        ASSERT_TRUE(args);
        EXPECT_EQ((*args)[0], "org.a11y.Status");
        properties.push_back((*args)[1]);
    }
    EXPECT_EQ(properties, (std::vector<std::string>{"IsEnabled", "ScreenReaderEnabled"}));
    // The flags byte of the first Get: no reply wanted is off, no auto-start is on.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    size_t at = 0;
    // Steps over Hello and both AddMatch to the start of the first Get. The flags are the third
    // byte of a message, after the byte order and the type.
    for (int i = 0; i < 3; ++i) {
        dbus::Message m;
        size_t size = 0;
        ASSERT_EQ(dbus::ReadMessage(bytes.subspan(at), 1 << 20, m, size), dbus::ReadStatus::Done);
        at += size;
    }
    EXPECT_EQ(bytes[at + 2], dbus::kNoAutoStart);
}

TEST_F(WatchTest, AnswersThatTurnItOn) {
    const struct {
        const char* what;
        bool errors;              // the service is not running: both questions fail
        bool screenReaderOn;      // the second answer is on
    } cases[] = {{"the screen reader property on", false, true}, {"the service starts later", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a watch that has not reported yet, as a report closes it.
        Reset();
        const std::vector<uint32_t> asked = Begin();
        ASSERT_EQ(asked.size(), 2u);
        if (!c.errors) {
            Send(Reply(asked[0], false) + Reply(asked[1], c.screenReaderOn));
        } else {
            Send(ErrorReply(asked[0]) + ErrorReply(asked[1]));
            // Failed questions neither report nor end the watch, which goes on to react to the
            // owner change below.
            EXPECT_EQ(enabled, 0);
            // Another name's owner is nothing; the service's new owner is asked again.
            Send(OwnerChanged("org.example.Other", ":1.4"));
            EXPECT_TRUE(Calls().empty());
            Send(OwnerChanged("org.a11y.Bus", ":1.5"));
            std::vector<uint32_t> again;
            for (const dbus::Message& m : Calls()) again.push_back(m.serial);
            ASSERT_EQ(again.size(), 2u);
            Send(Reply(asked[0], true));  // a late answer to an old question is no news
            EXPECT_EQ(enabled, 0);
            // Only the second of the new questions is answered: one property that is on is enough,
            // without waiting for the other.
            Send(Reply(again[1], true));
        }
        EXPECT_EQ(enabled, 1);
        EXPECT_FALSE(watch->Watching());
    }
}

TEST_F(WatchTest, HostileBusesEndTheWatchWithoutHarm) {
    // With no fields and no body this is the bare 16-byte header, whose body length sits at offset
    // 4. The gigabyte never arrives, so the watch has to refuse on the announced length alone.
    std::string big = Build(dbus::MessageType::Signal, 9, {}, "");
    const uint32_t huge = 1u << 30;
    std::memcpy(big.data() + 4, &huge, 4);  // a body of a gigabyte announced
    std::string nested;
    // Each level is the signature "v" of the variant inside it. The explicit size of 3 keeps the
    // NUL, where a plain literal would end.
    for (int i = 0; i < 100; ++i) nested += std::string("\x01v\0", 3);
    // The innermost value, a single byte, so the nesting is complete and only its depth is
    // unusual.
    nested += std::string("\x01y\0\x05", 4);
    const struct {
        const char* what;
        // Whether the bytes come after a finished handshake or in place of the bus's answer to the
        // authentication.
        bool authenticated;
        std::string bytes;
    } cases[] = {
        {"authentication refused", false, "REJECTED EXTERNAL\r\n"},
        {"an endless authentication line", false, std::string(a11y::StatusWatch::kMaxAuthLine + 10, 'O')},
        {"a gigabyte announced", true, big},
        {"not a message", true, std::string(32, 'x')},
        {"a field of the wrong type", true, Build(dbus::MessageType::MethodReturn, 5, {{5, 's', "3"}}, "")},
        {"a header field of variants nested 100 deep", true, Build(dbus::MessageType::Signal, 5, {{20, 'v', nested}}, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.authenticated) Begin();
        // Starts after the handshake, so only what the hostile bytes cause is captured.
        testing::internal::CaptureStderr();
        Send(c.bytes);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(watch->Watching());
        EXPECT_EQ(enabled, 0);
        // Position 0 means the output starts with the prefix. Silence fails too, since nothing is
        // found in an empty string.
        EXPECT_EQ(said.find("accessibility: "), 0u) << "said why: " << said;
    }
}

TEST_F(WatchTest, TakesMessagesInAnyPiecesAndEndsQuietlyWhenTheBusGoes) {
    const std::vector<uint32_t> asked = Begin();
    ASSERT_EQ(asked.size(), 2u);
    const std::string answers = Reply(asked[0], false) + Reply(asked[1], true);
    // Stops one byte short of the end. Each reply is 40 bytes, so the first, which says off, is
    // complete at i = 39, and the loop ends at i = 78 with the second still lacking a byte.
    for (size_t i = 0; i + 1 < answers.size(); ++i) {
        Send(answers.substr(i, 1));
        ASSERT_EQ(enabled, 0) << "on before the whole answer, at byte " << i;
        ASSERT_TRUE(watch->Watching());
    }
    Send(answers.substr(answers.size() - 1));
    EXPECT_EQ(enabled, 1);

    Reset();
    // Also reads everything the watch wrote, so closing the bus's end looks like a plain end of
    // stream and not a reset connection.
    Begin();
    close(bus);
    // Keeps TearDown from closing the same descriptor number again, which might belong to
    // something else by then.
    bus = -1;
    testing::internal::CaptureStderr();
    watch->Dispatch();
    // A bus that goes away is a normal end and stays silent, unlike the malformed input above,
    // which must give a reason.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(watch->Watching());
}

// ---- The wire format on its own

TEST(DBusWire, AddressesGiveTheirUnixSockets) {
    using A = dbus::UnixAddress;
    // Entries are separated by ';' and give their sockets in order. One that is not a usable Unix
    // socket gives nothing and does not spoil its neighbours, as the tcp entry shows. The flag is
    // true for abstract names.
    const struct {
        const char* address;
        std::vector<A> sockets;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
        {"unix:abstract=/tmp/dbus-x,guid=0123", {{"/tmp/dbus-x", true}}},
        {"tcp:host=localhost,port=1;unix:path=/a%20b", {{"/a b", false}}},
        {"unix:path=/a;unix:path=/b", {{"/a", false}, {"/b", false}}},
        {"unix:path=/a%2", {}},                     // a cut escape
        {"unix:path=/a%00b", {}},                   // a NUL in the path
        {"unix:path=/a,path=/b", {}},               // two sockets in one entry
        {"unix:path", {}},
        {"unix:guid=1", {}},
        {"", {}},
        {";;unix:path=", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(dbus::ParseAddress(c.address), c.sockets) << c.address;
    EXPECT_TRUE(dbus::ParseAddress("unix:path=/" + std::string(200, 'a')).empty()) << "longer than a socket path";
    // The user id is sent as the hex codes of its decimal digits: 1000 is "1000", hence 31 30 30
    // 30. The size of 25 counts the leading NUL.
    EXPECT_EQ(dbus::AuthExternal(1000), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
}

TEST(DBusWire, EveryCutOfAMessageIsIncompleteAndItsWholeIsRead) {
    const std::string whole = StatusChanged("org.a11y.Status", {{"IsEnabled", true}});
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
    dbus::Message m;
    size_t size = 0;
    // Starts at 0 bytes, so an empty buffer also counts as incomplete and not as an error.
    for (size_t n = 0; n < whole.size(); ++n)
        ASSERT_EQ(dbus::ReadMessage(bytes.first(n), 1 << 16, m, size), dbus::ReadStatus::Incomplete) << n;
    ASSERT_EQ(dbus::ReadMessage(bytes, 1 << 16, m, size), dbus::ReadStatus::Done);
    EXPECT_EQ(size, whole.size());
    EXPECT_EQ(m.sender, ":1.7");
    const auto changed = dbus::ReadPropertiesChanged(m);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->interface, "org.a11y.Status");
    // The string property in front of the boolean is stepped over and not listed.
    EXPECT_EQ(changed->booleans, (std::vector<std::pair<std::string, bool>>{{"IsEnabled", true}}));
    // Over the limit: refused before its bytes are there.
    EXPECT_EQ(dbus::ReadMessage(bytes.first(16), whole.size() - 1, m, size), dbus::ReadStatus::Invalid);
    // A body that says less than its signature: no value.
    m.body = m.body.first(m.body.size() - 4);
    // The 4 bytes cut off are the count of invalidated properties at the very end. The boolean
    // before them is whole, yet nothing is returned: a body is read completely or not at all.
    EXPECT_FALSE(dbus::ReadPropertiesChanged(m));
    // A boolean that is neither 0 nor 1.
    Writer two;
    two.Sig("b");
    two.U32(2);
    const std::string odd = Build(dbus::MessageType::MethodReturn, 7, {{5, 'u', "", 1}, {8, 'g', "v"}}, two.b);
    // The message itself is well formed, so it reads as Done; the value 2 is refused only when the
    // variant is read as a boolean.
    ASSERT_EQ(dbus::ReadMessage({reinterpret_cast<const uint8_t*>(odd.data()), odd.size()}, 1 << 16, m, size),
              dbus::ReadStatus::Done);
    EXPECT_FALSE(dbus::ReadVariantBoolean(m));
}

}  // namespace
