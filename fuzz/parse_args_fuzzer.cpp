// Feeds arbitrary argument vectors to the vesk grammar and to a general
// command that declares the parser's other forms (several values, a list
// positional before another, aliases, kept words, built-ins of its own,
// subcommand prefixes and case, checks of values, delimited defaults). The
// input is split on NUL bytes into the words that follow the program name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "cmdline/command.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"
#include "example_definitions.hpp"
#include "split_words.hpp"

namespace {

// Aborting turns a broken property into a crash that the fuzzer records together with the input
// that caused it.
void require(bool condition) {
    if (!condition) std::abort();
}

using cmdline::Argument;
using cmdline::Command;
using cmdline::ValueCount;
using cmdline::ValueKind;

// Gives "always" a description and leaves the others bare, so help renders choices both with and
// without text.
constexpr cmdline::Choice when_choices[] = {{"auto"}, {"always", "Colour everywhere"}, {"never"}};
// Each entry exercises a different parser form. There are repeated values with at least one, and a
// count between one and two. There is also a flag with an explicit boolean value, a bounded float
// that accepts negative input, and a repeated option whose default "a,b" is split on its
// delimiter.
constexpr Argument general_arguments[] = {
    examples::size_option,
    {.id = "files",
     .long_name = "files",
     .value_name = "FILE",
     .kind = ValueKind::path(),
     .arity = cmdline::Arity::repeated,
     .value_count = ValueCount::at_least(1)},
    {.id = "group", .long_name = "group", .value_name = "G", .value_count = ValueCount::between(1, 2)},
    examples::changed(examples::colour_option,
                      [](Argument& colour) {
                          colour.choices = when_choices;
                          colour.global = true;
                      }),
    examples::cache_flag,
    {.id = "fast", .long_name = "fast", .kind = ValueKind::flag(), .boolean_value = true},
    {.id = "ratio",
     .long_name = "ratio",
     .value_name = "R",
     .kind = ValueKind::ranged_floating(-1.5, 2.5),
     .allow_negative_numbers = true},
    {.id = "tag",
     .long_name = "tag",
     .short_name = 't',
     .value_name = "TAG",
     .default_value = "a,b",
     .arity = cmdline::Arity::repeated,
     .delimiter = ','},
    {.id = "human", .short_name = 'h', .kind = ValueKind::flag()},  // the help flag is "--help" alone here
};
// `program` is required, so "run" with no further word must be refused.
constexpr Argument run_arguments[] = {
    {.id = "program", .value_name = "PROGRAM", .required = true},
    {.id = "dry", .long_name = "dry-run", .kind = ValueKind::flag()},
};
// "st" is a visible alias and "state" a hidden one.
constexpr std::string_view status_aliases[] = {"st"};
constexpr std::string_view hidden_status[] = {"state"};
// The three subcommands differ in how they treat leftover words: "status" keeps unknown words and
// "run" keeps the words after the escape.
constexpr Command general_subcommands[] = {
    {.name = "copy", .about = "Copy files", .arguments = examples::copy_arguments},
    {.name = "status", .aliases = hidden_status, .visible_aliases = status_aliases, .keep_unknown = true},
    {.name = "run", .arguments = run_arguments, .keep_after_escape = true},
};
// The version "1.0" is what the version check below compares against.
constexpr Command general_tool{.name = "tool",
                               .version = "1.0",
                               .arguments = general_arguments,
                               .subcommands = general_subcommands,
                               .builtins = examples::renamed_builtins,
                               .subcommand_prefixes = true,
                               .subcommand_ignore_case = true};
// The build fails if check_definition reports anything about this definition.
static_assert(!cmdline::check_definition(general_tool));

// The general command: parsing is repeatable, a refusal is a whole message,
// and help and the usage line of the command that was reached render.
void parse_general(const std::vector<std::string_view>& vesk_args) {
    // split_words always puts a program name first, so front() exists. Replacing "vesk" with
    // "tool" makes the version and usage texts name this command.
    std::vector<std::string_view> args = vesk_args;
    args.front() = general_tool.name;
    // The same words are parsed twice to confirm that parsing keeps no state between calls.
    const auto parsed = cmdline::parse(general_tool, args);
    const auto again = cmdline::parse(general_tool, args);
    require(parsed.has_value() == again.has_value());
    if (!parsed) {
        const cmdline::ParseError& error = parsed.error();
        require(!error.message.empty() && error.message == again.error().message);
        // A version request carries the name, a space, the version and a newline.
        if (error.kind == cmdline::ErrorKind::version_requested) require(error.message == "tool 1.0\n");
        if (error.kind == cmdline::ErrorKind::help_requested)
            require(error.message.find("Usage: ") != std::string::npos);
    }
    // The path adds only a subcommand whose canonical name equals the first word exactly, so
    // prefixes, aliases and other letter case leave it at the top level. Since the names differ,
    // at most one is added.
    std::vector<const Command*> path = {&general_tool};
    for (const Command& subcommand : general_tool.subcommands) {
        if (args.size() > 1 && args[1] == subcommand.name) path.push_back(&subcommand);
    }
    // Help and usage must render for the path whether or not the parse succeeded.
    require(!cmdline::render_help(path, general_tool.name).empty());
    require(cmdline::render_usage(path, general_tool.name).starts_with("Usage: tool"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The vesk grammar sees the words under its own program name, while parse_general swaps in
    // "tool".
    const std::vector<std::string_view> args = split_words("vesk", data, size);

    parse_general(args);
    const auto parsed = cli::Cli::parse_args(args);
    const auto again = cli::Cli::parse_args(args);
    if (parsed) {
        // A success renders, always names one of the subcommands, and parsing is repeatable.
        require(again && *again == *parsed);
        require(parsed->command.has_value());
        require(!cli::textual_form(*parsed).empty());
        const cli::Commands& command = *parsed->command;
        // Each record exposes its static descriptor, so the visitor checks the name of whichever
        // alternative was parsed.
        std::visit([](const auto& record) { require(cli::Commands::is_subcommand_name(record.subcommand.name)); },
                   command.value);
    } else {
        const cli::ParseError& error = parsed.error();
        require(!again && again.error() == error);
        require(!error.message.empty());
        require(!cli::textual_form(error).empty());
        switch (error.kind) {
            case cli::ErrorKind::version_requested:
                // Matches Cli::command_info, with the name, the version and a trailing newline.
                require(error.message == "vesk 1.9.13\n");
                break;
            // An empty command line and an explicit help request both give help text in which the
            // usage line follows earlier text, hence the leading newline.
            case cli::ErrorKind::help_on_empty:
            case cli::ErrorKind::help_requested:
                require(error.message.find("\nUsage: ") != std::string::npos);
                break;
            default:
                // Every other refusal is framed by the same prefix and the same closing hint.
                require(error.message.starts_with("error: "));
                require(error.message.ends_with("For more information, try '--help'.\n"));
                break;
        }
    }
    // Always returns 0; a failed property ends the run through require's abort instead.
    return 0;
}
