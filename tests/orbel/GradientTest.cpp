// The gradient's stored text: orientation, stops, notifications, the number syntax and what a
// failed parse leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orbel/Orbel.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

namespace {

// Counts the notifications of one object and remembers their senders.
struct ChangeLog : TObject {
    std::vector<TObject*> senders;
    void Changed(TObject* Sender) { senders.push_back(Sender); }
};

// The defaulted comparison lets whole lists of stops be checked in one expectation.
struct Stop {
    uint32_t position;
    TColor color;
    bool operator==(const Stop&) const = default;
};

// Joins the two parallel arrays index by index. Stops come out in stored order, not sorted by
// position, and Count() must not exceed the length of either array.
std::vector<Stop> StopsOf(const TCoolGradient& g) {
    std::vector<Stop> stops;
    for (uint32_t i = 0; i < g.Count(); ++i) stops.push_back({g.Positions()[i], g.Colors()[i]});
    return stops;
}

class GradientText : public ::testing::Test {
protected:
    // The handler is bound after both members are constructed, so the log starts empty and holds
    // only what a test itself causes.
    GradientText() { gradient.OnChange = TNotifyEvent(&log, &ChangeLog::Changed); }
    // Declared before the gradient and therefore destroyed after it, so the handler's target
    // outlives the object that calls it.
    ChangeLog log;
    TCoolGradient gradient;
};

TEST_F(GradientText, StartsAsHorizontalBlackToBlack) {
    EXPECT_TRUE(gradient.Horizontal());
    EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{0, clBlack}, {1000, clBlack}}));
    // The two initial stops are not reflected in the text, which stays empty until something is
    // assigned.
    EXPECT_EQ(gradient.StoredString(), "");
}

struct ParseCase {
    // Both the input and the text expected back, character for character, including ignored junk.
    const char* text;
    bool horizontal;
    std::vector<Stop> stops;
};

// The parameter comes through WithParamInterface because GradientText already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class GradientParse : public GradientText, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(GradientParse, SetsOrientationAndStopsAndNotifiesTwice) {
    const ParseCase& c = GetParam();
    gradient.SetStoredString(c.text);
    EXPECT_EQ(gradient.Horizontal(), c.horizontal);
    EXPECT_EQ(StopsOf(gradient), c.stops);
    // The next two checks hold the parallel arrays to one length, which StopsOf relies on when it
    // indexes both by Count().
    EXPECT_EQ(gradient.Count(), gradient.Colors().size());
    EXPECT_EQ(gradient.Count(), gradient.Positions().size());
    // The text is not rewritten from the parsed values: a position given as -1 is still -1 here,
    // although it is kept as 0xFFFFFFFF.
    EXPECT_EQ(gradient.StoredString(), c.text);
    // One notification comes from the parse, as ParseAloneNotifiesOnce shows, and the second from
    // the assignment around it.
    EXPECT_EQ(log.senders, (std::vector<TObject*>{&gradient, &gradient}));
}

// The layout is an orientation character, one skipped character, the count, then a position and a
// colour for every stop, with a bullet closing each number. So V•1•500•255• is a vertical gradient
// with one stop at 500 in colour 255.
INSTANTIATE_TEST_SUITE_P(
    Texts, GradientParse,
    ::testing::Values(
        ParseCase{"V•4•0•16644076•500•15523270•501•14930604•1000•15984337•", false,
                  {{0, 16644076}, {500, 15523270}, {501, 14930604}, {1000, 15984337}}},
        ParseCase{"V•0•", false, {}},
        ParseCase{"V•1•500•255•", false, {{500, 255}}},
        // The second character is never looked at.
        ParseCase{"Hx2•0•255•1000•65280•", true, {{0, 255}, {1000, 65280}}},
        // Only an upper-case H is horizontal.
        ParseCase{"h•2•0•255•1000•65280•", false, {{0, 255}, {1000, 65280}}},
        // Text after the last colour's separator is ignored.
        ParseCase{"H•1•7•8•junk without separator", true, {{7, 8}}},
        ParseCase{"H•1•7•8•9•10•", true, {{7, 8}}},
        // A multi-byte first or second character counts as one character.
        ParseCase{"••1•2•3•", false, {{2, 3}}},
        ParseCase{"Hé1•2•3•", true, {{2, 3}}},
        // Positions beyond 1000 and negative positions are kept as unsigned values.
        ParseCase{"V•2•-1•0•2000•0•", false, {{0xFFFFFFFFu, 0}, {2000, 0}}}));

