#pragma once
// Small text helpers shared by the parser and its messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cmdline {

// The parts joined in one allocation.
template <class... Parts>
std::string concat(const Parts&... parts) {
    std::string text;
    text.reserve((std::string_view(parts).size() + ... + 0));
    (text.append(std::string_view(parts)), ...);
    return text;
}

// The fewest single-byte insertions, deletions, substitutions and swaps of
// neighbours that turn one text into the other (each part edited once at
// most), or nothing when that is more than `limit`. Texts whose lengths alone
// differ by more than `limit` cost nothing to refuse. Used to suggest a name
// for a mistyped one.
[[nodiscard]] std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit);

// The file-name part of a path: what follows the last '/'.
[[nodiscard]] std::string_view file_name_part(std::string_view path);

}  // namespace cmdline
