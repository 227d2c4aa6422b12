// The tip lines of a parse failure's message, as the parser and grammar tests
// compare them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace test_support {

// The tip lines of a failure message, or "" when it has none.
inline std::string tips_of(std::string_view message) {
    std::string tips;
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t end = std::min(message.find('\n', at), message.size());
        const std::string_view line = message.substr(at, end - at);
        if (line.starts_with("  tip: ")) tips += std::string(line) + "\n";
        at = end + 1;
    }
    return tips;
}

}  // namespace test_support
