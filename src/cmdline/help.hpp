#pragma once
// Help, usage and version texts, and the names of arguments in messages.

#include <span>
#include <string>
#include <string_view>

#include "cmdline/command.hpp"
#include "cmdline/styled.hpp"

namespace cmdline {

// The help screen of the last command of `path` as styled pieces; see render_help().
[[nodiscard]] Document help_document(std::span<const Command* const> path, std::string_view program);

// The usage line as styled pieces, a document of one line; see
// render_usage(). Wrapped, it continues under the program's name.
[[nodiscard]] Document usage_line(std::span<const Command* const> path, std::string_view program);
[[nodiscard]] Document usage_line(const Command& command);

// The help screen of the last command of `path` (path[0] is the root), with
// `program` as the name of the root in its usage line: about, usage, then the
// sections "Commands:", "Arguments:" and "Options:" as far as the command has
// visible members of each, a section for each heading that its arguments
// name, and its footer.
[[nodiscard]] std::string render_help(std::span<const Command* const> path, std::string_view program);
[[nodiscard]] std::string render_help(const Command& command);  // the command as a root, by its own name

// "Usage: " followed by the program, the subcommand names of the path, and the
// command's options ("[OPTIONS]", then each option that must be given and each
// group of alternatives: "<--red | --blue>" when one must be given, "[-a | -b]"
// when at most one may), arguments and subcommand placeholder.
[[nodiscard]] std::string render_usage(std::span<const Command* const> path, std::string_view program);
[[nodiscard]] std::string render_usage(const Command& command);

// "NAME VERSION" and a line end.
[[nodiscard]] std::string render_version(const Command& command);

// A positional as usage lines and help lists show it: "<ID>", "[NOTE]", "<WORDS>...".
// (Every label is made in one place, internal/label.hpp, for every view.)
[[nodiscard]] std::string positional_label(const Argument& argument);

// How an argument appears in messages: "<ID>", "--period <PERIOD>", "--all".
[[nodiscard]] std::string display_name(const Argument& argument);

}  // namespace cmdline
