#pragma once
// What the cases share: failed checks show values in the grammar's textual
// form, and two checks of their own, macros so that a failure points at the
// line of the case that made it.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "testkit/check.hpp"

namespace cli_parse {

// The live subcommand `Alternative` when `command` is `Live` holding one.
template <class Alternative>
const Alternative* live_alternative(const cli::Commands& command) {
    const auto* live = std::get_if<cli::Commands::Live>(&command.value);
    return live == nullptr ? nullptr : std::get_if<Alternative>(&live->command.value);
}

// A const reference into an lvalue command; a copy of the alternative from a
// temporary, so that no reference outlives it.
template <class Alternative, class Command>
decltype(auto) expect_live(Command&& command, std::string_view description, testkit::SourcePosition where) {
    const auto* held = live_alternative<Alternative>(command);
    if (held == nullptr) {
        testkit::fail("expected " + std::string(description) + ", got " + cli::textual_form(command), where);
    }
    if constexpr (std::is_lvalue_reference_v<Command>) {
        return static_cast<const Alternative&>(*held);
    } else {
        return Alternative(*held);
    }
}

inline std::optional<std::string_view> some(std::string_view text) { return text; }
inline std::optional<std::uint64_t> some(std::uint64_t number) { return number; }

inline std::vector<std::string> list(std::initializer_list<std::string_view> words) {
    return {words.begin(), words.end()};
}

}  // namespace cli_parse

// Failed checks show the grammar's records, and the values in them, in the
// textual form.
template <class T>
requires cli::has_textual_form<T>
struct testkit::Show<T> {
    std::string operator()(const T& value) const { return cli::textual_form(value); }
};

// The command of a parse of the given words: the parse must succeed and
// yield a command.
#define CLI_PARSE_PARSED_COMMAND(...) \
    TESTKIT_EXPECT_PRESENT(TESTKIT_EXPECT_SUCCESS(::cli::Cli::parse_args({__VA_ARGS__})).command)

// The subcommand `Variant` of "live" in the command `command` (any
// expression); otherwise the case fails with "expected ", the description,
// ", got " and the whole command.
#define CLI_PARSE_EXPECT_LIVE(Variant, command, description) \
    ::cli_parse::expect_live<Variant>((command), (description), ::testkit::SourcePosition::current())
