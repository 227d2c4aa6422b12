/*
 * Defines the fixture grammar as constexpr tables of arguments, groups and subcommands; tool()
 * ties them into one top command, tool. parse() puts the program name in front of the words and
 * parses them with that command. describe() turns the matched values into one line, recursing into
 * the subcommand and nesting each level in parentheses.
 */
#include "fixture_grammar.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "cmdline/parser.hpp"

namespace fixture {
namespace {

using cmdline::Argument;
using cmdline::ArgumentGroup;
using cmdline::Arity;
using cmdline::Command;
using cmdline::ValueKind;

// Two positionals, a required name and a defaulted greeting, then flags and options with help
// text, a short name and a hidden option.
constexpr Argument greet_arguments[] = {
    {.id = "name", .value_name = "NAME", .required = true},
    {.id = "greeting", .value_name = "GREETING", .default_value = "hello"},
    {.id = "loud", .long_name = "loud", .value_name = "LOUD", .help = "Shout it", .kind = ValueKind::flag()},
    {.id = "times",
     .long_name = "times",
     .value_name = "TIMES",
     .help = "How often",
     .default_value = "1",
     .kind = ValueKind::unsigned64()},
    {.id = "style", .long_name = "style", .short_name = 's', .value_name = "STYLE", .help = "Wording style"},
    {.id = "secret", .long_name = "secret", .value_name = "SECRET", .hidden = true},
};
// The Greet group lists all six of greet's ids.
constexpr std::string_view greet_members[] = {"name", "greeting", "loud", "times", "style", "secret"};
constexpr ArgumentGroup greet_groups[] = {{.id = "Greet", .members = greet_members}};

constexpr Argument count_arguments[] = {
    {.id = "number", .value_name = "NUMBER", .required = true, .kind = ValueKind::unsigned64()},
    {.id = "limit", .value_name = "LIMIT", .kind = ValueKind::ranged(0, std::numeric_limits<std::uint32_t>::max())},
    {.id = "step", .long_name = "step", .value_name = "STEP", .kind = ValueKind::unsigned64()},
};

constexpr Argument note_arguments[] = {
    {.id = "id", .value_name = "ID", .required = true},
    {.id = "file",
     .long_name = "file",
     .value_name = "FILE",
     .help = "Read the note from a file",
     .kind = ValueKind::path()},
    {.id = "all", .long_name = "all", .value_name = "ALL", .kind = ValueKind::flag()},
    {.id = "words", .value_name = "WORDS", .arity = Arity::trailing_list},
};

constexpr Argument secret_arguments[] = {{.id = "x", .value_name = "X", .required = true}};

constexpr Argument add_arguments[] = {{.id = "item", .value_name = "ITEM", .required = true}};
constexpr Argument remove_arguments[] = {
    {.id = "item", .value_name = "ITEM"},
    {.id = "all", .long_name = "all", .value_name = "ALL", .kind = ValueKind::flag()},
};
constexpr std::string_view remove_aliases[] = {"rm"};

constexpr Argument pick_arguments[] = {
    {.id = "red", .long_name = "red", .value_name = "RED", .kind = ValueKind::flag()},
    {.id = "blue", .long_name = "blue", .value_name = "BLUE", .kind = ValueKind::flag()},
};
constexpr std::string_view pick_members[] = {"red", "blue"};
constexpr ArgumentGroup pick_groups[] = {
    {.id = "Colour", .members = pick_members, .multiple = false, .required = true}};

constexpr Command group_subcommands[] = {
    {.name = "add", .about = "Add an item", .arguments = add_arguments},
    {.name = "remove", .about = "Remove an item", .aliases = remove_aliases, .arguments = remove_arguments},
};

// secret is hidden, and group needs a subcommand and shows help when given nothing.
constexpr Command tool_subcommands[] = {
    {.name = "greet", .about = "Greet someone", .arguments = greet_arguments, .groups = greet_groups},
    {.name = "count", .about = "Count to a number", .arguments = count_arguments},
    {.name = "note", .about = "Take a note", .arguments = note_arguments},
    {.name = "secret", .about = "Not listed", .hidden = true, .arguments = secret_arguments},
    {.name = "group",
     .about = "Manage the group",
     .subcommands = group_subcommands,
     .subcommand_required = true,
     .help_on_empty = true},
    {.name = "pick", .about = "Pick a colour", .arguments = pick_arguments, .groups = pick_groups},
};

}  // namespace

Command tool() {
    // The command's spans point at the namespace-scope constexpr tables, so every call returns a
    // command over the same static data.
    return {.name = "tool",
            .about = "A tool for tests",
            .version = "2.0",
            .subcommands = tool_subcommands,
            .help_on_empty = true};
}

cmdline::Result<cmdline::MatchedValues> parse(std::vector<std::string_view> words) {
    // The matched values view the words' characters (literals here), not the vector.
    words.insert(words.begin(), "tool");
    const Command definition = tool();
    return cmdline::parse(definition, words);
}

// Writes the name and '(', then each value as "id=value", then the kept words, then the
// subcommand, then ')'. For example, greet with name Ann and nothing else gives "greet(name=Ann
// greeting=hello* ...)".
std::string describe(const cmdline::MatchedValues& values, std::string_view name) {
    std::string out(name);
    out += '(';
    // Shared by values, kept lists and the subcommand, so that a space goes only between two
    // parts.
    bool first = true;
    for (const cmdline::MatchedValue& value : values.values()) {
        out += first ? "" : " ";
        first = false;
        out += value.id;
        out += '=';
        std::visit(
            [&out](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, bool>) {
                    out += held ? "true" : "false";
                } else if constexpr (std::is_same_v<Held, std::string_view>) {
                    out += held;
                } else {
                    // Any other alternative of the variant goes through std::to_string.
                    out += std::to_string(held);
                }
            },
            value.value);
        // Only values from a default are starred; file, environment and command-line values are
        // not.
        if (value.source == cmdline::ValueSource::default_value) out += '*';
    }
    // The words a command keeps, when it has any: "unknown[--x a]", "after--[-c x.c]".
    const auto kept = [&](std::string_view label, std::span<const std::string_view> words) {
        // An empty list adds nothing, not even a label.
        if (words.empty()) return;
        out += first ? "" : " ";
        first = false;
        out += label;
        out += '[';
        for (std::size_t i = 0; i < words.size(); ++i) {
            out += i == 0 ? "" : " ";
            out += words[i];
        }
        out += ']';
    };
    kept("unknown", values.unknown());
    kept("after--", values.after_escape());
    if (const auto* subcommand = values.subcommand()) {
        out += first ? "" : " ";
        // The subcommand is described under its own name and nested inside this level's
        // parentheses.
        out += describe(subcommand->values, subcommand->name);
    }
    out += ')';
    return out;
}

}  // namespace fixture
