// check_definition in a constant expression: the same faults as at run time,
// and the reading of defaults that it does there held to read_value().

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "cmdline/command.hpp"
#include "cmdline/internal/value_reading.hpp"

namespace {

using cmdline::Argument;
using cmdline::Command;
using cmdline::ValueKind;

// unsigned64 refuses "-1", so bad_tree has its only fault one level down, in the subcommand "run".
constexpr Argument counted[] = {
    {.id = "count", .long_name = "count", .value_name = "N", .default_value = "-1", .kind = ValueKind::unsigned64()}};
// unsigned64 accepts "+7": a leading plus sign is allowed, and the reading comparison below tries
// "+7" and "+0" as well.
constexpr Argument fine[] = {
    {.id = "count", .long_name = "count", .value_name = "N", .default_value = "+7", .kind = ValueKind::unsigned64()}};
constexpr std::string_view run_alias[] = {"go"};
constexpr Command bad_children[] = {{.name = "run", .aliases = run_alias, .arguments = counted}};
constexpr Command good_children[] = {{.name = "run", .aliases = run_alias, .arguments = fine}};
constexpr Command bad_tree{.name = "tool", .subcommands = bad_children};
// good_tree differs from bad_tree only in the child's default and in giving a version.
constexpr Command good_tree{.name = "tool", .version = "1", .subcommands = good_children};

// Evaluated by the compiler: the fault and its words are known at compile time.
static_assert(!cmdline::check_definition(good_tree));
// sound_definition takes the tree as a template argument, so it needs a constexpr Command. It
// holds here, while unsound_tree.cpp's static_assert on it is expected to stop compilation.
static_assert(cmdline::sound_definition<good_tree>);
// The result is empty for a sound tree, so -> is reached only because bad_tree is known to fail.
// The message leads with the command path, "tool run", before the argument.
static_assert(cmdline::check_definition(bad_tree)->message() ==
              "tool run argument 'count' has a default that its kind refuses");

// The kind and the subject, which a compiler shows for an unsound tree.
static_assert(cmdline::check_definition(bad_tree)->kind() == cmdline::FaultKind::default_refused);
// The subject is the argument's id, "count", not the subcommand that holds it.
static_assert(cmdline::check_definition(bad_tree)->subject() == "count");

// The checks of the richer features run in a constant expression too: a rule
// naming an unknown argument, and a name below that repeats a global option's.
constexpr std::string_view unknown_id[] = {"user"};
// "user" is no argument of this command, so the requires rule itself is the fault.
constexpr Argument needs_unknown[] = {
    {.id = "password", .long_name = "password", .value_name = "P", .requires_arguments = unknown_id}};
constexpr Command rule_tree{.name = "tool", .arguments = needs_unknown};
static_assert(cmdline::check_definition(rule_tree)->message() ==
              "tool argument 'password' requires the unknown argument 'user'");

constexpr Argument global_verbose[] = {
    {.id = "verbose", .long_name = "verbose", .kind = ValueKind::flag(), .global = true}};
// This flag has its own id, "loud", but reuses the long name "verbose" of a global flag two levels
// up. The fault carries the full path "tool middle deep".
constexpr Argument local_verbose[] = {{.id = "loud", .long_name = "verbose", .kind = ValueKind::flag()}};
constexpr Command deep[] = {{.name = "deep", .arguments = local_verbose}};
constexpr Command middle[] = {{.name = "middle", .subcommands = deep}};
constexpr Command global_tree{.name = "tool", .arguments = global_verbose, .subcommands = middle};
static_assert(cmdline::check_definition(global_tree)->message() ==
              "tool middle deep argument 'loud' takes a name of the global option 'verbose' above");

// The same function, called outside a constant expression on the same trees, must give the same
// message and the same empty result.
TEST(ConstantDefinition, RunTimeCheckAgreesWithTheCompiler) {
    // The same function at run time, on the same trees.
    EXPECT_EQ(cmdline::check_definition(bad_tree),
              std::optional<std::string>("tool run argument 'count' has a default that its kind refuses"));
    EXPECT_EQ(cmdline::check_definition(good_tree), std::nullopt);
}

// A 300-character id makes the message longer than DefinitionFault::capacity. It is cut to exactly
// that size, and its last characters become "...".
TEST(ConstantDefinition, LongDescriptionsAreCut) {
    const std::string name(300, 'x');
    // Two positionals with the same id raise the "defined twice" fault, whose message quotes the
    // long id.
    const Argument twice[] = {{.id = name, .value_name = "A"}, {.id = name, .value_name = "A"}};
    const Command root{.name = "root", .arguments = twice};
    const auto fault = cmdline::check_definition(root);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->message().size(), cmdline::DefinitionFault::capacity);
    EXPECT_TRUE(fault->message().starts_with("root argument 'xxx"));
    EXPECT_TRUE(fault->message().ends_with("xx..."));
}

