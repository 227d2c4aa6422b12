// What the example suite checks: counting the words of a text.
#pragma once

#include <cstddef>
#include <string_view>

namespace words {

// Words are runs of characters other than spaces, tabs and line breaks.
constexpr std::size_t count(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n';
        if (!blank && !in_word) ++words;
        in_word = !blank;
    }
    return words;
}

}  // namespace words
