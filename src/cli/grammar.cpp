#include <algorithm>

#include "cli/commands.hpp"
#include "cmdline/record.hpp"

namespace cli {
namespace {

// The whole vesk tree, a constant: parse_record refuses to compile an unsound one.
constexpr const cmdline::Command& definition = cmdline::record_definition<Cli>;

using Mismatch = cmdline::RecordMismatch;

// How the grammar tells matched values that do not fill its records: as
// failures of its own, in the mismatch's words.
ErrorKind kind_of(Mismatch::Reason reason) {
    switch (reason) {
        case Mismatch::Reason::missing_value:
            return ErrorKind::missing_required_argument;
        case Mismatch::Reason::no_subcommand:
            return ErrorKind::missing_subcommand;
        case Mismatch::Reason::unknown_subcommand:
            break;
    }
    return ErrorKind::unknown_subcommand;
}

// Matched values handed to the grammar need not come from its definition,
// so a mismatch is a failure of the extraction, not a fault of the program.
template <class T>
cmdline::Result<T> extract(cmdline::MatchedValues& matches) {
    try {
        return cmdline::read_record<T>(matches);
    } catch (const Mismatch& mismatch) {
        return ParseError::custom(kind_of(mismatch.reason()), mismatch.what());
    }
}

}  // namespace

cmdline::Command LiveCommands::add_subcommands(cmdline::Command command) {
    command.subcommands = cmdline::record_definition<Commands::Live>.subcommands;
    return command;
}

cmdline::Result<LiveCommands> LiveCommands::from_matches(cmdline::MatchedValues& matches) {
    return extract<LiveCommands>(matches);
}

cmdline::Command Commands::add_subcommands(cmdline::Command command) {
    command.subcommands = definition.subcommands;
    return command;
}

cmdline::Result<Commands> Commands::from_matches(cmdline::MatchedValues& matches) { return extract<Commands>(matches); }

bool Commands::is_subcommand_name(std::string_view name) {
    return std::ranges::any_of(definition.subcommands,
                               [name](const cmdline::Command& subcommand) { return subcommand.name == name; });
}

cmdline::Command Cli::build_command() { return definition; }

cmdline::Result<Cli> Cli::from_matches(cmdline::MatchedValues& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !Commands::is_subcommand_name(*name)) return Cli{};
    return extract<Cli>(matches);
}

cmdline::Result<Cli> Cli::parse_args(std::span<const std::string_view> args) {
    return cmdline::parse_record<Cli>(args);
}

cmdline::Result<Cli> Cli::parse_args(std::initializer_list<std::string_view> args) {
    return parse_args(std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace cli
