#pragma once
// Help, usage and version texts, and the layout of failure messages.

#include <span>
#include <string>
#include <string_view>

#include "cmdline/command.hpp"

namespace cmdline {

// The help screen of the last command of `path` (path[0] is the root), with
// `program` as the name of the root in its usage line: about, usage, then the
// sections "Commands:", "Arguments:" and "Options:" as far as the command has
// visible members of each.
std::string render_help(std::span<const Command* const> path, std::string_view program);
std::string render_help(const Command& command);  // the command as a root, by its own name

// "Usage: " followed by the program, the subcommand names of the path, and the
// command's options, arguments and subcommand placeholder.
std::string render_usage(std::span<const Command* const> path, std::string_view program);
std::string render_usage(const Command& command);

// "NAME VERSION" and a line end.
std::string render_version(const Command& command);

// A complete failure message: "error: " and the problem, an optional block
// of tips, the usage line, and a pointer to --help.
std::string format_failure(std::string_view problem, std::string_view usage, std::string_view tips = {});

// How an argument appears in messages: "<ID>", "--period <PERIOD>", "--all".
std::string display_name(const Argument& argument);

}  // namespace cmdline
