#pragma once
// Small text helpers shared by the parser and its messages.

#include <cstddef>
#include <cstdint>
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

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view bytes);

// One step of a walk over UTF-8: the character that starts at a given byte,
// or, when `code_point` is negative, an ill-formed sequence of `length` bytes.
struct Utf8Step {
    std::int32_t code_point;
    std::size_t length;
};
Utf8Step decode_at(std::string_view bytes, std::size_t index);

// Appends each byte of `bytes` as \xHH (upper-case hex): how a byte that is
// not part of valid UTF-8 is shown, never dropped or replaced.
void append_escaped_bytes(std::string& out, std::string_view bytes);

// `bytes` for a message: valid UTF-8 unchanged, each byte that is not part of
// valid UTF-8 written as \xHH.
std::string printable(std::string_view bytes);

// The fewest single-byte insertions, deletions, substitutions and swaps of
// neighbours that turn one text into the other (each part edited once at
// most), or nothing when that is more than `limit`. Texts whose lengths alone
// differ by more than `limit` cost nothing to refuse. Used to suggest a name
// for a mistyped one.
std::optional<std::size_t> edit_distance(std::string_view first, std::string_view second, std::size_t limit);

// The file-name part of a path: what follows the last '/'.
std::string_view file_name_part(std::string_view path);

}  // namespace cmdline
