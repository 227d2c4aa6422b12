#pragma once
// Parsing an argument vector against a command definition.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "cmdline/command.hpp"
#include "cmdline/environment.hpp"
#include "cmdline/error.hpp"
#include "cmdline/file_values.hpp"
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
//
// An argument that names an environment variable (Argument::env) and is not
// on the command line takes the variable's value, read through `environment`;
// the first overload reads the process's environment. A variable that is set
// but empty counts as not set. The result views what the lookup returns too:
// keep that alive as well.
[[nodiscard]] Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args);

[[nodiscard]] Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args,
                                          const EnvironmentLookup& environment);

// As above, with the values of a configuration file (see file_values.hpp):
// an option that neither the command line nor its environment variable
// gives takes the file's value, then its default. The file is read once the
// words are, unless help or the version is asked for; the matched values
// keep what config.read returned alive. Pass process_environment as
// `environment` for the process's.
[[nodiscard]] Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args,
                                          const EnvironmentLookup& environment, const ConfigSource& config);

}  // namespace cmdline
