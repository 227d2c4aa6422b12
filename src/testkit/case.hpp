// The cases a suite offers: a fixed table of entries, sorted by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "testkit/source_position.hpp"

namespace testkit {

enum class CaseKind { unit, integration, documentation };

// A case passes by returning (or returning status 0) and fails through a
// failed check, an escaping exception, or a non-zero status.
using CaseFunction = std::variant<void (*)(), int (*)()>;

// One case. An aggregate so that suites can build their tables as constexpr.
struct CaseEntry {
    std::string_view name;
    bool ignored;
    std::optional<std::string_view> ignore_reason;
    std::string_view source;
    std::uint32_t first_line;
    std::uint32_t first_column;
    std::uint32_t last_line;
    std::uint32_t last_column;
    bool expects_failure;  // passes only if it fails
    CaseKind kind;
    CaseFunction run;
};

// A suite's table of cases, sorted by name in byte order with unique names.
// The harness only reads it.
using Registry = std::span<const CaseEntry>;

// For a suite's `static_assert(testkit::is_sorted_and_unique(table));`.
constexpr bool is_sorted_and_unique(Registry registry) noexcept {
    for (std::size_t i = 1; i < registry.size(); ++i) {
        // char_traits<char> compares as unsigned char: byte order.
        if (!(registry[i - 1].name < registry[i].name)) {
            return false;
        }
    }
    return true;
}

namespace detail {

inline constexpr std::string_view case_macro_opening = "TESTKIT_CASE(";

// Under clang the macro's position is its closing parenthesis, so the name's
// column is found by walking back over the canonical spelling
// `TESTKIT_CASE(name, kind)` written on one line.
constexpr CaseEntry make_case_entry(std::string_view name, std::string_view kind_spelling,
                                    CaseKind kind, void (*run)(),
                                    SourcePosition where) noexcept {
    const auto name_length = static_cast<std::uint32_t>(name.size());
    const auto first_column =
        macro_anchor == MacroAnchor::invocation_start
            ? where.column + static_cast<std::uint32_t>(case_macro_opening.size())
            : where.column - name_length - static_cast<std::uint32_t>(kind_spelling.size()) - 2;
    return CaseEntry{
        .name = name,
        .ignored = false,
        .ignore_reason = std::nullopt,
        .source = where.file,
        .first_line = where.line,
        .first_column = first_column,
        .last_line = where.line,
        .last_column = first_column + name_length,
        .expects_failure = false,
        .kind = kind,
        .run = run,
    };
}

}  // namespace detail
}  // namespace testkit

// Defines a case at namespace scope:
//
//     TESTKIT_CASE(parse_setup, integration) {
//         ...
//     }
//
// declares `void parse_setup()` and `inline constexpr testkit::CaseEntry
// parse_setup_case`, whose position points at the name. Write the name right
// after the opening parenthesis (and, for clang builds, the whole invocation on
// one line with one space after the comma) so the recorded columns are exact.
#define TESTKIT_CASE(name, kind)                                                          \
    void name();                                                                          \
    inline constexpr ::testkit::CaseEntry name##_case = ::testkit::detail::make_case_entry( \
        #name, #kind, ::testkit::CaseKind::kind, &name, ::testkit::SourcePosition::current()); \
    void name()
