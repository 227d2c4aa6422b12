#include <gtest/gtest.h>

#include "cmdline/command.hpp"
#include "fixture_grammar.hpp"

namespace {

using cmdline::Argument;
using cmdline::Arity;
using cmdline::Command;
using cmdline::ValueKind;

TEST(Definition, FixtureGrammarIsSound) { EXPECT_EQ(cmdline::check_definition(fixture::tool()), std::nullopt); }

TEST(Definition, InconsistenciesAreFound) {
    static constexpr Argument twice[] = {{.id = "a", .value_name = "A"}, {.id = "a", .value_name = "A"}};
    static constexpr Argument after_list[] = {{.id = "a", .value_name = "A", .arity = Arity::trailing_list},
                                              {.id = "b", .value_name = "B"}};
    static constexpr Argument bad_default[] = {
        {.id = "n", .long_name = "n", .value_name = "N", .default_value = "five", .kind = ValueKind::unsigned64()}};
    static constexpr Argument help_clash[] = {{.id = "h", .short_name = 'h', .value_name = "H"}};
    static constexpr Argument list_option[] = {
        {.id = "l", .long_name = "l", .value_name = "L", .arity = Arity::trailing_list}};
    static constexpr Argument required_after_optional[] = {{.id = "a", .value_name = "A"},
                                                           {.id = "b", .value_name = "B", .required = true}};
    static constexpr std::string_view unknown_member[] = {"nobody"};
    static constexpr cmdline::ArgumentGroup bad_group[] = {{.id = "G", .members = unknown_member}};
    static constexpr std::string_view clashing_alias[] = {"one"};

    const auto with_arguments = [](std::span<const Argument> arguments) {
        Command root{.name = "root"};
        root.add_subcommand({.name = "sub", .arguments = arguments});
        return root;
    };
    Command alias_clash{.name = "root"};
    alias_clash.add_subcommand({.name = "one"});
    alias_clash.add_subcommand({.name = "two", .aliases = clashing_alias});
    Command help_named{.name = "root"};
    help_named.add_subcommand({.name = "help"});
    Command group_clash{.name = "root", .groups = bad_group};

    const std::pair<Command, std::string_view> rows[] = {
        {with_arguments(twice), "root sub argument 'a' is defined twice"},
        {with_arguments(after_list), "root sub argument 'b' follows a trailing list"},
        {with_arguments(bad_default), "root sub argument 'n' has a default that its kind refuses"},
        {with_arguments(help_clash), "root sub argument 'h' takes the name of the help flag"},
        {with_arguments(list_option), "root sub argument 'l' is a trailing list but not positional"},
        {with_arguments(required_after_optional), "root sub argument 'b' is required after an optional positional"},
        {std::move(alias_clash), "root two repeats a name or alias of one"},
        {std::move(help_named), "root help takes the name of the help subcommand"},
        {std::move(group_clash), "root group 'G' names the unknown argument 'nobody'"},
    };
    for (const auto& [command, problem] : rows) {
        EXPECT_EQ(cmdline::check_definition(command), std::optional<std::string>(problem));
    }
}

}  // namespace
