#pragma once
// How the parser makes its failures whole.

#include <span>
#include <string_view>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/styled.hpp"

namespace cmdline::detail {

// ParseError::complete() for a failure that one of ParseError's named
// constructors has just made, whose document is its problem as told, against
// the usage line of the last command of `path` (see usage_line()): the
// problem is taken as it is rather than told again, and the usage line is
// written in place, since a failure is made for every refused command line.
// `help_hint` is the help flag to point to, none when empty.
void complete_made(ParseError& error, std::span<const Command* const> path, std::string_view program,
                   std::string_view help_hint);

// usage_line(path, program) as the next line of `out`.
void add_usage_line(Document& out, std::span<const Command* const> path, std::string_view program);

}  // namespace cmdline::detail
