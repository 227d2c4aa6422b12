#include "cmdline/internal/text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace cmdline {
namespace {

// The bytes a text holds, folded onto 128 values: folding only merges
// bytes, so what one text lacks of the other can only look smaller.
struct ByteSet {
    std::array<std::uint64_t, 2> words{};

    explicit ByteSet(std::string_view text) {
        for (const char byte : text) {
            const auto folded = static_cast<unsigned char>(byte) & 127U;
            words[folded / 64] |= std::uint64_t{1} << (folded % 64);
        }
    }

    // Whether more than `limit` of these are missing from `other`.
    [[nodiscard]] bool lacks_more_than(const ByteSet& other, std::size_t limit) const {
        std::size_t missing = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Counted one by one: the limit is small, and no instruction for it is assumed.
            for (std::uint64_t bits = words[i] & ~other.words[i]; bits != 0; bits &= bits - 1) {
                if (++missing > limit) return true;
            }
        }
        return false;
    }
};

// Whether the texts are surely more than `limit` edits apart because of the
// different bytes that one holds and the other lacks: an insertion, deletion
// or substitution takes away at most one byte of each text and brings at most
// one, and a swap changes neither. Far cheaper than the table, it refuses most
// names offered for a word.
bool bytes_too_far_apart(const ByteSet& in_first, const ByteSet& in_second, std::size_t limit) {
    return in_first.lacks_more_than(in_second, limit) || in_second.lacks_more_than(in_first, limit);
}

// The distance, or nothing when it is more than `limit`, once the bytes of
// `first` are known: a word is compared with every name on offer.
std::optional<std::size_t> distance_within(std::string_view first, const ByteSet& in_first, std::string_view second,
                                           std::size_t limit) {
    const std::size_t longer = std::max(first.size(), second.size());
    if (longer - std::min(first.size(), second.size()) > limit) return std::nullopt;
    if (limit == 0) return first == second ? std::optional<std::size_t>(0) : std::nullopt;
    if (bytes_too_far_apart(in_first, ByteSet(second), limit)) return std::nullopt;
    if (first.size() < second.size()) std::swap(first, second);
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
    // Only the band of cells at most `limit` off the diagonal can stay within
    // the limit; every cell outside it counts as `over`, which is all that
    // matters of it. The band moves right row by row, so a cell right of it
    // has never been written; the one left of it, which the row reads, is
    // marked afresh.
    const std::size_t over = limit + 1;
    std::fill(rows.begin(), rows.end(), over);
    std::span<std::size_t> two_back = rows.subspan(0, width);
    std::span<std::size_t> last = rows.subspan(width, width);
    std::span<std::size_t> current = rows.subspan(2 * width, width);
    for (std::size_t j = 0; j < width; ++j) last[j] = std::min(j, over);
    bool last_over_limit = false;
    for (std::size_t i = 1; i <= first.size(); ++i) {
        const std::size_t low = i > limit ? i - limit : 1;
        const std::size_t high = std::min(second.size(), i + limit);
        current[0] = std::min(i, over);
        if (low > 1) current[low - 1] = over;
        std::size_t row_least = current[0];
        for (std::size_t j = low; j <= high; ++j) {
            const std::size_t substitution = first[i - 1] == second[j - 1] ? 0 : 1;
            std::size_t cell = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + substitution});
            if (i > 1 && j > 1 && first[i - 1] == second[j - 2] && first[i - 2] == second[j - 1]) {
                cell = std::min(cell, two_back[j - 2] + 1);
            }
            current[j] = std::min(cell, over);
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

}  // namespace

std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit) {
    return distance_within(first, ByteSet(first), second, limit);
}

std::string_view file_name_part(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> most_alike(std::string_view word, std::span<const std::string_view> candidates) {
    // A swap of neighbours is one edit: "sned" earns "send" and "perod" earns
    // "period", while a word of one or two letters never earns a longer name
    // for a single shared letter.
    constexpr std::size_t letters_per_edit = 3;
    std::optional<std::size_t> best;
    std::string_view found;
    const ByteSet in_word(word);
    for (const std::string_view candidate : candidates) {
        if (best == 0u) break;
        // Only a nearer candidate than the best so far can win: the first of equals stays.
        std::size_t limit = std::max(word.size(), candidate.size()) / letters_per_edit;
        if (best) limit = std::min(limit, *best - 1);
        const auto distance = distance_within(word, in_word, candidate, limit);
        if (distance && (!best || *distance < *best)) {
            best = distance;
            found = candidate;
        }
    }
    if (!best) return std::nullopt;
    return found;
}

std::variant<std::string, std::string> read_whole_file(const std::string& name) {
    using Read = std::variant<std::string, std::string>;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!file) return Read(std::in_place_index<1>, std::generic_category().message(errno));
    std::string text;
    char buffer[4096];
    errno = 0;
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) text.append(buffer, got);
    if (std::ferror(file.get()) != 0) {  // a folder opens, and its reading fails
        return Read(std::in_place_index<1>, std::generic_category().message(errno != 0 ? errno : EIO));
    }
    return Read(std::in_place_index<0>, std::move(text));
}

}  // namespace cmdline
