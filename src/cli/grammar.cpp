#include <array>
#include <cstddef>
#include <utility>

#include "cli/commands.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"

namespace cli {
namespace {

constexpr std::string_view program_name = "vesk";
constexpr std::string_view program_about = "Vuzurod vesk messaging for Claude Code";
constexpr std::string_view program_version = "1.9.13";

// The whole vesk tree, a constant that fails to compile when unsound.
constexpr cmdline::Command definition{
    .name = program_name,
    .about = program_about,
    .version = program_version,
    .subcommands = cmdline::fields::subcommand_table<Commands>,
    .help_on_empty = true,
};
static_assert(cmdline::sound_definition<definition>);

template <class Owner>
cmdline::Result<Owner> read_subcommands(cmdline::MatchedValues& matches) {
    Owner owner;
    if (auto failure = cmdline::fields::read_subcommands(owner, matches)) return std::move(*failure);
    return owner;
}

using TopLevel = cmdline::fields::Definitions<Commands::Variant>;

}  // namespace

cmdline::Command LiveCommands::add_subcommands(cmdline::Command command) {
    command.subcommands = cmdline::fields::subcommand_table<LiveCommands>;
    return command;
}

cmdline::Result<LiveCommands> LiveCommands::from_matches(cmdline::MatchedValues& matches) {
    return read_subcommands<LiveCommands>(matches);
}

cmdline::Command Commands::add_subcommands(cmdline::Command command) {
    command.subcommands = cmdline::fields::subcommand_table<Commands>;
    return command;
}

cmdline::Result<Commands> Commands::from_matches(cmdline::MatchedValues& matches) {
    return read_subcommands<Commands>(matches);
}

bool Commands::is_subcommand_name(std::string_view name) { return TopLevel::index_of(name) != TopLevel::names.size(); }

cmdline::Command Cli::build_command() { return definition; }

cmdline::Result<Cli> Cli::from_matches(cmdline::MatchedValues& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !Commands::is_subcommand_name(*name)) return Cli{};
    Cli cli;
    // Made where it stays: moving a record moves every field of its variant.
    Commands& command = cli.command.emplace();
    if (auto failure = cmdline::fields::read_subcommands(command, matches)) return std::move(*failure);
    return cli;
}

cmdline::Result<Cli> Cli::parse_args(std::span<const std::string_view> args) {
    auto matches = cmdline::parse(definition, args);
    if (!matches) return std::move(matches).error();
    auto cli = from_matches(*matches);
    if (cli) return cli;
    // The extraction's own failure is told like the parser's, against the top level.
    ParseError error = std::move(cli).error();
    error.complete(cmdline::usage_line(definition));
    return error;
}

cmdline::Result<Cli> Cli::parse_args(std::initializer_list<std::string_view> args) {
    return parse_args(std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace cli
