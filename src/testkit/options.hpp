// Internal: the harness's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testkit::detail {

enum class OutputFormat { pretty, terse, json, junit };
enum class ColorChoice { automatic, always, never };
enum class IgnoredChoice { leave_out, only, include };

// Views point into the arguments given to parse_options.
struct Options {
    std::vector<std::string_view> filters;
    std::vector<std::string_view> skips;
    bool exact = false;
    std::optional<std::size_t> threads;
    bool list = false;
    bool help = false;
    IgnoredChoice ignored = IgnoredChoice::leave_out;
    // Without --test or --bench, cases run. --bench alone selects benchmarks,
    // and the harness has none, so it runs no case.
    bool run_cases = true;
    bool capture = true;
    bool show_output = false;
    OutputFormat format = OutputFormat::pretty;
    ColorChoice color = ColorChoice::automatic;
    bool report_time = false;
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed;
    bool fail_fast = false;
    bool exclude_expects_failure = false;
    std::optional<std::string_view> logfile;
    bool backtrace = false;
};

struct OptionError {
    std::string message;  // without the leading `error: `
};

// `args` excludes the program path.
std::variant<Options, OptionError> parse_options(std::span<const std::string_view> args);

std::string usage(std::string_view program);

}  // namespace testkit::detail
