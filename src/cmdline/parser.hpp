#pragma once
// Parsing an argument vector against a command definition.

#include <span>
#include <string_view>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace cmdline {

// Matches `args` against `command`. The first element is the program name:
// it is never matched, and its file-name part names the program in help and
// usage texts. Returns the matched values of the top level, or the first
// fault in command-line order (a missing required argument is known only at
// the end of its command's words). Never prints, never exits, never throws
// anything but std::bad_alloc.
//
// The result views `args` and the definition's texts; keep both alive.
[[nodiscard]] Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args);

}  // namespace cmdline
