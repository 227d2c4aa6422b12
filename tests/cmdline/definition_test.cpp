/*
 * Checks that the shared fixture grammar passes check_definition, and that each broken definition
 * in a table is reported with its exact message. Each broken case is built as subcommands or
 * groups of a root named "root", so every message starts with a command path such as "root sub".
 * Only the first fault's message is compared, so each row holds a single inconsistency.
 */
#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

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
    // A positional declared after a trailing list is refused, with the later argument 'b' named in
    // the message.
    static constexpr Argument after_list[] = {{.id = "a", .value_name = "A", .arity = Arity::trailing_list},
                                              {.id = "b", .value_name = "B"}};
    static constexpr Argument bad_default[] = {
        {.id = "n", .long_name = "n", .value_name = "N", .default_value = "five", .kind = ValueKind::unsigned64()}};
    // The short name 'h' collides with the built-in help flag under the default builtins, even
    // though this argument has no long name.
    static constexpr Argument help_clash[] = {{.id = "h", .short_name = 'h', .value_name = "H"}};
    static constexpr Argument list_option[] = {
        {.id = "l", .long_name = "l", .value_name = "L", .arity = Arity::trailing_list}};
    // Once a positional is optional, a required positional after it is refused.
    static constexpr Argument required_after_optional[] = {{.id = "a", .value_name = "A"},
                                                           {.id = "b", .value_name = "B", .required = true}};
    static constexpr std::string_view unknown_member[] = {"nobody"};
    static constexpr cmdline::ArgumentGroup bad_group[] = {{.id = "G", .members = unknown_member}};
    // An alias of subcommand "two" equal to the name of "one" counts as a repeat, and the fault is
    // laid on the later command.
    static constexpr std::string_view clashing_alias[] = {"one"};

    struct Row {
        std::vector<Command> subcommands;
        std::string_view problem;
        // Left empty by default, so only the group row needs to name groups.
        std::span<const cmdline::ArgumentGroup> groups{};
    };
    const Row rows[] = {
        {{{.name = "sub", .arguments = twice}}, "root sub argument 'a' is defined twice"},
        {{{.name = "sub", .arguments = after_list}}, "root sub argument 'b' follows a trailing list"},
        {{{.name = "sub", .arguments = bad_default}}, "root sub argument 'n' has a default that its kind refuses"},
        {{{.name = "sub", .arguments = help_clash}}, "root sub argument 'h' takes the name of the help flag"},
        {{{.name = "sub", .arguments = list_option}}, "root sub argument 'l' is a trailing list but not positional"},
        {{{.name = "sub", .arguments = required_after_optional}},
         "root sub argument 'b' is required after an optional positional"},
        {{{.name = "one"}, {.name = "two", .aliases = clashing_alias}}, "root two repeats a name or alias of one"},
        {{{.name = "help"}}, "root help takes the name of the help subcommand"},
        {{}, "root group 'G' names the unknown argument 'nobody'", bad_group},
    };
    for (const Row& row : rows) {
        // The root holds spans over the row's vectors. The rows outlive each check, so those spans
        // stay valid.
        const Command root{.name = "root", .groups = row.groups, .subcommands = row.subcommands};
        EXPECT_EQ(cmdline::check_definition(root), std::optional<std::string>(row.problem));
    }
}

}  // namespace
