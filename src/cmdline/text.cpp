#include "cmdline/text.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

namespace cmdline {

std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit) {
    if (first.size() < second.size()) std::swap(first, second);
    if (first.size() - second.size() > limit) return std::nullopt;
    // Three rows of the table over `second`: two back (for swaps), the last, the
    // current. Names are short, so the rows usually fit on the stack: a
    // mistyped word is compared with every name on offer.
    const std::size_t width = second.size() + 1;
    constexpr std::size_t stack_width = 32;
    std::array<std::size_t, 3 * stack_width> on_stack;
    std::vector<std::size_t> on_heap;
    std::span<std::size_t> rows(on_stack);
    if (width > stack_width) {
        on_heap.resize(3 * width);
        rows = on_heap;
    }
    std::span<std::size_t> two_back = rows.subspan(0, width);
    std::span<std::size_t> last = rows.subspan(width, width);
    std::span<std::size_t> current = rows.subspan(2 * width, width);
    std::fill(two_back.begin(), two_back.end(), 0);
    for (std::size_t j = 0; j < width; ++j) last[j] = j;
    bool last_over_limit = false;
    for (std::size_t i = 1; i <= first.size(); ++i) {
        current[0] = i;
        std::size_t row_least = i;
        for (std::size_t j = 1; j < width; ++j) {
            const std::size_t substitution = first[i - 1] == second[j - 1] ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + substitution});
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1]) {
                current[j] = std::min(current[j], two_back[j - 2] + 1);
            }
            row_least = std::min(row_least, current[j]);
        }
        // Every later entry grows from the last two rows (a swap reaches two
        // back): once both are over the limit, so is the distance.
        const bool over_limit = row_least > limit;
        if (over_limit && last_over_limit) return std::nullopt;
        last_over_limit = over_limit;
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
