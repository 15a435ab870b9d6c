// Where the scale comes from: ORBEL_SCALE, then Xft.dpi, then 1; quarters; bad values reported
// once and skipped; the zoom steps.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/ScreenScale.h"

using namespace orbel;

namespace orbel_test {
namespace {

using namespace plat;

// Table-driven checks of the functions that turn text into a screen scale, working outward from
// the parsers. ParseScale and ParseDpiScale are fed strings directly, FindResource is tried on
// resource text, and ChooseScreenScale is then run on both sources together, with its stderr
// captured so that the reports can be compared as well as the result. ZoomStep is checked last, on
// plain numbers. The two parser tests share this row type.
struct ScaleCase {
    const char* text;
    double expected;  // 0: refused
};

TEST(ScreenScale, ParseScaleTakesPlainDecimalsUpToEightInQuarters) {
    const ScaleCase cases[] = {
        {"1", 1},      {"2", 2},        {"1.25", 1.25}, {"1.5", 1.5},   {"3", 3},       {"8", 8},
        {"1.1", 1},    {"1.125", 1.25}, {"1.3", 1.25},  {"1.4", 1.5},   {"0.25", 0.25}, {"0.2", 0.25},
        {"007", 7},    {"2.0", 2},      {"0", 0},       {"0.1", 0},     {"8.01", 0},    {"9", 0},
        {"-1", 0},     {"+2", 0},       {"2e0", 0},     {"inf", 0},     {"nan", 0},     {" 2", 0},
        {"2 ", 0},     {"2.", 0},       {".5", 0},      {"1..5", 0},    {"1,5", 0},     {"", 0},
        {"0x2", 0},    {"2\n", 0},      {"99999999999999999999", 0},
        {"1.00000000000000000000000000000000000000001", 0},  // longer than any scale anyone means
    };
    for (const auto& c : cases) {
        // The quotes make rows such as " 2", "2 " and the empty string readable in a failure
        // trace.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto scale = ParseScale(c.text);
        if (c.expected == 0) {
            // The streamed value is evaluated just when the expectation fails, which is when scale
            // holds something to dereference.
            EXPECT_FALSE(scale.has_value()) << *scale;
        } else {
            // ASSERT leaves the test here, so the next line can't dereference an empty result; the
            // remaining rows are then not run.
            ASSERT_TRUE(scale.has_value());
            // Exact comparison of doubles works because quarters have an exact binary form.
            EXPECT_EQ(*scale, c.expected);
        }
    }
}

// For example, 110 / 96 is about 1.146, or 4.58 quarters, which rounds to 5 and gives 1.25; 100
// gives 4.17 quarters and so 1. 10 gives 0.42 quarters, rounds to nothing and is refused.
TEST(ScreenScale, DpiIsDividedBy96AndRoundedToQuarters) {
    const ScaleCase cases[] = {
        {"96", 1},   {"120", 1.25}, {"144", 1.5}, {"192", 2}, {"288", 3}, {"96.0", 1}, {"110", 1.25},
        {"100", 1},  {"768", 8},    {"24", 0.25}, {"0", 0},   {"10", 0},  {"800", 0},  {"-96", 0},
        {"96dpi", 0}, {"", 0},      {"1e9", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto scale = ParseDpiScale(c.text);
        if (c.expected == 0) {
            EXPECT_FALSE(scale.has_value());
        } else {
            ASSERT_TRUE(scale.has_value());
            EXPECT_EQ(*scale, c.expected);
        }
    }
}

TEST(ScreenScale, FindsTheEntryInAResourceDatabase) {
    EXPECT_EQ(FindResource("Xft.dpi:\t192\n", "Xft.dpi"), "192");
    // Blanks on both sides of the value are dropped, and the entry is found between others.
    EXPECT_EQ(FindResource("*background:\tgrey\nXft.dpi:  144 \nXft.hinting:\t1\n", "Xft.dpi"), "144");
    // The last entry wins, as in the database; look-alike names do not count.
    EXPECT_EQ(FindResource("Xft.dpi:\t96\nXft.dpi:\t192", "Xft.dpi"), "192");
    EXPECT_FALSE(FindResource("Xft.dpix:\t192\nXXft.dpi:\t192\nXft*dpi:\t192\n", "Xft.dpi"));
    EXPECT_FALSE(FindResource("", "Xft.dpi"));
    EXPECT_FALSE(FindResource("Xft.dpi 192\n", "Xft.dpi"));
    // An entry without a value is found and yields an empty string, unlike the missing entries
    // above, which yield no result; the carriage return is not part of the value.
    EXPECT_EQ(FindResource("Xft.dpi:\r\n", "Xft.dpi"), "");
    // A long database with the entry at its end is still read.
    std::string big(1 << 20, 'x');
    big += "\nXft.dpi:\t120\n";
    EXPECT_EQ(FindResource(big, "Xft.dpi"), "120");
}

TEST(ScreenScale, FirstGoodSourceWinsAndBadOnesAreReportedOnce) {
    struct Case {
        const char* environment;
        const char* resources;
        double scale;
        bool fromEnvironment;
        bool reported;
    } cases[] = {
        {nullptr, nullptr, 1, false, false},
        {"", "Xft.dpi:\t192\n", 2, false, false},        // set but empty: as unset
        {"1.5", "Xft.dpi:\t192\n", 1.5, true, false},
        {nullptr, "Xft.dpi:\t144\n", 1.5, false, false},
        {"zoom", "Xft.dpi:\t192\n", 2, false, true},     // bad: skipped, the next source decides
        {"-2", nullptr, 1, false, true},
        {nullptr, "Xft.dpi:\tlots\n", 1, false, true},
        {"12", "Xft.dpi:\t5000\n", 1, false, true},
        {nullptr, "Xft.hinting:\t1\n", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment ? c.environment : "(unset)") + " / " +
                     (c.resources ? c.resources : "(none)"));
        testing::internal::CaptureStderr();
        // What has been reported is remembered between calls, so a new row needs a bad value that
        // no other row or test here uses; a repeated one may print nothing and fail the check of
        // reported.
        const ScaleChoice choice = ChooseScreenScale(c.environment, c.resources);
        const std::string first = testing::internal::GetCapturedStderr();
        EXPECT_EQ(choice.scale, c.scale);
        EXPECT_EQ(choice.fromEnvironment, c.fromEnvironment);
        EXPECT_EQ(!first.empty(), c.reported) << first;
        // The same bad value again says nothing more.
        testing::internal::CaptureStderr();
        ChooseScreenScale(c.environment, c.resources);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Each report says what its source expects: a dpi for Xft.dpi (2 is a scale, not a dpi), the
// accepted range of scales for ORBEL_SCALE, for values out of range as well as for words.
TEST(ScreenScale, TheReportSaysWhatIsExpected) {
    const struct {
        const char* environment;
        const char* resources;
        const char* says;
    } cases[] = {
        {nullptr, "Xft.dpi:\t2\n", "orbel: ignoring Xft.dpi value \"2\": a dpi from 24 to 768 is expected, such as 96 or 192"},
        {nullptr, "Xft.dpi:\t6000\n", "orbel: ignoring Xft.dpi value \"6000\": a dpi from 24 to 768 is expected"},
        {"9.5", nullptr, "orbel: ignoring ORBEL_SCALE value \"9.5\": a decimal scale from 0.25 to 8 is expected, such as 1.25 or 2"},
        {"0.1", nullptr, "orbel: ignoring ORBEL_SCALE value \"0.1\": a decimal scale from 0.25 to 8 is expected"},
        {"big", nullptr, "orbel: ignoring ORBEL_SCALE value \"big\": a decimal scale from 0.25 to 8 is expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        testing::internal::CaptureStderr();
        ChooseScreenScale(c.environment, c.resources);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind with position 0 matches just at the start, so a row may give the beginning of a
        // message and leave out its end, as the 6000 row does.
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
    }
}

TEST(ScreenScale, TheReportNamesTheSourceAndShowsNoControlCharacters) {
    testing::internal::CaptureStderr();
    ChooseScreenScale("2\x1b[31m", nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    // Without this check an empty output would pass the next one.
    EXPECT_NE(said.find("ORBEL_SCALE"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
}

TEST(ScreenScale, ZoomMovesByQuartersBetweenOneAndFour) {
    // Starting points outside 1 to 4 are kept when the step leads further away (0.5 down, 6 up)
    // and land on the nearer limit when it leads back: 0.5 up gives 1, not 0.75, and 6 down gives
    // 4, not 5.75.
    const struct {
        double from;
        int direction;
        double to;
    } cases[] = {
        {1, +1, 1.25}, {1.25, +1, 1.5}, {3.75, +1, 4}, {4, +1, 4},  {1, -1, 1},   {1.5, -1, 1.25},
        {2, -1, 1.75}, {4, -1, 3.75},   {0.5, +1, 1},  {0.5, -1, 0.5}, {6, +1, 6}, {6, -1, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

}  // namespace
}  // namespace orbel_test