TEST_F(GradientText, EmptyTextKeepsEverythingButNotifiesTwice) {
    gradient.SetStoredString("V•1•500•255•");
    // Drops the two notifications of the setup, so the final count belongs to the empty text
    // alone.
    log.senders.clear();
    gradient.SetStoredString("");
    EXPECT_FALSE(gradient.Horizontal());
    EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{500, 255}}));
    // The stored text is replaced even though nothing was parsed, so after this assignment it no
    // longer describes the stops in effect.
    EXPECT_EQ(gradient.StoredString(), "");
    EXPECT_EQ(log.senders.size(), 2u);
}

TEST_F(GradientText, SameTextAgainParsesAndNotifiesAgain) {
    gradient.SetStoredString("V•1•500•255•");
    gradient.SetStoredString("V•1•500•255•");
    // Two for each assignment: equal text is not skipped.
    EXPECT_EQ(log.senders.size(), 4u);
}

TEST_F(GradientText, ParseAloneNotifiesOnce) {
    gradient.ParseStoredString("H•1•1•2•");
    EXPECT_EQ(log.senders.size(), 1u);
    EXPECT_EQ(gradient.StoredString(), "");  // only the writer stores the text
}

TEST_F(GradientText, WithoutHandlerChangesAreSilent) {
    gradient.OnChange = nullptr;
    EXPECT_NO_THROW(gradient.SetStoredString("V•0•"));
    EXPECT_EQ(gradient.Count(), 0u);
}

// ---- Failures -------------------------------------------------------------------------------------

struct FailCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters
    // and digits.
    const char* name;
    const char* text;
    const char* message;        // the exception's exact message
    bool rangeError;            // else a conversion error
    bool horizontal;            // orientation afterwards
    std::vector<Stop> stops;    // stops afterwards, starting from {0,1},{1000,2}
};

class GradientFailure : public GradientText, public ::testing::WithParamInterface<FailCase> {};

