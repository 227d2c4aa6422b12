// Internal: the output forms, one per file; make_formatter picks one.
#pragma once

#include <memory>

#include "testkit/internal/format.hpp"

namespace testkit::detail {

[[nodiscard]] std::unique_ptr<Formatter> pretty_formatter(FormatSettings settings, Console& console);
[[nodiscard]] std::unique_ptr<Formatter> terse_formatter(FormatSettings settings, Console& console);
[[nodiscard]] std::unique_ptr<Formatter> json_formatter(FormatSettings settings, Console& console);
[[nodiscard]] std::unique_ptr<Formatter> junit_formatter(FormatSettings settings, Console& console);

}  // namespace testkit::detail