// The compile-time reading must accept exactly what read_value() accepts, or a
// default would pass one check and fail the other.
TEST(ConstantDefinition, ConstantReadingAgreesWithReadValue) {
    // Every kind is crossed with every word below. The ranges have bounds at both ends of several
    // integer widths, at narrow spans of both signs, and across the whole int64 range.
    const ValueKind kinds[] = {
        ValueKind::flag(),
        ValueKind::text(),
        ValueKind::path(),
        ValueKind::unsigned64(),
        ValueKind::ranged(0, 4294967295),
        ValueKind::ranged(-128, 127),
        ValueKind::ranged(5, 10),
        ValueKind::ranged(-10, -5),
        ValueKind::ranged(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()),
        ValueKind::signed64(),
    };
    // The words sit on and just past each bound, and include lone signs, leading zeros, a leading
    // space, trailing junk, assorted byte sequences beyond ASCII and a single NUL byte. The NUL
    // needs an explicit length, since a plain literal would stop at it.
    const std::string_view words[] = {"",
                                      "0",
                                      "+0",
                                      "-0",
                                      "+",
                                      "-",
                                      "7",
                                      "+7",
                                      "-7",
                                      "5",
                                      "10",
                                      "11",
                                      "-5",
                                      "-10",
                                      "-11",
                                      "128",
                                      "-128",
                                      "-129",
                                      "4294967295",
                                      "4294967296",
                                      "18446744073709551615",
                                      "18446744073709551616",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "-9223372036854775808",
                                      "-9223372036854775809",
                                      "1x",
                                      " 1",
                                      "00012",
                                      "listen",
                                      "caf\xc3\xa9",
                                      "\xc3",
                                      "\xc0\xaf",
                                      "\xe0\x80\xaf",
                                      "\xed\xa0\x80",
                                      "\xed\x9f\xbf",
                                      "\xf4\x8f\xbf\xbf",
                                      "\xf4\x90\x80\x80",
                                      "\xf0\x8f\xbf\xbf",
                                      "\xf0\x90\x80\x80",
                                      "\xff",
                                      "a\x80",
                                      std::string_view("\0", 1)};
    for (const ValueKind& kind : kinds) {
        for (const std::string_view word : words) {
            // The trace shows the kind's type as a number, its bounds and the word, to tell which
            // pair disagreed.
            SCOPED_TRACE(std::to_string(static_cast<int>(kind.type)) + " [" + std::to_string(kind.minimum) + ", " +
                         std::to_string(kind.maximum) + "] '" + std::string(word) + "'");
            // read_value returns a variant; holding a Value means the word was accepted, and any
            // other alternative means it was refused.
            const bool reads = std::holds_alternative<cmdline::Value>(cmdline::read_value(kind, word));
            // Only acceptance is compared, not the value read: reads_in_constant must say yes or
            // no exactly as read_value does.
            EXPECT_EQ(cmdline::detail::reads_in_constant(kind, word), reads);
        }
    }
}

}  // namespace

// Each row builds a root whose fault is known and checks the kind and subject reported beside the
// message. The subject can be an argument id, a group id, a subcommand name, the holding command's
// name, or empty for a nameless root.
TEST(ConstantDefinition, FaultsTellTheirKindAndSubject) {
    constexpr std::string_view members[] = {"missing"};
    const cmdline::ArgumentGroup groups[] = {{.id = "target", .members = members}};
    // An argument with an empty id has no id to name, so the fault's subject is "sub", the command
    // that holds it.
    const Argument unnamed[] = {{.id = "", .value_name = "A"}};
    const Command twins[] = {{.name = "run"}, {.name = "run"}};
    const Command unnamed_below[] = {{.name = "sub", .arguments = unnamed}};
    // Faults of the built-in names, aliases and counts of values: a command,
    // a subcommand or an argument as their subject.
    const Command help_named[] = {{.name = "help"}};
    // The version flag's long name is set to "help". With a version given, both built-in flags
    // then share a name, and the subject is the root command.
    const cmdline::BuiltinNames shared_flags{.version = {.long_name = "help", .short_name = 'V'}};
    constexpr std::string_view alias[] = {"old"};
    const Argument positional_alias[] = {{.id = "file", .value_name = "FILE", .aliases = alias}};
    // A count of values that may be zero is refused for this option, so it is reported as
    // value_count_without_values.
    const Argument no_values[] = {
        {.id = "size", .long_name = "size", .value_name = "N", .value_count = cmdline::ValueCount::between(0, 2)}};
    struct Row {
        Command root;
        cmdline::FaultKind kind;
        std::string_view subject;
    };
    const Row rows[] = {
        {bad_tree, cmdline::FaultKind::default_refused, "count"},
        {global_tree, cmdline::FaultKind::takes_global_option_name, "loud"},
        {{.name = "root", .groups = groups}, cmdline::FaultKind::group_names_unknown_argument, "target"},
        {{.name = "root", .subcommands = twins}, cmdline::FaultKind::subcommand_name_repeated, "run"},
        {{.name = "root", .subcommands = unnamed_below}, cmdline::FaultKind::argument_without_id, "sub"},
        {{.name = ""}, cmdline::FaultKind::command_without_name, ""},
        {{.name = "root", .subcommands = help_named}, cmdline::FaultKind::subcommand_takes_help_name, "help"},
        {{.name = "root", .version = "1", .builtins = shared_flags},
         cmdline::FaultKind::help_and_version_share_name,
         "root"},
        {{.name = "root", .arguments = positional_alias}, cmdline::FaultKind::positional_with_aliases, "file"},
        {{.name = "root", .arguments = no_values}, cmdline::FaultKind::value_count_without_values, "size"},
    };
    // ASSERT stops at a row that unexpectedly passes, since there is then no fault to inspect.
    for (const Row& row : rows) {
        const auto fault = cmdline::check_definition(row.root);
        ASSERT_TRUE(fault) << row.subject;
        EXPECT_EQ(fault->kind(), row.kind) << fault->message();
        EXPECT_EQ(fault->subject(), row.subject) << fault->message();
    }
}
