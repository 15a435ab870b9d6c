#pragma once
// The screen's scale: how many device pixels one 96-dpi unit of a form description takes.
// One scale serves the whole program. It comes from, first match wins:
//   1. ORBEL_SCALE, a positive decimal of at most 8 ("1.25", "2");
//   2. the X resource database's Xft.dpi divided by 96;
//   3. 1.
// Scales are rounded to quarters. Both sources are outside input: a value that is not a plain
// positive decimal, or lies out of range, is reported once on standard error and ignored.
// The functions here are pure apart from that report; they include no X header.
#include <optional>
#include <string>
#include <string_view>

namespace orbel {

namespace plat {

inline constexpr double MinScale = 0.25;
inline constexpr double MaxScale = 8.0;
// The range that zooming a running program (Ctrl+Plus / Ctrl+Minus) moves within.
inline constexpr double MinZoom = 1.0;
inline constexpr double MaxZoom = 4.0;

// What the two sources expect, as messages about a bad value say it.
inline constexpr std::string_view ScaleExpected = "a decimal scale from 0.25 to 8 is expected, such as 1.25 or 2";
inline constexpr std::string_view DpiExpected = "a dpi from 24 to 768 is expected, such as 96 or 192 (96 is scale 1)";

// The nearest quarter (halves round up).
double RoundToQuarter(double value);

// A scale from its text: digits with an optional fraction ("2", "1.25"), at most 8, not
// rounding to 0. Anything else (signs, exponents, "inf", spaces, an empty fraction) is none.
std::optional<double> ParseScale(std::string_view text);

// The scale for an Xft.dpi value: the same decimal form, dpi / 96 rounded to quarters, within
// MinScale .. MaxScale.
std::optional<double> ParseDpiScale(std::string_view dpi);

// The value of the entry `name` ("Xft.dpi") in a resource database string as the X server
// keeps it (lines "name:\tvalue"); the last entry wins, as in the database. None when absent.
std::optional<std::string_view> FindResource(std::string_view database, std::string_view name);

// What the scale sources say, in order. `environment` is ORBEL_SCALE (null: unset or empty),
// `resources` the resource database string (null: none). A bad value is reported once per
// distinct text and then skipped, so the next source decides.
struct ScaleChoice {
    double scale = 1.0;
    bool fromEnvironment = false;  // ORBEL_SCALE decided: changes of Xft.dpi do not matter
};
ScaleChoice ChooseScreenScale(const char* environment, const char* resources);

// The same, reading ORBEL_SCALE from the environment.
ScaleChoice ChooseScreenScale(const char* resources);

// The next step of zooming from `current`: one quarter up or down within MinZoom .. MaxZoom. A
// scale outside that range stays where it is when the step would lead further away.
double ZoomStep(double current, int direction);

}  // namespace plat

}  // namespace orbel