TEST_P(GradientFailure, RaisesKeepsWhatWasReadAndDoesNotNotify) {
    const FailCase& c = GetParam();
    // Gives every case the same known stops, so leftovers show which fields were overwritten
    // before the failure.
    gradient.SetStoredString("V•2•0•1•1000•2•");
    log.senders.clear();
    try {
        gradient.SetStoredString(c.text);
        // Ends the test here, so the checks on what a failure leaves behind run only after an
        // exception.
        FAIL() << "no exception";
    } catch (const ERangeError& e) {
        // The handler that runs shows which type was thrown; the flag confirms that the case
        // expected that type.
        EXPECT_TRUE(c.rangeError);
        EXPECT_EQ(e.Message(), c.message);
    } catch (const EConvertError& e) {
        EXPECT_FALSE(c.rangeError);
        EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_TRUE(log.senders.empty());
    // The rejected text is kept although the parse did not finish, so text and stops can disagree
    // after an error.
    EXPECT_EQ(gradient.StoredString(), c.text);
    EXPECT_EQ(gradient.Horizontal(), c.horizontal);
    EXPECT_EQ(StopsOf(gradient), c.stops);
}

// A missing field or bullet is a range error, a malformed number a conversion error. Values are
// written as they are read: H•2•10•$1G• stores position 10 and then fails, leaving the first stop
// as 10 with its old colour 1. The count takes effect before any stop: H•3•5•6• grows the list to
// three, replaces the first stop, keeps the second and leaves the third black at 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, GradientFailure,
    ::testing::Values(
        FailCase{"SingleCharacter", "H", "count is missing: the text ends (Range check error)", true, true,
                 {{0, 1}, {1000, 2}}},
        FailCase{"NoCountSeparator", "H•2", "count '2' has no '•' after it (Range check error)", true, true,
                 {{0, 1}, {1000, 2}}},
        FailCase{"LastSeparatorMissing", "V•2•0•255•1000•65280",
                 "stop 2 of 2: colour '65280' has no '•' after it (Range check error)", true, false,
                 {{0, 255}, {1000, 2}}},
        FailCase{"FewerStopsThanCount", "H•3•5•6•", "stop 2 of 3: position is missing: the text ends (Range check error)",
                 true, true, {{5, 6}, {1000, 2}, {0, clBlack}}},
        FailCase{"CountShrinksFirst", "H•1•", "stop 1 of 1: position is missing: the text ends (Range check error)",
                 true, true, {{0, 1}}},
        FailCase{"BadCountChangesOnlyOrientation", "H•two•0•1•", "count 'two' is not a valid integer value", false,
                 true, {{0, 1}, {1000, 2}}},
        FailCase{"EmptyField", "V•1••5•", "stop 1 of 1: position '' is not a valid integer value", false, false,
                 {{0, 1}}},
        FailCase{"BadColourAfterGoodPosition", "H•2•10•$1G•", "stop 1 of 2: colour '$1G' is not a valid integer value",
                 false, true, {{10, 1}, {1000, 2}}},
        // A comma where a bullet belongs: the field runs on to the next bullet.
        FailCase{"CommaForBullet", "V•2•0•255,1000•65280•", "stop 1 of 2: colour '255,1000' is not a valid integer value",
                 false, false, {{0, 1}, {1000, 2}}},
        // A field too long to quote whole is cut at a character boundary.
        FailCase{"LongFieldIsCut", "V•1•0•€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€€•",
                 "stop 1 of 1: colour '€€€€€€€€€€€€€€€€€€€€...' is not a valid integer value", false, false, {{0, 1}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(GradientText, CountBeyondTheLimitIsOutOfMemoryBeforeAnyResize) {
    // All three counts are well-formed numbers, so they fail on size and not on syntax. -1 and
    // $FFFFFFFF give the same 32-bit pattern, which the message shows as unsigned.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"H•65537•", "Gradient count 65537 is too large (at most 65536 stops)"},
        {"V•-1•", "Gradient count 4294967295 is too large (at most 65536 stops)"},
        {"H•$FFFFFFFF•", "Gradient count 4294967295 is too large (at most 65536 stops)"},
    };
    for (const auto& c : cases) {
        // Restores the two stops for each turn, so one case cannot influence the next.
        gradient.SetStoredString("V•2•0•1•1000•2•");
        try {
            gradient.SetStoredString(c.text);
            // Records the failure without leaving the loop, so the remaining texts are still
            // tried.
            ADD_FAILURE() << c.text << " was read";
        } catch (const EOutOfMemory& e) {
            // Not "Out of memory": that reads as a real memory failure.
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{0, 1}, {1000, 2}})) << c.text;
    }
    // The limit is inclusive: 65536 stops are accepted and 65537 refused.
    EXPECT_THROW(gradient.SetCount(TCoolGradient::MaxCount + 1), EOutOfMemory);
    EXPECT_NO_THROW(gradient.SetCount(TCoolGradient::MaxCount));
    EXPECT_EQ(gradient.Positions().size(), TCoolGradient::MaxCount);
}

TEST_F(GradientText, SetCountKeepsLeadingStopsAndAddsBlackAtZero) {
    gradient.SetStoredString("V•2•10•11•20•21•");
    gradient.SetCount(3);
    // The new stop goes at the end even though its position 0 is lower than 10 and 20; resizing
    // does not sort.
    EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{10, 11}, {20, 21}, {0, clBlack}}));
    gradient.SetCount(1);
    EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{10, 11}}));
    gradient.SetCount(0);
    EXPECT_EQ(gradient.Colors().data(), nullptr);  // released, not just emptied
    EXPECT_EQ(gradient.Positions().data(), nullptr);
}

// ---- Number syntax --------------------------------------------------------------------------------

struct NumberCase {
    // Must not contain a bullet, which would end the field early.
    const char* field;
    bool valid;
    // Compared as unsigned, so -7 is expected as 0xFFFFFFF9. It is not looked at when the field is
    // invalid.
    uint32_t value;
};

class GradientNumber : public GradientText, public ::testing::WithParamInterface<NumberCase> {};

// Each field is read as the one stop's colour, where every 32-bit pattern is allowed.
TEST_P(GradientNumber, FollowsTheIntegerSyntax) {
    const NumberCase& c = GetParam();
    // Everything around the field is well formed, so a failure can only come from its number: x10
    // is read as V•1•0•x10•.
    const std::string text = std::string("V•1•0•") + c.field + "•";
    if (c.valid) {
        gradient.SetStoredString(text);
        EXPECT_EQ(static_cast<uint32_t>(gradient.Colors()[0]), c.value);
    } else {
        try {
            gradient.SetStoredString(text);
            FAIL() << "accepted '" << c.field << "'";
        } catch (const EConvertError& e) {
            // The message quotes the field as written, spaces included.
            EXPECT_EQ(e.Message(), std::string("stop 1 of 1: colour '") + c.field + "' is not a valid integer value");
        }
    }
}

