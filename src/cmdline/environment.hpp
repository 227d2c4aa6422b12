#pragma once
// The process environment as the parser (environment fallback) and the
// terminal style (NO_COLOR, TERM, COLUMNS, ...) read it: through a lookup
// that a caller or a test can give instead.

#include <functional>
#include <optional>
#include <string_view>

namespace cmdline {

// Looks an environment variable up by name: its value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// The process's environment, through getenv: the lookup used when none is given.
[[nodiscard]] std::optional<std::string_view> process_environment(std::string_view name);

}  // namespace cmdline
