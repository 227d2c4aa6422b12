#pragma once
// The checks that the cases share. They are macros over the harness's checks,
// so that a failure points at the line of the case that made it, and they
// show values in the grammar's textual form.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "testkit/check.hpp"

namespace cli_parse {

inline constexpr auto render = [](const auto& value) { return cli::textual_form(value); };

// The live subcommand `Alternative` when `command` is `Live` holding one.
template <class Alternative>
const Alternative* live_alternative(const cli::Commands& command) {
    const auto* live = std::get_if<cli::Commands::Live>(&command.value);
    return live == nullptr ? nullptr : std::get_if<Alternative>(&live->command.value);
}

inline std::optional<std::string_view> some(std::string_view text) { return text; }
inline std::optional<std::uint64_t> some(std::uint64_t number) { return number; }

inline std::vector<std::string> list(std::initializer_list<std::string_view> words) {
    return {words.begin(), words.end()};
}

}  // namespace cli_parse

// The command of a parse of the given words: the parse must succeed and
// yield a command.
#define PARSED_COMMAND(...)                                                                            \
    TESTKIT_EXPECT_PRESENT(                                                                            \
        TESTKIT_EXPECT_SUCCESS(::cli::Cli::parse_args({__VA_ARGS__}), ::cli_parse::render).command)

// The `Variant` record held by `command`; otherwise the case fails with
// "expected ", the description, ", got " and the whole command.
#define EXPECT_VARIANT(Variant, command, description) \
    TESTKIT_EXPECT_VARIANT(Variant, (command).value, description, ::cli_parse::render)

// The same for a subcommand of "live": `command` must be `Live` holding `Variant`.
#define EXPECT_LIVE(Variant, command, description)                                                     \
    [&command]() -> const Variant& {                                                                   \
        const auto* held = ::cli_parse::live_alternative<Variant>(command);                           \
        TESTKIT_CHECK_MSG(held != nullptr,                                                             \
                          "expected " + std::string(description) + ", got " + ::cli::textual_form(command)); \
        return *held;                                                                                  \
    }()

#define CHECK(...) TESTKIT_CHECK(__VA_ARGS__)
#define CHECK_MSG(condition, message) TESTKIT_CHECK_MSG(condition, message)
#define CHECK_EQ(actual, expected) TESTKIT_CHECK_EQ(actual, expected, ::cli_parse::render)
