#pragma once
// A manual page (roff, section 1) generated from a command definition.

#include <string>
#include <string_view>

#include "cmdline/command.hpp"

namespace cmdline {

// NAME, SYNOPSIS, DESCRIPTION and OPTIONS of the root, then COMMANDS with a
// subsection per visible subcommand in the order of the help (the
// subcommands of a subcommand right after it), each with its usage,
// arguments and options, and VERSION when the root has one. `date` goes
// into the page's title line.
[[nodiscard]] std::string man_page(const Command& root, std::string_view date);

}  // namespace cmdline
