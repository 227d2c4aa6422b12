#pragma once
// The spellings of the members that the parser adds to every command, apart
// from the definitions (command.hpp checks that no argument takes them).

#include <string>
#include <string_view>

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

}  // namespace cmdline