// Leading spaces are allowed, but not tabs or trailing spaces. A sign is accepted before decimal
// digits only, never before a hexadecimal prefix. Decimals must fit a signed 32-bit integer, while
// hexadecimal reaches $FFFFFFFF. The value counts and not the number of digits: $00000000FF has
// ten digits and is 255, but $100000000 is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, GradientNumber,
    ::testing::Values(NumberCase{"0", true, 0}, NumberCase{"  42", true, 42}, NumberCase{"42 ", false, 0},
                      NumberCase{"+7", true, 7}, NumberCase{"-7", true, 0xFFFFFFF9u}, NumberCase{"007", true, 7},
                      NumberCase{"0x10", true, 16}, NumberCase{"0X10", true, 16}, NumberCase{"x10", true, 16},
                      NumberCase{"X10", true, 16}, NumberCase{"$10", true, 16}, NumberCase{"$aBc", true, 0xABC},
                      NumberCase{" $10", true, 16}, NumberCase{"-$10", false, 0}, NumberCase{"+$10", false, 0},
                      NumberCase{"-2147483648", true, 0x80000000u}, NumberCase{"2147483647", true, 0x7FFFFFFFu},
                      NumberCase{"2147483648", false, 0}, NumberCase{"-2147483649", false, 0},
                      NumberCase{"99999999999999999999", false, 0}, NumberCase{"$FFFFFFFF", true, 0xFFFFFFFFu},
                      NumberCase{"$00000000FF", true, 0xFF}, NumberCase{"$100000000", false, 0},
                      NumberCase{"", false, 0}, NumberCase{" ", false, 0}, NumberCase{"+", false, 0},
                      NumberCase{"-", false, 0}, NumberCase{"$", false, 0}, NumberCase{"0x", false, 0},
                      NumberCase{"+-1", false, 0}, NumberCase{"- 1", false, 0}, NumberCase{"1a", false, 0},
                      NumberCase{"0x1g", false, 0}, NumberCase{"\t1", false, 0}, NumberCase{"1e3", false, 0}));

}  // namespace

// ---- Typed stops ----------------------------------------------------------------------------------

namespace {

// Make writes the stored text exactly: the demo's own normal gradient comes out as its description
// holds it, and every 32-bit pattern reads back to itself.
TEST_F(GradientText, MakeWritesTheStoredTextThatReadsBackToTheSameStops) {
    EXPECT_EQ(TCoolGradient::Make(TGradientOrientation::Vertical,
                                  {{0, 16644076}, {500, 15523270}, {501, 14930604}, {1000, 15984337}}),
              "V•4•0•16644076•500•15523270•501•14930604•1000•15984337•");
    // No stops still gives a count of 0. Empty text would not do, because assigning it leaves the
    // existing stops in place.
    EXPECT_EQ(TCoolGradient::Make(TGradientOrientation::Horizontal, {}), "H•0•");

    // The second case mixes positions out of order, the largest unsigned position and the colours
    // -1 and 0x7FFFFFFF, so a slip between signed and unsigned on the way through the text would
    // show.
    const struct {
        TGradientOrientation orientation;
        std::vector<TGradientStop> stops;
    } cases[] = {
        {TGradientOrientation::Vertical, {{0, clWhite}, {1000, RGB(200, 215, 240)}}},
        {TGradientOrientation::Horizontal, {{0, clNone}, {250, clBtnFace}, {0xFFFFFFFFu, -1}, {2000, 0x7FFFFFFF}}},
        {TGradientOrientation::Horizontal, {{500, clRed}}},
        {TGradientOrientation::Vertical, {}},
    };
    for (const auto& c : cases) {
        // The log grows across turns, so it is emptied for the count of two to apply to this
        // assignment.
        log.senders.clear();
        gradient.SetStops(c.orientation, c.stops);
        EXPECT_EQ(gradient.StoredString(), TCoolGradient::Make(c.orientation, c.stops));
        EXPECT_EQ(gradient.Orientation(), c.orientation);
        // Compared with the original stops and not with the text, which closes the round trip
        // through writing and parsing.
        EXPECT_EQ(gradient.Stops(), c.stops);
        EXPECT_EQ(log.senders.size(), 2u) << "notified as any assignment";
    }
}

TEST_F(GradientText, MakeRefusesMoreStopsThanTheLimit) {
    // One stop over the limit, the smallest list that must be refused.
    const std::vector<TGradientStop> stops(TCoolGradient::MaxCount + 1, TGradientStop{0, clBlack});
    EXPECT_THROW(TCoolGradient::Make(TGradientOrientation::Vertical, stops), EOutOfMemory);
    EXPECT_THROW(gradient.SetStops(TGradientOrientation::Vertical, stops), EOutOfMemory);
    // These are the stops the gradient started with, so SetStops has to refuse the list before it
    // changes them.
    EXPECT_EQ(StopsOf(gradient), (std::vector<Stop>{{0, clBlack}, {1000, clBlack}})) << "unchanged";
}

}  // namespace
