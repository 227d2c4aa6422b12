#include "cmdline/text.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace cmdline {

std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit) {
    if (first.size() < second.size()) std::swap(first, second);
    if (first.size() - second.size() > limit) return std::nullopt;
    // Three rows of the table over `second`: two back (for swaps), the last, the current.
    std::vector<std::size_t> two_back(second.size() + 1), last(second.size() + 1), current(second.size() + 1);
    for (std::size_t j = 0; j <= second.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= second.size(); ++j) {
            const std::size_t substitution = first[i - 1] == second[j - 1] ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + substitution});
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1]) {
                current[j] = std::min(current[j], two_back[j - 2] + 1);
            }
        }
        std::swap(two_back, last);
        std::swap(last, current);
    }
    const std::size_t distance = last[second.size()];
    if (distance > limit) return std::nullopt;
    return distance;
}

std::string_view file_name_part(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace cmdline
