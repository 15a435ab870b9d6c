// The checked readers of window properties, with made-up replies (no server needed): any client
// may set the root window's properties to any type, format, count and value.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/Xatom.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/x11/XProperties.h"

using namespace orbel;

namespace orbel_test {
namespace {

using plat::x11::CardinalsOf;
using plat::x11::PropertyReply;
using plat::x11::TextOf;
using plat::x11::WorkAreaOf;

// TextOf gives nullopt for a reply it refuses and an empty string for a valid property without
// content, so the two outcomes stay distinct: zero items with a null pointer is empty text, four
// items with a null pointer is refused.
TEST(X11Properties, ResourceTextIsCheckedForTypeAndFormatAndEndsAtNul) {
    const char text[] = "Xft.dpi:\t192\n";
    // There is no terminator after the Z, so the reply's count of 5 is the only bound; the text
    // still stops at the inner NUL, after three characters.
    const char withNul[] = {'X', 'f', 't', '\0', 'Z'};
    // Xlib hands over format-32 items as longs, whatever the width of long.
    const long longs[] = {1, 2};
    const struct {
        const char* what;
        PropertyReply reply;
        std::optional<std::string> expected;
    } cases[] = {
        {"STRING/8", {XA_STRING, 8, sizeof text - 1, text}, std::string("Xft.dpi:\t192\n")},
        {"empty", {XA_STRING, 8, 0, nullptr}, std::string()},
        {"NUL inside", {XA_STRING, 8, sizeof withNul, withNul}, std::string("Xft")},
        {"format 32", {XA_STRING, 32, 2, longs}, std::nullopt},
        {"type CARDINAL", {XA_CARDINAL, 8, sizeof text - 1, text}, std::nullopt},
        {"no data", {XA_STRING, 8, 4, nullptr}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextOf(c.reply, XA_STRING), c.expected);
    }
}

// Of a database the server holds more of, only whole lines are kept; of a whole one, all.
TEST(X11Properties, ACutResourceDatabaseKeepsWholeLinesOnly) {
    // The first line is 6 bytes with its newline. The tail could be the start of 192, so reading
    // it as 19 would give a wrong value.
    const std::string text = "*a:\t1\nXft.dpi:\t19";
    // The reply only points into the string, which has to outlive it.
    const PropertyReply reply{XA_STRING, 8, text.size(), text.data()};
    EXPECT_EQ(plat::x11::ResourceDatabaseOf(reply, XA_STRING, true), std::string("*a:\t1\n"));
    EXPECT_EQ(plat::x11::ResourceDatabaseOf(reply, XA_STRING, false), text);
    // Without any newline no line is known to be whole, so a cut database comes out empty, though
    // not as nullopt.
    const std::string noLine = "Xft.dpi:\t19";
    EXPECT_EQ(plat::x11::ResourceDatabaseOf({XA_STRING, 8, noLine.size(), noLine.data()}, XA_STRING, true),
              std::string());
    // The NUL ends the text before the cut does, so what precedes it is kept even without a
    // newline.
    const char withNul[] = {'*', 'a', '\0', 'b'};
    EXPECT_EQ(plat::x11::ResourceDatabaseOf({XA_STRING, 8, 4, withNul}, XA_STRING, true), std::string("*a"));
    EXPECT_EQ(plat::x11::ResourceDatabaseOf({XA_CARDINAL, 8, text.size(), text.data()}, XA_STRING, true),
              std::nullopt);
}

// Refused replies and replies without items both give an empty list. Accepted items keep their low
// 32 bits, so -1 becomes 0xFFFFFFFF.
TEST(X11Properties, CardinalsAreCheckedForTypeAndFormatAndReadUnsigned) {
    // Xlib sign-extends format-32 items into longs: 0xFFFFFFFF arrives as -1.
    const long longs[] = {0, 1280, -1, long(0x80000000u) | ~0xFFFFFFFFL};
    // Four shorts take far less room than four longs, so reading them as format 32 would run past
    // the array.
    const short shorts[] = {0, 1, 2, 3};
    const char bytes[] = "abcd";
    const struct {
        const char* what;
        PropertyReply reply;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"CARDINAL/32", {XA_CARDINAL, 32, 4, longs}, {0, 1280, 0xFFFFFFFFu, 0x80000000u}},
        {"none", {XA_CARDINAL, 32, 0, longs}, {}},
        {"format 16", {XA_CARDINAL, 16, 4, shorts}, {}},
        {"format 8", {XA_CARDINAL, 8, 4, bytes}, {}},
        {"odd format", {XA_CARDINAL, 24, 4, longs}, {}},
        {"type STRING", {XA_STRING, 32, 4, longs}, {}},
        {"type INTEGER", {XA_INTEGER, 32, 4, longs}, {}},
        {"no data", {XA_CARDINAL, 32, 4, nullptr}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CardinalsOf(c.reply, XA_CARDINAL), c.expected);
    }
}

// Desktop d owns items 4d to 4d + 3: left, top, width, height. The result holds edges instead, so
// desktop 1 ends at 10 + 1000 = 1010 and 20 + 900 = 920.
TEST(X11Properties, WorkAreaOfTheCurrentDesktopOrTheScreen) {
    const TRect screen{0, 0, 1280, 1024};
    using V = std::vector<uint32_t>;
    const V two = {0, 0, 1280, 1024, 10, 20, 1000, 900};
    const struct {
        const char* what;
        V areas;
        // An empty list stands for a missing current desktop and selects the first area, while an
        // index that is present but past the list selects the screen.
        V current;
        TRect expected;
    } cases[] = {
        {"no properties", {}, {}, screen},
        {"no current desktop: the first", two, {}, screen},
        {"desktop 1", two, {1}, {10, 20, 1010, 920}},
        {"desktop 0xFFFFFFFF", two, {0xFFFFFFFFu}, screen},
        {"desktop 0x3FFFFFFF (4 * (d + 1) wraps in 32 bits)", two, {0x3FFFFFFFu}, screen},
        {"desktop past the list", two, {2}, screen},
        {"list shorter than one area", {10, 20, 1000}, {0}, screen},
        {"second area cut short", {0, 0, 1280, 1024, 10, 20, 1000}, {1}, screen},
        {"empty area", {10, 20, 0, 900}, {0}, screen},
        {"width 0xFFFFFFFF", {10, 20, 0xFFFFFFFFu, 900}, {0}, screen},
        {"left 0xFFFFFFFF", {0xFFFFFFFFu, 20, 100, 900}, {0}, screen},
        {"left 0x7FFFFFFF, width 0x7FFFFFFF", {0x7FFFFFFFu, 0, 0x7FFFFFFFu, 900}, {0}, screen},
        {"off the screen", {5000, 5000, 100, 100}, {0}, screen},
        {"partly off the screen: cut", {1000, 900, 1000, 1000}, {0}, {1000, 900, 1280, 1024}},
    };
    // The large values guard the arithmetic: for 0x3FFFFFFF a 32-bit end index would wrap to 0 and
    // pass a length check, and 0x7FFFFFFF + 0x7FFFFFFF does not fit a signed 32-bit edge. In the
    // last row the edges 2000 and 1900 are cut to 1280 and 1024.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WorkAreaOf(c.areas, c.current, screen), c.expected);
    }
}

}  // namespace
}  // namespace orbel_test
