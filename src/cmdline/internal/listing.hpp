#pragma once
// What help and the manual page list of a command's arguments: the sections,
// their entries, each entry's label and text. Help lays the entries out in
// columns and the manual page in roff, from this one account.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/builtin_names.hpp"
#include "cmdline/command.hpp"
#include "cmdline/styled.hpp"

namespace cmdline::listing {

inline constexpr std::string_view arguments_heading = "Arguments";
inline constexpr std::string_view options_heading = "Options";

struct Entry {
    const Argument* argument = nullptr;    // none for a built-in flag
    const BuiltinFlag* builtin = nullptr;  // which built-in flag, for the others (labelled as spelled in force)
    std::size_t label = 0;                 // its line in Listing::labels: "-s, --style <STYLE>", "[NOTE]"
    std::string text{};                    // the help text, then the notes: "How often [default: 1]"
    std::span<const Choice> choices{};     // choices with help of their own, listed under the entry
};

struct Section {
    std::string_view heading;  // "Arguments", "Options", or the heading that arguments name
    std::vector<Entry> entries;
};

struct Listing {
    Document labels;  // the entries' labels in the listing form, a line each
    std::vector<Section> sections;
};

// The visible arguments of the last command of `path` (path[0] is the root)
// and the global options of the commands above it, by section: "Arguments"
// (positionals), "Options" (the built-in flags last), then a section for
// each heading that arguments name, in the order they first name it. The
// built-in flags are listed under the spellings in force (builtin_names());
// empty sections are left out.
[[nodiscard]] Listing argument_sections(std::span<const Command* const> path);

// What an entry says of an argument after its help text, in brackets:
// whether it must be given, its default, its choices (unless each is
// listed with its help), its range, its environment variable, and the rules
// that tie it to the other arguments of `owner`, its command.
void append_notes(std::string& text, const Argument& argument, const Command& owner);

// What help and the manual page say of a subcommand in its parent's list:
// its about text, then "[aliases: st, stat]" for its visible aliases.
[[nodiscard]] std::string command_text(const Command& command);

// Whether any choice has help, so that choices are listed one per line.
[[nodiscard]] bool choices_have_help(std::span<const Choice> choices);

// Whether `command` is the parser's own "help" subcommand, which takes no option but -h.
[[nodiscard]] bool is_help_subcommand(const Command& command);

}  // namespace cmdline::listing
