#pragma once
// Checks on generated text (help, the manual page, completion scripts) that
// look for the parts that matter rather than compare the whole.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace text_checks {

inline bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Whether `text` holds each of `parts` in this order (each found at or after
// where the one before it starts); the failure names every part it lacks.
inline ::testing::AssertionResult holds_in_order(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string lacking;
    std::size_t at = 0;
    for (const std::string_view part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string_view::npos) {
            (lacking += "lacks, in order: ") += part;
            lacking += '\n';
        } else {
            at = found;
        }
    }
    if (lacking.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lacking << text;
}

}  // namespace text_checks
