/*
 * Builds message texts by substituting arguments into patterns, and sends finished lines to
 * stderr.
 */
#include "platform/core/Exceptions.h"

#include <cstdio>

namespace orbel {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // With arguments used up, a later %s stays as written; surplus arguments are ignored.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void WriteErrorLine(std::string_view line) {
    // Copied so that text and newline go out in one fwrite.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace orbel
