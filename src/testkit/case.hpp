// The cases a suite offers: a fixed table of entries, sorted by name, or
// every case the executable defines, gathered at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// Modifiers, given after the kind: `TESTKIT_CASE(name, unit, testkit::ignored())`.
struct Ignored {
    std::optional<std::string_view> reason;
};
// The case runs only with --ignored or --include-ignored.
constexpr Ignored ignored() noexcept { return {}; }
// The same, with the reason shown beside it.
constexpr Ignored ignored(std::string_view reason) noexcept { return {reason}; }

// The case passes only if it fails.
struct ExpectsFailure {};
inline constexpr ExpectsFailure expects_failure{};

namespace detail {

inline constexpr std::string_view case_macro_opening = "TESTKIT_CASE(";
inline constexpr std::string_view status_case_macro_opening = "TESTKIT_STATUS_CASE(";

constexpr void apply_modifier(CaseEntry& entry, Ignored modifier) noexcept {
    entry.ignored = true;
    entry.ignore_reason = modifier.reason;
}

constexpr void apply_modifier(CaseEntry& entry, ExpectsFailure /*modifier*/) noexcept { entry.expects_failure = true; }

// Under clang the macro's position is its closing parenthesis, so the name's
// column is found by walking back over the canonical spelling
// `TESTKIT_CASE(name, kind)` (or `TESTKIT_CASE(name, kind, modifiers)`)
// written on one line; `trailing` is what follows the name: `, kind` and
// any `, modifiers`.
template <class Function, class... Modifier>
constexpr CaseEntry make_case_entry(std::string_view macro_opening, std::string_view name, std::size_t trailing,
                                    CaseKind kind, Function* run, SourcePosition where,
                                    Modifier... modifiers) noexcept {
    const auto name_length = static_cast<std::uint32_t>(name.size());
    const auto first_column = macro_anchor == MacroAnchor::invocation_start
                                  ? where.column + static_cast<std::uint32_t>(macro_opening.size())
                                  : where.column - name_length - static_cast<std::uint32_t>(trailing);
    CaseEntry entry{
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
    (apply_modifier(entry, modifiers), ...);
    return entry;
}

// The length of `, kind` and, when there are modifiers, `, modifiers`, as
// the macro's arguments are spelled.
constexpr std::size_t spelled_after_name(std::string_view kind, std::string_view modifiers) {
    return kind.size() + 2 + (modifiers.empty() ? 0 : modifiers.size() + 2);
}

// Every case a TESTKIT_CASE defines in the executable, so that a case left
// out of its suite's registry is found (see `unregistered_cases`).
inline constexpr std::string_view defined_cases_section = "testkit_cases";

}  // namespace detail

// The cases defined with TESTKIT_CASE in the source files that `registry`
// draws its entries from, but missing from it: such a case would silently
// never run. `run` refuses to run a suite that has any.
[[nodiscard]] std::vector<const CaseEntry*> unregistered_cases(Registry registry);

struct RegistrationError {
    std::string message;  // without the leading `error: `
};

// Every case defined with TESTKIT_CASE or TESTKIT_STATUS_CASE anywhere in the
// executable, sorted by name: a suite needs no hand-kept table. Two cases of
// one name are an error that names both places.
[[nodiscard]] std::variant<std::vector<CaseEntry>, RegistrationError> registered_cases();

}  // namespace testkit

#define TESTKIT_DETAIL_CASE(return_type, opening, name, kind, ...)                                                    \
    return_type name();                                                                                               \
    inline constexpr ::testkit::CaseEntry name##_case = ::testkit::detail::make_case_entry(                           \
        opening, #name, ::testkit::detail::spelled_after_name(#kind, #__VA_ARGS__), ::testkit::CaseKind::kind, &name, \
        ::testkit::SourcePosition::current() __VA_OPT__(, ) __VA_ARGS__);                                             \
    [[gnu::used, gnu::section("testkit_cases")]] constexpr const ::testkit::CaseEntry* name##_defined = &name##_case; \
    return_type name()

// Defines a case at namespace scope:
//
//     TESTKIT_CASE(parse_setup, integration) {
//         ...
//     }
//
// declares `void parse_setup()` and `inline constexpr testkit::CaseEntry
// parse_setup_case`, whose position points at the name. Modifiers follow the
// kind: `testkit::ignored()`, `testkit::ignored("reason")` and
// `testkit::expects_failure`. Write the name right after the opening
// parenthesis (and, for clang builds, the whole invocation on one line with
// one space after each comma) so the recorded columns are exact.
#define TESTKIT_CASE(name, kind, ...) \
    TESTKIT_DETAIL_CASE(void, ::testkit::detail::case_macro_opening, name, kind, __VA_ARGS__)

// The same for a case that returns a status: `int name()`, failing when the
// status is not 0.
#define TESTKIT_STATUS_CASE(name, kind, ...) \
    TESTKIT_DETAIL_CASE(int, ::testkit::detail::status_case_macro_opening, name, kind, __VA_ARGS__)
