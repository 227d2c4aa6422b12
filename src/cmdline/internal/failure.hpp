#pragma once
// How the parser makes its failures whole.

#include <string_view>

#include "cmdline/error.hpp"
#include "cmdline/styled.hpp"

namespace cmdline::detail {

// ParseError::complete() for a failure that one of ParseError's named
// constructors has just made, whose document is its problem as told: the
// problem is taken as it is rather than told again, since a failure is made
// for every refused command line. `help_hint` is the help flag to point to,
// none when empty.
void complete_made(ParseError& error, Line usage, std::string_view help_hint);

}  // namespace cmdline::detail
