/*
 * Turns outside text into a screen scale in quarter steps, and works out zoom steps.
 * ChooseScreenScale tries the environment text, then the dpi entry that FindResource picks from
 * the resources; each is parsed as a plain decimal, rounded and checked against the limits. A
 * refused text goes to ReportOnce and the next source is tried, down to the default of 1. The one
 * state kept between calls is the set of reported values, guarded by a mutex.
 */
#include "platform/backend/ScreenScale.h"

#include "platform/core/Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <algorithm>

namespace orbel {

namespace plat {

namespace {

// Longer texts are no scale anyone means; they are not parsed at all.
constexpr size_t kMaxNumberText = 32;

// A plain decimal: digits, then optionally '.' and digits.
std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > kMaxNumberText) return std::nullopt;
    size_t digits = 0, dots = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // This scan is stricter than from_chars, which would also take "-1", "1e3" or "inf". A dot
        // must stand between other characters and come once, so "1.5" passes while ".5", "5." and
        // "1.2.3" fail.
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && dots == 0 && i > 0 && i + 1 < text.size()) ++dots;
        else return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, so '.' is the decimal point everywhere.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Each distinct bad value is reported once for the program's life, with what the source
// expects. The set is bounded: a property that keeps changing to new bad values cannot grow it
// without end.
void ReportOnce(std::string_view source, std::string_view value, std::string_view expected) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    // Values that agree in their first 64 bytes count as the same report.
    std::string shown(value.substr(0, 64));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    // Control characters are already replaced, so the newline cannot occur in the shown text and
    // parts it clearly from the source.
    std::string key = std::string(source) + '\n' + shown;
    const std::lock_guard lock(mutex);
    if (reported.count(key) || reported.size() >= 64) return;
    reported.insert(key);
    WriteErrorLine("orbel: ignoring " + std::string(source) + " value \"" + shown + "\": " + std::string(expected));
}

}  // namespace

// 1.125 gives floor(5.0) / 4 = 1.25, and 1.1 gives floor(4.9) / 4 = 1.
double RoundToQuarter(double value) { return std::floor(value * 4.0 + 0.5) / 4.0; }

std::optional<double> ParseScale(std::string_view text) {
    const auto value = ParseDecimal(text);
    // The upper limit is tested before rounding, so 8.1 is refused although it would round to 8.
    // The lower one is tested after it: 0.125 rounds up to 0.25 and passes, 0.1 rounds to 0 and
    // fails.
    if (!value || *value > MaxScale) return std::nullopt;
    const double scale = RoundToQuarter(*value);
    if (scale < MinScale) return std::nullopt;
    return scale;
}

std::optional<double> ParseDpiScale(std::string_view dpi) {
    const auto value = ParseDecimal(dpi);
    if (!value) return std::nullopt;
    // 110 dpi is 1.146, which rounds to 1.25.
    const double scale = RoundToQuarter(*value / 96.0);
    if (scale < MinScale || scale > MaxScale) return std::nullopt;
    return scale;
}

std::optional<std::string_view> FindResource(std::string_view database, std::string_view name) {
    std::optional<std::string_view> found;
    while (!database.empty()) {
        const size_t end = database.find('\n');
        std::string_view line = database.substr(0, end);
        database = end == std::string_view::npos ? std::string_view() : database.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // No break here, so a later entry replaces an earlier one. Names must match exactly;
        // wildcards are not interpreted. The result points into the database text, which must
        // outlive it.
        if (Trim(line.substr(0, colon)) == name) found = Trim(line.substr(colon + 1));
    }
    return found;
}

ScaleChoice ChooseScreenScale(const char* environment, const char* resources) {
    if (environment && *environment) {
        if (const auto scale = ParseScale(environment)) return {*scale, true};
        ReportOnce("ORBEL_SCALE", environment, ScaleExpected);
    }
    if (resources) {
        if (const auto dpi = FindResource(resources, "Xft.dpi")) {
            if (const auto scale = ParseDpiScale(*dpi)) return {*scale, false};
            ReportOnce("Xft.dpi", *dpi, DpiExpected);
        }
    }
    return {};
}

ScaleChoice ChooseScreenScale(const char* resources) {
    return ChooseScreenScale(std::getenv("ORBEL_SCALE"), resources);
}

double ZoomStep(double current, int direction) {
    const double step = direction > 0 ? 0.25 : direction < 0 ? -0.25 : 0.0;
    // Rounding first brings an odd scale onto the grid: up from 1.1 gives 1.25. The clamp then
    // pulls outside scales in: down from 5 gives 4.75, hence 4, while up from 5 stays at 5.
    const double next = RoundToQuarter(current) + step;
    if (direction > 0 && current >= MaxZoom) return current;
    if (direction < 0 && current <= MinZoom) return current;
    return std::clamp(next, MinZoom, MaxZoom);
}

}  // namespace plat

}  // namespace orbel
