#pragma once
// The spellings of the members that the parser adds to every command, apart
// from the definitions (command.hpp checks that no argument takes them).

#include <string>
#include <string_view>

namespace cmdline {

// The two spellings of a flag: a long name (without the leading "--") and a
// short letter. An empty name or the letter '\0' is no spelling.
struct FlagNames {
    std::string_view long_name{};
    char short_name = '\0';

    [[nodiscard]] std::string long_form() const { return "--" + std::string(long_name); }
    [[nodiscard]] std::string short_form() const { return {'-', short_name}; }
    [[nodiscard]] constexpr bool is_off() const { return long_name.empty() && short_name == '\0'; }
    // Whether `word` is the flag on its own, in either spelling.
    [[nodiscard]] constexpr bool is_spelled_by(std::string_view word) const {
        if (short_name != '\0' && word.size() == 2 && word[0] == '-' && word[1] == short_name) return true;
        return !long_name.empty() && word.size() > 2 && word.starts_with("--") && word.substr(2) == long_name;
    }
    constexpr bool operator==(const FlagNames&) const = default;
};

// A flag that the parser answers itself, with its default spellings. Every
// default spelling of the built-in members is here, so that parsing, help,
// messages, completion and the manual page cannot tell different stories.
struct BuiltinFlag : FlagNames {
    std::string_view help;
};

inline constexpr std::string_view help_flag_text = "Print help";
inline constexpr std::string_view version_flag_text = "Print version";
inline constexpr BuiltinFlag help_flag{{"help", 'h'}, help_flag_text};
inline constexpr BuiltinFlag version_flag{{"version", 'V'}, version_flag_text};  // on a command with a version
inline constexpr std::string_view help_subcommand_name = "help";
inline constexpr std::string_view help_subcommand_about = "Print this message or the help of the given subcommand(s)";

// The spellings of the built-in members in force at a command: the defaults
// above, or a program's own (Command::builtins), which also hold for the
// commands below it that do not set theirs. A flag or subcommand spelled by
// nothing is turned off:
//
//   BuiltinNames{.help = {.long_name = "help"}}       "-h" is free; "--help" stays
//   BuiltinNames{.help = {"help", '?'}}               "-?" and "--help"
//   BuiltinNames{.version = {}, .help_subcommand = {}} no version flag, no "help" subcommand
//
// Read them through builtin_names() (command.hpp), never from a command alone.
struct BuiltinNames {
    FlagNames help = help_flag;
    FlagNames version = version_flag;  // on a command with a version only
    std::string_view help_subcommand = help_subcommand_name;

    // The word that failure messages point to ("For more information, try
    // '--help'."): the long spelling, else the short one, else nothing.
    [[nodiscard]] std::string help_hint() const {
        if (!help.long_name.empty()) return help.long_form();
        if (help.short_name != '\0') return help.short_form();
        return {};
    }
    constexpr bool operator==(const BuiltinNames&) const = default;
};

}  // namespace cmdline
