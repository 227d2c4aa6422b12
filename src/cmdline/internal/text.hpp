#pragma once
// Small text helpers of the parser: suggestions and the program's name.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace cmdline {

// Equality of two names that tries the first byte before comparing the rest:
// a command's subcommands and built-in names are compared once or twice per
// parse, and most of the names they are compared with differ from the first
// byte. Ids of matched values are views of the definition's own ids, so the
// same bytes are the same name without a look at them.
inline bool same_name(std::string_view first, std::string_view second) {
    return first.size() == second.size() &&
           (first.data() == second.data() || first.empty() || (first.front() == second.front() && first == second));
}

// The fewest single-byte insertions, deletions, substitutions and swaps of
// neighbours that turn one text into the other (each part edited once at
// most), or nothing when that is more than `limit`. Texts whose lengths alone
// differ by more than `limit` cost nothing to refuse. Used to suggest a name
// for a mistyped one.
[[nodiscard]] std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second,
                                                       std::size_t limit);

// The most alike of `candidates` to `word` (the first of equals), or nothing
// when none is near enough: at most one edit in three of the longer text's
// bytes. It names a similar subcommand, option or choice for a mistyped word.
[[nodiscard]] std::optional<std::string_view> most_alike(std::string_view word,
                                                         std::span<const std::string_view> candidates);

// The whole content of the file `name`, or why it cannot be read (the
// system's words, such as "No such file or directory").
[[nodiscard]] std::variant<std::string, std::string> read_whole_file(const std::string& name);

// The file-name part of a path: what follows the last '/'.
[[nodiscard]] std::string_view file_name_part(std::string_view path);

}  // namespace cmdline
