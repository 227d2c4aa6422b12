#pragma once
// The members that the parser adds to every command: the help flag, the
// version flag of a command with a version, and the "help" subcommand of a
// command with subcommands.

#include "cmdline/builtin_names.hpp"
#include "cmdline/command.hpp"

namespace cmdline {

inline constexpr Argument help_subcommand_arguments[] = {
    {.id = "subcommand",
     .value_name = "COMMAND",
     .help = "Print help for the subcommand(s)",
     .arity = Arity::trailing_list},
};

// The "help" subcommand as a command of its own, for its own help screen,
// under the name in force (see builtin_names()).
inline Command help_subcommand(std::string_view name = help_subcommand_name) {
    return Command{.name = name, .about = help_subcommand_about, .arguments = help_subcommand_arguments};
}

}  // namespace cmdline
