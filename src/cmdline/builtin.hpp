#pragma once
// The members that the parser adds to every command: the help flag, the
// version flag of a command with a version, and the "help" subcommand of a
// command with subcommands.

#include <string>
#include <string_view>

#include "cmdline/command.hpp"

namespace cmdline {

// A flag that the parser answers itself. Every spelling of the built-in
// members is here, so that parsing, help, messages, completion and the
// manual page cannot tell different stories.
struct BuiltinFlag {
    std::string_view long_name;  // without the leading "--"
    char short_name;
    std::string_view help;

    [[nodiscard]] std::string long_form() const { return "--" + std::string(long_name); }
    [[nodiscard]] std::string short_form() const { return {'-', short_name}; }
    // Whether `word` is the flag on its own, in either spelling.
    [[nodiscard]] constexpr bool is_spelled_by(std::string_view word) const {
        if (word.size() == 2 && word[0] == '-' && word[1] == short_name) return true;
        return word.size() > 2 && word.starts_with("--") && word.substr(2) == long_name;
    }
};

inline constexpr std::string_view help_flag_text = "Print help";
inline constexpr std::string_view version_flag_text = "Print version";
inline constexpr BuiltinFlag help_flag{"help", 'h', help_flag_text};
inline constexpr BuiltinFlag version_flag{"version", 'V', version_flag_text};  // on a command with a version
inline constexpr std::string_view help_subcommand_name = "help";
inline constexpr std::string_view help_subcommand_about = "Print this message or the help of the given subcommand(s)";

inline constexpr Argument help_subcommand_arguments[] = {
    {.id = "subcommand",
     .value_name = "COMMAND",
     .help = "Print help for the subcommand(s)",
     .arity = Arity::trailing_list},
};

// The "help" subcommand as a command of its own, for its own help screen.
inline Command help_subcommand() {
    return Command{
        .name = help_subcommand_name, .about = help_subcommand_about, .arguments = help_subcommand_arguments};
}

}  // namespace cmdline
